#include "screens/shared/stored_image.h"

#include "async/awaiters.h"
#include "widgets/web_image.h"

#include <QCache>
#include <QHash>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {

// A stored image never changes under its key (a new upload makes a new key), so a card that is
// rebuilt shows the picture it had without asking again. Costs are in KiB.
constexpr int kCachedKib = 32 * 1024;

QCache<QString, QImage> &decodedImages()
{
    static QCache<QString, QImage> images(kCachedKib);
    return images;
}

// A picture being fetched: a card rebuilt meanwhile waits for this reply instead of asking again.
class PendingImage : public QObject {
    Q_OBJECT
signals:
    void done(const QImage &image);
};

QHash<QString, QPointer<PendingImage>> &pendingImages()
{
    static QHash<QString, QPointer<PendingImage>> pending;
    return pending;
}

QString cacheKey(const QString &url, QSize cover)
{
    return url + QLatin1Char(' ') + QString::number(cover.width()) + QLatin1Char('x') +
           QString::number(cover.height());
}

} // namespace

QString storedImageUrl(const QString &baseUrl, const std::optional<QString> &key)
{
    const QString plain = key.value_or(QString()).trimmed();
    if (plain.isEmpty() || plain.contains(QLatin1Char('/')) || plain.contains(QLatin1Char('\\')) ||
        plain.contains(QLatin1Char(':')) || plain.startsWith(QLatin1Char('.')))
        return {};
    return baseUrl + QStringLiteral("/book/image/") + QString::fromUtf8(QUrl::toPercentEncoding(plain));
}

Task<QImage> loadStoredImage(QString url, QSize cover)
{
    if (url.isEmpty())
        co_return QImage();
    const QString key = cacheKey(url, cover);
    if (const QImage *known = decodedImages().object(key))
        co_return *known;
    if (PendingImage *pending = pendingImages().value(key)) {
        auto waiting = async::signal(pending, &PendingImage::done);
        co_return co_await std::move(waiting);
    }
    auto *pending = new PendingImage;
    pendingImages().insert(key, pending);
    QImage image;
    try {
        std::optional<QByteArray> bytes = co_await webimage::fetch(url, kStoredImageMaxBytes);
        if (bytes) {
            auto job = [bytes = std::move(*bytes), cover] {
                return webimage::decodeScaled(bytes, kStoredImageMaxBytes, cover);
            };
            Task<QImage> decoding = async::onWorker(std::move(job));
            image = co_await std::move(decoding);
        }
    } catch (...) {
        image = QImage();
    }
    pendingImages().remove(key);
    // A failed fetch or decode is not kept, so the next showing tries again.
    if (!image.isNull())
        decodedImages().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    emit pending->done(image);
    pending->deleteLater();
    co_return image;
}

#include "stored_image.moc"
