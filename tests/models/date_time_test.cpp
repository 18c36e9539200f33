/*
 * Checks how DateTime reads ISO 8601 text, holds an instant together with a UTC or local flag, and
 * writes it back. Row tables feed the parsing and refusal checks, while the other slots build
 * values directly and test zone changes, comparison and use in an id. Expected local values assume
 * Tashkent, five hours ahead of UTC, so the zone must be set before a slot runs, and a slot that
 * changes it must put it back.
 */
#include "model_test_util.h"
#include "models/client_id.h"
#include "models/date_time.h"
#include "support/test_main.h"

using namespace model_test;

// Qt Test runs private slots in declaration order and finds row tables by name, so parses() draws
// its rows from parses_data(); renaming one without the other leaves QFETCH without data. A
// Q_OBJECT class defined in a .cpp also needs the generated .moc included after it.
class DateTimeTest : public QObject {
    Q_OBJECT

private slots:
    // Without this the local rows would depend on the zone of the machine that runs them.
    void initTestCase() { useTimeZone(); }
    // TZ belongs to the whole process, so a zone left behind by a slot would reach whatever runs
    // next in it.
    void cleanupTestCase() { useTimeZone(); }
    void parses_data();
    void parses();
    void refuses_data();
    void refuses();
    void localTimeFollowsTheZoneSetting();
    void writesPartsOfTheHeldZone();
    void convertsAndCompares();
    void clientIdsCarryEpochMilliseconds();
};

