// Feeds arbitrary bytes to the WebSocket frame decoder (in pieces, as a network does), the
// message assembler, and both packet decoders: none may crash or hang, a fault must stop the
// decoder for good, and every packet decoded must encode back to its text.
#include "services/socket/socket_io_codec.h"
#include "services/socket/ws_frame.h"

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void decodePackets(const QString &text)
{
    if (const std::optional<eio::Packet> packet = eio::decode(text)) {
        check(eio::encode(*packet) == text, "engine packet round trip");
        if (packet->type == eio::PacketType::Open) {
            if (const auto info = eio::parseOpen(packet->data)) {
                check(info->pingIntervalMs >= eio::kMinHeartbeatMs &&
                          info->pingIntervalMs <= eio::kMaxHeartbeatMs,
                      "ping interval within bounds");
                check(info->pingTimeoutMs >= eio::kMinHeartbeatMs &&
                          info->pingTimeoutMs <= eio::kMaxHeartbeatMs,
                      "ping timeout within bounds");
            }
        }
        if (packet->type == eio::PacketType::Message) {
            if (const std::optional<sio::Packet> message = sio::decode(packet->data)) {
                check(message->attachments >= 0 && message->attachments <= sio::kMaxAttachments,
                      "attachments");
                // Decoding what we encode gives the same packet again.
                const QString again = sio::encode(*message);
                const std::optional<sio::Packet> second = sio::decode(again);
                check(second && sio::encode(*second) == again, "socket packet round trip");
                sio::eventOf(*message);
                sio::connectErrorText(*message);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const int piece = size > 0 ? 1 + data[0] % 17 : 1;
    ws::FrameDecoder decoder(size % 2 ? ws::FrameDecoder::Side::Client : ws::FrameDecoder::Side::Server,
                             2048);
    ws::MessageAssembler assembler(4096);
    for (qsizetype at = 1; at < bytes.size(); at += piece) {
        decoder.feed(bytes.mid(at, piece));
        while (std::optional<ws::Frame> frame = decoder.next()) {
            check(frame->payload.size() <= 2048, "frame within its limit");
            if (std::optional<ws::Message> message = assembler.add(std::move(*frame))) {
                check(message->payload.size() <= 4096, "message within its limit");
                if (message->opcode == ws::Opcode::Text) {
                    check(ws::isValidUtf8(message->payload), "text is UTF-8");
                    decodePackets(QString::fromUtf8(message->payload));
                }
                if (message->opcode == ws::Opcode::Close)
                    ws::parseClosePayload(message->payload);
            }
        }
        if (decoder.failed())
            check(!decoder.next() && decoder.buffered() == 0, "a fault stops the decoder");
    }
    // The same bytes as packet text.
    decodePackets(QString::fromUtf8(bytes));
    return 0;
}
