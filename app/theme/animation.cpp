/*
 * Runs timed values for the widgets on top of QVariantAnimation. animate() makes a single run that
 * growOpen(), AnimatedValue and AnimationClock build on; animateLoop() makes the endless one
 * behind AnimationClock::repeat(). Runs delete themselves once stopped, so their holders keep them
 * in a QPointer. With animations off, a single run calls its callbacks before animate() returns,
 * so callers must have their state ready before the call.
 */
#include "theme/animation.h"

#include <QWidget>

#include <cmath>

namespace {
// Read when a run is made; switching it leaves runs already going as they are.
bool g_enabled = true;

// The curve starts at (0, 0) by itself; the last point given is its end.
QEasingCurve cubic(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}
} // namespace

void setAnimationsEnabled(bool enabled)
{
    g_enabled = enabled;
}

bool animationsEnabled()
{
    return g_enabled;
}

namespace Curves {
QEasingCurve easeIn()
{
    return cubic(0.42, 0, 1, 1);
}
QEasingCurve easeOut()
{
    return cubic(0, 0, 0.58, 1);
}
QEasingCurve easeInOut()
{
    return cubic(0.42, 0, 0.58, 1);
}
// The second control point lies above 1, so values pass the end before settling there; an update
// callback must cope with that.
QEasingCurve easeOutBack()
{
    return cubic(0.175, 0.885, 0.32, 1.275);
}
QEasingCurve elasticOut()
{
    QEasingCurve curve(QEasingCurve::OutElastic);
    curve.setAmplitude(1);
    curve.setPeriod(0.4);
    return curve;
}
} // namespace Curves

QVariantAnimation *animate(QObject *owner, const QVariant &from, const QVariant &to, int milliseconds,
                           const QEasingCurve &curve, std::function<void(const QVariant &)> update,
                           std::function<void()> finished)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // Off, a run of no length ends inside start(), at its end value.
    animation->setDuration(g_enabled ? milliseconds : 0);
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [update = std::move(update)](const QVariant &value) {
                         if (update)
                             update(value);
                     });
    if (finished)
        QObject::connect(animation, &QVariantAnimation::finished, animation, std::move(finished));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void growOpen(QWidget *part, bool open, int milliseconds, const QEasingCurve &curve,
              QPointer<QVariantAnimation> &running)
{
    if (running)
        running->stop();
    // A part stopped at 30 of 80 pixels while closing reopens from 30. The height limit is set
    // before show(), so a hidden part does not flash up at full height.
    const int from = part->isVisible() ? part->height() : 0;
    const int to = open ? part->sizeHint().height() : 0;
    part->setMaximumHeight(from);
    part->show();
    QPointer<QWidget> guard(part);
    running = animate(
        part, from, to, milliseconds, curve,
        [guard](const QVariant &value) {
            if (guard)
                guard->setMaximumHeight(value.toInt());
        },
        [guard, open] {
            if (!guard)
                return;
            // Lifts the limit again, so that an open part can grow with its content later.
            guard->setMaximumHeight(QWIDGETSIZE_MAX);
            guard->setVisible(open);
        });
}

AnimatedValue::AnimatedValue(double initial, int milliseconds, QEasingCurve curve, QObject *parent,
                             std::function<void()> onChange)
    : QObject(parent), m_value(initial), m_target(initial), m_milliseconds(milliseconds),
      m_curve(std::move(curve)), m_onChange(std::move(onChange))
{
}

void AnimatedValue::animateTo(double target)
{
    if (target == m_target && (m_running || m_value == target))
        return;
    m_target = target;
    if (m_animation)
        m_animation->stop();
    // Set before animate(): with animations off the finished handler clears it inside that call,
    // and setting it afterwards would leave it true for good.
    m_running = true;
    m_animation = animate(
        this, m_value, target, m_milliseconds, m_curve,
        [this](const QVariant &value) {
            m_value = value.toDouble();
            if (m_onChange)
                m_onChange();
        },
        [this] {
            m_running = false;
            // Lands on the exact target, which the equality test at the top of animateTo() relies
            // on.
            m_value = m_target;
            if (m_onChange)
                m_onChange();
        });
}

void AnimatedValue::jumpTo(double value)
{
    if (m_animation)
        m_animation->stop();
    m_running = false;
    m_target = value;
    m_value = value;
    // Called even when the value is unchanged: ThemeScope jumps from 1 to 1 for a theme change
    // without animation and applies the new colours from this callback.
    if (m_onChange)
        m_onChange();
}

QVariantAnimation *animateLoop(QObject *owner, int milliseconds, std::function<void(double)> update)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(milliseconds);
    animation->setLoopCount(-1);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [update = std::move(update)](const QVariant &value) {
                         if (update)
                             update(value.toDouble());
                     });
    // With animations off the loop is returned unstarted and `update` is not called.
    if (g_enabled)
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

AnimationClock::AnimationClock(int milliseconds, QObject *parent, std::function<void()> onTick)
    : QObject(parent), m_milliseconds(milliseconds), m_onTick(std::move(onTick))
{
}

void AnimationClock::set(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    if (m_onTick)
        m_onTick();
}

// The value stays where it stood, so a later forward() or reverse() goes on from there.
void AnimationClock::stop()
{
    if (QVariantAnimation *running = m_animation.data()) {
        m_animation = nullptr;
        running->disconnect(this);
        running->stop();
    }
}

void AnimationClock::jumpTo(double value)
{
    stop();
    set(value);
}

void AnimationClock::runTo(double target)
{
    stop();
    // Only the remaining distance is timed: a 400 ms clock at 0.25 takes 300 ms to reach 1 and 100
    // ms to reach 0.
    const int span = static_cast<int>(std::lround(std::abs(target - m_value) * m_milliseconds));
    const auto arrive = [this, target] {
        set(target);
        if (target >= 1)
            emit completed();
        else
            emit dismissed();
    };
    if (span == 0)
        return arrive();
    // Kept in a local first, because a run that ends inside animate() has already emitted its
    // signal, and a slot may have put another run into m_animation.
    QPointer<QVariantAnimation> started;
    started = animate(
        this, m_value, target, span, QEasingCurve::Linear,
        [this](const QVariant &value) { set(value.toDouble()); },
        [this, arrive] {
            m_animation = nullptr;
            arrive();
        });
    // A run that is still going is the clock's current one; one that ended inside start() is not.
    if (started && started->state() == QAbstractAnimation::Running)
        m_animation = started;
}

void AnimationClock::forward()
{
    runTo(1);
}

void AnimationClock::reverse()
{
    runTo(0);
}

void AnimationClock::restart()
{
    stop();
    set(0);
    runTo(1);
}

// With a length of 300 ms, ping-pong loops over 600 ms: phase 0.25 gives 0.5, phase 0.5 gives 1
// and phase 0.75 gives 0.5 again.
void AnimationClock::repeat(bool pingPong)
{
    stop();
    set(0);
    // Returns before m_animation is set, since isRunning() would take an unstarted loop for a
    // running one.
    if (!g_enabled)
        return;
    // A ping-pong run is one loop of two lengths: up the first half, down the second.
    m_animation =
        animateLoop(this, pingPong ? 2 * m_milliseconds : m_milliseconds, [this, pingPong](double phase) {
            set(pingPong ? (phase <= 0.5 ? 2 * phase : 2 - 2 * phase) : phase);
        });
}
