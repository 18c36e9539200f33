// The video solution editor of a problem collection (new, with a checked link and chapters,
// editing an uploaded file), its question blocks in every state, and the read-only preview of
// another teacher's collection, against the local backend's sample routes.
#include "sample_data.h"
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/collections/masalalar_video_screen.h"
#include "screens/contents/content_preview_screen.h"
#include "screens/rich/chem_text_field.h"
#include "utils/text_controller.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTextEdit>

#include <cstdio>

namespace {

// Takes one MasalalarVideoScreen after another through its states and saves a picture of each,
// returning how many pictures could not be saved. renderCollections starts one app per look, puts
// the sample routes on its backend, then shows three screens in turn: an empty new one, one filled
// step by step with a link, chapters and question blocks, and one opened on an existing lesson.
// Each screen is pushed on the navigator and taken off before the next. On the second screen every
// step builds on the state left by the one before, so the order of the calls matters.
void collectionsScrollTo(Page *screen, QWidget *target)
{
    // findChild gives null when no child has the name asked for. The view then stays where it is,
    // and the picture that follows is still taken.
    if (target)
        screen->scrollArea()->ensureWidgetVisible(target, 0, 40);
    settle(250);
}

void collectionsLeave(QWidget *screen)
{
    if (Navigator *navigator = Navigator::of(screen))
        navigator->popScreen(screen);
    settle(150);
}

int renderCollections(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    sample::installVideo(app.fixture.backend);
    sample::installCollections(app.fixture.backend);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        // A look whose main screen never comes up counts as a single failure, however many
        // pictures it would have made.
        return 1;
    }
    int failures = 0;
    // The negated result adds 0 or 1, so two pictures that fail to save leave failures at 2. One
    // failure does not stop the rest.
    auto save = [&](const QString &name) { failures += !look.save(app.window.get(), name); };
    ApiService &api = *app.fixture.api;

    auto *fresh = new MasalalarVideoScreen(std::nullopt, api, true);
    Navigator::app()->push(fresh);
    settle(1000);
    save(QStringLiteral("solution_new"));
    collectionsLeave(fresh);

    auto *linked = new MasalalarVideoScreen(std::nullopt, api, true);
    Navigator::app()->push(linked);
    settle(1000);
    linked->linkEdit()->insert(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"));
    // The preview does not appear in the same step as the link, so its arrival is polled for. The
    // result of the wait is not used: after a timeout the run goes on and the pictures show the
    // screen as it is.
    shell::waitUntil([&] { return linked->previewSectionShown(); });
    // Rows are addressed by position, so each one has to be added before its time and title are
    // set: the first call gives row 0, the second row 1.
    linked->addTimestamp();
    linked->chapterTime(0)->setText(QStringLiteral("00:00"));
    linked->chapterTitle(0)->setText(QStringLiteral("Shart"));
    linked->addTimestamp();
    linked->chapterTime(1)->setText(QStringLiteral("02:40"));
    linked->chapterTitle(1)->setText(QStringLiteral("Yechim"));
    linked->linkEdit()->clearFocus();
    settle(400);
    save(QStringLiteral("solution_link"));
    collectionsScrollTo(linked, linked->findChild<QWidget *>(QStringLiteral("previewSection")));
    save(QStringLiteral("solution_windows"));

    // The blocks in each state: saved (found elsewhere), saved (new), locked, checking, found,
    // none found, and the last one still being typed.
    const QString found = QStringLiteral("20 g CaCO₃ parchalanganda qancha litr CO₂ ajraladi? (SHT da)");
    // Block 1 is filled only after confirmSaveBlock(0), and block 2 only after
    // confirmSaveBlock(1). Nothing here adds a block, so the code counts on the screen to have the
    // next one ready by then.
    const auto fill = [&](int index, const QString &text) {
        linked->blockCard(index)->field()->editor()->setPlainText(text);
        settle(50);
    };
    fill(0, found);
    linked->lockBlock(0);
    (void)linked->checkSimilar(0);
    // The outcome of checkSimilar is read from the block's status, not from what the call returns,
    // so confirming has to wait until the status has changed.
    shell::waitUntil([&] { return linked->blockStatus(0) == BlockStatus::foundMatches; });
    collectionsScrollTo(linked, linked->blockCard(0));
    save(QStringLiteral("solution_block_found"));
    linked->confirmSaveBlock(0);
    fill(1, QStringLiteral("11,2 l metan yonganda necha gramm suv hosil bo'ladi?"));
    linked->lockBlock(1);
    settle(200);
    collectionsScrollTo(linked, linked->blockCard(1));
    save(QStringLiteral("solution_block_locked"));
    (void)linked->checkSimilar(1);
    // Kept short on purpose: the picture needs the check still running. A longer wait could let
    // the answer in, and the picture would then show the same state as solution_block_none.
    settle(150);
    save(QStringLiteral("solution_block_checking"));
    shell::waitUntil([&] { return linked->blockStatus(1) == BlockStatus::noMatches; });
    settle(200);
    save(QStringLiteral("solution_block_none"));
    linked->confirmSaveBlock(1);
    // This block is neither locked nor confirmed, so it stays open for typing below the two saved
    // ones.
    fill(2, QStringLiteral("Keyingi masala matni"));
    settle(300);
    collectionsScrollTo(linked, linked->blockCard(2));
    save(QStringLiteral("solution_blocks_saved"));
    collectionsScrollTo(linked, linked->findChild<QWidget *>(QStringLiteral("saveHint")));
    save(QStringLiteral("solution_rules"));

    // Another teacher's collection, opened from a match.
    (void)linked->openForeignContent(QStringLiteral("foreign-1"));
    // While the solution screen is still on top the cast gives null, which keeps the wait going
    // until the preview has been pushed.
    shell::waitUntil([] { return qobject_cast<ContentPreviewScreen *>(Navigator::app()->top()); });
    settle(600);
    save(QStringLiteral("solution_foreign_preview"));
    // The preview is taken off first, which puts the solution screen back on top before it is
    // removed itself.
    Navigator::app()->pop();
    settle(200);
    collectionsLeave(linked);

    VideoLesson file;
    file.id = QStringLiteral("vid_1700000000000");
    // With isUploadedFile set, this field carries a plain name and not a web address. The duration
    // below is 480 seconds, that is 8 minutes.
    file.youtubeUrl = QStringLiteral("kvadrat-tenglama-yechim");
    file.isUploadedFile = true;
    file.durationSeconds = 480;
    file.description = QStringLiteral("x² − 5x + 6 = 0 tenglamani yeching.\n\nIldizlar yig'indisini toping.");
    file.videoDescription = QStringLiteral("**Viet teoremasi** bilan");
    // Base64 text is pure ASCII, so turning it into a QString through Latin-1 loses nothing.
    file.coverImage = QString::fromLatin1(sample::sampleFrame(120).toBase64());
    auto *uploaded = new MasalalarVideoScreen(file, api, false);
    Navigator::app()->push(uploaded);
    settle(1000);
    save(QStringLiteral("solution_edit_uploaded"));
    collectionsScrollTo(uploaded, uploaded->findChild<QWidget *>(QStringLiteral("uploadedCard")));
    save(QStringLiteral("solution_edit_cover"));
    collectionsLeave(uploaded);
    return failures;
}

} // namespace

// renderCollections sits in an unnamed namespace and cannot be called by name from another source
// file; this registration is what makes it reachable.
TOVREL_REGISTER_SHOTS(collections, renderCollections);
