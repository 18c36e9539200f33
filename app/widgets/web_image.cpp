/*
 * Downloads bytes through one shared network client and, as a separate step, decodes byte arrays
 * into images. fetch() gets its reply from startFetch(), which turns down what isWebAddress()
 * rejects, then waits for the end and checks the outcome before it hands back the body. The
 * decoders check the byte count first and the declared dimensions next, before any pixels are
 * read. Failures are reported as a null image, a null pointer or nullopt.
 */
#include "widgets/web_image.h"

#include "async/awaiters.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

namespace webimage {

namespace {

// One client for every picture, without cookies or a cache, never the backend's.
QNetworkAccessManager &pictureNetwork()
{
    // The client is a child of the application and dies with it; the QPointer then reads null, so
    // a later call makes a new client instead of using a dangling pointer.
    static QPointer<QNetworkAccessManager> network;
    if (!network) {
        network = new QNetworkAccessManager(QCoreApplication::instance());
        network->setCookieJar(nullptr);
        network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *network;
}

} // namespace

bool isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QImage decodeLimited(const QByteArray &bytes, qint64 maxBytes)
{
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMb);
    // Comes from the header without decoding pixels. A picture of 4096 by 4096 at 4 bytes a pixel
    // takes exactly 64 MiB, so deeper pixels can still fail the allocation limit.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > kMaxSide || declared.height() > kMaxSide)
        return QImage();
    return reader.read();
}

QImage decodeScaled(const QByteArray &bytes, qint64 maxBytes, QSize cover, int maxSide)
{
    if (bytes.isEmpty() || bytes.size() > maxBytes || cover.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMb);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > maxSide || declared.height() > maxSide)
        return QImage();
    // A 4000x3000 picture with a cover of 300x300 gets the target 400x300: the shorter side fits
    // and the longer one overhangs.
    const QSize target = declared.scaled(cover, Qt::KeepAspectRatioByExpanding);
    if (target.width() < declared.width() && target.height() < declared.height())
        reader.setScaledSize(target);
    return reader.read();
}

std::optional<QByteArray> decodeBase64(const QString &text)
{
    // toLatin1() replaces what it cannot represent, so converting back exposes such characters.
    const QByteArray ascii = text.toLatin1();
    if (QString::fromLatin1(ascii) != text || ascii.size() % 4 != 0)
        return std::nullopt;
    // Padding only at the very end.
    const qsizetype padding = ascii.indexOf('=');
    // "QQ==" and "QUI=" pass; "Q===" fails because padding starts too early, "QQ=A" because a
    // letter follows it. Empty text passes and yields an empty array, not nullopt.
    if (padding >= 0 &&
        (padding < ascii.size() - 2 || ascii.sliced(padding).count('=') != ascii.size() - padding))
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(ascii, QByteArray::Base64Encoding |
                                                            QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

QNetworkReply *startFetch(const QString &address, qint64 maxBytes)
{
    if (!isWebAddress(address))
        return nullptr;
    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Bounded in time as in size: a server that trickles bytes does not keep a fetch open.
    request.setTransferTimeout(kFetchTimeoutMs);
    QNetworkReply *reply = pictureNetwork().get(request);
    // The reply holds at most one byte past the limit, so its size is known without holding more.
    reply->setReadBufferSize(maxBytes + 1);
    // Too large a reply is cut off as soon as its size is known or its bytes pass the limit.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64 total) {
                         // The total is -1 while the length is unknown, so then only the received
                         // count can trip this. abort() finishes the reply with an error, which
                         // fetch() turns into nullopt.
                         if (received > maxBytes || total > maxBytes)
                             reply->abort();
                     });
    return reply;
}

Task<std::optional<QByteArray>> fetch(QString address, qint64 maxBytes)
{
    QPointer<QNetworkReply> reply = startFetch(address, maxBytes);
    if (!reply)
        co_return std::nullopt;
    co_await async::finished(reply);
    // The reply can be destroyed during the wait, for instance along with the client that is its
    // parent.
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200 || reply->bytesAvailable() > maxBytes)
        co_return std::nullopt;
    co_return reply->read(maxBytes + 1);
}

} // namespace webimage
