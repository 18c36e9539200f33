/*
 * Drives the live monitor against a Node-based Socket.IO peer and checks both ends of the wire:
 * the monitor's model on one side, the peer's log of requests, joins and disconnects on the other.
 * A test starts a NodePeer, sets it up by command if it needs to, builds a PeerSession on its
 * address, awaits initSession() and then waits for the connection. Most then provoke something
 * from the peer and wait for its effect in the model or the log. The peer has to be running before
 * the session is built, because the session reads its base URL.
 */
#include "live_test_util.h"
#include "node_peer.h"

#include "services/api_service.h"
#include "services/preferences.h"
#include "services/token_vault.h"
#include "state/live_monitor.h"

#include "support/await.h"
#include "support/settled.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Json = nlohmann::ordered_json;

// An ApiService pointed at the peer, and a monitor of one live test on it.
struct PeerSession {
    // The id and start mode set here come back in the REST calls that startUpAndHandshake()
    // checks: "jt_1" in the path and the body, "triggered" as the mode.
    explicit PeerSession(NodePeer &peer, LiveChannelOptions options = quickChannel())
        : preferences(folder.filePath(QStringLiteral("preferences.ini"))),
          api(preferences, std::make_unique<MemoryTokenVault>(QStringLiteral("tok")), peer.baseUrl())
    {
        // The token has to be in place before the first request, which is expected to carry
        // "Bearer tok".
        await(api.loadToken());
        JonliTest test;
        test.id = QStringLiteral("jt_1");
        test.startMode = QStringLiteral("triggered");
        monitor = std::make_unique<LiveMonitor>(api, test, std::move(options));
    }

    // Fast retries with a fixed spread: 100 ms doubling to 400 ms, each 25 % shorter (random 0.25).
    static LiveChannelOptions quickChannel()
    {
        LiveChannelOptions options;
        options.socket.reconnectionDelayMs = 100;
        options.socket.reconnectionDelayMaxMs = 400;
        options.socket.randomizationFactor = 0.5;
        // With a factor of 0.5, a fixed 0.25 takes an eighth off each delay: 100 becomes 88, 200
        // becomes 175, 400 becomes 350. Tests compare these values exactly, so a change to any
        // option here changes their expected lists.
        options.socket.random = [] { return 0.25; };
        options.socket.timeoutMs = 2000;
        return options;
    }

    // Waits for the model's flag and returns false on timeout, so callers wrap it in QVERIFY. The
    // flag says nothing about the join having reached the peer; tests that need the room wait for
    // that separately.
    bool connected(int timeoutMs = 5000)
    {
        return waitUntil([this] { return monitor->model.connected.value(); }, timeoutMs);
    }

    // Members are built in this order and destroyed in reverse: the monitor goes before the api it
    // was given, and the folder outlasts the preferences file inside it.
    QTemporaryDir folder;
    Preferences preferences;
    ApiService api;
    std::unique_ptr<LiveMonitor> monitor;
};

// Puts the whole table in one string, in the model's order, such as "a:ready b:active", so that
// one comparison covers members, order and status. A participant without a status shows as "-".
QString tableOf(const LiveMonitorModel &model)
{
    QStringList rows;
    for (const LiveParticipant &p : model.participants())
        rows << p.studentId + QLatin1Char(':') + p.status.value_or(QStringLiteral("-"));
    return rows.join(QLatin1Char(' '));
}

} // namespace

