#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The WebSocket wire format (RFC 6455): frames, the opening handshake, close payloads. Pure
// functions and small decoders, so a fuzzer and a fake server can use them as they are.
namespace ws {

enum class Opcode : quint8 {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

// Close codes we send or check.
namespace close_code {
constexpr int Normal = 1000;
constexpr int GoingAway = 1001;
constexpr int ProtocolError = 1002;
constexpr int UnsupportedData = 1003;
constexpr int NoStatus = 1005; // never on the wire
constexpr int Abnormal = 1006; // never on the wire: the connection ended without a close frame
constexpr int InvalidData = 1007;
constexpr int PolicyViolation = 1008;
constexpr int TooBig = 1009;
constexpr int InternalError = 1011;
} // namespace close_code

constexpr qsizetype kMaxControlPayload = 125;

bool isControl(Opcode opcode);
// Codes a peer may put in a close frame.
bool isValidCloseCode(int code);

// One frame; with a mask key the payload is masked, as every client frame must be.
QByteArray encodeFrame(Opcode opcode, QByteArrayView payload, bool fin, std::optional<quint32> maskKey);
QByteArray closePayload(int code, const QString &reason);

struct Frame {
    bool fin = true;
    Opcode opcode = Opcode::Text;
    bool masked = false;
    QByteArray payload; // unmasked
};

// Cuts a byte stream into frames. A protocol fault stops it for good with a close code and a
// text; nothing after a fault is read.
class FrameDecoder {
public:
    enum class Side { Client, Server }; // which end reads: a client refuses masked frames

    FrameDecoder(Side side, qsizetype maxFramePayload) : m_side(side), m_maxPayload(maxFramePayload) {}

    void feed(QByteArrayView bytes)
    {
        if (!failed())
            m_buffer.append(bytes.data(), bytes.size());
    }
    // The next whole frame, or nothing when more bytes are needed or after a fault.
    std::optional<Frame> next();

    bool failed() const { return m_faultCode != 0; }
    int faultCode() const { return m_faultCode; }
    const QString &faultText() const { return m_faultText; }
    qsizetype buffered() const { return m_buffer.size(); }

private:
    void fail(int code, const QString &text);

    Side m_side;
    qsizetype m_maxPayload;
    QByteArray m_buffer;
    int m_faultCode = 0;
    QString m_faultText;
};

// A whole message, or a control frame passed on between fragments.
struct Message {
    Opcode opcode = Opcode::Text; // Text, Binary, Close, Ping or Pong
    QByteArray payload;
};

// Joins fragments into messages and checks their order, size and (for text) UTF-8.
class MessageAssembler {
public:
    explicit MessageAssembler(qsizetype maxMessage) : m_maxMessage(maxMessage) {}

    // A finished message, nothing while a fragmented one goes on, or nothing after a fault.
    std::optional<Message> add(Frame frame);

    bool failed() const { return m_faultCode != 0; }
    int faultCode() const { return m_faultCode; }
    const QString &faultText() const { return m_faultText; }

private:
    void fail(int code, const QString &text);

    qsizetype m_maxMessage;
    bool m_inMessage = false;
    Opcode m_opcode = Opcode::Text;
    QByteArray m_data;
    int m_faultCode = 0;
    QString m_faultText;
};

struct CloseInfo {
    int code = close_code::NoStatus;
    QString reason;
};
// Reads a close frame's payload; a malformed one gives nothing.
std::optional<CloseInfo> parseClosePayload(const QByteArray &payload);

bool isValidUtf8(QByteArrayView bytes);

// The opening handshake.
QByteArray acceptKey(const QByteArray &clientKey);
QByteArray handshakeRequest(const QByteArray &hostHeader, const QByteArray &target, const QByteArray &key);

// Reads the server's reply head (up to the empty line). Gives the error text, or nothing when the
// reply accepts the upgrade with the right key.
std::optional<QString> checkHandshakeResponse(const QByteArray &head, const QByteArray &clientKey);

} // namespace ws
