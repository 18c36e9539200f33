#pragma once

#include "async/task.h"
#include "services/json.h"
#include "services/socket/socket_io_codec.h"
#include "services/socket/web_socket.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

// The reconnection back-off of the standard client: the delay doubles from `min` up to `max`,
// and a random value spreads it by up to ± factor of itself.
class Backoff {
public:
    Backoff(int minMs, int maxMs, double factor) : m_min(minMs), m_max(maxMs), m_factor(factor) {}
    // The next delay; `random` is in [0, 1).
    int next(double random);
    void reset() { m_attempts = 0; }
    int attempts() const { return m_attempts; }

private:
    int m_min;
    int m_max;
    double m_factor;
    int m_attempts = 0;
};

// The WebSocket endpoint of a backend origin: ws for http, wss for https, and nothing for any
// other scheme (so https never turns into ws).
QUrl socketIoUrl(const QString &baseUrl);

struct SocketIoOptions {
    bool reconnection = true;
    int reconnectionDelayMs = 1000;
    int reconnectionDelayMaxMs = 5000;
    double randomizationFactor = 0.5;
    int timeoutMs = 20000;
    // In [0, 1); tests fix it.
    std::function<double()> random;
    WebSocketClient::Limits limits;
};

// A Socket.IO client for the default namespace over the WebSocket transport only. Handlers are
// registered before `connect`; "connect" and "disconnect" are ours alone: a peer's event of a
// reserved name is ignored. Emits while not connected are dropped.
class SocketIoClient : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const json::Json &payload)>;

    SocketIoClient(QUrl url, SocketIoOptions options, QObject *parent = nullptr);
    ~SocketIoClient() override;

    void on(const QString &event, Handler handler);
    void connect();
    // Sends the namespace disconnect, closes the transport, drops every handler; for good.
    void close();
    void emitEvent(const QString &event, const json::Json &payload);

    bool isConnected() const { return m_connected; }
    const QUrl &url() const { return m_url; }

    static bool isReserved(const QString &event);

signals:
    // Before each attempt to open the transport (the first one is 0).
    void attemptStarted(int attempt);
    void reconnectScheduled(int delayMs);
    // The reason for each lost or failed connection ("ping timeout", "transport close", ...).
    void connectionLost(const QString &reason);
    // The server refused the namespace; no reconnection follows.
    void connectError(const QString &text);

private:
    // What the transport delivered, in its order: a text frame, a binary frame, or its close.
    struct Incoming {
        enum Kind { Text, Binary, Closed } kind = Text;
        QString text;
        int code = 0;
    };
    // A text frame taken apart; the JSON in it is read off the event loop's thread.
    struct Decoded {
        std::optional<eio::Packet> packet;
        std::optional<sio::Packet> message;
    };
    static Decoded decode(const QString &text);

    void openTransport();
    void receive(Incoming incoming);
    Task<> readIncoming();
    void handle(const Incoming &incoming, const Decoded &decoded);
    void onText(const Decoded &decoded);
    void onBinary();
    void onPacket(const sio::Packet &packet);
    void onTransportClosed(int code, const QString &reason);
    void resetWatchdog();
    void lose(const QString &reason, bool retry);
    void dropTransport();
    void dispatch(const QString &event, const json::Json &payload);
    void sendEngine(eio::PacketType type, const QString &data = {});

    QUrl m_url;
    SocketIoOptions m_options;
    Backoff m_backoff;
    QHash<QString, Handler> m_handlers;
    QPointer<WebSocketClient> m_transport;
    QTimer m_connectTimer;
    QTimer m_watchdog;
    QTimer m_retryTimer;
    std::optional<eio::OpenInfo> m_open;
    int m_pendingAttachments = 0;
    // Frames waiting for their turn while earlier ones are read; a new transport starts afresh.
    QList<Incoming> m_incoming;
    bool m_reading = false;
    int m_transportGeneration = 0;
    int m_attempt = 0;
    bool m_connected = false;
    bool m_closed = false;
    bool m_started = false;
};
