/*
 * Parses and writes JSON and reads typed values out of it, turning bad input into FormatError or
 * TypeError. Text passes the nesting check before the library parses it. The keyed readers look a
 * value up with find, treat missing or null as their contract says, then check its kind; most
 * mismatches end in wrongKind, which throws. The text-form functions instead accept values of
 * differing kinds and spell them out.
 */
#include "services/json.h"

#include <algorithm>
#include <cmath>

namespace json {

namespace {

// Names the kind for error messages. The library keeps signed and unsigned integers apart, but
// both read as "int" here.
QString kindName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("Null");
    case Json::value_t::object:
        return QStringLiteral("Map");
    case Json::value_t::array:
        return QStringLiteral("List");
    case Json::value_t::string:
        return QStringLiteral("String");
    case Json::value_t::boolean:
        return QStringLiteral("bool");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("int");
    case Json::value_t::number_float:
        return QStringLiteral("double");
    default:
        return QStringLiteral("value");
    }
}

// A null pointer means the key was missing and is reported like a JSON null. Being noreturn, it
// lets callers use the value right after their check and end without a return.
[[noreturn]] void wrongKind(const char *key, const Json *value, const char *wanted)
{
    const QString found = value ? kindName(*value) : QStringLiteral("Null");
    throw TypeError(QStringLiteral("type '%1' is not a subtype of type '%2' (key \"%3\")")
                        .arg(found, QLatin1String(wanted), QLatin1String(key)));
}

QString realText(double value)
{
    // The library would write NaN and the infinities as "null", so they get their names first.
    // Finite values keep a fraction: 5.0 becomes "5.0".
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return qstr(Json(value).dump());
}

} // namespace

Json object(std::initializer_list<std::pair<const char *, Json>> pairs)
{
    Json result = Json::object();
    for (const auto &[key, value] : pairs)
        result[key] = value;
    return result;
}

Json textList(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &item : texts)
        list.push_back(utf8(item));
    return list;
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString qstr(const std::string &text)
{
    return QString::fromStdString(text);
}

Json parse(const QByteArray &utf8Text)
{
    // Replies and cached rows come from outside; a value nested without end would exhaust the
    // stack when it is copied, compared or written.
    if (nestingDepth(utf8Text) > kMaxNesting)
        throw FormatError(QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxNesting));
    try {
        // Only the library's own exceptions are translated, so callers see a FormatError with its
        // message.
        return Json::parse(utf8Text.constBegin(), utf8Text.constEnd());
    } catch (const Json::exception &error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
}

Json parse(const QString &text)
{
    return parse(text.toUtf8());
}

// A single pass over the bytes, with no recursion, so the check itself cannot run out of stack.
// For [{"a":"[["}] it gives 2, as the brackets in the string are passed over. It does not
// validate: unbalanced text is left for the parser to refuse.
int nestingDepth(const QByteArray &utf8Text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : utf8Text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

Json parseBounded(const QByteArray &utf8Text, int maxDepth)
{
    // A maxDepth above kMaxNesting gains nothing, because parse applies its own limit afterwards.
    if (nestingDepth(utf8Text) > maxDepth)
        throw FormatError(QStringLiteral("JSON nested deeper than %1 levels").arg(maxDepth));
    return parse(utf8Text);
}

QString dump(const Json &value)
{
    // Compact output without indentation. Invalid UTF-8 is written as the replacement character;
    // the library's default would throw.
    return qstr(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

const Json *find(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    // Points into `object`, so it is valid only while that value lives and is not changed.
    return it == object.end() ? nullptr : &*it;
}

bool isPresent(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    return value && !value->is_null();
}

QString requiredText(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    // Missing, null and other kinds all throw here; an empty string is accepted.
    if (!value || !value->is_string())
        wrongKind(key, value, "String");
    return qstr(value->get_ref<const std::string &>());
}

QString optionalText(const Json &object, const char *key, const QString &fallback)
{
    const Json *value = find(object, key);
    if (!value || value->is_null())
        return fallback;
    // Only missing or null counts as absent. A number, say, throws rather than being turned into
    // text.
    if (!value->is_string())
        wrongKind(key, value, "String?");
    return qstr(value->get_ref<const std::string &>());
}

std::optional<QString> nullableText(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key, value, "String?");
    return qstr(value->get_ref<const std::string &>());
}

qint64 strictInt(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    // Holds for signed and unsigned integers, but not for 5.0, which the parser stores as a real.
    if (!value || !value->is_number_integer())
        wrongKind(key, value, "int");
    return value->get<qint64>();
}

std::optional<qint64> optionalStrictInt(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_number_integer())
        wrongKind(key, value, "int?");
    return value->get<qint64>();
}

double numberAsReal(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    if (!value || !value->is_number())
        wrongKind(key, value, "num");
    return value->get<double>();
}

std::optional<double> optionalNumberAsReal(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_number())
        wrongKind(key, value, "num?");
    return value->get<double>();
}

