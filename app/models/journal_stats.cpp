/*
 * Reads two kinds of pupil statistics, for a whole group and for one homework, and derives what is
 * shown from them. Group rows become pupils, which are then folded into the header averages and
 * star total. A homework reply is read pupils first, since its status counts may have to be taken
 * from that list. The remaining functions format names and dates or decide the state of a pupil's
 * star.
 */
#include "models/journal_stats.h"

#include "services/errors.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Zeros are left out of both the sum and the count, so pupils without a result do not pull the
// average down: 80, 0 and 71 give 151 / 2 = 75, with the fraction cut off. When nothing is above
// 0, the count check prevents a division by zero.
qint64 averageAboveZero(const QList<qint64> &values)
{
    qint64 sum = 0;
    qint64 count = 0;
    for (const qint64 value : values)
        if (value > 0) {
            sum += value;
            ++count;
        }
    return count > 0 ? sum / count : 0;
}

qint64 countOr(const json::Json &reply, const char *key, qint64 fallback)
{
    return json::optionalStrictInt(reply, key).value_or(fallback);
}

} // namespace

GroupStatPupil GroupStatPupil::fromJson(const json::Json &object)
{
    json::requireObject(object, "pupil");
    GroupStatPupil pupil;
    pupil.fullName = json::optionalText(object, "fullName", pupil.fullName);
    pupil.phone = json::optionalText(object, "phone");
    pupil.profilePhoto = json::nullableText(object, "profilePhoto");
    pupil.joinedAt = json::nullableText(object, "joinedAt");
    // A pupil without a status counts as active. Letter case is ignored, so "ACTIVE" matches too,
    // and every other text makes the pupil inactive.
    pupil.active = json::optionalText(object, "subscriptionStatus", QStringLiteral("active"))
                       .compare(QLatin1String("active"), Qt::CaseInsensitive) == 0;
    pupil.testPercent = json::truncatedNumber(object, "averageTestPercent");
    pupil.videoPercent = json::truncatedNumber(object, "averageVideoPercent");
    pupil.totalStars = json::truncatedNumber(object, "totalStars");
    return pupil;
}

QList<GroupStatPupil> GroupStatPupil::listFromReply(const json::Json &reply)
{
    json::requireObject(reply, "statistics");
    QList<GroupStatPupil> pupils;
    const json::Json *students = json::find(reply, "students");
    // An absent or null list is taken as a group without pupils; any other value has to pass the
    // list check below.
    if (!students || students->is_null())
        return pupils;
    for (const json::Json &row : json::requireList(*students, "students"))
        pupils.append(fromJson(row));
    return pupils;
}

// Stars are summed over all pupils, while the percentages are collected first because their
// averages skip the zeros.
GroupStatSummary GroupStatSummary::of(const QList<GroupStatPupil> &pupils)
{
    QList<qint64> tests;
    QList<qint64> videos;
    GroupStatSummary summary;
    for (const GroupStatPupil &pupil : pupils) {
        tests.append(pupil.testPercent);
        videos.append(pupil.videoPercent);
        summary.starTotal += pupil.totalStars;
    }
    summary.testAverage = averageAboveZero(tests);
    summary.videoAverage = averageAboveZero(videos);
    return summary;
}

// Splits on runs of whitespace, so "ali  valiyev karim" gives "AV": the double space adds no empty
// word and the third word is ignored. A single word gives one letter.
QString nameInitials(const QString &name)
{
    const QStringList words =
        name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    QString letters;
    // A character outside the basic plane takes two QChars, and cutting after the first would
    // leave half a character. Reading at(0) needs a non-empty word, which SkipEmptyParts
    // guarantees.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        letters += words[i].left(words[i].at(0).isHighSurrogate() ? 2 : 1);
    return letters.toUpper();
}

QString statDateText(const std::optional<QString> &value)
{
    if (!value)
        return QStringLiteral("-");
    const std::optional<DateTime> parsed = DateTime::parse(*value);
    if (!parsed)
        return QStringLiteral("-");
    return twoDigits(parsed->day()) + QLatin1Char('.') + twoDigits(parsed->month()) + QLatin1Char('.') +
           QString::number(parsed->year());
}

HomeworkStatPupil HomeworkStatPupil::fromJson(const json::Json &object)
{
    json::requireObject(object, "pupil");
    HomeworkStatPupil pupil;
    pupil.status = json::optionalText(object, "status");
    pupil.studentId = json::optionalText(object, "studentId");
    pupil.studentName = json::optionalText(object, "studentName");
    pupil.phone = json::optionalText(object, "phone");
    // The two percentages stay optional, so "no result yet" can be told from a real 0; star()
    // treats both alike.
    pupil.videoPercent = json::optionalTruncatedNumber(object, "videoPercent");
    pupil.testPercent = json::optionalTruncatedNumber(object, "testScorePercent");
    pupil.starGiven = json::flag(object, "starGiven");
    pupil.warningSent = json::flag(object, "warningSent");
    pupil.starBalance = json::truncatedNumber(object, "starBalance");
    pupil.starredToday = json::flag(object, "starredToday");
    pupil.contentStarred = json::flag(object, "contentStarred");
    // Only the presence of the key matters here; its date is not parsed.
    pupil.opened = json::isPresent(object, "openedAt");
    // A text that does not parse leaves completedAt empty, the same as a missing one.
    if (const std::optional<QString> completed = json::nullableText(object, "completedAt"))
        pupil.completedAt = DateTime::parse(*completed);
    return pupil;
}

// The first matching rule wins, so the order carries meaning: a pupil with both starGiven and
// starredToday set shows Given, not LockedToday. The status comparison is case-sensitive.
HomeworkStatPupil::Star HomeworkStatPupil::star() const
{
    if (status != QLatin1String("completed") || testPercent.value_or(0) < 100)
        return Star::Hidden;
    if (starGiven)
        return Star::Given;
    if (contentStarred)
        return Star::LockedContent;
    if (starredToday)
        return Star::LockedToday;
    return Star::Available;
}

HomeworkStats HomeworkStats::fromJson(const json::Json &reply)
{
    json::requireObject(reply, "homework statistics");
    HomeworkStats stats;
    // The pupils have to be in place before the counts below, because withStatus searches this
    // list for the fallbacks.
    if (const json::Json *students = json::find(reply, "students"); students && !students->is_null())
        for (const json::Json &row : json::requireList(*students, "students"))
            stats.students.append(HomeworkStatPupil::fromJson(row));
    // The total has no fallback to the list: without the key it is 0, even when pupils were read.
    stats.totalStudents = countOr(reply, "totalStudents", 0);
    // A count sent in the reply takes precedence over the number of listed pupils, so the two may
    // differ.
    stats.completedCount =
        countOr(reply, "completedCount", stats.withStatus(QStringLiteral("completed")).size());
    stats.pendingCount = countOr(reply, "pendingCount", stats.withStatus(QStringLiteral("pending")).size());
    stats.missedCount = countOr(reply, "missedCount", stats.withStatus(QStringLiteral("missed")).size());
    stats.contentName = json::nullableText(reply, "contentName");
    return stats;
}

// Returns copies in list order, matched by exact text; a status nobody has gives an empty list.
QList<HomeworkStatPupil> HomeworkStats::withStatus(const QString &status) const
{
    QList<HomeworkStatPupil> matching;
    for (const HomeworkStatPupil &pupil : students)
        if (pupil.status == status)
            matching.append(pupil);
    return matching;
}
