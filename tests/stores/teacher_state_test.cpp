/*
 * Checks how backend rows become Subscriber objects and back, and how TeacherState keeps, filters
 * and sorts them, along with the platform announcements. The list is filled either by a load from
 * the fake backend or directly through setBackendSubscribers. Blocking and removing do not touch
 * that list: they are ids kept beside it that shape what subscribers() shows, and a good load
 * clears them. A failed load leaves what was there before.
 */
#include "store_test_util.h"

#include "models/subscriber.h"
#include "state/teacher_state.h"
#include "support/test_main.h"

#include <QDate>

using namespace stores;

namespace {

// A small row that parses. The fixed joining date matters because an unreadable one reads as the
// current time, which would make results depend on when the test runs.
Json subscriberRow(const char *id, const char *joinedAt = "2024-03-01T10:00:00.000Z")
{
    Json row = J(R"({"firstName":"Ali","lastName":"Valiyev"})");
    row["id"] = id;
    row["joinedAt"] = joinedAt;
    return row;
}

Subscriber subscriber(const char *id, const char *joinedAt = "2024-03-01T10:00:00.000Z")
{
    return Subscriber::fromJson(subscriberRow(id, joinedAt));
}

// Keeps the list's order, so comparing the result checks both who is in the list and where.
QStringList idsOf(const QList<Subscriber> &list)
{
    QStringList ids;
    for (const Subscriber &s : list)
        ids << s.id;
    return ids;
}

} // namespace

class TeacherStateTest : public QObject {
    Q_OBJECT
private slots:
    // Shows how lenient parsing is with fields that are absent, null or of another type;
    // unreadableSubscriber holds the cases that are refused.
    void subscriberDefaults()
    {
        // Taken before parsing, so a joining date that falls back to now cannot be earlier than
        // this.
        const DateTime before = DateTime::now();
        const Subscriber s = Subscriber::fromJson(J(
            R"({"id":"s1","firstName":"Ali","lastName":"Valiyev","joinedAt":"not a date","phone":998901,"fatherPhone":null})"));
        QCOMPARE(s.activityStats.totalSessions, 0);
        QCOMPARE(s.activityStats.level, QStringLiteral("red"));
        QVERIFY(s.purchasedContents.isEmpty());
        QVERIFY(!s.joinedAt.isBefore(before));       // an unreadable date reads as now
        QCOMPARE(s.phone, QStringLiteral("998901")); // the value's text form
        QCOMPARE(s.fatherPhone, QString());
        QCOMPARE(s.totalSpent(), 0.0);
        // With no purchases the joining date stands in, which also decides the place in the
        // `last_purchase` order.
        QCOMPARE(s.lastPurchaseDate(), s.joinedAt);
        QCOMPARE(s.fullName(), QStringLiteral("Ali Valiyev"));
    }

