/*
 * Two animated values and the shared dark-mode flag drive a single paint routine. Hover and press
 * handlers only set targets; each animation step asks for a repaint, and paintEvent reads the
 * current values. A click flips the flag, whose change signal then brings the repaint, so a flip
 * made elsewhere updates the icon too.
 */
#include "widgets/theme_toggle.h"

#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"

#include <QPainter>

ThemeToggleButton::ThemeToggleButton(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    m_turn = new AnimatedValue(0, kTurnMs, QEasingCurve::InOutBack, this, [this] { update(); });
    m_press = new AnimatedValue(1, kPressMs, QEasingCurve::OutCubic, this, [this] { update(); });
    connect(this, &QAbstractButton::pressed, this, [this] { m_press->animateTo(kPressedScale); });
    connect(this, &QAbstractButton::released, this, [this] { m_press->animateTo(1); });
    connect(this, &QAbstractButton::clicked, this, [] { isDarkMode().setValue(!isDarkMode().value()); });
    connect(&isDarkMode(), &BoolNotifier::changed, this, [this] { update(); });
}

void ThemeToggleButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    m_turn->animateTo(0.5);
}

void ThemeToggleButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    m_turn->animateTo(0);
}

void ThemeToggleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the origin at the centre, the press scale and the icon's turn both pivot there.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(m_press->value(), m_press->value());
    // Inset by one pixel: a 40-pixel circle in the 42-pixel widget, leaving room for the hover
    // ring.
    const QRectF circle(-kSize / 2.0 + 1, -kSize / 2.0 + 1, kSize - 2, kSize - 2);
    painter.setPen(Qt::NoPen);
    if (m_hovered) {
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kHoverRing));
        painter.drawEllipse(circle.adjusted(-1, -1, 1, 1));
    }
    painter.setBrush(AppAccent::brandGradient(circle));
    painter.drawEllipse(circle);
    // Turned only after the circle is painted, so its gradient stays still; 0.5 gives 180 degrees.
    painter.rotate(m_turn->value() * 360);
    const AppIcon icon = isDarkMode().value() ? AppIcon::Sun : AppIcon::Moon;
    paintIcon(painter, icon, QRectF(-kIcon / 2.0, -kIcon / 2.0, kIcon, kIcon), AppAccent::white);
}
