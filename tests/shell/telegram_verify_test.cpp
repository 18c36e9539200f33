/*
 * Tests the Telegram confirmation of a phone number from the start request through status polling
 * to the check of the typed code. The fixture pushes the screen in a signed-out application and
 * records how it closes; each test scripts the backend's start, status and verify replies. A start
 * reply supplies the registration code and the bot link, polling with that code waits for the
 * one-time code to be sent, and the verify request carries both codes. Links go to a fake launcher
 * plug-in on an engine shared by the whole class, whose static state is reset before each test.
 */
#include "support/held_reply.h"
#include "support/test_main.h"

#include "shell_support.h"

#include "screens/auth/telegram_verify_screen.h"
#include "utils/platform_channel.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include "tovrel_engine.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using Json = nlohmann::ordered_json;

// kStatus ends in a slash because the registration code is appended to it; the tests match it as a
// prefix, whatever the code.
const QString kInit = QStringLiteral("/telegram/register/init");
const QString kStatus = QStringLiteral("/telegram/register/status/");
const QString kVerify = QStringLiteral("/telegram/register/verify");

// The URL launcher plug-in: remembers what it was asked and answers as configured.
struct TelegramVerifyFakeLauncher {
    // The handler is a plain function registered without user data, so what it records and how it
    // answers are static. They outlive a test, which is why init() resets them.
    static inline QStringList opened;
    static inline bool fails = false;

    static void handle(const char *method, const char *arguments, TovrelMethodReplyRef reply, void *)
    {
        if (qstrcmp(method, "launch") != 0)
            return TovrelMethodReplyError(reply, "unknown");
        // Recorded before the failure check, so a launch that fails still counts as having reached
        // the launcher.
        opened << QString::fromUtf8(arguments);
        if (fails)
            return TovrelMethodReplyError(reply, "ACTIVITY_NOT_FOUND");
        TovrelMethodReplySuccess(reply, "true");
    }
};

// Counts requests as they arrive, answered or not, so a poll whose reply is held back is included.
int statusRequests(const FakeBackend &backend)
{
    int count = 0;
    for (const auto &request : backend.requests())
        count += request.route.startsWith(kStatus);
    return count;
}

// Gives an empty string when there is no snack bar, so a row expecting no message compares equal
// without a special case.
QString telegramVerifySnackText(QWidget *window)
{
    auto *bar = window->findChild<QLabel *>(QStringLiteral("snackBar"));
    return bar ? bar->accessibleName() : QString();
}

// The confirmation pushed over the sign-in screen, as the registration screen pushes it.
struct TelegramVerifyPushed {
    // Without a status argument no status route is set here, and the test must install its own
    // before the first poll. That leaves time, since the first poll comes about two seconds after
    // the start reply.
    TelegramVerifyPushed(const Json &start, std::optional<Json> status = std::nullopt)
        : app(std::nullopt, QSize(600, 900))
    {
        app.fixture.backend.onJson("POST", kInit, 200, start);
        // The reply is captured by value: the handler runs long after the constructor's argument
        // has gone.
        if (status)
            app.fixture.backend.onPrefix("GET", kStatus, [status](const FakeBackend::Request &) {
                return FakeBackend::json(200, *status);
            });
        screen = new TelegramVerifyScreen(*app.fixture.api, QStringLiteral("+998901112233"));
        // self is a parameter and not a capture, since the lambda object is gone after this
        // statement while the coroutine waits for the screen to close.
        [](TelegramVerifyPushed *self) -> Task<> {
            self->result = co_await self->app.root->navigator()->pushForResult(self->screen);
            self->closed = true;
        }(this);
    }
    FakeBackend &backend() { return app.fixture.backend; }
    // Waits for the start reply to be handled, whether it succeeded or not. It returns false on a
    // timeout, and also if the screen is deleted meanwhile, as the QPointer is then null.
    bool settled()
    {
        return shell::waitUntil([this] { return screen && !screen->isLoading(); });
    }

    // app comes last so that it is destroyed first, while the fields the coroutine writes to still
    // exist.
    QPointer<TelegramVerifyScreen> screen;
    QVariant result;
    bool closed = false;
    shell::ShellApp app;
};

