// The live monitor in each tab with a dozen pupils simulated by the live peer, the pupil detail,
// the end dialog, the ended test, and the list of tests live now.
#include "shots.h"

#include "live/node_peer.h"
#include "shell/shell_support.h"

#include "screens/courses/active_live_tests_screen.h"
#include "screens/courses/live_monitor_parts.h"
#include "screens/courses/live_monitoring_screen.h"
#include "services/preferences.h"
#include "services/token_vault.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// The id is the one the first row of renderLive carries, and the "triggered" start mode fits the
// flow below, where renderMonitor presses the start button itself. Fields not set here keep the
// defaults of JonliTest.
JonliTest weeklyTest()
{
    JonliTest test;
    test.id = QStringLiteral("j1");
    test.title = QStringLiteral("Haftalik jonli test: kasrlar va tenglamalar");
    test.status = QStringLiteral("published");
    test.startMode = QStringLiteral("triggered");
    test.ballMode = 1;
    return test;
}

// Both times are offsets in minutes from the moment of the call, so the picture doesn't depend on
// the day it is made. With -10 and 50 the test began ten minutes ago and ends in fifty; with 600
// and 660 it begins in ten hours and is not live yet.
Json liveRow(const char *id, const char *title, const char *emoji, int startMinutes, int endMinutes)
{
    const DateTime now = DateTime::now();
    return {{"id", id},
            {"title", title},
            {"type", "live_test"},
            {"status", "published"},
            {"data",
             {{"title", title},
              {"emoji", emoji},
              {"startAt", now.plus(std::chrono::minutes(startMinutes)).toIso8601().toStdString()},
              {"endAt", now.plus(std::chrono::minutes(endMinutes)).toIso8601().toStdString()},
              {"createdAt", "2025-03-01T08:00:00"}}}};
}

// Failed pictures are added to failures through the reference, while the return value reports only
// whether the peer started: 1 if not, else 0. The caller has to add both.
int renderMonitor(const ShotVariant &look, shell::ShellApp &app, int &failures)
{
    auto save = [&](const QString &name) { failures += !look.save(app.window.get(), name); };
    NodePeer peer(0, {QStringLiteral("--simulate"), QStringLiteral("--fast")});
    if (!peer.started()) {
        std::printf("FAILED: the live peer did not start\n");
        return 1;
    }
    // The preferences live in a temporary folder that is deleted when the function returns, so a
    // run leaves no settings behind for the next look.
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("preferences.ini")));
    ApiService api(preferences, std::make_unique<MemoryTokenVault>(QStringLiteral("token-1")),
                   peer.baseUrl());
    // The token is loaded before the screen is built on api, so the screen finds it in place.
    async::waitFor(api.loadToken());
    auto *screen = new LiveMonitoringScreen(weeklyTest(), api);
    Navigator::app()->push(screen);
    // Two things have to arrive from the peer before the waiting room is worth a picture: the
    // connection and at least 12 ready rows. The wait is bounded at 15 seconds.
    shell::waitUntil([&] { return screen->isConnectedDotGreen() && screen->readyRows().size() >= 12; },
                     15000);
    settle();
    save(QStringLiteral("live_waiting"));
    screen->selectTab(LiveMonitoringScreen::Tayyor);
    settle();
    save(QStringLiteral("live_ready"));
    screen->selectTab(LiveMonitoringScreen::Monitoring);
    screen->startButton()->click();
    shell::waitUntil([&] { return screen->cards().size() >= 10; }, 15000);
    // A few answers in, so the cards differ.
    shell::waitUntil(
        [&] {
            // Each card with three or more answers adds 1, since the comparison turns into 0 or 1.
            // A card with 2 answers adds nothing, and the wait ends once six cards count.
            int answered = 0;
            for (const auto *card : screen->cards())
                answered += card->record().totalAnswered >= 3;
            return answered >= 6;
        },
        15000);
    // The pupils stand still while the cards finish moving, so the picture shows no card mid-way.
    peer.command(Json{{"cmd", "pause"}});
    settle(1200);
    save(QStringLiteral("live_monitoring"));
    screen->selectTab(LiveMonitoringScreen::Reyting);
    settle(600);
    save(QStringLiteral("live_leaderboard"));
    screen->selectTab(LiveMonitoringScreen::Monitoring);
    // The check guards first(), which must not be called on an empty list. Without cards the
    // detail picture is left out and the test is still ended below.
    if (!screen->cards().isEmpty()) {
        (void)screen->openStudentDetail(screen->cards().first()->record());
        shell::waitUntil([&] { return screen->detailSheet() != nullptr; }, 5000);
        settle(400);
        save(QStringLiteral("live_detail"));
        // The detail sheet is closed here, otherwise it would still cover the window when the end
        // dialog is pictured.
        closeLayers(app.window.get());
    }
    // The same command with "on" set to false lifts the pause sent before the monitoring picture.
    peer.command(Json{{"cmd", "pause"}, {"on", false}});
    (void)screen->endTest();
    settle(400);
    save(QStringLiteral("live_end_dialog"));
    // The search covers the whole window, so it matches the dialog's button by its Uzbek or
    // English text, whichever the look uses, and leaves out the one named endAction. The loop
    // stops after one click, as the press may change the widgets it is walking through.
    for (QAbstractButton *button : app.window->findChildren<QAbstractButton *>())
        if (button->isVisible() &&
            (button->text() == QLatin1String("Yakunlash") || button->text() == QLatin1String("Finish")) &&
            button->objectName() != QLatin1String("endAction")) {
            button->click();
            break;
        }
    shell::waitUntil([&] { return screen->showsEndedBanner(); }, 5000);
    settle(400);
    save(QStringLiteral("live_ended"));
    // The screen was built on the local api, so it is popped while api, preferences and the peer
    // still exist.
    Navigator::app()->pop();
    settle(200);
    return 0;
}

int renderLive(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, [](FakeBackend &b) {
        // The times are worked out once, when the route is installed, not when the list asks. The
        // first three rows span the present moment and the fourth starts 600 minutes ahead, which
        // is why the list is expected to show 3 of the 4.
        b.onJson(
            "GET", "/contents/my", 200,
            Json::array({liveRow("j1", "Haftalik jonli test", "🎯", -10, 50),
                         liveRow("j2", "Algebra: tenglamalar sistemasi bo'yicha olimpiadaga tayyorlov",
                                 "🧮", -30, 95),
                         liveRow("j3", "Kimyo", "", -5, 1), liveRow("j4", "Ertangi test", "📐", 600, 660)}));
    });
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    int failures = 0;
    // The right side of += is evaluated first, so pictures that failed inside the call are already
    // in failures when the return value is added. Two failed pictures and a return of 0 leave 2.
    failures += renderMonitor(look, app, failures);

    auto *list = new ActiveLiveTestsScreen;
    Navigator::app()->push(list);
    shell::waitUntil([&] { return list->shown().size() == 3; }, 5000);
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("live_now"));
    Navigator::app()->pop();
    settle(150);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(live, renderLive);
