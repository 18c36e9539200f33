/*
 * Checks how TestItem, TestToplam and JonliTest are read from JSON, written back and copied with
 * changes. The reading tests hand JSON text to fromJson, compare the resulting fields, then
 * compare the dumped toJson text or its key order, so defaults and output layout are both pinned.
 * Rejected input comes from data tables, and failureOf's answer is compared with a category,
 * "type" or "format". Each class calls useTimeZone in initTestCase, which Qt Test runs before the
 * other slots, because the expected hours hold only in a local zone five hours ahead of UTC.
 */
#include "model_test_util.h"
#include "models/jonli_test.h"
#include "models/test_item.h"
#include "models/test_toplam.h"
#include "support/test_main.h"

using namespace model_test;

namespace {

// Builds an object from the seven required keys plus extra, which is raw JSON members without
// braces or a leading comma. Passing "ballMode":1.0 ends the text with ,"ballMode":1.0}. Rows that
// need a required key to be absent or of another kind spell out the whole object instead.
QString withRequired(const QString &extra)
{
    QString text = QStringLiteral(R"({"id":"test_1","title":"Kasrlar","status":"draft","price":15000,)"
                                  R"("isFree":false,"questionCount":2,"createdAt":"2024-03-10T10:00:00")");
    // The comma goes in only when something follows it, since JSON does not allow one before the
    // closing brace.
    if (!extra.isEmpty())
        text += QLatin1Char(',') + extra;
    return text + QLatin1Char('}');
}

} // namespace

// Qt Test finds the data for readsRanges and refuses by name, in the slot with the same name plus
// _data, and runs the test once per row. Rename such slots in pairs.
class TestItemTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTimeZone(); }
    void readsTheRequiredKeysOnly();
    void readsRanges_data();
    void readsRanges();
    void refuses_data();
    void refuses();
    void copyWith();
};

// With just the required keys given, each other value checked here is a default. Not all of them
// are zero or off: showAnswerAtEnd is true, both shuffle modes are 1 and singleBall is 1.0.
void TestItemTest::readsTheRequiredKeysOnly()
{
    const TestItem test = TestItem::fromJson(json::parse(withRequired({})));
    QCOMPARE(test.price, 15000.0);
    QVERIFY(!test.timeLimitMinutes);
    QVERIFY(test.showAnswerAtEnd);
    QVERIFY(!test.shuffleQuestions && !test.shuffleVariants);
    QCOMPARE(test.shuffleQMode, 1);
    QCOMPARE(test.shuffleVMode, 1);
    QCOMPARE(test.ballMode, 0);
    QCOMPARE(test.singleBall, 1.0);
    QVERIFY(test.questions.isEmpty() && test.ballRanges.isEmpty());
    // Comparing text pins key order and number form along with the values. The integer 15000 comes
    // back as 15000.0, createdAt gains milliseconds but no zone suffix, and the unset
    // timeLimitMinutes and scheduledAt are written as null, not left out.
    QCOMPARE(dumped(test.toJson()),
             QStringLiteral(
                 R"({"id":"test_1","title":"Kasrlar","status":"draft","price":15000.0,"isFree":false,)"
                 R"("questionCount":2,"timeLimitMinutes":null,"createdAt":"2024-03-10T10:00:00.000",)"
                 R"("oneTimeReferralEnabled":false,"oneTimeReferralCode":"","scheduledAt":null,"subject":"",)"
                 R"("showAnswerAtEnd":true,"shuffleQuestions":false,"shuffleQMode":1,"shuffleQRanges":[],)"
                 R"("shuffleVariants":false,"shuffleVMode":1,"shuffleVRanges":[],"ballMode":0,)"
                 R"("singleBall":1.0,"ballRanges":[],"questions":[]})"));
    // Matches the 23 keys in the text above, so a key added to toJson changes both checks. The u
    // suffix keeps the comparison with the unsigned size() between unsigned values.
    QCOMPARE(test.toJson().size(), 23u);
}

