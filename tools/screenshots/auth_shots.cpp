// Sign-up, the Telegram confirmation, the offer agreement, the specialisation choice and the
// app-lock keypad.
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/auth/login_screen.h"
#include "screens/auth/offer_agreement.h"
#include "screens/auth/pin_screen.h"
#include "screens/auth/register_screen.h"
#include "screens/auth/telegram_verify_screen.h"
#include "screens/subject/mutaxassislik_tanlash_screen.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

void settle(int milliseconds = 300)
{
    shell::waitUntil([] { return false; }, milliseconds);
}

int renderAuth(const ShotVariant &look)
{
    int failures = 0;
    {
        isDarkMode().setValue(look.dark);
        shell::ShellApp app(std::nullopt, look.size);
        LocaleController::instance().setLocale(look.language);
        QTest::mouseClick(app.find<LoginScreen>()->registerButton(), Qt::LeftButton);
        auto *screen = qobject_cast<RegisterScreen *>(app.root->navigator()->top());
        if (!screen)
            return failures + 1;
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("register"));
        QTest::keyClicks(screen->firstNameField()->edit(), QStringLiteral("Aziza"));
        QTest::keyClicks(screen->phoneField()->edit(), QStringLiteral("+99890"));
        QTest::keyClick(screen->confirmationField()->edit(), Qt::Key_Return);
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("register_error"));
        QTest::mouseClick(screen->offer()->sentence(), Qt::LeftButton);
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("offer_sheet"));
    }
    const auto verify = [&](const char *name, const Json &start, bool sent) {
        isDarkMode().setValue(look.dark);
        shell::ShellApp app(std::nullopt, look.size);
        LocaleController::instance().setLocale(look.language);
        app.fixture.backend.onJson("POST", "/telegram/register/init", 200, start);
        app.fixture.backend.onPrefix("GET", "/telegram/register/status/",
                                     [sent](const FakeBackend::Request &) {
                                         return FakeBackend::json(200, {{"otpSent", sent}});
                                     });
        auto *screen = new TelegramVerifyScreen(*app.fixture.api, QStringLiteral("+998901112233"));
        app.root->navigator()->push(screen);
        shell::waitUntil([&] { return !screen->isLoading() && (!sent || screen->isCodeSent()); }, 5000);
        if (sent)
            QTest::keyClicks(screen->codeField(), QStringLiteral("1234"));
        settle();
        failures += !look.save(app.window.get(), QString::fromLatin1(name));
    };
    verify("telegram_waiting", Json{{"code", "c"}, {"deepLink", "tg://x"}}, false);
    verify("telegram_code", Json{{"code", "c"}, {"deepLink", "tg://x"}}, true);
    verify("telegram_off", Json{{"code", "c"}, {"botEnabled", false}}, false);
    {
        isDarkMode().setValue(look.dark);
        shell::ShellApp app(QStringLiteral("token-1"), look.size);
        LocaleController::instance().setLocale(look.language);
        app.waitForMain();
        auto *choice = new MutaxassislikTanlashScreen(false);
        app.root->navigator()->push(choice);
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("specialisation"));
        QTest::mouseClick(choice->card(QStringLiteral("matematika")), Qt::LeftButton);
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("specialisation_selected"));

        auto *pin = new PinScreen(app.fixture.preferences, PinScreenMode::setup);
        app.root->navigator()->push(pin);
        QTest::mouseClick(pin->key(1), Qt::LeftButton);
        QTest::mouseClick(pin->key(2), Qt::LeftButton);
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("pin_setup"));
    }
    {
        // The lock as the root shows it at start, after a wrong code.
        isDarkMode().setValue(look.dark);
        shell::ShellApp app(QStringLiteral("token-1"), look.size);
        LocaleController::instance().setLocale(look.language);
        app.waitForMain();
        PinScreen::setPin(app.fixture.preferences, QStringLiteral("4821"));
        auto *pin = new PinScreen(app.fixture.preferences, PinScreenMode::enter);
        app.root->navigator()->push(pin);
        for (int digit : {1, 1, 1, 1})
            QTest::mouseClick(pin->key(digit), Qt::LeftButton);
        settle(PinScreen::kProcessDelayMs + PinScreen::kShakeMs + 100);
        failures += !look.save(app.window.get(), QStringLiteral("pin_enter_wrong"));
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(auth, renderAuth);
