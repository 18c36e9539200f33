#pragma once

#include "models/story.h"
#include "models/story_viewer.h"
#include "widgets/page.h"

#include <QAbstractButton>
#include <QPointer>
#include <QUrl>

#include <functional>

class IconButton;
class ModalLayer;
class ProgressRing;
class QLabel;
class StoryPicture;

// Plays a story's video: prepares it, says when it is ready or cannot be, then loops it in its
// view. The program's player is QtMultimedia's; a test puts a stand-in in its place.
class StoryVideoPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void prepare(const QUrl &url) = 0;
    virtual void playLooping() = 0;
    // The widget that shows the video; the viewer takes it into its own tree.
    virtual QWidget *view() = 0;

    using Factory = std::function<StoryVideoPlayer *(QObject *parent)>;
    static Factory &factory();

signals:
    void ready();
    void failed();
};

// A story full screen, black: its picture, or its video once that is ready (the cover or a
// progress indicator until then), the title, the date and who saw it.
class StoryViewerScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kBandHeight = 240;
    static constexpr int kShade = 150;
    static constexpr int kCloseSize = 44;

    explicit StoryViewerScreen(Story story, QWidget *parent = nullptr);
    ~StoryViewerScreen() override;

    // Only web addresses are played; a local file or another scheme never is.
    static bool playable(const Story &story);

    const Story &story() const { return m_story; }
    bool isLoadingViewers() const { return m_loading; }
    const QList<StoryViewer> &viewers() const { return m_viewers; }
    QAbstractButton *countButton() const { return m_count; }
    IconButton *closeButton() const { return m_close; }
    StoryPicture *picture() const { return m_picture; }
    ProgressRing *spinner() const { return m_spinner; }
    StoryVideoPlayer *player() const { return m_player; }
    bool isShowingVideo() const { return m_showingVideo; }

    // The sheet of who saw the story; completes when it is closed.
    Task<> showViewersSheet();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Task<> loadViewers();
    void videoReady();
    void place();
    void refreshCount();

    Story m_story;
    bool m_loading = true;
    QList<StoryViewer> m_viewers;
    QWidget *m_stage = nullptr;
    StoryPicture *m_picture = nullptr;
    ProgressRing *m_spinner = nullptr;
    QPointer<StoryVideoPlayer> m_player;
    QPointer<QWidget> m_videoView;
    bool m_showingVideo = false;
    IconButton *m_close = nullptr;
    QWidget *m_foot = nullptr;
    QLabel *m_title = nullptr;
    QAbstractButton *m_count = nullptr;
    QLabel *m_date = nullptr;
};