// extra goes through withRequired, and written is the expected dump of shuffleQRanges alone. A
// value that is not an array reads as an empty list, while a bad element inside an array is
// refused, as the rows of refuses_data show.
void TestItemTest::readsRanges_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("written");
    QTest::newRow("ranges an object") << R"("shuffleQRanges":{"from":1})"
                                      << R"([])";
    QTest::newRow("ranges a text") << R"("shuffleQRanges":"1-5")"
                                   << R"([])";
    // 3.8 becomes 3 by dropping the fraction, not by rounding to 4, and the unknown key x does not
    // survive to the output.
    QTest::newRow("bounds truncated, extras dropped") << R"("shuffleQRanges":[{"from":3.8,"to":7,"x":1}])"
                                                      << R"([{"from":3,"to":7}])";
    QTest::newRow("missing bounds are 0") << R"("shuffleQRanges":[{}])"
                                          << R"([{"from":0,"to":0}])";
}

void TestItemTest::readsRanges()
{
    QFETCH(QString, extra);
    QFETCH(QString, written);
    const TestItem test = TestItem::fromJson(json::parse(withRequired(extra)));
    QCOMPARE(dumped(test.toJson()["shuffleQRanges"]), written);
    // This second record does not depend on the row. It shows where ballRanges differ from the
    // shuffle ranges: bounds are written as reals (1 becomes 1.0) and a missing ball reads as 1.0.
    // The limit of 30.9 minutes is cut to 30.
    const TestItem balls = TestItem::fromJson(json::parse(withRequired(
        QStringLiteral(R"("ballMode":2,"ballRanges":[{"from":1,"to":10}],"timeLimitMinutes":30.9)"))));
    QCOMPARE(balls.ballMode, 2);
    QCOMPARE(dumped(balls.toJson()["ballRanges"]), QStringLiteral(R"([{"from":1.0,"to":10.0,"ball":1.0}])"));
    QCOMPARE(balls.timeLimitMinutes, 30);
    // The ball that was filled in and the limit that was cut are explicit in the written JSON, so
    // reading it again must change nothing.
    QCOMPARE(TestItem::fromJson(balls.toJson()), balls);
}

// A missing key and a value of the wrong JSON kind both count as "type", the default of the helper
// below. "format" is for text that is present but cannot be read as a date.
void TestItemTest::refuses_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("failure");
    auto add = [](const char *name, const QString &input, const char *failure = "type") {
        QTest::newRow(name) << input << QString::fromUtf8(failure);
    };
    add("price missing",
        QStringLiteral(
            R"({"id":"t","title":"T","status":"draft","isFree":true,"questionCount":0,"createdAt":"2024-01-01"})"));
    add("isFree missing",
        QStringLiteral(
            R"({"id":"t","title":"T","status":"draft","price":0,"questionCount":0,"createdAt":"2024-01-01"})"));
    // 2.0 is a whole number but is written as a real, and that is enough to refuse it. The two
    // mode rows below hold to the same rule, whereas timeLimitMinutes accepts 30.9 and cuts it.
    add("questionCount real",
        QStringLiteral(
            R"({"id":"t","title":"T","status":"draft","price":0,"isFree":true,"questionCount":2.0,"createdAt":"2024-01-01"})"));
    add("ballMode real", withRequired(QStringLiteral(R"("ballMode":1.0)")));
    add("shuffleQMode real", withRequired(QStringLiteral(R"("shuffleQMode":2.0)")));
    add("singleBall a text", withRequired(QStringLiteral(R"("singleBall":"1")")));
    add("time limit a text", withRequired(QStringLiteral(R"("timeLimitMinutes":"30")")));
    add("range element a number", withRequired(QStringLiteral(R"("shuffleVRanges":[1])")));
    add("range bound a text", withRequired(QStringLiteral(R"("shuffleVRanges":[{"from":"1"}])")));
    add("points a text", withRequired(QStringLiteral(R"("ballRanges":[{"ball":"2"}])")));
    // The fault sits two levels down, in an empty answer object. It must fail the whole record,
    // not drop the question quietly.
    add("question broken", withRequired(QStringLiteral(R"("questions":[{"id":"q","answers":[{}]}])")));
    add("scheduledAt not a date", withRequired(QStringLiteral(R"("scheduledAt":"2024-13")")), "format");
}

