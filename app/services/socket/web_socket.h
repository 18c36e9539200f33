#pragma once

#include "services/socket/ws_frame.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpSocket;

// A WebSocket client over QTcpSocket (ws) or QSslSocket (wss). Certificate errors end the
// connection; they are never ignored. `closed` comes exactly once for each `open`, for every end:
// our own close, the server's close frame, a protocol fault (after our close frame with its
// code) or a lost connection (1006, with the error text as the reason).
class WebSocketClient : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qsizetype maxFramePayload = 4 * 1024 * 1024;
        qsizetype maxMessage = 4 * 1024 * 1024;
        qsizetype maxHandshake = 16 * 1024;
    };

    explicit WebSocketClient(Limits limits, QObject *parent = nullptr);
    explicit WebSocketClient(QObject *parent = nullptr) : WebSocketClient(Limits{}, parent) {}
    ~WebSocketClient() override;

    // The URL must be ws: or wss:; anything else ends at once with `closed`.
    void open(const QUrl &url);
    bool isOpen() const { return m_state == State::Open; }

    void sendText(const QString &text);
    void sendBinary(const QByteArray &bytes);
    void ping(const QByteArray &payload = {});
    // Sends the close frame and lets the connection end by itself; `closed` follows at once.
    void close(int code = ws::close_code::Normal, const QString &reason = {});

    // Mask keys of client frames; tests fix them.
    std::function<quint32()> maskSource;

signals:
    void opened();
    void textReceived(const QString &text);
    void binaryReceived(const QByteArray &bytes);
    void pongReceived(const QByteArray &payload);
    void closed(int code, const QString &reason);

private:
    enum class State { Idle, Connecting, Handshake, Open, Closed };

    void onConnected();
    void onReadyRead();
    void onSocketError();
    void readFrames();
    bool dispatch(ws::Message message); // false when the connection ended
    void send(ws::Opcode opcode, QByteArrayView payload);
    void fault(int code, const QString &text);
    void finish(int code, const QString &reason);
    void releaseSocket();

    Limits m_limits;
    State m_state = State::Idle;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_key;
    QByteArray m_host;
    QByteArray m_target;
    QByteArray m_head;
    std::unique_ptr<ws::FrameDecoder> m_decoder;
    std::unique_ptr<ws::MessageAssembler> m_assembler;
};
