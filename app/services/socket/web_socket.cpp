/*
 * Drives one WebSocket connection at a time from open() to closed. Socket signals move the state
 * on: once connected, the HTTP upgrade request goes out, the checked reply opens the connection,
 * and from then on bytes pass through the frame decoder and the message assembler to dispatch,
 * which emits a signal or answers the peer. An end is reported through finish, whose state check
 * keeps it to one closed. A slot may close or delete the client while a signal is being emitted,
 * so the reading code checks for both before it touches a member again.
 */
#include "services/socket/web_socket.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace {

// How long a socket we let go may still drain its last frames.
constexpr int kLingerMs = 2000;

QByteArray newKey()
{
    QByteArray nonce(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(nonce.data()),
                                         reinterpret_cast<quint32 *>(nonce.data() + nonce.size()));
    return nonce.toBase64();
}

} // namespace

WebSocketClient::WebSocketClient(Limits limits, QObject *parent) : QObject(parent), m_limits(limits)
{
    maskSource = [] { return QRandomGenerator::system()->generate(); };
}

WebSocketClient::~WebSocketClient()
{
    releaseSocket();
}

void WebSocketClient::open(const QUrl &url)
{
    releaseSocket();
    m_state = State::Connecting;
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("wss");
    if ((!secure && scheme != QLatin1String("ws")) || url.host().isEmpty()) {
        // Put off to the event loop, so closed does not arrive inside open(). The state is already
        // Connecting, since finish does nothing while Idle.
        QTimer::singleShot(
            0, this, [this] { finish(ws::close_code::Abnormal, QStringLiteral("not a WebSocket URL")); });
        return;
    }
    const int port = url.port(secure ? 443 : 80);
    const QString host = url.host(QUrl::FullyEncoded);
    // The URL gives an IPv6 address without brackets but the Host header needs them: ::1 with port
    // 8080 becomes [::1]:8080.
    m_host = (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host).toUtf8();
    if (url.port() != -1)
        m_host += ':' + QByteArray::number(port);
    m_target = url.path(QUrl::FullyEncoded).toUtf8();
    if (m_target.isEmpty())
        m_target = "/";
    if (url.hasQuery())
        m_target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    m_key = newKey();
    m_head.clear();
    // New ones for each connection, so a half-read frame or message of the last one cannot run
    // into this one.
    m_decoder = std::make_unique<ws::FrameDecoder>(ws::FrameDecoder::Side::Client, m_limits.maxFramePayload);
    m_assembler = std::make_unique<ws::MessageAssembler>(m_limits.maxMessage);

    if (secure) {
        auto *socket = new QSslSocket(this);
        m_socket = socket;
        // The handshake goes on only once the certificate chain and name are verified; an error
        // aborts it (we never call ignoreSslErrors).
        connect(socket, &QSslSocket::encrypted, this, &WebSocketClient::onConnected);
        socket->connectToHostEncrypted(url.host(), quint16(port));
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &WebSocketClient::onConnected);
        m_socket->connectToHost(url.host(), quint16(port));
    }
    connect(m_socket, &QTcpSocket::readyRead, this, &WebSocketClient::onReadyRead);
    // A lost connection may raise both signals; the first one ends in finish, and releaseSocket
    // cuts off the second.
    connect(m_socket, &QTcpSocket::errorOccurred, this, &WebSocketClient::onSocketError);
    connect(m_socket, &QTcpSocket::disconnected, this, &WebSocketClient::onSocketError);
}

void WebSocketClient::onConnected()
{
    m_state = State::Handshake;
    m_socket->write(ws::handshakeRequest(m_host, m_target, m_key));
}

void WebSocketClient::onReadyRead()
{
    if (!m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (m_state == State::Handshake) {
        m_head.append(bytes);
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_head.size() > m_limits.maxHandshake)
                finish(ws::close_code::Abnormal, QStringLiteral("handshake reply too long"));
            return;
        }
        if (end > m_limits.maxHandshake) {
            finish(ws::close_code::Abnormal, QStringLiteral("handshake reply too long"));
            return;
        }
        // The server may send frames right behind its reply. They are copied out before m_head is
        // cleared and fed to the decoder once opened has been emitted.
        const QByteArray rest = m_head.mid(end + 4);
        if (const auto error = ws::checkHandshakeResponse(m_head.left(end), m_key)) {
            finish(ws::close_code::Abnormal, *error);
            return;
        }
        m_head.clear();
        m_state = State::Open;
        const QPointer<WebSocketClient> self(this);
        emit opened();
        if (!self || m_state != State::Open)
            return;
        m_decoder->feed(rest);
        readFrames();
        return;
    }
    if (m_state == State::Open) {
        m_decoder->feed(bytes);
        readFrames();
    }
}

