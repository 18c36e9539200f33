#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

class QTimer;
class QWidget;

// The tap gesture of the pressable controls, fed with the mouse events of one widget: a press
// starts it, a release inside completes it, and moving off the widget or further than a touch
// slop, a wheel turn or a long press cancels it.
class TapTracker : public QObject {
    Q_OBJECT
public:
    // How far a press may wander before it becomes a drag or a scroll, and how long a hold is a
    // long press.
    static constexpr double kTouchSlop = 18;
    static constexpr int kLongPressMs = 500;

    explicit TapTracker(QWidget *widget);

    std::function<void()> onDown;
    // The press ended without a tap (released, dragged off or taken over); the look goes back.
    std::function<void()> onUp;
    std::function<void()> onTap;
    // Only a tracker with a long-press callback recognises long presses.
    std::function<void()> onLongPress;

    bool isPressed() const { return m_pressed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void end(bool tapped);

    QWidget *m_widget;
    QTimer *m_longPress = nullptr;
    QPointF m_origin;
    bool m_pressed = false;
};
