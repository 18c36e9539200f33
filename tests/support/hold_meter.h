#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <ctime>

// How long the event loop's thread is held, counted in the CPU time that thread spends between
// two ticks of a fast timer. The wall clock would count the time a loaded machine gives the
// thread no core at all, which is not a hold of ours; CPU time counts only the work the thread
// does while it does not return to the loop.
inline qint64 threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class LoopHoldMeter {
public:
    static constexpr int kPeriodMs = 2;

    LoopHoldMeter()
    {
        m_probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_probe, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_last = threadCpuMs();
        m_worst = 0;
        m_probe.start(kPeriodMs);
    }
    void stop()
    {
        tick();
        m_probe.stop();
    }
    // The longest stretch of work between two returns to the loop, in ms of the thread's CPU.
    qint64 worst() const { return m_worst; }

private:
    void tick()
    {
        const qint64 now = threadCpuMs();
        m_worst = std::max(m_worst, now - m_last);
        m_last = now;
    }

    QTimer m_probe;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

// Runs the loop until done() holds, up to a bound, and gives the longest hold meanwhile. The
// bound is wide: a 24 MiB reply read in the Debug build beside three other tests on two loaded
// cores took over a minute.
template <typename Done> qint64 longestHoldWhile(Done done, qint64 timeoutMs = 180000)
{
    LoopHoldMeter meter;
    meter.start();
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    meter.stop();
    return meter.worst();
}
