// The application module's entry: the engine runs it once its view exists.
#include "root/app_main.h"

#include "tovrel_engine.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace {

// For the start-up benchmark: writes the monotonic clock, in nanoseconds, to the file named by
// TOVREL_FIRST_FRAME_FILE once the shown window has painted a frame with the sign-in screen in it,
// or the main screen when a stored session starts there (the hold benchmark's start with a cache).
// Hidden renders (the engine's frame before it shows the window) do not count.
class FirstFrameProbe : public QObject {
public:
    FirstFrameProbe(QWidget *view, QString path) : QObject(view), m_view(view), m_path(std::move(path)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done && m_view->isVisible() && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_view && firstScreenShown()) {
            m_done = true;
            // After the paint the frame is flushed to the window; stamp it then.
            QTimer::singleShot(0, this, [this] { stamp(); });
        }
        return false;
    }

private:
    bool firstScreenShown() const
    {
        const auto children = m_view->findChildren<QWidget *>();
        for (const QWidget *child : children) {
            const char *name = child->metaObject()->className();
            if (child->isVisible() && (qstrcmp(name, "LoginScreen") == 0 || qstrcmp(name, "MainScreen") == 0))
                return true;
        }
        return false;
    }

    void stamp()
    {
        // The monotonic clock (CLOCK_MONOTONIC on Linux), on every platform.
        const qint64 nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count();
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(nanoseconds) + '\n');
        qApp->removeEventFilter(this);
    }

    QWidget *m_view;
    QString m_path;
    bool m_done = false;
};

} // namespace

extern "C" TOVREL_MODULE_EXPORT int tovrel_module_main(TovrelEngineRef engine, int argc, const char **argv)
{
    (void)argc;
    (void)argv; // the module takes no arguments of its own
    // The view itself, not its native window (an HWND on Windows).
    auto *view = reinterpret_cast<QWidget *>(TovrelEngineGetView(engine));
    if (!view)
        return 1;
    const QString probeFile = qEnvironmentVariable("TOVREL_FIRST_FRAME_FILE");
    if (!probeFile.isEmpty())
        qApp->installEventFilter(new FirstFrameProbe(view, probeFile));
    return runApplication(engine, view);
}
