/*
 * Paints small themed building blocks by hand: two cards, a status chip and a tickable row. Each
 * paint handler asks for the theme's colours anew, so a repaint is enough to follow a changed
 * palette. SurfaceCard lays out its content through a column layout, while the chip and the row
 * draw their own text from what their setters stored.
 */
#include "widgets/card_controls.h"

#include "theme/app_colors.h"
#include "widgets/app_icons.h"
#include "widgets/transform_effect.h"

#include <QPainter>
#include <QVBoxLayout>

SurfaceCard::SurfaceCard(QWidget *parent) : QWidget(parent)
{
    // The card draws its own background in paintEvent(), so the style sheet's is left off.
    setAttribute(Qt::WA_StyledBackground, false);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kPadding);
    m_column->setSpacing(kSpacing);
}

void TintedCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, 0.2), 1));
    painter.setBrush(mixColors(appColors(this).card, AppAccent::violet, 0.08));
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside the
    // widget: at width 100 the path runs from 0.5 to 99.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void SurfaceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

StatusChip::StatusChip(QWidget *parent) : TextLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(AppFonts::poppins(kTextSize, 600));
    setContentsMargins(kPadding);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusChip::setStatus(const QString &text, std::optional<QColor> color)
{
    m_color = color;
    setText(text);
    setAccessibleName(text);
    // Needed when only the colour changes and the text stays the same.
    update();
}

QColor StatusChip::color() const
{
    return m_color.value_or(appColors(this).textSecondary);
}

void StatusChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = color();
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(tone, kFillOpacity));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.setPen(tone);
    painter.setFont(font());
    painter.drawText(contentsRect(), Qt::AlignCenter, text());
}

CheckRow::CheckRow(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    setLabel(label);
}

void CheckRow::setLabel(const QString &label)
{
    setText(label);
    setAccessibleName(label);
    update();
}

QSize CheckRow::sizeHint() const
{
    // The 8 is the 4 px inset on each side that paintEvent() leaves; change the two together.
    return QSize(QFontMetrics(AppFonts::poppins(kTextSize)).horizontalAdvance(text()) + kBoxSize + kGap + 8,
                 kHeight);
}

void CheckRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    if (hasFocus() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(colors.textHint, 0.08));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    const QRectF box(4, (height() - kBoxSize) / 2.0, kBoxSize, kBoxSize);
    paintIcon(painter, isChecked() ? AppIcon::CheckBox : AppIcon::CheckBoxBlank, box,
              isChecked() ? AppAccent::violet : colors.textHint, true);
    painter.setPen(isEnabled() ? colors.textPrimary : colors.textHint);
    painter.setFont(AppFonts::poppins(kTextSize));
    // The box ends at 4 + 22 = 26, so the label starts at 38. In a row 200 px wide it has 200 - 26
    // - 12 - 4 = 158 px before it is elided.
    painter.drawText(rect().adjusted(int(box.right()) + kGap, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(painter.font())
                         .elidedText(text(), Qt::ElideRight, width() - int(box.right()) - kGap - 4));
}
