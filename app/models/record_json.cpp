/*
 * Implements the field readers and writers shared by the content records. The date readers differ
 * only in how they treat absent and malformed text; the number readers put a fallback over the
 * json helpers. Absent optional dates are written as null.
 */
#include "models/record_json.h"

namespace record {

namespace {

// The value must already be known to be a string, since get_ref throws otherwise; both callers
// check it first.
DateTime parseDate(const Json &value)
{
    const QString text = json::qstr(value.get_ref<const std::string &>());
    if (auto date = DateTime::parse(text))
        return *date;
    throw FormatError(QStringLiteral("Invalid date format\n") + text);
}

} // namespace

DateTime requiredDate(const Json &object, const char *key)
{
    json::requiredText(object, key); // the kind check and its error
    // requiredText has thrown by now if the key is missing, so find has a value to dereference.
    return parseDate(*json::find(object, key));
}

std::optional<DateTime> optionalDate(const Json &object, const char *key)
{
    if (!json::nullableText(object, key))
        return std::nullopt;
    return parseDate(*json::find(object, key));
}

std::optional<DateTime> lenientDate(const Json &object, const char *key)
{
    const std::optional<QString> text = json::nullableText(object, key);
    return text ? DateTime::parse(*text) : std::nullopt;
}

Json dateJson(const DateTime &value)
{
    return text(value.toIso8601());
}

Json dateJson(const std::optional<DateTime> &value)
{
    // Dereferencing selects the plain DateTime overload, so this does not call itself.
    return value ? dateJson(*value) : Json();
}

double real(const Json &object, const char *key, double fallback)
{
    return json::optionalNumberAsReal(object, key).value_or(fallback);
}

qint64 integer(const Json &object, const char *key, qint64 fallback)
{
    return json::optionalStrictInt(object, key).value_or(fallback);
}

QStringList textList(const Json &object, const char *key)
{
    QStringList result;
    const Json *value = present(object, key);
    if (!value)
        return result;
    json::requireList(*value, key);
    result.reserve(qsizetype(value->size()));
    for (const Json &element : *value) {
        // A null element is named "Null" in the message, any other kind just "value".
        if (!element.is_string())
            throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'String' (in \"%2\")")
                                .arg(element.is_null() ? QStringLiteral("Null") : QStringLiteral("value"),
                                     QLatin1String(key)));
        result.append(json::qstr(element.get_ref<const std::string &>()));
    }
    return result;
}

Json textListJson(const QStringList &texts)
{
    return json::textList(texts);
}

Counters counters(const Json &object)
{
    Counters result;
    result.likes = json::truncatedNumber(object, "likes", 0);
    result.rating = real(object, "rating", 0);
    // "views" wins whenever it is present, even if smaller: views 3 with viewCount 7 gives 3.
    result.views = json::isPresent(object, "views") ? json::truncatedNumber(object, "views", 0)
                                                    : json::truncatedNumber(object, "viewCount", 0);
    return result;
}

} // namespace record
