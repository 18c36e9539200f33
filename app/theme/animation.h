#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>

#include <functional>

// The one way widgets animate: a value from one end to the other over a duration and a curve,
// with an update callback per step. The animation belongs to `owner` and ends with it.
QVariantAnimation *animate(QObject *owner, const QVariant &from, const QVariant &to, int milliseconds,
                           const QEasingCurve &curve, std::function<void(const QVariant &)> update,
                           std::function<void()> finished = {});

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
