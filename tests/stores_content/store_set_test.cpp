/*
 * Checks that a set of stores can be replaced while its loads still hang, without old replies
 * reaching the new stores or the dead ones. The backend holds its replies at a gate, so a test can
 * swap the set between a request and its answer. The order matters: wait until loads have reached
 * the backend, swap, run the deferred deletes, and only then open the gate. Stores that live
 * longer than a set are built apart and handed to both sets. The last test does the same with a
 * single store, whose writes are answered by delayed replies after it is deleted.
 */
#include "store_test_util.h"
#include "support/test_main.h"

#include "root/store_set.h"
#include "state/article_state.h"
#include "state/course_state.h"
#include "state/daromad_state.h"
#include "state/guruh_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/notification_state.h"
#include "state/pdf_book_state.h"
#include "state/profil_state.h"
#include "state/promo_state.h"
#include "state/reklama_state.h"
#include "state/story_state.h"
#include "state/teacher_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "state/vazifa_state.h"
#include "support/settled.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace stores_test;

namespace {

// Every GET and the subject PATCH hang until the test lets them answer; the contents hold one row
// of each kind, so a reply that landed in the wrong store would show.
struct SlowBackend {
    // The counters and the gate are shared because the installed handler keeps its own references:
    // a SlowBackend declared after the fixture is destroyed first, while the handler may still
    // run. They are atomic because the handler blocks in wait(), so it can't run on the test's own
    // thread.
    std::shared_ptr<std::atomic<int>> received = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> answered = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<ReplyGate> gate = std::make_shared<ReplyGate>();

    void install(FakeBackend &backend)
    {
        // t1 and m1 are both of type "test"; only the subtype "toplam" inside the data of m1 tells
        // them apart. The book is written out by hand because its title stands beside the data, a
        // place that row() doesn't fill.
        Json contents =
            Json::array({row("c1", "course", courseData("K")),
                         row("l1", "lesson", {{"name", "D"}}),
                         row("t1", "test", testData("T")),
                         row("m1", "test", toplamData("M")),
                         row("j1", "live_test", jonliData("J")),
                         row("r1", "advertisement", {{"name", "R"}}),
                         row("a1", "article", {{"title", "A"}}),
                         {{"id", "b1"}, {"type", "book"}, {"title", "B"}, {"data", {{"pdfKey", "k"}}}},
                         row("s1", "story", {{"title", "S"}})});
        Json journal =
            Json::array({row("g1", "journal_class", {{"name", "7-A"}, {"students", Json::array()}})});
        // Captures copies, not this, so the handler doesn't depend on the SlowBackend object.
        // Routes are compared whole, so "/contents/my/journal" doesn't fall into the
        // "/contents/my" branch; a route that isn't named gets an empty array.
        auto slow = [received = received, answered = answered, gate = gate, contents,
                     journal](const FakeBackend::Request &request) {
            // Counted before the wait, so a request that still hangs makes received larger than
            // answered, and settle() can't pass while it does.
            ++*received;
            gate->wait();
            FakeBackend::Response response;
            if (request.route == QLatin1String("/contents/my"))
                response = FakeBackend::json(200, contents);
            else if (request.route == QLatin1String("/contents/my/journal"))
                response = FakeBackend::json(200, journal);
            else if (request.route == QLatin1String("/auth/subject") ||
                     request.route.startsWith("/finance") || request.route == QLatin1String("/auth/me"))
                response = FakeBackend::json(200, Json::object());
            else
                response = FakeBackend::json(200, Json::array());
            ++*answered;
            return response;
        };
        // The prefix "/" matches each GET and PATCH route, so one handler and one pair of counters
        // cover both methods.
        backend.onPrefix("GET", "/", slow);
        backend.onPrefix("PATCH", "/", slow);
    }

    // Lets the requests answer, until every request the client sent was answered and its reply
    // arrived.
    bool settle(const ApiService &api)
    {
        // The gate has to open first: with it shut, the handlers stay in wait() and the client
        // can't become idle.
        gate->open();
        return networkIdle(api) && answered->load() == received->load();
    }
};

// The four stores that stand outside a StoreSet. The replacement test passes the same ones to the
// old and the new set, as raw pointers, so this object has to stay in place while a set works with
// them.
struct LongLived {
    explicit LongLived(ApiService &api) : daromad(api), promo(api), notification(api) {}
    TeacherState teacher;
    DaromadState daromad;
    PromoState promo;
    NotificationState notification;
    LongLivedStores stores() { return {&teacher, &daromad, &promo, &notification}; }
};

// QPointer turns null when its object is destroyed, so a list taken before the swap can later show
// that each store is gone without touching freed memory.
QList<QPointer<QObject>> storesOf(const StoreSet &set)
{
    return {set.course(), set.lesson(),  set.test(),    set.testToplam(), set.jonliTest(), set.guruh(),
            set.vazifa(), set.reklama(), set.article(), set.pdfBook(),    set.story(),     set.profil()};
}

void flushDeletes()
{
    // Qt runs deleteLater() only when control returns to the right event loop level, which a test
    // function never does while it runs. Sending the DeferredDelete events by hand, with a null
    // receiver for all objects, makes the deletions happen here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class StoreSetTest : public QObject {
    Q_OBJECT
private slots:
    void makesTwelveStoresUnderOneKey()
    {
        // The fixture gets no token, and that is what the request count of 0 at the end depends
        // on.
        ApiFixture f;
        StoreSet set(*f.api, f.preferences, {}, StoreSet::keyFor(QString()));
        QCOMPARE(set.subjectKey(), QStringLiteral("default"));
        QCOMPARE(StoreSet::keyFor("fizika"), QStringLiteral("fizika"));
        for (const QPointer<QObject> &store : storesOf(set))
            QVERIFY(store);
        // The empty subject became "default" in keyFor(), and the stores must carry that key, not
        // the empty string.
        QCOMPARE(set.course()->subjectKey(), QStringLiteral("default"));
        QCOMPARE(set.story()->subjectKey(), QStringLiteral("default"));
        QCOMPARE(set.guruh()->subjectKey(), QStringLiteral("default"));
        QCOMPARE(set.profil()->subjectKey(), QStringLiteral("default"));
        LongLived longLived(*f.api);
        set.start(QString(), longLived.stores());
        // Wait for idle before counting, or a request that start() had only queued would be
        // missed.
        QVERIFY(networkIdle(*f.api));
        QCOMPARE(f.backend.requestCount(), 0);
    }

    // A sign-out drops the set while its loads hang; the new set, made without a token, must stay
    // empty when the old replies finally arrive, and nothing may touch the dropped stores.
    void replacedSetWhileLoadsHang_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("sign-out") << true;
        QTest::newRow("another subject") << false;
    }

