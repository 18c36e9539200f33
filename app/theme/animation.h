#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>

#include <functional>

// The value a fraction t of the way from one value to another.
inline double lerp(double from, double to, double t)
{
    return from + (to - from) * t;
}

// The one switch for animations. Off (tests, picture runs), every animation ends at once at its end
// value and repeating clocks stand still at their start.
void setAnimationsEnabled(bool enabled);
bool animationsEnabled();

// The curves the controls name, with the control points of their usual definitions.
namespace Curves {
QEasingCurve easeIn();
QEasingCurve easeOut();
QEasingCurve easeInOut();
QEasingCurve easeOutBack();
QEasingCurve elasticOut();
} // namespace Curves

// The one way widgets animate: a value from one end to the other over a duration and a curve,
// with an update callback per step. The animation belongs to `owner` and ends with it.
QVariantAnimation *animate(QObject *owner, const QVariant &from, const QVariant &to, int milliseconds,
                           const QEasingCurve &curve, std::function<void(const QVariant &)> update,
                           std::function<void()> finished = {});

class QWidget;
// Opens `part` to its natural height or closes it to nothing over the duration, then shows or
// hides it. A run still going in `running` is taken over from where it is.
void growOpen(QWidget *part, bool open, int milliseconds, const QEasingCurve &curve,
              QPointer<QVariantAnimation> &running);

// A number that eases towards the last target it was given, starting from wherever it is, so a
// change of mind half-way never jumps.
class AnimatedValue : public QObject {
    Q_OBJECT
public:
    AnimatedValue(double initial, int milliseconds, QEasingCurve curve, QObject *parent,
                  std::function<void()> onChange);

    double value() const { return m_value; }
    double target() const { return m_target; }
    void animateTo(double target);
    void jumpTo(double value);
    bool isRunning() const { return m_running; }

private:
    double m_value;
    double m_target;
    int m_milliseconds;
    QEasingCurve m_curve;
    std::function<void()> m_onChange;
    QPointer<QVariantAnimation> m_animation;
    bool m_running = false;
};

// A clock that runs from 0 to 1 over and over until its owner goes or it is stopped.
QVariantAnimation *animateLoop(QObject *owner, int milliseconds, std::function<void(double)> update);

// A controller from 0 to 1: runs forward or back from wherever it stands at the speed of one full
// run per `milliseconds`, restarts, or repeats. Linear; users put their curves over `value()`.
class AnimationClock : public QObject {
    Q_OBJECT
public:
    AnimationClock(int milliseconds, QObject *parent, std::function<void()> onTick);

    double value() const { return m_value; }
    bool isRunning() const { return m_animation != nullptr; }
    int duration() const { return m_milliseconds; }

    void forward();
    void reverse();
    // From 0 forward, whatever it was doing.
    void restart();
    // 0 to 1 over and over; with `pingPong` back to 0 again on every second run.
    void repeat(bool pingPong = false);
    void stop();
    // Stands still at `value`.
    void jumpTo(double value);

signals:
    // The forward run reached 1.
    void completed();
    // The run back reached 0.
    void dismissed();

private:
    void runTo(double target);
    void set(double value);

    int m_milliseconds;
    std::function<void()> m_onTick;
    double m_value = 0;
    QPointer<QVariantAnimation> m_animation;
};
