#include "utils/hold_probe.h"

#include "widgets/navigator.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace hold_probe {
namespace {

std::atomic<int> answered{0};

// The monotonic clock in milliseconds (CLOCK_MONOTONIC on Linux), so the lines line up with the
// UI driver's notes and a benchmark's own clock.
qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#ifdef Q_OS_LINUX
// How long a thread has been ready to run but waiting for a core, from the kernel's schedstat
// ("<on cpu ns> <waiting ns> <slices>"). A loaded machine keeps the UI thread waiting so; that
// wait is the machine's, not a hold of ours, so it is taken off a hold's length.
qint64 readyWaitMs(const char *statPath)
{
    QFile stat(QString::fromLatin1(statPath));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() / 1000000 : 0;
}
#endif

// The class of the page on top of the deepest navigator that shows one.
QByteArray topPageClass(QWidget *view)
{
    if (!view)
        return QByteArrayLiteral("none");
    QWidget *top = nullptr;
    for (Navigator *navigator : view->findChildren<Navigator *>()) {
        if (navigator->isVisible() && navigator->top())
            top = navigator->top();
    }
    return top ? QByteArray(top->metaObject()->className()) : QByteArrayLiteral("none");
}

// Lives on the UI thread; its watchdog thread posts the pings to it and writes the holds.
class Probe : public QObject {
public:
    Probe(QWidget *view, const QString &path) : QObject(view), m_view(view), m_file(path)
    {
        answered = 0;
#ifdef Q_OS_LINUX
        m_uiStatPath = "/proc/self/task/" + QByteArray::number(qint64(gettid())) + "/schedstat";
#endif
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return;
        m_thread = std::thread([this] { watch(); });
    }

    ~Probe() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            const qint64 sent = monotonicMs();
            const qint64 readyAtSend = uiReadyWaitMs();
            m_waiting = true;
            QMetaObject::invokeMethod(
                this, [this, sent, readyAtSend] { answer(sent, readyAtSend); }, Qt::QueuedConnection);
            // Waits for the answer however long it takes; that wait is the hold.
            m_wake.wait(lock, [this] { return m_stopping || !m_waiting; });
            while (!m_holds.isEmpty()) {
                m_file.write(m_holds.takeFirst());
                m_file.flush();
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(kPingMs), [this] { return m_stopping; });
        }
    }

    // On the UI thread.
    void answer(qint64 sent, qint64 readyAtSend)
    {
        const qint64 length = monotonicMs() - sent - (uiReadyWaitMs() - readyAtSend);
        ++answered;
        QByteArray line;
        if (length > kHoldMs)
            line = "hold start=" + QByteArray::number(sent) + " length=" + QByteArray::number(length) +
                   " page=" + topPageClass(m_view) + '\n';
        {
            const std::lock_guard lock(m_mutex);
            if (!line.isEmpty())
                m_holds << line;
            m_waiting = false;
        }
        m_wake.notify_all();
    }

    qint64 uiReadyWaitMs() const
    {
#ifdef Q_OS_LINUX
        return readyWaitMs(m_uiStatPath.constData());
#else
        return 0;
#endif
    }

    QByteArray m_uiStatPath;
    QPointer<QWidget> m_view;
    QFile m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QByteArrayList m_holds;
    bool m_waiting = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace

void startFromEnvironment(QWidget *view)
{
    const QString path = qEnvironmentVariable("TOVREL_HOLD_LOG");
    if (path.isEmpty() || !view)
        return;
    start(view, path);
}

void start(QWidget *view, const QString &path)
{
    new Probe(view, path);
}

int answeredPings()
{
    return answered;
}

} // namespace hold_probe
