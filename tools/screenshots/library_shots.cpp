// The contents library: each category, multi-select, the action sheet, folders, shared tests and
// the results sheet, against the local backend's sample library.
#include "sample_data.h"
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/contents/content_preview_screen.h"
#include "screens/contents/contents_screen.h"
#include "screens/contents/maqola_qoshish_screen.h"
#include "screens/contents/preview_parts.h"
#include "screens/contents/results_sheet.h"
#include "state/article_state.h"
#include "state/course_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/reklama_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>

#include <cstdio>

namespace {

// One app and one ContentsScreen serve the whole set, so the order matters: each part leaves the
// folder, selection, sheet or preview it opened before the next begins. Failed saves are counted
// and the run goes on; without a main screen it ends at once with 1.
int renderLibrary(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    // The sample routes go in before the wait for the main screen, so that the stores read below
    // are filled from them.
    sample::installLibrary(app.fixture.backend);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    auto *screen = new ContentsScreen;
    Navigator::app()->push(screen);
    // The first cards show that a list has arrived; settle() alone would be a guess at how long
    // the load takes.
    shell::waitUntil([&] { return !screen->cards().isEmpty(); });
    settle();
    int failures = 0;
    auto save = [&](const QString &name) { failures += !look.save(app.window.get(), name); };
    using library::Cat;
    // The file name is made from the category's own name, so a new category gets its picture
    // without a change here, and a renamed one changes its file.
    for (const library::CatInfo &cat : library::categories()) {
        screen->selectCategory(cat.cat);
        settle(400);
        save(QStringLiteral("library_") + QLatin1String(cat.name));
    }
    screen->selectCategory(Cat::kurslar);
    screen->selectStatusTab(2);
    settle(400);
    save(QStringLiteral("library_published_folders"));
    // Calling first() on an empty list is not allowed, so without a published folder this picture
    // is left out and no failure is counted.
    if (!screen->model().foldersFor(QStringLiteral("published")).isEmpty()) {
        screen->openFolder(screen->model().foldersFor(QStringLiteral("published")).first());
        settle();
        save(QStringLiteral("library_folder"));
        screen->closeFolder();
    }
    // Back to the first tab, away from the published one, before c1 and c3 are picked by id.
    screen->selectStatusTab(0);
    screen->enterMultiSelect();
    screen->toggleSelect(QStringLiteral("c1"));
    screen->toggleSelect(QStringLiteral("c3"));
    settle(400);
    save(QStringLiteral("library_multiselect"));
    screen->exitMultiSelect();
    // The menu is opened by a direct call with the values a card would supply, so the title and
    // the draft status shown are the ones written here.
    screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c3"),
                           QStringLiteral("Kimyo kursi"), QStringLiteral("draft"), false);
    settle(400);
    save(QStringLiteral("library_sheet"));
    closeLayers(app.window.get());
    screen->selectCategory(Cat::testlar);
    screen->openSharedMode();
    shell::waitUntil([&] { return !screen->cards().isEmpty(); });
    settle();
    save(QStringLiteral("library_shared"));
    screen->showNatijalar(QColor(0xF5, 0x9E, 0x0B), QStringLiteral("📋"), QStringLiteral("t1"),
                          QStringLiteral("Kasrlar bo'yicha test"), 20, QStringLiteral("Test"));
    // Waits for two things, that the sheet exists and that it has finished loading. With the first
    // alone the picture could show the loading state.
    shell::waitUntil([&] {
        auto *sheet = app.window->findChild<TestNatijalariSheet *>();
        return sheet && !sheet->isLoading();
    });
    settle(400);
    save(QStringLiteral("library_results"));
    closeLayers(app.window.get());

