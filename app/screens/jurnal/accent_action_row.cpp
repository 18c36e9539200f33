/*
 * Paints one button row whose look is computed anew from a few running values at each repaint.
 * Enter and leave events drive the hover value, the press signals drive the press value or a plain
 * repaint, and paintEvent mixes them into slide, tint, scale, icon turn and arrow position. The
 * turn, press and nudge animations exist just for lively rows, so code that uses them must check
 * for that first.
 */
#include "screens/jurnal/accent_action_row.h"

#include "theme/animation.h"
#include "theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

AccentActionRow::AccentActionRow(AppIcon icon, const QString &label, const QColor &accent, const Look &look,
                                 QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_accent(accent), m_look(look)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(look.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_hover = new AnimatedValue(0, kHoverMs, QEasingCurve::OutCubic, this, [this] { update(); });
    if (look.lively) {
        m_turn = new AnimatedValue(0, kHoverMs * 3, QEasingCurve::OutBack, this, [this] { update(); });
        m_press = new AnimatedValue(0, kHoverMs / 2, QEasingCurve::OutCubic, this, [this] { update(); });
        m_nudge = new QVariantAnimation(this);
        m_nudge->setStartValue(0.0);
        m_nudge->setEndValue(1.0);
        m_nudge->setDuration(kNudgeMs);
        // Loops without end; setHovered stops it when the pointer leaves.
        m_nudge->setLoopCount(-1);
        connect(m_nudge, &QVariantAnimation::valueChanged, this, [this] { update(); });
        connect(this, &QAbstractButton::pressed, this, [this] { m_press->animateTo(1); });
        connect(this, &QAbstractButton::released, this, [this] { m_press->animateTo(0); });
    } else {
        connect(this, &QAbstractButton::pressed, this, [this] { update(); });
        connect(this, &QAbstractButton::released, this, [this] { update(); });
    }
}

void AccentActionRow::setHovered(bool on)
{
    // Without this check a repeated enter would start the icon's turn again.
    if (m_hovered == on)
        return;
    m_hovered = on;
    m_hover->animateTo(on ? 1 : 0);
    if (m_look.lively) {
        if (on) {
            // After a visit the value rests at 1, so it must return to 0 or the icon would not
            // turn the next time.
            m_turn->jumpTo(0);
            m_turn->animateTo(1);
            m_nudge->start();
        } else {
            m_nudge->stop();
        }
    }
    update();
}

void AccentActionRow::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void AccentActionRow::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void AccentActionRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double hover = m_hover->value();
    // Keeps kSlide free on the right, so the row does not leave the widget when it slides: at a
    // width of 300 the box ends at 293, and at 299 when fully hovered.
    QRectF box = QRectF(rect()).adjusted(1, 1, -1 - kSlide, -1);
    if (m_look.lively) {
        // Goes from 1 at rest to 0.97 when fully pressed, scaled around the widget's centre.
        const double scale = 1 - (1 - kPressScale) * m_press->value();
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.translate(-width() / 2.0, -height() / 2.0);
    } else if (isDown()) {
        box = box.adjusted(3, 2, -3, -2);
    }
    painter.translate(hover * kSlide, 0);
    // Opacity runs in a straight line between the two looks: 0.2 at rest and 0.6 under the pointer
    // give 0.4 at half hover.
    painter.setPen(QPen(
        AppAccent::withOpacity(m_accent, m_look.border + hover * (m_look.borderHover - m_look.border)), 1));
    painter.setBrush(
        AppAccent::withOpacity(m_accent, m_look.tint + hover * (m_look.tintHover - m_look.tint)));
    painter.drawRoundedRect(box, kRadius, kRadius);
    const QRectF tile(box.left() + 10, box.center().y() - m_look.tile / 2.0, m_look.tile, m_look.tile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(m_accent, m_look.tileTint));
    painter.drawRoundedRect(tile, 10, 10);
    if (m_look.lively) {
        painter.save();
        painter.translate(tile.center());
        // A finished turn is 360 degrees, so the icon rests upright. The saved painter state keeps
        // the label and arrow from turning too.
        painter.rotate(360 * m_turn->value());
        paintIcon(painter, m_icon, QRectF(-10, -10, 20, 20), m_accent, true);
        painter.restore();
    } else {
        paintIcon(painter, m_icon, tile.adjusted(8, 8, -8, -8), m_accent, true);
    }
    painter.setPen(m_accent);
    painter.setFont(AppFonts::poppins(14, 600));
    painter.drawText(box.adjusted(tile.right() - box.left() + 12, 0, -40, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    // The sine is 0 at both ends of a loop, so the arrow swings 2 pixels either way without a jump
    // between loops.
    const double phase = m_nudge && m_nudge->state() == QAbstractAnimation::Running
                             ? std::sin(m_nudge->currentValue().toDouble() * 2 * std::numbers::pi)
                             : 0.0;
    paintIcon(painter, AppIcon::ArrowForward,
              QRectF(box.right() - 30 + 3 * hover + 2 * phase, box.center().y() - 8, 16, 16), m_accent, true);
}
