#pragma once

#include <QEventLoop>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Task<T>: the result of a coroutine of ours. It starts at once and runs until its first wait; the
// caller may co_await it (also after it finished, also from several coroutines), block on it in a
// test or a start-up step with async::waitFor, or drop it. A dropped task runs on to its end and
// frees itself; an error it raises then goes nowhere.
template <typename T = void> class Task;

namespace async::detail {

template <typename T> struct TaskAccess;

// What a running coroutine leaves for its task and its awaiters. Shared, so the coroutine frame,
// which frees itself when the body ends, never depends on the task handle being alive.
struct StateBase {
    bool done = false;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    void rethrowIfFailed() const
    {
        if (error)
            std::rethrow_exception(error);
    }
};

template <typename T> struct State : StateBase {
    std::optional<T> value;
};

template <> struct State<void> : StateBase {
};

// Awaiters here have constructors on purpose: g++ 12 destroys a brace-initialised aggregate
// temporary in a co_await expression twice.

// Suspends until a state is done, without taking its result.
struct DoneAwaiter {
    explicit DoneAwaiter(std::shared_ptr<StateBase> watched) : state(std::move(watched)) {}
    std::shared_ptr<StateBase> state;

    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
    void await_resume() const noexcept {}
};

template <typename T> struct PromiseBase {
    std::shared_ptr<State<T>> state = std::make_shared<State<T>>();

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <typename Promise> void await_suspend(std::coroutine_handle<Promise> self) noexcept
        {
            std::shared_ptr<State<T>> finished = std::move(self.promise().state);
            finished->done = true;
            // The frame goes first: a waiter may run for a long time (or wait in a nested loop).
            self.destroy();
            const std::vector<std::coroutine_handle<>> waiters = std::move(finished->waiters);
            finished->waiters.clear();
            for (const std::coroutine_handle<> waiter : waiters)
                waiter.resume();
        }
        void await_resume() const noexcept {}
    };

    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { state->error = std::current_exception(); }
};

template <typename T> struct Promise : PromiseBase<T> {
    Task<T> get_return_object();

    template <typename U = T>
    requires std::is_constructible_v<T, U &&>
    void return_value(U &&value) { this->state->value.emplace(std::forward<U>(value)); }
};

template <> struct Promise<void> : PromiseBase<void> {
    Task<void> get_return_object();
    void return_void() noexcept {}
};

// A task awaited as a temporary hands its value over; a named one gives each awaiter a copy.
template <typename T, bool Take> struct TaskAwaiter {
    explicit TaskAwaiter(std::shared_ptr<State<T>> awaited) : state(std::move(awaited)) {}
    std::shared_ptr<State<T>> state;

    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
    T await_resume() const
    {
        state->rethrowIfFailed();
        if constexpr (!std::is_void_v<T>) {
            if constexpr (Take || !std::is_copy_constructible_v<T>)
                return std::move(*state->value);
            else
                return *state->value;
        }
    }
};

} // namespace async::detail

template <typename T> class Task {
public:
    using promise_type = async::detail::Promise<T>;

    Task(Task &&) noexcept = default;
    Task &operator=(Task &&) noexcept = default;
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    // Dropping a running task leaves its coroutine running; it frees itself at its end.
    ~Task() = default;

    bool isDone() const { return m_state->done; }

    async::detail::TaskAwaiter<T, false> operator co_await() const &noexcept
    {
        return async::detail::TaskAwaiter<T, false>(m_state);
    }
    async::detail::TaskAwaiter<T, true> operator co_await() &&noexcept
    {
        return async::detail::TaskAwaiter<T, true>(m_state);
    }

private:
    friend promise_type;
    friend struct async::detail::TaskAccess<T>;
    explicit Task(std::shared_ptr<async::detail::State<T>> state) : m_state(std::move(state)) {}

    std::shared_ptr<async::detail::State<T>> m_state;
};

namespace async::detail {

template <typename T> Task<T> Promise<T>::get_return_object()
{
    return Task<T>(this->state);
}

inline Task<void> Promise<void>::get_return_object()
{
    return Task<void>(this->state);
}

// Lets the helpers below reach a task's state without making it public.
template <typename T> struct TaskAccess {
    static const std::shared_ptr<State<T>> &state(const Task<T> &task) { return task.m_state; }
};

// Runs a local event loop until the state is done. Another loop's exit (the application quitting)
// does not end the wait early.
inline void waitUntilDone(const std::shared_ptr<StateBase> &state)
{
    if (state->done)
        return;
    QEventLoop loop;
    [](std::shared_ptr<StateBase> watched, QEventLoop &owner) -> Task<void> {
        co_await DoneAwaiter(std::move(watched));
        owner.quit();
    }(state, loop);
    while (!state->done)
        loop.exec();
}

} // namespace async::detail

namespace async {

// Blocks in a local event loop until the task ends; returns its value or rethrows its error.
template <typename T> T waitFor(Task<T> &&task)
{
    const auto &state = detail::TaskAccess<T>::state(task);
    detail::waitUntilDone(state);
    return detail::TaskAwaiter<T, true>(state).await_resume();
}

template <typename T> T waitFor(const Task<T> &task)
{
    const auto &state = detail::TaskAccess<T>::state(task);
    detail::waitUntilDone(state);
    return detail::TaskAwaiter<T, false>(state).await_resume();
}

} // namespace async
