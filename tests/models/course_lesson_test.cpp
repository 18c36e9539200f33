/*
 * Checks Course and Lesson records: their defaults, which malformed input they refuse, how they
 * are written back, and how copyWith changes a copy. Course is the strict reader, which needs
 * fields such as name and createdAt and refuses a text that isn't a date, while Lesson accepts an
 * empty object and replaces unreadable dates. Both suites build records from JSON text through
 * fromJson, and several cases feed toJson's output back in to show that nothing is lost. One
 * shared course tree serves the counting, writing and copying cases.
 */
#include "model_test_util.h"
#include "models/course.h"
#include "models/lesson.h"
#include "support/test_main.h"

using namespace model_test;

namespace {

// Subtopics a and b hold one video each, a also holds a test with four questions, and c holds only
// a test2 with six. The totals expected in countsTheTree come from this text, so the two must
// change together. In JSON, \/ is simply an escaped slash.
const char *const kTree = R"({"id":"c_1","name":"Algebra","createdAt":"2024-03-10T10:00:00Z","sections":[
  {"id":"s1","name":"One","topics":[{"id":"t1","name":"T1","subtopics":[
    {"id":"a","name":"A","video":{"id":"v1","youtubeUrl":"https:\/\/youtu.be/x"},
     "test":{"id":"k1","title":"K1","questions":[{"id":"1"},{"id":"2"},{"id":"3"},{"id":"4"}]}},
    {"id":"b","name":"B","video":{"id":"v2","youtubeUrl":"https:\/\/youtu.be/y"}}]}]},
  {"id":"s2","name":"Two","topics":[{"id":"t2","name":"T2","subtopics":[
    {"id":"c","name":"C","test2":{"id":"k2","title":"K2","questions":[{"id":"1"},{"id":"2"},{"id":"3"},
      {"id":"4"},{"id":"5"},{"id":"6"}]}}]}]}]})";

} // namespace

class CourseRecordTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTimeZone(); }
    void readsDefaults();
    void readsStatusAndCounters_data();
    void readsStatusAndCounters();
    void refuses_data();
    void refuses();
    void countsTheTree();
    void writesTheTree();
    void copyWithKeepsFixedFields();
};

void CourseRecordTest::readsDefaults()
{
    // Only id, name and createdAt are given, so every other value checked below is a default.
    const Course course =
        Course::fromJson(j(R"({"id":"c_1","name":"Algebra","createdAt":"2024-03-10T10:00:00"})"));
    QCOMPARE(course.imageEmoji, QStringLiteral("📚"));
    QCOMPARE(course.price, 0.0);
    QVERIFY(!course.isFree);
    QCOMPARE(course.status, CourseStatus::draft);
    QVERIFY(course.sections.isEmpty());
    QVERIFY(!course.scheduledAt);
    QCOMPARE(course.videoPassPercent, 80.0);
    QCOMPARE(course.testPassPercent, 85.0);
    QCOMPARE(course.stage2PassPercent, 85.0);
    QCOMPARE(course.stage3PassPercent, 85.0);
    QVERIFY(!course.stage2Enabled && !course.stage3Enabled);
    QCOMPARE(course.likes + course.views, 0);
    // The input has no Z, so the time is read as local, and it is written back without a Z as
    // well.
    QVERIFY(!course.createdAt.isUtc());
    QCOMPARE(dumped(course.toJson()),
             QStringLiteral(
                 R"({"id":"c_1","name":"Algebra","imageEmoji":"📚","description":"","hashtags":[],)"
                 R"("price":0.0,"isFree":false,"duration":"","status":"draft","isSpecial":false,)"
                 R"("sections":[],"createdAt":"2024-03-10T10:00:00.000","oneTimeReferralEnabled":false,)"
                 R"("oneTimeReferralCode":"","scheduledAt":null,"subject":"","videoPassPercent":80.0,)"
                 R"("testPassPercent":85.0,"stage2Enabled":false,"stage2PassPercent":85.0,)"
                 R"("stage3Enabled":false,"stage3PassPercent":85.0})"));
    // The counters views and likes are read but aren't among these keys.
    QCOMPARE(course.toJson().size(), 22u);
}

