#pragma once

#include "async/task.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// What a coroutine of ours waits on besides another task: a Qt signal, a network reply, a delay.
// Each resumes its coroutine directly from the signal that ends the wait, once.
namespace async {

// Thrown at the co_await of a signal whose sender was destroyed before emitting it.
class SenderDestroyed : public std::runtime_error {
public:
    SenderDestroyed() : std::runtime_error("the sender of an awaited signal was destroyed") {}
};

namespace detail {

// The threads our background work runs on: fewer than the cores, so one is left to the event
// loop, and of a lower priority, so a busy machine still gives the window its turn at once.
inline QThreadPool &workerPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return true;
    }();
    (void)sized;
    return pool;
}

inline void lowerThisThread()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
#ifdef Q_OS_LINUX
    // A thread's nice value is its own on Linux; Qt's priorities leave normal threads alone there.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

template <typename Work> void startOnWorker(Work work)
{
    workerPool().start([work = std::move(work)]() mutable {
        lowerThisThread();
        work();
    });
}

// The first argument of a signal, or nothing. (A private signal, as QTimer::timeout, gives its
// private tag; callers ignore it.)
template <typename... Args> struct SignalValue {
    using type = void;
};
template <typename First, typename... Rest> struct SignalValue<First, Rest...> {
    using type = std::decay_t<First>;
};

template <typename Value> struct SignalWait {
    std::coroutine_handle<> waiter;
    QMetaObject::Connection emitted;
    QMetaObject::Connection destroyed;
    std::optional<std::conditional_t<std::is_void_v<Value>, bool, Value>> value;
    bool senderGone = false;

    void disconnect()
    {
        QObject::disconnect(emitted);
        QObject::disconnect(destroyed);
    }

    // Whichever comes first wins; the other connection is cut before the coroutine goes on.
    static void resume(const std::shared_ptr<SignalWait> &wait)
    {
        const std::shared_ptr<SignalWait> keep = wait;
        keep->disconnect();
        const std::coroutine_handle<> waiter = std::exchange(keep->waiter, nullptr);
        if (waiter)
            waiter.resume();
    }
};

template <typename Class, typename... Args> class SignalAwaiter {
public:
    using Value = typename SignalValue<Args...>::type;
    using Signal = void (Class::*)(Args...);

    SignalAwaiter(Class *sender, Signal signal)
        : m_sender(sender), m_signal(signal), m_wait(std::make_shared<SignalWait<Value>>())
    {
    }
    SignalAwaiter(SignalAwaiter &&) noexcept = default;
    SignalAwaiter(const SignalAwaiter &) = delete;
    SignalAwaiter &operator=(const SignalAwaiter &) = delete;
    ~SignalAwaiter()
    {
        if (m_wait)
            m_wait->disconnect();
    }

    // A sender already gone ends the wait at once, with the error.
    bool await_ready() const noexcept { return !m_sender; }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        std::shared_ptr<SignalWait<Value>> wait = m_wait;
        wait->waiter = waiter;
        wait->emitted = QObject::connect(m_sender.data(), m_signal, [wait](Args... args) {
            if (!wait->waiter)
                return;
            if constexpr (std::is_void_v<Value>)
                wait->value.emplace(true);
            else
                wait->value.emplace(firstOf(args...));
            SignalWait<Value>::resume(wait);
        });
        wait->destroyed = QObject::connect(m_sender.data(), &QObject::destroyed, [wait] {
            if (!wait->waiter)
                return;
            wait->senderGone = true;
            SignalWait<Value>::resume(wait);
        });
    }

    Value await_resume()
    {
        if (!m_wait->value)
            throw SenderDestroyed();
        if constexpr (!std::is_void_v<Value>)
            return std::move(*m_wait->value);
    }

private:
    template <typename First, typename... Rest>
    static const First &firstOf(const First &first, const Rest &...)
    {
        return first;
    }

    QPointer<Class> m_sender;
    Signal m_signal;
    std::shared_ptr<SignalWait<Value>> m_wait;
};

// Waits for a reply to finish, by any path (success, error, abort). A reply deleted before it
// finished (its manager went away) never resumes its waiters: their owner is being torn down then,
// and code after the wait would run into it.
class ReplyAwaiter {
public:
    explicit ReplyAwaiter(QNetworkReply *reply) : m_reply(reply) {}
    ReplyAwaiter(ReplyAwaiter &&other) noexcept
        : m_reply(other.m_reply), m_connection(std::exchange(other.m_connection, {}))
    {
    }
    ReplyAwaiter(const ReplyAwaiter &) = delete;
    ReplyAwaiter &operator=(const ReplyAwaiter &) = delete;
    ~ReplyAwaiter() { QObject::disconnect(m_connection); }

    bool await_ready() const noexcept { return !m_reply || m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_connection = QObject::connect(m_reply, &QNetworkReply::finished, [this, waiter] {
            QObject::disconnect(m_connection);
            waiter.resume();
        });
    }
    void await_resume() const noexcept {}

private:
    QNetworkReply *m_reply;
    QMetaObject::Connection m_connection;
};

