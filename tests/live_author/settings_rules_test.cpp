// The settings' clock and text rules, the record's stored settings and the client-made ids.
#include "live_author_support.h"
#include "support/test_main.h"

#include "models/client_id.h"
#include "models/course.h"
#include "models/test_toplam.h"
#include "models/vazifa.h"
#include "models/video_lesson.h"

#include <QRegularExpression>
#include <QSet>

using namespace live_author;
using Screen = JonliTestSozlamalarScreen;

// Calls the rules directly, without opening a screen: the first time window, the texts on the
// cards, the input filters, the JSON form of the settings and the ids made on the client.
class SettingsRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The start is the current minute rounded up to a full or half hour, and the end is one hour
    // later. The two day columns count from today, so 1 means tomorrow.
    void initialWindowFollowsTheClock_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<int>("startDays");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<int>("endDays");
        // Seconds do not count: 10:00:40 still starts at 10:00 rather than at 10:30.
        QTest::newRow("on the hour") << QTime(10, 0, 40) << QTime(10, 0) << 0 << QTime(11, 0) << 0;
        QTest::newRow("just past") << QTime(10, 1) << QTime(10, 30) << 0 << QTime(11, 30) << 0;
        QTest::newRow("half past") << QTime(10, 30) << QTime(10, 30) << 0 << QTime(11, 30) << 0;
        QTest::newRow("after half past") << QTime(10, 31) << QTime(11, 0) << 0 << QTime(12, 0) << 0;
        // An hour that runs past midnight ends tomorrow, so the window is never empty.
        QTest::newRow("late evening") << QTime(23, 10) << QTime(23, 30) << 0 << QTime(0, 30) << 1;
        // Only the end moves to the next day here: 23:00 plus an hour is 0:00 tomorrow.
        QTest::newRow("eleven sharp") << QTime(23, 0) << QTime(23, 0) << 0 << QTime(0, 0) << 1;
        // Rounding up past midnight starts tomorrow rather than earlier today.
        QTest::newRow("before midnight") << QTime(23, 40) << QTime(0, 0) << 1 << QTime(1, 0) << 1;
        QTest::newRow("last minute") << QTime(23, 59, 59) << QTime(0, 0) << 1 << QTime(1, 0) << 1;
        QTest::newRow("midnight") << QTime(0, 0) << QTime(0, 0) << 0 << QTime(1, 0) << 0;
    }
    void initialWindowFollowsTheClock()
    {
        QFETCH(QTime, now);
        QFETCH(QTime, start);
        QFETCH(int, startDays);
        QFETCH(QTime, end);
        QFETCH(int, endDays);
        // The last day of a year, so each row that reaches tomorrow also crosses into a new month
        // and a new year.
        const QDate today(2025, 12, 31);
        const DateTime at =
            DateTime::local(today.year(), today.month(), today.day(), now.hour(), now.minute(), now.second());
        const Screen::Window window = Screen::initialWindow(at);
        QCOMPARE(window.startTime, start);
        QCOMPARE(window.startDate, today.addDays(startDays));
        QCOMPARE(window.endTime, end);
        QCOMPARE(window.endDate, today.addDays(endDays));
        const DateTime from = Screen::toDateTime(window.startDate, window.startTime);
        const DateTime to = Screen::toDateTime(window.endDate, window.endTime);
        // Compared with the current time cut to the minute. In the first row the start is 10:00:00
        // while the clock reads 10:00:40, which a comparison with seconds would call too early.
        QVERIFY(!from.isBefore(
            DateTime::local(today.year(), today.month(), today.day(), now.hour(), now.minute())));
        // Holds for every row, which shows that the end date follows when the hour runs past
        // midnight.
        QCOMPARE(Screen::durationText(from, to), QStringLiteral("1 soat"));
    }

    // Hours and minutes are written only when they are not zero, and hours are not turned into
    // days. A span below one minute, zero or negative gives an empty text.
    void durationTexts_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("45 minutes") << 45 * 60 << QStringLiteral("45 daqiqa");
        QTest::newRow("two hours") << 2 * 3600 << QStringLiteral("2 soat");
        QTest::newRow("an hour and a half") << 5400 << QStringLiteral("1 soat 30 daqiqa");
        // 86460 seconds is 24 * 3600 + 60, hence 24 hours and one minute.
        QTest::newRow("a day and a minute") << 86460 << QStringLiteral("24 soat 1 daqiqa");
        QTest::newRow("under a minute") << 59 << QString();
        QTest::newRow("ends before it starts") << -3600 << QString();
        QTest::newRow("nothing") << 0 << QString();
    }
    void durationTexts()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        const DateTime start = DateTime::local(2025, 3, 5, 10, 0);
        QCOMPARE(Screen::durationText(start, start.plus(std::chrono::seconds(seconds))), text);
    }

    // The span is 2020-01-01 to 2030-01-01 by default and is only widened, by the shown date or by
    // today, whichever lies outside it.
    void pickerSpanTakesInTheShownAndTodaysDates()
    {
        const QDate today(2026, 5, 1);
        QCOMPARE(Screen::pickerSpan(QDate(2026, 6, 1), today),
                 std::make_pair(QDate(2020, 1, 1), QDate(2030, 1, 1)));
        // A test saved outside the default years opens on its own date.
        QCOMPARE(Screen::pickerSpan(QDate(2019, 2, 3), today).first, QDate(2019, 2, 3));
        QCOMPARE(Screen::pickerSpan(QDate(2031, 7, 8), today).second, QDate(2031, 7, 8));
        // After 2030 the current day stays reachable.
        QCOMPARE(Screen::pickerSpan(QDate(2032, 1, 1), QDate(2033, 3, 3)).second, QDate(2033, 3, 3));
    }

    void cardTexts()
    {
        QCOMPARE(jonli::DateCard::dateText(QDate(2025, 3, 5)), QStringLiteral("05.03.2025"));
        // A Sunday, a Thursday and a Monday: both ends of Qt's week, where Monday is 1 and Sunday
        // is 7, and one day between.
        QCOMPARE(jonli::DateCard::dayName(QDate(2025, 3, 9)), QStringLiteral("Yakshanba"));
        QCOMPARE(jonli::DateCard::dayName(QDate(2026, 1, 1)), QStringLiteral("Payshanba"));
        QCOMPARE(jonli::DateCard::dayName(QDate(2025, 3, 3)), QStringLiteral("Dushanba"));
        QCOMPARE(jonli::TimeCard::timeText(QTime(0, 0)), QStringLiteral("00:00"));
        QCOMPARE(jonli::TimeCard::timeText(QTime(9, 5)), QStringLiteral("09:05"));
        // Zero attempts stands for no limit, not for none allowed.
        QCOMPARE(jonli::attemptsLabel(0), QStringLiteral("∞ Cheksiz"));
        QCOMPARE(jonli::attemptsLabel(10), QStringLiteral("10 marta"));
        QCOMPARE(Screen::statusLabel(QStringLiteral("published")), QStringLiteral("Nashr etilganlar"));
        QCOMPARE(Screen::statusLabel(QStringLiteral("scheduled")), QStringLiteral("Rejalashtirilganlar"));
        QCOMPARE(Screen::statusLabel(QStringLiteral("archived")), QStringLiteral("Arxiv"));
        QCOMPARE(Screen::statusLabel(QStringLiteral("draft")), QStringLiteral("Qoralamalar"));
    }

    // The decimal filter turns a comma into a point and keeps only the first point, so "1.2.3"
    // becomes "1.23". The digits filter drops both marks, so the same text becomes "123".
    void inputRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("digits");
        QTest::newRow("comma") << QStringLiteral("1,5") << QStringLiteral("1.5") << QStringLiteral("15");
        QTest::newRow("letters") << QStringLiteral("a1b2") << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("two points") << QStringLiteral("1.2.3") << QStringLiteral("1.23")
                                    << QStringLiteral("123");
        // A point alone is let through although it is not yet a number, since digits may follow
        // it.
        QTest::newRow("lone comma") << QStringLiteral(",") << QStringLiteral(".") << QString();
        QTest::newRow("pasted") << QStringLiteral("12a") << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("empty") << QString() << QString() << QString();
        // The sign is dropped, so a negative number cannot be entered in either kind of field.
        QTest::newRow("minus") << QStringLiteral("-3") << QStringLiteral("3") << QStringLiteral("3");
    }
    void inputRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, decimal);
        QFETCH(QString, digits);
        QCOMPARE(jonli::decimalFormat(typed), decimal);
        QCOMPARE(jonli::digitsOnly(typed), digits);
    }

    // Settings that were not chosen must be missing from the JSON rather than written as null or a
    // default, and those that were chosen must read back equal.
    void storedSettingsRoundTripAndStayOutWhenUnset()
    {
        Json row = liveRow("j1", "Jonli", "published").at("data");
        // fromJson() takes the id and status from the same object as the data, so they are added
        // to it here.
        row["id"] = "j1";
        row["status"] = "published";
        const JonliTest plain = JonliTest::fromJson(row);
        QVERIFY(!plain.shuffleQMode && !plain.shuffleQRanges && !plain.singleBall && !plain.ballRanges);
        const Json written = plain.toJson();
        for (const char *key :
             {"shuffleQMode", "shuffleQRanges", "shuffleVMode", "shuffleVRanges", "singleBall", "ballRanges"})
            QVERIFY2(!written.contains(key), key);

        JonliTest set = plain;
        set.shuffleQMode = 2;
        // The second range runs backwards, from 8 to 3. It has to be stored as entered, with no
        // swapping and no dropping.
        set.shuffleQRanges = QList<QuestionRange>{{1, 5}, {8, 3}};
        set.shuffleVMode = 1;
        set.singleBall = 2.5;
        set.ballRanges = QList<BallRange>{{1, 10, 1.5}};
        const Json json = set.toJson();
        JSON_COMPARE(json.at("shuffleQRanges"),
                     Json::array({Json{{"from", 1}, {"to", 5}}, Json{{"from", 8}, {"to", 3}}}));
        // Points ranges carry their bounds as floating-point numbers and question ranges as
        // integers. Comparing the text tells 1.0 from 1, so a change of either type fails here.
        JSON_COMPARE(json.at("ballRanges"), Json::array({Json{{"from", 1.0}, {"to", 10.0}, {"ball", 1.5}}}));
        QVERIFY(json.at("singleBall").is_number_float());
        // A mode that was set does not bring an empty list of ranges with it.
        QVERIFY(!json.contains("shuffleVRanges"));
        QCOMPARE(JonliTest::fromJson(json), set);
    }

    // A question range needs both bounds; a points range needs its amount as well.
    void rangeRowsKeepOnlyCompletePairs()
    {
        // Row 1 is complete for both readers, and its "1,5" is read as 1.5. Rows 2 and 3 lack a
        // bound and are dropped by both. Row 4 has no amount, so it counts as a question range
        // only.
        const QList<RangeText> rows = {{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("1,5")},
                                       {QStringLiteral("6"), QString(), QStringLiteral("2")},
                                       {QString(), QStringLiteral("9"), QString()},
                                       {QStringLiteral("10"), QStringLiteral("3"), QString()}};
        QCOMPARE(readQuestionRanges(rows), (QList<QuestionRange>{{1, 5}, {10, 3}}));
        QCOMPARE(readBallRanges(rows), (QList<BallRange>{{1, 5, 1.5}}));
        // An empty amount means one point per question.
        QCOMPARE(readSingleBall(QString()), 1.0);
        QCOMPARE(readSingleBall(QStringLiteral("0.5")), 0.5);
    }

    // The ids carry a millisecond stamp, but many are made within the same millisecond. The stamp
    // must still grow with each id, whichever type asked for it.
    void clientIdsNeverRepeat()
    {
        static const QRegularExpression form(QStringLiteral("^[a-z_]+_\\d{13}$"));
        QSet<QString> stamps;
        QStringList made;
        for (int i = 0; i < 200; ++i) {
            // The operands of << are evaluated from left to right, so the list holds the ids in
            // the order they were made. The check that stamps increase depends on that.
            made << JonliTest::newId() << TestToplam::newId() << ToplamMavzu::newId() << VideoLesson::newId()
                 << Vazifa::newId() << Course::newId();
        }
        qint64 last = 0;
        for (const QString &id : made) {
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            // A prefix may contain underscores itself, so the stamp is taken as the part after the
            // last one.
            const qint64 stamp = id.section(QLatin1Char('_'), -1).toLongLong();
            // One clock for every prefix, each stamp after the one before.
            QVERIFY2(stamp > last, qPrintable(id));
            last = stamp;
            stamps.insert(id.section(QLatin1Char('_'), -1));
        }
        // 200 rounds of six types make 1200 ids, and the set must hold as many stamps.
        QCOMPARE(stamps.size(), made.size());
        // A given moment still writes as before.
        QCOMPARE(clientMadeId("jt_", DateTime::fromEpochMilliseconds(1710064800123)),
                 QStringLiteral("jt_1710064800123"));
    }
};

TOVREL_REGISTER_TEST(SettingsRulesTest);
#include "settings_rules_test.moc"
