// A stored lesson's edit hub and its four pages, on the sample library's lesson with a split
// topic and a subtopic test, and a save the backend refuses.
#include "shots.h"
#include "wizard_shots.h"

#include "shell/shell_support.h"

#include "screens/lessons/lesson_edit_pages.h"
#include "screens/lessons/lesson_edit_screen.h"
#include "screens/wizard/wizard_info.h"
#include "state/lesson_state.h"
#include "theme/animation.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"

#include <QLineEdit>

#include <cstdio>

namespace {

int renderLessonEdit(const ShotVariant &look)
{
    setAnimationsEnabled(false);
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    if (!startWizardShots(app, look, "lessonedit_shot"))
        return 1;
    // The store of the main screen, asked for its list so as not to hang on when it loads.
    // Bounds for a loaded machine, where the suite's audit renders this set too.
    constexpr int kLoadMs = 30000;
    LessonState *store = nullptr;
    shell::waitUntil(
        [&app, &store] {
            for (Page *page : app.window->findChildren<Page *>())
                if ((store = page->bound<LessonState>()))
                    return true;
            return false;
        },
        kLoadMs);
    const auto shown = [&store] { return store->getLesson(QStringLiteral("l1")).has_value(); };
    if (store && !shown()) {
        // The main screen's own load may still run; only one that ended without the lesson is
        // asked again.
        shell::waitUntil([&] { return shown() || store->loadedOnce() || store->hasError(); }, kLoadMs);
        if (!shown()) {
            store->load();
            shell::waitUntil(shown, kLoadMs);
        }
    }
    const std::optional<Lesson> lesson = store ? store->getLesson(QStringLiteral("l1")) : std::nullopt;
    if (!lesson) {
        std::printf("FAILED: no sample lesson for %s (%s)\n", qPrintable(look.suffix),
                    !store               ? "no lesson store"
                    : store->hasError()  ? "its list failed to load"
                    : store->isLoading() ? "its list is still loading"
                                         : "its list has no lesson l1");
        return 1;
    }
    int failures = 0;
    QWidget *window = app.window.get();
    auto *hub = new LessonEditScreen(*lesson);
    Navigator::app()->push(hub);
    settle();
    failures += !look.save(window, QStringLiteral("lesson_edit_hub"));

    const std::pair<const char *, const char *> pages[] = {{"infoCard", "lesson_edit_info"},
                                                           {"priceCard", "lesson_edit_price"},
                                                           {"topicsCard", "lesson_edit_topics"}};
    for (const auto &[card, name] : pages) {
        clickNamed(hub, QString::fromLatin1(card));
        settle();
        failures += !look.save(window, QString::fromLatin1(name));
        Navigator::app()->pop();
        settle();
    }

    // The special mode, first off and then on with its percentage.
    clickNamed(hub, QStringLiteral("specialModeCard"));
    settle();
    failures += !look.save(window, QStringLiteral("lesson_edit_mode_off"));
    if (auto *mode = qobject_cast<LessonSpecialModePage *>(Navigator::app()->top()))
        mode->setModeOn(true);
    settle(500);
    failures += !look.save(window, QStringLiteral("lesson_edit_mode_on"));
    Navigator::app()->pop();
    settle();

    // The free price page, with its note in place of the promo card.
    clickNamed(hub, QStringLiteral("priceCard"));
    if (auto *price = qobject_cast<LessonPricePage *>(Navigator::app()->top()))
        price->price()->setFree(true);
    settle();
    failures += !look.save(window, QStringLiteral("lesson_edit_price_free"));
    Navigator::app()->pop();
    settle();

    // A save the backend refuses keeps the page with its red snack bar.
    app.fixture.backend.onPrefix(
        QStringLiteral("PATCH"), QStringLiteral("/contents/"), [](const FakeBackend::Request &) {
            return FakeBackend::json(500, nlohmann::ordered_json{{"message", "Server band"}});
        });
    clickNamed(hub, QStringLiteral("infoCard"));
    if (auto *info = qobject_cast<LessonInfoPage *>(Navigator::app()->top())) {
        info->nameEdit()->setText(QStringLiteral("Kasrlarni qo'shish va ayirish"));
        info->saveButton()->click();
    }
    settle(800);
    failures += !look.save(window, QStringLiteral("lesson_edit_failed"));
    Navigator::app()->pop();
    Navigator::app()->popScreen(hub);
    settle();
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(lessonedit, renderLessonEdit);
