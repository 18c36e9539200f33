#include "utils/ui_driver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace ui_driver {
namespace {

constexpr int kPollMs = 100;
constexpr qint64 kStepTimeoutMs = 90000;
// How much taller than the typeface's line a line with emoji may be.
constexpr double kLineSlack = 1.5;
// Longer than any long press the kit waits for.
constexpr int kHoldMs = 900;

void note(const QString &line)
{
    QFile log(qEnvironmentVariable("TOVREL_UI_LOG"));
    if (log.fileName().isEmpty() || !log.open(QIODevice::Append | QIODevice::Text))
        return;
    // A benchmark lines the steps up with the hold probe's lines by the monotonic clock.
    static const bool timed = qEnvironmentVariableIsSet("TOVREL_UI_TIMES");
    QByteArray stamp;
    if (timed)
        stamp = QByteArray::number(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count()) +
                ' ';
    log.write(stamp + line.toUtf8() + '\n');
}

// The first visible widget of that name; with `accessible` set, the one a screen reader calls so
// (cards and rows of a list share one object name).
QWidget *visibleWidget(const QString &name, const QString &accessible = {})
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == name && widget->isVisible() &&
            (accessible.isEmpty() || widget->accessibleName() == accessible))
            return widget;
    }
    return nullptr;
}

// The resident memory of this process in kB, as /proc/self/status gives it; -1 where there is none.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void sendMouse(QWidget *widget, QEvent::Type type)
{
    const QPointF at = QRectF(widget->rect()).center();
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses a control as a screen reader does, which the kit delivers as a click in its middle.
bool press(QWidget *widget)
{
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->click();
        return true;
    }
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    QAccessibleActionInterface *actions = face ? face->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

class Driver : public QObject {
public:
    Driver(QWidget *view, QStringList steps) : QObject(view), m_steps(std::move(steps))
    {
        m_timer.setInterval(kPollMs);
        connect(&m_timer, &QTimer::timeout, this, &Driver::poll);
        m_timer.start();
        m_clock.start();
    }

private:
    void poll()
    {
        if (m_steps.isEmpty()) {
            m_timer.stop();
            return;
        }
        if (m_pauseUntil > 0) {
            if (m_clock.elapsed() < m_pauseUntil)
                return;
            m_pauseUntil = 0;
            m_steps.removeFirst();
            m_clock.restart();
            return;
        }
        const QString step = m_steps.constFirst();
        if (step.section(QLatin1Char(' '), 0, 0) == QLatin1String("pause")) {
            // A pause is not a step that can time out: the window runs on meanwhile.
            m_pauseUntil = qMax<qint64>(1, step.section(QLatin1Char(' '), 1, 1).toLongLong());
            m_clock.restart();
            note(QStringLiteral("paused ") + QString::number(m_pauseUntil));
            return;
        }
        if (tryStep(step)) {
            m_steps.removeFirst();
            m_clock.restart();
        } else if (m_clock.elapsed() > kStepTimeoutMs) {
            note(QStringLiteral("failed ") + step.section(QLatin1Char(' '), 0, 1));
            m_steps.clear();
        }
    }

    // True when the step is done; false to try again at the next poll.
    static bool tryStep(const QString &step)
    {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString name = step.section(QLatin1Char(' '), 1, 1);
        if (verb == QLatin1String("done")) {
            note(QStringLiteral("done"));
            return true;
        }
        if (verb == QLatin1String("memory")) {
            note(QStringLiteral("memory ") + QString::number(residentKb()));
            return true;
        }
        const bool pressing = verb == QLatin1String("press") || verb == QLatin1String("hold");
        QWidget *widget = visibleWidget(name, pressing ? step.section(QLatin1Char(' '), 2) : QString());
        if (!widget || !widget->isEnabled())
            return false;
        if (verb == QLatin1String("wait")) {
            note(QStringLiteral("shown ") + name);
            return true;
        }
        if (verb == QLatin1String("settled")) {
            // A page's loads and queued rebuilds are over: acting sooner races a rebuild that
            // replaces the control under the pointer.
            if (widget->property("settling").toBool())
                return false;
            note(QStringLiteral("settled ") + name);
            return true;
        }
        if (verb == QLatin1String("type")) {
            auto *edit = qobject_cast<QLineEdit *>(widget);
            if (!edit)
                edit = widget->findChild<QLineEdit *>();
            if (!edit)
                return false;
            edit->setFocus(Qt::OtherFocusReason);
            edit->clear();
            edit->insert(step.section(QLatin1Char(' '), 2)); // the text is never noted
            note(QStringLiteral("typed ") + name);
            return true;
        }
        if (verb == QLatin1String("fits")) {
            // A label's line, emoji included, is no taller than its typeface's own line: colour
            // emoji drawn at a bitmap strike's size would make it several times taller.
            auto *label = qobject_cast<QLabel *>(widget);
            if (!label)
                return false;
            const int line = QFontMetrics(label->font()).lineSpacing();
            const int height = label->sizeHint().height();
            note(height <= line * kLineSlack
                     ? QStringLiteral("fits ") + name
                     : QStringLiteral("too tall %1 %2 %3").arg(name).arg(height).arg(line));
            return true;
        }
        if (verb == QLatin1String("click")) {
            auto *button = qobject_cast<QAbstractButton *>(widget);
            if (!button)
                return false;
            button->click();
            note(QStringLiteral("clicked ") + name);
            return true;
        }
        if (verb == QLatin1String("press")) {
            if (!press(widget))
                return false;
            note(QStringLiteral("pressed ") + name);
            return true;
        }
        if (verb == QLatin1String("hold")) {
            // A long press: the button stays down past the kit's long-press time.
            sendMouse(widget, QEvent::MouseButtonPress);
            QTimer::singleShot(kHoldMs, widget, [target = QPointer<QWidget>(widget)] {
                if (target)
                    sendMouse(target, QEvent::MouseButtonRelease);
            });
            note(QStringLiteral("held ") + name);
            return true;
        }
        note(QStringLiteral("unknown ") + verb);
        return true;
    }

    QStringList m_steps;
    qint64 m_pauseUntil = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace

void startFromEnvironment(QWidget *view)
{
    const QString steps = qEnvironmentVariable("TOVREL_UI_STEPS");
    if (steps.trimmed().isEmpty() || !view)
        return;
    QStringList list;
    for (const QString &step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list << step.trimmed();
    new Driver(view, list);
}

} // namespace ui_driver
