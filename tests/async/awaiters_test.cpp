#include "async_test_util.h"

#include "support/test_main.h"

#include "fake_backend.h"

#include "async/awaiters.h"
#include "async/task.h"
#include "support/settled.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTest>
#include <QThread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

class AwaitersTest : public QObject {
    Q_OBJECT
private slots:
    void signalGivesItsFirstArgument()
    {
        HangGuard guard;
        Emitter emitter;
        Task<int> number = [](Emitter *from) -> Task<int> {
            co_return co_await async::signal(from, &Emitter::number);
        }(&emitter);
        Task<QString> text = [](Emitter *from) -> Task<QString> {
            co_return co_await async::signal(from, &Emitter::text);
        }(&emitter);
        Task<> ping = [](Emitter *from) -> Task<> { co_await async::signal(from, &Emitter::ping); }(&emitter);
        QVERIFY(!number.isDone() && !text.isDone() && !ping.isDone());
        emitter.sendNumber(42);
        {
            QString sent = QStringLiteral("salom");
            emitter.sendText(sent);
        } // the value was copied out of the signal
        emitter.sendPing();
        QCOMPARE(async::waitFor(number), 42);
        QCOMPARE(async::waitFor(text), QStringLiteral("salom"));
        QVERIFY(ping.isDone());
    }

    // A sender given as a subclass pointer, and several waiters on one signal.
    void everyWaiterOfOneSignalResumes()
    {
        HangGuard guard;
        DerivedEmitter emitter;
        std::vector<int> got;
        std::vector<Task<>> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.push_back([](DerivedEmitter *from, std::vector<int> &out) -> Task<> {
                out.push_back(co_await async::signal(from, &Emitter::number));
            }(&emitter, got));
        emitter.sendNumber(3);
        QCOMPARE(got, std::vector<int>(3, 3));
    }

    // A second emission while the coroutine waits on something else must not resume it again.
    void signalResumesOnlyOnce()
    {
        HangGuard guard;
        Emitter emitter;
        Emitter later;
        int resumed = 0;
        Task<> task = [](Emitter *first, Emitter *second, int &count) -> Task<> {
            co_await async::signal(first, &Emitter::ping);
            ++count;
            co_await async::signal(second, &Emitter::ping);
            ++count;
        }(&emitter, &later, resumed);
        emitter.sendPing();
        QCOMPARE(resumed, 1);
        emitter.sendPing();
        emitter.sendPing();
        QCOMPARE(resumed, 1);
        later.sendPing();
        QCOMPARE(resumed, 2);
        QVERIFY(task.isDone());
    }

    // A sender destroyed before it emits ends the wait with SenderDestroyed; so does one already gone.
    void senderDestroyedThrows_data()
    {
        QTest::addColumn<bool>("goneBeforeAwait");
        QTest::newRow("destroyed during the wait") << false;
        QTest::newRow("gone before the wait") << true;
    }
    void senderDestroyedThrows()
    {
        QFETCH(bool, goneBeforeAwait);
        HangGuard guard;
        QPointer<Emitter> emitter = new Emitter;
        if (goneBeforeAwait)
            delete emitter.data();
        Task<int> task = [](QPointer<Emitter> from) -> Task<int> {
            co_return co_await async::signal(from.data(), &Emitter::number);
        }(emitter);
        QCOMPARE(task.isDone(), goneBeforeAwait);
        delete emitter.data();
        QVERIFY(task.isDone());
        QVERIFY_THROWS_EXCEPTION(async::SenderDestroyed, async::waitFor(task));
    }

