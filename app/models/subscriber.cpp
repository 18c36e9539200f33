/*
 * Reads pupils, their purchases, activity figures and platform announcements from JSON, writes all
 * but the announcements back, and derives a pupil's full name, latest purchase date and total
 * spending. Subscriber::fromJson is the entry for a pupil and hands nested objects to
 * PurchasedContent::fromJson and ActivityStats::fromJson; Subscriber::toJson follows the same path
 * in reverse. Each reader checks that it holds an object before it looks up a key. The derived
 * values are computed from the fields at every call and nothing is cached, so they follow later
 * changes to the purchase list.
 */
#include "models/subscriber.h"

#include "models/record_json.h"

#include <algorithm>

using json::Json;

ActivityStats ActivityStats::fromJson(const Json &object)
{
    json::requireObject(object, "activityStats");
    ActivityStats stats;
    stats.totalSessions = json::strictInt(object, "totalSessions");
    stats.totalMinutes = json::strictInt(object, "totalMinutes");
    stats.lastActiveWeekDays = json::strictInt(object, "lastActiveWeekDays");
    stats.level = json::requiredText(object, "level");
    return stats;
}

Json ActivityStats::toJson() const
{
    Json object = Json::object();
    object["totalSessions"] = totalSessions;
    object["totalMinutes"] = totalMinutes;
    object["lastActiveWeekDays"] = lastActiveWeekDays;
    object["level"] = record::text(level);
    return object;
}

PurchasedContent PurchasedContent::fromJson(const Json &object)
{
    json::requireObject(object, "purchasedContents");
    PurchasedContent content;
    content.contentId = json::requiredText(object, "contentId");
    content.contentName = json::requiredText(object, "contentName");
    content.contentType = json::requiredText(object, "contentType");
    content.price = json::numberAsReal(object, "price");
    content.purchasedAt = record::requiredDate(object, "purchasedAt");
    return content;
}

Json PurchasedContent::toJson() const
{
    Json object = Json::object();
    object["contentId"] = record::text(contentId);
    object["contentName"] = record::text(contentName);
    object["contentType"] = record::text(contentType);
    object["price"] = price;
    object["purchasedAt"] = record::dateJson(purchasedAt);
    return object;
}

// Identity and names are required texts, while the contact fields go through textFormOf.
Subscriber Subscriber::fromJson(const Json &object)
{
    json::requireObject(object, "subscriber");
    Subscriber s;
    s.id = json::requiredText(object, "id");
    s.userCode = json::optionalText(object, "userCode");
    s.firstName = json::requiredText(object, "firstName");
    s.lastName = json::requiredText(object, "lastName");
    // The optional is kept in a local because two fields need it: the date itself and whether
    // there was one. The argument of value_or is evaluated in either case, so now() also runs when
    // a date was read and its result is then dropped.
    const std::optional<DateTime> joined = record::lenientDate(object, "joinedAt");
    s.joinedAt = joined.value_or(DateTime::now());
    s.joinedAtKnown = joined.has_value();
    s.purchasedContents = record::objectList(object, "purchasedContents", &PurchasedContent::fromJson);
    // Without an activity object the pupil gets a default ActivityStats: three zero counts and
    // level "red".
    s.activityStats =
        record::optionalObject(object, "activityStats", &ActivityStats::fromJson).value_or(ActivityStats());
    s.isOffline = json::flag(object, "isOffline");
    s.phone = json::textFormOf(object, "phone");
    s.telegramUsername = json::textFormOf(object, "telegramUsername");
    s.fatherPhone = json::textFormOf(object, "fatherPhone");
    s.fatherTelegramUsername = json::textFormOf(object, "fatherTelegramUsername");
    s.motherPhone = json::textFormOf(object, "motherPhone");
    s.motherTelegramUsername = json::textFormOf(object, "motherTelegramUsername");
    return s;
}

Json Subscriber::toJson() const
{
    Json object = Json::object();
    object["id"] = record::text(id);
    object["userCode"] = record::text(userCode);
    object["firstName"] = record::text(firstName);
    object["lastName"] = record::text(lastName);
    object["joinedAt"] = record::dateJson(joinedAt);
    object["purchasedContents"] = record::listJson(purchasedContents);
    object["activityStats"] = activityStats.toJson();
    object["isOffline"] = isOffline;
    object["phone"] = record::text(phone);
    object["telegramUsername"] = record::text(telegramUsername);
    object["fatherPhone"] = record::text(fatherPhone);
    object["fatherTelegramUsername"] = record::text(fatherTelegramUsername);
    object["motherPhone"] = record::text(motherPhone);
    object["motherTelegramUsername"] = record::text(motherTelegramUsername);
    return object;
}

// Repeats the keys of toJson except "purchasedContents" and "activityStats". A contact field added
// to one of the two writers has to be added to the other, since they share no code.
Json Subscriber::toPupilJson() const
{
    Json object = Json::object();
    object["id"] = record::text(id);
    object["userCode"] = record::text(userCode);
    object["firstName"] = record::text(firstName);
    object["lastName"] = record::text(lastName);
    object["joinedAt"] = record::dateJson(joinedAt);
    object["isOffline"] = isOffline;
    object["phone"] = record::text(phone);
    object["telegramUsername"] = record::text(telegramUsername);
    object["fatherPhone"] = record::text(fatherPhone);
    object["fatherTelegramUsername"] = record::text(fatherTelegramUsername);
    object["motherPhone"] = record::text(motherPhone);
    object["motherTelegramUsername"] = record::text(motherTelegramUsername);
    return object;
}

// The space is put in even when a part is empty: "Ali" with an empty last name gives "Ali " with a
// trailing space.
QString Subscriber::fullName() const
{
    return firstName + QLatin1Char(' ') + lastName;
}

// Scans the whole list, so purchases may be in any order: March, May, April gives May. With no
// purchases the join date stands in, which is the time of reading when joinedAtKnown is false.
DateTime Subscriber::lastPurchaseDate() const
{
    if (purchasedContents.isEmpty())
        return joinedAt;
    // Starts from the first purchase and not from joinedAt, so purchases older than the join date
    // still give a purchase date.
    DateTime latest = purchasedContents.first().purchasedAt;
    for (const PurchasedContent &content : purchasedContents)
        if (content.purchasedAt > latest)
            latest = content.purchasedAt;
    return latest;
}

// Adds the stored prices, so 15000 and 20000 give 35000; an empty list gives 0.
double Subscriber::totalSpent() const
{
    double sum = 0;
    for (const PurchasedContent &content : purchasedContents)
        sum += content.price;
    return sum;
}

PlatformAnnouncement PlatformAnnouncement::fromJson(const Json &object)
{
    json::requireObject(object, "announcement");
    PlatformAnnouncement announcement;
    announcement.title = json::textFormOf(object, "title");
    announcement.body = json::textFormOf(object, "body");
    const QString link = json::textFormOf(object, "link");
    // The link and its button text are set together or not at all, so a caller can take either one
    // as the sign that there is a button. The emoji is not read from the object and keeps its
    // default.
    if (!link.isEmpty()) {
        announcement.link = link;
        announcement.buttonText = QStringLiteral("Batafsil");
    }
    return announcement;
}
