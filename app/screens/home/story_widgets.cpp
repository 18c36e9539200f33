/*
 * Draws the story strip of the home screen: a card that adds a story, and items with a gradient
 * ring, a round preview, a views badge and a title. Free functions choose and decode a story's
 * picture; StoryPicture runs them on a worker, then stores the result in the widget and repaints.
 * StoryItemWidget joins a Ring, a StoryPicture and a ViewsBadge, and hands the picture two
 * painters, one for when it has no image and one for the play icon. AddStoryCard owns a clock and
 * a hover flag, which its Face reads back at paint time.
 */
#include "screens/home/story_widgets.h"

#include "theme/animation.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_icons.h"
#include "widgets/transform_effect.h"
#include "widgets/web_image.h"

#include "async/awaiters.h"
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace stories {

namespace {

constexpr int kStoryWidgetsBadgeHeight = 18;
constexpr double kBadgeText = 10;
constexpr double kTitleText = 11;
constexpr int kStoryWidgetsTitleGap = 6;
constexpr double kPlayShare = 0.42;
constexpr double kEmojiShare = 0.45;

QImage fileImage(const QString &path, QSize cover)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    // Reads one byte past the limit at most, so a larger file reaches decodeScaled visibly over
    // the limit passed beside it, without being loaded whole.
    return webimage::decodeScaled(file.read(kPictureMaxBytes + 1), kPictureMaxBytes, cover);
}

// The media type is tested as well as the path, so the local file of a video is never handed to
// the image decoder. A true result also means localPath may be dereferenced.
bool hasLocalPicture(const Story &story)
{
    return story.localPath && !story.localPath->isEmpty() && story.mediaType == QLatin1String("image");
}

} // namespace

bool isVideo(const Story &story)
{
    return story.mediaType == QLatin1String("video");
}

std::optional<qint64> viewsBadge(qint64 views)
{
    // 100 gives no badge, 101 to 149 give 1 and 150 gives 2, because llround takes 1.5 away from
    // zero.
    if (views <= 100)
        return std::nullopt;
    return static_cast<qint64>(std::llround(static_cast<double>(views) / 100.0));
}

std::pair<QColor, QColor> ringColors(int number)
{
    static const std::pair<QColor, QColor> rings[] = {
        {AppAccent::violet, AppAccent::violetLight}, {AppAccent::cyan, AppAccent::violet},
        {AppAccent::green, AppAccent::cyan},         {AppAccent::amber, AppAccent::red},
        {AppAccent::pink, AppAccent::purple},        {AppAccent::blue, AppAccent::violet},
    };
    // The second modulo keeps the index in 0 to 5 for negative numbers too, where % alone gives a
    // negative remainder: -1 becomes -1, then 5, and picks the last pair; 7 picks the second. The
    // 6 must match the length of the table.
    return rings[((number % 6) + 6) % 6];
}

QImage storyPicture(const Story &story, QSize cover)
{
    if (hasLocalPicture(story)) {
        // A file that is gone or cannot be decoded is no dead end: the null image falls through to
        // the Base64 picture.
        QImage picture = fileImage(*story.localPath, cover);
        if (!picture.isNull())
            return picture;
    }
    if (story.imageBase64 && !story.imageBase64->isEmpty()) {
        if (const std::optional<QByteArray> bytes = webimage::decodeBase64(*story.imageBase64))
            return webimage::decodeScaled(*bytes, kPictureMaxBytes, cover);
    }
    return QImage();
}

// Walks the sources from best to worst and returns at the first that settles the kind. It differs
// from storyPicture in also telling what to draw when there is no image. It does no fetching
// itself: for a cover it hands back the address, and StoryPicture::load gets the bytes.
StripPreview stripPreview(const Story &story, QSize cover)
{
    StripPreview preview;
    if (hasLocalPicture(story)) {
        preview.picture = fileImage(*story.localPath, cover);
        if (!preview.picture.isNull()) {
            preview.kind = StripPreview::Kind::Picture;
            return preview;
        }
    }
    if (story.imageBase64 && !story.imageBase64->isEmpty()) {
        if (const std::optional<QByteArray> bytes = webimage::decodeBase64(*story.imageBase64)) {
            preview.picture = webimage::decodeScaled(*bytes, kPictureMaxBytes, cover);
            // Valid Base64 ends the search even when its bytes are no picture, so a video in that
            // state gets the emoji tile and its cover is not tried.
            preview.kind =
                preview.picture.isNull() ? StripPreview::Kind::EmojiTile : StripPreview::Kind::Picture;
            return preview;
        }
    }
    if (isVideo(story)) {
        if (story.coverUrl && !story.coverUrl->isEmpty()) {
            preview.kind = StripPreview::Kind::Cover;
            preview.coverUrl = *story.coverUrl;
        } else {
            preview.kind = StripPreview::Kind::VideoTile;
        }
        return preview;
    }
    preview.kind = StripPreview::Kind::EmojiTile;
    return preview;
}

