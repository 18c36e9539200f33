/*
 * Checks when the app builds its set of stores, which subject key the set carries and what it
 * requests. Each test starts a whole TovrelTeacherApp over a fake backend, lets the network go
 * idle and reads the stores and the recorded requests. With a stored token the start builds two
 * sets, one at once and one after the session is restored, so the counted loads are seen twice.
 * Waiting for idle before counting matters, since late requests would spoil the numbers.
 */
#include "store_test_util.h"
#include "support/test_main.h"

#include "root/store_set.h"
#include "root/tovrel_teacher_app.h"
#include "screens/main_screen.h"
#include "services/api_service.h"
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
#include "state/teacher_auth_state.h"
#include "state/teacher_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "state/vazifa_natija_state.h"
#include "state/vazifa_state.h"
#include "support/settled.h"
#include "widgets/navigator.h"
#include "widgets/providers.h"

#include <QSignalSpy>
#include <QTest>

using namespace stores_test;

namespace {

Json teacherJson()
{
    return Json{{"id", "t1"}, {"firstName", "Ali"}, {"lastName", "Valiyev"}, {"phone", "+998901112233"}};
}

// Every GET the start makes answers with an empty list or object; the restore is slow enough
// for the first set's loads to end before the second set starts its own.
void serveStart(FakeBackend &backend)
{
    backend.onPrefix("GET", "/", [](const FakeBackend::Request &request) {
        // These routes are answered with an object, the rest with a list: /finance/balance gets {}
        // and /homework gets [].
        if (request.route.startsWith("/finance") ||
            request.route == QLatin1String("/contents/my/views-total"))
            return FakeBackend::json(200, Json::object());
        return FakeBackend::json(200, Json::array());
    });
    // This route also matches the catch-all prefix above, so the tests depend on this more exact
    // answer winning.
    backend.on("GET", "/auth/me", [](const FakeBackend::Request &) {
        FakeBackend::Response response = FakeBackend::json(200, teacherJson());
        response.delayMs = 400;
        return response;
    });
    backend.onJson("PATCH", "/auth/subject", 200, Json::object());
}

QMap<QString, int> routeCounts(const FakeBackend &backend)
{
    // Keys are method and route joined by a blank, such as "GET /homework". A route that was never
    // asked for has no key, so callers read with value() to get 0.
    QMap<QString, int> counts;
    for (const FakeBackend::Request &request : backend.requests())
        ++counts[request.method + QLatin1Char(' ') + request.route];
    return counts;
}

// A widget below the root's nest, as every screen is.
QWidget *screenOf(TovrelTeacherApp &app)
{
    return app.navigator()->top();
}

} // namespace

class RootStoresTest : public QObject {
    Q_OBJECT
private slots:
    void startWithoutTokenRequestsNothing()
    {
        ApiFixture f;
        // The subject is stored without a session, so the set's key has to come from the
        // preference alone.
        f.preferences.setString("selected_subject", "fizika");
        TovrelTeacherApp app(f.preferences, *f.api);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QVERIFY(networkIdle(*f.api));
        QCOMPARE(f.backend.requestCount(), 0);
        QCOMPARE(app.setKey(), QStringLiteral("fizika"));
        // Every store is reachable all the same, the book store without a key.
        QWidget *screen = screenOf(app);
        // Comparing addresses shows that a screen gets the very object the app holds, not a second
        // instance of the same type.
        QCOMPARE(findProvided<CourseState>(screen), app.storeSet().course());
        QCOMPARE(findProvided<CourseState>(screen)->subjectKey(), QStringLiteral("fizika"));
        QCOMPARE(findProvided<PdfBookState>(screen)->subjectKey(), QString());
        QCOMPARE(findProvided<DaromadState>(screen), &app.daromadState());
        QCOMPARE(findProvided<TeacherState>(screen), &app.teacherState());
        QCOMPARE(findProvided<VazifaNatijaState>(screen), &app.vazifaNatijaState());
        QCOMPARE(findProvided<ProfilState>(screen), app.storeSet().profil());
        QCOMPARE(findProvided<GuruhState>(screen), app.storeSet().guruh());
        QCOMPARE(findProvided<VazifaState>(screen), app.storeSet().vazifa());
        QCOMPARE(findProvided<StoryState>(screen), app.storeSet().story());
        QCOMPARE(findProvided<PromoState>(screen), &app.promoState());
        QCOMPARE(findProvided<NotificationState>(screen), &app.notificationState());
        QCOMPARE(findProvided<ApiService>(screen), f.api.get());
    }

    void startWithStoredTokenLoadsEverything()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.preferences.setString("selected_subject", "fizika");
        serveStart(f.backend);
        TovrelTeacherApp app(f.preferences, *f.api);
        app.resize(900, 700);
        app.show();
        QTRY_VERIFY(qobject_cast<MainScreen *>(app.navigator()->top()) || app.findChild<MainScreen *>());
        QVERIFY(networkIdle(*f.api));

