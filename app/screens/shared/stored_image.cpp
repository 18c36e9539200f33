#include "screens/shared/stored_image.h"

#include "async/awaiters.h"
#include "widgets/web_image.h"

#include <QUrl>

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
    std::optional<QByteArray> bytes = co_await webimage::fetch(url, kStoredImageMaxBytes);
    if (!bytes)
        co_return QImage();
    Task<QImage> decoding = async::onWorker([bytes = std::move(*bytes), cover] {
        return webimage::decodeScaled(bytes, kStoredImageMaxBytes, cover);
    });
    co_return co_await std::move(decoding);
}
