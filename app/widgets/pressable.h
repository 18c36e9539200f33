#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class AnimatedValue;
class AnimationClock;
class TapTracker;
class TransformEffect;

// Shrinks its child while pressed, about the child's centre; a completed tap calls onTap and a
// long press onLongPress. The whole rectangle takes the press, transparent parts included.
class PressableScale : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultPressedScale = 0.95;
    static constexpr int kDefaultDurationMs = 90;

    explicit PressableScale(QWidget *child, QWidget *parent = nullptr,
                            double pressedScale = kDefaultPressedScale, int duration = kDefaultDurationMs);

    std::function<void()> onTap;
    std::function<void()> onLongPress;

    QWidget *child() const { return m_child; }
    double pressedScale() const { return m_pressedScale; }
    // What the child is drawn at now.
    double currentScale() const;
    double pressClock() const;

protected:
    virtual void refresh();
    QWidget *m_child;
    TransformEffect *m_effect = nullptr;
    AnimationClock *m_press = nullptr;
    TapTracker *m_taps = nullptr;
    double m_pressedScale;
};

// A press wrapper that also lifts its child 2 px while the mouse is over it.
class AnimatedTapCard : public PressableScale {
    Q_OBJECT
public:
    static constexpr double kDefaultPressedScale = 0.97;
    static constexpr int kDefaultDurationMs = 100;
    static constexpr double kLift = 2;
    static constexpr int kLiftMs = 160;

    explicit AnimatedTapCard(QWidget *child, QWidget *parent = nullptr,
                             double pressedScale = kDefaultPressedScale, int duration = kDefaultDurationMs);

    bool isHovered() const { return m_hovered; }
    double currentLift() const;

protected:
    void refresh() override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    AnimatedValue *m_lift = nullptr;
    bool m_hovered = false;
};

// Grows a little under the mouse; a tap plays a zoom-and-fade and only then calls onTap, after
// which the card runs back. A tap during a zoom takes the earlier tap's place.
class ZoomInCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kZoomMs = 170;
    static constexpr double kZoomOpacity = 0.55;

    ZoomInCard(QWidget *child, double hoverScale, double zoomScale, QWidget *parent = nullptr);

    std::function<void()> onTap;

    QWidget *child() const { return m_child; }
    bool isHovered() const { return m_hovered; }
    double currentScale() const;
    double currentOpacity() const;
    double zoomClock() const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refresh();

    QWidget *m_child;
    TransformEffect *m_effect = nullptr;
    AnimationClock *m_zoom = nullptr;
    TapTracker *m_taps = nullptr;
    double m_hoverScale;
    double m_zoomScale;
    bool m_hovered = false;
};
