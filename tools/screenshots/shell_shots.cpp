// The sign-in screen and every tab of the main screen.
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/auth/login_screen.h"
#include "screens/main_screen.h"

#include <cstdio>

namespace {

// The signed-out app lives in its own block, so it is destroyed before the signed-in one is built.
int renderShell(const ShotVariant &look)
{
    int failures = 0;
    {
        shell::ShellApp signedOut(std::nullopt, look.size);
        LocaleController::instance().setLocale(look.language);
        shell::waitUntil([&] { return signedOut.find<LoginScreen>() != nullptr; });
        failures += !look.save(signedOut.window.get(), QStringLiteral("login"));
    }
    isDarkMode().setValue(look.dark);
    shell::ShellApp signedIn(QStringLiteral("token-1"), look.size);
    LocaleController::instance().setLocale(look.language);
    MainScreen *main = signedIn.waitForMain();
    if (!main) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        // Adds to the count so far, so a failed login shot is still reported.
        return failures + 1;
    }
    // The loop follows tabKeys(), so a new tab gets its shot without a change here, and its key
    // becomes part of the picture's name.
    for (int tab = 0; tab < MainScreen::tabKeys().size(); ++tab) {
        main->selectTab(tab);
        shell::waitUntil([] { return false; }, 260); // let the bar's tint settle
        failures +=
            !look.save(signedIn.window.get(), QStringLiteral("main_") + MainScreen::tabKeys().at(tab));
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(shell, renderShell);
