#pragma once

#include "services/json.h"

#include <QString>

#include <optional>

// Engine.IO 4 and Socket.IO 5 packets as text, over a WebSocket (one packet per message). Pure:
// a decoder gives nothing for anything malformed and never throws.
namespace eio {

enum class PacketType : char {
    Open = '0',
    Close = '1',
    Ping = '2',
    Pong = '3',
    Message = '4',
    Upgrade = '5',
    Noop = '6',
};

struct Packet {
    PacketType type = PacketType::Noop;
    QString data;
    bool operator==(const Packet &) const = default;
};

std::optional<Packet> decode(const QString &text);
QString encode(const Packet &packet);

// The handshake the server sends in its open packet. Times are kept within sane bounds so a
// peer cannot set a watchdog of zero or of years.
struct OpenInfo {
    QString sid;
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;
    qint64 maxPayload = 1000000;
    bool operator==(const OpenInfo &) const = default;
};

constexpr int kMinHeartbeatMs = 50;
constexpr int kMaxHeartbeatMs = 10 * 60 * 1000;

std::optional<OpenInfo> parseOpen(const QString &data);

} // namespace eio

namespace sio {

enum class PacketType : int {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6,
};

// More attachments than this, or an ack id beyond what a JavaScript number holds exactly, is
// not a packet a server of ours sends.
constexpr int kMaxAttachments = 64;
constexpr qint64 kMaxAckId = (qint64(1) << 53) - 1;

struct Packet {
    PacketType type = PacketType::Event;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> id;
    std::optional<json::Json> data;
    int attachments = 0;
};

std::optional<Packet> decode(const QString &text);
QString encode(const Packet &packet);
// A packet of the default namespace with no id and no data.
inline Packet bare(PacketType type)
{
    Packet packet;
    packet.type = type;
    return packet;
}

// The event name and the first argument (null when there is none) of an event packet's data.
struct Event {
    QString name;
    json::Json payload;
};
std::optional<Event> eventOf(const Packet &packet);

// The text of a connect error ("message" of its object, or the text itself).
QString connectErrorText(const Packet &packet);

} // namespace sio
