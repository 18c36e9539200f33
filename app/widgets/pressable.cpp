/*
 * Wraps a child widget and answers presses, taps and hovering by transforming the wrapper. Input
 * starts or reverses a clock or an animated value, whose callback runs refresh(), and refresh()
 * turns the current values into scale, lift or opacity on the transform effect. The pressable
 * cards report a tap as it comes, while the zooming card holds it back until its zoom has
 * completed.
 */
#include "widgets/pressable.h"

#include "theme/animation.h"
#include "widgets/tap_tracker.h"
#include "widgets/transform_effect.h"

#include <QVBoxLayout>

namespace {

// Adding the child to the layout makes the wrapper its parent and so its owner; zero margins let
// it fill the wrapper.
void adopt(QWidget *wrapper, QWidget *child)
{
    auto *layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

} // namespace

PressableScale::PressableScale(QWidget *child, QWidget *parent, double pressedScale, int duration)
    : QWidget(parent), m_child(child), m_pressedScale(pressedScale)
{
    adopt(this, child);
    m_effect = transformOf(this);
    m_press = new AnimationClock(duration, this, [this] { refresh(); });
    m_taps = new TapTracker(this);
    m_taps->onDown = [this] { m_press->forward(); };
    m_taps->onUp = [this] { m_press->reverse(); };
    // The callback is looked up at the time of the tap, so it can be set or changed after
    // construction.
    m_taps->onTap = [this] {
        if (onTap)
            onTap();
    };
    m_taps->onLongPress = [this] {
        if (onLongPress)
            onLongPress();
    };
}

double PressableScale::pressClock() const
{
    return m_press->value();
}

double PressableScale::currentScale() const
{
    return m_effect->scale();
}

// At rest the scale is 1. With a pressed scale of 0.9, an eased progress of 0.5 gives 0.95.
void PressableScale::refresh()
{
    m_effect->setScale(lerp(1, m_pressedScale, Curves::easeInOut().valueForProgress(m_press->value())));
}

AnimatedTapCard::AnimatedTapCard(QWidget *child, QWidget *parent, double pressedScale, int duration)
    : PressableScale(child, parent, pressedScale, duration)
{
    setCursor(Qt::PointingHandCursor);
    m_lift = new AnimatedValue(0, kLiftMs, Curves::easeOut(), this, [this] { refresh(); });
}

double AnimatedTapCard::currentLift() const
{
    // Up is negative y, so a translation of -3 reads as a lift of 3.
    return -m_effect->translation().y();
}

void AnimatedTapCard::refresh()
{
    PressableScale::refresh();
    // Covers a refresh() that comes before the constructor has stored m_lift.
    if (m_lift)
        m_effect->setTranslation(QPointF(0, -m_lift->value()));
}

void AnimatedTapCard::enterEvent(QEnterEvent *event)
{
    PressableScale::enterEvent(event);
    m_hovered = true;
    m_lift->animateTo(kLift);
}

void AnimatedTapCard::leaveEvent(QEvent *event)
{
    PressableScale::leaveEvent(event);
    m_hovered = false;
    m_lift->animateTo(0);
}

ZoomInCard::ZoomInCard(QWidget *child, double hoverScale, double zoomScale, QWidget *parent)
    : QWidget(parent), m_child(child), m_hoverScale(hoverScale), m_zoomScale(zoomScale)
{
    adopt(this, child);
    setCursor(Qt::PointingHandCursor);
    m_effect = transformOf(this);
    m_zoom = new AnimationClock(kZoomMs, this, [this] { refresh(); });
    m_taps = new TapTracker(this);
    // No press look: everything waits for the completed tap.
    m_taps->onTap = [this] { m_zoom->forward(); };
    connect(m_zoom, &AnimationClock::completed, this, [this] {
        QPointer<ZoomInCard> self(this);
        if (onTap)
            onTap();
        // The tap may have replaced the screen and with it this card.
        if (self)
            m_zoom->reverse();
    });
}

double ZoomInCard::zoomClock() const
{
    return m_zoom->value();
}

double ZoomInCard::currentScale() const
{
    return m_effect->scale();
}

double ZoomInCard::currentOpacity() const
{
    return m_effect->opacity();
}

// The hover scale counts only while the clock stands at 0. Once it moves, the scale runs from 1 to
// m_zoomScale, hovered or not: with 1.2 and an eased progress of 0.5 it is 1.1.
void ZoomInCard::refresh()
{
    const double t = m_zoom->value();
    if (t == 0) {
        m_effect->setScale(m_hovered ? m_hoverScale : 1);
        m_effect->setOpacity(1);
        return;
    }
    const double eased = Curves::easeIn().valueForProgress(t);
    m_effect->setScale(lerp(1, m_zoomScale, eased));
    m_effect->setOpacity(lerp(1, kZoomOpacity, eased));
}

void ZoomInCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    // Hovering has no clock here, so the look must be refreshed by hand and changes at once.
    // During a zoom only the flag matters, and it shows when the clock is back at 0.
    refresh();
}

void ZoomInCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    refresh();
}
