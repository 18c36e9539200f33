/*
 * Checks which photo addresses the avatar fetches, which replies it accepts as a picture, and that
 * a failed or abandoned fetch leaves nothing behind. Replies come from the fixture's backend, or
 * from a bare TCP server where the fetch must never be answered. The helpers at the top make small
 * PNG files, one of them with a false size in its header and a matching checksum. The last test
 * puts the avatar on a pupil's card in the monitor.
 */
#include "live_screen_support.h"

#include "support/app_fixture.h"
#include "support/test_main.h"
#include "widgets/web_avatar.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <array>

using namespace live_screens;

namespace {

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The CRC-32 that PNG uses, worked out bit by bit without a table, which is fast enough for the
// few bytes of a header.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        // The subtraction gives all ones when the lowest bit is set and 0 otherwise, so the
        // polynomial is mixed in for a 1 bit alone, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims a picture of `side` × `side`, as a hostile server might send.
QByteArray claimingPng(quint32 side)
{
    QByteArray bytes = png(4, 4);
    // Signature (8), length (4), "IHDR" (4), then width and height; the chunk's CRC follows its 13 bytes.
    for (int i = 0; i < 4; ++i) {
        // PNG stores numbers with the highest byte first. A side of 60000 is 0x0000EA60 and is
        // written as 00 00 EA 60.
        bytes[16 + i] = char((side >> (24 - 8 * i)) & 0xFF);
        bytes[20 + i] = char((side >> (24 - 8 * i)) & 0xFF);
    }
    // The checksum covers the 4 bytes of the chunk type and the 13 of its data, 17 from offset 12,
    // and so it is stored at 29. With the old checksum the file could be refused for that and not
    // for its size.
    const quint32 crc = crc32(bytes.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

} // namespace

class WebAvatarTest : public QObject {
    Q_OBJECT

private slots:
    void fetchesOnlyWebPhotosWithinLimits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("picture");
        QTest::newRow("a photo") << "/photos/ok.png" << true;
        QTest::newRow("not a picture") << "/photos/broken" << false;
        QTest::newRow("too many bytes") << "/photos/big" << false;
        QTest::newRow("too many pixels claimed") << "/photos/huge.png" << false;
        QTest::newRow("not found") << "/photos/missing.png" << false;
    }
    void fetchesOnlyWebPhotosWithinLimits()
    {
        QFETCH(QString, path);
        QFETCH(bool, picture);
        // The fixture holds a token, so its absence from the photo request further down means
        // something.
        ApiFixture fixture(QStringLiteral("secret-token"));
        fixture.backend.onText("GET", "/photos/ok.png", 200, png(60, 40), "image/png");
        fixture.backend.onText("GET", "/photos/broken", 200, "<html>no</html>", "text/html");
        // The reply is 4096 bytes over the limit and calls itself a PNG, so the content type does
        // not help it through.
        fixture.backend.onText("GET", "/photos/big", 200, QByteArray(WebAvatar::kMaxBytes + 4096, 'x'),
                               "image/png");
        fixture.backend.onText("GET", "/photos/huge.png", 200, claimingPng(60000), "image/png");
        fixture.backend.onJson("GET", "/photos/missing.png", 404, {{"message", "no"}});
        WebAvatar avatar(42, AppAccent::violet);
        // The spy is set up before the photo, so that a signal sent early is not missed.
        QSignalSpy settled(&avatar, &WebAvatar::settled);
        avatar.setPhoto(fixture.backend.baseUrl() + path);
        // The wait fails when the signal came before it began, and the count covers that case.
        QVERIFY(settled.wait(5000) || settled.count() == 1);
        QCOMPARE(avatar.hasPicture(), picture);
        // The photo goes out without the backend's token, to the same origin as the backend.
        const auto requests = fixture.backend.requests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(!requests.first().hasHeader(QStringLiteral("Authorization")));
        QVERIFY(!requests.first().hasHeader(QStringLiteral("Cookie")));
    }

    void otherAddressesAreNeverFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("data text") << "data:image/png;base64,iVBORw0KGgo=";
        QTest::newRow("relative path") << "photos/ok.png";
        QTest::newRow("absolute path") << "/etc/hostname";
        QTest::newRow("file address") << "file:///etc/hostname";
        QTest::newRow("other scheme") << "ftp://127.0.0.1/ok.png";
        QTest::newRow("http-like scheme") << "httpx://127.0.0.1/ok.png";
        QTest::newRow("no host") << "http:///ok.png";
        QTest::newRow("empty") << "";
    }
    void otherAddressesAreNeverFetched()
    {
        QFETCH(QString, address);
        QVERIFY(!WebAvatar::isWebAddress(address));
        WebAvatar avatar(42, AppAccent::violet);
        avatar.setPhoto(address);
        // Read straight after the address is set, so a fetch must not even have begun.
        QVERIFY(!avatar.isLoading());
        QVERIFY(!avatar.hasPicture());
    }

