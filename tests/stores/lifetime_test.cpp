/*
 * Destroys stores while their requests are still unanswered and then lets the replies arrive. The
 * order matters in both tests: start the calls, wait until the backend has received them, destroy
 * the stores, and only then let the replies come in. One test goes through deleteLater and the
 * event loop, the other deletes directly.
 */
#include "store_test_util.h"

#include "state/daromad_state.h"
#include "state/guruh_state.h"
#include "state/notification_state.h"
#include "state/profil_state.h"
#include "state/promo_state.h"
#include "state/teacher_state.h"
#include "state/vazifa_state.h"
#include "support/test_main.h"

#include <QPointer>

using namespace stores;

namespace {

// Every route answers late, so loads are still running when their store goes.
void answerLate(FakeBackend &backend)
{
    // The prefix "/" matches any path, so no call in these tests needs a route of its own.
    for (const char *method : {"GET", "POST", "PATCH", "DELETE"}) {
        backend.onPrefix(method, "/", [](const FakeBackend::Request &request) {
            FakeBackend::Response response;
            response.delayMs = 300;
            // The body follows the shape the caller expects: an object for the profile, balance,
            // statistics and writes, a list for other reads. A wrong shape could end a coroutine
            // early, before it gets to the code that uses its store.
            if (request.route == QStringLiteral("/auth/me") || request.route.startsWith("/finance/balance") ||
                request.route.startsWith("/finance/statistics") || request.method != "GET")
                response.body = R"({"id":"x","firstName":"Late","data":{}})";
            else
                response.body = R"([{"id":"g","type":"journal_class","title":"Late"}])";
            return response;
        });
    }
}

} // namespace

class StoreLifetimeTest : public QObject {
    Q_OBJECT
private slots:
    // The root drops the per-subject set with deleteLater while its loads run.
    void droppedStoresIgnoreLateReplies()
    {
        ApiFixture f(kToken);
        answerLate(f.backend);
        // QPointer turns null when its object is destroyed, which lets the test observe the
        // deferred deletion.
        QPointer<GuruhState> guruh = new GuruhState(*f.api, QStringLiteral("default"));
        QPointer<VazifaState> vazifa = new VazifaState(*f.api, QStringLiteral("default"));
        QPointer<ProfilState> profil = new ProfilState(
            f.preferences, *f.api, [](QString, QString) {}, QStringLiteral("default"));
        guruh->load();
        profil->reload();
        guruh->renameGuruh(QStringLiteral("none"), QStringLiteral("x"));
        vazifa->deleteVazifa(QStringLiteral("v"));
        guruh->deleteGuruh(QStringLiteral("g"));
        guruh->addGuruh(QStringLiteral("n"));
        // Without this wait the stores could go before their requests were sent, and no late reply
        // would be tested.
        QVERIFY(f.backend.waitForRequests(6));
        guruh->deleteLater();
        vazifa->deleteLater();
        profil->deleteLater();
        // deleteLater acts only once the event loop runs. QTRY_VERIFY keeps it running until the
        // three pointers are null.
        QTRY_VERIFY(!guruh && !vazifa && !profil);
        QVERIFY(settle(*f.api));
        // Checked after settling, because an absent key proves nothing while the profile reply,
        // with its firstName "Late", is still on its way.
        QVERIFY(!f.preferences.contains(QStringLiteral("default_p_firstName")));
    }

    void droppedProcessStoresToo()
    {
        ApiFixture f(kToken);
        answerLate(f.backend);
        auto *teacher = new TeacherState;
        auto *notifications = new NotificationState(*f.api);
        auto *daromad = new DaromadState(*f.api);
        auto *promo = new PromoState(*f.api);
        teacher->loadSubscribers(*f.api);
        teacher->loadAnnouncements(*f.api);
        notifications->reload();
        notifications->delete_(QStringLiteral("n"));
        daromad->reload();
        promo->reload();
        promo->delete_(QStringLiteral("p"));
        // Seven calls make nine requests, since the finance reload alone asks for balance,
        // withdrawals and statistics.
        QVERIFY(f.backend.waitForRequests(9));
        delete teacher;
        delete notifications;
        delete daromad;
        delete promo;
        QVERIFY(settle(*f.api)); // the replies arrive into coroutines whose stores are gone
    }
};

TOVREL_REGISTER_TEST(StoreLifetimeTest);
#include "lifetime_test.moc"
