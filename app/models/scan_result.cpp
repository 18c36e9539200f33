/*
 * Reads the grader's reply and the answer key leniently: a value that is not an object gives a
 * default record instead of an error.
 */
#include "models/scan_result.h"

namespace {

// Any kind other than null is turned into text, so a numeric message is kept too.
std::optional<QString> textIfPresent(const json::Json &object, const char *key)
{
    const json::Json *value = json::find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return json::textForm(*value);
}

} // namespace

ScanResult ScanResult::fromJson(const json::Json &reply)
{
    ScanResult result;
    if (!reply.is_object())
        return result;
    const json::Json *found = json::find(reply, "found");
    // Only a JSON true counts; 1 or "true" leaves it false.
    result.found = found && found->is_boolean() && found->get<bool>();
    // A missing number reads as the text "null", not as an empty one.
    result.titleNumber = json::textFormOf(reply, "titleNumber", QStringLiteral("null"));
    result.correct = json::textFormOf(reply, "correct", QStringLiteral("null"));
    result.gradable = json::textFormOf(reply, "gradable", QStringLiteral("null"));
    result.annotatedImageBase64 = textIfPresent(reply, "annotatedImageBase64");
    result.message = textIfPresent(reply, "message");
    return result;
}

ScanKey ScanKey::fromJson(const json::Json &key)
{
    ScanKey result;
    if (!key.is_object())
        return result;
    result.id = json::textFormOf(key, "id");
    result.name = json::optionalText(key, "name");
    return result;
}
