/*
 * Reads and writes a lesson as a tree: the lesson holds topics, and a topic holds its own video
 * and questions besides its subtopics. Each level converts its own keys and hands nested objects
 * to the next level's fromJson or toJson. The levels differ in what they write when empty, which
 * matters to readers of the record. Edits produce a changed copy, and the question helpers walk
 * the same tree to collect or count.
 */
#include "models/lesson.h"

#include "models/client_id.h"
#include "models/record_json.h"

#include <cmath>

namespace {

// A number truncated, a text holding a whole number, else the default; never fails.
qint64 percentOrDefault(const json::Json &object, const char *key, qint64 fallback)
{
    // Decides by the kind of the JSON value, so a lesson still loads when this one setting is
    // malformed. The result is not limited to 0 to 100.
    const json::Json *value = record::present(object, key);
    if (!value)
        return fallback;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        const double real = value->get<double>();
        // Converting a double outside the range of qint64 is undefined, so the size is checked
        // first; 9.2e18 lies just under the limit of about 9.22e18. Within range the fraction is
        // dropped: 79.9 gives 79.
        return std::isfinite(real) && std::fabs(real) < 9.2e18 ? qint64(std::trunc(real)) : fallback;
    }
    if (value->is_string()) {
        bool ok = false;
        // The whole text has to be an integer once trimmed: " 85 " gives 85, while "85.5" gives
        // the fallback.
        const qint64 number = json::qstr(value->get_ref<const std::string &>()).trimmed().toLongLong(&ok, 10);
        return ok ? number : fallback;
    }
    // Reached by booleans, lists and objects.
    return fallback;
}

} // namespace

LessonSubtopic LessonSubtopic::fromJson(const json::Json &object)
{
    record::requireRecord(object, "subtopic");
    LessonSubtopic subtopic;
    subtopic.id = json::optionalText(object, "id");
    subtopic.name = json::optionalText(object, "name");
    subtopic.video = record::optionalObject(object, "video", &VideoLesson::fromJson);
    subtopic.questions = record::objectList(object, "questions", &Question::fromJson);
    subtopic.shuffleQuestions = json::flag(object, "shuffleQuestions");
    subtopic.shuffleVariants = json::flag(object, "shuffleVariants");
    return subtopic;
}

json::Json LessonSubtopic::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["name"] = record::text(name);
    // Without a video the key is left out, not written as null.
    if (video)
        o["video"] = video->toJson();
    // The shuffle flags travel with the questions, so flags set on a subtopic that has no
    // questions are not saved.
    if (!questions.isEmpty()) {
        o["questions"] = record::listJson(questions);
        o["shuffleQuestions"] = shuffleQuestions;
        o["shuffleVariants"] = shuffleVariants;
    }
    return o;
}

LessonTopic LessonTopic::fromJson(const json::Json &object)
{
    record::requireRecord(object, "topic");
    LessonTopic topic;
    topic.id = json::optionalText(object, "id");
    topic.name = json::optionalText(object, "name");
    topic.hasSubtopics = json::flag(object, "hasSubtopics");
    topic.video = record::optionalObject(object, "video", &VideoLesson::fromJson);
    topic.subtopics = record::objectList(object, "subtopics", &LessonSubtopic::fromJson);
    topic.questions = record::objectList(object, "questions", &Question::fromJson);
    topic.shuffleQuestions = json::flag(object, "shuffleQuestions");
    topic.shuffleVariants = json::flag(object, "shuffleVariants");
    return topic;
}

// Unlike a subtopic, a topic writes its lists and shuffle flags even when they are empty or false;
// only the video is conditional.
json::Json LessonTopic::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["name"] = record::text(name);
    // Stored as it was set, not derived from the list, so code that adds or removes subtopics has
    // to update it too.
    o["hasSubtopics"] = hasSubtopics;
    if (video)
        o["video"] = video->toJson();
    o["subtopics"] = record::listJson(subtopics);
    o["questions"] = record::listJson(questions);
    o["shuffleQuestions"] = shuffleQuestions;
    o["shuffleVariants"] = shuffleVariants;
    return o;
}