void TestItemTest::refuses()
{
    QFETCH(QString, input);
    QFETCH(QString, failure);
    // Parsed outside the lambda, so a syntax slip in a row's own text cannot pass for a refusal by
    // fromJson.
    const json::Json value = json::parse(input);
    QCOMPARE(failureOf([&] { TestItem::fromJson(value); }), failure);
}

void TestItemTest::copyWith()
{
    const TestItem test = TestItem::fromJson(json::parse(withRequired(QStringLiteral(
        R"("timeLimitMinutes":20,"oneTimeReferralCode":"R","scheduledAt":"2024-05-01T00:00:00Z")"))));
    // Members left out of the braces keep the source's value, so erasing the date takes a flag of
    // its own. Designated initializers must follow the order in which the members are declared,
    // which matters when a change is added here.
    const TestItem copy = test.copyWith(
        {.id = QStringLiteral("srv"), .clearScheduledAt = true, .ballMode = 1, .singleBall = 2.5});
    QCOMPARE(copy.id, QStringLiteral("srv"));
    QVERIFY(!copy.scheduledAt);
    QCOMPARE(copy.timeLimitMinutes, 20);
    QCOMPARE(copy.createdAt, test.createdAt);
    QCOMPARE(copy.oneTimeReferralCode, QStringLiteral("R"));
    QCOMPARE(copy.singleBall, 2.5);
    // An empty set of changes must keep the date, which shows that clearing is off unless asked
    // for.
    QCOMPARE(test.copyWith({}).scheduledAt, test.scheduledAt);
}

// TestToplam nests deeper than TestItem: it holds topics, a topic holds a mavzuchalar list, and a
// video can hang on either level. The tests therefore look at faults and optional keys at each
// depth.
class TestToplamTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTimeZone(); }
    void readsAndWrites();
    void topicsReadLeniently();
    void refuses_data();
    void refuses();
    void copyWith();
};

void TestToplamTest::readsAndWrites()
{
    const TestToplam item = TestToplam::fromJson(j(R"({"id":"masala_1","name":"Masalalar","emoji":"🧮",
        "status":"published","topicCount":3,"createdAt":"2024-03-10T10:00:00Z","price":5000,
        "topics":[{"name":"A"},{"id":"m2","name":"B","hasMavzucha":true,"mavzuchalar":[
          {"id":"s1","name":"x"},{"id":"s2","name":"y","video":{"id":"vid_1","youtubeUrl":"https://youtu.be/q"}}]}]})"));
    QCOMPARE(item.topicCount, 3);
    QCOMPARE(item.topics.size(), 2);
    const json::Json written = item.toJson();
    // scheduledAt is listed although the input has none, while the unset coverImage is absent. An
    // optional field may thus be written empty or skipped, depending on the field.
    QCOMPARE(keysOf(written),
             QStringList({"id", "name", "emoji", "description", "status", "topicCount", "createdAt",
                          "scheduledAt", "subject", "topics", "price", "isFree", "oneTimeReferralEnabled"}));
    QCOMPARE(dumped(written["price"]), QStringLiteral("5000.0"));
    // An entry without a video is written without the key, and its neighbour with one has it as
    // the third key.
    QCOMPARE(dumped(written["topics"][1]["mavzuchalar"][0]), QStringLiteral(R"({"id":"s1","name":"x"})"));
    QCOMPARE(keysOf(written["topics"][1]["mavzuchalar"][1]), QStringList({"id", "name", "video"}));
    QCOMPARE(TestToplam::fromJson(written), item);
    TestToplam covered = item;
    covered.coverImage = QStringLiteral("iVBORw0KGgo=");
    QCOMPARE(covered.toJson()["coverImage"].get<std::string>(), "iVBORw0KGgo=");
    // Index 4 places coverImage straight after description, the fourth key, so setting it shifts
    // status and the later keys by one.
    QCOMPARE(keysOf(covered.toJson())[4], QStringLiteral("coverImage"));
}