void paintCropped(QPainter &painter, const QImage &picture, const QRectF &box)
{
    if (picture.isNull() || box.isEmpty())
        return;
    // Works out how large the picture would be if it just covered the box, then maps the box back
    // to picture pixels. A 200x100 picture in a 60x60 box grows to 120x60; the 30 spare units on
    // the left are 30 * 200 / 120 = 50 pixels, so the source is the middle 100x100. The early
    // return above keeps these divisions away from zero sizes.
    const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF source((size.width() - box.width()) / 2 * picture.width() / size.width(),
                        (size.height() - box.height()) / 2 * picture.height() / size.height(),
                        box.width() * picture.width() / size.width(),
                        box.height() * picture.height() / size.height());
    painter.drawImage(box, picture, source);
}

void paintFitted(QPainter &painter, const QImage &picture, const QRectF &box)
{
    if (picture.isNull() || box.isEmpty())
        return;
    // The whole picture stays visible and is centred: 200x100 in a 60x60 box is drawn as 60x30,
    // with 15 free above and below.
    const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                        size.width(), size.height());
    painter.drawImage(target, picture);
}

} // namespace stories

StoryPicture::StoryPicture(Fit fit, QWidget *parent) : QWidget(parent), m_fit(fit)
{
}

StoryPicture::~StoryPicture() = default;

// Clears the old picture first, so the fallback shows until the new one is ready and a reused
// widget never shows the previous story. Size the widget or call setDecodeSize before this, since
// the decode size is fixed here and a later resize does not decode again.
void StoryPicture::showStory(const Story &story, Mode mode)
{
    m_picture = QImage();
    m_kind.reset();
    m_loading = true;
    const QSize own = m_decodeSize.isValid() ? m_decodeSize : size();
    // Decodes for device pixels, not widget units: a 60x60 preview on a screen with ratio 2 asks
    // for 120x120. A widget without a size yet falls back to 120x120 before the ratio is applied.
    // The raised m_turn marks loads still under way as outdated.
    const QSize cover = (own.isEmpty() ? QSize(120, 120) : own) * devicePixelRatioF();
    (void)load(story, mode, cover, ++m_turn);
    update();
}

// Takes its arguments by value because the coroutine outlives the call that started it. The widget
// may be destroyed during any co_await, so between the waits the code touches locals alone, and
// members are used again after the check of self at the end.
Task<> StoryPicture::load(Story story, Mode mode, QSize cover, quint64 turn)
{
    QPointer<StoryPicture> self(this);
    QImage picture;
    std::optional<stories::StripPreview::Kind> kind;
    QString coverUrl;
    if (mode == Mode::Cover) {
        coverUrl = story.coverUrl.value_or(QString());
    } else if (mode == Mode::Strip) {
        // The job owns copies of the story and the size, so the worker shares nothing with the
        // widget.
        auto job = [story, cover] { return stories::stripPreview(story, cover); };
        Task<stories::StripPreview> reading = async::onWorker(std::move(job));
        stories::StripPreview preview = co_await std::move(reading);
        kind = preview.kind;
        picture = preview.picture;
        coverUrl = preview.coverUrl;
    } else {
        auto job = [story, cover] { return stories::storyPicture(story, cover); };
        Task<QImage> reading = async::onWorker(std::move(job));
        picture = co_await std::move(reading);
    }
    // Reached in Cover mode and in Strip mode when the preview named a cover; storyPicture gives
    // no address. The fetch waits here, and the decoding goes back to a worker.
    if (!coverUrl.isEmpty() && webimage::isWebAddress(coverUrl)) {
        std::optional<QByteArray> bytes = co_await webimage::fetch(coverUrl, stories::kCoverMaxBytes);
        if (bytes) {
            auto job = [bytes = std::move(*bytes), cover] {
                return webimage::decodeScaled(bytes, stories::kCoverMaxBytes, cover);
            };
            Task<QImage> decoding = async::onWorker(std::move(job));
            picture = co_await std::move(decoding);
        }
        // A cover that does not load shows the video tile.
        if (picture.isNull() && kind)
            kind = stories::StripPreview::Kind::VideoTile;
    } else if (!coverUrl.isEmpty() && kind) {
        // An address that is not a web address is not fetched, and the strip shows the video tile
        // as it does for a failed cover. In Cover mode kind is empty and stays so.
        kind = stories::StripPreview::Kind::VideoTile;
    }
    // self is tested first, because m_turn must not be read from a destroyed widget. If showStory
    // ran twice, the first load carries turn 1 while m_turn is 2, so its late result is dropped
    // and it emits no settled().
    if (!self || turn != m_turn)
        co_return;
    m_picture = picture;
    m_kind = kind;
    // The state is complete before settled() goes out, so a slot that reads picture() or
    // isLoading() sees the final values.
    m_loading = false;
    update();
    emit settled();
}

void StoryPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    // The clip is set before anything is drawn, so picture, fallback and overlay are all cut to
    // the same circle.
    if (m_round) {
        QPainterPath circle;
        circle.addEllipse(box);
        painter.setClipPath(circle);
    }
    if (!m_picture.isNull()) {
        if (m_fit == Fit::Fill)
            stories::paintCropped(painter, m_picture, box);
        else
            stories::paintFitted(painter, m_picture, box);
    } else if (m_fallback) {
        m_fallback(painter, box);
    }
    if (m_overlay)
        m_overlay(painter, box);
}

// The face of the add card, drawn at the heartbeat's scale and glow inside a margin that leaves
// room for both.
class AddStoryCard::Face : public QWidget {
public:
    static constexpr int kMargin = 10;

    explicit Face(AddStoryCard *card) : QWidget(card), m_card(card)
    {
        // The face is 100x120, with the card in its middle. At the largest scale of 1.16 the 78x98
        // box grows to about 90x114 and still fits.
        setFixedSize(kWidth + 2 * kMargin, kHeight + 2 * kMargin);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        const double scale = m_card->currentScale();
        const double g = glow(scale);
        const QPointF centre = QRectF(rect()).center();
        // Moving the centre to the origin, scaling and moving back makes the card grow evenly
        // around its centre, not away from its top left corner.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        const QRectF box(kMargin + 1, kMargin + 1, kWidth - 2, kHeight - 2);
        if (g > 0)
            paintBoxShadow(
                painter, box, 16,
                BoxShadow{AppAccent::withOpacity(AppAccent::pink, 0.35 * g), QPointF(), 16 + 10 * g, 2 * g});
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, 0.25 + 0.5 * g), 1.5));
        painter.setBrush(colors.card);
        painter.drawRoundedRect(box, 16, 16);
        const QColor tone = mixColors(AppAccent::violet, AppAccent::pink, g);
        const QRectF circle(box.center().x() - 20, box.top() + 14, 40, 40);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(tone, 0.12));
        painter.drawEllipse(circle);
        paintIcon(painter, AppIcon::Add, circle.adjusted(9, 9, -9, -9), tone, true);
        painter.setPen(tone);
        painter.setFont(AppFonts::poppins(11, QFont::DemiBold));
        painter.drawText(QRectF(box.left(), circle.bottom() + 6, box.width(), 34),
                         Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Story\nqo'shish"));
    }

private:
    AddStoryCard *m_card;
};

AddStoryCard::AddStoryCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addStoryCard"));
    m_face = new Face(this);
    m_press = new PressableScale(m_face, this, kPressedScale);
    m_press->setObjectName(QStringLiteral("addStoryPress"));
    m_press->setCursor(Qt::PointingHandCursor);
    m_press->setAccessibleName(QStringLiteral("Story qo'shish"));
    accessible::markPressable(m_press);
    // Reads onTap at the moment of the tap, so the owner can set or replace it after the card is
    // built.
    m_press->onTap = [this] {
        if (onTap)
            onTap();
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_press);
    m_beat = new AnimationClock(kBeatMs, this, [this] { m_face->update(); });
    setFixedSize(m_face->size());
}

double AddStoryCard::heartbeat(double t)
{
    // One beat between a and e: the first half eases up to height h, the second half eases back to
    // zero, and outside that span it adds nothing.
    const auto bump = [t](double a, double e, double h) {
        if (t < a || t > e)
            return 0.0;
        const double u = (t - a) / (e - a);
        if (u < 0.5)
            return h * Curves::easeOut().valueForProgress(2 * u);
        return h * (1 - Curves::easeIn().valueForProgress(2 * u - 1));
    };
    // Two beats, then rest. At t = 0.11 the first is at its peak and the scale is 1.16; at 0.33
    // the second gives 1.09; from 0.42 to 1 the scale stays 1. The spans do not overlap, so the
    // heights never add up.
    return 1 + bump(0, 0.22, 0.16) + bump(0.24, 0.42, 0.09);
}

