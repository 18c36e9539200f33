/*
 * Checks the list of running live tests and the ways into the monitor of one of them, in a whole
 * application driven by a fake backend and a hand-moved clock. Test rows go in as JSON, become
 * items of the store, and the screen picks from these the ones live at the clock's time. Moving
 * the clock alone changes nothing on screen; a fired tick redraws the list. The boundary and
 * text-form cases call the screen's static functions directly and need no application. The last
 * class reaches the monitor from the library instead of the list.
 */
#include "live_screen_support.h"

#include "library/library_support.h"

#include "screens/courses/active_live_tests_screen.h"
#include "state/jonli_test_state.h"
#include "support/test_main.h"

using namespace live_screens;

namespace {

// One row of the /contents/my answer. The title stands both on the row and inside data, and
// createdAt is the same for each row, so rows differ only in what the caller passes.
Json liveRow(const char *id, const char *title, const char *status, const DateTime &start,
             const DateTime &end, const char *emoji = "🧪")
{
    return {{"id", id},
            {"title", title},
            {"type", "live_test"},
            {"status", status},
            {"data",
             {{"title", title},
              {"emoji", emoji},
              {"startAt", start.toIso8601().toStdString()},
              {"endAt", end.toIso8601().toStdString()},
              {"createdAt", "2025-03-01T08:00:00"}}}};
}

// The application with the list screen pushed over its main screen. The route is registered
// through the constructor's callback, so the rows are there when the application first asks for
// them.
struct ListApp {
    ListApp(Json rows, QSize size = QSize(1280, 800))
        : app(QStringLiteral("token-1"), size, std::nullopt, std::nullopt,
              [rows](FakeBackend &b) { b.onJson("GET", "/contents/my", 200, rows); })
    {
        app.waitForMain();
        // Drafts count here too: the store is expected to hold one item per row, and leaving out
        // what is not live is the screen's work. Pushing only after this gives the first drawing
        // its full data.
        shell::waitUntil(
            [&] { return app.root->storeSet().jonliTest()->items().size() == qsizetype(rows.size()); });
        screen = new ActiveLiveTestsScreen;
        Navigator::app()->push(screen);
        settle(app);
    }
    QStringList titles() const
    {
        QStringList out;
        for (const JonliTest &t : screen->shown())
            out << t.title;
        return out;
    }
    // The card must exist and hold a label named "remaining"; neither is checked here, so ask for
    // a card only when the list is known to show it.
    QString remaining(int card) const
    {
        return screen->cards().at(card)->findChild<QLabel *>(QStringLiteral("remaining"))->text();
    }

    // Members are built in this order and destroyed in reverse, so the clock exists before the
    // application starts and outlives it.
    shell::TestHomeClock clock;
    shell::ShellApp app;
    // Turns null by itself if the screen is destroyed; this struct does not delete it.
    QPointer<ActiveLiveTestsScreen> screen;
};

const DateTime kTen = DateTime::local(2025, 3, 5, 10, 0);

} // namespace

