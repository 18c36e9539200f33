/*
 * Reads the two replies of the Telegram confirmation, strictly for the start and leniently for the
 * status.
 */
#include "models/telegram_register.h"

#include "services/errors.h"

namespace {

// A missing key and a null both give none, an empty text stays a present value, and any other kind
// throws.
std::optional<QString> optionalText(const json::Json &object, const char *key)
{
    const json::Json *value = json::find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw TypeError(QStringLiteral("%1 is not a text").arg(QLatin1String(key)));
    return json::qstr(value->get<std::string>());
}

bool isTrue(const json::Json &object, const char *key)
{
    const json::Json *value = json::find(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

} // namespace

TelegramRegisterStart TelegramRegisterStart::fromJson(const json::Json &reply)
{
    const json::Json &object = json::requireObject(reply, "telegram register reply");
    TelegramRegisterStart start;
    start.code = optionalText(object, "code");
    start.deepLink = optionalText(object, "deepLink");
    start.botEnabled = json::flag(object, "botEnabled", true);
    return start;
}

// A reply that is not an object counts as "not sent, not expired" and does not throw. The braces
// fill the fields by position, so their order in the struct matters.
TelegramRegisterStatus TelegramRegisterStatus::fromJson(const json::Json &reply)
{
    if (!reply.is_object())
        return {};
    return {isTrue(reply, "otpSent"), isTrue(reply, "expired")};
}
