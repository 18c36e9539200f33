// Olympiads and arithmetic homework: the two set forms, the assign screen for an olympiad and for
// a group's homework, and the monitor waiting, running, with its finish dialog, and finished.
#include "sample_data.h"
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/courses/arifmetika_assign_screen.h"
#include "screens/courses/arifmetika_olympiad_monitor_screen.h"
#include "screens/courses/onlayn_olimpiada_otkazish_screen.h"
#include "screens/courses/uyga_vazifa_berish_screen.h"
#include "state/misollar_settings.h"
#include "widgets/navigator.h"

#include <QLineEdit>

#include <cstdio>

namespace {

// The assign screens take their groups and pupils from the journal routes, and the monitors their
// tests from the olympiad routes, so the set needs them together.
void olympiadRoutes(FakeBackend &b)
{
    sample::installJournal(b);
    sample::installJournalStatistics(b);
    sample::installOlympiads(b);
}

// Each screen is pushed, pictured and popped before the next, so none is drawn over another and a
// failed picture doesn't stop the rest.
int renderOlympiad(const ShotVariant &look)
{
    int failures = 0;
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, olympiadRoutes);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    settle(600);
    QWidget *window = app.window.get();
    auto save = [&](const QString &name) { failures += !look.save(window, name); };
    Navigator *navigator = Navigator::app();

    // The settings are shared and outlast the screen. They are reset before it is built, so values
    // left by an earlier look don't show up in the form.
    olimpiadaSettings() = OlimpiadaSettings();
    auto *setup = new OnlaynOlimpiadaOtkazishScreen;
    navigator->push(setup);
    settle(400);
    setup->nameField()->setText(QStringLiteral("7-A, bahor olimpiadasi"));
    save(QStringLiteral("olympiad_setup"));
    navigator->pop();
    settle();

    vazifaSettings() = VazifaSettings();
    // The operation is chosen between the reset and the building of the screen, so the form opens
    // with multiplication already set.
    vazifaSettings().formula.operationType = QStringLiteral("multiplication");
    auto *homework = new UygaVazifaBerishScreen;
    navigator->push(homework);
    settle(400);
    save(QStringLiteral("homework_setup"));
    navigator->pop();
    settle();
    // Multiplication is cleared again, so that later sets in the same process start from the
    // defaults.
    vazifaSettings() = VazifaSettings();

    // The same set is opened twice: true as the last argument gives the olympiad form, and false
    // further down gives the homework form.
    auto *olympiad =
        new ArifmetikaAssignScreen(QStringLiteral("set-ma1"), QStringLiteral("Bahor olimpiadasi"), true);
    navigator->push(olympiad);
    settle(600);
    save(QStringLiteral("olympiad_assign"));
    navigator->pop();
    settle();

    auto *assign =
        new ArifmetikaAssignScreen(QStringLiteral("set-ma1"), QStringLiteral("Qo'shish, 5 qator"), false);
    navigator->push(assign);
    settle(600);
    // The order matters: a group is selected first, its pupils need time to load, and only then
    // can one be marked. Each first() is guarded, so an empty list just leaves that step out.
    if (!assign->groups().isEmpty()) {
        (void)assign->selectGroup(assign->groups().first().id);
        settle(600);
        if (!assign->pupils().isEmpty())
            assign->toggleStudent(assign->pupils().first().studentId);
    }
    settle();
    save(QStringLiteral("homework_assign"));
    navigator->pop();
    settle();

    auto *waiting = new ArifmetikaOlympiadMonitorScreen(QStringLiteral("ma1"));
    navigator->push(waiting);
    settle(600);
    save(QStringLiteral("monitor_waiting"));
    navigator->pop();
    settle();

    auto *running = new ArifmetikaOlympiadMonitorScreen(QStringLiteral("ma2"));
    navigator->push(running);
    settle(600);
    save(QStringLiteral("monitor_running"));
    (void)running->finish();
    // The task from finish() is not waited for, because it goes on only after the dialog is
    // confirmed below; waiting here would hold up the click it depends on.
    settle(500);
    save(QStringLiteral("monitor_finish_dialog"));
    clickNamed(window, QStringLiteral("dialogConfirm"));
    // The longer pause leaves time for the request and for the monitor to change to its finished
    // state.
    settle(800);
    save(QStringLiteral("monitor_finished"));
    // Layers still open belong to the window, so they are closed before the screen is popped.
    closeLayers(window);
    navigator->pop();
    settle();
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(olympiad, renderOlympiad);
