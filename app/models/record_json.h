#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Readers and writers shared by the content records. Kind mismatches throw TypeError; a date
// text that is not a date throws FormatError, like the platform's own date reader.
namespace record {

using json::Json;

// The value under key when it is present and not null.
inline const Json *present(const Json &object, const char *key)
{
    const Json *value = json::find(object, key);
    return value && !value->is_null() ? value : nullptr;
}

// Missing or null fails; a text that is no date fails.
DateTime requiredDate(const Json &object, const char *key);
// Missing or null gives none; a text that is no date fails.
std::optional<DateTime> optionalDate(const Json &object, const char *key);
// Missing, null or a text that is no date gives none; another kind fails.
std::optional<DateTime> lenientDate(const Json &object, const char *key);

Json dateJson(const DateTime &value);
Json dateJson(const std::optional<DateTime> &value); // null when absent

double real(const Json &object, const char *key, double fallback);
qint64 integer(const Json &object, const char *key, qint64 fallback); // JSON integers only

// Missing or null gives an empty list; a non-list or a non-text element fails.
QStringList textList(const Json &object, const char *key);
Json textListJson(const QStringList &texts);

// The elements of a list key, each an object read by `read`; missing or null gives none.
template <typename Read> auto objectList(const Json &object, const char *key, Read read)
{
    using Record = decltype(read(std::declval<const Json &>()));
    QList<Record> result;
    const Json *value = present(object, key);
    if (!value)
        return result;
    json::requireList(*value, key);
    result.reserve(qsizetype(value->size()));
    for (const Json &element : *value)
        result.append(read(json::requireObject(element, key)));
    return result;
}

template <typename Read>
auto optionalObject(const Json &object, const char *key, Read read)
    -> std::optional<decltype(read(std::declval<const Json &>()))>
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    return read(json::requireObject(*value, key));
}

template <typename Record> Json listJson(const QList<Record> &records)
{
    Json list = Json::array();
    for (const Record &item : records)
        list.push_back(item.toJson());
    return list;
}

template <typename Record> Json optionalJson(const std::optional<Record> &record)
{
    return record ? record->toJson() : Json();
}

inline Json text(const QString &value)
{
    return Json(json::utf8(value));
}

inline Json optionalText(const std::optional<QString> &value)
{
    return value ? text(*value) : Json();
}

// Counters of a content: "views" falls back to "viewCount".
struct Counters {
    qint64 likes = 0;
    double rating = 0;
    qint64 views = 0;
};
Counters counters(const Json &object);

// The record's object itself must be an object.
inline const Json &requireRecord(const Json &value, const char *what)
{
    return json::requireObject(value, what);
}

// copyWith helpers: a given value replaces the field; a clear flag wins over a given date.
template <typename T, typename U> void take(T &field, const std::optional<U> &value)
{
    if (value)
        field = *value;
}

inline void schedule(std::optional<DateTime> &field, const std::optional<DateTime> &value, bool clear)
{
    if (clear)
        field.reset();
    else if (value)
        field = value;
}

} // namespace record