void CourseRecordTest::readsStatusAndCounters_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("views");
    QTest::addColumn<qint64>("likes");
    // The LL suffix matters: Qt Test checks each streamed value against its column's type, and a
    // plain int doesn't match qint64.
    QTest::newRow("scheduled") << R"("status":"scheduled")"
                               << "scheduled" << 0LL << 0LL;
    // A status that isn't known, whether a strange text or a number, becomes draft and isn't
    // refused.
    QTest::newRow("unknown status") << R"("status":"deleted")"
                                    << "draft" << 0LL << 0LL;
    QTest::newRow("numeric status") << R"("status":3)"
                                    << "draft" << 0LL << 0LL;
    QTest::newRow("viewCount fallback") << R"("viewCount":12)"
                                        << "draft" << 12LL << 0LL;
    // A null views is treated like a missing one, so viewCount supplies the 12. When both hold
    // numbers, as in the next row, views is taken and viewCount ignored.
    QTest::newRow("views null falls back") << R"("views":null,"viewCount":12)"
                                           << "draft" << 12LL << 0LL;
    QTest::newRow("views wins") << R"("views":3,"viewCount":12)"
                                << "draft" << 3LL << 0LL;
    // Counters drop the fraction, so 4.8 likes become 4, not 5.
    QTest::newRow("real likes truncated") << R"("likes":4.8)"
                                          << "draft" << 0LL << 4LL;
}

void CourseRecordTest::readsStatusAndCounters()
{
    QFETCH(QString, extra);
    QFETCH(QString, status);
    QFETCH(qint64, views);
    QFETCH(qint64, likes);
    // Each row holds a whole JSON member, key included, which is put in after the required fields.
    // The comma before %1 means that a row can't be empty.
    const Course course = Course::fromJson(
        json::parse(QStringLiteral(R"({"id":"c","name":"n","createdAt":"2024-01-01",%1})").arg(extra)));
    QCOMPARE(courseStatusName(course.status), status);
    QCOMPARE(course.views, views);
    QCOMPARE(course.likes, likes);
    QVERIFY(!course.toJson().contains("views"));
}

void CourseRecordTest::refuses_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("failure");
    auto add = [](const char *name, const char *input, const char *failure = "type") {
        QTest::newRow(name) << QString::fromUtf8(input) << QString::fromUtf8(failure);
    };
    // A missing required field is reported with the same "type" failure as a field of the wrong
    // type.
    add("no createdAt", R"({"id":"c","name":"n"})");
    add("no name", R"({"id":"c","createdAt":"2024-01-01"})");
    add("createdAt not a date", R"({"id":"c","name":"n","createdAt":"yesterday"})", "format");
    add("scheduledAt not a date", R"({"id":"c","name":"n","createdAt":"2024-01-01","scheduledAt":"soon"})",
        "format");
    add("price a text", R"({"id":"c","name":"n","createdAt":"2024-01-01","price":"5000"})");
    add("hashtag a number", R"({"id":"c","name":"n","createdAt":"2024-01-01","hashtags":[5]})");
    add("isFree a text", R"({"id":"c","name":"n","createdAt":"2024-01-01","isFree":"yes"})");
    add("section without name", R"({"id":"c","name":"n","createdAt":"2024-01-01","sections":[{"id":"s"}]})");
    add("subtopic without id",
        R"({"id":"c","name":"n","createdAt":"2024-01-01","sections":[{"id":"s","name":"S","topics":[
           {"id":"t","name":"T","subtopics":[{"name":"x"}]}]}]})");
    // The 1.0 is a whole number but written as a real, and a question's correctIndex must be an
    // integer, unlike likes, which are truncated. The question lies under test3, so the row also
    // shows that the refusal comes up through every level of the tree.
    add("bad question deep in a stage test",
        R"({"id":"c","name":"n","createdAt":"2024-01-01","sections":[{"id":"s","name":"S","topics":[
           {"id":"t","name":"T","subtopics":[{"id":"x","name":"x","test3":{"id":"k","title":"K",
           "questions":[{"id":"q","correctIndex":1.0}]}}]}]}]})");
    // An id alone doesn't make a video; the ones accepted in kTree also carry a youtubeUrl.
    add("bad video",
        R"({"id":"c","name":"n","createdAt":"2024-01-01","sections":[{"id":"s","name":"S","topics":[
           {"id":"t","name":"T","subtopics":[{"id":"x","name":"x","video":{"id":"v"}}]}]}]})");
    add("test without title",
        R"({"id":"c","name":"n","createdAt":"2024-01-01","sections":[{"id":"s","name":"S",
           "topics":[{"id":"t","name":"T","subtopics":[{"id":"x","name":"x","test":{"id":"k"}}]}]}]})");
}

