/*
 * Speaks Socket.IO over one WebSocket at a time and reconnects with growing, randomised delays.
 * Frames pass through `receive`, are decoded on a worker when they hold text, and reach `handle`
 * in order of arrival; packets then become state changes or calls to the registered handlers. Each
 * connection goes through the transport, the engine's Open packet and the namespace's Connect
 * reply before events flow. Failures meet in `lose`, which drops the transport and may schedule
 * another attempt, while `close` ends the client for good.
 */
#include "services/socket/socket_io_client.h"

#include "async/awaiters.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

// The base delay doubles per attempt, then `random` moves it either way. With a minimum of 1000, a
// factor of 0.5 and two earlier attempts, the base is 4000; a random of 0.25 gives a spread of
// 500, and its first decimal, 2, is even, so the result is 3500.
int Backoff::next(double random)
{
    // Doubling stops well before a double loses whole milliseconds.
    const double base = double(m_min) * std::pow(2.0, std::min(m_attempts, 40));
    ++m_attempts;
    double ms = base;
    if (m_factor > 0) {
        const double spread = std::floor(random * m_factor * base);
        ms = (int(std::floor(random * 10)) & 1) == 0 ? base - spread : base + spread;
    }
    // Clamped while still a double, because a base doubled up to 40 times would not fit an int.
    return int(std::clamp(ms, 0.0, double(m_max)));
}