    // The previews of each kind, as pupils see them; the course with a topic unfolded, the lesson
    // with its video's chapters open.
    auto showPreview = [&](PreviewItem item, const QString &name,
                           const std::function<void(ContentPreviewScreen *)> &step) {
        // Takes one preview from push to pop. The optional step runs once the screen has settled
        // and is followed by a second pause, so what it unfolds or scrolls is in place for the
        // picture. An empty function, passed as {}, skips both.
        auto *shown = new ContentPreviewScreen(std::move(item));
        Navigator::app()->push(shown);
        settle(400);
        if (step) {
            step(shown);
            settle(400);
        }
        save(name);
        Navigator::app()->pop();
        settle();
    };
    // Looks for the entry with the given id and falls back to the first of the list: asked for c1
    // in a list of c2 and c3 it gives c2. An empty list gives no value, and the caller then leaves
    // the preview out. The entry is returned as a copy, apart from the store's own list.
    auto first = [](const auto &list, const char *id) {
        for (const auto &entry : list)
            if (entry.id == QLatin1String(id))
                return std::optional(entry);
        return list.isEmpty() ? std::nullopt : std::optional(list.first());
    };
    // Does nothing when the named widget or a scroll area is not found. The 40 is the vertical
    // margin kept around the target, so it does not sit right at the edge.
    auto scrollTo = [](ContentPreviewScreen *shown, const char *name) {
        if (QWidget *target = shown->findChild<QWidget *>(QString::fromLatin1(name)))
            if (auto *area = shown->findChild<QScrollArea *>())
                area->ensureWidgetVisible(target, 0, 40);
    };
    if (const auto course = first(screen->bound<CourseState>()->courses(), "c1"))
        showPreview(*course, QStringLiteral("library_preview_course"), [&](ContentPreviewScreen *shown) {
            if (auto *header = shown->findChild<QAbstractButton *>(QStringLiteral("topicHeader")))
                header->click();
            // The unfolded topic needs time to take its place; scrolling before that would aim at
            // the old layout.
            settle(400);
            scrollTo(shown, "subtopicBlock");
        });
    if (const auto lesson = first(screen->bound<LessonState>()->lessons(), "l1"))
        showPreview(*lesson, QStringLiteral("library_preview_lesson"), [&](ContentPreviewScreen *shown) {
            if (auto *toggle = shown->findChild<QAbstractButton *>(QStringLiteral("chaptersToggle")))
                toggle->click();
            settle(400);
            scrollTo(shown, "chapterList");
        });
    // The same lesson on a new screen, so the chapters opened for the previous picture are closed
    // again and the view can go to the questions.
    if (const auto lesson = first(screen->bound<LessonState>()->lessons(), "l1"))
        showPreview(*lesson, QStringLiteral("library_preview_questions"),
                    [&](ContentPreviewScreen *shown) { scrollTo(shown, "questionList"); });
    if (const auto test = first(screen->bound<TestState>()->tests(), "t1"))
        showPreview(*test, QStringLiteral("library_preview_test"), {});
    if (const auto collection = first(screen->bound<TestToplamState>()->items(), "m1"))
        showPreview(*collection, QStringLiteral("library_preview_collection"), {});
    if (const auto live = first(screen->bound<JonliTestState>()->items(), "j1"))
        showPreview(*live, QStringLiteral("library_preview_live"), {});
    // Takes a picture for each ad and ends the name with its id, which keeps the files apart.
    for (const Reklama &ad : screen->bound<ReklamaState>()->items())
        showPreview(ad, QStringLiteral("library_preview_ad_") + ad.id, {});

    // The article editor: empty, with an article's blocks, its save-type sheet and the day's picker.
    auto *fresh = new MaqolaQoshishScreen;
    Navigator::app()->push(fresh);
    settle(400);
    save(QStringLiteral("library_article_new"));
    Navigator::app()->pop();
    settle();
    // The articles come with their own store's load, which a loaded machine can still be reading.
    std::optional<Article> withPicture;
    // The condition does the work as well as the test: it copies a3 out of the store once it is
    // there. If the wait runs out, withPicture stays empty and the else branch reports it.
    shell::waitUntil([&] {
        for (const Article &a : screen->bound<ArticleState>()->items())
            if (a.id == QLatin1String("a3"))
                withPicture = a;
        return withPicture.has_value();
    });
    if (withPicture) {
        auto *editor = new MaqolaQoshishScreen(*withPicture);
        Navigator::app()->push(editor);
        // The picture is loaded apart from the article's text, so the editor is saved once
        // picture(1) holds an image.
        shell::waitUntil([&] { return !editor->picture(1).isNull(); });
        settle(400);
        save(QStringLiteral("library_article_blocks"));
        editor->saveButton()->click();
        settle(400);
        save(QStringLiteral("library_article_save_type"));
        // The date picker is reached through the sheet that the save button opened. The name
        // passed to clickNamed() is that of the scheduled choice, and the click is skipped if the
        // sheet is not there.
        if (ModalLayer *sheet = openLayer(app.window.get(), QStringLiteral("saveTuriSheet")))
            clickNamed(sheet, QStringLiteral("saveTuri_scheduled"));
        settle(400);
        save(QStringLiteral("library_article_date"));
        // The layers are closed before the pop, so the editor leaves with nothing open above it.
        closeLayers(app.window.get());
        settle();
        Navigator::app()->pop();
    } else {
        // Unlike the previews, a missing article counts as a failure, because three pictures
        // depend on it.
        std::printf("FAILED: no sample article with a picture for %s\n", qPrintable(look.suffix));
        ++failures;
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(library, renderLibrary);
