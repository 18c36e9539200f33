#include "async_test_util.h"

#include "support/test_main.h"

#include "async/awaiters.h"
#include "async/task.h"

#include <QPointer>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Where a failing task throws.
enum class Stage { BeforeFirstWait, AfterDelay, InInnerTask };

Task<int> failAt(Stage stage)
{
    if (stage == Stage::BeforeFirstWait)
        throw std::runtime_error("boom");
    co_await async::delay(10ms);
    if (stage == Stage::AfterDelay)
        throw std::runtime_error("boom");
    co_return co_await []() -> Task<int> {
        co_await async::delay(5ms);
        throw std::runtime_error("boom");
    }();
}

Task<int> valueAfter(std::chrono::milliseconds span, int value)
{
    if (span > 0ms)
        co_await async::delay(span);
    co_return value;
}

// An object whose coroutine outlives it: it checks a guard after every wait, as screens do.
class Owner : public QObject {
    Q_OBJECT
public:
    int touched = 0;

    Task<> waitOn(int kind, Emitter *other, int &resumed)
    {
        QPointer<Owner> self(this);
        try {
            if (kind == 0)
                co_await async::delay(20ms);
            else if (kind == 1)
                co_await async::signal(other, &Emitter::ping);
            else if (kind == 2)
                co_await async::signal(this, &Owner::closed);
            else
                co_await valueAfter(20ms, 1);
        } catch (const async::SenderDestroyed &) {
            // the owner itself was the sender
        }
        ++resumed;
        if (!self)
            co_return;
        ++touched;
    }

signals:
    void closed();
};

} // namespace

class TaskTest : public QObject {
    Q_OBJECT
private slots:
    // The body runs up to its first wait before the call returns, as call sites rely on.
    void startsAtOnce()
    {
        int reached = 0;
        Task<> task = [](int &step) -> Task<> {
            step = 1;
            co_await async::delay(10ms);
            step = 2;
        }(reached);
        QCOMPARE(reached, 1);
        QVERIFY(!task.isDone());
        HangGuard guard;
        async::waitFor(task);
        QCOMPARE(reached, 2);
    }

    void errorReachesAwaiterAndWaitFor_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::newRow("before the first wait") << Stage::BeforeFirstWait;
        QTest::newRow("after a delay") << Stage::AfterDelay;
        QTest::newRow("in an awaited task") << Stage::InInnerTask;
    }
    void errorReachesAwaiterAndWaitFor()
    {
        QFETCH(Stage, stage);
        HangGuard guard;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, async::waitFor(failAt(stage)));

        Task<QString> outer = [](Stage at) -> Task<QString> {
            try {
                co_await failAt(at);
            } catch (const std::runtime_error &error) {
                co_return QString::fromUtf8(error.what());
            }
            co_return QString();
        }(stage);
        QCOMPARE(async::waitFor(outer), QStringLiteral("boom"));
    }

    // Awaiting a finished task, once or many times, gives its value at once; a failed one throws
    // for every awaiter.
    void awaitAfterFinished_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("finished in the call") << 0;
        QTest::newRow("finished later") << 10;
    }
    void awaitAfterFinished()
    {
        QFETCH(int, delayMs);
        HangGuard guard;
        Task<int> task = valueAfter(std::chrono::milliseconds(delayMs), 7);
        QCOMPARE(async::waitFor(task), 7);
        QVERIFY(task.isDone());
        int sum = 0;
        const Task<> reader = [](Task<int> &finished, int &out) -> Task<> {
            out += co_await finished;
            out += co_await finished;
        }(task, sum);
        QVERIFY(reader.isDone()); // no suspension on a finished task
        QCOMPARE(sum, 14);

        Task<int> failed = failAt(Stage::BeforeFirstWait);
        QVERIFY(failed.isDone());
        for (int i = 0; i < 2; ++i)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, async::waitFor(failed));
    }

    // Several coroutines waiting on one task all resume, with its value or its error.
    void everyAwaiterOfOneTaskResumes()
    {
        HangGuard guard;
        Task<int> shared = valueAfter(20ms, 5);
        Task<int> failing = failAt(Stage::AfterDelay);
        std::vector<int> values;
        int errors = 0;
        std::vector<Task<>> waiters;
        for (int i = 0; i < 4; ++i) {
            waiters.push_back(
                [](Task<int> &task, Task<int> &bad, std::vector<int> &out, int &failures) -> Task<> {
                    out.push_back(co_await task);
                    try {
                        co_await bad;
                    } catch (const std::runtime_error &) {
                        ++failures;
                    }
                }(shared, failing, values, errors));
        }
        for (Task<> &waiter : waiters)
            async::waitFor(waiter);
        QCOMPARE(values, std::vector<int>(4, 5));
        QCOMPARE(errors, 4);
    }

    // A dropped task goes on to its end; its frame lives until then.
    void droppedTaskRunsToItsEnd()
    {
        HangGuard guard;
        auto steps = std::make_shared<std::vector<int>>();
        {
            Task<> dropped = [](std::shared_ptr<std::vector<int>> out) -> Task<> {
                auto local = std::make_unique<int>(3);
                out->push_back(1);
                co_await async::delay(10ms);
                out->push_back(*local);
            }(steps);
        }
        QCOMPARE(*steps, std::vector<int>{1});
        QTRY_COMPARE(*steps, (std::vector<int>{1, 3}));
        // A dropped task that fails takes its error with it.
        auto failing = std::make_shared<bool>(false);
        [](std::shared_ptr<bool> failing) -> Task<> {
            co_await async::delay(5ms);
            *failing = true;
            throw std::runtime_error("nobody listens");
        }(failing);
        QTRY_VERIFY_WITH_TIMEOUT(*failing, 10000);
    }

    // The owner of a dropped task goes away during its wait: the coroutine resumes, sees its
    // guard empty and leaves the dead owner alone (under the sanitizer build, a touch would abort).
    void detachedTaskOutlivesItsOwner_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("delay") << 0;
        QTest::newRow("signal of another object") << 1;
        QTest::newRow("signal of the owner") << 2;
        QTest::newRow("another task") << 3;
    }
    void detachedTaskOutlivesItsOwner()
    {
        QFETCH(int, kind);
        HangGuard guard;
        Emitter other;
        int resumed = 0;
        auto *owner = new Owner;
        owner->waitOn(kind, &other, resumed);
        QCOMPARE(resumed, 0);
        delete owner;
        QTimer::singleShot(5, &other, &Emitter::sendPing);
        QTRY_COMPARE(resumed, 1);
    }

    void moveOnlyValue()
    {
        HangGuard guard;
        Task<std::unique_ptr<int>> task = []() -> Task<std::unique_ptr<int>> {
            co_await async::delay(5ms);
            co_return std::make_unique<int>(9);
        }();
        const std::unique_ptr<int> value = async::waitFor(std::move(task));
        QVERIFY(value);
        QCOMPARE(*value, 9);
    }
};

TOVREL_REGISTER_TEST(TaskTest);
#include "task_test.moc"
