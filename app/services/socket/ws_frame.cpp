/*
 * Turns WebSocket frames into bytes and back, and builds and checks the opening handshake. On the
 * way in, bytes fed to FrameDecoder leave next() as unmasked frames, and MessageAssembler::add
 * joins those into messages; parseClosePayload reads the payload of a Close message. Both classes
 * keep a fault as a code and a text and give nothing from then on, so a caller checks failed() to
 * tell a fault from a wait for more bytes. closePayload makes the payload for an outgoing Close
 * frame, which encodeFrame then wraps.
 */
#include "services/socket/ws_frame.h"

#include <QCryptographicHash>
#include <QList>
#include <QStringDecoder>

namespace ws {

bool isControl(Opcode opcode)
{
    // Control opcodes have bit 3 set: Ping 0x9 gives 0x8, while Binary 0x2 gives 0.
    return (quint8(opcode) & 0x8) != 0;
}

bool isValidCloseCode(int code)
{
    // This range is for libraries and applications, so every number in it passes.
    if (code >= 3000 && code <= 4999)
        return true;
    // 1005 and 1006 fall to the default because they only describe a close locally and may not
    // travel in a frame. 1004, 1015 and the rest of 1016 to 2999 are refused too.
    switch (code) {
    case 1000:
    case 1001:
    case 1002:
    case 1003:
    case 1007:
    case 1008:
    case 1009:
    case 1010:
    case 1011:
    case 1012:
    case 1013:
    case 1014:
        return true;
    default:
        return false;
    }
}

QByteArray encodeFrame(Opcode opcode, QByteArrayView payload, bool fin, std::optional<quint32> maskKey)
{
    QByteArray frame;
    // 14 is the largest header: 2 fixed bytes, 8 of extended length and 4 of mask.
    frame.reserve(payload.size() + 14);
    frame.append(char((fin ? 0x80 : 0x00) | quint8(opcode)));
    const quint8 maskBit = maskKey ? 0x80 : 0x00;
    const quint64 length = quint64(payload.size());
    // The length takes the shortest of three forms. 126 and 127 are markers for the longer ones,
    // so 125 is the last value that fits in the byte itself; 200 becomes 126, 0x00, 0xC8.
    if (length <= 125) {
        frame.append(char(maskBit | quint8(length)));
    } else if (length <= 0xFFFF) {
        frame.append(char(maskBit | 126));
        frame.append(char(length >> 8));
        frame.append(char(length & 0xFF));
    } else {
        frame.append(char(maskBit | 127));
        // Eight bytes, highest first: 65536 is written as 00 00 00 00 00 01 00 00.
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((length >> shift) & 0xFF));
    }
    if (!maskKey) {
        frame.append(payload.data(), payload.size());
        return frame;
    }
    // The key goes out highest byte first, and the XOR below uses the same order: 0x01020304 masks
    // the first payload byte with 0x01.
    const quint8 mask[4] = {quint8(*maskKey >> 24), quint8(*maskKey >> 16), quint8(*maskKey >> 8),
                            quint8(*maskKey)};
    frame.append(reinterpret_cast<const char *>(mask), 4);
    const qsizetype start = frame.size();
    frame.append(payload.data(), payload.size());
    // Masks the copy inside the frame, so the caller's payload stays as it was. The key index
    // counts from the start of the payload, not of the frame.
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame[start + i] = char(quint8(frame[start + i]) ^ mask[i % 4]);
    return frame;
}

QByteArray closePayload(int code, const QString &reason)
{
    QByteArray payload;
    // The code goes first in network order: 1000 is 0x03E8, sent as 03 E8.
    payload.append(char((code >> 8) & 0xFF));
    payload.append(char(code & 0xFF));
    QByteArray text = reason.toUtf8();
    // A control frame holds 125 bytes; a cut must not split a UTF-8 sequence.
    qsizetype room = kMaxControlPayload - 2;
    if (text.size() > room) {
        // text[room] is the first byte to be dropped. While it is a continuation byte (10xxxxxx)
        // the cut moves back to the lead byte: a two-byte character at 122 and 123 moves the cut
        // from 123 to 122 and is dropped whole.
        while (room > 0 && (quint8(text[room]) & 0xC0) == 0x80)
            --room;
        text.truncate(room);
    }
    payload.append(text);
    return payload;
}