std::optional<qint64> optionalTruncatedNumber(const Json &object, const char *key)
{
    // Missing and null are settled here, so the fallback in truncatedNumber is never reached from
    // this call.
    if (!isPresent(object, key))
        return std::nullopt;
    return truncatedNumber(object, key);
}

qint64 truncatedNumber(const Json &object, const char *key, qint64 fallback)
{
    const Json *value = find(object, key);
    if (!value || value->is_null())
        return fallback;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        const double real = value->get<double>();
        // The limit lies just under 2^63, about 9.22e18, beyond which the cast to qint64 would be
        // undefined. Below it, 2.7 gives 2 and -2.7 gives -2.
        if (!std::isfinite(real) || std::fabs(real) >= 9.2e18)
            wrongKind(key, value, "int");
        return static_cast<qint64>(std::trunc(real));
    }
    wrongKind(key, value, "num?");
}

// Returns nothing for a wrong kind instead of throwing. The caller must pass lowest no greater
// than highest, as std::clamp requires.
std::optional<qint64> clampedWhole(const Json &object, const char *key, qint64 lowest, qint64 highest)
{
    const Json *value = find(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    // Unsigned values take the path through double below: one above the qint64 range would turn
    // negative if read as signed, whereas with 0..100 it now clamps to 100.
    if (value->is_number_integer() && !value->is_number_unsigned())
        return std::clamp(value->get<qint64>(), lowest, highest);
    const double real = value->get<double>();
    if (!std::isfinite(real))
        return std::nullopt;
    // Clamping first keeps huge reals away from the cast. With 0..10, 1e30 gives 10, 7.9 gives 7
    // and -0.5 gives 0.
    return static_cast<qint64>(
        std::trunc(std::clamp(real, static_cast<double>(lowest), static_cast<double>(highest))));
}

bool flag(const Json &object, const char *key, bool fallback)
{
    const Json *value = find(object, key);
    if (!value || value->is_null())
        return fallback;
    if (!value->is_boolean())
        wrongKind(key, value, "bool?");
    return value->get<bool>();
}

// `what` stands where the readers above put the key in the error message. There is no fallback, so
// a null element throws too.
qint64 truncatedElement(const Json &value, const char *what)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double real = value.get<double>();
        if (!std::isfinite(real) || std::fabs(real) >= 9.2e18)
            wrongKind(what, &value, "int");
        return static_cast<qint64>(std::trunc(real));
    }
    wrongKind(what, &value, "num");
}

// Works through lists and objects recursively: {"a":[1,null,"x"]} becomes {a: [1, null, x]}.
// Strings carry no quotes, so the result is for display or comparison and cannot be parsed back in
// general.
QString textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return qstr(value.get_ref<const std::string &>());
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    case Json::value_t::array: {
        QStringList items;
        for (const Json &item : value)
            items << textForm(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Json::value_t::object: {
        QStringList items;
        // Entries follow the stored key order, since Json is the ordered variant.
        for (auto it = value.begin(); it != value.end(); ++it)
            items << qstr(it.key()) + QStringLiteral(": ") + textForm(it.value());
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    default:
        return {};
    }
}

QString textFormOf(const Json &object, const char *key, const QString &fallback)
{
    const Json *value = find(object, key);
    // A null under the key gives the fallback, whereas textForm alone would give "null".
    if (!value || value->is_null())
        return fallback;
    return textForm(*value);
}

std::optional<QString> nullableTextForm(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return textForm(*value);
}

// Hands back the same reference it was given, so the check can wrap an expression without a copy;
// the argument must outlive the use of the result.
const Json &requireObject(const Json &value, const char *what)
{
    if (!value.is_object())
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'Map<String, dynamic>' (%2)")
                            .arg(kindName(value), QLatin1String(what)));
    return value;
}

const Json &requireList(const Json &value, const char *what)
{
    if (!value.is_array())
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>' (%2)")
                            .arg(kindName(value), QLatin1String(what)));
    return value;
}

} // namespace json