// A topic needs no id: it reads as an empty string and is written back as one. The empty
// mavzuchalar list is written too, but the absent video is not.
void TestToplamTest::topicsReadLeniently()
{
    const ToplamMavzu topic = ToplamMavzu::fromJson(j(R"({"name":"Faqat nom"})"));
    QVERIFY(topic.id.isEmpty());
    QVERIFY(!topic.hasMavzucha && !topic.video && topic.mavzuchalar.isEmpty());
    QCOMPARE(dumped(topic.toJson()),
             QStringLiteral(R"({"id":"","name":"Faqat nom","hasMavzucha":false,"mavzuchalar":[]})"));
}

// There is no failure column because refuses expects "type" for each row. The last three rows put
// the fault in a topic or below it, and it must still fail the whole record.
void TestToplamTest::refuses_data()
{
    QTest::addColumn<QString>("input");
    auto add = [](const char *name, const char *input) { QTest::newRow(name) << QString::fromUtf8(input); };
    add("no emoji", R"({"id":"m","name":"n","status":"draft","topicCount":0,"createdAt":"2024-01-01"})");
    add("no topicCount", R"({"id":"m","name":"n","emoji":"e","status":"draft","createdAt":"2024-01-01"})");
    add("real topicCount",
        R"({"id":"m","name":"n","emoji":"e","status":"draft","topicCount":1.0,"createdAt":"2024-01-01"})");
    add("topic not an object",
        R"({"id":"m","name":"n","emoji":"e","status":"draft","topicCount":1,"createdAt":"2024-01-01","topics":[1]})");
    add("topic video broken",
        R"({"id":"m","name":"n","emoji":"e","status":"draft","topicCount":1,"createdAt":"2024-01-01","topics":[{"video":{}}]})");
    add("subtopic name a number",
        R"({"id":"m","name":"n","emoji":"e","status":"draft","topicCount":1,"createdAt":"2024-01-01","topics":[{"mavzuchalar":[{"name":1}]}]})");
}

void TestToplamTest::refuses()
{
    QFETCH(QString, input);
    const json::Json value = json::parse(input);
    QCOMPARE(failureOf([&] { TestToplam::fromJson(value); }), QStringLiteral("type"));
}

void TestToplamTest::copyWith()
{
    const TestToplam item = TestToplam::fromJson(j(R"({"id":"m","name":"n","emoji":"e","status":"draft",
        "topicCount":1,"createdAt":"2024-01-01","scheduledAt":"2024-02-01","topics":[{"id":"t","name":"A",
        "video":{"id":"v","youtubeUrl":"u"}}]})"));
    // The change is called oneTimePromoEnabled but lands in the record's oneTimeReferralEnabled,
    // as the check below shows.
    const TestToplam copy =
        item.copyWith({.name = QStringLiteral("m2"), .clearScheduledAt = true, .oneTimePromoEnabled = true});
    QCOMPARE(copy.createdAt, item.createdAt);
    QVERIFY(!copy.scheduledAt);
    QVERIFY(copy.oneTimeReferralEnabled);
    const ToplamMavzu renamed = item.topics[0].copyWith(QStringLiteral("B"));
    QCOMPARE(renamed.name, QStringLiteral("B"));
    // Renaming back to "A" must give the original topic again, so a rename that lost the id or the
    // video on the way would show up as a difference.
    QCOMPARE(renamed.copyWith(QStringLiteral("A")), item.topics[0]);
}

// JonliTest treats dates differently from TestItem: it converts them to local time on reading and
// writes them in UTC with a Z, where TestItem writes a date without a zone as it came.
class JonliTestTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTimeZone(); }
    void duration_data();
    void duration();
    void datesAreHeldLocalAndWrittenUtc();
    void readsDefaults();
    void refuses_data();
    void refuses();
    void copyWithKeepsIdentity();
};

