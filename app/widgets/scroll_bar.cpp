/*
 * Paints only a handle, sized by the visible share of the content and placed by the scroll value;
 * with nothing to scroll it paints nothing.
 */
#include "widgets/scroll_bar.h"

#include "theme/app_theme.h"

#include <QPainter>

ThemedScrollBar::ThemedScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ThemedScrollBar::paintEvent(QPaintEvent *)
{
    const int range = maximum() - minimum();
    if (range <= 0)
        return;
    const int track = height() - 2 * kMargin;
    // Height 204, range 900, page 100: track 200, handle 20 raised to 32, top 170 at the maximum.
    const int handle = std::max(kMinHandle, track * pageStep() / (range + pageStep()));
    const int top = kMargin + (track - handle) * (value() - minimum()) / range;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColors(this).divider);
    painter.drawRoundedRect(QRectF(kMargin, top, width() - 2 * kMargin, handle), 2, 2);
}
