/*
 * Converts a course tree to and from JSON, makes changed copies of it and counts its contents. A
 * course holds sections, a section topics, a topic subtopics, and a subtopic at most one video and
 * three tests. Each level's fromJson names the reader of the level below, so Course::fromJson
 * reads the whole tree in one call. Status values pass through one name table in both directions.
 * The counting methods walk the tree anew on each call and store nothing.
 */
#include "models/course.h"

#include "models/client_id.h"
#include "models/record_json.h"

#include <array>

namespace {

// The order must match the enumerators of CourseStatus, because the position is used as the enum
// value in both directions: "archived" sits at index 2, as does CourseStatus::archived. A new
// status needs an entry here at the same position.
constexpr std::array<const char *, 4> kCourseStatusNames = {"draft", "published", "archived", "scheduled"};

} // namespace

// The index is not checked, so the value must be one of the declared enumerators.
QString courseStatusName(CourseStatus status)
{
    return QLatin1String(kCourseStatusNames[size_t(status)]);
}

QString courseStatusText(CourseStatus status)
{
    return QStringLiteral("CourseStatus.") + courseStatusName(status);
}

// The comparison is exact and respects case: "published" is found at index 1 and gives
// CourseStatus::published, while "Published", a number or null falls through to draft.
CourseStatus courseStatusFromJson(const json::Json &value)
{
    if (value.is_string()) {
        const std::string &name = value.get_ref<const std::string &>();
        for (size_t i = 0; i < kCourseStatusNames.size(); ++i)
            if (name == kCourseStatusNames[i])
                return CourseStatus(i);
    }
    return CourseStatus::draft;
}

// Wraps the name in a JSON string so that both lookups share the same matching and the same
// fallback.
CourseStatus courseStatusFromName(const QString &name)
{
    return courseStatusFromJson(json::Json(json::utf8(name)));
}

CourseTest CourseTest::fromJson(const json::Json &object)
{
    record::requireRecord(object, "test");
    CourseTest test;
    test.id = json::requiredText(object, "id");
    test.title = json::requiredText(object, "title");
    test.passingScore = record::real(object, "passingScore", 85.0);
    test.shuffleQuestions = json::flag(object, "shuffleQuestions");
    test.shuffleVariants = json::flag(object, "shuffleVariants");
    test.questions = record::objectList(object, "questions", &Question::fromJson);
    return test;
}

json::Json CourseTest::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["title"] = record::text(title);
    o["passingScore"] = passingScore;
    o["shuffleQuestions"] = shuffleQuestions;
    o["shuffleVariants"] = shuffleVariants;
    o["questions"] = record::listJson(questions);
    return o;
}

// The id and name are required; the video and each of the three tests may be absent independently
// of one another.
Subtopic Subtopic::fromJson(const json::Json &object)
{
    record::requireRecord(object, "subtopic");
    Subtopic subtopic;
    subtopic.id = json::requiredText(object, "id");
    subtopic.name = json::requiredText(object, "name");
    subtopic.video = record::optionalObject(object, "video", &VideoLesson::fromJson);
    subtopic.test = record::optionalObject(object, "test", &CourseTest::fromJson);
    subtopic.test2 = record::optionalObject(object, "test2", &CourseTest::fromJson);
    subtopic.test3 = record::optionalObject(object, "test3", &CourseTest::fromJson);
    return subtopic;
}

json::Json Subtopic::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["name"] = record::text(name);
    // These four keys are written even when the part is absent, so the object has the same set of
    // keys for each subtopic.
    o["video"] = record::optionalJson(video);
    o["test"] = record::optionalJson(test);
    o["test2"] = record::optionalJson(test2);
    o["test3"] = record::optionalJson(test3);
    return o;
}

// Reads the topic's own fields, then its subtopics, each through Subtopic::fromJson.
Topic Topic::fromJson(const json::Json &object)
{
    record::requireRecord(object, "topic");
    Topic topic;
    topic.id = json::requiredText(object, "id");
    topic.name = json::requiredText(object, "name");
    topic.subtopics = record::objectList(object, "subtopics", &Subtopic::fromJson);
    return topic;
}

json::Json Topic::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["name"] = record::text(name);
    o["subtopics"] = record::listJson(subtopics);
    return o;
}

// Same pattern one level up: topics are read through Topic::fromJson, which brings their subtopics
// along.
CourseSection CourseSection::fromJson(const json::Json &object)
{
    record::requireRecord(object, "section");
    CourseSection section;
    section.id = json::requiredText(object, "id");
    section.name = json::requiredText(object, "name");
    section.topics = record::objectList(object, "topics", &Topic::fromJson);
    return section;
}

json::Json CourseSection::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["name"] = record::text(name);
    o["topics"] = record::listJson(topics);
    return o;
}

