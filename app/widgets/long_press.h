#pragma once

#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

// The desktop's long press on a widget: holding the left button about half a second, a right
// click, or the Menu key while it has focus. A press that became a long press does not click.
class LongPress : public QObject {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 500;

    explicit LongPress(QWidget *target);

signals:
    void triggered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_target;
    QTimer *m_hold = nullptr;
    bool m_fired = false;
};