class ActiveLiveTestsTest : public QObject {
    Q_OBJECT

private slots:
    // The window is half open: second 0 and second 3599 are live, second 3600 is not. Inside the
    // window only the published status counts, which the last three rows show at 60 seconds.
    void liveNowBoundaries_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("secondsFromStart");
        QTest::addColumn<bool>("live");
        // The window is 10:00 to 11:00.
        QTest::newRow("published, at the start") << "published" << 0 << true;
        QTest::newRow("published, a second before") << "published" << -1 << false;
        QTest::newRow("published, at the end") << "published" << 3600 << false;
        QTest::newRow("published, a second before the end") << "published" << 3599 << true;
        QTest::newRow("draft inside") << "draft" << 60 << false;
        QTest::newRow("scheduled inside") << "scheduled" << 60 << false;
        QTest::newRow("archived inside") << "archived" << 60 << false;
    }
    void liveNowBoundaries()
    {
        QFETCH(QString, status);
        QFETCH(int, secondsFromStart);
        QFETCH(bool, live);
        JonliTest test;
        test.status = status;
        test.startAt = kTen;
        test.endAt = kTen.plus(std::chrono::hours(1));
        QCOMPARE(ActiveLiveTestsScreen::isLiveNow(test, kTen.plus(std::chrono::seconds(secondsFromStart))),
                 live);
        // The same instant written in UTC compares alike.
        QCOMPARE(
            ActiveLiveTestsScreen::isLiveNow(test, kTen.plus(std::chrono::seconds(secondsFromStart)).toUtc()),
            live);
    }

    // Under an hour the form is mm:ss, from an hour on h:mm:ss with unpadded hours that do not
    // roll over into days. Fractions are cut, not rounded: 245900 ms is 245 s, so 04:05. A
    // negative rest reads as zero.
    void remainingTimeForms_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("2 h 3 min 4 s") << qint64((2 * 3600 + 3 * 60 + 4) * 1000) << "2:03:04";
        QTest::newRow("59 s") << qint64(59'000) << "00:59";
        QTest::newRow("4 min 5.9 s") << qint64(245'900) << "04:05";
        QTest::newRow("exactly an hour") << qint64(3'600'000) << "1:00:00";
        QTest::newRow("27 hours") << qint64(27LL * 3'600'000) << "27:00:00";
        QTest::newRow("negative") << qint64(-5000) << "00:00";
    }
    void remainingTimeForms()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(ActiveLiveTestsScreen::fmtRemaining(std::chrono::milliseconds(milliseconds)), text);
    }

    // Expected widths follow from 32 pixels of side space and gaps of 12. For 1000: (1000 - 32 -
    // 12) / 2 = 478. For 1112: (1112 - 32 - 24) / 3 = 352. At 1600 the content stops at 1100, so
    // (1100 - 24) / 3 gives 358 after cutting.
    void columnsByWidth_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cardWidth");
        QTest::newRow("1000 wide: two of 478") << 1000 << 2 << 478;
        QTest::newRow("1112 wide: three") << 1112 << 3 << 352;
        QTest::newRow("1600 wide: content stays 1100") << 1600 << 3 << 358;
        QTest::newRow("720 wide: one of 688") << 720 << 1 << 688;
        QTest::newRow("700 wide: the narrow list") << 700 << 1 << 668;
    }
    // Four running tests are one more than the widest row holds, so the cards wrap in each case.
    // In the gap check, QRect::right() is left + width - 1, hence the extra 1 taken off.
    void columnsByWidth()
    {
        QFETCH(int, window);
        QFETCH(int, columns);
        QFETCH(int, cardWidth);
        Json rows = Json::array();
        for (const char *id : {"a", "b", "c", "d"})
            rows.push_back(liveRow(id, id, "published", kTen.plus(std::chrono::minutes(-5)),
                                   kTen.plus(std::chrono::minutes(30))));
        ListApp list(rows, QSize(window, 800));
        QCOMPARE(list.screen->columns(), columns);
        QCOMPARE(list.screen->cards().size(), 4);
        // The layout may still be settling after the push, so the width is waited for, with one
        // pixel allowed for rounding.
        QVERIFY(shell::waitUntil(
            [&] { return std::abs(list.screen->cards().first()->width() - cardWidth) <= 1; }, 2000));
        // Cards of one row share their top; the gap between columns is 12 on a wide window.
        if (columns > 1)
            QVERIFY(std::abs(list.screen->cards()[1]->x() - list.screen->cards()[0]->geometry().right() - 1 -
                             12) <= 1);
    }

    void listFollowsTheClockOnItsTick()
    {
        // Seen from 10:00, the first test runs 10:01 to 11:00, the second 9:30 to 10:00:59, and
        // the draft spans the moment but must stay hidden throughout.
        const Json rows =
            Json::array({liveRow("soon", "Keyingi", "published", kTen.plus(std::chrono::minutes(1)),
                                 kTen.plus(std::chrono::hours(1))),
                         liveRow("now", "Hozirgi", "published", kTen.plus(std::chrono::minutes(-30)),
                                 kTen.plus(std::chrono::seconds(59)), ""),
                         liveRow("draft", "Qoralama", "draft", kTen.plus(std::chrono::minutes(-30)),
                                 kTen.plus(std::chrono::hours(1)))});
        ListApp list(rows);
        QCOMPARE(list.titles(), QStringList({"Hozirgi"}));
        QCOMPARE(list.remaining(0), QStringLiteral("Tugash: 00:59"));
        QCOMPARE(list.screen->cards()
                     .at(0)
                     ->findChild<QLabel *>(QStringLiteral("liveTitle"))
                     ->property("fullText"),
                 QVariant(QStringLiteral("Hozirgi")));
        // An empty emoji shows the target.
        bool target = false;
        // The emoji's label is not looked up by name, so the card's labels are searched for the
        // sign.
        for (QLabel *label : list.screen->cards().at(0)->findChildren<QLabel *>())
            target = target || label->text() == QStringLiteral("🎯");
        QVERIFY(target);
        // Until the tick the card keeps the time of the last redraw.
        list.clock.time = kTen.plus(std::chrono::seconds(70));
        QCOMPARE(list.remaining(0), QStringLiteral("Tugash: 00:59"));
        // At 10:01:10 the second test is 11 seconds past its end and the first has 11:00:00 -
        // 10:01:10 = 58:50 left.
        list.clock.fire(ActiveLiveTestsScreen::kRefreshMs);
        // The running test ended and the next one began: the list swaps them, in store order.
        QCOMPARE(list.titles(), QStringList({"Keyingi"}));
        QCOMPARE(list.remaining(0), QStringLiteral("Tugash: 58:50"));
        list.clock.time = kTen.plus(std::chrono::hours(2));
        list.clock.fire(ActiveLiveTestsScreen::kRefreshMs);
        QVERIFY(list.screen->showsEmpty());
        // Hidden labels keep their text, so only visible ones are gathered; otherwise the empty
        // message could be found without being shown.
        const QStringList texts = [&] {
            QStringList out;
            for (QLabel *label : list.screen->findChildren<QLabel *>())
                if (label->isVisible())
                    out << label->text();
            return out;
        }();
        // Joined text matches the heading even as part of a longer label, while the list lookup
        // after it needs a label with exactly the hint's text.
        QVERIFY(texts.join('\n').contains(QStringLiteral("Hozirda faol jonli test yo'q")));
        QVERIFY(texts.contains(QStringLiteral("Test boshlangach shu yerda ko'rinadi")));
    }

    void tapOpensTheMonitorAndTheListGoesOn()
    {
        const Json rows =
            Json::array({liveRow("j1", "Haftalik", "published", kTen.plus(std::chrono::minutes(-1)),
                                 kTen.plus(std::chrono::hours(1)))});
        ListApp list(rows);
        // Both routes are set before the click because opening the monitor starts its loading: the
        // first turns test id j1 into session ls9, the second is asked with that session id.
        list.app.fixture.backend.onJson("GET", "/live-session/content/j1", 200,
                                        {{"id", "ls9"}, {"status", "active"}});
        list.app.fixture.backend.onJson("GET", "/live-session/ls9/monitor", 200, Json::object());
        // The cast is unchecked and relies on the cards being buttons. The next line reads the top
        // screen without waiting, so the click has to push the monitor at once.
        static_cast<QAbstractButton *>(list.screen->cards().at(0))->click();
        auto *monitor = qobject_cast<LiveMonitoringScreen *>(Navigator::app()->top());
        QVERIFY(monitor);
        QCOMPARE(monitor->test.id, QStringLiteral("j1"));
        QVERIFY(shell::waitUntil([&] { return !monitor->isLoading(); }));
        QVERIFY(monitor->model().sessionId == std::optional<QString>(QStringLiteral("ls9")));
        Navigator::app()->pop();
        QVERIFY(shell::waitUntil([&] { return Navigator::app()->top() == list.screen; }));
        // Back on the list, the tick must still reach it: at 13:00 the test that ended at 11:00
        // has to be gone.
        list.clock.time = kTen.plus(std::chrono::hours(3));
        list.clock.fire(ActiveLiveTestsScreen::kRefreshMs);
        QVERIFY(list.screen->showsEmpty());
    }
};

