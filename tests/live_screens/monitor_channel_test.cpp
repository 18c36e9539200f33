/*
 * Drives the live monitor screen against a running peer instead of canned replies. The first case
 * scripts the peer with commands and waits for the join and http lines it reports, so traffic is
 * checked in both directions; the second lets the peer play the pupils itself. In both, the peer
 * must have started before its base URL goes to the client whose API the screen uses.
 */
#include "peer_support.h"

#include "support/test_main.h"
#include "widgets/form_controls.h"

using namespace live_screens;

class LiveMonitorChannelTest : public QObject {
    Q_OBJECT

private slots:
    void screenFollowsTheRealChannel()
    {
        NodePeer peer;
        QVERIFY(peer.started());
        Json ready = pupil("a", "ready");
        ready["readyAt"] = "2025-03-05T10:00:05Z";
        // The session is set before the screen opens because the banner and ready row are checked
        // straight after, without a wait.
        peer.command({{"cmd", "session"},
                      {"contentId", "jt1"},
                      {"mode", "triggered"},
                      {"participants", Json::array({ready})}});
        PeerClient client(peer.baseUrl());
        MonitorApp m({});
        m.open(liveTest(), quickReconnect(), &client.api);
        QVERIFY(m.screen->showsStartBanner());
        QCOMPARE(m.screen->readyRows(), QStringList({"Pupil a 10:00:05"}));
        QVERIFY(shell::waitUntil([&] { return m.screen->isConnectedDotGreen(); }));
        QVERIFY(peer.waitFor("join", [](const NodePeer::Json &line) {
            return line["payload"].value("sessionId", "") == "ls_1";
        }));

        peer.command(roomEvent("student_ready", pupil("b", "ready")));
        // Going from ready to active moves pupil a out of the ready rows and onto a card, which
        // leaves only b ready.
        peer.command(roomEvent("student_status_changed", pupil("a", "active", 1, 20, 1)));
        peer.command(
            roomEvent("overview_updated", {{"ready", 1}, {"active", 1}, {"submitted", 0}, {"joined", 2}}));
        // The counts show at once, the pupils' lists after a queued refresh.
        shell::waitUntil([&] {
            return m.screen->statCounts() == QStringList({"1", "1", "0", "2"}) &&
                   m.cardIds() == QStringList({"a"}) && m.screen->readyRows() == QStringList({"Pupil b"});
        });
        // The wait above drops its result, so on a timeout these comparisons fail and print the
        // actual values.
        QCOMPARE(m.screen->statCounts(), QStringList({"1", "1", "0", "2"}));
        QCOMPARE(m.cardIds(), QStringList({"a"}));
        QCOMPARE(m.screen->readyRows(), QStringList({"Pupil b"}));

        // The start step reaches the peer, whose word also drops the banner.
        m.screen->startButton()->click();
        QVERIFY(peer.waitFor("http", [](const NodePeer::Json &line) {
            return line.value("path", "") == "/live-session/ls_1/start" && line.value("body", "") == "{}";
        }));
        QVERIFY(shell::waitUntil([&] { return !m.screen->showsStartBanner(); }));

        // The dot turns red while the peer is away and green once the monitor joined again.
        peer.command({{"cmd", "stop"}});
        // Without first seeing the dot lose its green, the next wait could pass on the old
        // connection.
        QVERIFY(shell::waitUntil([&] { return !m.screen->isConnectedDotGreen(); }));
        peer.command({{"cmd", "start"}});
        QVERIFY(shell::waitUntil([&] { return m.screen->isConnectedDotGreen(); }, 8000));
        // The first connection's join counts too, so the second one proves the room was joined
        // again.
        QVERIFY(peer.waitForCount("join", 2));

        peer.command(roomEvent("leaderboard_updated", Json::array({pupil("a", "submitted", 1, 20, 1)})));
        peer.command(roomEvent("session_ended", nullptr));
        QVERIFY(shell::waitUntil([&] { return m.screen->showsEndedBanner(); }));
        // No wait is needed here: the leaderboard was sent before the end that the banner has just
        // shown.
        QCOMPARE(m.screen->leaderboardRows().size(), 1);
        QVERIFY(!m.screen->endAction());
    }

    void simulatedPupilsJoinAnswerAndFinish()
    {
        // The peer's own pupils, as `scripts/run --local` shows them.
        NodePeer peer(0, {QStringLiteral("--simulate"), QStringLiteral("--fast")});
        QVERIFY(peer.started());
        PeerClient client(peer.baseUrl());
        MonitorApp m({});
        m.open(liveTest(), quickReconnect(), &client.api);
        QVERIFY(shell::waitUntil([&] { return m.screen->readyRows().size() >= 12; }, 15000));
        QVERIFY(m.screen->showsStartBanner());
        m.screen->startButton()->click();
        QVERIFY(shell::waitUntil([&] { return !m.screen->cards().isEmpty(); }, 15000));
        QVERIFY(shell::waitUntil([&] { return !m.screen->leaderboardRows().isEmpty(); }, 15000));
        // Index 2 is the submitted count, after ready and active.
        QVERIFY(shell::waitUntil([&] { return m.screen->statCounts().at(2).toInt() > 0; }, 30000));
        // A pupil's detail comes from the peer with the answers so far.
        live_monitor::ParticipantCard *first = m.screen->cards().value(0);
        // Pupils who hand in lose their cards, so none may be left to open by now.
        if (first) {
            first->click();
            QVERIFY(shell::waitUntil([&] { return m.screen->detailSheet() != nullptr; }));
            QVERIFY(!m.screen->detailSheet()->answerRows().isEmpty());
        }
    }
};

TOVREL_REGISTER_TEST(LiveMonitorChannelTest);
#include "monitor_channel_test.moc"
