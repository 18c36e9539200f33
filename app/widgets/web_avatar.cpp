/*
 * Shows a picture that arrives in two asynchronous steps, with initials or an icon standing in
 * until then. setPhoto drops the old picture and starts a fetch; finish reads the reply, has a
 * worker decode it, and stores the image for paintEvent. Since the address can change during
 * either step, m_reply identifies the current fetch and m_fetches the current decode, and results
 * of older ones are discarded.
 */
#include "widgets/web_avatar.h"

#include "theme/app_theme.h"
#include "widgets/web_image.h"

#include "async/awaiters.h"

#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The largest centred square: a 300 by 200 image gives a 200-pixel square starting at x = 50.
QRectF fillCrop(const QImage &image)
{
    const qreal side = std::min(image.width(), image.height());
    return QRectF((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

} // namespace

WebAvatar::WebAvatar(int size, const QColor &iconColor, QWidget *parent)
    : QWidget(parent), m_size(size), m_iconColor(iconColor)
{
    setFixedSize(size, size);
}

bool WebAvatar::isWebAddress(const QString &address)
{
    return webimage::isWebAddress(address);
}

QString WebAvatar::resolvedAgainst(const QString &base, const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // An address starting with "//" counts as relative for QUrl although it names its own host, so
    // it is ruled out separately.
    if (address.isEmpty() || !url.isValid() || !url.isRelative() || address.startsWith(QLatin1String("//")))
        return address;
    const QUrl root(base, QUrl::StrictMode);
    if (!isWebAddress(base))
        return address;
    return root.resolved(url).toString();
}

void WebAvatar::setInitials(const QString &initials)
{
    m_initials = initials;
    update();
}

QImage WebAvatar::decodeLimited(const QByteArray &bytes)
{
    return webimage::decodeLimited(bytes, kMaxBytes);
}

bool WebAvatar::isLoading() const
{
    // finish clears m_reply before it sets m_decoding, without suspending in between, so loading
    // shows no gap.
    return !m_reply.isNull() || m_decoding;
}

WebAvatar::~WebAvatar()
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        // abort() emits finished at once; disconnecting first keeps finish from running on a
        // widget being destroyed.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void WebAvatar::setPhoto(const QString &address)
{
    if (address == m_photo)
        return;
    m_photo = address;
    ++m_fetches;
    m_decoding = false;
    m_image = QImage();
    if (m_reply) {
        QNetworkReply *old = m_reply;
        // Cleared before abort(), whose finished signal re-enters finish; the old reply no longer
        // matches and is ignored.
        m_reply = nullptr;
        old->abort();
        old->deleteLater();
    }
    update();
    QNetworkReply *reply = webimage::startFetch(address, kMaxBytes);
    if (!reply)
        return;
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { (void)finish(reply); });
}

Task<> WebAvatar::finish(QNetworkReply *reply)
{
    // Deletion waits for the event loop, so the reply is read before the co_await and not touched
    // after it.
    reply->deleteLater();
    if (reply != m_reply)
        co_return;
    m_reply = nullptr;
    QByteArray bytes;
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= kMaxBytes)
        bytes = reply->read(kMaxBytes + 1);
    if (!bytes.isEmpty()) {
        // Decoded on a worker, straight at the size the disc shows.
        QPointer<WebAvatar> self(this);
        const quint64 fetch = m_fetches;
        const qreal ratio = std::max<qreal>(1, devicePixelRatioF());
        // Device pixels: a size of 40 at ratio 1.5 decodes for 60 by 60.
        const QSize shown(int(std::ceil(m_size * ratio)), int(std::ceil(m_size * ratio)));
        m_decoding = true;
        auto job = [bytes = std::move(bytes), shown] {
            return webimage::decodeScaled(bytes, kMaxBytes, shown, kMaxSide);
        };
        // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
        Task<QImage> decoding = async::onWorker(this, std::move(job));
        QImage image = co_await std::move(decoding);
        // The widget may be gone after the wait, so self is tested before any member is read. A
        // superseded decode leaves m_decoding alone, as it may now belong to a newer one.
        if (!self || fetch != m_fetches)
            co_return;
        m_decoding = false;
        m_image = std::move(image);
    }
    update();
    emit settled();
}

void WebAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_size, m_size);
    QPainterPath circle;
    circle.addEllipse(box);
    if (!m_image.isNull()) {
        painter.setClipPath(circle);
        painter.drawImage(box, m_image, fillCrop(m_image));
        return;
    }
    painter.setPen(Qt::NoPen);
    if (!m_initials.isEmpty()) {
        painter.setBrush(AppAccent::brandGradient(box));
        painter.drawPath(circle);
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(m_size * kInitialsShare, 700));
        painter.drawText(box, Qt::AlignCenter, m_initials);
        return;
    }
    painter.setBrush(AppAccent::withOpacity(m_iconColor, kDiscTint));
    painter.drawPath(circle);
    const qreal icon = m_size * kIconShare;
    paintIcon(painter, AppIcon::Person, QRectF((m_size - icon) / 2, (m_size - icon) / 2, icon, icon),
              m_iconColor, true);
}