// The code must not be 0, since failed() tests for that. Clearing the buffer ends the life of the
// pointer next() reads through, so next() returns straight after each call.
void FrameDecoder::fail(int code, const QString &text)
{
    m_faultCode = code;
    m_faultText = text;
    m_buffer.clear();
}

// Takes at most one frame per call, so a caller repeats it until it gives nothing. Until the frame
// is whole no byte is consumed, and the header is read again on the next call.
std::optional<Frame> FrameDecoder::next()
{
    if (failed() || m_buffer.size() < 2)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const quint8 *>(m_buffer.constData());
    const bool fin = (bytes[0] & 0x80) != 0;
    // These three bits belong to extensions, and the handshake asks for none.
    if ((bytes[0] & 0x70) != 0) {
        fail(close_code::ProtocolError, QStringLiteral("reserved bits set"));
        return std::nullopt;
    }
    const quint8 code = bytes[0] & 0x0F;
    // Checked before the cast, so the Opcode made below is one of the declared values.
    if (code != 0x0 && code != 0x1 && code != 0x2 && code != 0x8 && code != 0x9 && code != 0xA) {
        fail(close_code::ProtocolError, QStringLiteral("unknown opcode %1").arg(code));
        return std::nullopt;
    }
    const auto opcode = Opcode(code);
    const bool masked = (bytes[1] & 0x80) != 0;
    // The server side needs the mask bit set and the client side needs it clear; a mismatch either
    // way is a fault.
    if (masked != (m_side == Side::Server)) {
        fail(close_code::ProtocolError, masked ? QStringLiteral("masked frame from the server")
                                               : QStringLiteral("unmasked client frame"));
        return std::nullopt;
    }
    quint64 length = bytes[1] & 0x7F;
    qsizetype headerSize = 2;
    if (length == 126) {
        if (m_buffer.size() < 4)
            return std::nullopt;
        // Highest byte first: 0x01 0x00 gives 256.
        length = (quint64(bytes[2]) << 8) | bytes[3];
        headerSize = 4;
    } else if (length == 127) {
        if (m_buffer.size() < 10)
            return std::nullopt;
        length = 0;
        for (int i = 0; i < 8; ++i)
            length = (length << 8) | bytes[2 + i];
        headerSize = 10;
        // The format keeps the top bit at zero. This also lets the length fit the signed qsizetype
        // it is cast to later.
        if (length >> 63) {
            fail(close_code::ProtocolError, QStringLiteral("frame length out of range"));
            return std::nullopt;
        }
    }
    // Control frames may not be fragmented. A length marker of 126 or 127 leads here as well once
    // its extended length is over 125.
    if (isControl(opcode) && (!fin || length > quint64(kMaxControlPayload))) {
        fail(close_code::ProtocolError, QStringLiteral("malformed control frame"));
        return std::nullopt;
    }
    // Refused from the header alone, before the bytes are held.
    if (length > quint64(m_maxPayload)) {
        fail(close_code::TooBig, QStringLiteral("frame of %1 bytes").arg(length));
        return std::nullopt;
    }
    const qsizetype maskSize = masked ? 4 : 0;
    const qsizetype total = headerSize + maskSize + qsizetype(length);
    if (m_buffer.size() < total)
        return std::nullopt;
    Frame frame;
    frame.fin = fin;
    frame.opcode = opcode;
    frame.masked = masked;
    frame.payload = m_buffer.mid(headerSize + maskSize, qsizetype(length));
    if (masked) {
        // The mask is read in place from m_buffer, so the frame may be removed from the buffer
        // only after this loop.
        const quint8 *mask = bytes + headerSize;
        for (qsizetype i = 0; i < frame.payload.size(); ++i)
            frame.payload[i] = char(quint8(frame.payload[i]) ^ mask[i % 4]);
    }
    // What remains is the start of the next frame, if more bytes had arrived.
    m_buffer.remove(0, total);
    return frame;
}

void MessageAssembler::fail(int code, const QString &text)
{
    m_faultCode = code;
    m_faultText = text;
    m_data.clear();
}

