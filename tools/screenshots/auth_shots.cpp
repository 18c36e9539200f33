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

namespace {

using Json = nlohmann::ordered_json;

// Each block and each call of verify builds its own ShellApp, which is destroyed at the end of its
// scope, so no screen or stored code carries over to the next. The result is the number of
// failures.
int renderAuth(const ShotVariant &look)
{
    int failures = 0;
    {
        isDarkMode().setValue(look.dark);
        shell::ShellApp app(std::nullopt, look.size);
        LocaleController::instance().setLocale(look.language);
        app.find<LoginScreen>()->registerButton()->click();
        // click() runs its handlers before it returns, so the register screen is expected on top
        // right away. Any other screen ends the run, as the pictures below need this one.
        auto *screen = qobject_cast<RegisterScreen *>(app.root->navigator()->top());
        if (!screen)
            return failures + 1;
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("register"));
        screen->firstNameField()->edit()->insert(QStringLiteral("Aziza"));
        screen->phoneField()->edit()->insert(QStringLiteral("+99890"));
        // Submits the form from its last field, as the Enter key would. The phone holds only
        // "+99890" and other fields are still empty, so the form answers with its errors.
        emit screen->confirmationField()->edit()->returnPressed();
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("register_error"));
        showOfferAgreementSheet(screen, [] {});
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("offer_sheet"));
    }
    // Takes one picture of the Telegram step. start is the reply to the opening request, and sent
    // decides what every later status request reports.
    const auto verify = [&](const char *name, const Json &start, bool sent) {
        isDarkMode().setValue(look.dark);
        shell::ShellApp app(std::nullopt, look.size);
        LocaleController::instance().setLocale(look.language);
        app.fixture.backend.onJson("POST", "/telegram/register/init", 200, start);
        // Matched by prefix, because the status path goes on after the last slash.
        app.fixture.backend.onPrefix("GET", "/telegram/register/status/",
                                     [sent](const FakeBackend::Request &) {
                                         return FakeBackend::json(200, {{"otpSent", sent}});
                                     });
        auto *screen = new TelegramVerifyScreen(*app.fixture.api, QStringLiteral("+998901112233"));
        app.root->navigator()->push(screen);
        // The end of loading is enough while no code was sent. Otherwise the wait goes on until a
        // status reply has switched the screen to code entry, since the field is filled next.
        shell::waitUntil([&] { return !screen->isLoading() && (!sent || screen->isCodeSent()); }, 5000);
        if (sent)
            screen->codeField()->insert(QStringLiteral("1234"));
        settle();
        failures += !look.save(app.window.get(), QString::fromLatin1(name));
    };
    verify("telegram_waiting", Json{{"code", "c"}, {"deepLink", "tg://x"}}, false);
    verify("telegram_code", Json{{"code", "c"}, {"deepLink", "tg://x"}}, true);
    // This reply has no deep link and reports the bot as disabled, which gives the third state of
    // the screen.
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
        choice->card(QStringLiteral("matematika"))->click();
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("specialisation_selected"));

        auto *pin = new PinScreen(app.fixture.preferences, PinScreenMode::setup);
        app.root->navigator()->push(pin);
        // Two presses stop short of a full code, so the picture shows the keypad with entry under
        // way.
        pin->key(1)->click();
        pin->key(2)->click();
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("pin_setup"));
    }
    {
        // The lock as the root shows it at start, after a wrong code.
        isDarkMode().setValue(look.dark);
        shell::ShellApp app(QStringLiteral("token-1"), look.size);
        LocaleController::instance().setLocale(look.language);
        app.waitForMain();
        // Stored before the screen is used, so that the four ones typed below are compared with
        // 4821 and rejected.
        PinScreen::setPin(app.fixture.preferences, QStringLiteral("4821"));
        auto *pin = new PinScreen(app.fixture.preferences, PinScreenMode::enter);
        app.root->navigator()->push(pin);
        for (int digit : {1, 1, 1, 1})
            pin->key(digit)->click();
        // Waits out the check delay and then the shake, with 100 ms to spare, so the picture shows
        // the keypad at rest after the refusal.
        settle(PinScreen::kProcessDelayMs + PinScreen::kShakeMs + 100);
        failures += !look.save(app.window.get(), QStringLiteral("pin_enter_wrong"));
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(auth, renderAuth);