    void replacedSetWhileLoadsHang()
    {
        QFETCH(bool, signOut);
        ApiFixture f(QStringLiteral("tok"));
        SlowBackend slow;
        slow.install(f.backend);
        LongLived longLived(*f.api);
        QList<std::pair<QString, QString>> names;
        auto onName = [&names](QString first, QString last) { names.append({first, last}); };

        auto set = std::make_unique<StoreSet>(*f.api, f.preferences, onName, "math");
        set->start("math", longLived.stores());
        // Without this wait the swap could come before any load was sent, and the test would pass
        // without testing a late reply.
        QVERIFY(f.backend.waitForRequests(3));
        // Taken before the swap, because afterwards set points to the new stores.
        const QList<QPointer<QObject>> old = storesOf(*set);

        // The token must be gone before the new set starts, otherwise its loads would go out as
        // for a signed-in teacher.
        if (signOut)
            await(f.api->clearToken());
        const QString subject = signOut ? QString() : QStringLiteral("fizika");
        // The new set is built before the assignment destroys the old one, so for a moment both
        // exist.
        set = std::make_unique<StoreSet>(*f.api, f.preferences, onName, StoreSet::keyFor(subject));
        set->start(subject, longLived.stores());
        // The old stores must be dead before the gate opens; only then do the held replies arrive
        // with no store to receive them.
        flushDeletes();
        for (const QPointer<QObject> &store : old)
            QVERIFY2(!store, "a dropped store outlived its set");

        QVERIFY(slow.settle(*f.api));
        flushDeletes();
        if (signOut) {
            QVERIFY(set->course()->courses().isEmpty());
            QVERIFY(set->lesson()->lessons().isEmpty());
            QVERIFY(set->test()->tests().isEmpty());
            QVERIFY(set->testToplam()->items().isEmpty());
            QVERIFY(set->jonliTest()->items().isEmpty());
            QVERIFY(set->reklama()->items().isEmpty());
            QVERIFY(set->article()->items().isEmpty());
            QVERIFY(set->pdfBook()->items().isEmpty());
            QVERIFY(set->story()->stories().isEmpty());
            // A load that failed or came back with no rows would leave empty lists too. The three
            // flags rule that out: nothing loaded, nothing under way, no error.
            QVERIFY(!set->course()->loadedOnce() && !set->course()->isLoading() &&
                    !set->course()->hasError());
        } else {
            // The new set shares the same teacher's rows, once each, under its own key.
            QCOMPARE(set->course()->courses().size(), 1);
            QCOMPARE(set->lesson()->lessons().size(), 1);
            QCOMPARE(set->lesson()->lessons().first().id, QStringLiteral("l1"));
            QCOMPARE(set->story()->stories().size(), 1);
            // The story row carries no subject, so "fizika" can only come from the new set's key;
            // "math" would point to the old set.
            QCOMPARE(set->story()->stories().first().subject, QStringLiteral("fizika"));
            QVERIFY(set->course()->loadedOnce());
            QVERIFY(!set->course()->isLoading());
        }
        set.reset();
        flushDeletes();
        QVERIFY(slow.settle(*f.api));
    }

    // A create answered after its store was dropped changes nothing and does not crash.
    void lateCreateAfterTheStoreWasDropped()
    {
        ApiFixture f(QStringLiteral("tok"));
        // The delay of 200 ms leaves time to delete the store before the answer comes.
        f.backend.on("POST", "/contents", [](const FakeBackend::Request &) {
            FakeBackend::Response response = FakeBackend::json(201, {{"id", "srv"}});
            response.delayMs = 200;
            return response;
        });
        f.backend.on("DELETE", "/contents/a", [](const FakeBackend::Request &) {
            FakeBackend::Response response = FakeBackend::json(500, {{"message", "no"}});
            response.delayMs = 200;
            return response;
        });
        // A plain pointer, because the store is deleted by hand in the middle of its requests. The
        // tasks belong to the test, so their results can still be awaited afterwards.
        auto *store = new LessonState(*f.api, "math");
        Lesson lesson;
        lesson.id = "lesson_1";
        Task<std::optional<QString>> create = store->addLesson(lesson);
        Task<std::optional<QString>> removal = store->deleteLesson("a");
        Task<std::optional<QString>> save = store->updateLesson(lesson);
        delete store;
        // The result is the error text, or nullopt on success: the 201 gives nullopt and the 500
        // gives its status and message, even with the store gone. The update only has to end with
        // some text.
        QCOMPARE(await(std::move(create)), std::nullopt);
        QCOMPARE(await(std::move(removal)), std::optional<QString>("ApiException(500): no"));
        QVERIFY(await(std::move(save)));
    }
};

TOVREL_REGISTER_TEST(StoreSetTest);
#include "store_set_test.moc"
