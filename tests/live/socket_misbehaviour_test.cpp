/*
 * Drives the real socket client over loopback against a server that can be told to break the
 * rules, and checks what the client reports and whether it comes back. Each test starts a server,
 * builds a Probe on its address, calls connect() and then compares the recorded events, the
 * client's signals and what the server received. The tests fall into two groups. A lost transport,
 * such as a broken frame, a time-out or a failed handshake, must lead to a retry, while a refusal
 * by the server, a namespace disconnect or the client's own close must be final. Everything runs
 * on the test's event loop, so waits have to keep that loop turning.
 */
#include "fake_socket_server.h"
#include "live_test_util.h"

#include "services/socket/socket_io_client.h"

#include "support/settled.h"
#include "support/test_main.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Short delays and no spread, so a retry comes within a known, small window.
SocketIoOptions quick()
{
    SocketIoOptions options;
    // With the spread off, the delays are 50, 100, 100 ms and so on. That is far below the 2 s the
    // tests allow for a second connection.
    options.reconnectionDelayMs = 50;
    options.reconnectionDelayMaxMs = 100;
    options.randomizationFactor = 0;
    options.timeoutMs = 3000;
    options.random = [] { return 0.0; };
    return options;
}

// A client with every event it sees written down.
struct Probe {
    // The handlers are registered before connect() can be called, so the first event is not
    // missed. They hold this Probe's address, so a Probe must stay where it was built.
    explicit Probe(const QUrl &url, SocketIoOptions options = quick()) : client(url, std::move(options))
    {
        for (const char *name : {"connect", "disconnect", "snapshot", "e", "connect_error"}) {
            const QString event = QString::fromLatin1(name);
            client.on(event, [this, event](const json::Json &payload) {
                // An entry is the name, a space and the payload's JSON. A null payload leaves just
                // the name and the space, which is why the tests expect "connect " with a blank at
                // the end.
                events << event + QLatin1Char(' ') + (payload.is_null() ? QString() : json::dump(payload));
            });
        }
    }
    // Matches by prefix: "connect" counts connect_error entries too, while "connect " with the
    // space counts connects alone.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &event : events)
            n += event.startsWith(prefix) ? 1 : 0;
        return n;
    }
    SocketIoClient client;
    QStringList events;
};

} // namespace

class SocketMisbehaviourTest : public QObject {
    Q_OBJECT
private slots:
    // The plain good case: the exact upgrade request, the first packet, and both kinds of
    // heartbeat.
    void handshakeAndHeartbeat()
    {
        FakeSocketServer server;
        Probe probe(server.url());
        probe.client.connect();
        QVERIFY(waitUntil([&] { return probe.client.isConnected(); }, 3000));
        QCOMPARE(probe.events, QStringList{"connect "});
        const QByteArray head = server.last().requestHead;
        QVERIFY2(head.startsWith("GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\n"), head.constData());
        QVERIFY(head.contains(QByteArray("\r\nHost: 127.0.0.1:") + QByteArray::number(server.url().port())));
        // Header names are case-insensitive, so the head is lowered before the search. Origin is a
        // header browsers add, and the client must send neither it nor a subprotocol.
        QVERIFY(!head.toLower().contains("origin:"));
        QVERIFY(!head.toLower().contains("sec-websocket-protocol"));
        // The server's decoder refuses unmasked frames, so these arrived masked.
        QCOMPARE(server.last().texts, QList<QString>{"40"});

        // Two heartbeats exist side by side. The Engine.IO ping is the text "2", answered by the
        // text "3"; the WebSocket ping is a control frame, answered by a pong that carries the
        // same bytes.
        server.sendText(QStringLiteral("2"));
        QVERIFY(server.waitForText(QStringLiteral("3")));
        server.sendFrame(ws::Opcode::Ping, "hb");
        QVERIFY(waitUntil([&] { return server.last().pongs == QList<QByteArray>{"hb"}; }, 2000));
    }

