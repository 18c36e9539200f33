#pragma once

#include "async/awaiters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QNetworkReply>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>

// A test checks that something did NOT happen only once the program has visibly handled the
// stimulus: the events it posted ran and every request it sent was answered.

// Runs the events already posted, deferred deletions and due timers included.
inline void drainEvents()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Waits for a condition, up to a bound, by running events as they come. QTest::qWaitFor sleeps
// 10 ms between looks and gives up after five seconds by default: a streamed upload, which asks
// the UI thread for each chunk, then crawls, and a loaded machine outlasts the bound.
template <typename Predicate> bool waitFor(Predicate done, int timeoutMs = 20000)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes the wait to look again when nothing else happens.
    QTimer tick;
    tick.start(10);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Waits until no request of the client (an ApiService) is in flight and no worker job runs, then
// runs what the replies and results set off. The fake backend records a request before it answers,
// so its record is complete then.
inline bool networkIdle(const QObject &client, int timeoutMs = 20000)
{
    const auto idle = [&client] {
        drainEvents();
        for (const QNetworkReply *reply : client.findChildren<QNetworkReply *>())
            if (!reply->isFinished())
                return false;
        return async::detail::workerPool().waitForDone(0);
    };
    const bool done = waitFor(idle, timeoutMs);
    drainEvents();
    return done;
}

// Holds a fake backend's reply until the test opens it, so a race runs in the order the test
// sets. The handler's thread gives up after a bound, so a failed test still ends.
class ReplyGate {
public:
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }
    bool wait(int timeoutMs = 10000)
    {
        std::unique_lock lock(m_mutex);
        return m_opened.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};
