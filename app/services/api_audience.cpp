/*
 * Covers the people around a teacher and the money they bring: subscribers, announcements,
 * notifications, finance, viewers, promo codes, sales and the assistant chat. Most calls are one
 * request with a checked reply. Two depart from that: sellContent judges the status itself so that
 * a completed sale is not reported as failed, and sendAssistantMessage sets its own timeout.
 * Creating and updating an offline subscriber take the same fields but treat empty texts
 * differently.
 */
#include "services/api_service.h"
#include "services/request_timeouts.h"

Task<ApiService::Json> ApiService::getSubscribers()
{
    co_return expectList(co_await get(QStringLiteral("/teacher/subscribers")), "/teacher/subscribers");
}

Task<ApiService::Json> ApiService::getSubscriberDetail(QString id)
{
    co_return expectObject(
        co_await get(QStringLiteral("/teacher/subscribers/") + segment(id) + QStringLiteral("/detail")),
        "/teacher/subscribers/:id/detail");
}

// The two names are sent even when empty, while the other seven fields go just when they hold
// text. With a phone and nothing else optional, the body has three keys: firstName, lastName and
// phone.
Task<ApiService::Json> ApiService::createOfflineSubscriber(OfflineSubscriberFields fields)
{
    Json body = Json::object();
    body["firstName"] = json::utf8(fields.firstName);
    body["lastName"] = json::utf8(fields.lastName);
    // These point into fields, the coroutine's own parameter, which outlives the loop that reads
    // them.
    const std::pair<const char *, const QString *> optional[] = {
        {"phone", &fields.phone},
        {"telegramUsername", &fields.telegramUsername},
        {"fatherPhone", &fields.fatherPhone},
        {"fatherTelegramUsername", &fields.fatherTelegramUsername},
        {"motherPhone", &fields.motherPhone},
        {"motherTelegramUsername", &fields.motherTelegramUsername},
        {"joinedAt", &fields.joinedAt},
    };
    for (const auto &[key, value] : optional) {
        if (!value->isEmpty())
            body[key] = json::utf8(*value);
    }
    co_return expectObject(co_await post(QStringLiteral("/teacher/subscribers/offline"), std::move(body)),
                           "/teacher/subscribers/offline");
}

// Replaces the stored texts as a set. A caller that edits one field has to fill in the rest with
// their present values, or the empty ones are cleared.
Task<ApiService::Json> ApiService::updateOfflineSubscriber(QString id, OfflineSubscriberFields fields)
{
    // An empty text clears the field on the server, so every field but the date always goes.
    Json body = Json::object();
    body["firstName"] = json::utf8(fields.firstName);
    body["lastName"] = json::utf8(fields.lastName);
    body["phone"] = json::utf8(fields.phone);
    body["telegramUsername"] = json::utf8(fields.telegramUsername);
    body["fatherPhone"] = json::utf8(fields.fatherPhone);
    body["fatherTelegramUsername"] = json::utf8(fields.fatherTelegramUsername);
    body["motherPhone"] = json::utf8(fields.motherPhone);
    body["motherTelegramUsername"] = json::utf8(fields.motherTelegramUsername);
    // An empty date is left out and so makes no request to change it; there is no way to clear the
    // date through this call.
    if (!fields.joinedAt.isEmpty())
        body["joinedAt"] = json::utf8(fields.joinedAt);
    co_return expectObject(
        co_await patch(QStringLiteral("/teacher/subscribers/offline/") + segment(id), std::move(body)),
        "/teacher/subscribers/offline/:id");
}

Task<ApiService::Json> ApiService::getAnnouncements()
{
    co_return expectList(co_await get(QStringLiteral("/teacher/announcements")), "/teacher/announcements");
}

Task<ApiService::Json> ApiService::getNotifications()
{
    co_return expectList(co_await get(QStringLiteral("/notifications")), "/notifications");
}

// The reply is not looked at, and the caller updates its own list. The patch carries an empty
// object because the path already says everything.
Task<> ApiService::markNotificationRead(QString id)
{
    co_await patch(QStringLiteral("/notifications/") + segment(id) + QStringLiteral("/read"), Json::object());
}

Task<> ApiService::markAllNotificationsRead()
{
    co_await patch(QStringLiteral("/notifications/read-all"), Json::object());
}

Task<> ApiService::deleteNotification(QString id)
{
    co_await del(QStringLiteral("/notifications/") + segment(id));
}

Task<ApiService::Json> ApiService::getFinanceStatistics(QString period)
{
    const QString path = QStringLiteral("/finance/statistics") + query({{"period", period}});
    co_return expectObject(co_await get(path), "/finance/statistics");
}

Task<ApiService::Json> ApiService::getFinanceWithdrawals()
{
    co_return expectList(co_await get(QStringLiteral("/finance/withdrawals")), "/finance/withdrawals");
}

