/*
 * Runs SalesScreen inside the whole application against a fake backend, covering a sale by the
 * buyer's code and the list of people who bought a content. Sales starts the application with the
 * routes a test gives it, and open() pushes the screen for content c1. The tests then act through
 * the widgets and compare what the screen shows with the requests the backend recorded. Where the
 * state during a request matters, the reply is held at a gate that the test opens later. Qt Test
 * runs each _data function before the slot of the same name, once for all its rows.
 */
#include "daromad_support.h"
#include "sales_support.h"

#include "screens/daromad/sales_cards.h"
#include "screens/daromad/sales_screen.h"
#include "support/held_reply.h"
#include "support/settled.h"
#include "support/test_main.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"

#include <QLineEdit>
#include <QTabBar>

#include <atomic>

using namespace sales_test;

namespace {

const QString kSell = QStringLiteral("/content-purchase/sell");
// Ends in the content id that open() gives the screen. With a different id there, neither the
// buyers routes nor buyerLoads() would match a request.
const QString kBuyers = QStringLiteral("/content-purchase/buyers/c1");

// One row of a buyers reply with all three fields as strings. Tests that need a number, a null or
// an absent field write the row out by hand. The pointers must not be null, since each becomes a
// JSON string.
Json buyer(const char *name, const char *id, const char *soldAt)
{
    return Json{{"studentName", name}, {"studentDisplayId", id}, {"soldAt", soldAt}};
}

// The running application and the screen under test. The screen pointer is null until open() sets
// it, and type() and names() use it without a check, so open() has to come first.
struct Sales {
    explicit Sales(const std::function<void(FakeBackend &)> &routes = {}, QSize size = QSize(1280, 800))
        : app(routes, size)
    {
    }
    // A given api takes the place of the application's own service, so a test can send this
    // screen's requests somewhere else. The wait matters to the callers: isVisible() of a child
    // widget is false until its parents are shown too.
    SalesScreen *open(bool sell, bool buyers, ApiService *api = nullptr)
    {
        screen = new SalesScreen(QStringLiteral("c1"), QStringLiteral("Algebra"), QStringLiteral("📚"),
                                 api ? *api : app.api(), sell, buyers);
        app.navigator()->push(screen);
        (void)waitFor([this] { return screen->isVisible(); });
        return screen;
    }
    void type(const QString &text) { screen->idInput()->setText(text); }
    // Counts what reached the fake backend, so a sale sent through another service is not
    // included.
    int sales() const { return app.count(QStringLiteral("POST"), kSell); }
    int buyerLoads() const { return app.count(QStringLiteral("GET"), kBuyers); }
    // The names in the order of cards(), which lets a test compare them with the order of the rows
    // in the reply. Each card must hold a label called buyerName.
    QStringList names() const
    {
        QStringList out;
        for (QWidget *card : screen->buyersGrid()->cards())
            out << card->findChild<QLabel *>(QStringLiteral("buyerName"))->text();
        return out;
    }

    App app;
    SalesScreen *screen = nullptr;
};

} // namespace

