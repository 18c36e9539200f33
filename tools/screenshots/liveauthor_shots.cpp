// Authoring a live test: the intro, the choice of question source, the settings (top, middle with
// the ranges open, and the save-type sheet) and the edit hub of the sample library's live test.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "l10n/locale_controller.h"
#include "screens/courses/jonli_test_edit_screen.h"
#include "screens/courses/jonli_test_qoshish_screen.h"
#include "screens/courses/jonli_test_screen.h"
#include "screens/courses/jonli_test_sozlamalari_screen.h"
#include "state/jonli_test_state.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/navigator.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

namespace {

void liveauthorScrollTo(Page *page, double share)
{
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    bar->setValue(int(bar->maximum() * share));
    settle();
}

int renderLiveAuthor(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    sample::installLibrary(app.fixture.backend);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    int failures = 0;
    auto save = [&](const QString &name) { failures += !look.save(app.window.get(), name); };

    Navigator::app()->push(new JonliTestScreen);
    settle(JonliTestScreen::kEntranceMs + 600);
    save(QStringLiteral("live_intro"));
    Navigator::app()->push(new JonliTestQoshishScreen);
    settle();
    save(QStringLiteral("live_choice"));

    auto *settings = new JonliTestSozlamalarScreen(QStringLiteral("jt_shots"), 12, std::nullopt,
                                                   QStringLiteral("Chorak yakuniy jonli testi"));
    Navigator::app()->push(settings);
    settle();
    save(QStringLiteral("live_settings"));
    settings->shuffleQuestions = true;
    settings->shuffleQMode = 2;
    settings->shuffleQRanges = {{QStringLiteral("1"), QStringLiteral("5"), {}},
                                {QStringLiteral("6"), {}, {}}};
    settings->retakeEnabled = true;
    settings->attempts = 3;
    settings->startMode = QStringLiteral("triggered");
    settings->refresh();
    settle();
    liveauthorScrollTo(settings, 0.28);
    save(QStringLiteral("live_settings_ranges"));
    settings->ballMode = 2;
    settings->ballRanges = {{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("1.5")}, {}};
    settings->isFree = false;
    settings->refresh();
    settle();
    liveauthorScrollTo(settings, 0.75);
    save(QStringLiteral("live_settings_points"));
    liveauthorScrollTo(settings, 1);
    save(QStringLiteral("live_settings_end"));
    settings->showSaveTuri();
    settle(500);
    save(QStringLiteral("live_save_type"));
    closeLayers(app.window.get());
    settle();
    // An end before the start shows its message.
    settings->endDate = settings->startDate.addDays(-1);
    settings->validate();
    settings->refresh();
    settle();
    liveauthorScrollTo(settings, 0.5);
    save(QStringLiteral("live_settings_invalid"));

    while (Navigator::app()->depth() > 1)
        Navigator::app()->pop();
    settle();
    // The hub shows the sample library's live test as the store holds it.
    auto *probe = new JonliTestEditScreen(JonliTest{});
    Navigator::app()->push(probe);
    settle();
    QPointer<JonliTestState> store = probe->bound<JonliTestState>();
    // The backend's list, not the cache an earlier set left (the store shows that first): the
    // store may have asked before the sample library was served, so it asks again. The bound is
    // for a loaded machine, where the suite's audit renders this set too.
    if (store)
        store->load();
    shell::waitUntil([&] { return store && store->loadedOnce() && !store->items().isEmpty(); }, 30000);
    Navigator::app()->popScreen(probe);
    settle();
    JonliTest test;
    for (const JonliTest &t : store ? store->items() : QList<JonliTest>())
        if (t.id == QLatin1String("j1"))
            test = t;
    Navigator::app()->push(new JonliTestEditScreen(test));
    settle();
    save(QStringLiteral("live_edit_hub"));
    Navigator::app()->push(
        new JonliTestSozlamalarScreen(test.id, int(test.questionCount), test, std::nullopt));
    settle();
    save(QStringLiteral("live_edit_settings"));
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(liveauthor, renderLiveAuthor);
