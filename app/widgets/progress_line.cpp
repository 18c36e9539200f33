/*
 * Paints a bar with half-height corner radii: the divider colour over the full width, then the
 * coloured share on top. set() stores the share and colour that the next paint reads.
 */
#include "widgets/progress_line.h"

#include "theme/app_theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ProgressLine::ProgressLine(QWidget *parent, int height) : QWidget(parent)
{
    setFixedHeight(height);
}

void ProgressLine::set(double fraction, const QColor &color)
{
    // std::clamp would let NaN through, so NaN and infinities become an empty bar.
    m_fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    m_color = color;
    update();
}

void ProgressLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(appColors(this).divider);
    painter.drawRoundedRect(rect(), radius, radius);
    if (m_fraction <= 0)
        return;
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), radius, radius);
}