// Runs a job on the worker pool and resumes its coroutine from the event loop of the
// thread that awaited, never from the worker: what follows the wait may touch widgets and stores.
// With a context object that is gone by then, the coroutine is never resumed, as a reply deleted
// with its manager: its owner is being torn down, and code after the wait would run into it.
template <typename Value> class WorkAwaiter {
public:
    WorkAwaiter(QObject *context, std::function<Value()> job)
        : m_context(context), m_hasContext(context != nullptr), m_job(std::move(job)),
          m_outcome(std::make_shared<Outcome>())
    {
    }
    WorkAwaiter(WorkAwaiter &&) noexcept = default;
    WorkAwaiter(const WorkAwaiter &) = delete;
    WorkAwaiter &operator=(const WorkAwaiter &) = delete;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        // Made in the awaiting thread, so the resumption is queued to that thread's loop.
        QObject *receiver = new QObject;
        startOnWorker([job = std::move(m_job), outcome = m_outcome, receiver, waiter, context = m_context,
                       hasContext = m_hasContext]() mutable {
            try {
                if constexpr (std::is_void_v<Value>) {
                    job();
                    outcome->value.emplace(true);
                } else {
                    outcome->value.emplace(job());
                }
            } catch (...) {
                outcome->error = std::current_exception();
            }
            // What the job captured is freed here, on the worker, not in the event loop.
            job = nullptr;
            QMetaObject::invokeMethod(
                receiver,
                [receiver, waiter, context, hasContext] {
                    receiver->deleteLater();
                    if (hasContext && !context)
                        return;
                    waiter.resume();
                },
                Qt::QueuedConnection);
        });
    }
    Value await_resume()
    {
        if (m_outcome->error)
            std::rethrow_exception(m_outcome->error);
        if constexpr (!std::is_void_v<Value>)
            return std::move(*m_outcome->value);
    }

private:
    struct Outcome {
        std::optional<std::conditional_t<std::is_void_v<Value>, bool, Value>> value;
        std::exception_ptr error;
    };
    QPointer<QObject> m_context;
    bool m_hasContext;
    std::function<Value()> m_job;
    std::shared_ptr<Outcome> m_outcome;
};

} // namespace detail

// co_await async::onWorker(job): the job's result (or its error, rethrown here), computed on a
// worker thread while the event loop goes on. The job must touch nothing the event loop's thread
// may change or free meanwhile: give it copies, or data that only the waiting coroutine owns.
// Given a context object, a coroutine whose context is destroyed before the job ends never resumes.
template <typename Job> Task<std::invoke_result_t<Job>> onWorker(QObject *context, Job job)
{
    using Value = std::invoke_result_t<Job>;
    // Named: this compiler destroys temporaries of a co_await expression twice.
    detail::WorkAwaiter<Value> work(context, std::function<Value()>(std::move(job)));
    if constexpr (std::is_void_v<Value>)
        co_await work;
    else
        co_return co_await work;
}

template <typename Job> Task<std::invoke_result_t<Job>> onWorker(Job job)
{
    return onWorker(nullptr, std::move(job));
}

// Frees a big value on a worker: taking apart a list of thousands of rows holds the event loop too.
template <typename Value> void dropOnWorker(Value &&value)
{
    auto held = std::make_shared<std::decay_t<Value>>(std::forward<Value>(value));
    detail::startOnWorker([held = std::move(held)]() mutable { held.reset(); });
}

// co_await async::signal(sender, &Class::signal): the signal's first argument, or nothing for a
// signal without one. Throws SenderDestroyed when the sender dies first.
template <typename Sender, typename Class, typename... Args>
requires std::is_base_of_v<Class, Sender> detail::SignalAwaiter<Class, Args...>
signal(Sender *sender, void (Class::*signal)(Args...))
{
    return detail::SignalAwaiter<Class, Args...>(sender, signal);
}

template <typename Reply>
requires std::is_base_of_v<QNetworkReply, Reply> detail::ReplyAwaiter finished(Reply *reply)
{
    return detail::ReplyAwaiter(reply);
}

template <typename Reply, typename Deleter>
requires std::is_base_of_v<QNetworkReply, Reply> detail::ReplyAwaiter
finished(const std::unique_ptr<Reply, Deleter> &reply)
{
    return detail::ReplyAwaiter(reply.get());
}

template <typename Reply>
requires std::is_base_of_v<QNetworkReply, Reply> detail::ReplyAwaiter finished(const QPointer<Reply> &reply)
{
    return detail::ReplyAwaiter(reply.data());
}

// The next timeout of a running timer; a timer that is not running does not hold the caller.
inline Task<> timeout(QTimer &timer)
{
    if (timer.isActive())
        co_await signal(&timer, &QTimer::timeout);
}

// Resumes after the span, from the event loop.
inline Task<> delay(std::chrono::milliseconds span)
{
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a delay never ends before its span.
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(span);
    co_await signal(&timer, &QTimer::timeout);
}

} // namespace async
