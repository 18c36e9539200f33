/*
 * Reads the reset reply, checking the kind of "deepLink" before converting it, so null and a
 * missing key both end as an empty text.
 */
#include "models/reset_link.h"

#include "services/errors.h"

ResetLink ResetLink::fromJson(const json::Json &reply)
{
    const json::Json &object = json::requireObject(reply, "reset link reply");
    const json::Json *value = json::find(object, "deepLink");
    if (value && !value->is_null() && !value->is_string())
        throw TypeError(QStringLiteral("deepLink is not a text"));
    return {value && value->is_string() ? json::qstr(value->get<std::string>()) : QString()};
}