class SalesScreenTest : public QObject {
    Q_OBJECT
private slots:
    // A sale by the pupil's code: what goes out, and what the teacher sees for each reply.
    void sellByCode_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("sent");  // the code sent, or empty for no request
        QTest::addColumn<QString>("error"); // under the input; empty for a success
        // Nothing but spaces: once trimmed the code is empty, so the screen refuses it by itself
        // and the 200 set up here is not used.
        QTest::newRow("blank") << "   " << 200 << QByteArray("{}") << false << ""
                               << "Xaridor ID sini kiriting";
        QTest::newRow("trimmed code")
            << " 123456 " << 200 << QByteArray(R"({"ok":true})") << false << "123456"
            << "";
        QTest::newRow("400 with a sentence")
            << "999" << 400 << QByteArray("{\"message\":\"Bunday ID li o'quvchi topilmadi\"}") << false
            << "999"
            << "Bunday ID li o'quvchi topilmadi";
        // The message has parentheses and a colon of its own and must still appear whole under the
        // input.
        QTest::newRow("message holding the mark")
            << "999" << 409 << QByteArray(R"({"message":"Allaqachon sotilgan (ID 5): qayta emas"})") << false
            << "999"
            << "Allaqachon sotilgan (ID 5): qayta emas";
        // For a success the status is enough. This body is empty and the next one is a list, and
        // both still count as a sale.
        QTest::newRow("2xx empty body") << "77" << 200 << QByteArray() << false << "77"
                                        << "";
        QTest::newRow("2xx with a list") << "77" << 201 << QByteArray("[1,2]") << false << "77"
                                         << "";
        // The status and the reply go unused, because the request never gets to the fake backend.
        // For the same reason the sent code is empty, and the error is compared by its beginning
        // only.
        QTest::newRow("network failure") << "77" << 0 << QByteArray() << true << ""
                                         << "ClientException: ";
    }
    void sellByCode()
    {
        QFETCH(QString, input);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, unreachable);
        QFETCH(QString, sent);
        QFETCH(QString, error);
        Sales s([&](FakeBackend &backend) {
            backend.onText(QStringLiteral("POST"), kSell, status, reply, "application/json");
        });
        // A backend nobody listens on.
        std::unique_ptr<ApiService> dead;
        if (unreachable) {
            // Shares the fixture's preferences but has a token vault and an address of its own.
            // The token load is awaited before the screen gets the service.
            dead = std::make_unique<ApiService>(s.app.shell.fixture.preferences,
                                                std::make_unique<MemoryTokenVault>(QStringLiteral("token-1")),
                                                QStringLiteral("http://127.0.0.1:9"));
            await(dead->loadToken());
        }
        SalesScreen *screen = s.open(true, false, dead.get());
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Sotish"));
        // A screen with a single view has nothing to switch between, so it has no tab bar and
        // tabBar() is null.
        QVERIFY(!screen->tabBar());
        s.type(input);
        screen->sellButton()->click();
        QTRY_VERIFY(!screen->selling());
        // settle() watches the application's own service and knows nothing of this one, so the
        // failure is awaited through the text it leaves.
        if (dead)
            QTRY_VERIFY(!screen->sellError()->text().isEmpty());
        s.app.settle();
        // Reads as (sent.isEmpty() || unreachable) ? 0 : 1, so a blank code or a dead address
        // records no sale and every other row records exactly one.
        QCOMPARE(s.sales(), sent.isEmpty() || unreachable ? 0 : 1);
        if (!sent.isEmpty() && !unreachable) {
            // The loop would keep the last matching request, but the count above has already shown
            // that there is one. The comparison covers the whole body: an extra key fails it, and
            // so does a code sent as the number 999 instead of the string "999".
            Json body;
            for (const FakeBackend::Request &request : s.app.backend().requests())
                if (request.route == kSell)
                    body = request.json();
            QVERIFY(body == (Json{{"contentId", "c1"}, {"studentShortCode", sent.toStdString()}}));
        }
        if (error.isEmpty()) {
            QVERIFY(s.app.waitSnack(QStringLiteral("Kontent muvaffaqiyatli sotildi ✅")));
            QVERIFY(screen->idInput()->text().isEmpty());
            QVERIFY(!screen->sellError()->isVisible());
        } else {
            if (unreachable)
                QVERIFY2(screen->sellError()->text().startsWith(error),
                         qPrintable(screen->sellError()->text()));
            else
                QCOMPARE(screen->sellError()->text(), error);
            QVERIFY(screen->sellError()->isVisible());
            // The teacher corrects the code and tries again.
            QCOMPARE(screen->idInput()->text(), input);
            // A refusal is told under the input alone, without a snack bar.
            QVERIFY(s.app.snack().isEmpty());
        }
        // The sell-only screen never asks for buyers.
        QCOMPARE(s.buyerLoads(), 0);
        QVERIFY(screen->sellButton()->isEnabled());
    }

    // A new attempt clears the last refusal; while it runs the button takes no second sale.
    void oneSaleAtATime()
    {
        // Shared by the test and the route's handler, so the gate lives as long as either of them
        // holds it.
        auto gate = std::make_shared<ReplyGate>();
        Sales s([gate](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), kSell, heldReply(gate, 200, Json::object()));
        });
        SalesScreen *screen = s.open(true, false);
        // The input is still empty, so this click sends nothing and leaves the refusal that the
        // next attempt has to clear.
        screen->sellButton()->click();
        QCOMPARE(screen->sellError()->text(), QStringLiteral("Xaridor ID sini kiriting"));
        s.type(QStringLiteral("55"));
        screen->sellButton()->click();
        QVERIFY(screen->selling());
        QVERIFY(!screen->sellError()->isVisible());
        QVERIFY(!screen->sellButton()->isEnabled());
        QVERIFY(screen->sellButton()->isBusy());
        // Called directly because a disabled button ignores clicks. This reaches the check inside
        // sell() itself.
        screen->sell();
        // Waits for the first request to arrive. The same count after settle() shows that the
        // extra sell() did not send another one later.
        QTRY_COMPARE(s.sales(), 1);
        gate->open();
        QTRY_VERIFY(!screen->selling());
        s.app.settle();
        QCOMPARE(s.sales(), 1);
    }

    // With both views a sale moves to the buyers, whose spinner shows until the new list arrives.
    void saleWithBothViewsShowsTheBuyers()
    {
        auto gate = std::make_shared<ReplyGate>();
        auto loads = std::make_shared<std::atomic<int>>(0);
        Sales s([gate, loads](FakeBackend &backend) {
            backend.onJson(QStringLiteral("POST"), kSell, 200, Json{{"ok", true}});
            backend.on(QStringLiteral("GET"), kBuyers, [gate, loads](const FakeBackend::Request &) {
                // The load made on opening is number 1 and gets an empty list at once. The load
                // that follows the sale is number 2 and waits at the gate, which keeps the screen
                // in its loading state for the checks below.
                if (++*loads == 1)
                    return FakeBackend::json(200, Json::array());
                gate->wait();
                return FakeBackend::json(200,
                                         Json::array({buyer("Ali Valiyev", "11", "2025-03-05T04:07:00Z")}));
            });
        });
        SalesScreen *screen = s.open(true, true);
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Sotuv bo'limi"));
        QCOMPARE(screen->tabBar()->currentIndex(), 0);
        // The first load has to be over before the sale, or the "loading" checked further down
        // could still be left from it.
        QTRY_COMPARE(screen->buyersState(), QStringLiteral("empty"));
        s.type(QStringLiteral("123456"));
        screen->sellButton()->click();
        QTRY_COMPARE(screen->tabBar()->currentIndex(), 1);
        QVERIFY(screen->idInput()->text().isEmpty());
        QCOMPARE(screen->buyersState(), QStringLiteral("loading"));
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("buyersLoading"))->isVisible());
        QVERIFY(s.app.waitSnack(QStringLiteral("Kontent muvaffaqiyatli sotildi ✅")));
        gate->open();
        QTRY_COMPARE(screen->buyersState(), QStringLiteral("list"));
        QCOMPARE(s.names(), QStringList{"Ali Valiyev"});
        // One load on opening and one after the sale.
        QCOMPARE(s.buyerLoads(), 2);
    }

    // The three modes: title, tabs, body, and whether the buyers are asked for.
    void modes_data()
    {
        QTest::addColumn<bool>("sell");
        QTest::addColumn<bool>("buyers");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("tabs");
        QTest::addColumn<int>("loads");
        // One load although the sell tab is in front: the buyers are asked for on opening, not
        // when their tab is first shown.
        QTest::newRow("both") << true << true << "Sotuv bo'limi" << true << 1;
        QTest::newRow("sell only") << true << false << "Sotish" << false << 0;
        QTest::newRow("buyers only") << false << true << "Sotib olgan xaridorlar" << false << 1;
    }
    void modes()
    {
        QFETCH(bool, sell);
        QFETCH(bool, buyers);
        QFETCH(QString, title);
        QFETCH(bool, tabs);
        QFETCH(int, loads);
        Sales s(
            [](FakeBackend &backend) { backend.onJson(QStringLiteral("GET"), kBuyers, 200, Json::array()); });
        SalesScreen *screen = s.open(sell, buyers);
        // Lets the buyers reply arrive, so the number of loads and the final state can be compared
        // without further waiting.
        s.app.settle();
        QCOMPARE(screen->appBar()->title()->text(), title);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("appBarSubtitle"))->text(),
                 QStringLiteral("📚  Algebra"));
        QCOMPARE(screen->tabBar() != nullptr, tabs);
        if (tabs) {
            QCOMPARE(screen->tabBar()->tabText(0), QStringLiteral("Sotish"));
            QCOMPARE(screen->tabBar()->tabText(1), QStringLiteral("Sotib olgan xaridorlar"));
        }
        QCOMPARE(screen->sellView() && screen->sellView()->isVisible(), sell);
        // A view that the mode leaves out may be null, hence the check before isVisible(). With
        // both views the sell tab is in front, so the buyers view is hidden and the expected
        // value, buyers && !sell, is false.
        QCOMPARE(screen->buyersView() && screen->buyersView()->isVisible(), buyers && !sell);
        QCOMPARE(s.buyerLoads(), loads);
        if (buyers)
            QCOMPARE(screen->buyersState(), QStringLiteral("empty"));
    }

    // Each buyer card: the name or "Noma'lum", "ID: " and the id or nothing, the local sale time,
    // a time that is no date-time as it came, and no time at all (never now) for a sale without one.
    void buyerCards()
    {
        // A POSIX zone string counts westwards, so UZT-5 is five hours ahead of UTC and 04:07Z in
        // the first row shows as 09:07.
        daromad::TimeZone zone("UZT-5");
        // The later rows each break the usual shape: no name and a numeric id, then a null id and
        // time, then a numeric name and no time. Numbers appear as text, so 12 gives "ID: 12" and
        // 7 becomes the name "7", while a null id leaves just "ID: ".
        Json rows =
            Json::array({buyer("<b>Ali</b>", "11", "2025-03-05T04:07:00Z"),
                         Json{{"studentDisplayId", 12}, {"soldAt", "kecha"}},
                         Json{{"studentName", "Vali"}, {"studentDisplayId", nullptr}, {"soldAt", nullptr}},
                         Json{{"studentName", 7}, {"studentDisplayId", "14"}, {"extra", true}}});
        Sales s([&rows](FakeBackend &backend) { backend.onJson(QStringLiteral("GET"), kBuyers, 200, rows); });
        SalesScreen *screen = s.open(false, true);
        QTRY_COMPARE(screen->buyersState(), QStringLiteral("list"));
        QCOMPARE(s.names(), (QStringList{"<b>Ali</b>", "Noma'lum", "Vali", "7"}));
        QStringList ids;
        QStringList times;
        for (QWidget *card : screen->buyersGrid()->cards()) {
            ids << card->findChild<QLabel *>(QStringLiteral("buyerId"))->text();
            times << card->findChild<QLabel *>(QStringLiteral("buyerTime"))->text();
        }
        QCOMPARE(ids, (QStringList{"ID: 11", "ID: 12", "ID: ", "ID: 14"}));
        QCOMPARE(times, (QStringList{"05.03.2025  09:07", "kecha", "", ""}));
        QVERIFY(labelsArePlain(screen));
    }

    // Three columns from a content area 1020 wide, two below, one in a narrow window.
    void buyerColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1280 wide") << 1280 << 3;
        QTest::newRow("1000 wide") << 1000 << 2;
        QTest::newRow("700 wide") << 700 << 1;
    }
    void buyerColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        const Json rows =
            Json::array({buyer("A", "1", ""), buyer("B", "2", ""), buyer("C", "3", ""), buyer("D", "4", "")});
        Sales s([&rows](FakeBackend &backend) { backend.onJson(QStringLiteral("GET"), kBuyers, 200, rows); },
                QSize(width, 800));
        SalesScreen *screen = s.open(false, true);
        QTRY_COMPARE(screen->buyersState(), QStringLiteral("list"));
        QTRY_COMPARE(screen->buyersGrid()->columns(), columns);
        const QList<QWidget *> cards = screen->buyersGrid()->cards();
        QTRY_VERIFY(cards.at(0)->width() > 0);
        // Cards of one row share their y, so the number of different values is the number of rows.
        QSet<int> rowsSeen;
        for (QWidget *card : cards)
            rowsSeen << card->y();
        // Four cards divided by the columns, rounded up: 3 columns give 6 / 3 = 2 rows, 2 columns
        // give 5 / 2 = 2, and 1 column gives 4.
        QCOMPARE(rowsSeen.size(), (4 + columns - 1) / columns);
    }

    // A failed load says "Yuklab bo'lmadi" in the buyers view, with no refresh.
    void failedBuyersLoad()
    {
        Sales s([](FakeBackend &backend) {
            backend.onJson(QStringLiteral("GET"), kBuyers, 500, Json{{"message", "down"}});
        });
        SalesScreen *screen = s.open(false, true);
        QTRY_COMPARE(screen->buyersState(), QStringLiteral("error"));
        QLabel *error = screen->findChild<QLabel *>(QStringLiteral("buyersError"));
        // The text is fixed, and the backend's own "down" does not appear in it.
        QCOMPARE(error->text(), QStringLiteral("Yuklab bo'lmadi"));
        QVERIFY(error->isVisible());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("buyersRefresh"))->isVisible());
    }

    // Of two overlapping loads the one started last is shown, whichever answers last.
    void latestBuyersLoadWins()
    {
        auto gate = std::make_shared<ReplyGate>();
        // Atomic because the handler blocks at the gate while the test goes on, which puts the two
        // on different threads.
        auto loads = std::make_shared<std::atomic<int>>(0);
        Sales s([gate, loads](FakeBackend &backend) {
            backend.on(QStringLiteral("GET"), kBuyers, [gate, loads](const FakeBackend::Request &) {
                if (++*loads == 1) {
                    gate->wait();
                    return FakeBackend::json(200, Json::array({buyer("Eski", "1", "")}));
                }
                return FakeBackend::json(200, Json::array({buyer("Yangi", "2", "")}));
            });
        });
        SalesScreen *screen = s.open(false, true);
        QVERIFY(s.app.backend().waitForRequests(1));
        // The handler must have counted the first load before the second one starts. Otherwise the
        // second could become number 1, and the gate would hold the wrong reply.
        QTRY_COMPARE(*loads, 1);
        screen->loadBuyers();
        QTRY_COMPARE(screen->buyersState(), QStringLiteral("list"));
        QCOMPARE(s.names(), QStringList{"Yangi"});
        gate->open();
        // Waits until the late reply has come in, so the comparison below would see "Eski" if it
        // had replaced the list.
        s.app.settle();
        QCOMPARE(s.names(), QStringList{"Yangi"});
        QCOMPARE(screen->buyersState(), QStringLiteral("list"));
    }

    // A sale or buyers reply that arrives after the screen closed changes nothing.
    void replyAfterClosing()
    {
        auto saleGate = std::make_shared<ReplyGate>();
        auto buyersGate = std::make_shared<ReplyGate>();
        Sales s([saleGate, buyersGate](FakeBackend &backend) {
            // A refusal with a text, which would show under the input if the closed screen still
            // handled the reply.
            backend.on(QStringLiteral("POST"), kSell, heldReply(saleGate, 400, Json{{"message", "kech"}}));
            backend.on(QStringLiteral("GET"), kBuyers,
                       heldReply(buyersGate, 200, Json::array({buyer("Ali", "1", "")})));
        });
        SalesScreen *screen = s.open(true, true);
        // Turns null if the popped screen is deleted. The test accepts a deleted screen as well as
        // one that still exists, and reads the fields only in the second case.
        QPointer<SalesScreen> guard(screen);
        s.type(QStringLiteral("5"));
        screen->sellButton()->click();
        // The sale must be under way before the pop, or there would be no late reply to test.
        QTRY_COMPARE(s.sales(), 1);
        s.app.navigator()->pop();
        saleGate->open();
        buyersGate->open();
        s.app.settle();
        drainEvents();
        QVERIFY(s.app.snack().isEmpty());
        if (guard) {
            QVERIFY(guard->sellError()->text().isEmpty());
            // Still "loading", because the held list with Ali was not applied.
            QCOMPARE(guard->buyersState(), QStringLiteral("loading"));
        }
    }
};

TOVREL_REGISTER_TEST(SalesScreenTest);
#include "sales_screen_test.moc"