Lesson Lesson::fromJson(const json::Json &object)
{
    record::requireRecord(object, "lesson");
    Lesson lesson;
    lesson.id = json::optionalText(object, "id");
    lesson.name = json::optionalText(object, "name", lesson.name);
    lesson.description = json::optionalText(object, "description");
    lesson.emoji = json::optionalText(object, "emoji", lesson.emoji);
    lesson.price = record::real(object, "price", 0);
    lesson.isFree = json::flag(object, "isFree");
    lesson.status = json::optionalText(object, "status", lesson.status);
    // A record without a usable creation date gets the time of reading, so reading it twice can
    // give two lessons that do not compare equal.
    lesson.createdAt = record::lenientDate(object, "createdAt").value_or(DateTime::now());
    lesson.oneTimeReferralEnabled = json::flag(object, "oneTimeReferralEnabled");
    lesson.oneTimeReferralCode = json::optionalText(object, "oneTimeReferralCode");
    lesson.scheduledAt = record::lenientDate(object, "scheduledAt");
    lesson.subject = json::optionalText(object, "subject");
    lesson.topics = record::objectList(object, "topics", &LessonTopic::fromJson);
    lesson.isSpecialModeEnabled = json::flag(object, "isSpecialModeEnabled");
    // The 80 repeats the struct's initial value; change both together, or new lessons and records
    // without the key will differ.
    lesson.videoRequiredPercent = percentOrDefault(object, "videoRequiredPercent", 80);
    const record::Counters counters = record::counters(object);
    lesson.likes = counters.likes;
    lesson.rating = counters.rating;
    lesson.views = counters.views;
    return lesson;
}

// Likes, rating and views are read by fromJson but not written here, so a lesson passed through
// this record and back does not keep its counters.
json::Json Lesson::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["name"] = record::text(name);
    o["description"] = record::text(description);
    o["emoji"] = record::text(emoji);
    o["price"] = price;
    o["isFree"] = isFree;
    o["status"] = record::text(status);
    o["createdAt"] = record::dateJson(createdAt);
    o["oneTimeReferralEnabled"] = oneTimeReferralEnabled;
    o["oneTimeReferralCode"] = record::text(oneTimeReferralCode);
    o["scheduledAt"] = record::dateJson(scheduledAt);
    o["subject"] = record::text(subject);
    o["topics"] = record::listJson(topics);
    o["isSpecialModeEnabled"] = isSpecialModeEnabled;
    o["videoRequiredPercent"] = videoRequiredPercent;
    return o;
}

// The id can be replaced as well, so a copy may become a separate lesson. The counters can also be
// set here, although toJson leaves them out.
Lesson Lesson::copyWith(const LessonChanges &c) const
{
    Lesson copy = *this;
    record::take(copy.id, c.id);
    record::take(copy.name, c.name);
    record::take(copy.description, c.description);
    record::take(copy.emoji, c.emoji);
    record::take(copy.price, c.price);
    record::take(copy.isFree, c.isFree);
    record::take(copy.status, c.status);
    record::take(copy.oneTimeReferralEnabled, c.oneTimePromoEnabled);
    // The clear flag is what removes a date, since an empty scheduledAt in the changes stands for
    // "no change".
    record::schedule(copy.scheduledAt, c.scheduledAt, c.clearScheduledAt);
    record::take(copy.subject, c.subject);
    // A given list takes the place of the old one as a whole; topics are not merged by id.
    record::take(copy.topics, c.topics);
    record::take(copy.isSpecialModeEnabled, c.isSpecialModeEnabled);
    record::take(copy.videoRequiredPercent, c.videoRequiredPercent);
    record::take(copy.likes, c.likes);
    record::take(copy.rating, c.rating);
    record::take(copy.views, c.views);
    return copy;
}

// Subtopics are visited whatever hasSubtopics says, so questions left in them are included even
// when the flag is off.
QList<Question> Lesson::allQuestions() const
{
    QList<Question> all;
    for (const LessonTopic &topic : topics) {
        all.append(topic.questions);
        for (const LessonSubtopic &subtopic : topic.subtopics)
            all.append(subtopic.questions);
    }
    return all;
}

// Walks the tree as allQuestions does but adds up sizes without copying any question. The two have
// to visit the same lists to agree: a topic with 3 questions of its own and subtopics with 2 and 4
// counts 9.
qsizetype Lesson::totalQuestions() const
{
    qsizetype count = 0;
    for (const LessonTopic &topic : topics) {
        count += topic.questions.size();
        for (const LessonSubtopic &subtopic : topic.subtopics)
            count += subtopic.questions.size();
    }
    return count;
}

QString Lesson::newId()
{
    return clientMadeId("lesson_");
}
