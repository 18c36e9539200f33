// A saved test's edit hub, its main-information page and its settings page, on the sample
// library's test with stored ranges and points.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "l10n/locale_controller.h"
#include "screens/tests/test_edit_hub_screen.h"
#include "state/test_state.h"
#include "theme/animation.h"
#include "widgets/navigator.h"

#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

namespace {

// The hub stays on the navigator while its main-information and settings pages are opened over it
// and popped in turn, so openMainInfo() and openSettings() both start from the hub.
int renderTestEdit(const ShotVariant &look)
{
    // Off before the shell is built, so that its pages open without animating.
    setAnimationsEnabled(false);
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt,
                        sample::installLibrary);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    int failures = 0;
    auto *hub = new TestEditHubScreen(QStringLiteral("t1"));
    Navigator::app()->push(hub);
    // bound() can still be null at first, so it is tested before findById(); the wait ends once t1
    // has reached TestState.
    shell::waitUntil(
        [hub] { return hub->bound<TestState>() && hub->bound<TestState>()->findById(QStringLiteral("t1")); });
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("test_edit_hub"));

    hub->openMainInfo();
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("test_edit_main"));
    Navigator::app()->pop();
    settle();

    hub->openSettings();
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("test_edit_settings"));
    // The points ranges, further down the page.
    if (auto *scroll = Navigator::app()->top()->findChild<QScrollArea *>())
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("test_edit_settings_points"));
    Navigator::app()->pop();
    // Named by pointer, unlike the pop() before it, so it is the hub that goes.
    Navigator::app()->popScreen(hub);

    // Opens the hub for an id meant to match no test. Waiting on findById() as above would run to
    // its time limit, so settle() alone comes before the picture.
    auto *missing = new TestEditHubScreen(QStringLiteral("no-such-test"));
    Navigator::app()->push(missing);
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("test_edit_missing"));
    Navigator::app()->popScreen(missing);
    settle();
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(testedit, renderTestEdit);