    // Every coroutine waiting on one reply resumes once it finished, whichever pointer it holds;
    // a reply that already finished does not hold anyone.
    void everyWaiterOfOneReplyResumes()
    {
        HangGuard guard;
        FakeBackend backend;
        backend.on("GET", "/slow", [](const FakeBackend::Request &) {
            FakeBackend::Response response = FakeBackend::json(200, {{"ok", true}});
            response.delayMs = 100;
            return response;
        });
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
            network.get(QNetworkRequest(QUrl(backend.baseUrl() + QStringLiteral("/slow")))),
            [](QNetworkReply *r) { r->deleteLater(); });
        const QPointer<QNetworkReply> guarded(reply.get());
        std::vector<int> statuses;
        std::vector<Task<>> waiters;
        for (int i = 0; i < 6; ++i) {
            waiters.push_back([](int pointerKind, const auto &owned, QPointer<QNetworkReply> weak,
                                 std::vector<int> &out) -> Task<> {
                if (pointerKind == 0)
                    co_await async::finished(owned.get());
                else if (pointerKind == 1)
                    co_await async::finished(owned);
                else
                    co_await async::finished(weak);
                out.push_back(weak->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            }(i % 3, reply, guarded, statuses));
        }
        QVERIFY(statuses.empty());
        for (Task<> &waiter : waiters)
            async::waitFor(waiter);
        QCOMPARE(statuses, std::vector<int>(6, 200));
        QCOMPARE(reply->readAll(), QByteArray(R"({"ok":true})"));

        const Task<> late = [](QNetworkReply *done) -> Task<> {
            co_await async::finished(done);
        }(reply.get());
        QVERIFY(late.isDone());
    }

    // An aborted reply has finished too.
    void abortedReplyResumes()
    {
        HangGuard guard;
        FakeBackend backend;
        backend.on("GET", "/slow", [](const FakeBackend::Request &) {
            FakeBackend::Response response = FakeBackend::json(200, {{"ok", true}});
            response.delayMs = 500;
            return response;
        });
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(
            network.get(QNetworkRequest(QUrl(backend.baseUrl() + QStringLiteral("/slow")))));
        Task<QNetworkReply::NetworkError> task = [](QNetworkReply *r) -> Task<QNetworkReply::NetworkError> {
            co_await async::finished(r);
            co_return r->error();
        }(reply.get());
        QVERIFY(backend.waitForRequests(1));
        reply->abort();
        QVERIFY(task.isDone());
        QCOMPARE(async::waitFor(task), QNetworkReply::OperationCanceledError);
    }

    void delayWaitsItsSpan_data()
    {
        QTest::addColumn<int>("spanMs");
        QTest::newRow("zero") << 0;
        QTest::newRow("short") << 30;
        QTest::newRow("longer") << 120;
    }
    void delayWaitsItsSpan()
    {
        QFETCH(int, spanMs);
        HangGuard guard;
        QElapsedTimer clock;
        clock.start();
        Task<> task = async::delay(std::chrono::milliseconds(spanMs));
        QVERIFY(!task.isDone()); // even a zero delay resumes from the event loop
        async::waitFor(task);
        QVERIFY2(clock.elapsed() >= spanMs - 2, qPrintable(QString::number(clock.elapsed())));
    }

    // Delays end in the order of their spans, not of their starts.
    void delaysEndInOrder()
    {
        HangGuard guard;
        std::vector<int> order;
        auto after = [](int span, std::vector<int> &out) -> Task<> {
            co_await async::delay(std::chrono::milliseconds(span));
            out.push_back(span);
        };
        Task<> slow = after(60, order);
        Task<> fast = after(10, order);
        async::waitFor(slow);
        async::waitFor(fast);
        QCOMPARE(order, (std::vector<int>{10, 60}));
    }

    // The next timeout of a running timer; a stopped timer does not hold the caller.
    void timerTimeout()
    {
        HangGuard guard;
        QTimer timer;
        timer.setInterval(20);
        const Task<> idle = async::timeout(timer);
        QVERIFY(idle.isDone());

        timer.start();
        int ticks = 0;
        Task<> task = [](QTimer &source, int &count) -> Task<> {
            co_await async::timeout(source);
            ++count;
            co_await async::timeout(source);
            ++count;
        }(timer, ticks);
        QCOMPARE(ticks, 0);
        async::waitFor(task);
        QCOMPARE(ticks, 2);
    }