// Nothing is caught here, so an exception from a reader at any depth abandons the whole course
// instead of giving a partial one.
Course Course::fromJson(const json::Json &object)
{
    record::requireRecord(object, "course");
    Course course;
    course.id = json::requiredText(object, "id");
    course.name = json::requiredText(object, "name");
    course.imageEmoji = json::optionalText(object, "imageEmoji", course.imageEmoji);
    course.description = json::optionalText(object, "description");
    course.hashtags = record::textList(object, "hashtags");
    course.price = record::real(object, "price", 0);
    course.isFree = json::flag(object, "isFree");
    course.duration = json::optionalText(object, "duration");
    // A missing status keeps the initial draft; a present one that names no status also ends as
    // draft through courseStatusFromJson.
    if (const json::Json *status = json::find(object, "status"))
        course.status = courseStatusFromJson(*status);
    course.isSpecial = json::flag(object, "isSpecial");
    course.sections = record::objectList(object, "sections", &CourseSection::fromJson);
    // Required here, whereas Article::fromJson falls back to the current time.
    course.createdAt = record::requiredDate(object, "createdAt");
    course.oneTimeReferralEnabled = json::flag(object, "oneTimeReferralEnabled");
    course.oneTimeReferralCode = json::optionalText(object, "oneTimeReferralCode");
    course.scheduledAt = record::optionalDate(object, "scheduledAt");
    course.subject = json::optionalText(object, "subject");
    // The pass percentages fall back to the same 80 and 85 as the member defaults, so a change has
    // to be made in both places.
    course.videoPassPercent = record::real(object, "videoPassPercent", 80);
    course.testPassPercent = record::real(object, "testPassPercent", 85);
    course.stage2Enabled = json::flag(object, "stage2Enabled");
    course.stage2PassPercent = record::real(object, "stage2PassPercent", 85);
    course.stage3Enabled = json::flag(object, "stage3Enabled");
    course.stage3PassPercent = record::real(object, "stage3PassPercent", 85);
    // The counters are only read: toJson does not write them, so they do not survive a round trip
    // through it.
    const record::Counters counters = record::counters(object);
    course.likes = counters.likes;
    course.rating = counters.rating;
    course.views = counters.views;
    return course;
}

// Unlike Article::toJson, this writes the id as well. Likes, rating and views are left out.
json::Json Course::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["name"] = record::text(name);
    o["imageEmoji"] = record::text(imageEmoji);
    o["description"] = record::text(description);
    o["hashtags"] = record::textListJson(hashtags);
    o["price"] = price;
    o["isFree"] = isFree;
    o["duration"] = record::text(duration);
    // The bare name is written, since courseStatusFromJson would not recognise the prefixed form
    // of courseStatusText and would read it as draft.
    o["status"] = json::utf8(courseStatusName(status));
    o["isSpecial"] = isSpecial;
    o["sections"] = record::listJson(sections);
    o["createdAt"] = record::dateJson(createdAt);
    o["oneTimeReferralEnabled"] = oneTimeReferralEnabled;
    o["oneTimeReferralCode"] = record::text(oneTimeReferralCode);
    o["scheduledAt"] = record::dateJson(scheduledAt);
    o["subject"] = record::text(subject);
    o["videoPassPercent"] = videoPassPercent;
    o["testPassPercent"] = testPassPercent;
    o["stage2Enabled"] = stage2Enabled;
    o["stage2PassPercent"] = stage2PassPercent;
    o["stage3Enabled"] = stage3Enabled;
    o["stage3PassPercent"] = stage3PassPercent;
    return o;
}

// Copies the whole course first and then applies the changes field by field, so the original stays
// untouched.
Course Course::copyWith(const CourseChanges &c) const
{
    Course copy = *this;
    record::take(copy.id, c.id);
    record::take(copy.name, c.name);
    record::take(copy.imageEmoji, c.imageEmoji);
    record::take(copy.description, c.description);
    record::take(copy.price, c.price);
    record::take(copy.isFree, c.isFree);
    record::take(copy.duration, c.duration);
    record::take(copy.status, c.status);
    // The list of sections is exchanged as a whole; to change one subtopic the caller has to
    // supply the complete new list.
    record::take(copy.sections, c.sections);
    // The two names differ: oneTimePromoEnabled in the changes sets oneTimeReferralEnabled in the
    // course.
    record::take(copy.oneTimeReferralEnabled, c.oneTimePromoEnabled);
    // Scheduling has three outcomes (keep, set, remove), which a single optional cannot express,
    // hence the additional flag.
    record::schedule(copy.scheduledAt, c.scheduledAt, c.clearScheduledAt);
    record::take(copy.subject, c.subject);
    record::take(copy.videoPassPercent, c.videoPassPercent);
    record::take(copy.testPassPercent, c.testPassPercent);
    record::take(copy.stage2Enabled, c.stage2Enabled);
    record::take(copy.stage2PassPercent, c.stage2PassPercent);
    record::take(copy.stage3Enabled, c.stage3Enabled);
    record::take(copy.stage3PassPercent, c.stage3PassPercent);
    // Counters can be replaced here, which Article::copyWith does not offer.
    record::take(copy.likes, c.likes);
    record::take(copy.rating, c.rating);
    record::take(copy.views, c.views);
    return copy;
}

// has_value() adds 1 or 0 for each subtopic. With one subtopic holding test and test2 and another
// holding only test3, the result is 1.
qsizetype Course::totalTests() const
{
    qsizetype count = 0;
    for (const CourseSection &section : sections)
        for (const Topic &topic : section.topics)
            for (const Subtopic &subtopic : topic.subtopics)
                count += subtopic.test.has_value();
    return count;
}

// Counts subtopics that have a video, since each holds at most one.
qsizetype Course::totalVideos() const
{
    qsizetype count = 0;
    for (const CourseSection &section : sections)
        for (const Topic &topic : section.topics)
            for (const Subtopic &subtopic : topic.subtopics)
                count += subtopic.video.has_value();
    return count;
}

// Adds up the questions of the first test only: a subtopic with 10 questions in test and 5 in
// test2 contributes 10. The check on test must precede the access through the optional.
qsizetype Course::totalQuestions() const
{
    qsizetype count = 0;
    for (const CourseSection &section : sections)
        for (const Topic &topic : section.topics)
            for (const Subtopic &subtopic : topic.subtopics)
                if (subtopic.test)
                    count += subtopic.test->questionCount();
    return count;
}

// Uses the clientMadeId overload that draws a fresh stamp, so two courses made within one
// millisecond still get different ids.
QString Course::newId()
{
    return clientMadeId("c_");
}
