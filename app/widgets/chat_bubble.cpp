/*
 * Draws a message as white wrapped text on a rounded violet fill.
 */
#include "widgets/chat_bubble.h"

#include "theme/app_theme.h"

#include <QPainter>

ChatBubble::ChatBubble(const QString &text, QWidget *parent) : TextLabel(text, parent)
{
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    setTextTone(this, TextTone::White);
    setFont(AppFonts::poppins(kTextSize));
    setMaximumWidth(kMaxWidth);
}

void ChatBubble::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::violet);
    painter.drawRoundedRect(rect(), kRadius, kRadius);
    // The base class paints the text on this same widget, so this painter must end first; the fill
    // comes before it to stay underneath.
    painter.end();
    TextLabel::paintEvent(event);
}