void WebSocketClient::readFrames()
{
    while (m_state == State::Open) {
        // One read may bring several frames or part of one, so this runs until the decoder has
        // nothing complete.
        std::optional<ws::Frame> frame = m_decoder->next();
        if (!frame) {
            if (m_decoder->failed())
                fault(m_decoder->faultCode(), m_decoder->faultText());
            return;
        }
        std::optional<ws::Message> message = m_assembler->add(std::move(*frame));
        if (m_assembler->failed()) {
            fault(m_assembler->faultCode(), m_assembler->faultText());
            return;
        }
        if (message && !dispatch(std::move(*message)))
            return;
    }
}

bool WebSocketClient::dispatch(ws::Message message)
{
    const QPointer<WebSocketClient> self(this);
    switch (message.opcode) {
    case ws::Opcode::Text:
        emit textReceived(QString::fromUtf8(message.payload));
        break;
    case ws::Opcode::Binary:
        emit binaryReceived(message.payload);
        break;
    case ws::Opcode::Ping:
        send(ws::Opcode::Pong, message.payload);
        break;
    case ws::Opcode::Pong:
        emit pongReceived(message.payload);
        break;
    case ws::Opcode::Close: {
        // A close frame without a code reads as NoStatus, which may not go on the wire, so the
        // reply to it is empty.
        const std::optional<ws::CloseInfo> info = ws::parseClosePayload(message.payload);
        if (!info) {
            fault(ws::close_code::ProtocolError, QStringLiteral("malformed close frame"));
            return false;
        }
        // The reply echoes the code, as the closing handshake asks.
        send(ws::Opcode::Close,
             info->code == ws::close_code::NoStatus ? QByteArray() : ws::closePayload(info->code, QString()));
        // After the send, because finish leaves the Open state and send writes only in it.
        finish(info->code, info->reason);
        return false;
    }
    default:
        break;
    }
    // self is tested first: if a slot deleted the client, m_state is gone.
    return self && m_state == State::Open;
}

void WebSocketClient::send(ws::Opcode opcode, QByteArrayView payload)
{
    // Outside Open the frame is dropped without notice. Each frame is final and takes a new mask
    // key.
    if (m_socket && m_state == State::Open)
        m_socket->write(ws::encodeFrame(opcode, payload, true, maskSource()));
}

void WebSocketClient::sendText(const QString &text)
{
    send(ws::Opcode::Text, text.toUtf8());
}

void WebSocketClient::sendBinary(const QByteArray &bytes)
{
    send(ws::Opcode::Binary, bytes);
}

void WebSocketClient::ping(const QByteArray &payload)
{
    send(ws::Opcode::Ping, payload.left(ws::kMaxControlPayload));
}

void WebSocketClient::close(int code, const QString &reason)
{
    if (m_state == State::Idle || m_state == State::Closed)
        return;
    // Before the handshake is done this writes nothing, but finish still emits closed.
    send(ws::Opcode::Close, ws::closePayload(code, reason));
    finish(code, reason);
}

void WebSocketClient::fault(int code, const QString &text)
{
    // The server gets only the code; the text goes to closed.
    send(ws::Opcode::Close, ws::closePayload(code, QString()));
    finish(code, text);
}

void WebSocketClient::onSocketError()
{
    if (m_state == State::Closed || m_state == State::Idle || !m_socket)
        return;
    QString text = m_socket->errorString();
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError || text.isEmpty())
        text = QStringLiteral("connection closed by the server");
    finish(ws::close_code::Abnormal, text);
}

void WebSocketClient::finish(int code, const QString &reason)
{
    if (m_state == State::Closed || m_state == State::Idle)
        return;
    // Set before the signal so that a second end during it returns above. The emit stays last,
    // since a slot may delete the client or call open again.
    m_state = State::Closed;
    releaseSocket();
    emit closed(code, reason);
}

void WebSocketClient::releaseSocket()
{
    if (!m_socket)
        return;
    // m_socket is cleared and our slots are disconnected before anything else, so what flush or
    // abort raises cannot reach finish again.
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    // What we wrote last (a close frame, a namespace disconnect) still goes out: the socket
    // outlives us until it has drained, or for a short while at most.
    socket->setParent(nullptr);
    socket->flush();
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The socket is the timer's context, so the timer goes with it if it is deleted sooner.
    QTimer::singleShot(kLingerMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    // disconnectFromHost sends pending bytes before it closes; a socket in another state is
    // dropped at once.
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->disconnectFromHost();
    else {
        socket->abort();
        socket->deleteLater();
    }
}
