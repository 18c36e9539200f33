/*
 * Turns one widget's mouse events into down, up, tap and long-press callbacks through an event
 * filter. Every way a press can finish goes through end(), which resets the state before calling
 * out.
 */
#include "widgets/tap_tracker.h"
#include "widgets/accessible_controls.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cmath>

TapTracker::TapTracker(QWidget *widget) : QObject(widget), m_widget(widget)
{
    // What takes taps takes a screen reader's press too.
    accessible::markPressable(widget);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (!m_pressed || !onLongPress)
            return;
        // Ends the press first, so the button release that follows the hold finds no press and
        // gives no tap.
        end(false);
        onLongPress();
    });
    widget->installEventFilter(this);
}

// The state is cleared before the callbacks run, so one that hides the widget does not end the
// press a second time. onUp comes before onTap and runs for taps as well.
void TapTracker::end(bool tapped)
{
    m_pressed = false;
    m_longPress->stop();
    if (onUp)
        onUp();
    if (tapped && onTap)
        onTap();
}

bool TapTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        m_origin = mouse->position();
        if (onLongPress)
            m_longPress->start();
        if (onDown)
            onDown();
        event->accept();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressed)
            return false;
        const QPointF moved = mouse->position() - m_origin;
        // A move of (12, 12) is about 17 px and keeps the press; (15, 12) is about 19 and cancels
        // it.
        if (!m_widget->rect().contains(mouse->position().toPoint()) ||
            std::hypot(moved.x(), moved.y()) > kTouchSlop)
            end(false);
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressed || mouse->button() != Qt::LeftButton)
            return false;
        event->accept();
        // A release outside the widget still ends the press, but without a tap.
        end(m_widget->rect().contains(mouse->position().toPoint()));
        return true;
    }
    case QEvent::Wheel:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::UngrabMouse:
        // A scroll takes the gesture over; the wheel still goes on to the list.
        if (m_pressed)
            end(false);
        return false;
    default:
        return false;
    }
}