        // Two sets: one made at start, one when the restore succeeded; each tells the subject
        // and loads everything once. The nine content stores share one request per set; the
        // journal tab, made when first shown, asks for the groups again only then.
        const QMap<QString, int> counts = routeCounts(f.backend);
        const QMap<QString, int> perSet{
            {"PATCH /auth/subject", 2}, {"GET /contents/my", 2},         {"GET /contents/my/journal", 2},
            {"GET /homework", 2},       {"GET /finance/balance", 2},     {"GET /promo/codes", 2},
            {"GET /notifications", 2},  {"GET /teacher/subscribers", 2}, {"GET /teacher/announcements", 2}};
        // Only the listed routes are checked, so others such as GET /auth/me may occur. A listed
        // route that was never sent reads as 0 and fails with its name and count.
        for (auto it = perSet.begin(); it != perSet.end(); ++it)
            QVERIFY2(
                counts.value(it.key()) == it.value(),
                qPrintable(QStringLiteral("%1 sent %2 times").arg(it.key()).arg(counts.value(it.key()))));
        COMPARE_JSON(lastOf(f.backend, "PATCH", "/auth/subject")->json(), Json({{"subject", "fizika"}}));
        QCOMPARE(app.setKey(), QStringLiteral("fizika"));
        QVERIFY(app.storeSet().course()->loadedOnce());
        QVERIFY(app.storeSet().pdfBook()->loadedOnce());
    }

    void startWithoutSubjectSendsNone()
    {
        ApiFixture f(QStringLiteral("tok"));
        serveStart(f.backend);
        TovrelTeacherApp app(f.preferences, *f.api);
        app.show();
        QTRY_VERIFY(app.findChild<MainScreen *>());
        QVERIFY(networkIdle(*f.api));
        // Without a stored subject the key falls back to "default", which is not told to the
        // backend, while both sets still load the content.
        QCOMPARE(app.setKey(), QStringLiteral("default"));
        QCOMPARE(countOf(f.backend, "PATCH", "/auth/subject"), 0);
        QCOMPARE(countOf(f.backend, "GET", "/contents/my"), 2);
    }

    void sessionNotificationsKeepTheSet()
    {
        ApiFixture f(QStringLiteral("tok"));
        serveStart(f.backend);
        TovrelTeacherApp app(f.preferences, *f.api);
        app.show();
        QTRY_VERIFY(app.findChild<MainScreen *>());
        QVERIFY(networkIdle(*f.api));
        // QPointer turns null when the store is destroyed, so a new store built at the same
        // address cannot pass for the old one.
        QPointer<CourseState> before = app.storeSet().course();
        // Drops the requests of the start. The network was idle just before, so what is counted
        // below comes from the name change.
        f.backend.clearRequests();
        // Changes only the name in the session. If this rebuilt the set, course() would differ and
        // the contents would be loaded again.
        app.authState().updateLocalName("Vali", "Aliyev");
        QVERIFY(networkIdle(*f.api));
        QCOMPARE(app.storeSet().course(), before.data());
        QCOMPARE(countOf(f.backend, "GET", "/contents/my"), 0);
    }

    void signOutMakesAnEmptyDefaultSet()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.preferences.setString("selected_subject", "fizika");
        serveStart(f.backend);
        f.backend.onJson("POST", "/auth/logout", 200, Json::object());
        f.backend.onJson("POST", "/push/teacher/unregister-token", 200, Json::object());
        TovrelTeacherApp app(f.preferences, *f.api);
        app.show();
        QTRY_VERIFY(app.findChild<MainScreen *>());
        QPointer<CourseState> before = app.storeSet().course();
        // The start's loads take their time on a busy machine.
        QTRY_VERIFY(!before->courses().isEmpty() || before->loadedOnce());
        auto *nest = app.findChild<ProviderNest *>();
        QVERIFY(nest);
        // The spy must be in place before the logout, as the set may be replaced while that runs.
        // The wait below accepts more than one replacement.
        QSignalSpy replaced(nest, &ProviderNest::replaced);
        f.backend.clearRequests();
        await(app.authState().logout());
        QTRY_VERIFY(replaced.count() >= 1);
        QCOMPARE(app.setKey(), QStringLiteral("default"));
        // The stored subject goes with the session; were it left, a later set could be keyed
        // "fizika" again.
        QVERIFY(!f.preferences.contains("selected_subject"));
        QVERIFY(app.storeSet().course() != before.data());
        QVERIFY(!app.storeSet().course()->loadedOnce());
        QTRY_VERIFY(!before); // dropped later, not kept
        QCOMPARE(findProvided<CourseState>(screenOf(app)), app.storeSet().course());
        QVERIFY(networkIdle(*f.api));
        // The new set has no session, so it must not load anything on its own.
        QCOMPARE(countOf(f.backend, "GET", "/contents/my"), 0);
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included here, after
// the class definition.
TOVREL_REGISTER_TEST(RootStoresTest);
#include "root_stores_test.moc"