    void fragmentsAreJoined()
    {
        FakeSocketServer server;
        Probe probe(server.url());
        probe.client.connect();
        QVERIFY(waitUntil([&] { return probe.client.isConnected(); }, 3000));
        // The three pieces join to 42["snapshot",{"ok":1}], with the cut in the middle of the
        // event name, so no piece can be parsed alone. WebSocket allows a control frame between
        // fragments, and the ping must be answered without disturbing the half-built message.
        server.sendFrame(ws::Opcode::Text, R"(42["snap)", false);
        server.sendFrame(ws::Opcode::Ping, "between");
        server.sendFrame(ws::Opcode::Continuation, R"(shot",{"ok":)", false);
        server.sendFrame(ws::Opcode::Continuation, "1}]", true);
        QVERIFY(waitUntil([&] { return probe.count("snapshot") == 1; }, 2000));
        QCOMPARE(probe.events.last(), QStringLiteral(R"(snapshot {"ok":1})"));
        QCOMPARE(server.last().pongs, QList<QByteArray>{"between"});
    }

    // No pings within interval + timeout: the watchdog ends the connection and the client comes back.
    void silentHeartbeatReconnects()
    {
        FakeSocketServer server;
        // The watchdog's limit is the sum of the two, here 200 ms without a ping. The values reach
        // the client in the server's open packet.
        server.pingIntervalMs = 100;
        server.pingTimeoutMs = 100;
        Probe probe(server.url());
        QSignalSpy lost(&probe.client, &SocketIoClient::connectionLost);
        probe.client.connect();
        QVERIFY(lost.wait(2000));
        QCOMPARE(lost.first().first().toString(), QStringLiteral("ping timeout"));
        // The list is compared right after the loss, before the retry, due some 50 ms later, can
        // add a second connect.
        QCOMPARE(probe.events, (QStringList{"connect ", R"(disconnect "ping timeout")"}));
        QVERIFY(server.waitForConnections(2, 2000));
    }

    // The sizes are chosen for the 1024-byte limits that the test sets. Each row gives the raw
    // bytes and the close code the client must answer with.
    void brokenFramesEndTheConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        QTest::newRow("frame over the limit")
            << ws::encodeFrame(ws::Opcode::Text, QByteArray(2048, 'x'), true, {}) << ws::close_code::TooBig;
        // Each fragment of 800 bytes fits the frame limit, but together they make 1600, so only
        // the limit on the whole message can catch this.
        QTest::newRow("message over the limit")
            << ws::encodeFrame(ws::Opcode::Text, QByteArray(800, 'x'), false, {}) +
                   ws::encodeFrame(ws::Opcode::Continuation, QByteArray(800, 'x'), true, {})
            << ws::close_code::TooBig;
        // 0xf1 is binary 1111 0001: the final bit, all three reserved bits, and opcode 1 for text.
        // No extension was negotiated that would give the reserved bits a meaning.
        QTest::newRow("reserved bits") << QByteArray::fromHex("f100") << ws::close_code::ProtocolError;
        // Masking is for the client's direction only; a client must fail the connection when a
        // server's frame is masked.
        QTest::newRow("masked by the server")
            << ws::encodeFrame(ws::Opcode::Text, "42", true, 0x01020304) << ws::close_code::ProtocolError;
        QTest::newRow("text not UTF-8")
            << ws::encodeFrame(ws::Opcode::Text, "\xff\xfe", true, {}) << ws::close_code::InvalidData;
        QTest::newRow("unknown opcode") << QByteArray::fromHex("8300") << ws::close_code::ProtocolError;
        QTest::newRow("continuation first")
            << ws::encodeFrame(ws::Opcode::Continuation, "x", true, {}) << ws::close_code::ProtocolError;
        // A close payload is either empty or starts with a two-byte code, so a single byte can't
        // be read.
        QTest::newRow("malformed close")
            << ws::encodeFrame(ws::Opcode::Close, "\x03", true, {}) << ws::close_code::ProtocolError;
    }
    void brokenFramesEndTheConnection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        FakeSocketServer server;
        SocketIoOptions options = quick();
        options.limits.maxFramePayload = 1024;
        options.limits.maxMessage = 1024;
        Probe probe(server.url(), options);
        probe.client.connect();
        // The bytes must arrive after the handshake, or they would be tested as a bad HTTP answer
        // and not as a bad frame.
        QVERIFY(waitUntil([&] { return probe.client.isConnected(); }, 3000));
        server.sendRaw(bytes);
        // Asks for connection 0 by index, because the retry may already have opened another one by
        // the time the close code is read.
        QVERIFY(waitUntil([&] { return server.connection(0).closeCode.has_value(); }, 2000));
        QCOMPARE(*server.connection(0).closeCode, code);
        QCOMPARE(probe.count("disconnect"), 1);
        // A broken frame is a lost transport: the client comes back.
        QVERIFY(server.waitForConnections(2, 2000));
        QVERIFY(waitUntil([&] { return probe.count("connect ") == 2; }, 2000));
    }

    // Packets a server of the protocol never sends are dropped; the connection stays and the
    // next good event arrives. A peer cannot fake a connect or a disconnect.
    void garbagePacketsAreIgnored()
    {
        FakeSocketServer server;
        Probe probe(server.url());
        QSignalSpy lost(&probe.client, &SocketIoClient::connectionLost);
        probe.client.connect();
        QVERIFY(waitUntil([&] { return probe.client.isConnected(); }, 3000));
        // The texts fail at different layers: "x" and "7" have no known engine type, "42" and
        // "42[1]" are malformed events, and "43[1]" is an ack without an id. Others are well
        // formed but out of place, such as a reserved event name, a foreign namespace, or a second
        // connect or open packet.
        for (const char *text :
             {"x", "", "4", "42", "42[1]", "42{", R"(42["connect"])", R"(42["disconnect","x"])",
              R"(42["connect_error",{}])", R"(42/other,["snapshot",{"other":1}])", R"(40{"sid":"again"})",
              "7", R"(0{"sid":"late"})", R"(43[1])"})
            server.sendText(QString::fromLatin1(text));
        // A binary event and its attachments are counted off, then the stream reads on.
        server.sendText(
            QStringLiteral(R"(452-["e",{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}])"));
        // The header announced 2 attachments, so these two frames use up the binary event. The
        // third one belongs to no packet and must be dropped on its own.
        server.sendFrame(ws::Opcode::Binary, "a1");
        server.sendFrame(ws::Opcode::Binary, "a2");
        server.sendFrame(ws::Opcode::Binary, "stray");
        // Data on one connection arrives in order, so once this event is seen, everything sent
        // before it has been handled. That makes the checks for absence below meaningful without a
        // fixed pause.
        server.sendEvent(QStringLiteral(R"(["snapshot",{"ok":1}])"));
        QVERIFY(waitUntil([&] { return probe.count("snapshot") == 1; }, 2000));
        // Comparing the whole list also shows that the binary event "e" was not delivered,
        // although the Probe listens for it.
        QCOMPARE(probe.events, (QStringList{"connect ", R"(snapshot {"ok":1})"}));
        QVERIFY(probe.client.isConnected());
        QCOMPARE(lost.count(), 0);
        QCOMPARE(server.connectionCount(), 1);
    }

    void connectErrorIsFinal()
    {
        FakeSocketServer server;
        server.mode = FakeSocketServer::Mode::ConnectError;
        Probe probe(server.url());
        QSignalSpy refused(&probe.client, &SocketIoClient::connectError);
        QSignalSpy scheduled(&probe.client, &SocketIoClient::reconnectScheduled);
        probe.client.connect();
        QVERIFY(refused.wait(10000));
        QCOMPARE(refused.first().first().toString(), QStringLiteral("Not authorized"));
        drainEvents();
        QCOMPARE(scheduled.count(), 0); // retries come only from a scheduled reconnect
        QCOMPARE(server.connectionCount(), 1);
        // The prefix covers connect_error as well, so no handler saw either event: the refusal is
        // reported by the signal alone.
        QCOMPARE(probe.count("connect"), 0);
    }

    void serverNamespaceDisconnectIsFinal()
    {
        FakeSocketServer server;
        Probe probe(server.url());
        probe.client.connect();
        QVERIFY(waitUntil([&] { return probe.client.isConnected(); }, 3000));
        QSignalSpy scheduled(&probe.client, &SocketIoClient::reconnectScheduled);
        // 4 is an engine message and 1 the disconnect of the namespace; the transport itself is
        // still open at this point. That makes it a decision by the server and not a lost
        // connection, so no retry may follow.
        server.sendText(QStringLiteral("41"));
        QVERIFY(waitUntil([&] { return probe.count("disconnect") == 1; }, 10000));
        QCOMPARE(probe.events.last(), QStringLiteral(R"(disconnect "io server disconnect")"));
        drainEvents();
        QCOMPARE(scheduled.count(), 0);
        QCOMPARE(server.connectionCount(), 1);
    }

    void ownCloseIsFinal()
    {
        FakeSocketServer server;
        Probe probe(server.url());
        probe.client.connect();
        QVERIFY(waitUntil([&] { return probe.client.isConnected(); }, 3000));
        probe.client.emitEvent(QStringLiteral("join_monitor"), json::object({{"sessionId", "s1"}}));
        probe.client.close();
        // Checked without waiting, so close() has to deliver the disconnect event before it
        // returns.
        QCOMPARE(probe.events.last(), QStringLiteral(R"(disconnect "io client disconnect")"));
        QVERIFY(waitUntil([&] { return server.connection(0).closeCode.has_value(); }, 2000));
        // The event emitted just before close() still goes out, followed by the namespace
        // disconnect "41" and then the close frame. Closing the socket at once would lose the
        // first two.
        QCOMPARE(server.connection(0).texts,
                 (QList<QString>{"40", R"(42["join_monitor",{"sessionId":"s1"}])", "41"}));
        QCOMPARE(*server.connection(0).closeCode, ws::close_code::Normal);
        // The spy starts after the close, so any attempt it counts comes from the connect() below.
        // A closed client must stay closed and ignore both calls.
        QSignalSpy attempts(&probe.client, &SocketIoClient::attemptStarted);
        probe.client.connect();
        probe.client.emitEvent(QStringLiteral("join_monitor"), json::Json::object());
        drainEvents();
        QCOMPARE(attempts.count(), 0);
        QCOMPARE(server.connectionCount(), 1);
    }

    void emitsWhileNotConnectedAreDropped()
    {
        FakeSocketServer server;
        // The server accepts but doesn't answer, which holds the client between connect() and
        // connected for as long as the test needs.
        server.mode = FakeSocketServer::Mode::Silent;
        Probe probe(server.url());
        // One emit before connect() and one during the handshake: neither may be sent, nor kept
        // for later.
        probe.client.emitEvent(QStringLiteral("early"), json::Json());
        probe.client.connect();
        QVERIFY(server.waitForConnections(1));
        probe.client.emitEvent(QStringLiteral("while_connecting"), json::Json());
        // Bytes arrive in order: once the connection is gone, an emit sent before it would be in.
        probe.client.close();
        QVERIFY(waitUntil([&] { return server.connection(0).peerGone; }, 10000));
        QVERIFY(server.connection(0).texts.isEmpty());
    }

    // An accepted connection that says nothing ends at the connection time-out, then retries.
    void silentAcceptTimesOut()
    {
        FakeSocketServer server;
        server.mode = FakeSocketServer::Mode::Silent;
        SocketIoOptions options = quick();
        // Shortened from the 3 s of quick() so that the time-out falls well within the 2 s wait.
        options.timeoutMs = 200;
        Probe probe(server.url(), options);
        QSignalSpy lost(&probe.client, &SocketIoClient::connectionLost);
        QElapsedTimer clock;
        clock.start();
        probe.client.connect();
        QVERIFY(lost.wait(2000));
        QCOMPARE(lost.first().first().toString(), QStringLiteral("timeout"));
        // At the time-out, not at once; a coarse timer may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= 150, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(server.waitForConnections(2, 2000));
    }

    // The accept value is computed from the random key in the client's request, so a wrong one
    // means the answer doesn't belong to this handshake. It counts as a transport failure, and the
    // client tries again.
    void wrongAcceptKeyIsRefused()
    {
        FakeSocketServer server;
        server.mode = FakeSocketServer::Mode::WrongAccept;
        Probe probe(server.url());
        QSignalSpy lost(&probe.client, &SocketIoClient::connectionLost);
        probe.client.connect();
        QVERIFY(lost.wait(2000));
        QCOMPARE(lost.first().first().toString(),
                 QStringLiteral("transport error: wrong Sec-WebSocket-Accept"));
        QCOMPARE(probe.count("connect"), 0);
        QVERIFY(server.waitForConnections(2, 2000));
    }

    // A backend that cannot be reached is tried again and again, each time after the back-off.
    void unreachableKeepsRetrying()
    {
        // Listening without a port number makes the system pick a free one. The listener is gone
        // at the end of the block, so connecting to that port is refused.
        quint16 port = 0;
        {
            QTcpServer probePort;
            probePort.listen(QHostAddress::LocalHost);
            port = probePort.serverPort();
        }
        Probe probe(QUrl(QStringLiteral("ws://127.0.0.1:%1/socket.io/?EIO=4&transport=websocket").arg(port)));
        QSignalSpy attempts(&probe.client, &SocketIoClient::attemptStarted);
        probe.client.connect();
        // With quick() four attempts need about 50 + 100 + 100 = 250 ms of waiting. The signal's
        // argument counts from 0, so the fourth attempt carries 3.
        QVERIFY(waitUntil([&] { return attempts.count() >= 4; }, 3000));
        QCOMPARE(attempts.at(3).first().toInt(), 3);
        QCOMPARE(probe.count("connect"), 0);
    }

    // wss goes through TLS first: to a plain server it fails, it never falls back to ws.
    void wssIsNeverDowngraded()
    {
        FakeSocketServer server;
        QUrl url = server.url();
        url.setScheme(QStringLiteral("wss"));
        Probe probe(url);
        QSignalSpy lost(&probe.client, &SocketIoClient::connectionLost);
        probe.client.connect();
        QVERIFY(server.waitForConnections(1));
        // Whichever comes first will do: the client gives up, or its first bytes arrive. Those
        // bytes must be the start of a TLS handshake, so an HTTP "GET" there would mean the
        // request went out in the clear.
        QVERIFY(waitUntil([&] { return lost.count() >= 1 || !server.connection(0).buffer.isEmpty(); }, 3000));
        QVERIFY(!server.connection(0).buffer.startsWith("GET"));
        QVERIFY(server.connection(0).requestHead.isEmpty());
        QCOMPARE(probe.count("connect"), 0);
    }

    // A certificate that does not verify ends the connection before a byte of the upgrade goes out.
    void untrustedCertificateIsRefused()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty() || !QSslSocket::supportsSsl())
            QSKIP("no openssl to make a certificate");
        QTemporaryDir dir;
        const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
        const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
        // Makes a self-signed certificate for the loopback address. No authority the client knows
        // has signed it, so its verification has to fail.
        QCOMPARE(
            QProcess::execute(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", keyPath,
                                        "-out", certPath, "-days", "1", "-subj", "/CN=127.0.0.1"}),
            0);
        QFile keyFile(keyPath), certFile(certPath);
        QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        configuration.setLocalCertificate(QSslCertificate(certFile.readAll()));
        QSslServer server;
        server.setSslConfiguration(configuration);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray received;
        // The sockets hand out decrypted bytes, so an upgrade request that got through would show
        // up in `received` as readable text. One signal may stand for several connections, hence
        // the loop until none is pending.
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead,
                                 [&received, socket] { received += socket->readAll(); });
        });
        Probe probe(QUrl(QStringLiteral("wss://127.0.0.1:%1/socket.io/?EIO=4&transport=websocket")
                             .arg(server.serverPort())));
        QSignalSpy lost(&probe.client, &SocketIoClient::connectionLost);
        probe.client.connect();
        QVERIFY(lost.wait(3000));
        // Only the prefix is compared, since the rest is the TLS library's own wording and differs
        // between platforms.
        QVERIFY2(lost.first().first().toString().startsWith(QStringLiteral("transport error: ")),
                 qPrintable(lost.first().first().toString()));
        QCOMPARE(probe.count("connect"), 0);
        QVERIFY(!received.contains("GET /socket.io/"));
    }
};

TOVREL_REGISTER_TEST(SocketMisbehaviourTest);

#include "socket_misbehaviour_test.moc"