void CourseRecordTest::refuses()
{
    QFETCH(QString, input);
    QFETCH(QString, failure);
    // Parsed before the checked call, so failureOf sees only what Course::fromJson throws.
    const json::Json value = json::parse(input);
    QCOMPARE(failureOf([&] { Course::fromJson(value); }), failure);
}

void CourseRecordTest::countsTheTree()
{
    const Course course = Course::fromJson(j(kTree));
    // The totals count test but not test2: k1 gives one test and four questions, while the six
    // questions of k2 are left out. The last check reads k2 directly to show that it was loaded
    // all the same.
    QCOMPARE(course.totalVideos(), 2);
    QCOMPARE(course.totalTests(), 1);
    QCOMPARE(course.totalQuestions(), 4);
    QCOMPARE(course.sections[1].topics[0].subtopics[0].test2->questionCount(), 6);
}

void CourseRecordTest::writesTheTree()
{
    const Course course = Course::fromJson(j(kTree));
    const json::Json written = course.toJson();
    QCOMPARE(Course::fromJson(written), course);
    QCOMPARE(written["createdAt"].get<std::string>(), "2024-03-10T10:00:00.000Z");
    // Subtopic c has nothing but a test2. The missing video and tests are written as null, so a
    // course subtopic has all six keys. Lesson subtopics work differently and leave out an absent
    // video.
    const json::Json &bare = written["sections"][1]["topics"][0]["subtopics"][0];
    QCOMPARE(dumped(bare["video"]), QStringLiteral("null"));
    QCOMPARE(dumped(bare["test"]), QStringLiteral("null"));
    QCOMPARE(dumped(bare["test3"]), QStringLiteral("null"));
    QCOMPARE(keysOf(bare), QStringList({"id", "name", "video", "test", "test2", "test3"}));
    // The integer 70 is held as a real and written as 70.0; without a passingScore the value is
    // 85.
    const CourseTest test = CourseTest::fromJson(j(R"({"id":"k","title":"K","passingScore":70})"));
    QCOMPARE(test.passingScore, 70.0);
    QCOMPARE(dumped(test.toJson()),
             QStringLiteral(R"({"id":"k","title":"K","passingScore":70.0,"shuffleQuestions":false,)"
                            R"("shuffleVariants":false,"questions":[]})"));
    QCOMPARE(CourseTest::fromJson(j(R"({"id":"k","title":"K"})")).passingScore, 85.0);
}

void CourseRecordTest::copyWithKeepsFixedFields()
{
    Course course = Course::fromJson(j(kTree));
    // kTree doesn't set these members, so they get values other than the defaults here. Otherwise
    // a copy that lost them would look the same as one that kept them.
    course.hashtags = {QStringLiteral("x")};
    course.isSpecial = true;
    course.oneTimeReferralCode = QStringLiteral("ABC");
    course.scheduledAt = DateTime::utc(2024, 5, 1);
    // The argument calls the flag oneTimePromoEnabled, while the course member it sets is
    // oneTimeReferralEnabled. As clearScheduledAt is set too, the June date is ignored and the
    // copy has no date.
    const Course cleared = course.copyWith(
        {.oneTimePromoEnabled = true, .scheduledAt = DateTime::utc(2024, 6, 1), .clearScheduledAt = true});
    QVERIFY(!cleared.scheduledAt);
    QVERIFY(cleared.oneTimeReferralEnabled);
    QCOMPARE(cleared.createdAt, course.createdAt);
    QCOMPARE(cleared.hashtags, course.hashtags);
    QVERIFY(cleared.isSpecial);
    QCOMPARE(cleared.oneTimeReferralCode, QStringLiteral("ABC"));
    const Course renamed = course.copyWith(
        {.id = QStringLiteral("srv1"), .status = CourseStatus::published, .subject = QStringLiteral("math")});
    QCOMPARE(renamed.id, QStringLiteral("srv1"));
    QCOMPARE(renamed.status, CourseStatus::published);
    // No date and no clear flag were passed, so the May date stays.
    QCOMPARE(renamed.scheduledAt, course.scheduledAt);
    QCOMPARE(renamed.sections, course.sections);
    // courseStatusText gives the name with its type in front, while courseStatusName, used in
    // readsStatusAndCounters, gives the bare word.
    QCOMPARE(courseStatusText(CourseStatus::scheduled), QStringLiteral("CourseStatus.scheduled"));
    QVERIFY(Course::newId().startsWith(QLatin1String("c_")));
}

class LessonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTimeZone(); }
    void readsAnEmptyObject();
    void readsPercent_data();
    void readsPercent();
    void readsDatesLeniently();
    void refuses_data();
    void refuses();
    void writesTopics();
    void copyWith();
};

void LessonTest::readsAnEmptyObject()
{
    const DateTime before = DateTime::now();
    // No field is required here: even id may be missing and is then empty.
    const Lesson lesson = Lesson::fromJson(j("{}"));
    QVERIFY(lesson.id.isEmpty());
    QCOMPARE(lesson.name, QStringLiteral("Nomsiz dars"));
    QCOMPARE(lesson.emoji, QStringLiteral("📗"));
    QCOMPARE(lesson.status, QStringLiteral("draft"));
    // The default createdAt is the time of reading, so it is checked against the moments before
    // and after the read.
    QVERIFY(lesson.createdAt >= before && lesson.createdAt <= DateTime::now());
    QVERIFY(!lesson.scheduledAt);
    QCOMPARE(lesson.videoRequiredPercent, 80);
    QVERIFY(!lesson.isSpecialModeEnabled);
    const json::Json written = lesson.toJson();
    // The keys must appear in this order, and topics and scheduledAt are written even when there
    // is nothing in them.
    QCOMPARE(keysOf(written),
             QStringList({"id", "name", "description", "emoji", "price", "isFree", "status", "createdAt",
                          "oneTimeReferralEnabled", "oneTimeReferralCode", "scheduledAt", "subject", "topics",
                          "isSpecialModeEnabled", "videoRequiredPercent"}));
    // The price must stay a real in the output, 0.0 and not 0, which only the dumped text can
    // show.
    QCOMPARE(dumped(written["price"]), QStringLiteral("0.0"));
    QCOMPARE(Lesson::fromJson(written), lesson);
}

void LessonTest::readsPercent_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("percent");
    // A number is truncated, so 65.7 gives 65, and a text holding a whole number is parsed. The
    // values that give no usable number fall back to 80.
    QTest::newRow("real truncated") << "65.7" << 65LL;
    QTest::newRow("integer") << "90" << 90LL;
    QTest::newRow("whole-number text") << R"("70")" << 70LL;
    QTest::newRow("letters") << R"("many")" << 80LL;
    QTest::newRow("flag") << "true" << 80LL;
    QTest::newRow("list") << "[1]" << 80LL;
    QTest::newRow("null") << "null" << 80LL;
    // 1e300 doesn't fit in a 64-bit integer, and converting such a double is undefined behaviour
    // in C++, so the reader has to fall back before it converts.
    QTest::newRow("huge real") << "1e300" << 80LL;
}

void LessonTest::readsPercent()
{
    QFETCH(QString, value);
    QFETCH(qint64, percent);
    // The row's value goes in without quotes, which lets one template take numbers, flags, lists
    // and null. The text rows therefore bring their own quotes.
    const Lesson lesson =
        Lesson::fromJson(json::parse(QStringLiteral(R"({"videoRequiredPercent":%1})").arg(value)));
    QCOMPARE(lesson.videoRequiredPercent, percent);
    // Whatever form the percent came in, it is written as an integer.
    QVERIFY(lesson.toJson()["videoRequiredPercent"].is_number_integer());
}

void LessonTest::readsDatesLeniently()
{
    const DateTime before = DateTime::now();
    // Neither word is a date. createdAt becomes the current local time and scheduledAt stays
    // unset, where Course would fail with "format".
    const Lesson lesson = Lesson::fromJson(j(R"({"createdAt":"kecha","scheduledAt":"ertaga"})"));
    QVERIFY(!lesson.createdAt.isUtc());
    QVERIFY(lesson.createdAt >= before);
    QVERIFY(!lesson.scheduledAt);
    QVERIFY(lesson.toJson()["scheduledAt"].is_null());
    // The fraction .5 is written out as .500, and the Z is kept only for the time that had one.
    const Lesson dated =
        Lesson::fromJson(j(R"({"createdAt":"2024-03-10T10:00:00.5Z","scheduledAt":"2024-04-01T09:00:00"})"));
    QCOMPARE(dated.toJson()["createdAt"].get<std::string>(), "2024-03-10T10:00:00.500Z");
    QCOMPARE(dated.toJson()["scheduledAt"].get<std::string>(), "2024-04-01T09:00:00.000");
}

