/*
 * Builds one notification from a backend object, taking the id and creation date through the
 * required readers and the other fields through readers with a fallback or an empty result.
 */
#include "models/app_notification.h"

#include "models/record_json.h"

using json::Json;

AppNotification AppNotification::fromJson(const Json &object)
{
    json::requireObject(object, "notification");
    AppNotification n;
    n.id = json::requiredText(object, "id");
    // This fallback and the bell below repeat the member defaults in the header, so change both
    // places together.
    n.cat = json::optionalText(object, "cat", QStringLiteral("tizim"));
    n.emoji = json::optionalText(object, "emoji", QStringLiteral("🔔"));
    n.title = json::optionalText(object, "title");
    n.subtitle = json::optionalText(object, "subtitle");
    n.createdAt = record::requiredDate(object, "createdAt");
    n.isRead = json::flag(object, "isRead");
    // These three stay optionals, so an absent value remains distinct from an empty text.
    n.amount = json::nullableText(object, "amount");
    n.withdrawStatus = json::nullableText(object, "withdrawStatus");
    n.withdrawReason = json::nullableText(object, "withdrawReason");
    return n;
}