std::optional<Message> MessageAssembler::add(Frame frame)
{
    if (failed())
        return std::nullopt;
    // Passed through without touching m_inMessage or m_data, so a Ping between two fragments
    // leaves the message intact.
    if (isControl(frame.opcode))
        return Message{frame.opcode, std::move(frame.payload)};
    if (frame.opcode == Opcode::Continuation) {
        if (!m_inMessage) {
            fail(close_code::ProtocolError, QStringLiteral("continuation without a message"));
            return std::nullopt;
        }
    } else {
        if (m_inMessage) {
            fail(close_code::ProtocolError, QStringLiteral("new message inside a fragmented one"));
            return std::nullopt;
        }
        m_inMessage = true;
        // Continuation frames carry no type of their own, so the first frame's opcode is kept for
        // the whole message.
        m_opcode = frame.opcode;
        m_data.clear();
    }
    // Tested before the append, over all fragments so far: with a limit of 10, 6 bytes held and 5
    // new ones fail.
    if (m_data.size() + frame.payload.size() > m_maxMessage) {
        fail(close_code::TooBig, QStringLiteral("message over %1 bytes").arg(m_maxMessage));
        return std::nullopt;
    }
    m_data.append(frame.payload);
    if (!frame.fin)
        return std::nullopt;
    m_inMessage = false;
    // Checked on the joined data only, because a character may be split between two fragments.
    if (m_opcode == Opcode::Text && !isValidUtf8(m_data)) {
        fail(close_code::InvalidData, QStringLiteral("text message is not UTF-8"));
        return std::nullopt;
    }
    return Message{m_opcode, std::exchange(m_data, QByteArray())};
}

std::optional<CloseInfo> parseClosePayload(const QByteArray &payload)
{
    // An empty payload is valid and gives the default code, NoStatus.
    if (payload.isEmpty())
        return CloseInfo{};
    // One byte cannot hold the two-byte code.
    if (payload.size() == 1)
        return std::nullopt;
    const int code = (quint8(payload[0]) << 8) | quint8(payload[1]);
    if (!isValidCloseCode(code))
        return std::nullopt;
    const QByteArray reason = payload.mid(2);
    if (!isValidUtf8(reason))
        return std::nullopt;
    return CloseInfo{code, QString::fromUtf8(reason)};
}

bool isValidUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs when the result is converted to QString, so hasError() means something
    // only after this line.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QByteArray acceptKey(const QByteArray &clientKey)
{
    // The key is hashed as the text that was sent, not base64-decoded, with the fixed GUID of the
    // WebSocket standard after it.
    return QCryptographicHash::hash(clientKey + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                    QCryptographicHash::Sha1)
        .toBase64();
}

// The arguments are placed in the request unchanged. The same key is needed again by
// checkHandshakeResponse.
QByteArray handshakeRequest(const QByteArray &hostHeader, const QByteArray &target, const QByteArray &key)
{
    return "GET " + target + " HTTP/1.1\r\nHost: " + hostHeader +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
           "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

namespace {

// Whether a comma-separated header value holds the token, compared without case.
bool hasToken(const QByteArray &value, const QByteArray &token)
{
    // For "keep-alive, Upgrade" the second part is " Upgrade", which matches once trimmed.
    for (const QByteArray &part : value.split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> checkHandshakeResponse(const QByteArray &head, const QByteArray &clientKey)
{
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    if (status.size() < 2 || !status[0].startsWith("HTTP/1."))
        return QStringLiteral("not an HTTP reply");
    if (status[1] != "101")
        return QStringLiteral("upgrade refused with status %1").arg(QString::fromLatin1(status[1].left(3)));
    QByteArray upgrade, connection, accept;
    bool extras = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips the empty line and lines without a header name.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "upgrade")
            upgrade = value;
        else if (name == "connection")
            connection = value;
        else if (name == "sec-websocket-accept")
            accept = value;
        else if (name == "sec-websocket-extensions" || name == "sec-websocket-protocol")
            extras = !value.isEmpty();
    }
    if (upgrade.compare("websocket", Qt::CaseInsensitive) != 0 || !hasToken(connection, "upgrade"))
        return QStringLiteral("reply does not upgrade to WebSocket");
    // Compared exactly, since base64 is case-sensitive.
    if (accept != acceptKey(clientKey))
        return QStringLiteral("wrong Sec-WebSocket-Accept");
    // We asked for none; a server that imposes one would frame differently.
    if (extras)
        return QStringLiteral("extension or subprotocol not asked for");
    return std::nullopt;
}

} // namespace ws