    // An avatar removed while its photo is fetched ends the fetch: the connection to a server
    // that never answers closes.
    void aRemovedAvatarAbortsItsFetch()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // Made on the heap because the test itself deletes it in the middle of the fetch.
        auto *avatar = new WebAvatar(40, Qt::gray);
        avatar->setPhoto(QStringLiteral("http://127.0.0.1:%1/photo.png").arg(server.serverPort()));
        QVERIFY(avatar->isLoading());
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket *connection = server.nextPendingConnection();
        // The server accepts the connection but writes nothing, so the fetch cannot end by itself
        // before the avatar is deleted.
        QSignalSpy closed(connection, &QTcpSocket::disconnected);
        delete avatar;
        QTRY_VERIFY(closed.count() > 0 || connection->state() == QAbstractSocket::UnconnectedState);
    }

    void decodeLimits()
    {
        QVERIFY(!WebAvatar::decodeLimited(png(64, 64)).isNull());
        // One pixel over the limit per side is already too much.
        QVERIFY(WebAvatar::decodeLimited(claimingPng(WebAvatar::kMaxSide + 1)).isNull());
        QVERIFY(WebAvatar::decodeLimited(QByteArray()).isNull());
        // The scheme is matched without regard to case.
        QVERIFY(WebAvatar::isWebAddress(QStringLiteral("HTTPS://cdn.example.org/a.png")));
    }

    void aCardsPhotoFailureShowsThePersonIcon()
    {
        // A pupil's photo that fails leaves the card with its icon, and the card works as before.
        MonitorApp m([](FakeBackend &b) {
            sessionRoutes(b, "active");
            b.onJson("GET", "/photos/p.png", 500, {{"message", "down"}});
        });
        m.open();
        Json record = pupil("p", "active", 1, 5, 1);
        record["studentPhoto"] = (m.backend().baseUrl() + QStringLiteral("/photos/p.png")).toStdString();
        m.event("answer_submitted", record);
        WebAvatar *avatar = m.card("p")->avatar();
        QVERIFY(shell::waitUntil([&] { return !avatar->isLoading(); }));
        QVERIFY(!avatar->hasPicture());
        // The same address again asks nothing more.
        m.event("answer_submitted", record);
        drainEvents();
        QVERIFY(!m.card("p")->avatar()->isLoading());
        settle(m.app);
        // The second record repeats the address that failed, and the count of 1 shows that a
        // failure is not tried again for it.
        QCOMPARE(m.count("GET", "/photos/p.png"), 1);
        for (const FakeBackend::Request &r : m.backend().requests())
            if (r.route == QLatin1String("/photos/p.png"))
                QVERIFY(!r.hasHeader(QStringLiteral("Authorization")));
    }
};

TOVREL_REGISTER_TEST(WebAvatarTest);
#include "web_avatar_test.moc"
