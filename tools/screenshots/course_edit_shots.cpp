// A saved course's edit hub and its four pages, on the sample library's physics course: the
// emoji sheet, the topics with a split topic open, and a save the store refuses.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "l10n/locale_controller.h"
#include "screens/courses/course_edit_pages.h"
#include "screens/courses/course_edit_screen.h"
#include "screens/courses/course_topics_page.h"
#include "state/course_state.h"
#include "theme/animation.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

namespace {

// Opens the edit hub of a sample course, visits its info, price, mode and topics pages in turn and
// returns how many pictures failed. The hub starts from a placeholder that has only an id; the
// CourseState bound to it loads the real course, and nothing is pictured until that has arrived.
// Each page is opened from the hub and popped again, so the hub is back on top before the next
// one. A second hub, on an id the store does not hold, then shows a refused save.
int renderCourseEdit(const ShotVariant &look)
{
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
    QWidget *window = app.window.get();
    Course placeholder;
    // Only the id is set. The sections stay empty, and the wait after the load relies on that.
    placeholder.id = QStringLiteral("c4");
    auto *hub = new CourseEditScreen(placeholder);
    Navigator::app()->push(hub);
    // The hub has no store at once after the push. The pointer is used on the lines below, so it
    // must not be null by then.
    shell::waitUntil([hub] { return hub->bound<CourseState>() != nullptr; });
    CourseState *store = hub->bound<CourseState>();
    store->load();
    // The placeholder had no sections, so the first time the list is not empty the loaded course
    // has reached the hub.
    shell::waitUntil([hub] { return !hub->course().sections.isEmpty(); });
    settle();
    failures += !look.save(window, QStringLiteral("courseedit_hub"));

    // Asks for the top screen anew on each call. Casting it to the expected page type gives null
    // if another screen is there, and then only the detail pictures of that page are skipped.
    auto top = [] { return Navigator::app()->top(); };
    hub->openInfo();
    settle();
    failures += !look.save(window, QStringLiteral("courseedit_info"));
    if (auto *info = qobject_cast<CourseInfoEditPage *>(top())) {
        info->pickEmoji();
        settle();
        failures += !look.save(window, QStringLiteral("courseedit_emoji_sheet"));
        // The sheet is closed before its page is popped, so that the next pictures start without
        // it.
        closeLayers(window);
    }
    Navigator::app()->pop();
    settle();

    hub->openPrice();
    settle();
    failures += !look.save(window, QStringLiteral("courseedit_price"));
    if (auto *price = qobject_cast<CoursePriceEditPage *>(top())) {
        // The page is switched to free but not saved; it is simply popped after the picture.
        price->setFree(true);
        settle();
        failures += !look.save(window, QStringLiteral("courseedit_price_free"));
    }
    Navigator::app()->pop();
    settle();

    hub->openMode();
    settle();
    failures += !look.save(window, QStringLiteral("courseedit_mode"));
    if (auto *mode = qobject_cast<CourseModeEditPage *>(top())) {
        // Calls the switch's handler directly, so the page reacts as it would to a change of the
        // switch without a click being sent.
        mode->stageSwitch(2)->onChanged(true);
        mode->stageSwitch(3)->onChanged(true);
        if (auto *scroll = mode->findChild<QScrollArea *>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
        failures += !look.save(window, QStringLiteral("courseedit_mode_stages"));
    }
    Navigator::app()->pop();
    settle();

    hub->openTopics();
    settle();
    failures += !look.save(window, QStringLiteral("courseedit_topics"));
    if (auto *topics = qobject_cast<CourseTopicsPage *>(top())) {
        if (CourseTopicEntry *split = topics->topic(QStringLiteral("fz2")))
            topics->setExpanded(*split, true);
        // Opening a topic makes the content taller, and the scroll range follows only once the
        // layout has run. Without this pause the maximum read below could still be the old one.
        settle();
        if (auto *scroll = topics->findChild<QScrollArea *>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 3);
        settle();
        failures += !look.save(window, QStringLiteral("courseedit_topics_split"));
        // The split topic is not closed first, so both are open when the view goes back to the
        // top.
        if (CourseTopicEntry *flat = topics->topic(QStringLiteral("fz1")))
            topics->setExpanded(*flat, true);
        if (auto *scroll = topics->findChild<QScrollArea *>())
            scroll->verticalScrollBar()->setValue(0);
        settle();
        failures += !look.save(window, QStringLiteral("courseedit_topics_flat"));
    }
    Navigator::app()->pop();
    Navigator::app()->popScreen(hub);
    settle();

    // A course the store no longer holds: the save is refused and the page stays.
    Course gone = placeholder;
    // The copy brings nothing along but the id, which is replaced here. The name gives the page
    // something to show.
    gone.id = QStringLiteral("gone");
    gone.name = QStringLiteral("O'chirilgan kurs");
    auto *lost = new CourseEditScreen(gone);
    Navigator::app()->push(lost);
    settle();
    lost->openInfo();
    settle();
    if (auto *info = qobject_cast<CourseInfoEditPage *>(top())) {
        // Calls the save directly. The page is expected to stay open after the refusal, so it is
        // popped by hand below, before its hub.
        info->save(1);
        settle();
        failures += !look.save(window, QStringLiteral("courseedit_failed"));
    }
    Navigator::app()->pop();
    Navigator::app()->popScreen(lost);
    settle();
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(courseedit, renderCourseEdit);
