// The subscribers list on each tab and with a search, the actions on a subscriber, the class
// selector with its create dialog, and a subscriber's profile, over the local backend's samples.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "screens/main_screen.h"
#include "screens/subscribers/subscriber_profile_screen.h"
#include "screens/subscribers/subscribers_screen.h"
#include "state/guruh_state.h"
#include "state/teacher_state.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QLineEdit>

#include <cstdio>

namespace {

using Filter = SubscribersScreen::Filter;

// Takes its pictures in one running session: one SubscribersScreen stays open, and its tab,
// blocked subscribers, search text and sort carry over from step to step, so moving a step changes
// the pictures after it. The result is the number of pictures that could not be written, or 1 when
// the main screen or the list does not come up.
int renderSubscribers(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, [](FakeBackend &b) {
        sample::installJournal(b);
        sample::installPupils(b);
    });
    isDarkMode().setValue(look.dark);
    LocaleController::instance().setLocale(look.language);
    MainScreen *main = app.waitForMain();
    if (!main) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    settle(500);
    QWidget *window = app.window.get();
    auto *screen = new SubscribersScreen;
    Navigator::app()->push(screen);
    // The list and the classes come from the backend; on a busy machine they take a while.
    shell::waitUntil([screen] { return screen->tiles().size() > 20; }, 10000);
    shell::waitUntil([screen] { return screen->tabCount(Filter::Oquvchilarim) > 0; }, 10000);
    settle();
    // A wait above can end on its time limit, so the list is counted here: with 19 tiles the set
    // stops and reports one failure.
    if (screen->tiles().size() < 20) {
        std::printf("FAILED: no subscriber tiles for %s\n", qPrintable(look.suffix));
        return 1;
    }
    int failures = 0;
    // save() answers true when the file was written, so the negation adds 0 on success and 1 on
    // failure.
    failures += !look.save(window, QStringLiteral("subscribers_all"));

    // Two to block, so that the blocked tab has tiles.
    auto *teacher = screen->bound<TeacherState>();
    teacher->blockSubscriber(QStringLiteral("sub_5"));
    teacher->blockSubscriber(QStringLiteral("sub_12"));
    screen->setFilter(Filter::Oquvchilarim);
    settle(200);
    failures += !look.save(window, QStringLiteral("subscribers_pupils"));
    screen->setFilter(Filter::Bloklangan);
    settle(200);
    failures += !look.save(window, QStringLiteral("subscribers_blocked"));
    screen->showBlockedActionMenu(QStringLiteral("sub_5"));
    settle();
    failures += !look.save(window, QStringLiteral("subscribers_blocked_sheet"));
    closeLayers(window);
    // The filter persists, so without this step the search and sort pictures would still be on the
    // blocked tab.
    screen->setFilter(Filter::Barchasi);
    screen->searchField()->edit()->setText(QStringLiteral("ka"));
    settle(200);
    failures += !look.save(window, QStringLiteral("subscribers_search"));
    // setText() replaces the earlier text, so the search is "zzz" and not "kazzz".
    screen->searchField()->edit()->setText(QStringLiteral("zzz"));
    settle(200);
    failures += !look.save(window, QStringLiteral("subscribers_search_empty"));
    // With "zzz" left in the field, the sorted list would be as empty as the picture before.
    screen->searchField()->edit()->clear();
    screen->chooseSort(QStringLiteral("most_purchases"));
    settle(200);
    failures += !look.save(window, QStringLiteral("subscribers_sorted"));
    screen->showSortMenu();
    settle();
    failures += !look.save(window, QStringLiteral("subscribers_sort_menu"));
    closeLayers(window);

    screen->showActionMenu(QStringLiteral("st_1"));
    settle();
    failures += !look.save(window, QStringLiteral("subscribers_actions"));
    closeLayers(window);
    // In a second class too, so that leaving one asks which.
    auto *guruhs = screen->bound<GuruhState>();
    // The second class is items()[1], which exists only from two classes up; with one class, or no
    // GuruhState, nobody is added and the pictures go on.
    for (const Subscriber &s : teacher->allSubscribers())
        if (s.id == QLatin1String("st_1") && guruhs && guruhs->items().size() > 1)
            guruhs->addStudents(guruhs->items()[1].id, {s});
    settle(200);
    screen->handleGuruhRemove(QStringLiteral("st_1"));
    settle();
    failures += !look.save(window, QStringLiteral("subscribers_leave_group"));
    closeLayers(window);
    screen->showAvatarPreview(QStringLiteral("st_1"));
    settle();
    failures += !look.save(window, QStringLiteral("subscribers_avatar"));
    closeLayers(window);
    screen->showGuruhSelector(QStringLiteral("st_1"));
    settle();
    failures += !look.save(window, QStringLiteral("subscribers_selector"));
    clickNamed(window, QStringLiteral("createGuruh"));
    settle();
    // A dialog that did not open gives a null field here; the picture is then taken without the
    // typed name.
    if (auto *field = window->findChild<AppTextField *>(QStringLiteral("guruhName")))
        field->edit()->setText(QStringLiteral("Kechki guruh"));
    settle(100);
    failures += !look.save(window, QStringLiteral("subscribers_create_group"));
    closeLayers(window);
    settle(100);

    const QList<Subscriber> all = teacher->allSubscribers();
    for (const Subscriber &s : all) {
        // Skips a subscriber that is neither of the two: sub_5 differs from both and is passed
        // over, st_1 fails the first comparison and is pictured.
        if (s.id != QLatin1String("st_1") && s.id != QLatin1String("sub_3"))
            continue;
        auto *profile = new SubscriberProfileScreen(s);
        Navigator::app()->push(profile);
        settle(600);
        failures += !look.save(window, QStringLiteral("subscribers_profile_") + s.id);
        Navigator::app()->pop();
        settle(200);
    }
    Navigator::app()->pop();
    return failures;
}

} // namespace

// Defines a static ShotRegistration whose constructor puts "subscribers" and the function into
// ShotRegistry during static initialization; the list is a local static, so it exists whichever
// file registers first.
TOVREL_REGISTER_SHOTS(subscribers, renderSubscribers);
