/*
 * Translates WebSocket text into packets and back, on two layers. The eio half takes off or adds
 * the one-character type, and the data of an eio message is the text the sio half reads or writes.
 * Both decoders turn malformed input, a JSON parse error included, into an empty result. Nothing
 * is kept between calls, so a binary event comes out with its attachment count only.
 */
#include "services/socket/socket_io_codec.h"

#include "services/ascii.h"

#include <algorithm>

namespace eio {

std::optional<Packet> decode(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QChar first = text.front();
    if (first < QLatin1Char('0') || first > QLatin1Char('6'))
        return std::nullopt;
    // The enum values are the digit characters themselves, so after the range check the cast
    // always names a type: 42["hi"] becomes Message with the data 2["hi"].
    return Packet{PacketType(first.toLatin1()), text.mid(1)};
}

QString encode(const Packet &packet)
{
    return QChar(QLatin1Char(char(packet.type))) + packet.data;
}

namespace {

std::optional<qint64> wholeNumber(const json::Json &object, const char *key)
{
    const json::Json *value = json::find(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    const double real = value->get<double>();
    // Written as a negation so that NaN fails too. The upper limit lies below 2^53 and so fits
    // qint64; a fraction is cut off, 50.9 giving 50.
    if (!(real >= 0) || real > 9e15)
        return std::nullopt;
    return qint64(real);
}

} // namespace

std::optional<OpenInfo> parseOpen(const QString &data)
{
    json::Json object;
    try {
        object = json::parseBounded(data.toUtf8(), 4);
    } catch (const AppError &) {
        return std::nullopt;
    }
    if (!object.is_object())
        return std::nullopt;
    const json::Json *sid = json::find(object, "sid");
    const auto interval = wholeNumber(object, "pingInterval");
    const auto timeout = wholeNumber(object, "pingTimeout");
    if (!sid || !sid->is_string() || !interval || !timeout)
        return std::nullopt;
    OpenInfo info;
    info.sid = json::qstr(sid->get<std::string>());
    // Clamped while still 64 bits wide, before the narrowing to int: 0 becomes 50 and 3600000
    // becomes 600000.
    info.pingIntervalMs = int(std::clamp<qint64>(*interval, kMinHeartbeatMs, kMaxHeartbeatMs));
    info.pingTimeoutMs = int(std::clamp<qint64>(*timeout, kMinHeartbeatMs, kMaxHeartbeatMs));
    // Unlike the sid and the two times, this one is optional: absent or negative, it leaves the
    // default of 1000000.
    if (const auto payload = wholeNumber(object, "maxPayload"))
        info.maxPayload = *payload;
    return info;
}

} // namespace eio

namespace sio {

namespace {

// Whether the data fits the packet type, as a server of protocol 5 sends it.
bool dataFits(const Packet &packet)
{
    const std::optional<json::Json> &data = packet.data;
    switch (packet.type) {
    case PacketType::Connect:
        return !data || data->is_object();
    case PacketType::Disconnect:
        return !data;
    case PacketType::ConnectError:
        return data && (data->is_object() || data->is_string());
    case PacketType::Event:
    case PacketType::BinaryEvent:
        return data && data->is_array() && !data->empty() && (*data)[0].is_string();
    case PacketType::Ack:
    case PacketType::BinaryAck:
        return data && data->is_array() && packet.id;
    }
    return false;
}

} // namespace

std::optional<Packet> decode(const QString &text)
{
    if (text.isEmpty() || !ascii::isDigit(text.front()))
        return std::nullopt;
    const int type = text.front().digitValue();
    if (type > int(PacketType::BinaryAck))
        return std::nullopt;
    Packet packet;
    packet.type = PacketType(type);
    qsizetype at = 1;
    const qsizetype size = text.size();

    if (packet.type == PacketType::BinaryEvent || packet.type == PacketType::BinaryAck) {
        const qsizetype dash = text.indexOf(QLatin1Char('-'), at);
        // Refuses a missing dash (-1) and an empty count; three digits at most keep the sum below
        // within int. In 51-[...] the dash is at 2, the count is 1 and reading goes on at 3.
        if (dash <= at || dash - at > 3)
            return std::nullopt;
        int count = 0;
        for (qsizetype i = at; i < dash; ++i) {
            if (!ascii::isDigit(text[i]))
                return std::nullopt;
            count = count * 10 + text[i].digitValue();
        }
        if (count > kMaxAttachments)
            return std::nullopt;
        packet.attachments = count;
        at = dash + 1;
    }

    if (at < size && text[at] == QLatin1Char('/')) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), at);
        // Without a comma the namespace runs to the end of the text, so 1/admin is a disconnect
        // with no data.
        const qsizetype end = comma < 0 ? size : comma;
        packet.nsp = text.mid(at, end - at);
        at = comma < 0 ? size : comma + 1;
    }

    if (at < size && ascii::isDigit(text[at])) {
        qint64 id = 0;
        while (at < size && ascii::isDigit(text[at])) {
            id = id * 10 + text[at].digitValue();
            // Checked after each digit, so id is refused long before it could overflow.
            if (id > kMaxAckId)
                return std::nullopt;
            ++at;
        }
        packet.id = id;
    }

    // Nothing left leaves data unset, which is not the same as a JSON null: 0 alone is a valid
    // connect, 0null is not.
    if (at < size) {
        try {
            packet.data = json::parseBounded(text.mid(at).toUtf8());
        } catch (const AppError &) {
            return std::nullopt;
        }
    }
    if (!dataFits(packet))
        return std::nullopt;
    return packet;
}

// Writes the parts in the order decode reads them, leaving out the default namespace. It does not
// run dataFits, so the packet's shape is up to the caller.
QString encode(const Packet &packet)
{
    QString text = QString::number(int(packet.type));
    if (packet.type == PacketType::BinaryEvent || packet.type == PacketType::BinaryAck)
        text += QString::number(packet.attachments) + QLatin1Char('-');
    if (!packet.nsp.isEmpty() && packet.nsp != QLatin1String("/"))
        text += packet.nsp + QLatin1Char(',');
    if (packet.id)
        text += QString::number(*packet.id);
    if (packet.data)
        text += json::dump(*packet.data);
    return text;
}

std::optional<Event> eventOf(const Packet &packet)
{
    if (packet.type != PacketType::Event || !packet.data || !packet.data->is_array() ||
        packet.data->empty() || !(*packet.data)[0].is_string())
        return std::nullopt;
    Event event;
    event.name = json::qstr((*packet.data)[0].get<std::string>());
    event.payload = packet.data->size() > 1 ? (*packet.data)[1] : json::Json();
    return event;
}

QString connectErrorText(const Packet &packet)
{
    if (!packet.data)
        return QString();
    if (packet.data->is_string())
        return json::qstr(packet.data->get<std::string>());
    if (const json::Json *message = json::find(*packet.data, "message"))
        return json::textForm(*message);
    return json::dump(*packet.data);
}

} // namespace sio