Task<ApiService::Json> ApiService::getBalance()
{
    co_return expectObject(co_await get(QStringLiteral("/finance/balance")), "/finance/balance");
}

Task<ApiService::Json> ApiService::getSalesHistory()
{
    co_return expectList(co_await get(QStringLiteral("/sales")), "/sales");
}

Task<qint64> ApiService::getMyTotalViews()
{
    const Json reply =
        expectObject(co_await get(QStringLiteral("/contents/my/views-total")), "/contents/my/views-total");
    // A missing total reads as 0, and a fractional number is cut to a whole one.
    co_return json::truncatedNumber(reply, "total", 0);
}

Task<ApiService::Json> ApiService::getStoryViewers(QString id)
{
    co_return expectList(
        co_await get(QStringLiteral("/contents/") + segment(id) + QStringLiteral("/viewers")),
        "/contents/:id/viewers");
}

// Returns an array of objects; a reply without a body gives an empty array through
// expectObjectList.
Task<ApiService::Json> ApiService::getVideoWatchers(QString contentId)
{
    co_return expectObjectList(
        co_await get(QStringLiteral("/video-progress-teacher/watchers/") + segment(contentId)),
        "/video-progress-teacher/watchers/:id");
}

Task<ApiService::Json> ApiService::getPromoCodes()
{
    co_return expectList(co_await get(QStringLiteral("/promo/codes")), "/promo/codes");
}

// The fields are forwarded as the caller built them, so their names and types are the caller's to
// get right.
Task<ApiService::Json> ApiService::updatePromoCode(QString id, Json fields)
{
    co_return expectObject(co_await patch(QStringLiteral("/promo/codes/") + segment(id), std::move(fields)),
                           "/promo/codes/:id");
}

Task<> ApiService::deletePromoCode(QString id)
{
    co_await del(QStringLiteral("/promo/codes/") + segment(id));
}

// Returns the server's reply when it can be read and a null JSON value when the sale went through
// but its body is missing or unreadable. Callers must therefore take a normal return as success
// and not require fields in it; a refusal comes as an exception.
Task<ApiService::Json> ApiService::sellContent(QString contentId, QString studentShortCode)
{
    Json body = Json::object();
    body["contentId"] = json::utf8(contentId);
    body["studentShortCode"] = json::utf8(studentShortCode);
    // Any 2xx is a completed sale whatever its body: a sale reported as failed invites a second one.
    const QByteArray bytes =
        QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    const Reply reply = co_await send("POST", QStringLiteral("/content-purchase/sell"), bytes);
    if (reply.status < 200 || reply.status > 299) {
        // Uses the common reading of error replies, so a refused sale is reported like other
        // refused requests.
        parse(reply); // throws the refusal
        co_return Json();
    }
    try {
        // A body that is absent becomes null here, and one that cannot be parsed becomes null in
        // the handler below. Letting that error out would make a finished sale look failed.
        co_return parseBody(reply).value_or(Json());
    } catch (const AppError &) {
        co_return Json();
    }
}

Task<ApiService::Json> ApiService::getContentBuyers(QString contentId)
{
    co_return expectObjectList(co_await get(QStringLiteral("/content-purchase/buyers/") + segment(contentId)),
                               "/content-purchase/buyers/:id");
}

// No body means nothing sold and gives an empty list, while a body that is not a list is an error.
Task<QStringList> ApiService::getSoldContentIds()
{
    const std::optional<Json> reply = co_await get(QStringLiteral("/content-purchase/sold-content-ids"));
    QStringList ids;
    if (!reply)
        co_return ids;
    // textForm lets ids that arrive as numbers join the list as text, so they can be compared with
    // other ids held as QString.
    for (const Json &item : json::requireList(*reply, "/content-purchase/sold-content-ids"))
        ids << json::textForm(item);
    co_return ids;
}

Task<ApiService::Json> ApiService::getAdPricing()
{
    co_return expectObjectList(co_await get(QStringLiteral("/teacher/ad/pricing")), "/teacher/ad/pricing");
}

// Without a sessionId the key is left out of the body rather than sent as null or empty.
Task<ApiService::Json> ApiService::sendAssistantMessage(QString message, std::optional<QString> sessionId)
{
    Json body = Json::object();
    body["message"] = json::utf8(message);
    if (sessionId)
        body["sessionId"] = json::utf8(*sessionId);
    // Goes through request instead of post because it passes a timeout of its own,
    // assistantChatMs.
    co_return expectObject(co_await request("POST", QStringLiteral("/teacher/assistant/chat"),
                                            std::move(body), request_timeouts::assistantChatMs),
                           "/teacher/assistant/chat");
}
