/*
 * Shows one story full screen and lets the teacher open a list of its viewers. The constructor
 * builds a stage with the picture or spinner, a shaded foot and a close button, then starts two
 * independent waits: one for the video player's ready signal, one for the viewers request. The
 * first ends in videoReady(), which puts the player's view on the stage. The second fills
 * m_viewers and clears m_loading, which the count button and the viewers sheet read. The layers
 * are placed by hand in place(), so it has to run again whenever the size changes or the video
 * view arrives.
 */
#include "screens/home/story_viewer.h"

#include "screens/home/home_widgets.h"
#include "screens/home/story_widgets.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "state/teacher_auth_state.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/web_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#if __has_include(<QMediaPlayer>) && __has_include(<QVideoWidget>)
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoWidget>
// Defined only when both multimedia headers are found. Without it the default factory returns null
// and the screen keeps its picture, cover or spinner.
#define TOVREL_STORY_VIDEO 1
#endif

namespace {

constexpr int kStoryViewerFootPadding = 20;
constexpr double kStoryViewerTitleSize = 18;
constexpr double kStoryViewerCountSize = 13;
constexpr int kStoryViewerSpinner = 36;
constexpr double kBandEmoji = 64;
const QColor kSheetFill{0x1C, 0x1C, 0x1E};
constexpr int kSheetAvatar = 36;
constexpr double kShadeOpacity = 0.75;
// Full screen: read as large as a story is made.
constexpr QSize kDecodeSize{1080, 1350};

#ifdef TOVREL_STORY_VIDEO
// QtMultimedia's player with a video widget; looping once it plays.
class MediaStoryPlayer : public StoryVideoPlayer {
public:
    explicit MediaStoryPlayer(QObject *parent) : StoryVideoPlayer(parent)
    {
        m_player = new QMediaPlayer(this);
        m_audio = new QAudioOutput(this);
        m_player->setAudioOutput(m_audio);
        // Loading and buffering can both be reported for one source, so the first outcome sets
        // m_settled and later status changes are dropped. Without that, ready() could fire twice
        // and videoReady() would run again.
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (m_settled)
                return;
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
                m_settled = true;
                emit ready();
            } else if (status == QMediaPlayer::InvalidMedia) {
                m_settled = true;
                emit failed();
            }
        });
        // A bad source may arrive as an invalid status, as an error, or as both. Sharing m_settled
        // with the status handler keeps failed() to a single emission.
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error error, const QString &) {
                    if (m_settled || error == QMediaPlayer::NoError)
                        return;
                    m_settled = true;
                    emit failed();
                });
    }
    ~MediaStoryPlayer() override
    {
        // Playback stops before its output widget goes. By now the view may sit in another
        // widget's tree and have been deleted there; m_view is then null and the delete does
        // nothing.
        m_player->stop();
        delete m_view;
    }
    // Returns without waiting for the media; the result comes later through ready() or failed().
    void prepare(const QUrl &url) override { m_player->setSource(url); }
    void playLooping() override
    {
        m_player->setLoops(QMediaPlayer::Infinite);
        m_player->play();
    }
    QWidget *view() override
    {
        // The widget is made on the first call, so a video that never becomes ready creates none.
        // It has no parent until the caller gives it one, and later calls return the same widget
        // while it lives.
        if (!m_view) {
            m_view = new QVideoWidget;
            m_player->setVideoOutput(m_view.data());
        }
        return m_view;
    }

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QPointer<QVideoWidget> m_view;
    // True once ready() or failed() has been emitted; it is never reset, so one player serves one
    // source.
    bool m_settled = false;
};
#endif

// The shade under the title: transparent at its top to black at 75 % at its foot.
class Shade : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The gradient spans the current height, so the shade follows a resize. Halfway down the
        // black is at about 37.5 % opacity.
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, Qt::transparent);
        fill.setColorAt(1, AppAccent::withOpacity(AppAccent::black, kShadeOpacity));
        painter.fillRect(rect(), fill);
    }
};

