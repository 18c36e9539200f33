#include "widgets/web_avatar.h"

#include "theme/app_theme.h"
#include "widgets/web_image.h"

#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {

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
    return !m_reply.isNull();
}

WebAvatar::~WebAvatar()
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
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
    m_image = QImage();
    if (m_reply) {
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->abort();
        old->deleteLater();
    }
    update();
    QNetworkReply *reply = webimage::startFetch(address, kMaxBytes);
    if (!reply)
        return;
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void WebAvatar::finish(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= kMaxBytes)
        m_image = decodeLimited(reply->read(kMaxBytes + 1));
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
