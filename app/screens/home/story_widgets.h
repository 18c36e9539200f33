#pragma once

#include "models/story.h"
#include "widgets/pressable.h"

#include "async/task.h"
#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AnimationClock;
class QLabel;

namespace stories {

// A story picture, from a file or from Base64, is read within this many bytes.
inline constexpr qint64 kPictureMaxBytes = 20 * 1024 * 1024;
// A video cover from the web is fetched within this many bytes.
inline constexpr qint64 kCoverMaxBytes = 8 * 1024 * 1024;

bool isVideo(const Story &story);
// The badge over a strip item: none up to 100 views, else the hundreds rounded half away from zero.
std::optional<qint64> viewsBadge(qint64 views);
// The ring of the strip item with that number: first colour to second.
std::pair<QColor, QColor> ringColors(int number);

// The picture rule of the grid and the viewer: the local file of a picture story, else the
// Base64 picture; null when neither gives a picture. The picture is read at the size that covers
// `cover`. Safe on any thread.
QImage storyPicture(const Story &story, QSize cover);

// What the strip shows inside a story's ring.
struct StripPreview {
    enum class Kind { Picture, Cover, VideoTile, EmojiTile };
    Kind kind = Kind::EmojiTile;
    QImage picture;
    QString coverUrl;
};
// The strip's own rule: file, Base64 (bytes that are no picture give the emoji tile, text that is
// not Base64 goes on), the cover of a video, the video tile, the emoji tile. Safe on any thread.
StripPreview stripPreview(const Story &story, QSize cover);

// A picture cropped to fill `box`, or fitted inside it.
void paintCropped(QPainter &painter, const QImage &picture, const QRectF &box);
void paintFitted(QPainter &painter, const QImage &picture, const QRectF &box);

} // namespace stories

// A story's picture, decoded on a worker (or fetched, for a video's cover); until it is there,
// and when there is none, the fallback paints the box.
class StoryPicture : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Rule, Strip, Cover };
    enum class Fit { Fill, Fit };
    using Painter = std::function<void(QPainter &, const QRectF &)>;

    StoryPicture(Fit fit, QWidget *parent = nullptr);
    ~StoryPicture() override;

    void showStory(const Story &story, Mode mode);
    void setFallback(Painter fallback)
    {
        m_fallback = std::move(fallback);
        update();
    }
    // Painted over whatever is shown (the play icon of a video).
    void setOverlay(Painter overlay)
    {
        m_overlay = std::move(overlay);
        update();
    }
    // The size pictures are read at, when the widget has none of its own yet.
    void setDecodeSize(QSize size) { m_decodeSize = size; }
    // Clips to a circle, for the strip.
    void setRound(bool round) { m_round = round; }

    bool hasPicture() const { return !m_picture.isNull(); }
    bool hasOverlay() const { return bool(m_overlay); }
    bool isLoading() const { return m_loading; }
    const QImage &picture() const { return m_picture; }
    std::optional<stories::StripPreview::Kind> stripKind() const { return m_kind; }

signals:
    // Decoding (and fetching) ended, with or without a picture.
    void settled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Task<> load(Story story, Mode mode, QSize cover, quint64 turn);

    Fit m_fit;
    QSize m_decodeSize;
    bool m_round = false;
    bool m_loading = false;
    QImage m_picture;
    std::optional<stories::StripPreview::Kind> m_kind;
    Painter m_fallback;
    Painter m_overlay;
    quint64 m_turn = 0;
};

// The strip's first card: a plus in a tinted circle over "Story qo'shish"; while the pointer is
// over it, it beats like a heart.
class AddStoryCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 100;
    static constexpr int kBeatMs = 1100;
    static constexpr int kRestMs = 150;
    static constexpr double kPressedScale = 0.95;

    explicit AddStoryCard(QWidget *parent = nullptr);

    std::function<void()> onTap;

    // The heartbeat at clock position t (0 to 1): the card's scale.
    static double heartbeat(double t);
    // The glow of a scale: 0 at rest, 1 at the first beat's height.
    static double glow(double scale);

    bool isHovered() const { return m_hovered; }
    double beatClock() const;
    double currentScale() const;
    PressableScale *pressable() const { return m_press; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    class Face;
    void setHovered(bool hovered);

    PressableScale *m_press = nullptr;
    Face *m_face = nullptr;
    AnimationClock *m_beat = nullptr;
    bool m_hovered = false;
};

// One story of the strip: the ring in its colour around the preview, the views badge, the title.
class StoryItemWidget : public PressableScale {
    Q_OBJECT
public:
    static constexpr int kWidth = 76;
    static constexpr int kRing = 68;
    static constexpr int kPreview = 60;
    static constexpr double kPressedScale = 0.93;

    StoryItemWidget(Story story, int number, QWidget *parent = nullptr);

    const Story &story() const { return m_story; }
    int number() const { return m_number; }
    std::optional<qint64> badge() const { return stories::viewsBadge(m_story.views); }
    StoryPicture *preview() const { return m_preview; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Ring;
    Story m_story;
    int m_number;
    StoryPicture *m_preview = nullptr;
};
