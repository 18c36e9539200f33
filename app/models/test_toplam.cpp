/*
 * Converts a three-level collection between JSON and structs and makes edited copies of it: a
 * TestToplam holds topics, and a topic holds subtopics, with an optional video on both lower
 * levels. Reading starts in TestToplam::fromJson, which passes its topics to
 * ToplamMavzu::fromJson, which passes its subtopics to ToplamMavzucha::fromJson. Writing goes down
 * the same levels. Each level makes its own ids with a prefix of its own.
 */
#include "models/test_toplam.h"

#include "models/client_id.h"
#include "models/record_json.h"

// The texts are read as optional ones, whereas the collection itself requires its id and name.
ToplamMavzucha ToplamMavzucha::fromJson(const json::Json &object)
{
    record::requireRecord(object, "mavzucha");
    ToplamMavzucha subtopic;
    subtopic.id = json::optionalText(object, "id");
    subtopic.name = json::optionalText(object, "name");
    subtopic.video = record::optionalObject(object, "video", &VideoLesson::fromJson);
    return subtopic;
}

json::Json ToplamMavzucha::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["name"] = record::text(name);
    // Without a video the key is left out altogether and not written as null.
    if (video)
        o["video"] = video->toJson();
    return o;
}

// The hasMavzucha flag, the topic's own video and the subtopic list are read independently. The
// flag is taken as sent and is not worked out from the list.
ToplamMavzu ToplamMavzu::fromJson(const json::Json &object)
{
    record::requireRecord(object, "mavzu");
    ToplamMavzu topic;
    topic.id = json::optionalText(object, "id");
    topic.name = json::optionalText(object, "name");
    topic.hasMavzucha = json::flag(object, "hasMavzucha");
    topic.video = record::optionalObject(object, "video", &VideoLesson::fromJson);
    topic.mavzuchalar = record::objectList(object, "mavzuchalar", &ToplamMavzucha::fromJson);
    return topic;
}

json::Json ToplamMavzu::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["name"] = record::text(name);
    o["hasMavzucha"] = hasMavzucha;
    if (video)
        o["video"] = video->toJson();
    // Written whatever hasMavzucha says, so subtopics are still stored when the flag is false.
    o["mavzuchalar"] = record::listJson(mavzuchalar);
    return o;
}

// Renames a copy; the id, video and subtopics stay, so the new topic still has the identity of the
// old one.
ToplamMavzu ToplamMavzu::copyWith(const QString &newName) const
{
    ToplamMavzu copy = *this;
    copy.name = newName;
    return copy;
}

QString ToplamMavzucha::newId()
{
    return clientMadeId("mavzucha_");
}

QString ToplamMavzu::newId()
{
    return clientMadeId("mavzu_");
}

// Id, name, emoji, status, topic count and creation date are required. The topicCount comes from
// its own key and is not compared with the number of topics read.
TestToplam TestToplam::fromJson(const json::Json &object)
{
    record::requireRecord(object, "toplam");
    TestToplam item;
    item.id = json::requiredText(object, "id");
    item.name = json::requiredText(object, "name");
    item.emoji = json::requiredText(object, "emoji");
    item.description = json::optionalText(object, "description");
    item.coverImage = json::optionalText(object, "coverImage");
    item.status = json::requiredText(object, "status");
    item.topicCount = json::strictInt(object, "topicCount");
    item.createdAt = record::requiredDate(object, "createdAt");
    item.scheduledAt = record::optionalDate(object, "scheduledAt");
    item.subject = json::optionalText(object, "subject");
    item.topics = record::objectList(object, "topics", &ToplamMavzu::fromJson);
    // Read with a fallback of 0, where TestItem reads its price without one.
    item.price = record::real(object, "price", 0);
    item.isFree = json::flag(object, "isFree");
    item.oneTimeReferralEnabled = json::flag(object, "oneTimeReferralEnabled");
    const record::Counters counters = record::counters(object);
    item.likes = counters.likes;
    item.rating = counters.rating;
    item.views = counters.views;
    return item;
}

// Leaves out likes, rating and views, which fromJson does read.
json::Json TestToplam::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["name"] = record::text(name);
    o["emoji"] = record::text(emoji);
    o["description"] = record::text(description);
    // An empty cover drops the key, while an empty description is still passed on under its own. A
    // reader of this JSON has to accept that "coverImage" may be absent.
    if (!coverImage.isEmpty())
        o["coverImage"] = record::text(coverImage);
    o["status"] = record::text(status);
    o["topicCount"] = topicCount;
    o["createdAt"] = record::dateJson(createdAt);
    o["scheduledAt"] = record::dateJson(scheduledAt);
    o["subject"] = record::text(subject);
    o["topics"] = record::listJson(topics);
    o["price"] = price;
    o["isFree"] = isFree;
    o["oneTimeReferralEnabled"] = oneTimeReferralEnabled;
    return o;
}

// Replaces in a copy only what the changes set. Passing topics swaps the whole list and does not
// touch topicCount, so a caller that adds a topic has to set both.
TestToplam TestToplam::copyWith(const TestToplamChanges &c) const
{
    TestToplam copy = *this;
    record::take(copy.id, c.id);
    record::take(copy.name, c.name);
    record::take(copy.emoji, c.emoji);
    record::take(copy.description, c.description);
    // A set but empty text clears the cover, and toJson then omits its key.
    record::take(copy.coverImage, c.coverImage);
    record::take(copy.status, c.status);
    record::take(copy.topicCount, c.topicCount);
    record::schedule(copy.scheduledAt, c.scheduledAt, c.clearScheduledAt);
    record::take(copy.subject, c.subject);
    record::take(copy.topics, c.topics);
    record::take(copy.price, c.price);
    record::take(copy.isFree, c.isFree);
    record::take(copy.oneTimeReferralEnabled, c.oneTimePromoEnabled);
    record::take(copy.likes, c.likes);
    record::take(copy.rating, c.rating);
    record::take(copy.views, c.views);
    return copy;
}

// The prefix differs from the type's name; the subtopic and topic ids use "mavzucha_" and
// "mavzu_".
QString TestToplam::newId()
{
    return clientMadeId("masala_");
}