    // Faults that must throw instead of falling back. The line is fine: a number is accepted as a
    // phone but not as a user code, and a joining date that is unreadable text reads as now while
    // a numeric one is refused.
    void unreadableSubscriber_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("isOffline as text")
            << R"({"id":"s","firstName":"a","lastName":"b","isOffline":"true"})";
        QTest::newRow("fractional sessions")
            << R"({"id":"s","firstName":"a","lastName":"b","activityStats":{"totalSessions":3.5,"totalMinutes":1,"lastActiveWeekDays":1,"level":"fire"}})";
        QTest::newRow("numeric userCode") << R"({"id":"s","firstName":"a","lastName":"b","userCode":7})";
        QTest::newRow("numeric joinedAt") << R"({"id":"s","firstName":"a","lastName":"b","joinedAt":7})";
        QTest::newRow("no first name") << R"({"id":"s","lastName":"b"})";
        // Purchase dates have no fallback: the text `x` here rejects the whole subscriber, though
        // the same kind of text in `joinedAt` would not.
        QTest::newRow("purchase date not a date")
            << R"({"id":"s","firstName":"a","lastName":"b","purchasedContents":[{"contentId":"c","contentName":"n","contentType":"kurs","price":1,"purchasedAt":"x"}]})";
    }
    void unreadableSubscriber()
    {
        QFETCH(QString, row);
        QVERIFY_THROWS_EXCEPTION(AppError, Subscriber::fromJson(Json::parse(row.toStdString())));
    }

    // The row read here has eight keys and fourteen are written, so absent fields are written out
    // too. Reading the result again must give an equal subscriber.
    void subscriberWritesFourteenKeys()
    {
        const Subscriber s = Subscriber::fromJson(J(
            R"({"id":"s1","userCode":"U1","firstName":"A","lastName":"B","joinedAt":"2024-03-01T10:00:00.000Z","purchasedContents":[{"contentId":"c","contentName":"n","contentType":"kurs","price":5000,"purchasedAt":"2024-04-01T00:00:00.000Z"}],"activityStats":{"totalSessions":3,"totalMinutes":40,"lastActiveWeekDays":2,"level":"fire"},"isOffline":true})"));
        const Json written = s.toJson();
        QCOMPARE(written.size(), 14u);
        // The JSON type keeps insertion order, so begin() is the first key written and not the
        // first by alphabet.
        QCOMPARE(written.begin().key(), std::string("id"));
        JCOMPARE(written["joinedAt"], Json("2024-03-01T10:00:00.000Z"));
        // The price came in as the integer 5000 and goes out as a floating-point number.
        QVERIFY(written["purchasedContents"][0]["price"].is_number_float());
        QCOMPARE(Subscriber::fromJson(written), s);
        QCOMPARE(s.totalSpent(), 5000.0);
        QCOMPARE(s.lastPurchaseDate().toIso8601(), QStringLiteral("2024-04-01T00:00:00.000Z"));
        // The pupil form leaves out purchases and activity, so fourteen keys become twelve.
        const Json pupil = s.toPupilJson();
        QCOMPARE(pupil.size(), 12u);
        QVERIFY(!pupil.contains("purchasedContents") && !pupil.contains("activityStats"));
    }

    // Three loads in a row: a good one, one with a single unreadable row, and one the backend
    // refuses. Just the first may change the list or send a signal.
    void loadKeepsPreviousListOnBadRow()
    {
        ApiFixture f(kToken);
        Json rows = Json::array({subscriberRow("s1"), subscriberRow("s2")});
        f.backend.onJson("GET", "/teacher/subscribers", 200, rows);
        TeacherState state;
        QSignalSpy spy(&state, &TeacherState::changed);
        await(state.loadSubscribers(*f.api));
        QCOMPARE(idsOf(state.allSubscribers()), (QStringList{"s1", "s2"}));
        QCOMPARE(spy.count(), 1);

        // The text `true` in `isOffline` makes this row throw while the two before it stay
        // readable.
        rows.push_back(J(R"({"id":"s3","firstName":"a","lastName":"b","isOffline":"true"})"));
        f.backend.onJson("GET", "/teacher/subscribers", 200, rows);
        await(state.loadSubscribers(*f.api));
        f.backend.onJson("GET", "/teacher/subscribers", 500, J(R"({"message":"down"})"));
        await(state.loadSubscribers(*f.api));
        QCOMPARE(idsOf(state.allSubscribers()), (QStringList{"s1", "s2"}));
        // The good rows equal the list already held, so the ids alone could not tell a skipped row
        // from a rejected reply. The count staying at 1 shows that the whole reply was dropped.
        QCOMPARE(spy.count(), 1);
    }

    // Blocked and removed are separate marks on an id, so one can be lifted while the other holds.
    // They live in memory until the next good load.
    void blockRemoveAndReload()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/teacher/subscribers", 200,
                         Json::array({subscriberRow("a"), subscriberRow("b")}));
        TeacherState state;
        await(state.loadSubscribers(*f.api));
        state.blockSubscriber(QStringLiteral("a"));
        QCOMPARE(idsOf(state.subscribers()), QStringList{"b"});
        QCOMPARE(idsOf(state.blockedSubscribers()), QStringList{"a"});
        state.removeSubscriber(QStringLiteral("a"));
        // Removing a blocked subscriber does not take it off the blocked list.
        QCOMPARE(idsOf(state.blockedSubscribers()), QStringList{"a"});
        state.unblockSubscriber(QStringLiteral("a"));
        QCOMPARE(idsOf(state.subscribers()), QStringList{"b"}); // still removed
        state.blockSubscriber(QStringLiteral("b"));
        QCOMPARE(f.backend.requestCount(), 1); // none of these reaches the backend
        await(state.loadSubscribers(*f.api));
        // The reply still holds both rows and the load dropped the marks, so the removed `a` and
        // the blocked `b` are back.
        QCOMPARE(idsOf(state.subscribers()), (QStringList{"a", "b"}));
        QVERIFY(state.blockedIds().isEmpty() && state.removedIds().isEmpty());
    }

    // Orders follow from the three subscribers built in sorting(), given as mid, early, late. By
    // last purchase, early has June, late falls back to its March joining date and mid has
    // February, hence early, late, mid.
    void sorting_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("newest") << "newest" << QStringList{"late", "mid", "early"};
        QTest::newRow("most_active") << "most_active" << QStringList{"mid", "early", "late"};
        QTest::newRow("most_purchases") << "most_purchases" << QStringList{"early", "mid", "late"};
        QTest::newRow("last_purchase") << "last_purchase" << QStringList{"early", "late", "mid"};
        QTest::newRow("unknown keeps order") << "alphabet" << QStringList{"mid", "early", "late"};
    }
    void sorting()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, order);
        // Sets just what the modes compare: joining date, session count, and the number and dates
        // of purchases.
        auto make = [](const char *id, const char *joined, int sessions, QList<const char *> purchases) {
            Json row = subscriberRow(id, joined);
            row["activityStats"] = J(R"({"totalMinutes":0,"lastActiveWeekDays":0,"level":"green"})");
            row["activityStats"]["totalSessions"] = sessions;
            row["purchasedContents"] = Json::array();
            for (const char *at : purchases) {
                Json p = J(R"({"contentId":"c","contentName":"n","contentType":"kurs","price":1})");
                p["purchasedAt"] = at;
                row["purchasedContents"].push_back(p);
            }
            return Subscriber::fromJson(row);
        };
        TeacherState state;
        state.setBackendSubscribers({
            make("mid", "2024-02-01T00:00:00Z", 9, {"2024-02-02T00:00:00Z"}),
            make("early", "2024-01-01T00:00:00Z", 5, {"2024-01-02T00:00:00Z", "2024-06-01T00:00:00Z"}),
            make("late", "2024-03-01T00:00:00Z", 1, {}), // last purchase falls back to joining
        });
        QSignalSpy spy(&state, &TeacherState::changed);
        state.sortSubscribers(mode);
        // One signal is expected for each mode, including the unknown one that leaves the order
        // alone.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(idsOf(state.allSubscribers()), order);
    }

    // The two joining times are only 31 minutes apart, 23:59 and 00:30 local time, but lie on
    // different days. Counting must go by the local calendar day; a window of the last 24 hours
    // could take in both.
    void newSubscribersToday()
    {
        const QDate today = QDate::currentDate();
        const QDate yesterday = today.addDays(-1);
        const QString todayEarly =
            DateTime::local(today.year(), today.month(), today.day(), 0, 30).toIso8601();
        const QString yesterdayLate =
            DateTime::local(yesterday.year(), yesterday.month(), yesterday.day(), 23, 59).toIso8601();
        TeacherState state;
        // The pointers refer to temporary byte arrays that live until the end of this statement.
        // That is long enough, as the text is copied into JSON inside the call.
        state.setBackendSubscribers({subscriber("t", todayEarly.toUtf8().constData()),
                                     subscriber("y", yesterdayLate.toUtf8().constData())});
        state.blockSubscriber(QStringLiteral("t")); // blocked ones still count
        QCOMPARE(state.newSubscribersToday(), 1);
    }

    // The first entry has an empty link, which counts as no link and therefore gets no button. The
    // second has a link but no button text, so it gets the default one, and its missing body reads
    // as empty.
    void announcements()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/teacher/announcements", 200,
                         J(R"([{"id":"1","title":"Yangi","body":"Matn","link":"","createdAt":"x"},
                               {"title":"B","link":"https:\/\/tovrel.uz"}])"));
        TeacherState state;
        await(state.loadAnnouncements(*f.api));
        QCOMPARE(state.announcements().size(), 2);
        const PlatformAnnouncement &first = state.announcements().at(0);
        QVERIFY(!first.link && !first.buttonText);
        QCOMPARE(first.emoji, QStringLiteral("📢"));
        QCOMPARE(state.announcements().at(1).buttonText, std::optional<QString>(QStringLiteral("Batafsil")));
        QCOMPARE(state.announcements().at(1).body, QString());

        f.backend.onJson("GET", "/teacher/announcements", 503, J("{}"));
        await(state.loadAnnouncements(*f.api));
        // A refused load keeps the announcements already shown, as it does for subscribers.
        QCOMPARE(state.announcements().size(), 2);
    }
};

TOVREL_REGISTER_TEST(TeacherStateTest);
#include "teacher_state_test.moc"
