/*
 * Draws icons from a font in one of two ways: as text when the wanted form has a glyph, or by
 * stroking the filled glyph's contour when there is no outline glyph. paintIcon makes that choice
 * for iconPixmap and IconView alike.
 */
#include "widgets/app_icons.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The stroke of an outline made from a filled glyph, on the font's 24-unit grid.
constexpr double kStroke = 1.5;
constexpr double kGrid = 24;

QString glyphText(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

QFont iconFont(double pixels)
{
    QFont font(AppFonts::iconFamily());
    // QFont rejects pixel sizes of zero or less, hence the lower limit of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The glyph's contour on the 24-unit grid, centred on (12, 12); made once per code point.
const QPainterPath &contour(char32_t codePoint)
{
    // The returned reference points into this hash and may not outlast the next insert, so use it
    // at once.
    static QHash<char32_t, QPainterPath> cache;
    auto found = cache.find(codePoint);
    if (found != cache.end())
        return *found;
    AppFonts::load();
    QPainterPath path;
    path.addText(0, 0, iconFont(kGrid), glyphText(codePoint));
    const QRectF box = path.boundingRect();
    // Moves the box's centre to (12, 12): a centre at (11, -12) is shifted by (1, 24).
    path.translate(kGrid / 2 - box.center().x(), kGrid / 2 - box.center().y());
    return *cache.insert(codePoint, path);
}

} // namespace

void paintIcon(QPainter &painter, AppIcon icon, const QRectF &rect, const QColor &color, bool filled)
{
    AppFonts::load();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!filled && icon.outline() == 0) {
        // Scaling the painter scales the pen as well: in a 48-pixel square the stroke of 1.5
        // becomes 3 pixels.
        painter.translate(rect.topLeft());
        painter.scale(rect.width() / kGrid, rect.height() / kGrid);
        painter.strokePath(contour(icon.filled()),
                           QPen(color, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        painter.setFont(iconFont(rect.height()));
        painter.setPen(color);
        painter.drawText(rect, Qt::AlignCenter, glyphText(filled ? icon.filled() : icon.outline()));
    }
    painter.restore();
}

QPixmap iconPixmap(AppIcon icon, int size, const QColor &color, bool filled, qreal ratio)
{
    // Rounds up to whole device pixels: size 22 at ratio 1.25 is 27.5, so 28.
    const int pixels = std::max(1, static_cast<int>(std::ceil(size * ratio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is converted.
        QPainter painter(&image);
        paintIcon(painter, icon, QRectF(0, 0, pixels, pixels), color, filled);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

IconView::IconView(AppIcon icon, int size, TextTone tone, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_tone(tone)
{
    setFixedSize(size, size);
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconView::setIcon(AppIcon icon)
{
    m_icon = icon;
    update();
}

void IconView::setTone(TextTone tone)
{
    m_tone = tone;
    // Drops a colour set earlier, which would otherwise win over the tone.
    m_color = QColor();
    update();
}

void IconView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void IconView::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

QColor IconView::color() const
{
    // Looked up at each paint, so a theme change needs no more than a repaint.
    return m_color.isValid() ? m_color : toneColor(m_tone, appColors(this));
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintIcon(painter, m_icon, QRectF(rect()), color(), m_filled);
}
