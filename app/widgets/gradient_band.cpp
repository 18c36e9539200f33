/*
 * Paints the pieces that stand on the brand gradient: the band, an emoji tile and a tab bar.
 * GradientBand settles its structure once, in the constructor: the column lies either directly on
 * the band or on a holder that a ResponsiveCenter keeps within a maximum width. setPadding follows
 * that choice later through m_center. The tile and the tab bar take their translucent whites from
 * BandWhite, so the gradient shows through them.
 */
#include "widgets/gradient_band.h"

#include "theme/app_theme.h"
#include "utils/responsive.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

GradientBand::GradientBand(int bottomRadius, int maxWidth, QWidget *parent)
    : QWidget(parent), m_bottomRadius(bottomRadius)
{
    if (maxWidth <= 0) {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        return;
    }
    auto *holder = new QWidget;
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 0);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_center = new ResponsiveCenter(holder, maxWidth, QMargins(), this);
    outer->addWidget(m_center);
}

void GradientBand::setPadding(const QMargins &padding)
{
    if (m_center)
        m_center->setPadding(padding);
    else
        m_column->setContentsMargins(padding);
}

void GradientBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const double r = m_bottomRadius;
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.right(), box.bottom() - r);
    // The square corner is the control point of the curve, which runs from r above the bottom to r
    // in from the side. With r = 0 both ends fall on the corner and the band is a plain rectangle.
    path.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
    path.lineTo(box.left() + r, box.bottom());
    path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - r));
    path.closeSubpath();
    painter.fillPath(path, AppAccent::brandGradient(box));
}

EmblemTile::EmblemTile(const QString &emoji, QWidget *parent) : TextLabel(emoji, parent)
{
    setFixedSize(kSize, kSize);
    setAlignment(Qt::AlignCenter);
    setFont(AppFonts::poppins(kEmojiSize));
}

void EmblemTile::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppAccent::withOpacity(AppAccent::white, BandWhite::kEmblemBorder), 1));
    painter.setBrush(AppAccent::withOpacity(AppAccent::white, BandWhite::kFill));
    // Half a pixel in on each side keeps the 1-pixel border whole: on a 72-pixel tile it is
    // centred on 0.5 and 71.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    // The base class opens its own painter on this widget, and only one may be active at a time,
    // so this one ends first.
    painter.end();
    TextLabel::paintEvent(event);
}

BandTabBar::BandTabBar(QWidget *parent) : QTabBar(parent)
{
    setExpanding(false);
    setUsesScrollButtons(true);
    setDrawBase(false);
    setStyleSheet(
        QStringLiteral("QTabBar::tab { color: %1; background: transparent; padding: 6px 14px;"
                       " margin-right: 6px; border-radius: 14px; font-family: \"%4\"; font-weight: 600; }"
                       "QTabBar::tab:selected { color: %2; background: %3; }")
            .arg(AppAccent::css(AppAccent::withOpacity(AppAccent::white, BandWhite::kIdleLabel)),
                 AppAccent::css(AppAccent::violet),
                 AppAccent::css(AppAccent::withOpacity(AppAccent::white, BandWhite::kSelectedTab)),
                 AppFonts::family()));
}
