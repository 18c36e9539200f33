/*
 * Turns answer keys and stored scan results from JSON into values for display, and sorts or
 * indexes them. Reading is tolerant: a missing or mistyped field becomes empty, unset or a default
 * instead of rejecting its entry, and the list readers skip items that are not objects. Dates stay
 * as the text received and are parsed only for sorting and formatting.
 */
#include "models/answer_key_summary.h"

#include <algorithm>
#include <limits>

namespace {

using json::Json;

// Half the 64-bit range, so that the sum or difference of two values within these bounds still
// fits in a qint64.
constexpr qint64 kLowest = std::numeric_limits<qint64>::min() / 2;
constexpr qint64 kHighest = std::numeric_limits<qint64>::max() / 2;

// A text value, or the digits of a number; anything else counts as missing.
std::optional<QString> textOrNumber(const Json &object, const char *key)
{
    const Json *value = json::find(object, key);
    if (!value || !(value->is_string() || value->is_number()))
        return std::nullopt;
    return json::textForm(*value);
}

std::optional<qint64> whole(const Json &object, const char *key)
{
    if (std::optional<qint64> number = json::clampedWhole(object, key, kLowest, kHighest))
        return number;
    // A sheet number written as text still names the sheet.
    const Json *value = json::find(object, key);
    if (value && value->is_string()) {
        bool ok = false;
        // " 12 " reads as 12, while "12a" or an empty text fails and leaves the number unset.
        const qint64 parsed = json::qstr(value->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

QString two(int value)
{
    // Pads to two digits with zeros: 7 gives "07", 12 stays "12".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

AnswerKeySummary AnswerKeySummary::fromJson(const Json &object)
{
    AnswerKeySummary key;
    key.id = textOrNumber(object, "id").value_or(QString());
    if (const Json *name = json::find(object, "name"); name && name->is_string())
        key.name = json::qstr(name->get<std::string>());
    key.questionCount = json::clampedWhole(object, "questionCount", 0, kHighest);
    const Json *students = json::find(object, "studentCount");
    // The count is held as text; anything but a JSON number, even the text "5", gives "0".
    key.studentCount = students && students->is_number() ? json::textForm(*students) : QStringLiteral("0");
    key.createdAt = textOrNumber(object, "createdAt").value_or(QString());
    key.guruhId = textOrNumber(object, "guruhId");
    // Without an array the member keeps its initial value. Entries that are neither text nor
    // number are dropped, so [1, null, "a"] gives two ids.
    if (const Json *ids = json::find(object, "studentIds"); ids && ids->is_array()) {
        QStringList list;
        for (const Json &id : *ids)
            if (id.is_string() || id.is_number())
                list << json::textForm(id);
        key.studentIds = list;
    }
    key.raw = object;
    return key;
}

QList<AnswerKeySummary> AnswerKeySummary::listFromJson(const Json &list)
{
    QList<AnswerKeySummary> keys;
    if (!list.is_array())
        return keys;
    for (const Json &item : list)
        if (item.is_object())
            keys.append(fromJson(item));
    return keys;
}

std::optional<DateTime> AnswerKeySummary::createdInstant() const
{
    return DateTime::parse(createdAt);
}

QString AnswerKeySummary::fmtDate(const QString &createdAt)
{
    // Text that does not parse, empty text included, is returned unchanged, so the caller always
    // has something to show.
    const std::optional<DateTime> instant = DateTime::parse(createdAt);
    if (!instant)
        return createdAt;
    const DateTime local = instant->toLocal();
    // A local time of 9:07 on 5 March 2024 reads "05.03.2024  09:07", with two spaces before the
    // hour.
    return two(local.day()) + QLatin1Char('.') + two(local.month()) + QLatin1Char('.') +
           QString::number(local.year()) + QStringLiteral("  ") + two(local.hour()) + QLatin1Char(':') +
           two(local.minute());
}

void sortNewestFirst(QList<AnswerKeySummary> &keys)
{
    QList<std::pair<std::optional<DateTime>, AnswerKeySummary>> dated;
    dated.reserve(keys.size());
    // Each date is parsed once here instead of in every comparison, and before its key is moved
    // from.
    for (AnswerKeySummary &key : keys)
        dated.append({key.createdInstant(), std::move(key)});
    // Keys without a readable date go after the dated ones. Two undated keys compare as equal,
    // which keeps the ordering valid, and the stable sort leaves them, like keys of the same
    // instant, in their incoming order.
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) {
        if (!a.first || !b.first)
            return a.first.has_value() && !b.first.has_value();
        return *a.first > *b.first;
    });
    keys.clear();
    for (auto &entry : dated)
        keys.append(std::move(entry.second));
}

StoredScanResult StoredScanResult::fromJson(const Json &object)
{
    StoredScanResult result;
    result.studentId = textOrNumber(object, "studentId");
    if (const Json *name = json::find(object, "studentName"); name && name->is_string())
        result.studentName = json::qstr(name->get<std::string>());
    result.titleNumber = whole(object, "titleNumber");
    // Absent scores stay unset here; only scoreText() turns them into 0, so a lone correct count
    // of 7 reads "7/0".
    result.correct = json::clampedWhole(object, "correct", kLowest, kHighest);
    result.gradable = json::clampedWhole(object, "gradable", kLowest, kHighest);
    return result;
}

QList<StoredScanResult> StoredScanResult::listFromJson(const Json &list)
{
    QList<StoredScanResult> results;
    if (!list.is_array())
        return results;
    for (const Json &item : list)
        if (item.is_object())
            results.append(fromJson(item));
    return results;
}

QString StoredScanResult::titleText() const
{
    return titleNumber ? QString::number(*titleNumber) : QStringLiteral("-");
}

QString StoredScanResult::scoreText() const
{
    return QString::number(correct.value_or(0)) + QLatin1Char('/') + QString::number(gradable.value_or(0));
}

QHash<QString, StoredScanResult> resultsByPupil(const QList<StoredScanResult> &results)
{
    QHash<QString, StoredScanResult> byPupil;
    // insert() replaces an earlier entry, so for a pupil with several results the last in the list
    // wins; results without a pupil id are left out.
    for (const StoredScanResult &result : results)
        if (result.studentId)
            byPupil.insert(*result.studentId, result);
    return byPupil;
}