// The LL suffixes are needed because Qt Test checks a streamed value's type against its column,
// and a plain int does not match qint64.
void JonliTestTest::duration_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("45 minutes") << 45 * 60LL << "45 daqiqa";
    QTest::newRow("two hours") << 2 * 3600LL << "2 soat";
    // 90 minutes are 5400 seconds: one full hour, with 30 minutes left over.
    QTest::newRow("hour and a half") << 90 * 60LL << "1 soat 30 daqiqa";
    // Under an hour the minutes are shown even when they are 0, so the text is not empty.
    QTest::newRow("59 seconds") << 59LL << "0 daqiqa";
    // 3659 seconds are one hour and 59 seconds. The seconds are dropped, and with 0 minutes left
    // the minutes part disappears as well.
    QTest::newRow("seconds dropped") << 3600LL + 59 << "1 soat";
}

void JonliTestTest::duration()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    JonliTest test;
    test.startAt = DateTime::local(2024, 3, 10, 10);
    // The end is derived from the start, so the row's seconds alone decide the result and the date
    // chosen is arbitrary.
    test.endAt = test.startAt.plus(std::chrono::seconds(seconds));
    QCOMPARE(test.duration(), text);
}

// Covers three ways of giving a time. 10:00Z is 15:00 local and returns as 10:00Z; 10:45 without a
// zone counts as local and becomes 05:45Z; 10:00 at +05:00 becomes 05:00Z. Six decimals are
// written when there are microseconds, as with .000123, otherwise three.
void JonliTestTest::datesAreHeldLocalAndWrittenUtc()
{
    const JonliTest test = JonliTest::fromJson(j(R"({"id":"jt_1","title":"Jonli","status":"draft",
        "startAt":"2024-03-10T10:00:00Z","endAt":"2024-03-10T10:45:00","createdAt":"2024-03-10T10:00:00.000123+05:00",
        "scheduledAt":"2024-03-09T08:00:00Z"})"));
    QVERIFY(!test.startAt.isUtc());
    QCOMPARE(test.startAt.hour(), 15);
    const json::Json written = test.toJson();
    QCOMPARE(written["startAt"].get<std::string>(), "2024-03-10T10:00:00.000Z");
    QCOMPARE(written["endAt"].get<std::string>(), "2024-03-10T05:45:00.000Z");
    QCOMPARE(written["createdAt"].get<std::string>(), "2024-03-10T05:00:00.000123Z");
    QCOMPARE(written["scheduledAt"].get<std::string>(), "2024-03-09T08:00:00.000Z");
    QCOMPARE(JonliTest::fromJson(written), test);
}

// Six keys are enough to read this record. isFree, which TestItem requires, defaults to true here,
// and maxAttempts defaults to 1.
void JonliTestTest::readsDefaults()
{
    const JonliTest test = JonliTest::fromJson(j(R"({"id":"jt","title":"T","status":"draft",
        "startAt":"2024-03-10T10:00:00","endAt":"2024-03-10T11:00:00","createdAt":"2024-03-10T09:00:00"})"));
    QVERIFY(test.isFree);
    QCOMPARE(test.startMode, QStringLiteral("open"));
    QCOMPARE(test.maxAttempts, 1);
    QCOMPARE(test.emoji, QStringLiteral("🎯"));
    QVERIFY(!test.scheduledAt);
    const json::Json written = test.toJson();
    QCOMPARE(keysOf(written), QStringList({"id",
                                           "title",
                                           "emoji",
                                           "status",
                                           "startAt",
                                           "endAt",
                                           "createdAt",
                                           "scheduledAt",
                                           "isFree",
                                           "price",
                                           "oneTimeReferralEnabled",
                                           "comment",
                                           "forSubscribersOnly",
                                           "questionCount",
                                           "ballMode",
                                           "subject",
                                           "questions",
                                           "startMode",
                                           "shuffleQuestions",
                                           "shuffleVariants",
                                           "retakeEnabled",
                                           "maxAttempts",
                                           "allowQuestionNavigation"}));
    QCOMPARE(dumped(written["emoji"]), QStringLiteral("\"🎯\""));
    QCOMPARE(dumped(written["price"]), QStringLiteral("0.0"));
    QVERIFY(written["scheduledAt"].is_null());
    json::Json unlimited = written;
    // An explicit 0 must stay 0 and not be taken for a missing value, which would give the default
    // of 1. Below, 3.7 is cut to 3.
    unlimited["maxAttempts"] = 0;
    QCOMPARE(JonliTest::fromJson(unlimited).maxAttempts, 0);
    unlimited["maxAttempts"] = 3.7;
    QCOMPARE(JonliTest::fromJson(unlimited).maxAttempts, 3);
}