void LessonTest::refuses_data()
{
    QTest::addColumn<QString>("input");
    auto add = [](const char *name, const char *input) { QTest::newRow(name) << QString::fromUtf8(input); };
    // Lenient reading stops at the JSON type: a date may be an unreadable text, but not a number
    // or a flag.
    add("createdAt a number", R"({"createdAt":1710064800})");
    add("scheduledAt a flag", R"({"scheduledAt":false})");
    add("name a number", R"({"name":5})");
    add("price a text", R"({"price":"0"})");
    add("topics an object", R"({"topics":{}})");
    add("topic a text", R"({"topics":["t"]})");
    add("topic video a list", R"({"topics":[{"video":[]}]})");
    // The fallbacks apply to the lesson's own fields; a broken video or question inside a topic
    // still makes the whole lesson fail.
    add("subtopic video broken", R"({"topics":[{"subtopics":[{"video":{"id":"v"}}]}]})");
    add("question broken", R"({"topics":[{"questions":[{"text":"no id"}]}]})");
    add("hasSubtopics a number", R"({"topics":[{"hasSubtopics":1}]})");
}

void LessonTest::refuses()
{
    QFETCH(QString, input);
    const json::Json value = json::parse(input);
    QCOMPARE(failureOf([&] { Lesson::fromJson(value); }), QStringLiteral("type"));
}

void LessonTest::writesTopics()
{
    const Lesson lesson = Lesson::fromJson(j(R"({"topics":[
        {"id":"t1","name":"A","hasSubtopics":true,"subtopics":[{"name":"s"},{"id":"s2","video":{"id":"v","youtubeUrl":"u"}}],
         "questions":[{"id":"1"},{"id":"2"},{"id":"3"}]},
        {"id":"t2","video":{"id":"v2","youtubeUrl":"u2"},"questions":[{"id":"1"},{"id":"2"},{"id":"3"},{"id":"4"},{"id":"5"}]}]})"));
    // Questions are added up over the topics: three in the first and five in the second.
    QCOMPARE(lesson.totalQuestions(), 8);
    const json::Json topics = lesson.toJson()["topics"];
    QCOMPARE(keysOf(topics[0]), QStringList({"id", "name", "hasSubtopics", "subtopics", "questions",
                                             "shuffleQuestions", "shuffleVariants"}));
    // The first subtopic came without an id and the second without a name, yet both keys are
    // written for each. The video key appears only where there is a video, and the same goes for
    // topics: topics[0] has none, topics[1] has an object.
    QCOMPARE(keysOf(topics[0]["subtopics"][0]), QStringList({"id", "name"}));
    QCOMPARE(keysOf(topics[0]["subtopics"][1]), QStringList({"id", "name", "video"}));
    QVERIFY(topics[1]["video"].is_object());
    QCOMPARE(Lesson::fromJson(lesson.toJson()), lesson);
}

void LessonTest::copyWith()
{
    Lesson lesson = Lesson::fromJson(j(R"({"id":"l","createdAt":"2024-01-01","oneTimeReferralCode":"X",
                                            "scheduledAt":"2024-02-01"})"));
    // The new scheduledAt loses to clearScheduledAt, as it does for Course.
    const Lesson copy = lesson.copyWith({.name = QStringLiteral("Yangi"),
                                         .scheduledAt = DateTime::now(),
                                         .clearScheduledAt = true,
                                         .videoRequiredPercent = 50});
    QVERIFY(!copy.scheduledAt);
    QCOMPARE(copy.name, QStringLiteral("Yangi"));
    QCOMPARE(copy.videoRequiredPercent, 50);
    QCOMPARE(copy.createdAt, lesson.createdAt);
    QCOMPARE(copy.oneTimeReferralCode, QStringLiteral("X"));
    // With only a status passed, the date of the original is carried over.
    QCOMPARE(lesson.copyWith({.status = QStringLiteral("scheduled")}).scheduledAt, lesson.scheduledAt);
}

TOVREL_REGISTER_TEST(CourseRecordTest);
TOVREL_REGISTER_TEST(LessonTest);
#include "course_lesson_test.moc"
