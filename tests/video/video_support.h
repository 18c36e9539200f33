/*
 * Sets up a window with a navigator, a fake backend and an awaited editor for tests of video
 * screens, plus small helpers that produce test data or look into the widgets. EditorStageOf holds
 * these together: open() starts a coroutine that shows the editor and, when it closes, stores the
 * outcome in result and sets done. Tests install backend replies first, then call open(), act on
 * screen and wait for done. The flag is separate from result because an editor closed without
 * saving also ends, with an empty result.
 */
#pragma once

#include "support/app_fixture.h"
#include "support/settled.h"

#include "screens/video/video_dars_qoshish_screen.h"
#include "theme/app_theme.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace video {

using Json = nlohmann::ordered_json;

// A PNG picture of the given size.
inline QByteArray png(int width = 64, int height = 36)
{
    QImage image(width, height, QImage::Format_RGB32);
    // QImage leaves the pixels of a new image uninitialised, so the fill gives the picture a
    // defined content.
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The pause after typing before a link is checked.
inline QTimer *debounceOf(const QObject *screen)
{
    // The timer is recognised by being single-shot with an interval of kDebounceMs. A second such
    // timer below the screen would make the match ambiguous, and callers use the result without
    // testing for null.
    for (QTimer *timer : screen->findChildren<QTimer *>())
        if (timer->isSingleShot() && timer->interval() == VideoDarsQoshishScreen::kDebounceMs)
            return timer;
    return nullptr;
}

inline FakeBackend::Handler slowly(int delayMs, int status, Json body)
{
    // Captures by copy, since the handler runs after slowly() has returned.
    return [=](const FakeBackend::Request &) {
        FakeBackend::Response response = FakeBackend::json(status, body);
        response.delayMs = delayMs;
        return response;
    };
}

// A themed window with a navigator, an opener page under an editor of the video kind and the
// editor's awaited result.
template <typename Screen> struct EditorStageOf {
    explicit EditorStageOf(QSize size = QSize(900, 1400)) : fixture(QStringLiteral("token-1"))
    {
        new ThemeScope(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        // Screen::open is given the navigator's top page, so a plain page must be there before the
        // first editor opens.
        navigator->push(new QWidget);
        window.resize(size);
        // isVisible() stays false for children of a hidden window, and many checks depend on it.
        window.show();
    }

    Screen *open(std::optional<VideoLesson> existing, bool paid)
    {
        result.reset();
        done = false;
        // The stage and the arguments are parameters, not captures: a coroutine keeps its
        // parameters in its frame, while this temporary lambda is gone after the call.
        [](EditorStageOf &stage, std::optional<VideoLesson> existing, bool paid) -> Task<> {
            stage.result =
                co_await Screen::open(stage.navigator->top(), std::move(existing), *stage.fixture.api, paid);
            stage.done = true;
        }(*this, std::move(existing), paid);
        // Relies on the editor being on the navigator by the time the coroutine first suspends.
        screen = qobject_cast<Screen *>(navigator->top());
        QCoreApplication::processEvents();
        return screen;
    }

    int requestsTo(const QString &route) const
    {
        int count = 0;
        for (const FakeBackend::Request &request : fixture.backend.requests())
            count += request.route == route;
        return count;
    }

    // Types into the link field as a person does.
    void typeLink(const QString &text) const
    {
        // The field must hold the focus for a test to be able to take it away later.
        screen->linkEdit()->setFocus();
        QTest::keyClicks(screen->linkEdit(), text);
    }

    void tickRules() const
    {
        for (int i = 0; i < VideoDarsQoshishScreen::kRuleCount; ++i)
            if (!screen->ruleItem(i)->isChecked())
                QTest::mouseClick(screen->ruleItem(i), Qt::LeftButton);
    }

    // Declared before the window, so it is destroyed after it: the screens go while the API object
    // they were given still exists.
    ApiFixture fixture;
    QWidget window;
    Navigator *navigator = nullptr;
    QPointer<Screen> screen;
    std::optional<VideoLesson> result;
    bool done = false;
};

using EditorStage = EditorStageOf<VideoDarsQoshishScreen>;

// Carries no cover, which blocks saving; tests that want to save add one.
inline VideoLesson uploadedVideo(std::optional<qint64> duration = 100)
{
    VideoLesson video;
    video.id = QStringLiteral("v_1700000000000");
    video.youtubeUrl = QStringLiteral("https://cdn.example.org/videos/lesson-42.mp4");
    video.isUploadedFile = true;
    video.durationSeconds = duration;
    return video;
}

inline bool windowShows(QWidget *window, const QString &text)
{
    // The text must match in full, and hidden labels do not count.
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == text)
            return true;
    return false;
}

} // namespace video
