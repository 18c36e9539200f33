/*
 * Drives the sign-in screen from its first frame through sign-in, failures, the phone prefix, the
 * password eye and the Telegram reset link. Each test builds its own ShellApp without a token,
 * scripts replies on its fake backend, acts through mouse and keyboard events, and then reads the
 * error text, the request log or the screens present. Opening a link goes through the platform
 * channel to LoginScreenFakeLauncher, which is registered once on an engine shared by all tests.
 * Its static state is reset by init() before each run, and cleanup() restores Uzbek afterwards.
 */
#include "support/test_main.h"

#include "shell_support.h"

#include "screens/auth/login_screen.h"
#include "screens/auth/pin_screen.h"
#include "utils/platform_channel.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include "tovrel_engine.h"

#include <QAbstractButton>
#include <QTest>

namespace {

// The URL launcher plug-in as a test double: remembers what it was asked to open and answers
// with the configured result.
struct LoginScreenFakeLauncher {
    // Static because the handler is a plain function registered without user data, so it has no
    // instance to write to.
    static inline QStringList opened;
    // Holds a bare pointer: whatever a test assigns must stay alive until the last launch has been
    // answered.
    static inline const char *answer = "true";

    // Each method gets a success reply carrying the configured answer, but only "launch" is
    // recorded, so other calls on the channel do not disturb the count of opened links.
    static void handle(const char *method, const char *arguments, TovrelMethodReplyRef reply, void *)
    {
        if (qstrcmp(method, "launch") == 0)
            opened << QString::fromUtf8(arguments);
        TovrelMethodReplySuccess(reply, answer);
    }
};

QString errorOf(LoginScreen *login)
{
    return login->errorText().value_or(QStringLiteral("<none>"));
}

// Sends a real press to the inner line edit, since the phone prefix is a reaction to a tap; the
// point lies 20 pixels from the left edge at half height.
void clickField(AppTextField *field)
{
    QTest::mouseClick(field->edit(), Qt::LeftButton, {}, QPoint(20, field->edit()->height() / 2));
}

} // namespace

// The engine and the launcher are shared by the whole class, while preferences, backend and window
// belong to the ShellApp of each test.
class LoginScreenTest : public QObject {
    Q_OBJECT
private slots:
    // The handler is registered before the engine is handed to the platform layer, so a launch can
    // never arrive at an engine without one.
    void initTestCase()
    {
        TovrelEngineProperties properties{};
        m_engine = TovrelEngineCreate(&properties);
        QVERIFY(m_engine);
        TovrelPluginRegistrarSetMethodHandler(TovrelEngineGetPluginRegistrar(m_engine, "UrlLauncherPlugin"),
                                              "tovrel/url_launcher", &LoginScreenFakeLauncher::handle,
                                              nullptr);
        platform::setEngine(m_engine);
    }
    void cleanupTestCase()
    {
        // Detaches the engine before destroying it; in the other order the platform layer would be
        // left with a dangling handle.
        platform::setEngine(nullptr);
        TovrelEngineDestroy(m_engine);
    }
    // Runs before each data row too, so a count of opened links starts from zero and a "false"
    // answer from an earlier row does not linger.
    void init()
    {
        LoginScreenFakeLauncher::opened.clear();
        LoginScreenFakeLauncher::answer = "true";
    }
    // Some tests here switch the process-wide language to English; the others rely on Uzbek error
    // texts.
    void cleanup() { LocaleController::instance().setLocale(QStringLiteral("uz")); }

    // Without a token the first frame is the sign-in screen, fresh, and nothing is asked.
    void firstFrameWithoutToken()
    {
        shell::ShellApp app(std::nullopt, QSize(600, 900));
        auto *login = app.find<LoginScreen>();
        QVERIFY(login);
        QVERIFY(!app.root->findChild<QWidget *>(QStringLiteral("ProgressPage")));
        // With no token saved there is no session to check, so not even one request may have gone
        // out.
        QCOMPARE(app.fixture.backend.requestCount(), 0);
        QCOMPARE(login->passwordField()->edit()->echoMode(), QLineEdit::Password);
        QVERIFY(!login->errorText());
        QVERIFY(login->signInButton()->isEnabled());
        // The box exists from the start and is merely hidden, so visibility is tested and not
        // presence.
        QVERIFY(!login->findChild<QWidget *>(QStringLiteral("errorBox"))->isVisible());
        QCOMPARE(login->phoneField()->edit()->placeholderText(), QStringLiteral("+998 XX XXX XX XX"));
        // Every control a person acts on has a name.
        for (QAbstractButton *button : login->findChildren<QAbstractButton *>())
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        saveScreenshot(app.window.get(), QStringLiteral("shell_login_narrow"));
    }