// "12 ko'rish" underlined, or "Kuting..." while the viewers load.
class CountButton : public QAbstractButton {
public:
    explicit CountButton(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFont(AppFonts::poppins(kStoryViewerCountSize, QFont::DemiBold));
    }
    QSize sizeHint() const override
    {
        // Measured from the current text, with 4 pixels to spare each way. refreshCount() fixes
        // the button's width from this value.
        return QSize(fontMetrics().horizontalAdvance(text()) + 4, fontMetrics().height() + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QFont face = font();
        // The underline marks the text as clickable, so it is missing while refreshCount() keeps
        // the button disabled.
        face.setUnderline(isEnabled());
        painter.setFont(face);
        painter.setPen(AppAccent::white);
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// A viewer's row: the round initial, the name and when they saw it.
QWidget *viewerRow(const StoryViewer &viewer, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("viewerRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 8, 4, 8);
    layout->setSpacing(12);
    const QString name = viewer.name.value_or(QStringLiteral("O'quvchi"));
    const QString first = home::firstGrapheme(name).toUpper();
    auto *avatar =
        makeLabel(first.isEmpty() ? QStringLiteral("?") : first, 15, QFont::Bold, TextTone::White, row);
    avatar->setObjectName(QStringLiteral("viewerInitial"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(kSheetAvatar, kSheetAvatar);
    // A radius of half the side, 36 / 2 = 18, turns the square label into a circle.
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                              .arg(AppAccent::css(AppAccent::violet))
                              .arg(kSheetAvatar / 2));
    layout->addWidget(avatar);
    auto *label = makeLabel(name, 14, QFont::Medium, TextTone::White, row);
    label->setObjectName(QStringLiteral("viewerName"));
    layout->addWidget(label, 1);
    if (viewer.viewedAt) {
        auto *date =
            makeLabel(home::dashboardDate(*viewer.viewedAt), 12, QFont::Normal, TextTone::White, row);
        date->setObjectName(QStringLiteral("viewerDate"));
        layout->addWidget(date);
    }
    return row;
}

} // namespace

// Returns a reference to one static function, so assigning to it changes the player for screens
// built afterwards; existing screens keep theirs. The result may be null, and callers must check
// for that.
StoryVideoPlayer::Factory &StoryVideoPlayer::factory()
{
    static Factory make = [](QObject *parent) -> StoryVideoPlayer * {
#ifdef TOVREL_STORY_VIDEO
        return new MediaStoryPlayer(parent);
#else
        Q_UNUSED(parent);
        return nullptr;
#endif
    };
    return make;
}

bool StoryViewerScreen::playable(const Story &story)
{
    // The order matters: videoUrl is optional and may be dereferenced only after the test before
    // it.
    return stories::isVideo(story) && story.videoUrl && webimage::isWebAddress(*story.videoUrl);
}

StoryViewerScreen::StoryViewerScreen(Story story, QWidget *parent)
    : Page({.body = Body::Column, .padding = {}, .role = ThemeRole::Transparent}, parent),
      m_story(std::move(story))
{
    setObjectName(QStringLiteral("StoryViewerScreen"));
    const bool video = stories::isVideo(m_story);

    m_stage = new QWidget(this);
    m_stage->setObjectName(QStringLiteral("storyStage"));
    m_picture = new StoryPicture(StoryPicture::Fit::Fit, m_stage);
    m_picture->setObjectName(QStringLiteral("storyPicture"));
    m_picture->setDecodeSize(kDecodeSize);
    const QString emoji = m_story.emoji.isEmpty() ? QString::fromUtf8("📖") : m_story.emoji;
    if (!video) {
        // The emoji is captured by value because the painter function runs after the constructor's
        // local is gone. The band is centred vertically: in a box 1000 high starting at 0 it runs
        // from 380 to 620.
        m_picture->setFallback([emoji](QPainter &painter, const QRectF &box) {
            const QRectF band(box.left(), box.center().y() - kBandHeight / 2.0, box.width(), kBandHeight);
            painter.fillRect(band, AppAccent::brandGradient(band));
            painter.setPen(AppAccent::white);
            painter.setFont(AppFonts::poppins(kBandEmoji));
            painter.drawText(band, Qt::AlignCenter, emoji);
        });
        m_picture->showStory(m_story, StoryPicture::Mode::Rule);
    } else if (m_story.coverUrl && !m_story.coverUrl->isEmpty()) {
        m_picture->showStory(m_story, StoryPicture::Mode::Cover);
    } else {
        m_picture->hide();
        m_spinner = new ProgressRing(kStoryViewerSpinner, AppAccent::white, m_stage);
        m_spinner->setObjectName(QStringLiteral("storySpinner"));
    }

    m_foot = new Shade(this);
    m_foot->setObjectName(QStringLiteral("storyFoot"));
    auto *foot = new QVBoxLayout(m_foot);
    // The doubled top margin, 40 instead of 20, keeps the title off the faintest part of the
    // shade, where white text would be hard to read.
    foot->setContentsMargins(kStoryViewerFootPadding, kStoryViewerFootPadding * 2, kStoryViewerFootPadding,
                             kStoryViewerFootPadding);
    foot->setSpacing(6);
    m_title = makeLabel(m_story.title, kStoryViewerTitleSize, QFont::Bold, TextTone::White, m_foot);
    m_title->setObjectName(QStringLiteral("storyTitle"));
    m_title->setWordWrap(true);
    foot->addWidget(m_title);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(new IconView(AppIcon::Eye, 18, TextTone::White, m_foot));
    auto *count = new CountButton(m_foot);
    count->setObjectName(QStringLiteral("storyViewCount"));
    m_count = count;
    line->addWidget(m_count);
    m_date = makeLabel(home::dashboardDate(m_story.createdAt), kStoryViewerCountSize, QFont::Normal,
                       TextTone::White, m_foot);
    m_date->setObjectName(QStringLiteral("storyDate"));
    line->addSpacing(8);
    line->addWidget(m_date);
    line->addStretch();
    foot->addLayout(line);
    // A disabled button emits no click, so from here the sheet opens only after loading has ended.
    connect(m_count, &QAbstractButton::clicked, this, [this] { (void)showViewersSheet(); });

    m_close = new IconButton(AppIcon::Close, 26, this);
    m_close->setObjectName(QStringLiteral("storyClose"));
    m_close->setTone(TextTone::White);
    m_close->setAccessibleName(QStringLiteral("Yopish"));
    connect(m_close, &QAbstractButton::clicked, this, &Page::goBack);
    // m_loading starts as true, so this first call shows the waiting text and disables the button.
    refreshCount();

    if (playable(m_story)) {
        if (StoryVideoPlayer *player = StoryVideoPlayer::factory()(this)) {
            // m_player is set and the signal connected before prepare(), so even a player that
            // reports ready at once is handled by videoReady().
            m_player = player;
            connect(player, &StoryVideoPlayer::ready, this, &StoryViewerScreen::videoReady);
            player->prepare(QUrl(*m_story.videoUrl));
        }
    }
    // loadViewers() needs the TeacherAuthState, so it starts from this callback and not directly
    // in the constructor.
    whenBound<TeacherAuthState>([this](TeacherAuthState &) { (void)loadViewers(); });
}

StoryViewerScreen::~StoryViewerScreen()
{
    // The player goes first, so its view never outlives what feeds it.
    delete m_player;
}

void StoryViewerScreen::videoReady()
{
    if (!m_player || !isStillShown(QPointer<QWidget>(this)))
        return;
    QWidget *view = m_player->view();
    if (!view)
        return;
    // Reparenting comes before show(), since a widget without a parent would open as a window of
    // its own. setParent() also hides the widget, which is why show() is called explicitly below.
    view->setParent(m_stage);
    view->setObjectName(QStringLiteral("storyVideo"));
    // Must be set before place(), which sizes the video only when this pointer is not null.
    m_videoView = view;
    m_showingVideo = true;
    m_picture->hide();
    if (m_spinner)
        m_spinner->hide();
    view->show();
    place();
    m_player->playLooping();
}

Task<> StoryViewerScreen::loadViewers()
{
    // The screen can be destroyed during the wait. This guard is a local of the coroutine, so it
    // can be checked afterwards without touching a member.
    QPointer<StoryViewerScreen> self(this);
    auto *auth = bound<TeacherAuthState>();
    QList<StoryViewer> viewers;
    bool loaded = false;
    if (auth) {
        try {
            viewers = StoryViewer::listFromJson(co_await auth->api.getStoryViewers(m_story.id));
            loaded = true;
        } catch (...) {
            // Viewers that cannot be had count as none.
        }
    }
    if (!isStillShown(self))
        co_return;
    if (loaded)
        m_viewers = viewers;
    // Cleared after a failure too: m_viewers then stays empty and the button changes from
    // "Kuting..." to "0 ko'rish".
    m_loading = false;
    refreshCount();
}

void StoryViewerScreen::refreshCount()
{
    m_count->setEnabled(!m_loading);
    m_count->setText(m_loading ? QStringLiteral("Kuting...")
                               : QString::number(m_viewers.size()) + QStringLiteral(" ko'rish"));
    m_count->setAccessibleName(m_count->text());
    m_count->updateGeometry();
    // The width is fixed, so it must be computed again after each change of text; otherwise a
    // longer text would be cut to the old width.
    m_count->setFixedWidth(m_count->sizeHint().width());
}

// The sheet is built from m_viewers as it stands at the call; viewers that arrive while it is open
// are not added to it.
Task<> StoryViewerScreen::showViewersSheet()
{
    auto *sheet = new ModalLayer(this, ModalLayer::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("StoryViewersSheet"));
    sheet->setCardMaxWidth(560);
    sheet->setCardFill([](const QRectF &) { return QBrush(kSheetFill); });
    QVBoxLayout *layout = sheet->cardLayout();
    layout->setContentsMargins(16, 10, 16, 20);
    layout->setSpacing(10);
    auto *handle = new QFrame(sheet->card());
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                              .arg(AppAccent::css(AppAccent::withOpacity(AppAccent::white, 0.3))));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    auto *heading = makeLabel(QString::number(m_viewers.size()) + QStringLiteral(" ko'rish"), 16, QFont::Bold,
                              TextTone::White, sheet->card());
    heading->setObjectName(QStringLiteral("viewersHeading"));
    layout->addWidget(heading);
    if (m_viewers.isEmpty()) {
        auto *empty = makeLabel(QStringLiteral("Hali hech kim ko'rmagan"), 14, QFont::Normal, TextTone::White,
                                sheet->card());
        empty->setObjectName(QStringLiteral("viewersEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(80);
        layout->addWidget(empty);
    } else {
        auto *list = new QWidget;
        list->setObjectName(QStringLiteral("viewersList"));
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (int i = 0; i < m_viewers.size(); ++i) {
            // Dividers go only between rows: three viewers get two lines, a single viewer none.
            if (i > 0) {
                auto *line = new QFrame(list);
                line->setFixedHeight(1);
                line->setStyleSheet(QStringLiteral("background: %1;")
                                        .arg(AppAccent::css(AppAccent::withOpacity(AppAccent::white, 0.12))));
                rows->addWidget(line);
            }
            rows->addWidget(viewerRow(m_viewers[i], list));
        }
        auto *area = new QScrollArea(sheet->card());
        // The scroll area takes ownership of the list, which was created without a parent.
        area->setWidget(list);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->viewport()->setAutoFillBackground(false);
        // Has to follow setWidget(), which switches the list's background filling on; otherwise
        // the list would cover the sheet's dark fill.
        list->setAutoFillBackground(false);
        const int half = ModalLayer::hostFor(this)->height() / 2;
        area->setMaximumHeight(half);
        // A short list gets its full height and a long one scrolls within half the host. With a
        // host 800 high, a list of 250 gets at least 250, and one of 900 gets exactly 400.
        area->setMinimumHeight(std::min(half, list->sizeHint().height()));
        layout->addWidget(area);
    }
    co_await sheet->exec();
}

void StoryViewerScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The page itself has a transparent role, so this black is what shows wherever the picture
    // leaves space free.
    painter.fillRect(rect(), AppAccent::black);
}

void StoryViewerScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    place();
}

void StoryViewerScreen::place()
{
    m_stage->setGeometry(rect());
    m_picture->setGeometry(m_stage->rect());
    if (m_spinner)
        m_spinner->setGeometry((width() - kStoryViewerSpinner) / 2, (height() - kStoryViewerSpinner) / 2,
                               kStoryViewerSpinner, kStoryViewerSpinner);
    if (m_videoView)
        m_videoView->setGeometry(m_stage->rect());
    // The foot is at least kShade high and grows with its content: a hint of 130 gives 150, a hint
    // of 190 gives 190, always ending at the bottom edge.
    const int footHeight = std::max(kShade, m_foot->sizeHint().height());
    m_foot->setGeometry(0, height() - footHeight, width(), footHeight);
    m_close->setGeometry(16, 16, kCloseSize, kCloseSize);
    // Restores the stacking on each call: the stage lowest, the foot over the picture or video,
    // and the close button on top so that it stays reachable.
    m_stage->lower();
    m_foot->raise();
    m_close->raise();
}