// Only the host and port of the base survive: http on port 8080 with path /api becomes ws on 8080
// with path /socket.io/. Any scheme but http or https gives an empty URL.
QUrl socketIoUrl(const QString &baseUrl)
{
    const QUrl base(baseUrl);
    const QString scheme = base.scheme().toLower();
    QUrl url;
    if (scheme == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    else if (scheme == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    else
        return QUrl();
    url.setHost(base.host());
    url.setPort(base.port());
    url.setPath(QStringLiteral("/socket.io/"));
    url.setQuery(QStringLiteral("EIO=4&transport=websocket"));
    return url;
}

SocketIoClient::SocketIoClient(QUrl url, SocketIoOptions options, QObject *parent)
    : QObject(parent), m_url(std::move(url)), m_options(std::move(options)),
      m_backoff(m_options.reconnectionDelayMs, m_options.reconnectionDelayMaxMs,
                m_options.randomizationFactor)
{
    if (!m_options.random)
        m_options.random = [] { return QRandomGenerator::global()->generateDouble(); };
    m_connectTimer.setSingleShot(true);
    m_watchdog.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    // Runs from the opening of the transport until the namespace is connected, so a server that
    // accepts the socket but never finishes the handshake also times out.
    QObject::connect(&m_connectTimer, &QTimer::timeout, this,
                     [this] { lose(QStringLiteral("timeout"), true); });
    QObject::connect(&m_watchdog, &QTimer::timeout, this,
                     [this] { lose(QStringLiteral("ping timeout"), true); });
    QObject::connect(&m_retryTimer, &QTimer::timeout, this, &SocketIoClient::openTransport);
}

SocketIoClient::~SocketIoClient()
{
    // Cleared first, so `close` still tells the server but calls no handler during destruction.
    m_handlers.clear();
    close();
}

bool SocketIoClient::isReserved(const QString &event)
{
    // These names belong to the client's own life cycle; `onPacket` drops server events that use
    // them, so a server cannot set off the local "connect" or "disconnect" handler.
    static const QStringList reserved = {QStringLiteral("connect"),     QStringLiteral("connect_error"),
                                         QStringLiteral("disconnect"),  QStringLiteral("disconnecting"),
                                         QStringLiteral("newListener"), QStringLiteral("removeListener")};
    return reserved.contains(event);
}

void SocketIoClient::on(const QString &event, Handler handler)
{
    if (!m_closed)
        m_handlers.insert(event, std::move(handler));
}

void SocketIoClient::connect()
{
    // A second call while an attempt, a connection or a retry is under way does nothing; `lose`
    // clears `m_started` when it gives up.
    if (m_closed || m_started)
        return;
    m_started = true;
    openTransport();
}

void SocketIoClient::openTransport()
{
    if (m_closed)
        return;
    dropTransport();
    // With no handshake stored, `onText` takes the next Open packet as the start of a new session.
    m_open.reset();
    m_pendingAttachments = 0;
    auto *transport = new WebSocketClient(m_options.limits, this);
    m_transport = transport;
    QObject::connect(transport, &WebSocketClient::textReceived, this, [this](const QString &text) {
        receive({Incoming::Text, text, 0});
    });
    QObject::connect(transport, &WebSocketClient::binaryReceived, this, [this](const QByteArray &) {
        receive({Incoming::Binary, QString(), 0});
    });
    QObject::connect(transport, &WebSocketClient::closed, this, [this](int code, const QString &reason) {
        receive({Incoming::Closed, reason, code});
    });
    m_connectTimer.start(std::max(1, m_options.timeoutMs));
    emit attemptStarted(m_attempt++);
    // A listener of `attemptStarted` may have closed the client, which clears `m_transport` and
    // leaves the local pointer due for deletion.
    if (m_transport)
        transport->open(m_url);
}

void SocketIoClient::sendEngine(eio::PacketType type, const QString &data)
{
    if (m_transport && m_transport->isOpen())
        m_transport->sendText(eio::encode({type, data}));
}

void SocketIoClient::resetWatchdog()
{
    // The server pings at its own interval, so silence longer than interval plus timeout means a
    // dead link: 25000 and 20000 ms give 45000.
    if (m_open)
        m_watchdog.start(m_open->pingIntervalMs + m_open->pingTimeoutMs);
}

SocketIoClient::Decoded SocketIoClient::decode(const QString &text)
{
    // Runs on the worker for queued frames, so it must not touch the client's members.
    Decoded decoded;
    decoded.packet = eio::decode(text);
    if (decoded.packet && decoded.packet->type == eio::PacketType::Message)
        decoded.message = sio::decode(decoded.packet->data);
    return decoded;
}

void SocketIoClient::receive(Incoming incoming)
{
    if (m_closed)
        return;
    // A frame without JSON is handled at once, unless earlier ones still wait for their turn.
    if (!m_reading && incoming.kind != Incoming::Text) {
        handle(incoming, Decoded());
        return;
    }
    // If a reader is already running, its loop picks this frame up in a later batch.
    m_incoming.append(std::move(incoming));
    if (!m_reading)
        (void)readIncoming();
}

// A class of pupils answering at once sends hundreds of events in one read, and a leaderboard of
// hundreds of records in one text: their JSON is read on a worker, a batch at a time, and the
// frames are handled here in the order they came.
Task<> SocketIoClient::readIncoming()
{
    const QPointer<SocketIoClient> self(this);
    // `dropTransport` raises the generation, which is how a reader resumed after its await learns
    // that its frames belong to a transport already gone. `self` is tested first because the other
    // two checks read members.
    const int generation = m_transportGeneration;
    const auto current = [&] { return self && !m_closed && m_transportGeneration == generation; };
    m_reading = true;
    while (!m_incoming.isEmpty()) {
        const QList<Incoming> batch = std::exchange(m_incoming, {});
        // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
        auto job = [batch] {
            QList<Decoded> texts;
            texts.reserve(batch.size());
            // Frames without text get an empty entry, so that `decoded[i]` always belongs to
            // `batch[i]`.
            for (const Incoming &incoming : batch)
                texts.append(incoming.kind == Incoming::Text ? decode(incoming.text) : Decoded());
            return texts;
        };
        Task<QList<Decoded>> decoding = async::onWorker(this, std::move(job));
        const QList<Decoded> decoded = co_await std::move(decoding);
        for (qsizetype i = 0; i < batch.size(); ++i) {
            // Checked before each frame, since handling the previous one may have closed,
            // reconnected or deleted the client. `m_reading` is left alone here: `dropTransport`
            // has reset it, and a reader for the new transport may own it by now.
            if (!current())
                co_return;
            handle(batch[i], decoded[i]);
        }
        if (!current())
            co_return;
    }
    m_reading = false;
}

void SocketIoClient::handle(const Incoming &incoming, const Decoded &decoded)
{
    switch (incoming.kind) {
    case Incoming::Text:
        onText(decoded);
        break;
    case Incoming::Binary:
        onBinary();
        break;
    case Incoming::Closed:
        onTransportClosed(incoming.code, incoming.text);
        break;
    }
}

void SocketIoClient::onText(const Decoded &decoded)
{
    if (m_closed)
        return;
    // A text packet where attachments were due: the binary packet was cut short.
    m_pendingAttachments = 0;
    const std::optional<eio::Packet> &packet = decoded.packet;
    if (!packet)
        return;
    if (!m_open) {
        if (packet->type != eio::PacketType::Open)
            return;
        m_open = eio::parseOpen(packet->data);
        if (!m_open) {
            lose(QStringLiteral("parse error"), true);
            return;
        }
        resetWatchdog();
        // The engine is open, but the client counts as connected only when the server answers this
        // with a Connect of its own.
        m_transport->sendText(
            eio::encode({eio::PacketType::Message, sio::encode(sio::bare(sio::PacketType::Connect))}));
        return;
    }
    // Any readable packet proves the link alive, not just a ping.
    resetWatchdog();
    switch (packet->type) {
    case eio::PacketType::Ping:
        sendEngine(eio::PacketType::Pong, packet->data);
        break;
    case eio::PacketType::Close:
        lose(QStringLiteral("transport close"), true);
        break;
    case eio::PacketType::Message:
        if (decoded.message)
            onPacket(*decoded.message);
        break;
    default:
        break;
    }
}

void SocketIoClient::onBinary()
{
    // Binary events are not ours to read; their attachments are counted off so the next text
    // packet is read as a packet of its own.
    if (m_pendingAttachments > 0)
        --m_pendingAttachments;
}

void SocketIoClient::onPacket(const sio::Packet &packet)
{
    // Only the default namespace is joined, so packets for others are ignored.
    if (packet.nsp != QLatin1String("/"))
        return;
    switch (packet.type) {
    case sio::PacketType::Connect:
        if (m_connected)
            return;
        m_connectTimer.stop();
        // Set before the dispatch, so that the "connect" handler can already send with
        // `emitEvent`.
        m_connected = true;
        m_backoff.reset();
        dispatch(QStringLiteral("connect"), json::Json());
        break;
    case sio::PacketType::Disconnect:
        // The server let us go on purpose: the standard client does not come back.
        lose(QStringLiteral("io server disconnect"), false);
        break;
    case sio::PacketType::ConnectError: {
        const QString text = sio::connectErrorText(packet);
        // A refused connection is not retried. `connectError` comes after the state is reset, so
        // its listener may call `connect` again.
        lose(QStringLiteral("connect error"), false);
        emit connectError(text);
        break;
    }
    case sio::PacketType::Event:
        if (!m_connected)
            return;
        if (const std::optional<sio::Event> event = sio::eventOf(packet); event && !isReserved(event->name))
            dispatch(event->name, event->payload);
        break;
    case sio::PacketType::BinaryEvent:
    case sio::PacketType::BinaryAck:
        // With two attachments, the next two binary frames count this down to zero.
        m_pendingAttachments = packet.attachments;
        break;
    case sio::PacketType::Ack:
        break;
    }
}

void SocketIoClient::onTransportClosed(int code, const QString &reason)
{
    Q_UNUSED(code);
    // Only a failure before the handshake carries the transport's own reason.
    lose(m_open ? QStringLiteral("transport close") : QStringLiteral("transport error: ") + reason, true);
}

void SocketIoClient::dropTransport()
{
    m_connectTimer.stop();
    m_watchdog.stop();
    // What the old transport still had for us goes with it.
    ++m_transportGeneration;
    m_incoming.clear();
    // Lets the next transport start its own reader while the old one may still be waiting on the
    // worker.
    m_reading = false;
    if (WebSocketClient *transport = m_transport.data()) {
        // Forgotten and disconnected before closing, so its `closed` signal cannot come back as a
        // second loss. Deletion is deferred because this may run inside one of its signals.
        m_transport.clear();
        transport->disconnect(this);
        transport->close();
        transport->deleteLater();
    }
}

void SocketIoClient::lose(const QString &reason, bool retry)
{
    if (m_closed)
        return;
    const QPointer<SocketIoClient> self(this);
    dropTransport();
    m_open.reset();
    const bool wasConnected = std::exchange(m_connected, false);
    emit connectionLost(reason);
    // Listeners and handlers may delete the client, so members are touched again only after this
    // check.
    if (!self)
        return;
    if (wasConnected) {
        dispatch(QStringLiteral("disconnect"), json::utf8(reason));
        if (!self || m_closed)
            return;
    }
    if (!retry || !m_options.reconnection) {
        m_started = false;
        return;
    }
    const int delay = m_backoff.next(m_options.random());
    m_retryTimer.start(delay);
    emit reconnectScheduled(delay);
}

void SocketIoClient::close()
{
    if (m_closed)
        return;
    const QPointer<SocketIoClient> self(this);
    // Sent while the transport is still there; after `dropTransport` nothing could go out.
    if (m_connected && m_transport)
        sendEngine(eio::PacketType::Message, sio::encode(sio::bare(sio::PacketType::Disconnect)));
    // Never unset. Set before the handler runs, so a nested `close` returns at once.
    m_closed = true;
    m_retryTimer.stop();
    dropTransport();
    const bool wasConnected = std::exchange(m_connected, false);
    if (wasConnected)
        dispatch(QStringLiteral("disconnect"), json::utf8(QStringLiteral("io client disconnect")));
    if (self)
        m_handlers.clear();
}

void SocketIoClient::emitEvent(const QString &event, const json::Json &payload)
{
    // Events sent while not connected are dropped, not queued for the next connection.
    if (!m_connected || m_closed || !m_transport)
        return;
    sio::Packet packet;
    packet.type = sio::PacketType::Event;
    // An event travels as an array of name and payload, such as ["answer",{"id":7}].
    json::Json data = json::Json::array();
    data.push_back(json::utf8(event));
    data.push_back(payload);
    packet.data = std::move(data);
    sendEngine(eio::PacketType::Message, sio::encode(packet));
}

void SocketIoClient::dispatch(const QString &event, const json::Json &payload)
{
    const auto found = m_handlers.constFind(event);
    if (found == m_handlers.constEnd())
        return;
    // A copy: the handler may close us, which clears the table.
    const Handler handler = found.value();
    handler(payload);
}
