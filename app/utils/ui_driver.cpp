#include "utils/ui_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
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

QWidget *visibleWidget(const QString &name)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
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
        const QString step = m_steps.constFirst();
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
        QWidget *widget = visibleWidget(name);
        if (!widget || !widget->isEnabled())
            return false;
        if (verb == QLatin1String("wait")) {
            note(QStringLiteral("shown ") + name);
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
        note(QStringLiteral("unknown ") + verb);
        return true;
    }

    QStringList m_steps;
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
