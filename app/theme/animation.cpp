#include "theme/animation.h"

QVariantAnimation *animate(QObject *owner, const QVariant &from, const QVariant &to, int milliseconds,
                           const QEasingCurve &curve, std::function<void(const QVariant &)> update,
                           std::function<void()> finished)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(milliseconds);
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
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}