void DateTimeTest::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("utc");
    QTest::addColumn<qint64>("epochMicros");
    QTest::addColumn<QString>("written");

    const qint64 tenUtc = 1710064800LL * 1'000'000;   // 2024-03-10T10:00:00Z
    const qint64 tenLocal = 1710046800LL * 1'000'000; // 10:00 in Tashkent
    // The typed parameters matter: QTestData stores each value under its exact type, and a bare -1
    // would be an int that does not match the qint64 column. Values must follow the order of the
    // addColumn calls.
    auto add = [](const char *name, const char *text, bool utc, qint64 micros, const char *written) {
        QTest::newRow(name) << QString::fromUtf8(text) << utc << micros << QString::fromUtf8(written);
    };
    add("utc", "2024-03-10T10:00:00Z", true, tenUtc, "2024-03-10T10:00:00.000Z");
    add("local", "2024-03-10T10:00:00", false, tenLocal, "2024-03-10T10:00:00.000");
    add("milliseconds", "2024-03-10T10:00:00.120Z", true, tenUtc + 120'000, "2024-03-10T10:00:00.120Z");
    add("microseconds", "2024-03-10T10:00:00.123456Z", true, tenUtc + 123'456, "2024-03-10T10:00:00.123456Z");
    add("microseconds local", "2024-03-10T10:00:00.000007", false, tenLocal + 7,
        "2024-03-10T10:00:00.000007");
    // Digits past the sixth are cut, not rounded: .1234569 gives 123456 microseconds, where
    // rounding would give 123457.
    add("seventh digit dropped", "2024-03-10T10:00:00.1234569Z", true, tenUtc + 123'456,
        "2024-03-10T10:00:00.123456Z");
    add("one digit fraction", "2024-03-10T10:00:00.5", false, tenLocal + 500'000, "2024-03-10T10:00:00.500");
    add("comma fraction", "2024-03-10T10:00:00,25Z", true, tenUtc + 250'000, "2024-03-10T10:00:00.250Z");
    // Midnight of 10 March in Tashkent is 19:00 UTC on 9 March, hence 1710010800 and not the UTC
    // midnight 1710028800.
    add("date only is local midnight", "2024-03-10", false, 1710010800LL * 1'000'000,
        "2024-03-10T00:00:00.000");
    add("positive offset", "2024-03-10T15:00:00+05:00", true, tenUtc, "2024-03-10T10:00:00.000Z");
    // An offset is subtracted to reach UTC: 10:00 at -01:30 is 11:30Z, 5400 seconds after tenUtc.
    // The value is then held as UTC and the offset itself is not kept.
    add("negative offset without colon", "2024-03-10T10:00:00-0130", true, 1710070200LL * 1'000'000,
        "2024-03-10T11:30:00.000Z");
    add("offset of hours only", "2024-03-10T12:00:00+02", true, tenUtc, "2024-03-10T10:00:00.000Z");
    add("space and lower z", "2024-03-10 10:00z", true, tenUtc, "2024-03-10T10:00:00.000Z");
    add("basic form", "20240310T100000Z", true, tenUtc, "2024-03-10T10:00:00.000Z");
    add("hour only", "2024-03-10T10Z", true, tenUtc, "2024-03-10T10:00:00.000Z");
    // February 2024 has 29 days, so day 30 is one too many and becomes 1 March.
    add("day past the month's end carries over", "2024-02-30T00:00:00Z", true, 1709251200LL * 1'000'000,
        "2024-03-01T00:00:00.000Z");
    // One microsecond before the epoch is -1. Truncating toward zero when splitting off seconds
    // would break the fraction, which must come out as .999999 of the previous second.
    add("before the epoch", "1969-12-31T23:59:59.999999Z", true, -1, "1969-12-31T23:59:59.999999Z");
    add("six-digit year", "+012024-01-01T00:00:00Z", true, 317273587200LL * 1'000'000,
        "+012024-01-01T00:00:00.000Z");
}

void DateTimeTest::parses()
{
    QFETCH(QString, text);
    QFETCH(bool, utc);
    QFETCH(qint64, epochMicros);
    QFETCH(QString, written);
    const std::optional<DateTime> value = DateTime::parse(text);
    QVERIFY(value);
    QCOMPARE(value->isUtc(), utc);
    QCOMPARE(value->microsecondsSinceEpoch(), epochMicros);
    QCOMPARE(value->toIso8601(), written);
    // The written form need not equal the input, as with a comma fraction or an offset, but
    // reading it again must give the same instant and the same UTC flag.
    QCOMPARE(DateTime::parse(value->toIso8601()), value);
}

void DateTimeTest::refuses_data()
{
    QTest::addColumn<QString>("text");
    // Each text doubles as its row name. The rows pin down strict points: a zone needs a time
    // before it, a fraction needs digits, surrounding spaces are refused, the T must be upper case
    // although a lower-case z is accepted, and only ASCII digits count.
    for (const char *text :
         {"", "hello", "2024-3-10", "2024-03-10T", "2024-03-10Z", "2024-03-10T1", "2024-03-10T10:00:00.",
          "2024-03-10T10:00:00.Z", "2024-03-10T10:00:00+5", "2024-03-10T10:00:00+05:", "2024-03-10T10:00:00 ",
          " 2024-03-10", "2024-03-10T10:00:00ZZ", "2024-03-10t10:00", "1234567-01-01",
          "+275761-01-01T00:00:00Z", "２０２４-03-10"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

void DateTimeTest::refuses()
{
    QFETCH(QString, text);
    QVERIFY(!DateTime::parse(text));
}

void DateTimeTest::localTimeFollowsTheZoneSetting()
{
    useTimeZone("America/New_York");
    const auto summer = DateTime::parse(u"2024-07-01T12:00:00");
    // Tashkent is restored before the first check, because a failing QVERIFY returns from the slot
    // at once and would leave New York set.
    useTimeZone();
    QVERIFY(summer);
    // Noon in New York in July is four hours behind UTC, so the instant is 16:00Z.
    QCOMPARE(summer->millisecondsSinceEpoch(), 1719849600LL * 1000);
    // The same instant shown in Tashkent.
    QCOMPARE(summer->toIso8601(), QStringLiteral("2024-07-01T21:00:00.000"));
    QCOMPARE(summer->offset(), std::chrono::hours(5));
}

void DateTimeTest::writesPartsOfTheHeldZone()
{
    const DateTime utc = DateTime::utc(2024, 3, 10, 22, 30, 5, 7, 9);
    QCOMPARE(utc.toIso8601(), QStringLiteral("2024-03-10T22:30:05.007009Z"));
    const DateTime local = utc.toLocal();
    // Five hours added to 22:30 on the 10th passes midnight, so the day changes as well as the
    // hour, while the fraction stays 7 ms and 9 µs.
    QCOMPARE(local.toIso8601(), QStringLiteral("2024-03-11T03:30:05.007009"));
    QCOMPARE(local.day(), 11);
    QCOMPARE(local.hour(), 3);
    QCOMPARE(local.millisecond(), 7);
    QCOMPARE(local.microsecond(), 9);
    // Month 13 carries over into January of the next year.
    QCOMPARE(DateTime::local(2024, 13, 1).toIso8601(), QStringLiteral("2025-01-01T00:00:00.000"));
    QCOMPARE(DateTime::utc(-5, 1, 1).toIso8601(), QStringLiteral("-0005-01-01T00:00:00.000Z"));
}

void DateTimeTest::convertsAndCompares()
{
    const DateTime utc = DateTime::fromEpochMilliseconds(1710064800000, true);
    const DateTime local = utc.toLocal();
    QVERIFY(utc != local); // same instant, another zone
    QVERIFY(utc.isAtSameMomentAs(local));
    // Ordering looks at the instant alone, while equality also looks at the zone. Two values can
    // therefore be unequal with neither one smaller, so "not less and not greater" must not be
    // taken as equal.
    QVERIFY(!(utc < local) && !(local < utc));
    const DateTime later = utc.plus(std::chrono::microseconds(1));
    QVERIFY(utc < later && later.isAfter(local));
    QCOMPARE((later - utc).count(), 1);
    QCOMPARE(local.toQDateTime().toMSecsSinceEpoch(), 1710064800000);
    QCOMPARE(local.toQDateTime().timeSpec(), Qt::LocalTime);
    QCOMPARE(DateTime::fromQDateTime(utc.toQDateTime()), utc);
    const DateTime now = DateTime::now();
    QVERIFY(!now.isUtc());
    // The two clock readings are taken one after the other, so they are compared within five
    // seconds and not for equality.
    QVERIFY(qAbs(now.millisecondsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 5000);
}

void DateTimeTest::clientIdsCarryEpochMilliseconds()
{
    QCOMPARE(clientMadeId("c_", DateTime::fromEpochMilliseconds(1710064800123)),
             QStringLiteral("c_1710064800123"));
}

TOVREL_REGISTER_TEST(DateTimeTest);
#include "date_time_test.moc"
