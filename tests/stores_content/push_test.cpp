/*
 * Checks how PushService starts up, handles messages and taps, and delivers device tokens, with
 * fakes in place of the platform and the local notifications. PushRig hands both fakes to the
 * service but keeps plain pointers to them, so a test can set answers or failures first, run
 * init() or registerToken(), and then fire the stored handlers by hand. Both fakes of a rig write
 * into one step list, which is how their order is checked. The fakes get their handlers only
 * during init(), so a test must await it before calling one.
 */
#include "fake_push.h"
#include "store_test_util.h"
#include "support/test_main.h"

#include "services/push_service.h"

#include <QSignalSpy>
#include <QTest>

using namespace stores_test;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(QList<std::optional<QString>>)

namespace {

// A push service over the fakes, whose waits are only recorded.
struct PushRig {
    PushRig()
    {
        // The pointers are taken before the service gets ownership. They stay usable only while
        // the service keeps the fakes, so they must not be used once it is gone.
        auto fakeProvider = std::make_unique<FakePushProvider>();
        provider = fakeProvider.get();
        auto fakeNotifier = std::make_unique<FakeNotifier>();
        notifier = fakeNotifier.get();
        notifier->steps = &provider->steps;
        // The callback takes the place of the real delay: it notes the span and returns a task
        // that ends without waiting, so retries of 3000 ms and more cost no test time. It captures
        // this, so a rig must not be moved or copied once built.
        service =
            std::make_unique<PushService>(std::move(fakeProvider), [this](std::chrono::milliseconds span) {
                waits.append(span.count());
                return []() -> Task<> { co_return; }();
            });
        service->setLocalNotifier(std::move(fakeNotifier));
    }

    FakePushProvider *provider = nullptr;
    FakeNotifier *notifier = nullptr;
    QList<qint64> waits;
    std::unique_ptr<PushService> service;
};

PushMessage message(bool withNotification, QVariantMap data)
{
    PushMessage m;
    if (withNotification)
        m.notification = PushMessage::Notification{QStringLiteral("Yangi xabar"), QStringLiteral("Matn")};
    m.data = std::move(data);
    return m;
}

const QStringList kAllSteps{"initialize", "background", "notifications", "permission",
                            "foreground", "opened",     "initial",       "refresh"};

} // namespace

class PushServiceTest : public QObject {
    Q_OBJECT
private slots:
    void initRunsEveryStepInOrderOnce()
    {
        PushRig rig;
        rig.provider->launchMessage = message(false, {{"route", "sotuvlar"}});
        QSignalSpy spy(&rig.service->pushTapData, &PushTapData::changed);
        await(rig.service->init());
        QCOMPARE(rig.provider->steps, kAllSteps);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(rig.service->pushTapData.value(),
                 std::optional<QVariantMap>(QVariantMap{{"route", "sotuvlar"}}));
        // A repeated run would append its names again and make the list longer than kAllSteps.
        await(rig.service->init());
        QCOMPARE(rig.provider->steps, kAllSteps);
    }

    void failingStepEndsInitForGood_data()
    {
        QTest::addColumn<QString>("failAt");
        for (const QString &step : kAllSteps)
            QTest::newRow(qPrintable(step)) << step;
    }

    void failingStepEndsInitForGood()
    {
        QFETCH(QString, failAt);
        PushRig rig;
        rig.provider->failAt = failAt;
        // The provider has no step called "notifications", so for that row its failAt matches
        // nothing and the notifier has to fail instead.
        rig.notifier->fail = failAt == QLatin1String("notifications");
        await(rig.service->init());
        // A step is recorded before it throws, so the failing one is included: for "permission",
        // at index 3, the first four names are expected.
        const QStringList expected = kAllSteps.mid(0, kAllSteps.indexOf(failAt) + 1);
        QCOMPARE(rig.provider->steps, expected);
        QVERIFY(rig.service->isInitialized());
        // With the faults gone, a second init() could now get through. The unchanged list shows
        // that a broken start is not tried again.
        rig.provider->failAt.clear();
        rig.notifier->fail = false;
        await(rig.service->init());
        QCOMPARE(rig.provider->steps, expected);
    }

    void withoutLocalNotificationsInitStopsThere()
    {
        auto provider = std::make_unique<FakePushProvider>();
        FakePushProvider *fake = provider.get();
        PushService service(std::move(provider));
        await(service.init());
        QCOMPARE(fake->steps, (QStringList{"initialize", "background"}));
    }

    void platformWithoutPushRunsOn()
    {
        PushService service(std::make_unique<UnavailablePushProvider>());
        auto notifier = std::make_unique<FakeNotifier>();
        FakeNotifier *fake = notifier.get();
        QStringList steps;
        fake->steps = &steps;
        service.setLocalNotifier(std::move(notifier));
        await(service.init());
        QVERIFY(service.isInitialized());
        QVERIFY(steps.isEmpty());
        QVERIFY(!service.pushTapData.value());
    }

    void foregroundMessagesAndTaps()
    {
        PushRig rig;
        await(rig.service->init());
        QSignalSpy spy(&rig.service->pushTapData, &PushTapData::changed);
        rig.provider->foreground(message(false, {{"route", "x"}}));
        QVERIFY(rig.notifier->shown.isEmpty());
        QCOMPARE(spy.count(), 0);

        const QVariantMap data{{"route", "bildirishnoma"}, {"id", "n7"}};
        rig.provider->foreground(message(true, data));
        QCOMPARE(rig.notifier->shown.size(), 1);
        const FakeNotifier::Shown shown = rig.notifier->shown.first();
        QCOMPARE(shown.title, QStringLiteral("Yangi xabar"));
        QCOMPARE(shown.body, QStringLiteral("Matn"));
        // The payload is the message's data as JSON. It is all that is handed back on a tap, so
        // the whole map has to survive the round trip.
        COMPARE_JSON(json::parse(shown.payload), Json({{"id", "n7"}, {"route", "bildirishnoma"}}));
        QCOMPARE(spy.count(), 0);
        rig.notifier->tap(shown.payload);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(*rig.service->pushTapData.value(), data);

        // The handler resets it; an opened message sets it again.
        rig.service->pushTapData.reset();
        rig.provider->opened(message(true, {{"route", "sotuvlar"}}));
        QCOMPARE(rig.service->pushTapData.value()->value("route"), QVariant("sotuvlar"));
    }

