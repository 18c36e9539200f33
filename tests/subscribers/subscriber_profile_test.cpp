/*
 * Checks the rounding of money amounts and the page that shows one subscriber, run against a fake
 * backend. A page test registers an answer for the detail route, opens the page from a record such
 * as the list would hand over, waits for the network to fall quiet and reads the shown texts back.
 * The record and the reply carry different values on purpose, so a check can tell which of the two
 * the page used. Requests are counted too, which shows that the page loads its detail once.
 */
#include "support/held_reply.h"
#include "support/test_main.h"

#include "subs_support.h"

#include "screens/subscribers/subscriber_look.h"
#include "screens/subscribers/subscriber_profile_screen.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace subs;

namespace {

// The id "s1" decides which detail route the page asks for, and "A100" is the code that the
// clipboard test expects. The record has no purchases, so a purchase total other than 0 can come
// only from the reply.
Subscriber listed(const char *level = "green", int sessions = 4)
{
    return Subscriber::fromJson(
        row("s1", "Ali", "Valiyev", "2026-02-03T08:05:00.000Z", "A100", level, sessions, 0));
}

// The profile of `subscriber` over a fake backend whose detail route answers `detail`.
struct ProfileHarness : journal::PupilHarness {
    // `detail` registers the routes on the backend, so it has to cover the request the page makes.
    // The default 1280 × 800 gives the wide layout; a test of the narrow one resizes the window.
    explicit ProfileHarness(std::function<void(FakeBackend &)> detail, QSize size = QSize(1280, 800))
        : journal::PupilHarness(std::move(detail), size)
    {
    }
    SubscriberProfileScreen *open(const Subscriber &subscriber)
    {
        // The request must be over before the page is returned, because callers count requests and
        // read texts straight away. A test that holds its reply back therefore pushes the page
        // itself instead of calling this.
        auto *page = push(new SubscriberProfileScreen(subscriber));
        networkIdle(*fixture.api);
        return page;
    }
};

} // namespace