TOVREL_REGISTER_TEST(ActiveLiveTestsTest);

// The contents library's monitor button and the home badge open these screens.
class LiveScreensOpenedTest : public QObject {
    Q_OBJECT

private slots:
    // Same path as from the list, but starting at a library card and with a session that is still
    // waiting. The id and title checks show that the tapped card's test was handed over, and ls7
    // that the session was found through it.
    void libraryMonitorButtonOpensTheTestsMonitor()
    {
        library_test::LibraryApp lib(nlohmann::ordered_json::array(
            {content_rows::jonli("j1", "Haftalik jonli test", library_test::st("published"))}));
        lib.backend().onJson("GET", "/live-session/content/j1", 200, {{"id", "ls7"}, {"status", "waiting"}});
        lib.backend().onJson("GET", "/live-session/ls7/monitor", 200, nlohmann::ordered_json::object());
        // The card is looked up by id afterwards, so its category has to be selected and the
        // requests settled first.
        lib.screen->selectCategory(library::Cat::jonli);
        lib.settle();
        QWidget *button = lib.card(QStringLiteral("j1"))->monitorButton();
        QVERIFY(button);
        // A real mouse event at the button's centre, unlike click(), passes through the widget's
        // own event handling. The monitor is then waited for rather than expected at once.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QVERIFY(
            shell::waitUntil([] { return qobject_cast<LiveMonitoringScreen *>(Navigator::app()->top()); }));
        auto *monitor = qobject_cast<LiveMonitoringScreen *>(Navigator::app()->top());
        QCOMPARE(monitor->test.id, QStringLiteral("j1"));
        QCOMPARE(monitor->test.title, QStringLiteral("Haftalik jonli test"));
        QVERIFY(shell::waitUntil([&] { return !monitor->isLoading(); }));
        QVERIFY(monitor->model().sessionId == std::optional<QString>(QStringLiteral("ls7")));
    }
};

// Both classes carry Q_OBJECT inside a source file, so the moc output has to be included at the
// end, after their definitions.
TOVREL_REGISTER_TEST(LiveScreensOpenedTest);
#include "active_live_tests_test.moc"