    void tapPayloadsThatAreNoObject_data()
    {
        QTest::addColumn<std::optional<QString>>("payload");
        // No value at all differs from the next row, where the optional holds an empty text. The
        // last two rows are valid JSON but not objects, so parsing alone does not reject them.
        QTest::newRow("none") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString());
        QTest::newRow("not json") << std::optional<QString>("{route:");
        QTest::newRow("a list") << std::optional<QString>("[1,2]");
        QTest::newRow("a text") << std::optional<QString>("\"route\"");
    }

    void tapPayloadsThatAreNoObject()
    {
        QFETCH(std::optional<QString>, payload);
        PushRig rig;
        await(rig.service->init());
        // Set before the spy is made, so the count starts at zero and a reset or overwrite by the
        // bad payload would show.
        rig.service->pushTapData.setValue({{"route", "earlier"}});
        QSignalSpy spy(&rig.service->pushTapData, &PushTapData::changed);
        rig.notifier->tap(payload);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(rig.service->pushTapData.value()->value("route"), QVariant("earlier"));
    }

    void renewedTokensAreDelivered()
    {
        PushRig rig;
        QStringList delivered;
        bool failing = true;
        rig.service->onToken = [&delivered, &failing](QString token) -> Task<> {
            delivered << token;
            if (failing)
                throw std::runtime_error("backend down");
            co_return;
        };
        await(rig.service->init());
        // Nothing is awaited after the call, so the checks rely on the delivery finishing within
        // it. A refused token still becomes lastToken, and the failure does not keep the next
        // token from being delivered.
        rig.provider->refreshed("tok-1");
        QCOMPARE(rig.service->lastToken, std::optional<QString>("tok-1"));
        failing = false;
        rig.provider->refreshed("tok-2");
        QCOMPARE(delivered, (QStringList{"tok-1", "tok-2"}));
        QCOMPARE(rig.service->lastToken, std::optional<QString>("tok-2"));
    }

    // Each row gives the provider's answers, how many of the first deliveries are refused, the
    // expected waits in milliseconds and the expected deliveries. The wait grows by 3000 ms per
    // failed attempt, whether the token was missing, the token service threw or the backend
    // refused: two misses give 3000 and 6000.
    void registerTokenRetries_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("tokens");
        QTest::addColumn<int>("failingDeliveries");
        QTest::addColumn<QList<qint64>>("waits");
        QTest::addColumn<int>("deliveries");
        QTest::newRow("at once") << QList<std::optional<QString>>{QString("t")} << 0 << QList<qint64>{} << 1;
        QTest::newRow("third attempt")
            << QList<std::optional<QString>>{std::nullopt, std::nullopt, QString("t")} << 0
            << QList<qint64>{3000, 6000} << 1;
        QTest::newRow("service failing, then a token")
            << QList<std::optional<QString>>{QString(), QString("t")} << 0 << QList<qint64>{3000} << 1;
        QTest::newRow("never a token")
            << QList<std::optional<QString>>{} << 0 << QList<qint64>{3000, 6000, 9000, 12000, 15000} << 0;
        QTest::newRow("backend refusing every time") << QList<std::optional<QString>>(5, QString("t")) << 5
                                                     << QList<qint64>{3000, 6000, 9000, 12000, 15000} << 5;
        QTest::newRow("backend refusing once")
            << QList<std::optional<QString>>(5, QString("t")) << 1 << QList<qint64>{3000} << 2;
    }

    void registerTokenRetries()
    {
        QFETCH(QList<std::optional<QString>>, tokens);
        QFETCH(int, failingDeliveries);
        QFETCH(QList<qint64>, waits);
        QFETCH(int, deliveries);
        PushRig rig;
        rig.provider->tokens = tokens;
        int calls = 0;
        rig.service->onToken = [&calls, failingDeliveries](QString) -> Task<> {
            if (++calls <= failingDeliveries)
                throw ApiException(500, "down");
            co_return;
        };
        await(rig.service->registerToken());
        QCOMPARE(rig.waits, waits);
        QCOMPARE(calls, deliveries);
        // lastToken tells that a token was obtained, not that the backend took it: with five
        // refused deliveries it is still set.
        QCOMPARE(rig.service->lastToken.has_value(), deliveries > 0);
    }

    void tokenReachesTheBackend()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("POST", "/push/teacher/register-token", 200, Json::object());
        PushRig rig;
        rig.provider->tokens = {QString("device-7")};
        ApiService *api = f.api.get();
        // Joins the token path to ApiService, so the request is checked as the backend gets it.
        // The fixture is declared before the rig and so outlives the service whose callback holds
        // this pointer.
        rig.service->onToken = [api](QString token) -> Task<> { co_await api->registerPushToken(token); };
        await(rig.service->registerToken());
        const auto request = lastOf(f.backend, "POST", "/push/teacher/register-token");
        QVERIFY(request);
        COMPARE_JSON(request->json()["token"], Json("device-7"));
        COMPARE_JSON(request->json()["platform"], Json("windows"));
        QVERIFY(rig.waits.isEmpty());
    }
};

TOVREL_REGISTER_TEST(PushServiceTest);
#include "push_test.moc"
