#include "widgets/transform_effect.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

QColor mixColors(const QColor &a, const QColor &b, double t)
{
    const auto channel = [t](double x, double y) { return std::clamp(x + (y - x) * t, 0.0, 1.0); };
    const QColor from = a.isValid() ? a : QColor(0, 0, 0, 0);
    const QColor to = b.isValid() ? b : QColor(0, 0, 0, 0);
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

namespace {

// One pass of a running-sum box blur over the rows (or columns) of an 8-bit mask. It walks the
// bits directly: QImage::scanLine checks for a detach on every call.
void boxBlur(QImage &mask, int radius, bool rows)
{
    if (radius <= 0)
        return;
    uchar *bits = mask.bits();
    const qsizetype stride = mask.bytesPerLine();
    const int outer = rows ? mask.height() : mask.width();
    const int inner = rows ? mask.width() : mask.height();
    const qsizetype step = rows ? 1 : stride;
    std::vector<int> line(static_cast<std::size_t>(inner));
    const int span = 2 * radius + 1;
    for (int o = 0; o < outer; ++o) {
        uchar *first = rows ? bits + o * stride : bits + o;
        for (int i = 0; i < inner; ++i)
            line[static_cast<std::size_t>(i)] = first[i * step];
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < inner) ? line[static_cast<std::size_t>(i)] : 0;
        for (int i = 0; i < inner; ++i) {
            first[i * step] = static_cast<uchar>(sum / span);
            const int out = i - radius;
            const int in = i + radius + 1;
            sum -= (out >= 0) ? line[static_cast<std::size_t>(out)] : 0;
            sum += (in < inner) ? line[static_cast<std::size_t>(in)] : 0;
        }
    }
}

// The blurred mask of a rounded rectangle of the given size, cached: shadows repeat every frame.
QImage shadowMask(QSizeF size, double radius, double blur, qreal ratio)
{
    static QCache<QString, QImage> cache(64);
    const QString key = QStringLiteral("%1x%2 r%3 b%4 @%5")
                            .arg(size.width(), 0, 'f', 1)
                            .arg(size.height(), 0, 'f', 1)
                            .arg(radius, 0, 'f', 1)
                            .arg(blur, 0, 'f', 1)
                            .arg(ratio);
    if (const QImage *hit = cache.object(key))
        return *hit;
    const double sigma = blur / 2;
    const int pad = static_cast<int>(std::ceil(sigma * 3)) + 1;
    const QSize pixels(static_cast<int>(std::ceil((size.width() + 2 * pad) * ratio)),
                       static_cast<int>(std::ceil((size.height() + 2 * pad) * ratio)));
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(QPointF(pad, pad), size), radius, radius);
    }
    // Three box passes come close to a Gaussian of the same sigma.
    const int box = static_cast<int>(std::lround(std::sqrt(4.0 * sigma * sigma * ratio * ratio + 1) / 2));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(mask, box, true);
        boxBlur(mask, box, false);
    }
    mask.setDevicePixelRatio(ratio);
    mask.setText(QStringLiteral("pad"), QString::number(pad));
    cache.insert(key, new QImage(mask));
    return mask;
}

// Scale 1, no move, turn, fade or shadow: the widget is drawn as it is.
bool atRest(const TransformEffect &effect)
{
    return effect.scale() == 1 && effect.translation().isNull() && effect.rotation() == 0 &&
           effect.opacity() >= 1 && effect.shadow().isNone();
}

} // namespace

BoxShadow BoxShadow::lerp(const BoxShadow &other, double t) const
{
    return {mixColors(color, other.color, t), offset + (other.offset - offset) * t,
            std::max(0.0, blur + (other.blur - blur) * t), spread + (other.spread - spread) * t};
}

void paintBoxShadow(QPainter &painter, const QRectF &box, double radius, const BoxShadow &shadow)
{
    if (shadow.isNone())
        return;
    const QRectF spread = box.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    if (spread.isEmpty())
        return;
    const double cornered = std::max(0.0, radius + shadow.spread);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage mask = shadowMask(spread.size(), cornered, shadow.blur, ratio);
    const double pad = mask.text(QStringLiteral("pad")).toDouble();
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(ratio);
    tinted.fill(shadow.color);
    {
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(QPointF(0, 0), mask);
    }
    painter.drawImage(spread.topLeft() + shadow.offset - QPointF(pad, pad), tinted);
}

// At rest the effect steps aside and the widget paints itself. Qt cannot nest graphics effects:
// a widget whose effect draws while an ancestor's effect renders it into a picture begins a second
// painter on the ancestor's device, warns, and is left unpainted. Resting effects are the many
// (every pressable card has one), so stepping aside leaves nesting to the rare moment when an
// ancestor and a child move at once.
TransformEffect::TransformEffect(QObject *parent) : QGraphicsEffect(parent)
{
    setEnabled(false);
}

void TransformEffect::changed()
{
    updateBoundingRect();
    update();
    setEnabled(!atRest(*this));
}

void TransformEffect::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    changed();
}

void TransformEffect::setTranslation(const QPointF &translation)
{
    if (translation == m_translation)
        return;
    m_translation = translation;
    changed();
}

void TransformEffect::setRotation(double radians)
{
    if (radians == m_rotation)
        return;
    m_rotation = radians;
    changed();
}

void TransformEffect::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
    setEnabled(!atRest(*this));
}

void TransformEffect::setShadow(const BoxShadow &shadow, double radius)
{
    if (shadow == m_shadow && radius == m_shadowRadius)
        return;
    m_shadow = shadow;
    m_shadowRadius = radius;
    changed();
}

QRectF TransformEffect::boundingRectFor(const QRectF &rect) const
{
    QRectF area = rect;
    if (!m_shadow.isNone()) {
        const double reach = m_shadow.blur * 1.5 + m_shadow.spread + 2;
        area |= rect.translated(m_shadow.offset).adjusted(-reach, -reach, reach, reach);
    }
    QTransform transform;
    transform.translate(rect.center().x() + m_translation.x(), rect.center().y() + m_translation.y());
    transform.rotateRadians(m_rotation);
    transform.scale(m_scale, m_scale);
    transform.translate(-rect.center().x(), -rect.center().y());
    return transform.mapRect(area).adjusted(-1, -1, 1, 1);
}

void TransformEffect::draw(QPainter *painter)
{
    if (atRest(*this)) {
        drawSource(painter);
        return;
    }
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    // A widget with no area yet (one being laid out as its animation starts) has no picture.
    if (box.toAlignedRect().isEmpty())
        return;
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(box.center() + m_translation);
    painter->rotate(m_rotation * 180 / std::numbers::pi);
    painter->scale(m_scale, m_scale);
    painter->translate(-box.center());
    painter->setOpacity(painter->opacity() * m_opacity);
    paintBoxShadow(*painter, box, m_shadowRadius, m_shadow);
    painter->drawPixmap(offset, picture);
    painter->restore();
}

TransformEffect *transformOf(QWidget *widget)
{
    if (auto *effect = qobject_cast<TransformEffect *>(widget->graphicsEffect()))
        return effect;
    auto *effect = new TransformEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}