// Only the code follows the argument; the link keeps reg-1. Tests passing another code therefore
// look at the code and not at the link.
Json started(const char *code = "reg-1")
{
    return {{"code", code}, {"deepLink", "tg://resolve?domain=tovrel_bot&start=reg-1"}, {"botEnabled", true}};
}

} // namespace

class TelegramVerifyTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once for the class. The launcher's handler is registered before the engine is handed to
    // the platform layer, so no launch can find the channel unanswered.
    void initTestCase()
    {
        TovrelEngineProperties properties{};
        m_engine = TovrelEngineCreate(&properties);
        TovrelPluginRegistrarSetMethodHandler(TovrelEngineGetPluginRegistrar(m_engine, "UrlLauncherPlugin"),
                                              "tovrel/url_launcher", &TelegramVerifyFakeLauncher::handle,
                                              nullptr);
        platform::setEngine(m_engine);
    }
    void cleanupTestCase()
    {
        // Detached before it is destroyed, so the platform layer is not left with a dangling
        // engine.
        platform::setEngine(nullptr);
        TovrelEngineDestroy(m_engine);
    }
    // Runs before every test and every data row, so a link opened in one row is not counted in the
    // next.
    void init()
    {
        TelegramVerifyFakeLauncher::opened.clear();
        TelegramVerifyFakeLauncher::fails = false;
    }

    void startSendsThePhoneAndFirstPollComesAfterTwoSeconds()
    {
        TelegramVerifyPushed pushed(started(), Json{{"otpSent", false}});
        QVERIFY(pushed.screen->isLoading());
        QVERIFY(pushed.settled());
        QElapsedTimer clock;
        // The clock starts a little after the poll's timer, because settled() has to notice the
        // end of loading first. The lower bound of 1800 ms leaves room for that.
        clock.start();
        const auto requests = pushed.backend().requests();
        QCOMPARE(requests.first().route, kInit);
        QCOMPARE(shell::dump(requests.first().json()),
                 shell::dump(Json{{"kind", "teacher"}, {"phone", "+998901112233"}}));
        QVERIFY(shell::waitUntil([&] { return statusRequests(pushed.backend()) == 1; }, 4000));
        QVERIFY2(clock.elapsed() >= 1800, qPrintable(QString::number(clock.elapsed())));
        // The code from the start reply has to end up in the path of the poll.
        QCOMPARE(pushed.backend().requests().last().route, kStatus + QStringLiteral("reg-1"));
        QVERIFY(pushed.screen->openBotButton()->isVisible());
        QVERIFY(!pushed.screen->codeField()->isVisible());
    }

    // What the status replies do to the screen.
    void statusReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("polling");
        QTest::addColumn<QString>("error");
        QTest::newRow("code sent") << QByteArray("{\"otpSent\":true}") << 200 << true << false << QString();
        // The flag must be a JSON boolean; the string "true" leaves the screen waiting and
        // polling.
        QTest::newRow("text true is not sent")
            << QByteArray("{\"otpSent\":\"true\"}") << 200 << false << true << QString();
        // Expiry stops the polling and shows an error, but the bot button stays, since it gives
        // way only when a code was sent.
        QTest::newRow("expired") << QByteArray("{\"otpSent\":false,\"expired\":true}") << 200 << false
                                 << false << QStringLiteral("Vaqt tugadi. Qaytadan urinib ko'ring");
        QTest::newRow("sent beats expired")
            << QByteArray("{\"otpSent\":true,\"expired\":true}") << 200 << true << false << QString();
        // One failed poll is no reason to stop: no error appears and the next tick asks again.
        QTest::newRow("failed request is ignored")
            << QByteArray("{\"message\":\"down\"}") << 500 << false << true << QString();
        QTest::newRow("reply not an object") << QByteArray("[1]") << 200 << false << true << QString();
    }
    void statusReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, httpStatus);
        QFETCH(bool, sent);
        QFETCH(bool, polling);
        QFETCH(QString, error);
        TelegramVerifyPushed pushed(started());
        pushed.backend().onPrefix("GET", kStatus, [=](const FakeBackend::Request &) {
            return FakeBackend::Response{httpStatus, reply};
        });
        QVERIFY(pushed.settled());
        QVERIFY(shell::waitUntil([&] { return statusRequests(pushed.backend()) == 1; }, 4000));
        // The request is counted on arrival, before its reply reaches the screen, so the state is
        // read only after the network has gone idle.
        QVERIFY(networkIdle(*pushed.app.fixture.api));
        TelegramVerifyScreen *screen = pushed.screen;
        QCOMPARE(screen->isCodeSent(), sent);
        QCOMPARE(screen->isPolling(), polling);
        QCOMPARE(screen->errorText().value_or(QString()), error);
        QCOMPARE(screen->codeField()->isVisible(), sent);
        QCOMPARE(screen->openBotButton()->isVisible(), !sent);
    }

    // What the start reply does to the screen.
    void startReplies_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("botEnabled");
        QTest::addColumn<bool>("polling");
        QTest::addColumn<QString>("error");
        const QString failed = QStringLiteral("Ulanishda xatolik. Qaytadan urinib ko'ring");
        // A missing flag means enabled, while one of the wrong type, as in the last row, fails the
        // whole start.
        QTest::newRow("no botEnabled counts as enabled")
            << 200 << QByteArray("{\"code\":\"c1\",\"deepLink\":\"tg://x\"}") << true << true << QString();
        QTest::newRow("bot disabled")
            << 200 << QByteArray("{\"code\":\"c1\",\"botEnabled\":false}") << false << false << QString();
        // A failed start leaves the bot flag at true. The open button therefore stays and the
        // restart button stays hidden, with the error as the only sign.
        QTest::newRow("failed start") << 500 << QByteArray("{\"message\":\"x\"}") << true << false << failed;
        // A reply with status 200 is not enough: a code that is a number gives the same error as a
        // failed request.
        QTest::newRow("code of the wrong kind")
            << 200 << QByteArray("{\"code\":5}") << true << false << failed;
        QTest::newRow("botEnabled as text")
            << 200 << QByteArray("{\"code\":\"c\",\"botEnabled\":\"no\"}") << true << false << failed;
    }
    void startReplies()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, reply);
        QFETCH(bool, botEnabled);
        QFETCH(bool, polling);
        QFETCH(QString, error);
        // The empty object is only a placeholder. The row's own handler has to replace it before
        // settled() runs the event loop, or the expectations would be checked against the wrong
        // reply.
        TelegramVerifyPushed pushed(Json::object(), Json{{"otpSent", false}});
        pushed.backend().on("POST", kInit, [=](const FakeBackend::Request &) {
            return FakeBackend::Response{httpStatus, reply};
        });
        QVERIFY(pushed.settled());
        TelegramVerifyScreen *screen = pushed.screen;
        QCOMPARE(screen->isBotEnabled(), botEnabled);
        QCOMPARE(screen->isPolling(), polling);
        QCOMPARE(screen->errorText().value_or(QString()), error);
        // The restart and open buttons exclude each other, and the bot flag alone decides which
        // one shows, even after an error.
        QCOMPARE(screen->restartButton()->isVisible(), !botEnabled);
        QCOMPARE(screen->openBotButton()->isVisible(), botEnabled);
        QCOMPARE(screen->explanation()->text().startsWith(QStringLiteral("Telegram tasdiqlash xizmati")),
                 !botEnabled);
    }

    // Without a code the timer runs but its ticks ask nothing.
    void startWithoutCodeAsksNothing()
    {
        // The status reply would say the code was sent, so a request that slipped out would show
        // twice: in the count and in the bot button disappearing.
        TelegramVerifyPushed pushed(Json{{"botEnabled", true}}, Json{{"otpSent", true}});
        QVERIFY(pushed.settled());
        QVERIFY(pushed.screen->isPolling());
        // A tick of the poll's timer has run its slot (connected before the spy).
        QTimer *poll = nullptr;
        // The poll's timer is recognised by its interval, as the screen's child widgets may own
        // timers too.
        for (QTimer *timer : pushed.screen->findChildren<QTimer *>())
            if (timer->interval() == TelegramVerifyScreen::kPollMs)
                poll = timer;
        QVERIFY(poll);
        QSignalSpy ticks(poll, &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 1, TelegramVerifyScreen::kPollMs + 10000);
        QVERIFY(networkIdle(*pushed.app.fixture.api));
        QCOMPARE(statusRequests(pushed.backend()), 0);
        QVERIFY(pushed.screen->openBotButton()->isVisible());
    }

    // "Qaytadan urinish" starts again and keeps the old flag until the new reply.
    void restartAsksAgain()
    {
        // The bot must be disabled at first, because the restart button is visible only then.
        TelegramVerifyPushed pushed(Json{{"code", "c1"}, {"botEnabled", false}}, Json{{"otpSent", false}});
        QVERIFY(pushed.settled());
        pushed.backend().onJson("POST", kInit, 200, started("c2"));
        QTest::mouseClick(pushed.screen->restartButton(), Qt::LeftButton);
        // Checked before settled(): were loading not already on, the wait would end at once and
        // the old state would be read.
        QVERIFY(pushed.screen->isLoading());
        // The old code is dropped as soon as the restart begins, not when the new reply arrives.
        QVERIFY(!pushed.screen->registrationCode());
        QVERIFY(pushed.settled());
        QCOMPARE(pushed.screen->registrationCode(), std::optional<QString>(QStringLiteral("c2")));
        QVERIFY(pushed.screen->isBotEnabled());
        QVERIFY(pushed.screen->isPolling());
    }

    // The field keeps digits only, six at most; the button follows it.
    void codeFieldKeepsSixDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("six digits") << "123456"
                                    << "123456" << true;
        QTest::newRow("five digits") << "12345"
                                     << "12345" << false;
        // Dropped letters don't use up the limit: cutting the input to six characters first would
        // leave 1a2b3c, and so just 123.
        QTest::newRow("letters dropped") << "1a2b3c4d5e6"
                                         << "123456" << true;
        QTest::newRow("seventh digit dropped") << "1234567"
                                               << "123456" << true;
        QTest::newRow("only letters") << "abc-+ "
                                      << "" << false;
    }
    void codeFieldKeepsSixDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, enabled);
        TelegramVerifyPushed pushed(started(), Json{{"otpSent", true}});
        QVERIFY(pushed.settled());
        // The field stays hidden until a status reply reports the code as sent, so typing has to
        // wait for the first poll. Four seconds cover its two-second delay.
        QTRY_VERIFY_WITH_TIMEOUT(pushed.screen->isCodeSent(), 4000);
        QTest::keyClicks(pushed.screen->codeField(), typed);
        QCOMPARE(pushed.screen->codeField()->text(), kept);
        QCOMPARE(pushed.screen->verifyButton()->isEnabled(), enabled);
    }

    // The verification's answers; success hands back the exchange's code, not the typed digits.
    void verification_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("verified") << 200 << QByteArray("{\"verified\":true}") << QString();
        QTest::newRow("wrong code") << 200 << QByteArray("{\"verified\":false}")
                                    << QStringLiteral("Kod noto'g'ri. Qaytadan tekshiring");
        // Success needs an explicit true; an empty object is treated as a wrong code.
        QTest::newRow("no verified counts as not")
            << 200 << QByteArray("{}") << QStringLiteral("Kod noto'g'ri. Qaytadan tekshiring");
        QTest::newRow("failure") << 500 << QByteArray("{\"message\":\"x\"}")
                                 << QStringLiteral("Xatolik yuz berdi. Qaytadan urinib ko'ring");
    }
    void verification()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        // The registration code and the typed digits differ, so a mix-up would show in the result
        // or in the request's body.
        TelegramVerifyPushed pushed(started("reg-42"), Json{{"otpSent", true}});
        pushed.backend().on("POST", kVerify, [=](const FakeBackend::Request &) {
            return FakeBackend::Response{httpStatus, reply};
        });
        QVERIFY(pushed.settled());
        QTRY_VERIFY_WITH_TIMEOUT(pushed.screen->isCodeSent(), 4000);
        QTest::keyClicks(pushed.screen->codeField(), "654321");
        QTest::mouseClick(pushed.screen->verifyButton(), Qt::LeftButton);
        // An empty error marks the row that succeeds and closes the screen.
        if (error.isEmpty()) {
            QTRY_VERIFY(pushed.closed);
            QCOMPARE(pushed.result, QVariant(QStringLiteral("reg-42")));
        } else {
            QTRY_COMPARE(pushed.screen->errorText().value_or(QString()), error);
            // After a refusal the screen stays open with the button enabled, so the user can try
            // again without starting over.
            QVERIFY(!pushed.screen->isVerifying());
            QVERIFY(pushed.screen->verifyButton()->isEnabled());
            QVERIFY(!pushed.closed);
        }
        // Checked for every row, as the request is the same whatever the answer. If there were
        // several, the last body would count.
        QByteArray body;
        for (const auto &request : pushed.backend().requests()) {
            if (request.route == kVerify)
                body = request.body;
        }
        QCOMPARE(shell::dump(Json::parse(body.toStdString())),
                 shell::dump(Json{{"code", "reg-42"}, {"otp", "654321"}}));
    }

    // Leaving while a status request is open: nothing changes afterwards and nothing more is asked.
    void leavingMidPollStopsEverything()
    {
        TelegramVerifyPushed pushed(started());
        // The gate is shared by the handler and the test: the handler holds its reply until open()
        // is called, long after the poll arrived.
        auto held = std::make_shared<ReplyGate>();
        pushed.backend().onPrefix("GET", kStatus, heldReply(held, 200, {{"otpSent", true}}));
        QVERIFY(pushed.settled());
        QVERIFY(shell::waitUntil([&] { return statusRequests(pushed.backend()) == 1; }, 4000));
        QTest::keyClick(pushed.screen, Qt::Key_Escape);
        QTRY_VERIFY(pushed.closed);
        QVERIFY(!pushed.result.isValid());
        // The late reply says the code was sent, which would change the screen if it were still in
        // use.
        held->open();
        // The poll's timer is the screen's: with the screen gone and the open request answered,
        // nothing more is asked.
        QTRY_VERIFY_WITH_TIMEOUT(!pushed.screen, 10000);
        QVERIFY(networkIdle(*pushed.app.fixture.api));
        // Still the one request from before leaving.
        QCOMPARE(statusRequests(pushed.backend()), 1);
    }

    // The bot link opens through the one list of schemes.
    void botLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("launcherFails");
        QTest::addColumn<bool>("reachesLauncher");
        QTest::addColumn<QString>("snack");
        QTest::newRow("tg link") << "tg://resolve?domain=tovrel_bot&start=r" << false << true << QString();
        QTest::newRow("https link") << "https://t.me/tovrel_bot?start=r" << false << true << QString();
        // A refused scheme, an unparsable text and an empty link are dropped silently, without a
        // launch or a message.
        QTest::newRow("other scheme opens nothing") << "javascript:alert(1)" << false << false << QString();
        QTest::newRow("unparsable opens nothing") << "::not a link" << false << false << QString();
        QTest::newRow("empty opens nothing") << "" << false << false << QString();
        // The only row where the launcher is reached and then refuses, which the user learns from
        // the snack bar.
        QTest::newRow("launcher error") << "tg://resolve?domain=tovrel_bot" << true << true
                                        << QStringLiteral("Telegram ilovasi topilmadi");
    }
    void botLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, launcherFails);
        QFETCH(bool, reachesLauncher);
        QFETCH(QString, snack);
        TelegramVerifyFakeLauncher::fails = launcherFails;
        // The reply has no botEnabled, which counts as enabled, so the bot button is there to be
        // clicked.
        TelegramVerifyPushed pushed(Json{{"code", "r"}, {"deepLink", link.toStdString()}},
                                    Json{{"otpSent", false}});
        QVERIFY(pushed.settled());
        QTest::mouseClick(pushed.screen->openBotButton(), Qt::LeftButton);
        // Where nothing should open, the count of 0 would match at once; draining first lets an
        // unwanted launch happen and be seen.
        drainEvents();
        QTRY_COMPARE_WITH_TIMEOUT(TelegramVerifyFakeLauncher::opened.size(), reachesLauncher ? 1 : 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(telegramVerifySnackText(pushed.app.window.get()), snack, 10000);
        // A failed launch is reported in the snack bar alone and leaves the screen's own error
        // line empty.
        QVERIFY(!pushed.screen->errorText());
    }

private:
    // Created in initTestCase() and destroyed in cleanupTestCase(); the tests in between share it.
    TovrelEngineRef m_engine = nullptr;
};

TOVREL_REGISTER_TEST(TelegramVerifyTest);
#include "telegram_verify_test.moc"
