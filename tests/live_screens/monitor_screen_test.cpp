/*
 * Drives the live monitoring screen against a scripted backend and a clock set by hand, then
 * compares what it shows and which requests it sent. A typical test gives its routes to a
 * MonitorApp, opens the screen, feeds it channel events or clicks, and reads the result back as
 * strings, counts and layers. Events reach the model first and the lists follow when the event
 * loop turns, so a check on late work waits or settles before it compares. Replies that must
 * overlap a second action are delayed or held behind a ReplyGate.
 */
#include "live_screen_support.h"

#include "support/held_reply.h"
#include "support/test_main.h"
#include "widgets/bottom_sheet.h"
#include "widgets/form_controls.h"

#include <QTabBar>
#include <limits>

#include <atomic>
#include <tuple>

using namespace live_screens;
using live_monitor::ParticipantCard;

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and builds a new MonitorApp each time, so rows share
// no screen state.
class LiveMonitoringScreenTest : public QObject {
    Q_OBJECT

private slots:
    // The start banner needs both the triggered mode and the waiting status: either one alone, as
    // in "triggered, active" or "open, waiting", shows none. The end action goes away with the
    // ended status.
    void bannersFollowModeAndStatus_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("startBanner");
        QTest::addColumn<bool>("endedBanner");
        QTest::addColumn<bool>("endAction");
        QTest::newRow("triggered, waiting") << "triggered"
                                            << "waiting" << true << false << true;
        QTest::newRow("triggered, no status reads as waiting") << "triggered"
                                                               << "" << true << false << true;
        QTest::newRow("triggered, active") << "triggered"
                                           << "active" << false << false << true;
        QTest::newRow("open, waiting") << "open"
                                       << "waiting" << false << false << true;
        QTest::newRow("found already ended") << "triggered"
                                             << "ended" << false << true << false;
        // A status the screen does not know shows neither banner, yet the session must still be
        // possible to end.
        QTest::newRow("unknown status keeps the end action") << "triggered"
                                                             << "paused" << false << false << true;
    }
    void bannersFollowModeAndStatus()
    {
        QFETCH(QString, mode);
        QFETCH(QString, found);
        QFETCH(bool, startBanner);
        QFETCH(bool, endedBanner);
        QFETCH(bool, endAction);
        // An empty column stands for no status at all, so it is passed on as a null pointer and
        // not as an empty text. The string is a local declared before the app because the routes
        // get a bare pointer into it.
        const std::string status = found.toStdString();
        MonitorApp m([&](FakeBackend &b) { sessionRoutes(b, status.empty() ? nullptr : status.c_str()); });
        m.open(liveTest(mode));
        QCOMPARE(m.screen->showsStartBanner(), startBanner);
        QCOMPARE(m.screen->showsEndedBanner(), endedBanner);
        QCOMPARE(m.screen->endAction() != nullptr, endAction);
        // A found session is followed, never replaced by a new one.
        QCOMPARE(m.count("POST", "/live-session"), 0);
        // The channel's word changes the banner as the start flow does.
        m.event("test_started", nullptr);
        QVERIFY(!m.screen->showsStartBanner());
        // The end event must bring the banner and take the action away in every row, whatever
        // status the session was found with.
        m.event("session_ended", nullptr);
        QVERIFY(m.screen->showsEndedBanner());
        QVERIFY(!m.screen->endAction());
    }

    void statsBarShowsTheBackendsCountsOnly()
    {
        // Three working pupils in the table, yet the chips say what the counts say.
        const Json monitor = {
            {"participants", Json::array({pupil("a", "active"), pupil("b", "active"), pupil("c", "ready")})},
            {"counts", {{"ready", 4}, {"active", 7}, {"submitted", 1}}}};
        MonitorApp m([&](FakeBackend &b) { sessionRoutes(b, "active", monitor); });
        m.open();
        // The chips read ready, active, submitted, joined. The record names no joined count, so
        // the last one shows 0, while active shows 7 although the table holds two active pupils.
        QCOMPARE(m.screen->statCounts(), QStringList({"4", "7", "1", "0"}));
        // Counts replace each other whole: what a record leaves out reads 0.
        m.event("overview_updated", {{"joined", 12}, {"submitted", 2.9}});
        // Ready and active fall from 4 and 7 to 0 because this record does not name them. The 2.9
        // is cut to 2, not rounded to 3.
        QCOMPARE(m.screen->statCounts(), QStringList({"0", "0", "2", "12"}));
        // Upserts never count by themselves.
        m.event("student_ready", pupil("z", "ready"));
        QCOMPARE(m.screen->statCounts(), QStringList({"0", "0", "2", "12"}));
    }

    // Follows one press from the busy button to the dropped banner and the new status in the
    // model, with a second press in between that must not reach the backend.
    void startFlowSendsTheStepAndDropsTheBanner()
    {
        MonitorApp m([](FakeBackend &b) {
            sessionRoutes(b);
            b.on("POST", "/live-session/ls1/start", [](const FakeBackend::Request &) {
                FakeBackend::Response r = FakeBackend::json(200, {{"status", "active"}});
                // The 400 ms delay keeps the request running while the busy state is read and the
                // second click is made. With an instant reply the banner could be gone before
                // either.
                r.delayMs = 400;
                return r;
            });
        });
        m.open();
        QVERIFY(m.screen->showsStartBanner());
        m.screen->startButton()->click();
        // Read straight after the click with no turn of the event loop, so the button has to
        // become busy within the click itself.
        QVERIFY(m.screen->startButton()->isBusy());
        // While it runs the banner takes no second press.
        m.screen->startButton()->click();
        QVERIFY(shell::waitUntil([&] { return !m.screen->showsStartBanner(); }));
        QCOMPARE(m.count("POST", "/live-session/ls1/start"), 1);
        const auto requests = m.backend().requests();
        // The start request carries an empty JSON object as its body, which is not the same as
        // having no body.
        for (const FakeBackend::Request &r : requests)
            if (r.route == QLatin1String("/live-session/ls1/start"))
                QCOMPARE(r.body, QByteArray("{}"));
        QCOMPARE(m.model().sessionStatus.value(), QStringLiteral("active"));
    }

    // A refused start must leave everything as before the press: the banner stands, the button can
    // be pressed again and the model still says waiting. The snack joins the HTTP status and the
    // backend's message.
    void startFailureShowsItsTextAndKeepsTheBanner()
    {
        MonitorApp m([](FakeBackend &b) {
            sessionRoutes(b);
            b.onJson("POST", "/live-session/ls1/start", 409, {{"message", "Sessiya allaqachon boshlangan"}});
        });
        m.open();
        m.screen->startButton()->click();
        QVERIFY(shell::waitUntil([&] { return !m.snack().isEmpty(); }));
        QCOMPARE(m.snack(), QStringLiteral("ApiException(409): Sessiya allaqachon boshlangan"));
        QVERIFY(m.screen->showsStartBanner());
        QVERIFY(!m.screen->startButton()->isBusy());
        QCOMPARE(m.model().sessionStatus.value(), QStringLiteral("waiting"));
    }

    // The answer column is the text of the dialog button to press, and an empty one closes the
    // dialog by its scrim. The requests column is the number of end requests expected on the
    // backend.
    void endDialogPaths_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("endStatus");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QString>("snack");
        QTest::newRow("cancel") << "Bekor qilish" << 200 << 0 << false << "";
        QTest::newRow("dismissed on the scrim") << "" << 200 << 0 << false << "";
        QTest::newRow("confirmed") << "Yakunlash" << 200 << 1 << true << "";
        // A refusal still costs one request, but the session goes on: no ended banner, the end
        // action stays, and the snack carries the reason.
        QTest::newRow("confirmed, refused")
            << "Yakunlash" << 500 << 1 << false << "ApiException(500): Xatolik";
    }
    void endDialogPaths()
    {
        QFETCH(QString, answer);
        QFETCH(int, endStatus);
        QFETCH(int, requests);
        QFETCH(bool, ended);
        QFETCH(QString, snack);
        MonitorApp m([&](FakeBackend &b) {
            sessionRoutes(b, "active");
            // The body follows the status: 200 confirms the ended session, while 500 carries the
            // message that the last row expects in the snack.
            b.onJson("POST", "/live-session/ls1/end", endStatus,
                     endStatus == 200 ? Json{{"status", "ended"}} : Json{{"message", "Xatolik"}});
        });
        m.open();
        m.answerEndDialog(answer);
        // Waiting makes sense just for the rows that expect a request, since a wait for a count of
        // 0 would succeed at once. Those rows rely on the settle that follows to let a stray
        // request show up.
        if (requests)
            QVERIFY(shell::waitUntil([&] { return m.count("POST", "/live-session/ls1/end") == requests; }));
        settle(m.app);
        QCOMPARE(m.count("POST", "/live-session/ls1/end"), requests);
        QCOMPARE(m.screen->showsEndedBanner(), ended);
        QCOMPARE(m.screen->endAction() == nullptr, ended);
        // The error text may come a little after the reply, so it is waited for. The other rows
        // must have no snack once the app has settled.
        if (!snack.isEmpty())
            QVERIFY(shell::waitUntil([&] { return m.snack() == snack; }));
        else
            QCOMPARE(m.snack(), QString());
    }

    // Confirming the end dialog without a session id must not send a request with an empty or
    // made-up id in its route.
    void endWithoutASessionSendsNothing()
    {
        // Neither find nor create succeeds: the error stands where the tabs were.
        MonitorApp m([](FakeBackend &b) {
            b.onJson("GET", "/live-session/content/jt1", 404, {{"message", "Topilmadi"}});
            b.onJson("POST", "/live-session", 403, {{"message", "Ruxsat yo'q"}});
        });
        m.open();
        // The 404 of the lookup leads on to the create request, and the error shown is that of the
        // create, 403, not of the lookup.
        QCOMPARE(m.screen->errorText(), QStringLiteral("ApiException(403): Ruxsat yo'q"));
        QCOMPARE(m.count("POST", "/live-session"), 1);
        m.answerEndDialog(QStringLiteral("Yakunlash"));
        settle(m.app);
        QCOMPARE(m.count("POST", "/live-session/ls1/end"), 0);
        // The count above covers just the id ls1. This pass over the recorded requests also
        // catches an end request sent for any other id.
        for (const FakeBackend::Request &r : m.backend().requests())
            QVERIFY2(!r.route.endsWith(QLatin1String("/end")), qPrintable(r.route));
    }

    void secondConfirmWhileEndingSendsNothing()
    {
        // The gate holds the end reply until open() is called, so the second confirmation is sure
        // to fall inside the first request.
        auto held = std::make_shared<ReplyGate>();
        MonitorApp m([&](FakeBackend &b) {
            sessionRoutes(b, "active");
            b.on("POST", "/live-session/ls1/end", heldReply(held, 200, {{"status", "ended"}}));
        });
        m.open();
        m.answerEndDialog(QStringLiteral("Yakunlash"));
        // The action stays and its dialog opens again while the first request runs.
        QVERIFY(m.screen->endAction());
        m.answerEndDialog(QStringLiteral("Yakunlash"));
        // Released after both confirmations. If the second had sent a request of its own, the
        // count below would be 2.
        held->open();
        QVERIFY(shell::waitUntil([&] { return m.screen->showsEndedBanner(); }));
        settle(m.app);
        QCOMPARE(m.count("POST", "/live-session/ls1/end"), 1);
    }

    // Follows one set of pupils through the three tabs: the empty texts first, then a snapshot,
    // then single events that move pupils between the lists, and last a leaderboard.
    void tabsListTheirPupilsInOrder()
    {
        MonitorApp m([](FakeBackend &b) { sessionRoutes(b, "active"); });
        // With 2 as the second argument the leaderboard rows below carry a "ball" part. With 0, as
        // in leaderboardWithoutPointsHasNoBallLine, they have none.
        m.open(liveTest(QStringLiteral("open"), 2));
        QCOMPARE(m.screen->emptyText(LiveMonitoringScreen::Monitoring),
                 QStringLiteral("Hali hech kim test ishlamayapti"));
        QCOMPARE(m.screen->emptyText(LiveMonitoringScreen::Tayyor),
                 QStringLiteral("Hali hech kim tayyor emasligini bildirmagan"));
        QCOMPARE(m.screen->emptyText(LiveMonitoringScreen::Reyting), QStringLiteral("Hali ma'lumot yo'q"));
        QCOMPARE(m.screen->tabBar()->tabText(0), QStringLiteral("Monitoring"));
        QCOMPARE(m.screen->tabBar()->currentIndex(), 0);

        Json ready = pupil("r1", "ready");
        ready["readyAt"] = "2025-03-01T04:05:06Z";
        // This is 04:05:07 in UTC, one second after r1, yet the row must show 09:05:07. The clock
        // part is shown as written, with no change of time zone, so the result does not depend on
        // the machine's own zone.
        Json offset = pupil("r2", "ready");
        offset["readyAt"] = "2025-03-01T09:05:07+05:00";
        // A time that cannot be read must not drop the pupil: r3 stays in the list with the name
        // alone.
        Json unreadable = pupil("r3", "ready");
        unreadable["readyAt"] = "yesterday";
        // The two numbers after a status are right answers and seconds. The submitted and paused
        // pupils have 9 right answers, more than anyone else, so they would head the Monitoring
        // tab if their status did not keep them out.
        m.event(
            "snapshot",
            {{"participants",
              Json::array({ready, pupil("slow", "active", 5, 120), pupil("fast", "rejoined", 5, 90), offset,
                           pupil("gone", "left", 1, 10), pupil("done", "submitted", 9),
                           pupil("net", "disconnected", 6, 300), unreadable, pupil("odd", "paused", 9)})}});
        // Most right answers first; of two with five, the faster one is higher.
        QCOMPARE(m.cardIds(), QStringList({"net", "fast", "slow", "gone"}));
        QCOMPARE(m.screen->readyRows(), QStringList({"Pupil r1 04:05:06", "Pupil r2 09:05:07", "Pupil r3"}));
        // A pupil who hands in leaves the Monitoring tab; a new working pupil joins it in place.
        m.event("student_finished", pupil("net", "submitted", 6, 300));
        m.event("answer_submitted", pupil("new", "active", 5, 100));
        // The new pupil has 5 right answers in 100 seconds and so lands between fast with 90 and
        // slow with 120, although the record came last.
        QCOMPARE(m.cardIds(), QStringList({"fast", "new", "slow", "gone"}));
        // Positions may lag behind the order of the cards, so they are polled. Card i belongs at
        // 12 + i * kSlot, which puts the first at 12 and the third at 12 + 2 * kSlot.
        QVERIFY(shell::waitUntil([&] {
            const auto cards = m.screen->cards();
            for (int i = 0; i < cards.size(); ++i)
                if (cards[i]->y() != 12 + i * ParticipantCard::kSlot)
                    return false;
            return true;
        }));
        // The status alone moves r1 out of the Tayyor tab, even with no right answers and no time
        // spent.
        m.event("student_status_changed", pupil("r1", "active", 0, 0));
        QCOMPARE(m.screen->readyRows(), QStringList({"Pupil r2 09:05:07", "Pupil r3"}));
        // An empty string means that the tab shows cards and its placeholder is gone.
        QCOMPARE(m.screen->emptyText(LiveMonitoringScreen::Monitoring), QString());

        // These values exercise the formats of one row: 187 seconds become 3:07, 83.4 percent
        // becomes 83%, and the score keeps one decimal as 12.5.
        Json first = pupil("a", "submitted", 12, 187);
        first["scorePercent"] = 83.4;
        first["totalScore"] = 12.5;
        m.event("leaderboard_updated",
                Json::array({first, pupil("b", "active", 4, 59), pupil("c", "active", 3, 3600),
                             pupil("d", "active", 1, 5)}));
        const QStringList rows = m.screen->leaderboardRows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(
            rows[0],
            QStringLiteral("🥇 | Pupil a | ✅ Topshirdi | 12.5 ball | 12 to'g'ri  •  83% | 3:07 vaqt"));
        QVERIFY(rows[1].startsWith(QStringLiteral("🥈 | Pupil b | ⏳ Davomda")));
        // Minutes do not roll over into hours: 3600 seconds read 60:00, not 1:00:00.
        QVERIFY(rows[2].endsWith(QStringLiteral("| 60:00 vaqt")));
        // From the fourth place on, a number with a dot takes the place of the medal. The seconds
        // are padded to two digits, so 5 seconds read 0:05.
        QCOMPARE(rows[3],
                 QStringLiteral("4. | Pupil d | ⏳ Davomda | 0.0 ball | 1 to'g'ri  •  0% | 0:05 vaqt"));
    }

    // A whole class answering in one read is shown by one rebuild of the lists once the loop
    // turns, not by a rebuild per event, which held the window for seconds with 300 pupils.
    void aBurstOfEventsIsShownByOneRebuild()
    {
        MonitorApp m([](FakeBackend &b) { sessionRoutes(b, "active"); });
        m.open(liveTest(QStringLiteral("open"), 0));
        Json board = Json::array();
        // The events go straight into the model and the event loop does not turn between them. The
        // board grows by one record each time, so the 300 leaderboard events carry 300 * 301 / 2 =
        // 45,150 records in all, which is what a rebuild per event would have to show.
        for (int i = 0; i < 300; ++i) {
            const std::string id = "p" + std::to_string(i);
            // Right answers repeat from 0 to 6, so many pupils tie and the time, 10 + i, has to
            // order them. For example, p7 and p14 both have 0 right answers, with 17 and 24
            // seconds.
            const Json record = pupil(id.c_str(), "active", i % 7, 10 + i, i % 7);
            m.model().handleEvent(QStringLiteral("answer_submitted"), record);
            board.push_back(record);
            m.model().handleEvent(QStringLiteral("leaderboard_updated"), board);
        }
        // Both lists are still empty after 600 events, which shows that handling an event leaves
        // the rebuilding for later.
        QVERIFY(m.cardIds().isEmpty());
        QVERIFY(m.screen->leaderboardRows().isEmpty());
        // The first turn of the loop since the burst, and so the first chance for the pending
        // rebuild to run.
        MonitorApp::settle();
        m.built();
        QCOMPARE(m.cardIds().size(), 300);
        QCOMPARE(m.screen->leaderboardRows().size(), 300);
    }

    // A test that gives no points must not show a score of 0.0 on the leaderboard, so the whole
    // part is left out of each row.
    void leaderboardWithoutPointsHasNoBallLine()
    {
        MonitorApp m([](FakeBackend &b) { sessionRoutes(b, "active"); });
        m.open(liveTest(QStringLiteral("open"), 0));
        m.event("leaderboard_updated",
                Json::array({pupil("a", "active", 2, 30), pupil("b", "active", 1, 30)}));
        for (const QString &row : m.screen->leaderboardRows())
            QVERIFY2(!row.contains(QStringLiteral(" ball")), qPrintable(row));
        // A leaderboard payload that is not a list leaves it as it was.
        m.event("leaderboard_updated", {{"a", 1}});
        // An object came where a list belongs. It is ignored, so the two earlier rows stay and the
        // board is not emptied.
        QCOMPARE(m.screen->leaderboardRows().size(), 2);
    }

    // Every row starts from a record of 65 seconds, which is 1:05. Active and rejoined pupils
    // count on from there, while disconnected and left pupils keep the backend's figure through
    // both ticks.
    void cardClockRunsOnlyForWorkingPupils_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("atOnce");
        QTest::addColumn<QString>("after10s");
        QTest::addColumn<QString>("after11s");
        QTest::newRow("active") << "active"
                                << "1:05"
                                << "1:15"
                                << "1:16";
        QTest::newRow("rejoined") << "rejoined"
                                  << "1:05"
                                  << "1:15"
                                  << "1:16";
        QTest::newRow("disconnected") << "disconnected"
                                      << "1:05"
                                      << "1:05"
                                      << "1:05";
        QTest::newRow("left") << "left"
                              << "1:05"
                              << "1:05"
                              << "1:05";
    }
    void cardClockRunsOnlyForWorkingPupils()
    {
        QFETCH(QString, status);
        QFETCH(QString, atOnce);
        QFETCH(QString, after10s);
        QFETCH(QString, after11s);
        MonitorApp m([](FakeBackend &b) { sessionRoutes(b, "active"); });
        m.open();
        // Later times are set relative to this one, so the test does not depend on where the clock
        // starts.
        const DateTime start = m.clock.time;
        m.event("answer_submitted", pupil("p", status.toUtf8().constData(), 3, 65));
        QCOMPARE(m.card("p")->timeText(), atOnce);
        // The time moves only on the monitor's tick.
        m.clock.time = start.plus(std::chrono::milliseconds(10'900));
        // Almost 11 seconds have gone by on the clock, but no tick has fired, so the card must
        // still show its first figure.
        QCOMPARE(m.card("p")->timeText(), atOnce);
        m.clock.fire(LiveMonitoringScreen::kTickMs);
        // Part seconds are cut off: 65 + 10.9 is 75.9, which reads 1:15 and not 1:16.
        QCOMPARE(m.card("p")->timeText(), after10s);
        m.clock.time = start.plus(std::chrono::seconds(11));
        m.clock.fire(LiveMonitoringScreen::kTickMs);
        // Now 11 whole seconds have passed since the record, and 65 + 11 = 76 reads 1:16. The
        // elapsed time is measured from the arrival, so the 0.9 seconds cut off at the tick before
        // are not lost.
        QCOMPARE(m.card("p")->timeText(), after11s);
        // The counter goes up once per fired tick, and the event and the clock changes in between
        // leave it alone.
        QCOMPARE(m.screen->tick().value(), 2);
        // A new record starts again from the backend's figure.
        m.event("answer_submitted", pupil("p", status.toUtf8().constData(), 4, 100));
        // 100 seconds read 1:40. The 11 seconds that ran since the earlier record must not be
        // added, or a working pupil would show 1:51.
        QCOMPARE(m.card("p")->timeText(), QStringLiteral("1:40"));
    }

    // A record that comes between two ticks shows its own time at once and runs from its arrival,
    // whenever the last tick was.
    void aRecordBetweenTicksCountsFromItsArrival_data()
    {
        // Both times are milliseconds from the same start. The time expected is 65 seconds plus
        // the whole seconds between arrival and tick, so "just after a tick" gives 10,900 - 700 =
        // 10,200 ms, hence 10 seconds and 1:15.
        QTest::addColumn<int>("arrivesMs");
        QTest::addColumn<int>("tickMs");
        QTest::addColumn<QString>("afterTick");
        QTest::newRow("on a tick") << 0 << 10'000 << "1:15";
        QTest::newRow("just after a tick") << 700 << 10'900 << "1:15";
        // One second passes between arrival and tick, hence 1:06. Counting from the earlier tick
        // at 0 would give 6 seconds and 1:11.
        QTest::newRow("seconds after a tick") << 5'000 << 6'000 << "1:06";
        // Just 1 ms passes between arrival and tick, so the time stays at 1:05. Counting one
        // second per tick would wrongly give 1:06.
        QTest::newRow("just before the next tick") << 999 << 1'000 << "1:05";
    }
    void aRecordBetweenTicksCountsFromItsArrival()
    {
        QFETCH(int, arrivesMs);
        QFETCH(int, tickMs);
        QFETCH(QString, afterTick);
        MonitorApp m([](FakeBackend &b) { sessionRoutes(b, "active"); });
        m.open();
        const DateTime start = m.clock.time;
        // Fires a tick at the start so that there is a known last tick before the record arrives.
        m.clock.fire(LiveMonitoringScreen::kTickMs);
        m.clock.time = start.plus(std::chrono::milliseconds(arrivesMs));
        m.event("answer_submitted", pupil("p", "active", 3, 65));
        QCOMPARE(m.card("p")->timeText(), QStringLiteral("1:05"));
        m.clock.time = start.plus(std::chrono::milliseconds(tickMs));
        m.clock.fire(LiveMonitoringScreen::kTickMs);
        QCOMPARE(m.card("p")->timeText(), afterTick);
    }

    // The fill is right answers divided by answered ones, held between 0 and 1: 3 of 4 gives 0.75,
    // 5 of 2 would be 2.5 and stops at 1, and -1 of 3 stops at 0. Nothing answered gives 0 instead
    // of a division by zero.
    void cardShowsItsRecord_data()
    {
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("correct");
        QTest::addColumn<double>("fill");
        QTest::newRow("nothing answered") << 0 << 0 << 0.0;
        QTest::newRow("three of four") << 4 << 3 << 0.75;
        QTest::newRow("more right than answered") << 2 << 5 << 1.0;
        QTest::newRow("negative right answers") << 3 << -1 << 0.0;
    }
    void cardShowsItsRecord()
    {
        QFETCH(int, answered);
        QFETCH(int, correct);
        QFETCH(double, fill);
        MonitorApp m([](FakeBackend &b) { sessionRoutes(b, "active"); });
        m.open();
        Json record = pupil("p", "rejoined", correct, 125, answered);
        record["currentQuestion"] = 2.9;
        record["wrongAnswers"] = 1;
        record["totalScore"] = 2.46;
        record["scorePercent"] = 66.6;
        // Rank 0 is a value like any other and shows as #0. A record without the field, further
        // down, shows no rank at all.
        record["rank"] = 0;
        m.event("answer_submitted", record);
        // The pointer is used again after the second record, so an update has to change the
        // existing card and not put a new one in its place.
        ParticipantCard *card = m.card("p");
        QVERIFY(card);
        QCOMPARE(card->progress(), fill);
        // The right answers are shown as sent, even -1, though the bar is limited. A score of 2.46
        // is rounded to 2.5, and 125 seconds read 2:05.
        QCOMPARE(card->cellValues(),
                 QStringList({"3", QString::number(correct), "1", "2.5", QStringLiteral("2:05")}));
        QCOMPARE(card->statusText(), QStringLiteral("🔵 Qayta kirdi"));
        QVERIFY(card->rankText() == std::optional<QString>(QStringLiteral("#0")));
        QCOMPARE(card->accessibleName(), QStringLiteral("Pupil p"));
        record.erase("rank");
        record.erase("studentName");
        m.event("answer_submitted", record);
        QVERIFY(!card->rankText());
        // A record without a name puts the placeholder in place of the old name. The card must not
        // keep what an earlier record said.
        QCOMPARE(card->accessibleName(), QStringLiteral("Noma'lum"));
    }

    void detailSheetShowsTheReply()
    {
        // These figures differ from those of the card's own record further down, which has 1 right
        // answer and 10 seconds, so the chips tell which of the two the sheet used.
        const Json participant = {{"studentId", "p"},       {"studentName", "Aziza"}, {"status", "active"},
                                  {"correctAnswers", 3},    {"wrongAnswers", 1},      {"scorePercent", 74.6},
                                  {"totalTimeSeconds", 125}};
        // The three answers lose more fields each time: the first is complete, the second has no
        // selected answer, and the third has nothing but that.
        const Json answers = Json::array(
            {{{"questionIndex", 0},
              {"selectedAnswer", "A"},
              {"correctAnswer", "A"},
              {"isCorrect", true},
              {"timeSpentSeconds", 4.26}},
             {{"questionIndex", 3}, {"correctAnswer", "B"}, {"isCorrect", false}, {"timeSpentSeconds", 12}},
             {{"selectedAnswer", "C"}}});
        MonitorApp m([&](FakeBackend &b) {
            sessionRoutes(b, "active");
            b.onJson("GET", "/live-session/ls1/student/p/detail", 200,
                     {{"participant", participant}, {"answers", answers}});
        });
        m.open();
        m.event("answer_submitted", pupil("p", "active", 1, 10, 1));
        m.card("p")->click();
        QVERIFY(shell::waitUntil([&] { return m.screen->detailSheet() != nullptr; }));
        live_monitor::StudentDetailSheet *sheet = m.screen->detailSheet();
        // The sheet shows the reply's figures, not the card's.
        QCOMPARE(sheet->chipTexts(), QStringList({"✅ 3 to'g'ri", "❌ 1 noto'g'ri", "75%", "2:05"}));
        // Indexes count from 0 and are shown from 1, so 3 becomes 4. The last answer has no index
        // and shows 3, its place in the list. The right answer is added to wrong rows alone, a
        // missing text reads "-", and 4.26 seconds become 4.3s.
        QCOMPARE(sheet->answerRows(),
                 QStringList({"1 | Javob: A | 4.3s | check", "4 | Javob: - | To'g'ri: B | 12.0s | cross",
                              "3 | Javob: C | To'g'ri: - | 0.0s | cross"}));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("detailName"))->text(), QStringLiteral("Aziza"));
        auto *layer = qobject_cast<DraggableSheet *>(m.openLayer());
        QVERIFY(layer);
        // A press inside the sheet leaves it open; only the scrim closes it.
        QTest::mouseClick(sheet->findChild<QLabel *>(QStringLiteral("detailName")), Qt::LeftButton);
        settle(m.app);
        QCOMPARE(m.screen->detailSheet(), sheet);
        // The sheet opens at 0.85 of the height, and the press inside has not moved it.
        QCOMPARE(layer->share(), 0.85);
        // A negative distance drags the sheet up. Both drags go far past the limits, so they must
        // stop at 0.95 and 0.40, and even the long pull down does not close the sheet.
        layer->dragBy(-2000);
        QCOMPARE(layer->share(), 0.95);
        layer->dragBy(5000);
        QCOMPARE(layer->share(), 0.40);
        // The sheet and layer pointers must not be used after this click, as closing takes the
        // sheet away.
        sheet->findChild<QAbstractButton *>(QStringLiteral("detailClose"))->click();
        QVERIFY(shell::waitUntil([&] { return m.screen->detailSheet() == nullptr; }));
    }

    // The channel's index is an int; the number shown is one more, widened first.
    void theLargestQuestionIndexShowsWithoutOverflow()
    {
        LiveStudentDetail detail;
        LiveAnswer answer;
        // The index is 2147483647. Adding 1 to it as an int would overflow, which C++ leaves
        // undefined, while the widened sum is 2147483648.
        answer.questionIndex = std::numeric_limits<int>::max();
        answer.selectedAnswer = QStringLiteral("A");
        answer.isCorrect = true;
        detail.answers.append(answer);
        live_monitor::StudentDetailSheet sheet(detail);
        QCOMPARE(sheet.answerRows().size(), 1);
        QVERIFY2(sheet.answerRows().first().startsWith(QStringLiteral("2147483648 | Javob: A")),
                 qPrintable(sheet.answerRows().first()));
    }

    // An answer list that is empty or missing still opens the sheet, with a text in place of the
    // rows. A refusal, a reply without a participant, or a reply that is no object gives a snack
    // and no sheet.
    void detailSheetOrSnack_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("noAnswersText");
        QTest::newRow("no answers") << 200 << QByteArray(R"({"participant":{"studentId":"p"},"answers":[]})")
                                    << "" << true;
        QTest::newRow("answers missing")
            << 200 << QByteArray(R"({"participant":{"studentId":"p"}})") << "" << true;
        QTest::newRow("refused") << 404 << QByteArray(R"({"message":"Student not found"})")
                                 << "ApiException(404): Student not found" << false;
        QTest::newRow("no participant")
            << 200 << QByteArray(R"({"answers":[]})") << "pupil detail without a participant" << false;
        // The "?" asks for a snack of any wording, because the text of this error is not fixed by
        // the test.
        QTest::newRow("not an object") << 200 << QByteArray("[1]") << "?" << false;
    }
    void detailSheetOrSnack()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        QFETCH(bool, noAnswersText);
        MonitorApp m([&](FakeBackend &b) {
            sessionRoutes(b, "active");
            b.onText("GET", "/live-session/ls1/student/p/detail", status, body);
        });
        m.open();
        m.event("answer_submitted", pupil("p", "active"));
        m.card("p")->click();
        if (noAnswersText) {
            QVERIFY(shell::waitUntil([&] { return m.screen->detailSheet() != nullptr; }));
            auto *none = m.screen->detailSheet()->findChild<QLabel *>(QStringLiteral("detailNoAnswers"));
            QVERIFY(none);
            QCOMPARE(none->text(), QStringLiteral("Hali javob bermagan"));
            // The participant holds nothing but an id, yet all four chips are there.
            QCOMPARE(m.screen->detailSheet()->chipTexts().size(), 4);
            return;
        }
        QVERIFY(shell::waitUntil([&] { return !m.snack().isEmpty(); }));
        if (snack != QLatin1String("?"))
            QVERIFY2(m.snack().contains(snack), qPrintable(m.snack()));
        QVERIFY(!m.screen->detailSheet());
        // Another layer may be open at this point, as long as it is not the pupil's sheet.
        QVERIFY(!m.openLayer() || m.openLayer()->objectName() != QLatin1String("studentDetail"));
    }

    // Three quick taps on one card must share a single request, and its reply must open a single
    // sheet.
    void repeatedTapsStartOneRequestAndOpenOneSheet()
    {
        MonitorApp m([](FakeBackend &b) {
            sessionRoutes(b, "active");
            b.on("GET", "/live-session/ls1/student/p/detail", [](const FakeBackend::Request &) {
                FakeBackend::Response r =
                    FakeBackend::json(200, {{"participant", {{"studentId", "p"}, {"studentName", "P"}}}});
                // The reply takes 500 ms, so the three clicks, made without a pause, all fall
                // within the first request.
                r.delayMs = 500;
                return r;
            });
        });
        m.open();
        m.event("answer_submitted", pupil("p", "active"));
        m.card("p")->click();
        m.card("p")->click();
        m.card("p")->click();
        QVERIFY(shell::waitUntil([&] { return m.screen->detailSheet() != nullptr; }));
        settle(m.app);
        QCOMPARE(m.count("GET", "/live-session/ls1/student/p/detail"), 1);
        QCOMPARE(m.openLayers(), 1);
    }

    // The fast pupil's reply comes first in every row, and the last tap decides the sheet. In the
    // first row the slow reply comes last and must not replace the sheet; in the other two the
    // fast reply comes first and must not open one.
    void onlyTheLatestTappedCardOpensItsSheet_data()
    {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QString>("opened");
        QTest::newRow("slow then fast") << QStringList({"slow", "fast"}) << "Fast";
        QTest::newRow("fast then slow") << QStringList({"fast", "slow"}) << "Slow";
        QTest::newRow("slow, fast, slow again") << QStringList({"slow", "fast", "slow"}) << "Slow";
    }
    void onlyTheLatestTappedCardOpensItsSheet()
    {
        QFETCH(QStringList, taps);
        QFETCH(QString, opened);
        // Both replies are held while the taps happen; the fast one answers first.
        const auto slow = std::make_shared<ReplyGate>();
        const auto fast = std::make_shared<ReplyGate>();
        // The handler blocks on its gate while the test goes on, so it runs on another thread and
        // the flag has to be atomic. It is shared so that it lives as long as the handler that
        // sets it.
        const auto fastAnswered = std::make_shared<std::atomic<bool>>(false);
        MonitorApp m([&](FakeBackend &b) {
            sessionRoutes(b, "active");
            for (const auto &[id, name, gate] :
                 {std::tuple{"slow", "Slow", slow}, std::tuple{"fast", "Fast", fast}}) {
                // The handler is called long after this loop is over, so it takes copies.
                // References into the list of tuples would dangle by then.
                const std::string who = name;
                const std::shared_ptr<ReplyGate> hold = gate;
                const bool isFast = gate == fast;
                b.on("GET", QStringLiteral("/live-session/ls1/student/%1/detail").arg(QLatin1String(id)),
                     [who, hold, isFast, fastAnswered](const FakeBackend::Request &) {
                         hold->wait();
                         if (isFast)
                             *fastAnswered = true;
                         return FakeBackend::json(
                             200, {{"participant", {{"studentId", who}, {"studentName", who}}}});
                     });
            }
        });
        m.open();
        m.event("answer_submitted", pupil("slow", "active", 2));
        m.event("answer_submitted", pupil("fast", "active", 1));
        // Draining the events after each tap lets the screen act on it before the next one, so the
        // order of the taps is the order the screen sees.
        for (const QString &id : taps) {
            m.card(id)->click();
            drainEvents();
        }
        // Both requests must have reached the backend before a gate opens, so that the gates alone
        // decide which reply goes out first.
        QVERIFY(
            shell::waitUntil([&] { return m.count("GET", "/live-session/ls1/student/slow/detail") == 1; }));
        QVERIFY(
            shell::waitUntil([&] { return m.count("GET", "/live-session/ls1/student/fast/detail") == 1; }));
        fast->open();
        // The slow gate opens once the fast handler has passed its own. Opening both together
        // would leave the order of the replies to chance.
        QVERIFY(shell::waitUntil([&] { return fastAnswered->load(); }, 10000));
        slow->open();
        settle(m.app);
        QVERIFY(m.screen->detailSheet());
        QCOMPARE(m.screen->detailSheet()->findChild<QLabel *>(QStringLiteral("detailName"))->text(), opened);
        QCOMPARE(m.openLayers(), 1);
        // In the third row slow is tapped twice. The second tap makes it the wanted pupil again
        // and uses the request already running, so the count stays at 1.
        QCOMPARE(m.count("GET", "/live-session/ls1/student/slow/detail"), 1);
    }

    // Closes the screen while a detail request and an end request are both waiting, then lets both
    // fail.
    void closingWhileRequestsRunIsSafe()
    {
        auto held = std::make_shared<ReplyGate>();
        MonitorApp m([&](FakeBackend &b) {
            sessionRoutes(b, "active");
            // One held failure serves both routes. An error is used because a late one would show
            // itself as a snack if the closed screen still reacted to it.
            const auto late = heldReply(held, 500, {{"message", "late"}});
            b.on("GET", "/live-session/ls1/student/p/detail", late);
            b.on("POST", "/live-session/ls1/end", late);
        });
        m.open();
        m.event("answer_submitted", pupil("p", "active"));
        m.card("p")->click();
        m.answerEndDialog(QStringLiteral("Yakunlash"));
        Navigator::app()->pop();
        // The pointer turns null when the screen is destroyed. It is also enough that the
        // navigator no longer holds the screen, since its destruction may come later.
        QVERIFY(shell::waitUntil([&] { return m.screen.isNull() || !Navigator::holds(m.screen); }));
        held->open();
        settle(m.app);
        // Nothing of the closed screen shows up afterwards.
        QCOMPARE(m.snack(), QString());
        QCOMPARE(m.openLayers(), 0);
    }
};

// The .moc file is included after this because a class with Q_OBJECT declared in a .cpp file needs
// its generated code in the same translation unit.
TOVREL_REGISTER_TEST(LiveMonitoringScreenTest);
#include "monitor_screen_test.moc"