class SubscriberProfileTest : public QObject {
    Q_OBJECT
private slots:
    void money_data()
    {
        // Qt Test runs money() once for each row here; the column names and types must match its
        // QFETCH lines, or the fetch fails at run time.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0.0 << "0 so'm";
        QTest::newRow("a half so'm goes up") << 2.5 << "3 so'm";
        // The amount is rounded before its size is judged: 999.6 becomes 1000 and gets the
        // thousands comma.
        QTest::newRow("999.6 reaches a thousand") << 999.6 << "1,000 so'm";
        // From a thousand up only whole thousands are shown: 12,600 is 12.6 thousand, which rounds
        // to 13,000.
        QTest::newRow("12 600") << 12600.0 << "13,000 so'm";
        QTest::newRow("45 000") << 45000.0 << "45,000 so'm";
        QTest::newRow("999 499") << 999499.0 << "999,000 so'm";
        // 999,600 rounds to 1000 thousands, and that must read as 1.0 mln rather than "1,000,000".
        // The row above, 999,499, stays just under that step.
        QTest::newRow("999 600 reaches a million") << 999600.0 << "1.0 mln so'm";
        QTest::newRow("1 000 000") << 1000000.0 << "1.0 mln so'm";
        QTest::newRow("1 050 000 half up") << 1050000.0 << "1.1 mln so'm";
        QTest::newRow("2 500 000") << 2500000.0 << "2.5 mln so'm";
        QTest::newRow("12 345 678") << 12345678.0 << "12.3 mln so'm";
    }
    void money()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(subscribers::formatMoney(value), text);
    }

    // The detail's purchases fill the summary and the grid; its activity replaces the list's.
    void detailFillsThePage()
    {
        ProfileHarness h([](FakeBackend &b) {
            // The newest purchase stands in the middle and the oldest at the end, so neither
            // "first" nor "last" in the array passes for the latest one.
            Json detail{
                {"purchasedContents", Json::array({purchase("Algebra", 450000, "2026-03-04T09:30:00.000Z"),
                                                   purchase("Fizika", 12600, "2026-03-06T18:45:00.000Z"),
                                                   purchase("Kimyo", 999.6, "2026-02-20T07:00:00.000Z")})},
                {"activityStats", Json{{"totalSessions", 31},
                                       {"totalMinutes", 640},
                                       {"lastActiveWeekDays", 5},
                                       {"level", "fire"}}}};
            b.onJson("GET", "/teacher/subscribers/s1/detail", 200, detail);
        });
        SubscriberProfileScreen *page = h.open(listed());
        QCOMPARE(requestsTo(h.fixture.backend, "GET", "/teacher/subscribers/s1/detail").size(), 1);
        QTRY_COMPARE(page->purchaseTiles().size(), 3);
        QCOMPARE(page->summaryValue("Xaridlar soni"), QStringLiteral("3 ta"));
        // The total is summed first and rounded once: 450,000 + 12,600 + 999.6 = 463,599.6, shown
        // as 464,000.
        QCOMPARE(page->summaryValue("Jami xarid"), QStringLiteral("464,000 so'm"));
        // The reply says 18:45 with a Z and the page shows 18:45: the time is printed as stored,
        // with no shift to the local zone.
        QCOMPARE(page->summaryValue("So'nggi xarid"), QStringLiteral("06.03.2026 | 18:45"));
        QCOMPARE(page->summaryValue("Qo'shilgan sana"), QStringLiteral("03.02.2026 | 08:05"));
        // The list record had 4 sessions and level "green"; 31 sessions and "fire" prove that the
        // reply's statistics took over.
        QCOMPARE(page->activityValues(), (QStringList{"31", "640", "5/7"}));
        QCOMPARE(page->levelText(), QStringLiteral("🔥 Juda faol"));
        QCOMPARE(labelText(page->purchaseTiles()[2], "purchasePrice"), QStringLiteral("1,000 so'm"));
        // Algebra of 4 March stays ahead of Fizika of 6 March, so the tiles keep the order of the
        // reply and are not sorted by date.
        QCOMPARE(labelText(page->purchaseTiles()[0], "purchaseLine"),
                 QStringLiteral("course • 04.03.2026 | 09:30"));
        // Wide: the cards side by side and two columns of purchases, filled row by row.
        QVERIFY(page->summarySideBySide());
        QCOMPARE(page->purchaseColumns(), 2);
        // Positions are right only after the layout has run, hence the retry; the two checks below
        // can then read them directly.
        QTRY_VERIFY(page->purchaseTiles()[1]->x() > page->purchaseTiles()[0]->x());
        QCOMPARE(page->purchaseTiles()[2]->x(), page->purchaseTiles()[0]->x());
        QVERIFY(page->purchaseTiles()[2]->y() > page->purchaseTiles()[0]->y());
        // No second load on a resize.
        h.window->resize(600, 900);
        QTRY_VERIFY(!page->summarySideBySide());
        QCOMPARE(page->purchaseColumns(), 1);
        // A second request would need time to show up, so the count below means something only
        // once the network is idle.
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(requestsTo(h.fixture.backend, "GET", "/teacher/subscribers/s1/detail").size(), 1);
    }

    // Without purchases or activity in the reply, and when the reply cannot be used at all, the
    // page keeps what the list knew.
    void sparseOrBadDetail_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no activity, no purchases") << 200 << QByteArray(R"({"purchasedContents":null})");
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]");
        // One purchase with nothing but a name spoils the whole reply: the page then shows 0
        // purchases, not a half-read one.
        QTest::newRow("bad purchase") << 200 << QByteArray(R"({"purchasedContents":[{"contentName":"x"}]})");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"down"})");
    }
    void sparseOrBadDetail()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        ProfileHarness h([status, reply](FakeBackend &b) {
            b.onText("GET", "/teacher/subscribers/s1/detail", status, reply, "application/json");
        });
        // Level "yellow" and 9 sessions differ from the defaults of a bare record (0 and "Kam
        // faol"), so the checks can tell kept values from missing ones.
        SubscriberProfileScreen *page = h.open(listed("yellow", 9));
        QCOMPARE(requestsTo(h.fixture.backend, "GET", "/teacher/subscribers/s1/detail").size(), 1);
        QCOMPARE(page->summaryValue("Xaridlar soni"), QStringLiteral("0 ta"));
        QCOMPARE(page->summaryValue("Jami xarid"), QStringLiteral("0 so'm"));
        // With no purchase to date, the join date stands in for the last purchase.
        QCOMPARE(page->summaryValue("So'nggi xarid"), page->summaryValue("Qo'shilgan sana"));
        QCOMPARE(page->activityValues(), (QStringList{"9", "90", "3/7"}));
        QCOMPARE(page->levelText(), QStringLiteral("🟡 O'rtacha"));
        QVERIFY(page->findChild<QWidget *>("noPurchases"));
        QCOMPARE(labelText(page, "noPurchasesText"), QStringLiteral("Hali xarid qilinmagan"));
    }

    // A record without statistics reads 0, 0, 0/7 and "Kam faol".
    void defaultActivity()
    {
        ProfileHarness h(
            [](FakeBackend &b) { b.onJson("GET", "/teacher/subscribers/s2/detail", 200, Json::object()); });
        // The record has no statistics and the reply is an empty object, so neither source can
        // supply a figure.
        const Subscriber bare =
            Subscriber::fromJson(Json{{"id", "s2"}, {"firstName", ""}, {"lastName", "Aliyev"}});
        SubscriberProfileScreen *page = h.open(bare);
        QCOMPARE(page->activityValues(), (QStringList{"0", "0", "0/7"}));
        QCOMPARE(page->levelText(), QStringLiteral("🔴 Kam faol"));
        // An empty first name gives "?" in its place, followed by the "A" of Aliyev.
        QCOMPARE(labelText(page, "profileInitials"), QStringLiteral("?A"));
    }

    // A reply that comes after the page closed changes nothing and breaks nothing.
    void replyAfterClose()
    {
        // The gate is shared because both the route's handler and this test need it, and the
        // handler may outlive the lambda that registered it.
        auto gate = std::make_shared<ReplyGate>();
        ProfileHarness h([gate](FakeBackend &b) {
            b.on("GET", "/teacher/subscribers/s1/detail",
                 heldReply(gate, 200, Json{{"purchasedContents", Json::array()}}));
        });
        // QPointer turns null when the page is deleted, which is how the test sees that closing
        // really destroyed it.
        QPointer<SubscriberProfileScreen> page = h.push(new SubscriberProfileScreen(listed()));
        // The request must have reached the backend before the page closes; otherwise there would
        // be no late reply to test.
        QTRY_COMPARE(requestsTo(h.fixture.backend, "GET", "/teacher/subscribers/s1/detail").size(), 1);
        page->goBack();
        QTRY_VERIFY(!page);
        gate->open();
        QVERIFY(networkIdle(*h.fixture.api));
    }

    // A tap on the code pill puts the code on the clipboard and says so, in the language in force.
    void copyTheId()
    {
        ProfileHarness h(
            [](FakeBackend &b) { b.onJson("GET", "/teacher/subscribers/s1/detail", 200, Json::object()); });
        SubscriberProfileScreen *page = h.open(listed());
        // Clears what an earlier test or program left, so that "A100" can come only from the tap.
        QGuiApplication::clipboard()->clear();
        click(page->findChild<QWidget *>("codePill"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A100"));
        QVERIFY(snackText(h).endsWith(QStringLiteral("ID nusxalandi")));
        QCOMPARE(snackColor(h), AppAccent::violet);
        // The language changes while the page is open, so the heading checked at the end must be
        // translated in place, without reopening the page.
        journal::EnglishForAWhile english(h.window.get());
        page->copyCode();
        // The Uzbek message may still be up at this point, so the check retries until the English
        // one has replaced it.
        QTRY_VERIFY(snackText(h).endsWith(QStringLiteral("ID copied")));
        QCOMPARE(labelText(page, "purchasesHeading"), QStringLiteral("Purchased content"));
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is declared in a source
// file and not in a header.
TOVREL_REGISTER_TEST(SubscriberProfileTest);
#include "subscriber_profile_test.moc"
