/*
 * Calls the server for a teacher's account: profile, photo, contact details, warnings, sessions,
 * push devices and Telegram. The methods share one path: build a JSON body where the route needs
 * one, await get, post, patch or del, then pass the reply through expectObject or expectList
 * together with a label naming the route. Registration through Telegram is spread over three
 * calls, one that takes the phone and two that take a code; nothing is remembered here between
 * them, so the caller carries the code.
 */
#include "services/api_service.h"

// A field left as nullopt stays out of the body, while one holding an empty text is sent as "".
// With firstName "A" and profession "" set, the body has just those two keys.
Task<ApiService::Json> ApiService::updateProfile(ProfileFields fields)
{
    Json body = Json::object();
    // The pointers lead into fields, which is this coroutine's own copy, so they hold while the
    // body is built.
    const std::pair<const char *, const std::optional<QString> *> keys[] = {
        {"firstName", &fields.firstName},           {"lastName", &fields.lastName},
        {"profession", &fields.profession},         {"achievements", &fields.achievements},
        {"education", &fields.education},           {"workplace", &fields.workplace},
        {"additionalInfo", &fields.additionalInfo},
    };
    // *value is the optional and **value its text, so the test asks whether the field was given,
    // not whether it is empty.
    for (const auto &[key, value] : keys) {
        if (*value)
            body[key] = json::utf8(**value);
    }
    co_return expectObject(co_await patch(QStringLiteral("/auth/profile"), std::move(body)), "/auth/profile");
}

Task<ApiService::Json> ApiService::updatePhoto(QString photoBase64)
{
    const Json body = json::object({{"photoBase64", json::utf8(photoBase64)}});
    co_return expectObject(co_await patch(QStringLiteral("/auth/photo"), body), "/auth/photo");
}

// Unlike updateProfile, this sends the six values on every call, empty texts included. A caller
// that changes one has to pass the current values of the others as well.
Task<ApiService::Json> ApiService::updateContact(QString phone, QString telegram, QString channel,
                                                 QString instagram, bool phoneVisible, bool telegramVisible)
{
    Json body = Json::object();
    body["phone"] = json::utf8(phone);
    body["telegram"] = json::utf8(telegram);
    body["channel"] = json::utf8(channel);
    body["instagram"] = json::utf8(instagram);
    body["phoneVisible"] = phoneVisible;
    body["telegramVisible"] = telegramVisible;
    co_return expectObject(co_await patch(QStringLiteral("/auth/contact"), std::move(body)), "/auth/contact");
}

Task<ApiService::Json> ApiService::getMyWarnings()
{
    Json list = expectList(co_await get(QStringLiteral("/teacher/warnings")), "/teacher/warnings");
    // One item that is not an object refuses the whole list, so callers can read fields from the
    // items directly.
    for (const Json &item : list)
        json::requireObject(item, "/teacher/warnings");
    co_return list;
}

Task<ApiService::Json> ApiService::getSessions()
{
    const Json reply = expectObject(co_await get(QStringLiteral("/auth/sessions")), "/auth/sessions");
    // The list sits inside an object here. A reply without "sessions" goes to expectList as
    // nullopt, the same form as a reply without a body.
    const Json *sessions = json::find(reply, "sessions");
    co_return expectList(sessions ? std::optional<Json>(*sessions) : std::nullopt, "sessions");
}

Task<> ApiService::revokeSession(QString platform)
{
    const Json body = json::object({{"platform", json::utf8(platform)}});
    co_await post(QStringLiteral("/auth/sessions/revoke"), body);
}

Task<ApiService::Json> ApiService::getMyDevices()
{
    co_return expectList(co_await get(QStringLiteral("/push/teacher/my-devices")),
                         "/push/teacher/my-devices");
}

Task<> ApiService::revokeDevice(QString deviceId)
{
    co_await del(QStringLiteral("/push/teacher/my-devices/") + segment(deviceId));
}

Task<ApiService::Json> ApiService::initTelegramRegisterCode(QString phone)
{
    Json body = Json::object();
    body["kind"] = "teacher";
    body["phone"] = json::utf8(phone);
    co_return expectObject(co_await post(QStringLiteral("/telegram/register/init"), std::move(body)),
                           "/telegram/register/init");
}

Task<ApiService::Json> ApiService::getTelegramRegisterStatus(QString code)
{
    // The label keeps ":code" as a placeholder, so the real code is not part of it.
    co_return expectObject(co_await get(QStringLiteral("/telegram/register/status/") + segment(code)),
                           "/telegram/register/status/:code");
}

Task<bool> ApiService::verifyTelegramRegisterOtp(QString code, QString otp)
{
    Json body = Json::object();
    body["code"] = json::utf8(code);
    body["otp"] = json::utf8(otp);
    const Json reply =
        expectObject(co_await post(QStringLiteral("/telegram/register/verify"), std::move(body)),
                     "/telegram/register/verify");
    // A reply that lacks "verified" counts as not verified.
    co_return json::flag(reply, "verified", false);
}

Task<ApiService::Json> ApiService::getTelegramResetLink()
{
    co_return expectObject(co_await get(QStringLiteral("/telegram/reset-link/teacher")),
                           "/telegram/reset-link/teacher");
}

Task<ApiService::Json> ApiService::telegramStatus()
{
    co_return expectObject(co_await get(QStringLiteral("/telegram/teacher/status")),
                           "/telegram/teacher/status");
}

Task<ApiService::Json> ApiService::telegramLink()
{
    // The route takes no input, but an empty object is still sent as its body.
    co_return expectObject(co_await post(QStringLiteral("/telegram/teacher/link"), Json::object()),
                           "/telegram/teacher/link");
}

Task<> ApiService::telegramUnlink()
{
    co_await post(QStringLiteral("/telegram/teacher/unlink"), Json::object());
}
