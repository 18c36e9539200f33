/*
 * Reads the olympiad monitor, the group rows and the pupil rows out of backend JSON, and builds
 * the join link, the invitation and the results file name. The small readers in the unnamed
 * namespace give an empty optional or false when a value is unusable, and their callers choose the
 * default with value_or. ArifmetikaMonitor::fromJson passes each element of "students" on to
 * ArifmetikaMonitorStudent::fromJson. The functions in the olympiad namespace work on plain texts
 * and keep no state.
 */
#include "models/arifmetika_olympiad.h"

#include <QUrl>

using json::Json;

namespace {

// Strict about the kind: a number is not turned into text here, unlike in idOf.
std::optional<QString> stringOf(const Json &object, const char *key)
{
    const Json *value = json::find(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return json::qstr(value->get_ref<const std::string &>());
}

// Ids arrive as texts; a number is taken in its digits.
std::optional<QString> idOf(const Json &object, const char *key)
{
    const Json *value = json::find(object, key);
    if (!value || !(value->is_string() || value->is_number_integer()))
        return std::nullopt;
    return json::textForm(*value);
}

// Asks json::clampedWhole for a value between minus and plus 1,000,000,000,000. The optional lets
// each caller decide whether a missing count becomes 0 or stays unknown.
std::optional<qint64> boundedWholeOf(const Json &object, const char *key)
{
    return json::clampedWhole(object, key, -1'000'000'000'000LL, 1'000'000'000'000LL);
}

// Only a JSON true gives true; the text "true" or the number 1 counts as false.
bool flagOf(const Json &object, const char *key)
{
    const Json *value = json::find(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

} // namespace

// An element that is not an object gives a student with the member defaults instead of an error.
ArifmetikaMonitorStudent ArifmetikaMonitorStudent::fromJson(const Json &object)
{
    ArifmetikaMonitorStudent student;
    if (!object.is_object())
        return student;
    // Passing the member's own value as the fallback keeps the default in one place, the header.
    // An empty text from the backend is still taken as it is.
    student.studentName = stringOf(object, "studentName").value_or(student.studentName);
    student.status = stringOf(object, "status").value_or(student.status);
    student.chainsDone = boundedWholeOf(object, "chainsDone").value_or(0);
    student.totalChains = boundedWholeOf(object, "totalChains").value_or(0);
    // Left without a default, so "no count yet" can be told from 0 correct answers.
    student.correct = boundedWholeOf(object, "correct");
    student.errors = boundedWholeOf(object, "errors").value_or(0);
    return student;
}

ArifmetikaMonitor ArifmetikaMonitor::fromJson(const Json &object)
{
    ArifmetikaMonitor monitor;
    if (!object.is_object())
        return monitor;
    monitor.title = stringOf(object, "title");
    monitor.started = flagOf(object, "started");
    monitor.finished = flagOf(object, "finished");
    monitor.setId = idOf(object, "setId");
    // An empty set id must count as none, because joinLink tests only whether the optional holds a
    // value and would otherwise append "?setId=" with nothing after it.
    if (monitor.setId && monitor.setId->isEmpty())
        monitor.setId.reset();
    monitor.readyCount = boundedWholeOf(object, "readyCount").value_or(0);
    // These three totals stay empty when missing, while readyCount falls back to 0 and
    // maxParticipants to 500.
    monitor.totalStudents = boundedWholeOf(object, "totalStudents");
    monitor.finishedCount = boundedWholeOf(object, "finishedCount");
    monitor.totalChains = boundedWholeOf(object, "totalChains");
    monitor.maxParticipants = boundedWholeOf(object, "maxParticipants").value_or(kDefaultMaxParticipants);
    // Elements are not filtered: one that is not an object still adds a default row, so the list
    // is as long as the received array.
    if (const Json *students = json::find(object, "students"); students && students->is_array()) {
        for (const Json &student : *students)
            monitor.students.append(ArifmetikaMonitorStudent::fromJson(student));
    }
    return monitor;
}

namespace olympiad {

// The base URL is used unchanged, so it should come without a trailing slash. For the assignment
// id "a/b" and the set id "x&y" the part after the base is "/go/olympiad/a%2Fb?setId=x%26y".
// Percent-encoded bytes are plain ASCII, so fromLatin1 loses nothing.
QString joinLink(const QString &baseUrl, const QString &assignmentId, const std::optional<QString> &setId)
{
    QString link = baseUrl + QStringLiteral("/go/olympiad/") +
                   QString::fromLatin1(QUrl::toPercentEncoding(assignmentId));
    if (setId)
        link += QStringLiteral("?setId=") + QString::fromLatin1(QUrl::toPercentEncoding(*setId));
    return link;
}

// The default title replaces a missing title only; an empty one leaves empty quotes.
QString invitationText(const std::optional<QString> &title, const QString &link)
{
    return QStringLiteral("🏆 \"") + title.value_or(kInvitationTitle) +
           QStringLiteral("\" Mental arifmetika Olimpiadasiga qo'shiling!\n") + link;
}

// Characters outside the kept set are dropped, not replaced: "Bahor 2026: №1" loses the colon and
// the number sign and gives "Bahor 2026 1-natijalar.pdf".
QString resultsFileName(const std::optional<QString> &title)
{
    QString kept;
    for (const QChar c : title.value_or(kDefaultTitle)) {
        const char16_t u = c.unicode();
        // Compared by code unit because QChar's own letter test would also accept letters outside
        // ASCII.
        const bool ascii = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                           u == '_' || u == '-';
        // A line break or tab of the title becomes a blank: a file name holds none.
        if (ascii)
            kept += c;
        else if (c.isSpace())
            kept += QLatin1Char(' ');
    }
    return kept.trimmed() + QStringLiteral("-natijalar.pdf");
}

} // namespace olympiad

// Anything but an array gives an empty list. A group whose title is missing is kept with an empty
// title, since the id is enough to choose it.
QList<ArifmetikaGroupRow> ArifmetikaGroupRow::listFromJson(const Json &list)
{
    QList<ArifmetikaGroupRow> rows;
    if (!list.is_array())
        return rows;
    for (const Json &row : list) {
        if (!row.is_object())
            continue;
        // A group without an id cannot be chosen.
        const std::optional<QString> id = idOf(row, "id");
        if (!id)
            continue;
        rows.append({*id, stringOf(row, "title").value_or(QString())});
    }
    return rows;
}

// Keeps the order of the array. Unlike a group, a pupil without an id is kept, with an empty
// studentId.
QList<ArifmetikaPupilRow> ArifmetikaPupilRow::listFromStatistics(const Json &statistics)
{
    QList<ArifmetikaPupilRow> rows;
    const Json *students = json::find(statistics, "students");
    if (!students || !students->is_array())
        return rows;
    for (const Json &student : *students) {
        if (!student.is_object())
            continue;
        // Trimming comes before the emptiness test, so a name made of blanks also gets the default
        // name.
        const QString name = stringOf(student, "fullName").value_or(QString()).trimmed();
        rows.append({idOf(student, "studentId").value_or(QString()),
                     name.isEmpty() ? QStringLiteral("O'quvchi") : name});
    }
    return rows;
}
