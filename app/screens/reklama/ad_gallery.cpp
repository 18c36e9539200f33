#include "screens/reklama/ad_gallery.h"

#include "screens/shared/stored_image.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace reklama {

namespace {

constexpr int kAdGalleryRadius = 12;
constexpr int kAdGalleryRemoveSize = 24;
constexpr int kAdGalleryRing = 22;
const QColor kAdGalleryAmber{0xF5, 0x9E, 0x0B};

// The round close button in a tile's corner: white on translucent black.
class AdGalleryRemoveButton : public QAbstractButton {
public:
    explicit AdGalleryRemoveButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(kAdGalleryRemoveSize, kAdGalleryRemoveSize);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Rasmni olib tashlash"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, underMouse() ? 170 : 130));
        painter.drawEllipse(QRectF(rect()));
        paintIcon(painter, AppIcon::Close, QRectF(rect()).adjusted(5, 5, -5, -5), AppAccent::white);
    }
};

// The last tile: an add-photo icon, or the ring while uploads run.
class AddTile : public QAbstractButton {
public:
    explicit AddTile(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(AdGallery::kTile, AdGallery::kTile);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Rasm qo'shish"));
    }
    bool uploading = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(AppAccent::withOpacity(kAdGalleryAmber, 0.45), 1.5, Qt::DashLine));
        painter.setBrush(AppAccent::withOpacity(kAdGalleryAmber, underMouse() ? 0.12 : 0.06));
        painter.drawRoundedRect(box, kAdGalleryRadius, kAdGalleryRadius);
        if (!uploading)
            paintIcon(painter, AppIcon::AddPhoto,
                      QRectF(box.center().x() - 15, box.center().y() - 15, 30, 30), kAdGalleryAmber);
    }
};

} // namespace

GalleryTile::GalleryTile(QString key, const QImage &cached, QWidget *parent)
    : QWidget(parent), m_key(std::move(key)), m_picture(cached)
{
    setObjectName(QStringLiteral("galleryTile"));
    setFixedSize(AdGallery::kTile, AdGallery::kTile);
    m_remove = new AdGalleryRemoveButton(this);
    m_remove->setObjectName(QStringLiteral("galleryRemove"));
}

void GalleryTile::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void GalleryTile::resizeEvent(QResizeEvent *)
{
    m_remove->move(width() - kAdGalleryRemoveSize - 4, 4);
}

void GalleryTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, kAdGalleryRadius, kAdGalleryRadius);
    if (m_picture.isNull()) {
        const AppColorScheme &colors = appColors(this);
        painter.setPen(QPen(colors.divider, 1));
        painter.setBrush(colors.card);
        painter.drawPath(clip);
        return;
    }
    painter.setClipPath(clip);
    const QSizeF fill = QSizeF(m_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(box.center().x() - fill.width() / 2, box.center().y() - fill.height() / 2,
                             fill.width(), fill.height()),
                      m_picture);
}

AdGallery::AdGallery(QString baseUrl, QWidget *parent) : QWidget(parent), m_baseUrl(std::move(baseUrl))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *add = new AddTile(this);
    add->setObjectName(QStringLiteral("galleryAdd"));
    m_add = add;
    m_ring = new ProgressRing(kAdGalleryRing, kAdGalleryAmber, add);
    m_ring->move((kTile - kAdGalleryRing) / 2, (kTile - kAdGalleryRing) / 2);
    m_ring->hide();
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        if (onAdd)
            onAdd();
    });
}

void AdGallery::setPictures(const QStringList &keys, bool uploading)
{
    auto *add = static_cast<AddTile *>(m_add);
    add->uploading = uploading;
    m_ring->setVisible(uploading);
    add->update();
    if (keys == m_keys)
        return;
    m_keys = keys;
    qDeleteAll(m_tiles);
    m_tiles.clear();
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys.at(i);
        auto *tile = new GalleryTile(key, m_loaded.value(key), this);
        tile->setAccessibleName(QStringLiteral("Rasm ") + QString::number(i + 1));
        connect(tile->removeButton(), &QAbstractButton::clicked, this, [this, key, i] {
            if (onRemove)
                onRemove(key, i);
        });
        tile->show();
        m_tiles.append(tile);
        load(key);
    }
    place();
    updateGeometry();
}

void AdGallery::load(const QString &key)
{
    if (m_loaded.contains(key) || m_fetching.contains(key))
        return;
    m_fetching.insert(key);
    auto run = [](QPointer<AdGallery> self, QString key, QString url) -> Task<> {
        const QImage picture = co_await loadStoredImage(url, QSize(kTile * 2, kTile * 2));
        if (!self)
            co_return;
        self->m_fetching.remove(key);
        self->m_loaded.insert(key, picture);
        // The tiles of now: the list may have been rebuilt while the picture came.
        for (GalleryTile *tile : self->m_tiles)
            if (tile->key() == key)
                tile->setPicture(picture);
    };
    (void)run(QPointer<AdGallery>(this), key, storedImageUrl(m_baseUrl, key));
}

int AdGallery::heightForWidth(int width) const
{
    const int perRow = std::max(1, (width + kGap) / (kTile + kGap));
    const int count = static_cast<int>(m_tiles.size()) + 1;
    const int rows = (count + perRow - 1) / perRow;
    return rows * kTile + (rows - 1) * kGap;
}

QSize AdGallery::sizeHint() const
{
    const int count = static_cast<int>(m_tiles.size()) + 1;
    return QSize(count * (kTile + kGap) - kGap, kTile);
}

QSize AdGallery::minimumSizeHint() const
{
    return QSize(kTile, kTile);
}

void AdGallery::resizeEvent(QResizeEvent *)
{
    place();
}

void AdGallery::place()
{
    const int perRow = std::max(1, (width() + kGap) / (kTile + kGap));
    QList<QWidget *> all;
    for (GalleryTile *tile : m_tiles)
        all.append(tile);
    all.append(m_add);
    for (int i = 0; i < all.size(); ++i)
        all.at(i)->move((i % perRow) * (kTile + kGap), (i / perRow) * (kTile + kGap));
    if (height() != heightForWidth(width()))
        updateGeometry();
}

} // namespace reklama