double AddStoryCard::glow(double scale)
{
    // The 0.16 is the height of the first beat in heartbeat and has to change with it. The second
    // beat, 1.09, gives 0.09 / 0.16, about 0.56.
    return std::clamp((scale - 1) / 0.16, 0.0, 1.0);
}

double AddStoryCard::beatClock() const
{
    return m_beat->value();
}

double AddStoryCard::currentScale() const
{
    // At rest the moment the pointer leaves, while the clock runs back.
    return m_hovered ? heartbeat(m_beat->value()) : 1.0;
}

void AddStoryCard::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    // The flag changes before the clock is touched, because a repaint started by the clock goes
    // through currentScale, which reads it.
    m_hovered = hovered;
    if (hovered) {
        m_beat->repeat();
    } else {
        m_beat->stop();
        m_beat->reverse();
    }
    m_face->update();
}

void AddStoryCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void AddStoryCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

// The ring, the preview inside it, the badge and the title under it.
class StoryItemWidget::Ring : public QWidget {
public:
    Ring()
    {
        // The fixed height always has room for two title lines, so items with short and long
        // titles are equally tall.
        setFixedSize(kWidth, kRing + stories::kStoryWidgetsTitleGap +
                                 2 * QFontMetrics(titleFont()).lineSpacing() + 4);
    }
    static QFont titleFont() { return AppFonts::poppins(stories::kTitleText, QFont::Medium); }
    // Set once the item that holds the ring is made.
    StoryItemWidget *m_item = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The ring is created as an argument to the base constructor of its item, before the item
        // exists, so m_item is null until the item's constructor body sets it.
        if (!m_item)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto [from, to] = stories::ringColors(m_item->number());
        // The ring starts at x = (76 - 68) / 2 = 4. The white disc inset by 2.5 is 63 across, and
        // the 60 wide preview centred on it leaves a white rim of 1.5.
        const QRectF ring((width() - kRing) / 2.0, 0, kRing, kRing);
        QLinearGradient fill(ring.topLeft(), ring.bottomRight());
        fill.setColorAt(0, from);
        fill.setColorAt(1, to);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(ring);
        painter.setBrush(AppAccent::white);
        painter.drawEllipse(ring.adjusted(2.5, 2.5, -2.5, -2.5));
        // The title, centred, at most two lines.
        painter.setPen(appColors(this).textPrimary);
        painter.setFont(titleFont());
        const QFontMetrics metrics(titleFont());
        const QRectF titleBox(0, kRing + stories::kStoryWidgetsTitleGap, width(),
                              2 * metrics.lineSpacing() + 2);
        QString first = m_item->story().title;
        QString second;
        if (metrics.horizontalAdvance(first) > width()) {
            // Break at the last blank that fits, else anywhere; the rest is cut with an ellipsis.
            int cut = first.size();
            // Shortens the title one character at a time until it fits, so cut is the longest
            // prefix by width.
            while (cut > 0 && metrics.horizontalAdvance(first.left(cut)) > width())
                --cut;
            const int blank = first.left(cut).lastIndexOf(QLatin1Char(' '));
            // A blank at position 0 is not used, since breaking there would leave the first line
            // empty. The blank at the break itself is trimmed from the second line.
            if (blank > 0)
                cut = blank;
            second = metrics.elidedText(first.mid(cut).trimmed(), Qt::ElideRight, width());
            first = first.left(cut);
        }
        painter.drawText(QRectF(titleBox.left(), titleBox.top(), titleBox.width(), metrics.lineSpacing()),
                         Qt::AlignHCenter | Qt::AlignTop, first);
        if (!second.isEmpty())
            painter.drawText(QRectF(titleBox.left(), titleBox.top() + metrics.lineSpacing(), titleBox.width(),
                                    metrics.lineSpacing()),
                             Qt::AlignHCenter | Qt::AlignTop, second);
    }
};