void JonliTestTest::refuses_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("failure");
    // Holds the members without braces and without createdAt, so that each row decides about that
    // key. A rest that is not empty has to begin with its own comma.
    const QString base =
        QStringLiteral(R"("id":"jt","title":"T","status":"draft","startAt":"2024-03-10T10:00:00",)"
                       R"("endAt":"2024-03-10T11:00:00")");
    auto add = [&](const char *name, const QString &rest, const char *failure = "type") {
        QTest::newRow(name) << QLatin1Char('{') + base + rest + QLatin1Char('}')
                            << QString::fromUtf8(failure);
    };
    // An empty rest leaves a well-formed object whose sole lack is createdAt, so the refusal can
    // come from nothing else.
    add("no createdAt", {});
    add("createdAt not a date", QStringLiteral(R"(,"createdAt":"now")"), "format");
    // Whole-number reals are refused for questionCount and ballMode, although maxAttempts accepts
    // 3.7.
    add("questionCount real", QStringLiteral(R"(,"createdAt":"2024-01-01","questionCount":3.0)"));
    add("ballMode real", QStringLiteral(R"(,"createdAt":"2024-01-01","ballMode":0.0)"));
    add("maxAttempts a text", QStringLiteral(R"(,"createdAt":"2024-01-01","maxAttempts":"1")"));
    add("price a flag", QStringLiteral(R"(,"createdAt":"2024-01-01","price":true)"));
    add("question broken", QStringLiteral(R"(,"createdAt":"2024-01-01","questions":[{"id":1}])"));
}

void JonliTestTest::refuses()
{
    QFETCH(QString, input);
    QFETCH(QString, failure);
    const json::Json value = json::parse(input);
    QCOMPARE(failureOf([&] { JonliTest::fromJson(value); }), failure);
}

// The source gets values that differ from the defaults, such as another emoji than 🎯. A copy that
// started from a fresh record, not from the source, would therefore be noticed.
void JonliTestTest::copyWithKeepsIdentity()
{
    JonliTest test;
    test.id = QStringLiteral("jt_1");
    test.emoji = QStringLiteral("🧪");
    test.subject = QStringLiteral("math");
    test.createdAt = DateTime::local(2024, 1, 1);
    test.scheduledAt = DateTime::local(2024, 2, 1);
    // maxAttempts is set to 0 on purpose: the change must count as given although its value is
    // zero.
    const JonliTest copy = test.copyWith({.title = QStringLiteral("Yangi"),
                                          .clearScheduledAt = true,
                                          .oneTimePromoEnabled = true,
                                          .maxAttempts = 0});
    QCOMPARE(copy.id, test.id);
    QCOMPARE(copy.emoji, test.emoji);
    QCOMPARE(copy.subject, test.subject);
    QCOMPARE(copy.createdAt, test.createdAt);
    QVERIFY(!copy.scheduledAt);
    QVERIFY(copy.oneTimeReferralEnabled);
    QCOMPARE(copy.maxAttempts, 0);
    QCOMPARE(copy.title, QStringLiteral("Yangi"));
}

// moc does not compile classes declared in a .cpp by itself, so the include after these
// registrations brings in the generated code for all three.
TOVREL_REGISTER_TEST(TestItemTest);
TOVREL_REGISTER_TEST(TestToplamTest);
TOVREL_REGISTER_TEST(JonliTestTest);
#include "test_records_test.moc"
