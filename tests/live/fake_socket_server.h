/*
 * Listens on a loopback port and plays the server side of a WebSocket upgrade, the Engine.IO open
 * packet and the Socket.IO namespace connect, recording what the client sends. A new socket gets
 * its own Connection; read() answers the HTTP head, then decodes frames into that record. Tests
 * set mode and the ping values before the client connects, then wait, inspect the record or push
 * frames, which go to the newest connection. Accepting and reading happen in Qt signal handlers,
 * so the event loop has to run.
 */
#pragma once

#include "live_test_util.h"

#include "services/socket/ws_frame.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <memory>

// A socket.io server of our own on 127.0.0.1 for what a real one will not do on demand: stay
// silent, never ping, send an oversized or broken frame, refuse the namespace. It speaks just
// enough of the protocols to get a client to each of those points.
class FakeSocketServer {
public:
    enum class Mode {
        Normal,       // open packet, namespace connect
        Silent,       // accepts TCP and says nothing
        WrongAccept,  // answers the upgrade with a wrong key
        ConnectError, // refuses the namespace with a CONNECT_ERROR packet
    };

    // Entries stay in the list after a disconnect, so a test can still inspect a finished
    // connection.
    struct Connection {
        // Not owned here; the QPointer turns null when the socket is destroyed, which sendRaw()
        // checks.
        QPointer<QTcpSocket> socket;
        QByteArray requestHead;
        QList<QString> texts;         // text messages from the client
        QList<QByteArray> pings;      // WebSocket ping payloads from the client
        QList<QByteArray> pongs;      // WebSocket pong payloads from the client
        std::optional<int> closeCode; // the client's close frame
        bool peerGone = false;        // the client closed the TCP connection
        bool upgraded = false;
        // Collects the HTTP head, which TCP may deliver in pieces; not used once upgraded is set.
        QByteArray buffer;
        std::unique_ptr<ws::FrameDecoder> decoder;
    };

    Mode mode = Mode::Normal;
    // Both values are written into the open packet during the upgrade, so a later change does not
    // reach a connected client. No timer here sends pings.
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;

    FakeSocketServer()
    {
        // With no port given the system picks a free one, so servers running side by side do not
        // collide.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QUrl url() const
    {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/socket.io/?EIO=4&transport=websocket")
                        .arg(m_server.serverPort()));
    }

    int connectionCount() const { return int(m_connections.size()); }
    Connection &connection(int index) { return *m_connections[index]; }
    // Needs at least one accepted connection, so wait for it first.
    Connection &last() { return *m_connections.back(); }

    // Raw bytes to the latest connection (a frame made by hand).
    void sendRaw(const QByteArray &bytes)
    {
        if (!m_connections.empty() && last().socket)
            last().socket->write(bytes);
    }
    void sendText(const QString &text)
    {
        sendRaw(ws::encodeFrame(ws::Opcode::Text, text.toUtf8(), true, {}));
    }
    void sendFrame(ws::Opcode opcode, const QByteArray &payload, bool fin = true)
    {
        sendRaw(ws::encodeFrame(opcode, payload, fin, {}));
    }
    // The argument is the whole array with the event name first: ["x",1] goes out as 42["x",1].
    void sendEvent(const QString &eventJsonArray) { sendText(QStringLiteral("42") + eventJsonArray); }

    // Counts connections accepted so far, closed ones included, so a reconnect is awaited with 2.
    bool waitForConnections(int count, int timeoutMs = 3000)
    {
        return waitUntil([&] { return connectionCount() >= count; }, timeoutMs);
    }
    bool waitForText(const QString &text, int timeoutMs = 3000)
    {
        return waitUntil([&] { return !m_connections.empty() && last().texts.contains(text); }, timeoutMs);
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto connection = std::make_unique<Connection>();
            connection->socket = socket;
            connection->decoder = std::make_unique<ws::FrameDecoder>(ws::FrameDecoder::Side::Server, 1 << 20);
            Connection *raw = connection.get();
            // The list holds pointers, so the address captured by the handlers below survives when
            // the vector grows.
            m_connections.push_back(std::move(connection));
            QObject::connect(socket, &QTcpSocket::readyRead, [this, raw] { read(*raw); });
            QObject::connect(socket, &QTcpSocket::disconnected, [raw] { raw->peerGone = true; });
        }
    }

    void read(Connection &c)
    {
        const QByteArray bytes = c.socket->readAll();
        if (mode == Mode::Silent)
            return;
        if (!c.upgraded) {
            c.buffer += bytes;
            const qsizetype end = c.buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            c.requestHead = c.buffer.left(end);
            c.upgraded = true;
            QByteArray key;
            for (const QByteArray &line : c.requestHead.split('\n')) {
                // The prefix is 18 characters long; trimmed() also drops the carriage return left
                // by splitting on the newline alone.
                if (line.toLower().startsWith("sec-websocket-key:"))
                    key = line.mid(18).trimmed();
            }
            const QByteArray accept = mode == Mode::WrongAccept ? QByteArray("d3Jvbmc=") : ws::acceptKey(key);
            c.socket->write(
                "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Accept: " +
                accept + "\r\n\r\n");
            // The client gets no open packet after the wrong key.
            if (mode == Mode::WrongAccept)
                return;
            c.socket->write(ws::encodeFrame(
                ws::Opcode::Text,
                QStringLiteral(
                    R"(0{"sid":"fake%1","upgrades":[],"pingInterval":%2,"pingTimeout":%3,"maxPayload":1000000})")
                    .arg(connectionCount())
                    .arg(pingIntervalMs)
                    .arg(pingTimeoutMs)
                    .toUtf8(),
                true, {}));
            // Frames may arrive together with the head. With the blank line at 200, decoding
            // starts at 204.
            c.decoder->feed(c.buffer.mid(end + 4));
        } else {
            c.decoder->feed(bytes);
        }
        // One read can complete several frames or none, so drain the decoder; an unfinished frame
        // waits for the next read.
        while (std::optional<ws::Frame> frame = c.decoder->next()) {
            switch (frame->opcode) {
            case ws::Opcode::Text: {
                const QString text = QString::fromUtf8(frame->payload);
                c.texts.append(text);
                // Only the bare packet is answered; one with a payload after the 40 is just
                // recorded.
                if (text == QLatin1String("40")) {
                    c.socket->write(ws::encodeFrame(ws::Opcode::Text,
                                                    mode == Mode::ConnectError
                                                        ? QByteArray(R"(44{"message":"Not authorized"})")
                                                        : QByteArray(R"(40{"sid":"nsp1"})"),
                                                    true, {}));
                }
                break;
            }
            case ws::Opcode::Ping:
                c.pings.append(frame->payload);
                break;
            case ws::Opcode::Pong:
                c.pongs.append(frame->payload);
                break;
            case ws::Opcode::Close:
                // The code is big-endian: bytes 0x03 0xE8 give 3 * 256 + 232 = 1000. The quint8
                // casts keep 0xE8 from turning negative.
                c.closeCode = frame->payload.size() >= 2
                                  ? (quint8(frame->payload[0]) << 8) | quint8(frame->payload[1])
                                  : ws::close_code::NoStatus;
                break;
            default:
                break;
            }
        }
    }

    QTcpServer m_server;
    std::vector<std::unique_ptr<Connection>> m_connections;
};
