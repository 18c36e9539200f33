// Checking paper tests: the answer-key list and its select mode, a key printed for a group (both
// tabs, with and without results, and a result's detail) and a key checked sheet by sheet (with
// and without results, and a sheet's detail), against the local backend's sample keys.
#include "sample_data.h"
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/courses/test_tekshirish_guruh_screen.h"
#include "screens/courses/test_tekshirish_screen.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QTabBar>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// Two keys of the pictures' own, without stored results.
Json emptyGroupKey()
{
    // The guruhId makes this a key printed for a group, and the id must match the scan-results
    // route in paperCheckRoutes.
    return Json{{"id", "ak_shot_group"}, {"name", "7-A: Geometriya"},
                {"questionCount", 12},   {"studentCount", 4},
                {"guruhId", "jc_7a"},    {"createdAt", "2026-03-14T08:00:00.000Z"}};
}

Json emptySheetKey()
{
    // Without a guruhId this key is one checked sheet by sheet. Its id has a route of its own
    // below as well.
    return Json{{"id", "ak_shot_sheets"},
                {"name", "Fizika: kinematika"},
                {"questionCount", 25},
                {"studentCount", 30},
                {"createdAt", "2026-03-13T08:00:00.000Z"}};
}

// The two keys made above are unknown to the sample data, so each gets a route that answers 200
// with an empty array. The screen then shows that there are no results, not an error.
void paperCheckRoutes(FakeBackend &b)
{
    sample::installJournal(b);
    sample::installAnswerKeys(b);
    b.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/answer-keys/ak_shot_group/scan-results"), 200,
             Json::array());
    b.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/answer-keys/ak_shot_sheets/scan-results"), 200,
             Json::array());
}

// The sample key of that id as the list holds it.
std::optional<AnswerKeySummary> listedKey(const TestTekshirishScreen *list, const QString &id)
{
    // The keys are an optional that holds nothing until the list has loaded. That case and an
    // unknown id both end in nullopt, which the caller counts as a failure.
    if (list->keys())
        for (const AnswerKeySummary &key : *list->keys())
            if (key.id == id)
                return key;
    return std::nullopt;
}

int renderPaperCheck(const ShotVariant &look)
{
    int failures = 0;
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, paperCheckRoutes);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    settle(800);
    QWidget *window = app.window.get();
    auto save = [&](const QString &name) { failures += !look.save(window, name); };

    auto *list = new TestTekshirishScreen;
    Navigator::app()->push(list);
    // An error ends the wait as well as the keys do, so a failed load shows up at once instead of
    // running into the time limit.
    shell::waitUntil([list] { return list->keys().has_value() || list->error().has_value(); });
    settle(500);
    save(QStringLiteral("check_keys"));
    list->setSelectMode(true);
    if (!list->keyCards().isEmpty())
        list->toggleSelected(list->keyCards().first()->property("keyId").toString());
    settle();
    save(QStringLiteral("check_keys_select"));
    // Select mode is left again, so the list is back in its ordinary state before keys are opened
    // over it.
    list->setSelectMode(false);
    settle();

    // The screen is left on the navigator for the caller, who uses the returned pointer and then
    // pops it. Each call of open therefore needs one pop.
    auto open = [&](const AnswerKeySummary &key) {
        auto *screen = new TestTekshirishGuruhScreen(key);
        Navigator::app()->push(screen);
        shell::waitUntil([screen] { return screen->results().has_value() || screen->error().has_value(); });
        settle(500);
        return screen;
    };
    auto detail = [&](QAbstractButton *row, const QString &name) {
        // A missing row counts as one failure and ends the step before anything is clicked, so no
        // picture is saved under a name it doesn't fit.
        if (!row) {
            std::printf("FAILED: no row for %s\n", qPrintable(name));
            ++failures;
            return;
        }
        row->click();
        settle(400);
        save(name);
        closeLayers(window);
        settle();
    };

    // A sample key that is gone is reported and counted, so a change in the sample data can't
    // quietly drop these three pictures.
    if (const auto key = listedKey(list, QStringLiteral("ak_7a_kasrlar"))) {
        TestTekshirishGuruhScreen *group = open(*key);
        save(QStringLiteral("check_group_unchecked"));
        // The first picture shows the tab the screen opens with; the checked rows are asked for
        // only after their own tab is in front.
        group->tabBar()->setCurrentIndex(TestTekshirishGuruhScreen::Checked);
        settle();
        save(QStringLiteral("check_group_checked"));
        // value(0) gives a null pointer for an empty list where first() would not be allowed, and
        // detail turns that null into a counted failure.
        detail(group->checkedRows().value(0), QStringLiteral("check_group_detail"));
        Navigator::app()->pop();
        settle();
    } else {
        std::printf("FAILED: no group key for %s\n", qPrintable(look.suffix));
        ++failures;
    }
    // This key is not in the list, so it is built straight from its JSON and opened directly. The
    // empty route leaves its checked tab with no rows.
    TestTekshirishGuruhScreen *emptyGroup = open(AnswerKeySummary::fromJson(emptyGroupKey()));
    emptyGroup->tabBar()->setCurrentIndex(TestTekshirishGuruhScreen::Checked);
    settle();
    save(QStringLiteral("check_group_none_checked"));
    Navigator::app()->pop();
    settle();

    if (const auto key = listedKey(list, QStringLiteral("ak_algebra"))) {
        TestTekshirishGuruhScreen *sheets = open(*key);
        save(QStringLiteral("check_sheets"));
        detail(sheets->sheetRows().value(0), QStringLiteral("check_sheets_detail"));
        Navigator::app()->pop();
        settle();
    } else {
        std::printf("FAILED: no sheet key for %s\n", qPrintable(look.suffix));
        ++failures;
    }
    // Nothing on this screen is touched after it opens, so the returned pointer is dropped.
    open(AnswerKeySummary::fromJson(emptySheetKey()));
    save(QStringLiteral("check_sheets_empty"));
    Navigator::app()->pop();
    settle();
    // The first pop took away the last key's screen; this one removes the list pushed at the
    // start, which leaves the main screen.
    Navigator::app()->pop();
    settle();
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(paper_check, renderPaperCheck);