    // The job runs on another thread while the loop keeps serving timers; the coroutine goes on
    // in the thread that awaited, with the job's value or its error.
    void workerJobRunsOffTheLoopAndResumesOnIt()
    {
        HangGuard guard;
        QThread *const loopThread = QThread::currentThread();
        QThread *jobThread = nullptr;
        QThread *resumedOn = nullptr;
        std::atomic<bool> release = false;
        Task<int> task = [](QThread *&ranOn, QThread *&after, std::atomic<bool> &gate) -> Task<int> {
            const int value = co_await async::onWorker([&ranOn, &gate] {
                ranOn = QThread::currentThread();
                // Held until the loop has shown it is still turning.
                while (!gate.load())
                    QThread::msleep(1);
                return 7;
            });
            after = QThread::currentThread();
            co_return value * 6;
        }(jobThread, resumedOn, release);
        QVERIFY(!task.isDone());
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (++ticks == 3)
                release = true;
        });
        tick.start(5);
        QCOMPARE(async::waitFor(task), 42);
        QVERIFY(ticks >= 3);
        QVERIFY(jobThread && jobThread != loopThread);
        QCOMPARE(resumedOn, loopThread);

        Task<> failing = []() -> Task<> {
            co_await async::onWorker([] { throw std::runtime_error("unreadable"); });
        }();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, async::waitFor(failing));
    }

    // A context destroyed while the job runs: the coroutine stays where it is, as after a reply
    // deleted with its manager; with the context alive it goes on.
    void workerJobOfADestroyedContextNeverResumes()
    {
        HangGuard guard;
        bool resumedDead = false;
        bool resumedAlive = false;
        auto dying = std::make_unique<QObject>();
        QObject alive;
        std::atomic<bool> release = false;
        const auto run = [](QObject *context, bool &resumed, std::atomic<bool> &gate) -> Task<> {
            co_await async::onWorker(context, [&gate] {
                while (!gate.load())
                    QThread::msleep(1);
            });
            resumed = true;
        };
        Task<> dead = run(dying.get(), resumedDead, release);
        Task<> living = run(&alive, resumedAlive, release);
        dying.reset();
        release = true;
        async::waitFor(living);
        QVERIFY(resumedAlive);
        // The dead context's job has ended and what it posted has run.
        QVERIFY(async::detail::workerPool().waitForDone(10000));
        drainEvents();
        QVERIFY(!resumedDead);
        QVERIFY(!dead.isDone());
    }

    // Several jobs at once each resume their own coroutine once, with their own value.
    void workerJobsResumeTheirOwnWaiters()
    {
        HangGuard guard;
        std::vector<Task<int>> tasks;
        for (int i = 0; i < 16; ++i)
            tasks.push_back([](int n) -> Task<int> {
                co_return co_await async::onWorker([n] {
                    QThread::msleep(static_cast<unsigned long>(16 - n));
                    return n * n;
                });
            }(i));
        for (int i = 0; i < 16; ++i)
            QCOMPARE(async::waitFor(tasks[static_cast<size_t>(i)]), i * i);
    }

    // Background work yields to the window: its threads run at a lower priority than the loop's,
    // and never on every core at once.
    void workersYieldToTheLoop()
    {
        HangGuard guard;
#ifdef Q_OS_LINUX
        const int loopNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        Task<int> niceness =
            async::onWorker([] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); });
        QVERIFY(async::waitFor(niceness) > loopNice);
#endif
        const int cores = QThread::idealThreadCount();
        std::atomic<int> running = 0;
        std::atomic<int> most = 0;
        std::vector<Task<>> jobs;
        for (int i = 0; i < cores + 2; ++i)
            jobs.push_back([](std::atomic<int> &now, std::atomic<int> &peak) -> Task<> {
                auto work = [&now, &peak] {
                    const int at = ++now;
                    int seen = peak.load();
                    while (at > seen && !peak.compare_exchange_weak(seen, at)) {
                    }
                    QThread::msleep(30);
                    --now;
                };
                // Named: this compiler destroys temporaries of a co_await expression twice.
                Task<> working = async::onWorker(std::move(work));
                co_await std::move(working);
            }(running, most));
        for (Task<> &job : jobs)
            async::waitFor(job);
        QVERIFY(most.load() >= 1);
        QVERIFY2(most.load() <= std::max(1, cores - 1), qPrintable(QString::number(most.load())));
    }
};

TOVREL_REGISTER_TEST(AwaitersTest);
#include "awaiters_test.moc"