namespace {

// The views badge over the ring's top right, above the preview.
class ViewsBadge : public QWidget {
public:
    ViewsBadge(qint64 value, QWidget *parent) : QWidget(parent), m_text(QString::number(value))
    {
        // Lets presses pass through the badge to the item beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const QFontMetrics metrics(AppFonts::poppins(stories::kBadgeText, QFont::Bold));
        // The width never falls below the height, so a short number sits in a circle and a longer
        // one stretches it to a pill.
        setFixedSize(std::max(stories::kStoryWidgetsBadgeHeight, metrics.horizontalAdvance(m_text) + 10),
                     stories::kStoryWidgetsBadgeHeight);
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::white, 1.5));
        painter.setBrush(AppAccent::violet);
        // An inset of half the 1.5 pen keeps the outline within the widget, where it would
        // otherwise be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), height() / 2.0,
                                height() / 2.0);
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(stories::kBadgeText, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

void paintPlay(QPainter &painter, const QRectF &box)
{
    const double side = std::min(box.width(), box.height()) * stories::kPlayShare;
    paintIcon(painter, AppIcon::PlayCircle,
              QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), AppAccent::white,
              true);
}

} // namespace

StoryItemWidget::StoryItemWidget(Story story, int number, QWidget *parent)
    : PressableScale(new Ring, parent, kPressedScale), m_story(std::move(story)), m_number(number)
{
    setObjectName(QStringLiteral("storyItem_") + m_story.id);
    setAccessibleName(m_story.title.isEmpty() ? QStringLiteral("Story") : m_story.title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    accessible::markPressable(this);
    auto *ring = static_cast<Ring *>(child());
    ring->m_item = this;
    m_preview = new StoryPicture(StoryPicture::Fit::Fill, ring);
    m_preview->setObjectName(QStringLiteral("storyPreview"));
    m_preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_preview->setRound(true);
    // Has to come before showStory, which takes its decode size from this geometry.
    m_preview->setGeometry((kWidth - kPreview) / 2, (kRing - kPreview) / 2, kPreview, kPreview);
    const auto colors = stories::ringColors(number);
    const QString emoji = m_story.emoji;
    QPointer<StoryPicture> preview(m_preview);
    // The painter is stored in the preview and outlives this constructor, so it holds copies of
    // the colours and the emoji. It asks the preview for its kind at each paint, because the kind
    // is known only after loading.
    m_preview->setFallback([colors, emoji, preview](QPainter &painter, const QRectF &box) {
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, colors.first);
        fill.setColorAt(1, colors.second);
        painter.fillRect(box, fill);
        // While loading, stripKind() is empty, so the emoji or the image icon stands in first; a
        // video without a cover changes to the play icon once the kind arrives.
        const bool videoTile = preview && preview->stripKind() &&
                               *preview->stripKind() != stories::StripPreview::Kind::EmojiTile;
        if (videoTile) {
            paintPlay(painter, box);
        } else if (!emoji.isEmpty()) {
            painter.setPen(AppAccent::white);
            painter.setFont(AppFonts::poppins(box.height() * stories::kEmojiShare * 0.6));
            painter.drawText(box, Qt::AlignCenter, emoji);
        } else {
            const double side = box.height() * stories::kEmojiShare;
            paintIcon(painter, AppIcon::Image,
                      QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
                      AppAccent::white, true);
        }
    });
    m_preview->setOverlay([preview](QPainter &painter, const QRectF &box) {
        // The play icon lies over a loaded cover alone. Without a picture the fallback already
        // paints it, and a still picture gets none.
        if (preview && preview->stripKind() == stories::StripPreview::Kind::Cover && preview->hasPicture())
            paintPlay(painter, box);
    });
    m_preview->showStory(m_story, StoryPicture::Mode::Strip);
    if (const std::optional<qint64> value = badge()) {
        auto *views = new ViewsBadge(*value, ring);
        views->setObjectName(QStringLiteral("storyBadge"));
        views->setAccessibleName(views->text());
        const QRectF ringBox((kWidth - kRing) / 2.0, 0, kRing, kRing);
        // The ring box ends at 4 + 68 = 72, and the extra 4 puts the badge's right edge at 76, the
        // full width of the item; a badge 18 wide starts at 58.
        views->move(qRound(ringBox.right() - views->width() + 4), 0);
        views->raise();
    }
}

void StoryItemWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted even without a handler, so the event does not travel on to the parent widget. A
    // right click thus does what a long press does.
    event->accept();
    if (onLongPress)
        onLongPress();
}

void StoryItemWidget::keyPressEvent(QKeyEvent *event)
{
    // Return, Enter and Space act as a tap and are consumed even when onTap is not set; other keys
    // keep the base behaviour.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (onTap)
            onTap();
        return;
    }
    PressableScale::keyPressEvent(event);
}
