#pragma once

#include "services/errors.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Small typed readers over ordered JSON. Required readers throw TypeError naming the key.
namespace json {

using Json = nlohmann::ordered_json;

// A JSON text from a QString and back, UTF-8 both ways.
std::string utf8(const QString &text);
QString qstr(const std::string &text);

// An object with the keys in the given order. Build bodies in a local first: g++ 12 miscompiles
// braced lists inside co_await expressions.
Json object(std::initializer_list<std::pair<const char *, Json>> pairs);
Json textList(const QStringList &texts); // an array of strings

// Parses JSON text; throws FormatError.
Json parse(const QByteArray &utf8Text);
Json parse(const QString &text);
QString dump(const Json &value);

// Like `parse`, but text nested deeper than `maxDepth` lists and objects is refused with a
// FormatError before it is parsed: copying, comparing and writing a value recurse.
constexpr int kMaxNesting = 256;
Json parseBounded(const QByteArray &utf8Text, int maxDepth = kMaxNesting);
// The deepest nesting of lists and objects in a JSON text, brackets inside strings not counted.
int nestingDepth(const QByteArray &utf8Text);

// The value under key, or nullptr when the key is missing or the value is not an object.
const Json *find(const Json &object, const char *key);
bool isPresent(const Json &object, const char *key); // present and not null

QString requiredText(const Json &object, const char *key);
QString optionalText(const Json &object, const char *key, const QString &fallback = {});
std::optional<QString> nullableText(const Json &object, const char *key);
// A JSON integer only (5.0 is refused).
qint64 strictInt(const Json &object, const char *key);
std::optional<qint64> optionalStrictInt(const Json &object, const char *key);
// Any JSON number as a real.
double numberAsReal(const Json &object, const char *key);
std::optional<double> optionalNumberAsReal(const Json &object, const char *key);
// Any JSON number truncated toward zero; missing or null gives the fallback; another kind throws.
qint64 truncatedNumber(const Json &object, const char *key, qint64 fallback = 0);
std::optional<qint64> optionalTruncatedNumber(const Json &object,
                                              const char *key); // none when absent or null
bool flag(const Json &object, const char *key, bool fallback = false);
// A number made whole for the screens: missing, null, not a number or not finite gives nothing;
// otherwise it is clamped to lowest..highest before it is truncated toward zero.
std::optional<qint64> clampedWhole(const Json &object, const char *key, qint64 lowest, qint64 highest);
// A list element: any JSON number truncated toward zero; another kind (null too) throws.
qint64 truncatedElement(const Json &value, const char *what);
// The value's text form, whatever its kind: texts unchanged, numbers as digits, lists as
// "[a, b]", null as "null"; missing gives the fallback.
QString textForm(const Json &value);
QString textFormOf(const Json &object, const char *key, const QString &fallback = {});
std::optional<QString> nullableTextForm(const Json &object, const char *key); // none when absent or null

// Shape checks for replies.
const Json &requireObject(const Json &value, const char *what);
const Json &requireList(const Json &value, const char *what);

} // namespace json