// Each slot builds its own peer and session, so the tests share no state and can run alone or in
// any order.
class SocketIoInteropTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A relay address stands in for a local node, so only the lack of both is an error. A
        // failure in initTestCase() keeps Qt Test from running the other slots.
        if (NodePeer::relayAddress().isEmpty() &&
            QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            QFAIL("node is not installed (scripts/setup installs it)");
    }

    // The whole start-up against the real server: REST steps, the handshake it saw, the join.
    void startUpAndHandshake()
    {
        NodePeer peer;
        QVERIFY(peer.started());
        PeerSession s(peer);
        await(s.monitor->initSession());
        QCOMPARE(s.monitor->startupError.value(), QString());
        QVERIFY(s.connected());
        // The client can count as connected before the peer has logged the join, so the log is
        // read only after this wait.
        QVERIFY(peer.waitFor("join", {}));
        QStringList rest;
        for (const Json &line : peer.seen("http"))
            rest << QString::fromStdString(line["method"].get<std::string>() + " " +
                                           line["path"].get<std::string>());
        // Order matters here: the lookup by content finds nothing, so a session is created, and
        // the id from that step, ls_1, is used to load the monitor data.
        QCOMPARE(rest, (QStringList{"GET /live-session/content/jt_1", "POST /live-session",
                                    "GET /live-session/ls_1/monitor"}));
        // The body is compared as text, so key order and the absence of spaces are part of the
        // check.
        QCOMPARE(peer.seen("http")[1]["body"].get<std::string>(),
                 R"({"contentId":"jt_1","mode":"triggered"})");
        QCOMPARE(peer.seen("http")[0]["authorization"].get<std::string>(), "Bearer tok");

        const Json connection = peer.seen("connection").first();
        QCOMPARE(connection["url"].get<std::string>(), "/socket.io/?EIO=4&transport=websocket");
        QCOMPARE(connection["query"].dump(), R"({"EIO":"4","transport":"websocket"})");
        QCOMPARE(connection["auth"].dump(), "{}");
        QCOMPARE(connection["transport"].get<std::string>(), "websocket");
        QVERIFY(connection["origin"].is_null() && connection["protocol"].is_null() &&
                connection["cookie"].is_null());
        const Json join = peer.seen("join").first();
        QCOMPARE(join["payload"].dump(), R"({"sessionId":"ls_1"})");
        // The join is sent without asking for an acknowledgement.
        QVERIFY(!join["ack"].get<bool>());
    }

    // Each event the backend sends to the room, and what it does to the model.
    void eventsReachTheModel()
    {
        NodePeer peer;
        QVERIFY(peer.started());
        PeerSession s(peer);
        await(s.monitor->initSession());
        // The join must have arrived before anything is emitted: events go to room ls_1, and a
        // socket that has not joined would miss them.
        QVERIFY(s.connected() && peer.waitFor("join", {}));
        LiveMonitorModel &model = s.monitor->model;
        const auto emitToRoom = [&](const char *event, const char *payload) {
            peer.command(
                {{"cmd", "emit"}, {"room", "ls_1"}, {"event", event}, {"payload", Json::parse(payload)}});
        };
        emitToRoom(
            "snapshot",
            R"({"participants":[{"studentId":"a","status":"ready"}],"counts":{"ready":1},"leaderboard":[],"status":"waiting"})");
        // The only wait before the end. It proves the snapshot was applied on its own, before the
        // later events change the same row.
        QVERIFY(waitUntil([&] { return tableOf(model) == QLatin1String("a:ready"); }, 3000));
        emitToRoom("student_ready", R"({"studentId":"b","status":"ready"})");
        emitToRoom("test_started", "{}");
        emitToRoom("student_status_changed", R"({"studentId":"a","status":"active"})");
        // The fractional count is cut to a whole number: 1.7 is expected as 1 below.
        emitToRoom("answer_submitted", R"({"studentId":"b","status":"active","totalAnswered":1.7})");
        emitToRoom("student_finished", R"({"studentId":"a","status":"submitted"})");
        emitToRoom("overview_updated", R"({"ready":0,"active":1,"submitted":1,"joined":2})");
        // An array is no valid set of counts. The earlier ones must stay, which the joined count
        // of 2 confirms.
        emitToRoom("overview_updated", "[1,2]");
        emitToRoom("leaderboard_updated", R"([{"studentId":"a","studentName":"A"}])");
        // Garbage on the wire (the peer puts each in a message packet) is ignored, closing nothing.
        for (const char *raw : {"2[\"snapshot\"", "2[\"connect\"]", "2[\"disconnect\"]", "9", "2{}"})
            peer.command({{"cmd", "emit"}, {"raw", raw}});
        // A snapshot sent as binary must be ignored too. Had it been applied, the revision below
        // would be higher.
        peer.command({{"cmd", "emit"}, {"event", "snapshot"}, {"binary", true}});
        // Sent last on purpose: one connection delivers in order, so once the status is "ended"
        // every earlier message has been handled and the checks need no further waits.
        emitToRoom("session_ended", "null");
        QVERIFY(waitUntil([&] { return model.sessionStatus.value() == QLatin1String("ended"); }, 3000));
        QCOMPARE(tableOf(model), QStringLiteral("a:submitted b:active"));
        QCOMPARE(model.participant(QStringLiteral("b"))->totalAnswered, 1);
        QCOMPARE(model.counts.value()->joined, 2);
        QCOMPARE(model.leaderboard.value()->size(), 1);
        // The four upserts are student_ready, student_status_changed, answer_submitted and
        // student_finished. Counts, leaderboard and status changes do not move the revision.
        QCOMPARE(model.revision.value(), 1 /*load*/ + 1 /*snapshot*/ + 4 /*upserts*/);
        QVERIFY(model.connected.value());
        QCOMPARE(peer.count("connection"), 1);
        QCOMPARE(peer.count("disconnect"), 0);
    }

    void startEndAndDetailThroughThePeer()
    {
        NodePeer peer;
        QVERIFY(peer.started());
        // Must come before initSession(), so that the lookup for jt_1 finds this session and no
        // POST follows.
        peer.command(
            {{"cmd", "session"},
             {"contentId", "jt_1"},
             {"participants",
              Json::parse(
                  R"([{"studentId":"p1","studentName":"Ali","totalAnswered":1,"answers":[{"questionIndex":0,"isCorrect":true}]}])")}});
        PeerSession s(peer);
        await(s.monitor->initSession());
        QVERIFY(s.connected() && peer.waitFor("join", {}));
        QCOMPARE(peer.count("http"), 2); // found, no creation
        QCOMPARE(namesOf(s), QStringLiteral("Ali"));
        // An empty optional means success. The status is compared straight afterwards without a
        // wait, so the model must be updated by the time the call completes.
        QCOMPARE(await(s.monitor->startSession()), std::nullopt);
        QCOMPARE(s.monitor->model.sessionStatus.value(), QStringLiteral("active"));
        const LiveStudentDetail detail = await(s.monitor->studentDetail(QStringLiteral("p1")));
        QCOMPARE(detail.answers.size(), 1);
        QVERIFY(detail.answers[0].isCorrect);
        // failureOf() yields the failure as text, so status code and message are checked together.
        QCOMPARE(failureOf(s.monitor->studentDetail(QStringLiteral("nobody"))),
                 QStringLiteral("ApiException(404): Student not found"));
        QCOMPARE(await(s.monitor->endSession()), std::nullopt);
        QCOMPARE(s.monitor->model.sessionStatus.value(), QStringLiteral("ended"));
    }

    // The server drops the transport: the client is back within the first back-off window and
    // joins again with the same session.
    void reconnectsAfterATransportDrop()
    {
        NodePeer peer;
        QVERIFY(peer.started());
        PeerSession s(peer);
        await(s.monitor->initSession());
        QVERIFY(s.connected() && peer.waitFor("join", {}));
        // Attached after the first connection, so it records only what the drop causes.
        QSignalSpy scheduled(s.monitor->channel(), &SocketIoClient::reconnectScheduled);
        QElapsedTimer clock;
        clock.start();
        peer.command({{"cmd", "drop"}});
        QVERIFY(waitUntil([&] { return !s.monitor->model.connected.value(); }, 2000));
        // The peer's count is cumulative: one join from the start-up and one from the reconnect.
        QVERIFY(waitUntil([&] { return peer.count("join") == 2; }, 3000));
        // 100 ms less a quarter of its half: 88 ms, and the new connection well within a second.
        QCOMPARE(scheduled.count(), 1);
        // A quarter of half of 100 is 12.5, which leaves 88 in whole milliseconds.
        QCOMPARE(scheduled.first().first().toInt(), 88);
        QVERIFY(clock.elapsed() >= 88);
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(s.monitor->model.connected.value());
        QCOMPARE(peer.seen("join")[1]["payload"].dump(), R"({"sessionId":"ls_1"})");
        QCOMPARE(QString::fromStdString(peer.seen("disconnect").first()["reason"].get<std::string>()),
                 QStringLiteral("forced close"));
    }

    // The server goes away and comes back on the same port: the client retries with growing
    // delays while nothing answers, then connects and joins again.
    void reconnectsToARestartedServer()
    {
        NodePeer peer;
        QVERIFY(peer.started());
        PeerSession s(peer);
        await(s.monitor->initSession());
        QVERIFY(s.connected() && peer.waitFor("join", {}));
        QSignalSpy scheduled(s.monitor->channel(), &SocketIoClient::reconnectScheduled);
        peer.command({{"cmd", "stop"}});
        // A refused connect can take a second under wine; the delays themselves are exact.
        QVERIFY(waitUntil([&] { return scheduled.count() >= 4; }, 12000));
        QList<int> delays;
        for (const QList<QVariant> &args : scheduled)
            delays << args.first().toInt();
        // The cap applies after the spread. The fourth step is 800 less 100, so 700, cut to 400;
        // capping first would give 350 again.
        QCOMPARE(delays.mid(0, 4), (QList<int>{88, 175, 350, 400}));
        QVERIFY(!s.monitor->model.connected.value());
        peer.command({{"cmd", "start"}});
        // The peer's log survives its stop and start, so the second join is the one after the
        // restart.
        QVERIFY(waitUntil([&] { return peer.count("join") == 2; }, 8000));
        QVERIFY(s.monitor->model.connected.value());
        QCOMPARE(peer.seen("join")[1]["payload"].dump(), R"({"sessionId":"ls_1"})");
    }

    // A 100 ms heartbeat kept up for seconds: a pong for every ping, no disconnect.
    void heartbeatKeepsTheConnection()
    {
        NodePeer peer;
        QVERIFY(peer.started());
        // Set before the session connects, because the server announces its ping interval and
        // timeout when a connection opens.
        peer.command({{"cmd", "heartbeat"}, {"interval", 100}, {"timeout", 200}});
        PeerSession s(peer);
        await(s.monitor->initSession());
        QVERIFY(s.connected());
        QSignalSpy lost(s.monitor->channel(), &SocketIoClient::connectionLost);
        // Eighteen pongs at 100 ms take nearly two seconds, several times the 300 ms of interval
        // plus timeout after which a silent link would be given up. The 30 s limit only allows for
        // slow machines.
        QVERIFY2(waitUntil([&] { return peer.count("pong") >= 18; }, 30000),
                 qPrintable(QString::number(peer.count("pong"))));
        QCOMPARE(lost.count(), 0);
        QCOMPARE(peer.count("disconnect"), 0);
        QCOMPARE(peer.count("connection"), 1);
    }

    // The server's namespace disconnect is final, as with the standard client.
    void serverDisconnectIsFinal()
    {
        NodePeer peer;
        QVERIFY(peer.started());
        PeerSession s(peer);
        await(s.monitor->initSession());
        QVERIFY(s.connected() && peer.waitFor("join", {}));
        QSignalSpy scheduled(s.monitor->channel(), &SocketIoClient::reconnectScheduled);
        peer.command({{"cmd", "kick"}});
        QVERIFY(waitUntil([&] { return !s.monitor->model.connected.value(); }, 10000));
        // Lets pending events run, so that a reconnect queued behind the disconnect would show up
        // in the spy.
        drainEvents();
        QCOMPARE(scheduled.count(), 0); // retries come only from a scheduled reconnect
        QCOMPARE(peer.count("connection"), 1);
        QCOMPARE(QString::fromStdString(peer.seen("disconnect").first()["reason"].get<std::string>()),
                 QStringLiteral("server namespace disconnect"));
    }

    // Closing the monitor is the client's namespace disconnect, and nothing connects after it.
    void closingTheMonitorDisconnects()
    {
        NodePeer peer;
        QVERIFY(peer.started());
        auto s = std::make_unique<PeerSession>(peer);
        await(s->monitor->initSession());
        QVERIFY(s->connected() && peer.waitFor("join", {}));
        // Destroys only the monitor. The api and the peer stay alive, so the disconnect must come
        // from the monitor's own teardown.
        s->monitor.reset();
        QVERIFY(peer.waitFor("disconnect", {}, 3000));
        QCOMPARE(QString::fromStdString(peer.seen("disconnect").first()["reason"].get<std::string>()),
                 QStringLiteral("client namespace disconnect"));
        drainEvents(); // the client is gone with the monitor: nothing can connect again
        QCOMPARE(peer.count("connection"), 1);
        // Asks the peer for its open sockets, which shows that the transport was closed as well as
        // the namespace.
        QCOMPARE(peer.command({{"cmd", "count"}})["sockets"].get<int>(), 0);
        // The live session itself is left as it was.
        QCOMPARE(peer.count("http"), 3);
    }

private:
    // A participant without a name adds an empty entry, so it still shows in the joined text as a
    // stray space once there is more than one.
    static QString namesOf(PeerSession &s)
    {
        QStringList names;
        for (const LiveParticipant &p : s.monitor->model.participants())
            names << p.studentName.value_or(QString());
        return names.join(QLatin1Char(' '));
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated .moc included after the class, as
// below.
TOVREL_REGISTER_TEST(SocketIoInteropTest);

#include "socketio_interop_test.moc"
