/*
 * Checks the WebSocket protocol code without a network, from single frames up to the opening
 * handshake. Frames are encoded, compared with known bytes and read back by a decoder fed in small
 * pieces; an assembler then joins fragments into messages. Close payloads and handshake texts are
 * checked as plain byte strings. Most tests are tables: a slot ending in _data supplies the rows,
 * and the slot of the same name runs once for each, fetching the columns by name.
 */
#include "services/socket/ws_frame.h"

#include "support/test_main.h"

namespace {

// fromHex() skips characters that are not hex digits, so a typing slip gives shorter bytes and no
// error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Feeds the bytes in pieces of the given size, as a network delivers them.
QList<ws::Frame> decodeAll(ws::FrameDecoder &decoder, const QByteArray &bytes, int piece)
{
    QList<ws::Frame> frames;
    // The last piece may be shorter, since mid() stops at the end of the data.
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        decoder.feed(bytes.mid(at, piece));
        // One piece can complete several frames, so the decoder is emptied before the next feed.
        // next() gives nothing both when bytes are missing and after a fault; a caller that cares
        // must ask failed().
        while (std::optional<ws::Frame> frame = decoder.next())
            frames.append(*frame);
    }
    return frames;
}

} // namespace

class WsCodecTest : public QObject {
    Q_OBJECT
private slots:
    // The example of the protocol's own text.
    void acceptKeyOfTheStandardExample()
    {
        QCOMPARE(ws::acceptKey("dGhlIHNhbXBsZSBub25jZQ=="), QByteArray("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
    }

    // The expected header stops before the mask key. The first byte is the final-fragment bit (80)
    // plus the opcode, the second the mask bit (80) plus the length or a marker for a longer
    // length field.
    void encodedHeaders_data()
    {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("fin");
        QTest::addColumn<bool>("masked");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("empty text, masked") << 1 << 0 << true << true << hex("8180");
        QTest::newRow("125 bytes fit the short form") << 2 << 125 << true << false << hex("827d");
        // 126 no longer fits in the second byte: 7e marks a 16-bit length, the mask bit makes it
        // fe, and 007e is the length itself.
        QTest::newRow("126 bytes take 16 bits") << 1 << 126 << true << true << hex("81fe007e");
        QTest::newRow("65535 bytes still 16 bits") << 1 << 65535 << true << false << hex("817effff");
        // 7f marks a 64-bit length, the mask bit makes it ff, and eight bytes hold 65536 (hex
        // 10000).
        QTest::newRow("65536 bytes take 64 bits")
            << 2 << 65536 << true << true << hex("82ff0000000000010000");
        // Without the final bit the first byte is just the opcode, 01; 83 is the mask bit plus
        // length 3.
        QTest::newRow("first fragment") << 1 << 3 << false << true << hex("0183");
        QTest::newRow("close") << 8 << 2 << true << true << hex("8882");
    }
    void encodedHeaders()
    {
        QFETCH(int, opcode);
        QFETCH(int, length);
        QFETCH(bool, fin);
        QFETCH(bool, masked);
        QFETCH(QByteArray, header);
        const QByteArray payload(length, 'x');
        const std::optional<quint32> mask = masked ? std::optional<quint32>(0x37fa213d) : std::nullopt;
        const QByteArray frame = ws::encodeFrame(ws::Opcode(opcode), payload, fin, mask);
        QCOMPARE(frame.left(header.size()), header);
        // For the masked 126-byte row this is 4 header bytes, 4 key bytes and 126 of payload: 134.
        QCOMPARE(frame.size(), header.size() + (masked ? 4 : 0) + length);
        if (masked)
            QCOMPARE(frame.mid(header.size(), 4), hex("37fa213d"));
        // The reading side gets the payload back, whatever pieces the bytes come in.
        ws::FrameDecoder decoder(masked ? ws::FrameDecoder::Side::Server : ws::FrameDecoder::Side::Client,
                                 1 << 20);
        // Seven bytes is less than the 10-byte header of the 65536-byte row, so the decoder must
        // also cope with a length field split between feeds.
        const QList<ws::Frame> frames = decodeAll(decoder, frame, 7);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].payload, payload);
        QCOMPARE(frames[0].fin, fin);
        QCOMPARE(int(frames[0].opcode), opcode);
    }

    // The masked "Hello" of the protocol's text.
    void maskedHelloOfTheStandard()
    {
        // Each byte is XORed with the key, which starts over after four: H is 48 ^ 37 = 7f, and
        // the fifth letter, o, meets 37 again: 6f ^ 37 = 58.
        QCOMPARE(ws::encodeFrame(ws::Opcode::Text, "Hello", true, 0x37fa213d), hex("818537fa213d7f9f4d5158"));
    }

