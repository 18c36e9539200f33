/*
 * Turns a held left button, a right click or the Menu key on one widget into the triggered signal,
 * by filtering that widget's events. A left press starts a single-shot timer; a release, a move
 * outside the widget, a leave or a hide stops it. When the timer runs out first, m_fired makes the
 * filter swallow the release that follows.
 */
#include "widgets/long_press.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

LongPress::LongPress(QWidget *target) : QObject(target), m_target(target)
{
    m_hold = new QTimer(this);
    m_hold->setSingleShot(true);
    m_hold->setInterval(kHoldMs);
    connect(m_hold, &QTimer::timeout, this, [this] {
        m_fired = true;
        emit triggered();
    });
    target->installEventFilter(this);
}

bool LongPress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            emit triggered();
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            // Cleared on each left press, so a hold whose release never arrived cannot swallow the
            // release of a later click.
            m_fired = false;
            m_hold->start();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_hold->stop();
        if (m_fired) {
            // The hold already acted; the release must not count as a tap.
            m_fired = false;
            return true;
        }
        break;
    case QEvent::MouseMove:
        // Small movements inside the widget do not end the hold; only leaving its rectangle does.
        if (!m_target->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
            m_hold->stop();
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        m_hold->stop();
        break;
    case QEvent::ContextMenu:
        return true; // the right click was handled on press
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Menu) {
            emit triggered();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
