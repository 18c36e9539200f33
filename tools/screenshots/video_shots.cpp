// The video-lesson editor (a new video, a checked link with its preview windows and chapters, an
// uploaded file with its cover and the frame-time dialog) and the video watchers of a collection,
// against the local backend's sample routes.
#include "sample_data.h"
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/video/cover_section.h"
#include "screens/video/video_dars_qoshish_screen.h"
#include "screens/video/video_watchers_screen.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

namespace {

// Finds the part by its object name and scrolls just far enough to show it with 40 pixels to spare
// above or below. A name that is not found leaves the page where it was, and the pause still
// follows.
void videoScrollTo(VideoDarsQoshishScreen *screen, const char *name)
{
    if (QWidget *target = screen->findChild<QWidget *>(QString::fromLatin1(name)))
        screen->scrollArea()->ensureWidgetVisible(target, 0, 40);
    settle(200);
}

// Pops the screen by pointer through the navigator it belongs to; without one there is just the
// pause.
void videoLeave(VideoDarsQoshishScreen *screen)
{
    if (Navigator *navigator = Navigator::of(screen))
        navigator->popScreen(screen);
    settle(150);
}

// Each editor is opened, pictured and left before the next one, so the sections do not build on
// one another, apart from the uploaded lesson, which is reopened with a cover.
int renderVideo(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    sample::installVideo(app.fixture.backend);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    int failures = 0;
    // Captures failures by reference, so every call below counts into the returned total.
    auto save = [&](const QString &name) { failures += !look.save(app.window.get(), name); };
    ApiService &api = *app.fixture.api;

    auto *fresh = new VideoDarsQoshishScreen(std::nullopt, api, true);
    Navigator::app()->push(fresh);
    settle(1000);
    save(QStringLiteral("video_editor_new"));
    videoLeave(fresh);

    auto *linked = new VideoDarsQoshishScreen(std::nullopt, api, true);
    Navigator::app()->push(linked);
    settle(1000);
    // insert() makes Qt emit textEdited as typing does, which setText() would not.
    linked->linkEdit()->insert(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"));
    shell::waitUntil([&] { return linked->previewSectionShown(); });
    // A chapter row has to exist before it is filled: the first addTimestamp() gives index 0, the
    // second index 1.
    linked->addTimestamp();
    linked->chapterTime(0)->setText(QStringLiteral("00:00"));
    linked->chapterTitle(0)->setText(QStringLiteral("Kirish"));
    linked->addTimestamp();
    linked->chapterTime(1)->setText(QStringLiteral("03:25"));
    linked->chapterTitle(1)->setText(QStringLiteral("1-masala: diskriminant"));
    // Sets every rule one way or the other: 0, 1 and 2 are ticked, the rest are cleared whatever
    // their default was.
    for (int i = 0; i < VideoDarsQoshishScreen::kRuleCount; ++i)
        linked->ruleItem(i)->setChecked(i < 3);
    linked->linkEdit()->clearFocus();
    settle(400);
    save(QStringLiteral("video_editor_link"));
    videoScrollTo(linked, "previewSection");
    save(QStringLiteral("video_editor_windows"));
    videoScrollTo(linked, "chapterCard");
    save(QStringLiteral("video_editor_chapters"));
    videoScrollTo(linked, "saveHint");
    save(QStringLiteral("video_editor_rules"));
    videoLeave(linked);

    VideoLesson file;
    file.id = QStringLiteral("v_1700000000000");
    file.youtubeUrl = QStringLiteral("https://cdn.tovrel.uz/videos/kvadrat-tenglama.mp4");
    file.isUploadedFile = true;
    // 754 seconds is 12 minutes 34 seconds.
    file.durationSeconds = 754;
    file.description = QStringLiteral("**Kvadrat tenglamalar**: diskriminant va Viet teoremasi");
    auto *uploaded = new VideoDarsQoshishScreen(file, api, false);
    Navigator::app()->push(uploaded);
    settle(1000);
    save(QStringLiteral("video_editor_uploaded"));
    (void)uploaded->pickCoverFromVideoFrame();
    settle(400);
    save(QStringLiteral("video_editor_cover_dialog"));
    closeLayers(app.window.get());
    // The cover goes into the lesson as Base64 text and a second editor is opened on it, since the
    // first was built before the lesson had a cover.
    file.coverImage = QString::fromLatin1(sample::sampleFrame(95).toBase64());
    videoLeave(uploaded);
    uploaded = new VideoDarsQoshishScreen(file, api, false);
    Navigator::app()->push(uploaded);
    settle(1000);
    videoScrollTo(uploaded, "coverSection");
    save(QStringLiteral("video_editor_cover"));
    videoLeave(uploaded);

    for (const char *id : {"m1", "m2"}) {
        auto *watchers = new VideoWatchersScreen(
            QString::fromLatin1(id), QStringLiteral("Olimpiada masalalari"), QStringLiteral("🧮"), api);
        Navigator::app()->push(watchers);
        shell::waitUntil([&] { return !watchers->isLoading(); });
        settle(400);
        // The id chooses the file name: m1 gives the picture with watchers, m2 the empty one.
        save(QLatin1String(id) == QLatin1String("m1") ? QStringLiteral("video_watchers")
                                                      : QStringLiteral("video_watchers_empty"));
        Navigator::app()->pop();
        settle(150);
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(video, renderVideo);
