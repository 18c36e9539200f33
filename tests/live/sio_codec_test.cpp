/*
 * Runs the text codecs of the live socket and its small pure helpers against tables, without a
 * network. Engine packets are the outer layer: one type character and the rest as data. A message
 * packet's data is in turn a socket packet, which the second decoder takes apart. Both decoders
 * answer with an empty optional for input they refuse, and each text they accept must encode back
 * to exactly itself. The later tests cover event and error extraction, reserved names, the retry
 * delays and the building of the socket address.
 */
#include "services/socket/socket_io_client.h"
#include "services/socket/socket_io_codec.h"

#include "support/test_main.h"

// A packet in one comparable line: type, namespace, id, attachments, data.
static QString describe(const std::optional<sio::Packet> &packet)
{
    if (!packet)
        return QStringLiteral("none");
    // An absent id or absent data prints as "-", so an id of 0 and missing data stay
    // distinguishable. The data goes in with the last arg(), so a percent sign inside the JSON is
    // not taken for a place marker.
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(int(packet->type))
        .arg(packet->nsp)
        .arg(packet->id ? QString::number(*packet->id) : QStringLiteral("-"))
        .arg(packet->attachments)
        .arg(packet->data ? json::dump(*packet->data) : QStringLiteral("-"));
}

class SocketIoCodecTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the function of the same name without "_data" once for each row here. The
    // expected text is the type character, a space and the data, so a packet without data ends in
    // that space.
    void enginePackets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded"); // type char and data, or "none"
        QTest::newRow("open") << R"(0{"sid":"a"})"
                              << R"(0 {"sid":"a"})";
        QTest::newRow("close") << "1"
                               << "1 ";
        QTest::newRow("ping") << "2"
                              << "2 ";
        QTest::newRow("ping with probe") << "2probe"
                                         << "2 probe";
        QTest::newRow("pong") << "3"
                              << "3 ";
        // Only the first character belongs to this layer: 4 is the type, and the 2 that follows
        // stays in the data as the socket packet's type.
        QTest::newRow("message") << R"(42["a"])"
                                 << R"(4 2["a"])";
        QTest::newRow("noop") << "6"
                              << "6 ";
        QTest::newRow("empty") << ""
                               << "none";
        // The types end at 6, so a digit alone is not enough to be accepted.
        QTest::newRow("type 7") << "7"
                                << "none";
        QTest::newRow("letter") << "x1"
                                << "none";
    }
    void enginePackets()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        const std::optional<eio::Packet> packet = eio::decode(text);
        // The enum's value is the character code itself, so casting it to char gives the digit
        // that stood in the text.
        QCOMPARE(packet ? QChar(QLatin1Char(char(packet->type))) + QLatin1Char(' ') + packet->data
                        : QStringLiteral("none"),
                 decoded);
        // Refused rows have nothing to encode. For the others the round trip catches a decoder
        // that drops or alters a character.
        if (packet)
            QCOMPARE(eio::encode(*packet), text);
    }

    // The interval and timeout columns are milliseconds after clamping. In rows marked false they
    // are placeholders that the test doesn't compare.
    void openPackets_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("timeout");
        QTest::newRow("standard")
            << R"({"sid":"s","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})"
            << true << 25000 << 20000;
        QTest::newRow("fast heartbeat")
            << R"({"sid":"s","pingInterval":100,"pingTimeout":200})" << true << 100 << 200;
        // Zero is a legal number and gets the minimum, while a negative one further down refuses
        // the whole packet.
        QTest::newRow("zero is raised to the floor") << R"({"sid":"s","pingInterval":0,"pingTimeout":0})"
                                                     << true << eio::kMinHeartbeatMs << eio::kMinHeartbeatMs;
        // Both numbers are larger than a 32-bit int can hold, so the cut has to happen before the
        // value is narrowed to int.
        QTest::newRow("years are cut to the ceiling")
            << R"({"sid":"s","pingInterval":1e15,"pingTimeout":5e12})" << true << eio::kMaxHeartbeatMs
            << eio::kMaxHeartbeatMs;
        // 150.9 becomes 150 and 99.5 becomes 99, with no rounding up. The 99 also shows that the
        // floor lies no higher than that.
        QTest::newRow("fractions are truncated")
            << R"({"sid":"s","pingInterval":150.9,"pingTimeout":99.5})" << true << 150 << 99;
        QTest::newRow("negative") << R"({"sid":"s","pingInterval":-5,"pingTimeout":10})" << false << 0 << 0;
        // 1e300 is a well-formed JSON number, yet it is refused and not cut to the ceiling as 1e15
        // is.
        QTest::newRow("number beyond any clock")
            << R"({"sid":"s","pingInterval":1e300,"pingTimeout":10})" << false << 0 << 0;
        QTest::newRow("interval as text")
            << R"({"sid":"s","pingInterval":"25000","pingTimeout":1})" << false << 0 << 0;
        QTest::newRow("no sid") << R"({"pingInterval":1,"pingTimeout":1})" << false << 0 << 0;
        QTest::newRow("not JSON") << "{sid" << false << 0 << 0;
        QTest::newRow("a list") << "[]" << false << 0 << 0;
    }
    void openPackets()
    {
        QFETCH(QString, data);
        QFETCH(bool, valid);
        QFETCH(int, interval);
        QFETCH(int, timeout);
        const std::optional<eio::OpenInfo> info = eio::parseOpen(data);
        QCOMPARE(info.has_value(), valid);
        if (info) {
            QCOMPARE(info->pingIntervalMs, interval);
            QCOMPARE(info->pingTimeoutMs, timeout);
        }
    }

    // The parts of a packet come in a fixed order: type, attachment count with "-", namespace with
    // ",", ack id, JSON data. The expected column is what describe() prints, in its own order.
    void socketPackets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("connect") << "0"
                                 << "0 / - 0 -";
        QTest::newRow("connect reply") << R"(0{"sid":"x"})"
                                       << R"(0 / - 0 {"sid":"x"})";
        QTest::newRow("connect to a namespace") << "0/admin,"
                                                << "0 /admin - 0 -";
        QTest::newRow("disconnect") << "1"
                                    << "1 / - 0 -";
        QTest::newRow("event") << R"(2["snapshot",{"n":1}])"
                               << R"(2 / - 0 ["snapshot",{"n":1}])";
        // The digits after the type are the ack id: 2 is the event type and 13 the id. The id ends
        // where the JSON begins.
        QTest::newRow("event with ack id") << R"(213["e"])"
                                           << R"(2 / 13 0 ["e"])";
        QTest::newRow("event in a namespace with id") << R"(2/admin,7["e",1])"
                                                      << R"(2 /admin 7 0 ["e",1])";
        QTest::newRow("ack") << R"(31[true])"
                             << R"(3 / 1 0 [true])";
        QTest::newRow("connect error object") << R"(4{"message":"Not authorized"})"
                                              << R"(4 / - 0 {"message":"Not authorized"})";
        QTest::newRow("connect error text") << R"(4"bad")"
                                            << R"(4 / - 0 "bad")";
        // The header announces 2 attachments but the data holds one placeholder. The count comes
        // from the header alone, and decoding doesn't compare the two.
        QTest::newRow("binary event") << R"(52-["e",{"_placeholder":true,"num":0}])"
                                      << R"(5 / - 2 ["e",{"_placeholder":true,"num":0}])";
        // With every part present: type 6, 1 attachment, namespace /x, ack id 4, then the list.
        QTest::newRow("binary ack") << R"(61-/x,4[{"_placeholder":true,"num":0}])"
                                    << R"(6 /x 4 1 [{"_placeholder":true,"num":0}])";
        // Refused: nothing a protocol-5 server sends looks like these.
        QTest::newRow("empty") << ""
                               << "none";
        QTest::newRow("type 7") << "7"
                                << "none";
        QTest::newRow("event without data") << "2"
                                            << "none";
        QTest::newRow("event name not a text") << "2[1]"
                                               << "none";
        QTest::newRow("event data an object") << R"(2{"a":1})"
                                              << "none";
        QTest::newRow("empty event list") << "2[]"
                                          << "none";
        QTest::newRow("broken JSON") << R"(2["a",)"
                                     << "none";
        QTest::newRow("trailing garbage") << R"(2["a"]x)"
                                          << "none";
        QTest::newRow("disconnect with data") << "1{}"
                                              << "none";
        QTest::newRow("connect with a list") << "0[]"
                                             << "none";
        QTest::newRow("ack without id") << "3[1]"
                                        << "none";
        QTest::newRow("binary without count") << R"(5["e"])"
                                              << "none";
        // Read as type 5 with 65 attachments, which is over the decoder's limit. The limit keeps a
        // peer from making the client wait for any number of binary frames.
        QTest::newRow("too many attachments") << R"(565-["e"])"
                                              << "none";
        // After the type 2 the id is 9007199254740992, which is 2^53 itself. From there on a
        // double can't tell neighbouring integers apart.
        QTest::newRow("ack id beyond 2^53") << R"(29007199254740992["e"])"
                                            << "none";
        // The brackets are balanced, so this is valid JSON and only its depth, 301 lists with the
        // outer one, gets it refused.
        QTest::newRow("nesting too deep") << QStringLiteral("2[\"e\",") + QString(300, QLatin1Char('[')) +
                                                 QString(300, QLatin1Char(']')) + QLatin1Char(']')
                                          << "none";
    }
    void socketPackets()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        const std::optional<sio::Packet> packet = sio::decode(text);
        QCOMPARE(describe(packet), decoded);
        // Encoding must leave out what was implied: the default namespace "/" is written as
        // nothing, and so are an absent id and a zero attachment count.
        if (packet)
            QCOMPARE(sio::encode(*packet), text);
    }

    void eventsAndErrors()
    {
        // The first list element is the name and the second the payload; the trailing 2 doesn't
        // show up in the payload. An event with a name only has a null payload.
        const auto event = sio::eventOf(*sio::decode(R"(2["answer_submitted",{"studentId":"p1"},2])"));
        QCOMPARE(event->name, QStringLiteral("answer_submitted"));
        QCOMPARE(json::dump(event->payload), QStringLiteral(R"({"studentId":"p1"})"));
        QVERIFY(sio::eventOf(*sio::decode(R"(2["test_started"])"))->payload.is_null());
        // A refusal may come as an object with a message or as a bare string, and both give the
        // same kind of text.
        QCOMPARE(sio::connectErrorText(*sio::decode(R"(4{"message":"Not authorized"})")),
                 QStringLiteral("Not authorized"));
        QCOMPARE(sio::connectErrorText(*sio::decode(R"(4"bad")")), QStringLiteral("bad"));
    }

    void reservedNames()
    {
        for (const char *name :
             {"connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"})
            QVERIFY2(SocketIoClient::isReserved(QString::fromLatin1(name)), name);
        QVERIFY(!SocketIoClient::isReserved(QStringLiteral("snapshot")));
    }

    // The delays of successive attempts for one fixed random value: 1 s doubling to 5 s, spread by
    // up to half of itself, down for an even tenth digit of the random value and up for an odd one.
    void backoff_data()
    {
        QTest::addColumn<double>("random");
        QTest::addColumn<QList<int>>("delays");
        QTest::newRow("no spread at 0") << 0.0 << QList<int>{1000, 2000, 4000, 5000, 5000, 5000};
        // The tenth digit of 0.25 is 2, so the spread goes down: 0.25 * 0.5 * 1000 = 125, giving
        // 875. The fourth delay is 8000 - 1000 = 7000 and is cut to 5000, so the ceiling applies
        // after the spread.
        QTest::newRow("0.25 spreads down") << 0.25 << QList<int>{875, 1750, 3500, 5000, 5000};
        QTest::newRow("0.375 spreads up") << 0.375 << QList<int>{1187, 2375, 4750, 5000};
        QTest::newRow("0.9375 spreads up") << 0.9375 << QList<int>{1468, 2937, 5000};
        // Here 312.5 is truncated to 312 before it is subtracted, hence 688 and not 687. Changing
        // the order of the rounding breaks this row.
        QTest::newRow("0.625 spreads down") << 0.625 << QList<int>{688, 1375, 2750, 5000};
    }
    void backoff()
    {
        QFETCH(double, random);
        QFETCH(QList<int>, delays);
        Backoff backoff(1000, 5000, 0.5);
        QList<int> got;
        for (int i = 0; i < delays.size(); ++i)
            got << backoff.next(random);
        QCOMPARE(got, delays);
        // After a reset the next delay is that of a first attempt again, whatever came before.
        backoff.reset();
        QCOMPARE(backoff.next(0.0), 1000);
    }

    // Many failed attempts never overflow the delay.
    void backoffStaysAtItsCeiling()
    {
        // Doubling 1000 this often goes past the range of a double too, so the cut must cope with
        // an infinite value as well as a large one.
        Backoff backoff(1000, 5000, 0.5);
        for (int i = 0; i < 2000; ++i)
            QVERIFY(backoff.next(0.999) <= 5000);
    }

    void endpoints_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::newRow("http is ws") << "http://127.0.0.1:8787"
                                    << "ws://127.0.0.1:8787/socket.io/?EIO=4&transport=websocket";
        // Host and port are kept from the base, but its path is replaced by /socket.io/, because a
        // path in the address would otherwise be mistaken for a Socket.IO namespace.
        QTest::newRow("https is wss, the path is not a namespace")
            << "https://api.tovrel.uz/api"
            << "wss://api.tovrel.uz/socket.io/?EIO=4&transport=websocket";
        QTest::newRow("upper-case scheme") << "HTTPS://h:8443"
                                           << "wss://h:8443/socket.io/?EIO=4&transport=websocket";
        QTest::newRow("another scheme has no socket") << "ftp://h"
                                                      << "";
        QTest::newRow("ws is not a backend URL") << "ws://h"
                                                 << "";
    }
    void endpoints()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        // A refused scheme yields an empty URL, whose text is the empty string in the table.
        QCOMPARE(socketIoUrl(base).toString(QUrl::FullyEncoded), url);
    }
};

TOVREL_REGISTER_TEST(SocketIoCodecTest);

#include "sio_codec_test.moc"