    void emptyFields_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("error");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "uz"
                                    << "Telefon va parolni kiriting";
        // Fields holding only blanks or tabs count as empty, and one such field is enough to stop
        // the sign-in.
        QTest::newRow("blank password") << "+998901234567"
                                        << "   "
                                        << "uz"
                                        << "Telefon va parolni kiriting";
        QTest::newRow("blank phone, English") << "  "
                                              << "secret"
                                              << "en"
                                              << "Enter phone and password";
        QTest::newRow("blank password, English") << "+998901234567"
                                                 << " \t"
                                                 << "en"
                                                 << "Enter phone and password";
    }
    void emptyFields()
    {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, language);
        QFETCH(QString, error);
        shell::ShellApp app(std::nullopt);
        // Set after the application is built but before the click, so the error has to be worded
        // in the language in force at that moment.
        LocaleController::instance().setLocale(language);
        auto *login = app.find<LoginScreen>();
        login->phoneField()->edit()->setText(phone);
        login->passwordField()->edit()->setText(password);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QCOMPARE(errorOf(login), error);
        QVERIFY(login->findChild<QWidget *>(QStringLiteral("errorBox"))->isVisible());
        // Waiting for the network to settle gives a wrongly sent request time to show up; without
        // it a count of zero would prove little.
        QVERIFY(networkIdle(*app.fixture.api));
        QCOMPARE(app.fixture.backend.requestCount(), 0);
        // Any change in a field hides the box.
        QTest::keyClicks(login->passwordField()->edit(), QStringLiteral("x"));
        QVERIFY(!login->errorText());
    }

    // A phone typed with blanks inside reaches the backend with them; the main screen becomes
    // the only screen.
    void signInSucceeds()
    {
        shell::ShellApp app(std::nullopt);
        app.fixture.backend.on(
            QStringLiteral("POST"), QStringLiteral("/auth/login"), [](const FakeBackend::Request &) {
                FakeBackend::Response response =
                    FakeBackend::json(200, {{"token", "new-token"}, {"teacher", shell::sampleTeacher()}});
                // The delay of 150 ms keeps the request open long enough to see the signing-in
                // state and the disabled button below.
                response.delayMs = 150;
                return response;
            });
        auto *login = app.find<LoginScreen>();
        // The outer blanks are trimmed and the inner ones kept: " +998 90 123 45 67 " is sent as
        // "+998 90 123 45 67". The password loses its outer blanks in the same way.
        QTest::keyClicks(login->phoneField()->edit(), QStringLiteral(" +998 90 123 45 67 "));
        QTest::keyClicks(login->passwordField()->edit(), QStringLiteral(" secret "));
        // Return in the password field submits the form just as the button does.
        QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return);
        QVERIFY(login->isSigningIn());
        QVERIFY(!login->signInButton()->isEnabled());
        QTRY_VERIFY(app.find<MainScreen>() && app.find<MainScreen>()->isVisible());
        const auto requests = app.fixture.backend.requests();
        QCOMPARE(shell::requestsTo(app.fixture.backend, QStringLiteral("/auth/login")), 1);
        for (const auto &request : requests) {
            if (request.route != QLatin1String("/auth/login"))
                continue;
            QCOMPARE(QString::fromStdString(request.json()["phone"].get<std::string>()),
                     QStringLiteral("+998 90 123 45 67"));
            QCOMPARE(QString::fromStdString(request.json()["password"].get<std::string>()),
                     QStringLiteral("secret"));
        }
        Navigator *navigator = app.root->navigator();
        // Depth 1 means the main screen took the place of the sign-in screen and was not pushed
        // above it, so going back cannot lead to the form.
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(app.root->findChildren<MainScreen *>().size(), 1);
        // Popping the only screen must leave it where it is.
        navigator->pop();
        QCOMPARE(app.root->findChildren<MainScreen *>().size(), 1);

        // One main screen loads once: the journal groups from the new store set; the journal
        // tab asks again, and the income tab for the recent sales, only when first shown.
        QVERIFY(networkIdle(*app.fixture.api));
        QCOMPARE(shell::requestsTo(app.fixture.backend, QStringLiteral("/contents/my/journal")), 1);
        // The income tab has not been shown yet, so a request for sales at this point would mean
        // that it loads too early.
        QCOMPARE(shell::requestsTo(app.fixture.backend, QStringLiteral("/sales")), 0);
        app.waitForMain()->selectTab(MainScreen::Income);
        QVERIFY(networkIdle(*app.fixture.api));
        QCOMPARE(shell::requestsTo(app.fixture.backend, QStringLiteral("/sales")), 1);
    }

    // A teacher who signs in on the sign-in screen is not asked for the app-lock code.
    void signInSkipsTheAppLock()
    {
        shell::ShellApp app(std::nullopt);
        // The code is stored before the sign-in; without a saved code the absence of a PinScreen
        // would prove nothing.
        PinScreen::setPin(app.fixture.preferences, QStringLiteral("4821"));
        app.fixture.backend.onJson(QStringLiteral("POST"), QStringLiteral("/auth/login"), 200,
                                   {{"token", "new-token"}, {"teacher", shell::sampleTeacher()}});
        auto *login = app.find<LoginScreen>();
        QTest::keyClicks(login->phoneField()->edit(), QStringLiteral("+998901234567"));
        QTest::keyClicks(login->passwordField()->edit(), QStringLiteral("secret"));
        QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return);
        QTRY_VERIFY(app.find<MainScreen>() && app.find<MainScreen>()->isVisible());
        QVERIFY(!app.find<PinScreen>());
    }

    void signInFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // A 401 gets a fixed text and its "message" is ignored. The other statuses here show the
        // server's own message after a prefix, so 403 with "Bloklangan" reads "Server xatosi:
        // Bloklangan".
        QTest::newRow("wrong phone or password")
            << 401 << QByteArray("{\"message\":\"bad\"}") << "Telefon raqam yoki parol noto'g'ri";
        QTest::newRow("server message")
            << 500 << QByteArray("{\"message\":\"Ichki xato\"}") << "Server xatosi: Ichki xato";
        QTest::newRow("blocked account")
            << 403 << QByteArray("{\"message\":\"Bloklangan\"}") << "Server xatosi: Bloklangan";
    }
    void signInFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        shell::ShellApp app(std::nullopt);
        app.fixture.backend.onText(QStringLiteral("POST"), QStringLiteral("/auth/login"), status, body,
                                   "application/json");
        auto *login = app.find<LoginScreen>();
        login->phoneField()->edit()->setText(QStringLiteral("+998901234567"));
        login->passwordField()->edit()->setText(QStringLiteral("secret"));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        // The busy state has to end on failure too, otherwise the button would stay disabled and
        // no second try would be possible.
        QTRY_VERIFY(!login->isSigningIn());
        QCOMPARE(errorOf(login), error);
        QVERIFY(login->signInButton()->isEnabled());
        // Both fields keep what was typed, so the teacher can correct one of them and try again on
        // the same screen.
        QCOMPARE(login->phoneField()->edit()->text(), QStringLiteral("+998901234567"));
        QCOMPARE(login->passwordField()->edit()->text(), QStringLiteral("secret"));
        QCOMPARE(app.find<LoginScreen>(), login);
    }

    void signInUnreachable()
    {
        // Nothing is expected to listen on this loopback port, so the connection itself fails and
        // no HTTP status is received.
        const QString url = QStringLiteral("http://127.0.0.1:9");
        shell::ShellApp app(std::nullopt, QSize(1280, 800), url);
        auto *login = app.find<LoginScreen>();
        login->phoneField()->edit()->setText(QStringLiteral("+998901234567"));
        login->passwordField()->edit()->setText(QStringLiteral("secret"));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        // Allows 10 seconds, twice the default of QTRY_VERIFY, because a failing connection can
        // take longer to be reported.
        QTRY_VERIFY_WITH_TIMEOUT(!login->isSigningIn(), 10000);
        QCOMPARE(errorOf(login), QStringLiteral("Serverga ulanib bo'lmadi. Backend URL: ") + url);
    }

    void phonePrefixOnTap()
    {
        shell::ShellApp app(std::nullopt);
        auto *login = app.find<LoginScreen>();
        QLineEdit *phone = login->phoneField()->edit();
        // A tap on the empty field fills in "+998" and puts the cursor at 4, just after the
        // prefix, ready for the rest of the number.
        clickField(login->phoneField());
        QCOMPARE(phone->text(), QStringLiteral("+998"));
        QCOMPARE(phone->cursorPosition(), 4);
        QTest::keyClicks(phone, QStringLiteral("90"));
        // A second tap must not add the prefix again or wipe the digits: "+99890" stays as it is.
        clickField(login->phoneField());
        QCOMPARE(phone->text(), QStringLiteral("+99890"));
        // Once the field is emptied the prefix comes back on the next tap, so it depends on the
        // current text and not on a first-tap flag.
        phone->clear();
        clickField(login->phoneField());
        QCOMPARE(phone->text(), QStringLiteral("+998"));
        QCOMPARE(phone->cursorPosition(), 4);
    }

    void eyeTogglesThePassword()
    {
        shell::ShellApp app(std::nullopt);
        auto *login = app.find<LoginScreen>();
        QLineEdit *password = login->passwordField()->edit();
        // The accessible name tells what a click will do, so it says "show" while the password is
        // hidden and "hide" while it is visible.
        QCOMPARE(login->eyeButton()->accessibleName(), QStringLiteral("Parolni ko'rsatish"));
        QTest::mouseClick(login->eyeButton(), Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(login->eyeButton()->accessibleName(), QStringLiteral("Parolni yashirish"));
        QTest::mouseClick(login->eyeButton(), Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
    }

    void resetLink_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("launcherAnswer");
        QTest::addColumn<QString>("error"); // "<none>" when no error is shown
        QTest::addColumn<bool>("launched");
        QTest::newRow("opened") << 200 << QByteArray("{\"deepLink\":\"https://t.me/bot?start=reset\"}")
                                << QByteArray("true") << "<none>" << true;
        QTest::newRow("tg scheme") << 200 << QByteArray("{\"deepLink\":\"tg://resolve?domain=bot\"}")
                                   << QByteArray("true") << "<none>" << true;
        // A successful reply without a usable link, whether missing, empty, not a text or not in
        // an object at all, gives the same message as a failed request, and the launcher is not
        // called.
        QTest::newRow("no deepLink") << 200 << QByteArray("{}") << QByteArray("true")
                                     << "Telegram xizmati vaqtincha ishlamayapti" << false;
        QTest::newRow("empty deepLink") << 200 << QByteArray("{\"deepLink\":\"\"}") << QByteArray("true")
                                        << "Telegram xizmati vaqtincha ishlamayapti" << false;
        QTest::newRow("deepLink not a text") << 200 << QByteArray("{\"deepLink\":42}") << QByteArray("true")
                                             << "Telegram xizmati vaqtincha ishlamayapti" << false;
        QTest::newRow("reply not an object") << 200 << QByteArray("[]") << QByteArray("true")
                                             << "Telegram xizmati vaqtincha ishlamayapti" << false;
        QTest::newRow("error reply") << 500 << QByteArray("{\"message\":\"x\"}") << QByteArray("true")
                                     << "Telegram xizmati vaqtincha ishlamayapti" << false;
        // The launcher is asked and answers "false", so this row expects both a recorded launch
        // and an error.
        QTest::newRow("launcher cannot open") << 200 << QByteArray("{\"deepLink\":\"https://t.me/bot\"}")
                                              << QByteArray("false") << "Telegram ilovasi topilmadi" << true;
        // Only Telegram's own schemes leave the application.
        QTest::newRow("other scheme refused") << 200 << QByteArray("{\"deepLink\":\"file:///etc/passwd\"}")
                                              << QByteArray("true") << "Telegram ilovasi topilmadi" << false;
    }
    void resetLink()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, launcherAnswer);
        QFETCH(QString, error);
        QFETCH(bool, launched);
        // The launcher keeps only a pointer, so the bytes must outlive this function, hence the
        // static. The assignment is a separate statement because a static initialiser runs once
        // and would hold on to the first row's answer.
        static QByteArray answer;
        answer = launcherAnswer;
        LoginScreenFakeLauncher::answer = answer.constData();
        shell::ShellApp app(std::nullopt);
        app.fixture.backend.onText(QStringLiteral("GET"), QStringLiteral("/telegram/reset-link/teacher"),
                                   status, body, "application/json");
        LocaleController::instance().setLocale(QStringLiteral("en")); // the reset texts stay Uzbek
        auto *login = app.find<LoginScreen>();
        QTest::mouseClick(login->resetLink(), Qt::LeftButton);
        QTRY_VERIFY(!login->isResetting());
        QCOMPARE(errorOf(login), error);
        // Counts launches apart from the error text, because the same "not found" message appears
        // both after a failed launch and for a refused scheme.
        QCOMPARE(LoginScreenFakeLauncher::opened.size(), launched ? 1 : 0);
        // The link was hidden while the request ran and has to return after each outcome.
        QVERIFY(login->resetLink()->isVisible());
    }

    // While a reset runs the link gives way to a progress ring, and a second activation must not
    // send a second request.
    void resetTapWhileRunning()
    {
        shell::ShellApp app(std::nullopt);
        app.fixture.backend.on(
            QStringLiteral("GET"), QStringLiteral("/telegram/reset-link/teacher"),
            [](const FakeBackend::Request &) {
                FakeBackend::Response response = FakeBackend::json(200, {{"deepLink", "https://t.me/b"}});
                // The delay of 200 ms holds the reply back so that the running state can be
                // checked and the link activated again.
                response.delayMs = 200;
                return response;
            });
        auto *login = app.find<LoginScreen>();
        login->setProperty("probe", 1);
        QTest::mouseClick(login->resetLink(), Qt::LeftButton);
        QVERIFY(login->isResetting());
        QVERIFY(!login->resetLink()->isVisible());
        QVERIFY(login->findChild<QWidget *>(QStringLiteral("resetProgress"))->isVisible());
        // The link is replaced by the ring; a second request through it must not start either.
        QMetaObject::invokeMethod(login->resetLink(), "click");
        QTRY_VERIFY(!login->isResetting());
        // One request and one launch cover both activations, the mouse click and the click invoked
        // by name on the hidden link.
        QCOMPARE(shell::requestsTo(app.fixture.backend, QStringLiteral("/telegram/reset-link/teacher")), 1);
        QCOMPARE(LoginScreenFakeLauncher::opened.size(), 1);
        QVERIFY(!login->errorText());
    }

    // An error already shown stays while the reset runs and is replaced by its outcome.
    void resetKeepsEarlierErrorUntilReplaced()
    {
        shell::ShellApp app(std::nullopt);
        // An empty object has no deepLink, so the reset is sure to end in an error that differs
        // from the empty-fields one.
        app.fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/telegram/reset-link/teacher"), 200,
                                   nlohmann::ordered_json::object());
        auto *login = app.find<LoginScreen>();
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QCOMPARE(errorOf(login), QStringLiteral("Telefon va parolni kiriting"));
        QTest::mouseClick(login->resetLink(), Qt::LeftButton);
        // Checked straight after the click, before events are processed and the reply can arrive,
        // so it shows that starting a reset does not clear the error.
        QCOMPARE(errorOf(login), QStringLiteral("Telefon va parolni kiriting"));
        QTRY_VERIFY(!login->isResetting());
        QCOMPARE(errorOf(login), QStringLiteral("Telegram xizmati vaqtincha ishlamayapti"));
    }

private:
    // Created in initTestCase() and destroyed in cleanupTestCase(); the platform layer only
    // borrows it in between.
    TovrelEngineRef m_engine = nullptr;
};

TOVREL_REGISTER_TEST(LoginScreenTest);
#include "login_screen_test.moc"