    void decoderFaults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        // c1 is the final bit, the first reserved bit (40) and opcode 1. Reserved bits need an
        // agreed extension.
        QTest::newRow("reserved bit") << hex("c100") << ws::close_code::ProtocolError;
        QTest::newRow("unknown data opcode") << hex("8300") << ws::close_code::ProtocolError;
        QTest::newRow("unknown control opcode") << hex("8b00") << ws::close_code::ProtocolError;
        QTest::newRow("masked frame from the server")
            << hex("818100000000") + "a" << ws::close_code::ProtocolError;
        // 09 is a ping without the final bit; control frames may not be split.
        QTest::newRow("fragmented ping") << hex("0900") << ws::close_code::ProtocolError;
        QTest::newRow("control frame over 125 bytes") << hex("897e007e") << ws::close_code::ProtocolError;
        QTest::newRow("64-bit length with the top bit")
            << hex("827f8000000000000000") << ws::close_code::ProtocolError;
        // The header announces 2^32 bytes against a limit of 1024. No payload is supplied, so the
        // fault must come from the length alone, before anything of that size is buffered.
        QTest::newRow("frame over the limit, refused from its header")
            << hex("827f0000000100000000") << ws::close_code::TooBig;
    }
    void decoderFaults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        ws::FrameDecoder decoder(ws::FrameDecoder::Side::Client, 1024);
        decoder.feed(bytes);
        QVERIFY(!decoder.next());
        // An empty next() alone could mean that bytes are missing; failed() tells the two cases
        // apart.
        QVERIFY(decoder.failed());
        QCOMPARE(decoder.faultCode(), code);
        // Nothing after a fault is read, and nothing is held.
        decoder.feed(ws::encodeFrame(ws::Opcode::Text, "ok", true, {}));
        QVERIFY(!decoder.next());
        // The valid frame fed after the fault must not pile up in the buffer.
        QCOMPARE(decoder.buffered(), 0);
    }

    // The frame is 304 bytes: 4 of header and 300 of payload. With 303 fed, the decoder must wait
    // without reporting a fault, and the last byte completes the frame.
    void incompleteFrameWaits()
    {
        ws::FrameDecoder decoder(ws::FrameDecoder::Side::Client, 1 << 20);
        const QByteArray frame = ws::encodeFrame(ws::Opcode::Binary, QByteArray(300, 'b'), true, {});
        decoder.feed(QByteArrayView(frame).first(frame.size() - 1));
        QVERIFY(!decoder.next());
        QVERIFY(!decoder.failed());
        decoder.feed(QByteArrayView(frame).last(1));
        QCOMPARE(decoder.next()->payload.size(), 300);
    }

    void assembly_data()
    {
        // Frames as "opcode fin payload" with opcode t(ext), b(inary), c(ontinuation), p(ing).
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QList<QByteArray>>("messages");
        // 0 stands for no fault.
        QTest::addColumn<int>("fault");
        QTest::newRow("one frame") << QList<QByteArray>{"t 1 hi"} << QList<QByteArray>{"t:hi"} << 0;
        QTest::newRow("three fragments")
            << QList<QByteArray>{"t 0 ab", "c 0 cd", "c 1 ef"} << QList<QByteArray>{"t:abcdef"} << 0;
        // The ping comes out at once, ahead of the text it interrupts, and the fragments gathered
        // so far are kept.
        QTest::newRow("ping between fragments")
            << QList<QByteArray>{"t 0 ab", "p 1 x", "c 1 cd"} << QList<QByteArray>{"p:x", "t:abcd"} << 0;
        QTest::newRow("continuation first")
            << QList<QByteArray>{"c 1 ab"} << QList<QByteArray>{} << ws::close_code::ProtocolError;
        QTest::newRow("new message inside a fragmented one")
            << QList<QByteArray>{"t 0 ab", "b 1 cd"} << QList<QByteArray>{} << ws::close_code::ProtocolError;
        // Each fragment fits the limit of 16 used in assembly(), but together they make 20. The
        // limit applies to the message, not the frame.
        QTest::newRow("message over the limit") << QList<QByteArray>{"b 0 0123456789", "c 1 0123456789"}
                                                << QList<QByteArray>{} << ws::close_code::TooBig;
        // c3 a9 is one character cut in two. Checking each fragment by itself would wrongly refuse
        // it, so validity has to be judged across fragments.
        QTest::newRow("text split inside a UTF-8 sequence")
            << QList<QByteArray>{"t 0 \xc3", "c 1 \xa9"} << QList<QByteArray>{"t:\xc3\xa9"} << 0;
        // c3 opens a two-byte sequence, and 28 cannot be its second byte.
        QTest::newRow("text not UTF-8")
            << QList<QByteArray>{"t 1 \xc3\x28"} << QList<QByteArray>{} << ws::close_code::InvalidData;
        QTest::newRow("binary need not be UTF-8")
            << QList<QByteArray>{"b 1 \xc3\x28"} << QList<QByteArray>{"b:\xc3\x28"} << 0;
    }
    void assembly()
    {
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QList<QByteArray>, messages);
        QFETCH(int, fault);
        ws::MessageAssembler assembler(16);
        QList<QByteArray> got;
        for (const QByteArray &bytes : frames) {
            ws::Frame frame;
            frame.opcode = bytes[0] == 't'   ? ws::Opcode::Text
                           : bytes[0] == 'b' ? ws::Opcode::Binary
                           : bytes[0] == 'p' ? ws::Opcode::Ping
                                             : ws::Opcode::Continuation;
            // In "t 0 ab" the final flag is at index 2 and the payload starts at index 4.
            frame.fin = bytes[2] == '1';
            frame.payload = bytes.mid(4);
            // Nothing comes back while a message is unfinished or when the frame is a fault;
            // faultCode() after the loop tells which it was.
            if (std::optional<ws::Message> message = assembler.add(frame)) {
                const char kind = message->opcode == ws::Opcode::Text     ? 't'
                                  : message->opcode == ws::Opcode::Binary ? 'b'
                                                                          : 'p';
                got << QByteArray(1, kind) + ':' + message->payload;
            }
        }
        QCOMPARE(got, messages);
        QCOMPARE(assembler.faultCode(), fault);
    }

    void closePayloads_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("code"); // -1: malformed
        QTest::addColumn<QString>("reason");
        // An empty payload is valid and yields the NoStatus code, unlike a single byte, which
        // cannot hold the two-byte code.
        QTest::newRow("empty means no status") << QByteArray() << ws::close_code::NoStatus << QString();
        // The code is big-endian: 03e8 is 1000, and the rest is the reason.
        QTest::newRow("normal with reason") << hex("03e8") + "bye" << 1000 << QStringLiteral("bye");
        QTest::newRow("application code") << hex("0fa0") << 4000 << QString();
        QTest::newRow("one byte") << hex("03") << -1 << QString();
        QTest::newRow("1005 is never sent") << hex("03ed") << -1 << QString();
        QTest::newRow("1006 is never sent") << hex("03ee") << -1 << QString();
        QTest::newRow("unassigned 2000") << hex("07d0") << -1 << QString();
        QTest::newRow("reason not UTF-8") << hex("03e8ff") << -1 << QString();
    }
    void closePayloads()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, code);
        QFETCH(QString, reason);
        const std::optional<ws::CloseInfo> info = ws::parseClosePayload(payload);
        // A malformed payload gives no CloseInfo at all, so code and reason are compared only when
        // there is one.
        QCOMPARE(info.has_value(), code != -1);
        if (info) {
            QCOMPARE(info->code, code);
            QCOMPARE(info->reason, reason);
        }
    }

    // A long reason is cut to fit a control frame without splitting a character.
    void closeReasonIsCutOnACharacter()
    {
        // The letter takes two bytes in UTF-8, so the reason is 200 bytes. A control frame holds
        // 125, two of them for the code, which leaves 123: room for 61 whole letters. A plain cut
        // at 123 would leave half a letter, and parseClosePayload() would then refuse the payload.
        const QByteArray payload = ws::closePayload(1000, QString(100, QChar(0x0416)));
        QVERIFY(payload.size() <= ws::kMaxControlPayload);
        QVERIFY(ws::parseClosePayload(payload).has_value());
    }

    void handshakeReplies_data()
    {
        // The head is passed without its closing blank line. The accept value belongs to the key
        // that handshakeReplies() passes in, so the two must change together.
        const QByteArray good =
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepts") << good << true;
        QTest::newRow("header names and tokens in any case")
            << QByteArray("HTTP/1.1 101 OK\r\nupgrade: WebSocket\r\nconnection: keep-alive, upgrade\r\n"
                          "sec-websocket-accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=")
            << true;
        // replace() edits in place, so each row works on its own copy of the good reply.
        QTest::newRow("status 200") << QByteArray(good).replace("101", "200") << false;
        QTest::newRow("wrong accept key") << QByteArray(good).replace("s3pP", "AAAA") << false;
        QTest::newRow("no upgrade header") << QByteArray(good).replace("Upgrade: websocket\r\n", "") << false;
        // A server may only pick extensions the client offered, so the reply is refused though the
        // rest of it is good.
        QTest::newRow("extension not asked for")
            << good + "\r\nSec-WebSocket-Extensions: permessage-deflate" << false;
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH") << false;
    }
    void handshakeReplies()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, accepted);
        const std::optional<QString> error = ws::checkHandshakeResponse(head, "dGhlIHNhbXBsZSBub25jZQ==");
        // The check returns an error text on refusal and nothing on success, so exactly one of the
        // two sides must be true.
        QVERIFY2(error.has_value() != accepted, qPrintable(error.value_or(QStringLiteral("accepted"))));
    }

    void handshakeRequestNamesTheTarget()
    {
        const QByteArray request =
            ws::handshakeRequest("127.0.0.1:3000", "/socket.io/?EIO=4&transport=websocket", "k");
        // Fixes the request line and the Host header, port included, as the first two lines.
        QVERIFY(request.startsWith(
            "GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: 127.0.0.1:3000\r\n"));
        QVERIFY(request.contains("\r\nSec-WebSocket-Version: 13\r\n"));
        // The blank line ends the head; without it a server would go on waiting for more headers.
        QVERIFY(request.endsWith("\r\n\r\n"));
    }
};

TOVREL_REGISTER_TEST(WsCodecTest);

#include "ws_codec_test.moc"
