/*
 * Sizes tabs from their labels and paints the whole bar itself, without the style's tab drawing.
 * The font set in the constructor serves both measuring and painting, so the two agree.
 */
#include "widgets/underline_tab_bar.h"

#include "theme/app_theme.h"

#include <QPainter>

UnderlineTabBar::UnderlineTabBar(QWidget *parent) : QTabBar(parent)
{
    setExpanding(true);
    setDrawBase(false);
    setCursor(Qt::PointingHandCursor);
    setFont(AppFonts::poppins(kLabelSize, 600));
}

QSize UnderlineTabBar::tabSizeHint(int index) const
{
    // A label 60 pixels wide asks for 60 + 2 * 24 = 108.
    return QSize(QFontMetrics(font()).horizontalAdvance(tabText(index)) + 2 * kInset, kHeight);
}

void UnderlineTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    painter.fillRect(rect(), colors.surface);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.divider);
    painter.setFont(font());
    for (int i = 0; i < count(); ++i) {
        const QRect box = tabRect(i);
        const bool current = i == currentIndex();
        painter.setPen(current ? AppAccent::violet : colors.textSecondary);
        painter.drawText(box, Qt::AlignCenter, tabText(i));
        if (current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::violet);
            // QRect::bottom() is the last row inside: for a 46-pixel tab at the top it is 45, so
            // the bar starts at 43 and covers the divider.
            painter.drawRoundedRect(QRectF(box.left() + kInset, box.bottom() - kUnderline + 1,
                                           box.width() - 2 * kInset, kUnderline),
                                    1.5, 1.5);
        }
    }
}
