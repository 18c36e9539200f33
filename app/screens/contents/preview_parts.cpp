/*
 * Builds the widgets that preview a video lesson, a list of test questions and an advertisement,
 * plus the small text and lookup helpers they draw on. VideoCard loads one picture through
 * coroutines, starts the video by launching a watch address, and unlocks its chapter rows after
 * the first successful launch. Question cards and advertisement bodies are assembled once from
 * their data out of shared painted boxes, pills and labels. Colours that follow the theme are
 * looked up while painting. Widgets are created with a parent, which owns them, and each coroutine
 * checks that its widget still exists after waiting.
 */
#include "screens/contents/preview_parts.h"
#include "widgets/text_label.h"

#include "async/awaiters.h"
#include "screens/rich/rich_text_display.h"
#include "screens/shared/stored_image.h"
#include "services/media_hosts.h"
#include "theme/app_theme.h"
#include "utils/platform_channel.h"
#include "utils/price_formatter.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/snack_bar.h"
#include "widgets/web_image.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace preview {

namespace {

// The cap is 8 MiB, 8,388,608 bytes. It limits the base64 cover of a video card when it is
// decoded, and the book cover both when it is fetched and when it is decoded.
constexpr qint64 kPreviewPartsCoverMaxBytes = 8 * 1024 * 1024;
const QColor kIndigo{0x4F, 0x46, 0xE5};

QLabel *wrapped(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
{
    QLabel *label = makeLabel(text, size, weight, tone, parent);
    label->setWordWrap(true);
    return label;
}

// The colour goes into the palette and into the style sheet, so code that reads WindowText sees
// the same colour that the style sheet paints. Change both together.
QLabel *colored(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    QLabel *label = makeLabel(text, size, weight, TextTone::Primary, parent);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppAccent::css(color)));
    return label;
}

RichTextDisplay *rich(const QString &text, TextStyle style, QWidget *parent)
{
    return new RichTextDisplay(text, style, 0, RichTextDisplay::Overflow::Clip, parent);
}

// A rounded box in a fill and border of its own.
class Box : public QWidget {
public:
    // A caller may pass an empty QColor as the fill when it also sets softFill or a gradient,
    // because paintEvent then uses that in place of m_fill. An empty border colour or a width of 0
    // means no outline.
    Box(QColor fill, QColor border, double borderWidth, QWidget *parent)
        : QWidget(parent), m_fill(fill), m_border(border), m_borderWidth(borderWidth)
    {
    }
    void setLook(QColor fill, QColor border, double borderWidth)
    {
        m_fill = fill;
        m_border = border;
        m_borderWidth = borderWidth;
        update();
    }
    // A valid first colour is what switches the gradient on in paintEvent. From then on it covers
    // both the plain fill and softFill.
    void setGradient(QColor from, QColor to)
    {
        m_from = from;
        m_to = to;
        update();
    }
    // These public fields do not call update() when assigned, unlike the setters, so set them
    // while building the box, before it is first shown.
    int radius = 12;
    // The theme's soft accent fill and divider border, read when painting so the theme in force shows.
    bool softFill = false;
    // When set, the divider colour replaces m_border, but the width given to the constructor still
    // applies, so a width of 0 draws no border even with this flag.
    bool dividerBorder = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = softFill ? appColors(this).accentSoft : m_fill;
        const QColor border = dividerBorder ? appColors(this).divider : m_border;
        // A pen is centred on the outline it follows, so half of it would fall outside the widget
        // and be cut off. Moving each side in by half the width prevents that: a border of 2 moves
        // the box in by 1 pixel, and the stroke then ends exactly at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2,
                                                   -m_borderWidth / 2);
        if (m_from.isValid()) {
            // The gradient runs from the top left corner to the bottom right one and is built from
            // the current box, so it stretches with the widget on each repaint.
            QLinearGradient gradient(box.topLeft(), box.bottomRight());
            gradient.setColorAt(0, m_from);
            gradient.setColorAt(1, m_to);
            painter.setBrush(gradient);
        } else {
            painter.setBrush(fill);
        }
        // Without an explicit NoPen the painter would keep its default pen and outline a box that
        // should have no border.
        painter.setPen(m_borderWidth > 0 && border.isValid() ? QPen(border, m_borderWidth) : QPen(Qt::NoPen));
        painter.drawRoundedRect(box, radius, radius);
    }

private:
    QColor m_fill, m_border;
    double m_borderWidth;
    QColor m_from, m_to;
};

// A whole row that acts as one button; its children only show.
class RowButton : public QAbstractButton {
public:
    // The children are plain labels and icons, so the accessible name given here is what a screen
    // reader announces for the whole row.
    RowButton(const QString &name, QWidget *parent) : QAbstractButton(parent)
    {
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
        row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
    }
    void setLook(QColor fill, QColor border)
    {
        m_fill = fill;
        m_border = border;
        update();
    }
    // Children must go in through this method. It makes them transparent to the mouse, so a press
    // on a label or icon reaches the row beneath; a child put straight into the layout could take
    // the press and the row would not click.
    void add(QWidget *child, int stretch = 0)
    {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(child, stretch);
    }
    // Both size hints come from the layout, so the row grows with its children and the margins of
    // 12 and 10 are counted in.
    QSize sizeHint() const override { return row->sizeHint(); }
    QSize minimumSizeHint() const override { return row->minimumSize(); }
    QHBoxLayout *row;
    bool softFill = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(softFill ? appColors(this).accentSoft : m_fill);
        painter.setPen(m_border.isValid() ? QPen(m_border, 1) : QPen(Qt::NoPen));
        // Half a pixel is taken off each side because the pen is 1 wide, which keeps the whole
        // outline within the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QColor m_fill, m_border;
};

// The picture of a video with its shade, play button and "YouTube" label; a press plays.
class MediaView : public QAbstractButton {
public:
    explicit MediaView(QWidget *parent) : QAbstractButton(parent)
    {
        setAccessibleName(QStringLiteral("Videoni ko'rish"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(VideoCard::kFallbackHeight);
    }
    // The height depends on whether there is a picture, so a null image also returns the view to
    // its lower fallback height. The surrounding layout is told of the change through
    // setFixedHeight.
    void setImage(const QImage &image)
    {
        m_image = image;
        setFixedHeight(image.isNull() ? VideoCard::kFallbackHeight : VideoCard::kPictureHeight);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        QPainterPath clip;
        clip.addRoundedRect(box, 12, 12);
        // The clip must be set before anything is drawn, since it is what rounds the corners of
        // the picture, the gradient and the shade alike.
        painter.setClipPath(clip);
        if (!m_image.isNull()) {
            // The picture is scaled until it covers the view, then centred so the excess is cut
            // evenly from both sides. For example, an 800 by 600 picture in a 400 by 200 view
            // becomes 400 by 300 and is drawn at y = -50, losing 50 pixels at the top and 50 at
            // the bottom.
            const QImage scaled =
                m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            painter.drawImage(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0),
                              scaled);
        } else {
            QLinearGradient fill(box.topLeft(), box.topRight());
            fill.setColorAt(0, kIndigo);
            fill.setColorAt(1, AppAccent::violetDeep);
            painter.fillRect(box, fill);
        }
        // The shade goes from clear at the top to about half black at the bottom (128 of 255). It
        // is laid over the picture but under the play button and the label, which therefore keep
        // their full colour.
        QLinearGradient shade(box.topLeft(), box.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 128));
        painter.fillRect(box, shade);

        const double radius = 28;
        // Without a picture the play button moves up 12 pixels to leave room for the caption,
        // whose box starts 6 pixels below the circle.
        const QPointF centre = box.center() - QPointF(0, m_image.isNull() ? 12 : 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_image.isNull() ? QColor(255, 255, 255, 70) : AppAccent::white);
        painter.drawEllipse(centre, radius, radius);
        QPainterPath triangle;
        const QColor arrow = m_image.isNull() ? AppAccent::white : kIndigo;
        // The points are not symmetric about the centre: the base lies 8 to the left and the tip
        // 13 to the right. The centroid is then at x = -1, which makes the triangle look centred
        // in the circle.
        triangle.moveTo(centre + QPointF(-8, -12));
        triangle.lineTo(centre + QPointF(13, 0));
        triangle.lineTo(centre + QPointF(-8, 12));
        triangle.closeSubpath();
        painter.fillPath(triangle, arrow);
        if (m_image.isNull()) {
            painter.setPen(AppAccent::white);
            painter.setFont(AppFonts::poppins(13, 600));
            painter.drawText(QRectF(0, centre.y() + radius + 6, width(), 22), Qt::AlignCenter,
                             QStringLiteral("Video dars"));
        }

        // The font has to be set before the metrics are taken from the painter, otherwise the tag
        // would be measured for a different font.
        painter.setFont(AppFonts::poppins(10, 700));
        const QString brand = QStringLiteral("YouTube");
        const QFontMetricsF metrics(painter.font());
        // The tag is as wide as its text plus 8 pixels of padding on each side. Its left edge is
        // at width - text - 26, so its right edge is 10 pixels from the view's edge; being 22 high
        // and starting at height - 32, it also ends 10 pixels above the bottom.
        const QRectF tag(width() - metrics.horizontalAdvance(brand) - 26, height() - 32,
                         metrics.horizontalAdvance(brand) + 16, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::red);
        painter.drawRoundedRect(tag, 6, 6);
        painter.setPen(AppAccent::white);
        painter.drawText(tag, Qt::AlignCenter, brand);
    }

private:
    QImage m_image;
};

// The tone passed to makeLabel is only a starting value: the style sheet sets the text colour, the
// fill and the padding. The colours are fixed at creation and do not follow a later change of
// theme.
QLabel *pill(const QString &text, const QColor &fill, const QColor &textColor, QWidget *parent)
{
    QLabel *label = makeLabel(text, 11, 700, TextTone::White, parent);
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                             .arg(AppAccent::css(textColor), AppAccent::css(fill)));
    return label;
}

} // namespace

QString priceText(bool isFree, double price)
{
    if (isFree)
        return QStringLiteral("Bepul");
    // A negative price counts as 0, and halves round away from zero, so 12500.5 is formatted as
    // 12501. The isFree flag wins over whatever price is given.
    const qint64 whole = std::llround(std::max(price, 0.0));
    return formatPrice(QString::number(whole)) + QStringLiteral(" so'm");
}

QString dateTimeText(const DateTime &when)
{
    // Pads to two digits, so 7 becomes 07. The year is left unpadded, and the result reads
    // day.month.year hour:minute.
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return two(when.day()) + QLatin1Char('.') + two(when.month()) + QLatin1Char('.') +
           QString::number(when.year()) + QLatin1Char(' ') + two(when.hour()) + QLatin1Char(':') +
           two(when.minute());
}

QString ballText(double ball)
{
    if (ball == std::floor(ball))
        return QString::number(static_cast<qint64>(ball)) + QStringLiteral(" ball");
    return QString::number(ball, 'f', 1) + QStringLiteral(" ball");
}

// Reads minutes:seconds or hours:minutes:seconds. "2:05" gives 2 * 60 + 5 = 125 and "1:02:05"
// gives 3600 + 120 + 5 = 3725. A part that is not a number counts as 0, so "1:xx" gives 60, and a
// text with any other number of parts gives 0, which watchUrl treats as the start of the video.
int chapterSeconds(const QString &time)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    QList<int> numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        numbers << (ok ? value : 0);
    }
    if (numbers.size() == 2)
        return numbers[0] * 60 + numbers[1];
    if (numbers.size() == 3)
        return numbers[0] * 3600 + numbers[1] * 60 + numbers[2];
    return 0;
}

// Writes a form that chapterSeconds reads back. For 3725 the hours are 1, the minutes 62 % 60 = 2
// and the seconds 5, giving "1:02:05". Below one hour the hour part is dropped and the minutes are
// padded, so 125 gives "02:05".
QString chapterTime(int seconds)
{
    const int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (h > 0)
        return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
    return two(m) + QLatin1Char(':') + two(s);
}

// The id is percent-encoded so that a character such as & or = stays part of the id and cannot
// begin another query parameter. The start time is added only above 0; 125 appends "&t=125s".
QString watchUrl(const QString &videoId, int second)
{
    QString url = QStringLiteral("https://www.youtube.com/watch?v=") +
                  QString::fromUtf8(QUrl::toPercentEncoding(videoId));
    if (second > 0)
        url += QStringLiteral("&t=") + QString::number(second) + QLatin1Char('s');
    return url;
}

// An entry in the store for this lesson wins over the lesson's own topics. Otherwise the first
// video in topic order is returned, and nullopt if there is none.
std::optional<VideoLesson> lessonVideo(const Lesson &lesson)
{
    const auto handed = ContentDataStore::lessonVideos().constFind(lesson.id);
    if (handed != ContentDataStore::lessonVideos().constEnd())
        return *handed;
    for (const LessonTopic &topic : lesson.topics) {
        // A topic marked as having subtopics does not offer its own video here; the search goes on
        // to the videos of its subtopics.
        if (!topic.hasSubtopics && topic.video)
            return topic.video;
        for (const LessonSubtopic &subtopic : topic.subtopics)
            if (subtopic.video)
                return subtopic.video;
    }
    return std::nullopt;
}

// The store comes first here, and the lesson's own questions are used when the store holds none or
// an empty list. testQuestions has the opposite order.
QList<Question> lessonQuestions(const Lesson &lesson)
{
    const QList<Question> handed = ContentDataStore::lessonTestQuestions().value(lesson.id);
    return handed.isEmpty() ? lesson.allQuestions() : handed;
}

QList<MavzuVideoData> collectionEntries(const TestToplam &collection)
{
    // An entry with an empty list is treated like no entry at all, and the result is then built
    // from the collection's own topics.
    const auto handed = ContentDataStore::toplamMavzular().constFind(collection.id);
    if (handed != ContentDataStore::toplamMavzular().constEnd() && !handed->isEmpty())
        return *handed;
    return MavzuVideoData::ofOwnTopics(collection.topics);
}

// The questions passed in win, and the store is asked only when they are empty. An id unknown to
// the store gives an empty list.
QList<Question> testQuestions(const QString &id, const QList<Question> &own)
{
    return own.isEmpty() ? ContentDataStore::testQuestions().value(id) : own;
}

QString bookCoverUrl(const QString &baseUrl, const std::optional<QString> &bookImagePath)
{
    return storedImageUrl(baseUrl, bookImagePath);
}

// The video card.

VideoCard::VideoCard(VideoLesson video, QWidget *parent) : QWidget(parent), m_video(std::move(video))
{
    setObjectName(QStringLiteral("videoCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *media = new MediaView(this);
    media->setObjectName(QStringLiteral("videoMedia"));
    m_media = media;
    // The returned task is dropped on purpose: startPlayer handles a failed launch itself and
    // reports success through the launched signal.
    connect(media, &QAbstractButton::clicked, this, [this] { (void)startPlayer(); });
    column->addWidget(media);

    auto *link = new RowButton(QStringLiteral("Havolani nusxalash"), this);
    link->setObjectName(QStringLiteral("videoLink"));
    link->softFill = true;
    link->add(new IconView(AppIcon::Link, 18, TextTone::Accent, link));
    QLabel *address = makeLabel(m_video.youtubeUrl, 12, 500, TextTone::Accent, link);
    address->setObjectName(QStringLiteral("videoUrl"));
    address->setMinimumWidth(40);
    // With the Ignored policy the label's text width plays no part in the layout, so a long
    // address cannot force the card to grow wider. The label takes the space that is left, down to
    // its minimum of 40 pixels.
    address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    link->add(address, 1);
    link->add(new IconView(AppIcon::ContentCopy, 18, TextTone::Accent, link));
    connect(link, &QAbstractButton::clicked, this, &VideoCard::copyUrl);
    column->addWidget(link);

    if (!m_video.description.isEmpty()) {
        RichTextDisplay *description = rich(m_video.description, AppTextStyles::body2(this), this);
        description->setObjectName(QStringLiteral("videoDescription"));
        column->addWidget(description);
    }

    // The toggle, the list and its layout are made only when there are chapters. The methods that
    // touch the list therefore check their pointers first.
    if (!m_video.chapters.isEmpty()) {
        const QString count =
            QString::number(m_video.chapters.size()) + QStringLiteral(" ta bo'lim (chapters)");
        auto *toggle = new RowButton(count, this);
        toggle->setObjectName(QStringLiteral("chaptersToggle"));
        toggle->setCheckable(true);
        toggle->softFill = true;
        toggle->add(new IconView(AppIcon::ListNumbered, 18, TextTone::Accent, toggle));
        toggle->add(makeLabel(count, 13, 600, TextTone::Primary, toggle), 1);
        auto *arrow = new IconView(AppIcon::ExpandMore, 20, TextTone::Secondary, toggle);
        toggle->add(arrow);
        // The toggled signal carries the new state, so the arrow and the list follow the button
        // however its checked state was changed.
        connect(toggle, &QAbstractButton::toggled, this, [this, arrow](bool open) {
            arrow->setIcon(open ? AppIcon::ExpandLess : AppIcon::ExpandMore);
            setChaptersOpen(open);
        });
        column->addWidget(toggle);
        m_chapterList = new QWidget(this);
        m_chapterList->setObjectName(QStringLiteral("chapterList"));
        m_chapterRows = new QVBoxLayout(m_chapterList);
        m_chapterRows->setContentsMargins(0, 0, 0, 0);
        m_chapterRows->setSpacing(6);
        // The list starts hidden and without rows; setChaptersOpen fills it on opening.
        m_chapterList->hide();
        column->addWidget(m_chapterList);
    }
    // m_source names the picture the card is going to try, while m_picture, set in showPicture,
    // names the one it ended up with. The order here must match the order in loadThumbnail:
    // thumbnail, then cover, then fallback.
    m_source = !m_video.thumbnailUrl().isEmpty() ? Picture::Thumbnail
               : !m_video.coverImage.isEmpty()   ? Picture::Cover
                                                 : Picture::Fallback;
    (void)loadThumbnail();
}

// Tries exactly one source. When there is a thumbnail address and the fetch or the decoding fails,
// the fallback is shown and the cover is not tried. Every way out ends in showPicture, except when
// the card was destroyed during a wait.
Task<> VideoCard::loadThumbnail()
{
    // The card can be deleted while a fetch or a decoding is pending. QPointer turns null in that
    // case, so it has to be checked after each co_await and before any member is used.
    QPointer<VideoCard> self(this);
    const QString thumbnail = m_video.thumbnailUrl();
    if (!thumbnail.isEmpty()) {
        std::optional<QByteArray> bytes = co_await webimage::fetch(thumbnail, kThumbnailMaxBytes);
        if (!self)
            co_return;
        QImage image;
        if (bytes) {
            // The job owns the bytes it decodes and does not refer to the card, so it can run to
            // its end on the worker even if the card is gone. It yields a QImage, which unlike
            // QPixmap may be made outside the GUI thread.
            auto job = [bytes = std::move(*bytes)] {
                return webimage::decodeScaled(bytes, kThumbnailMaxBytes, QSize(900, kPictureHeight));
            };
            Task<QImage> decoding = async::onWorker(std::move(job));
            image = co_await std::move(decoding);
            if (!self)
                co_return;
        }
        showPicture(image, Picture::Thumbnail);
        co_return;
    }
    if (!m_video.coverImage.isEmpty()) {
        // The cover text is copied into the job for the same reason, and the base64 decoding is
        // also done on the worker. Text that cannot be decoded yields a null image, which
        // showPicture turns into the fallback.
        auto job = [cover = m_video.coverImage] {
            const std::optional<QByteArray> bytes = webimage::decodeBase64(cover);
            return bytes ? webimage::decodeScaled(*bytes, kPreviewPartsCoverMaxBytes,
                                                  QSize(900, kPictureHeight))
                         : QImage();
        };
        Task<QImage> decoding = async::onWorker(std::move(job));
        QImage image = co_await std::move(decoding);
        if (!self)
            co_return;
        showPicture(image, Picture::Cover);
        co_return;
    }
    showPicture(QImage(), Picture::Fallback);
}

// A null image is recorded as the fallback whatever kind was asked for. The signal is emitted on
// failure too, so a listener learns that loading has finished, not that a picture was found.
void VideoCard::showPicture(const QImage &image, Picture kind)
{
    m_picture = image.isNull() ? Picture::Fallback : kind;
    // The cast relies on the constructor, which stores a MediaView in m_media. Putting another
    // widget type there would break it.
    static_cast<MediaView *>(m_media)->setImage(image);
    emit pictureSettled();
}

// A video without an id cannot be launched, so its address is copied instead. A platform error is
// treated the same as a launch that reports false.
Task<> VideoCard::startPlayer()
{
    const QString id = m_video.videoId();
    if (id.isEmpty()) {
        copyUrl();
        co_return;
    }
    QPointer<VideoCard> self(this);
    const QString url = watchUrl(id);
    bool opened = false;
    try {
        opened = co_await platform::launchUrl(url);
    } catch (const PlatformChannelError &) {
        opened = false;
    }
    // Without a player the card stays on its picture and its chapters stay inactive.
    if (!self || !opened)
        co_return;
    // Emitted on each successful launch, whereas the rows are rebuilt only for the first one, when
    // the chapters turn from inactive to clickable.
    emit launched(url);
    if (!m_playing) {
        m_playing = true;
        rebuildChapters();
    }
}

void VideoCard::copyUrl()
{
    // QGuiApplication may have no clipboard to give, hence the check before writing.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_video.youtubeUrl);
    showSnackBar(this, QStringLiteral("URL nusxalandi"), AppAccent::green, 1000);
}

// The time is taken by value because a coroutine keeps its own copy of value parameters across
// co_await; a reference could outlive the string it points to. A chapter at "2:05" opens the watch
// address with a start of 125 seconds.
Task<> VideoCard::seekToChapter(QString time)
{
    if (!m_playing)
        co_return;
    QPointer<VideoCard> self(this);
    const QString url = watchUrl(m_video.videoId(), chapterSeconds(time));
    bool opened = false;
    try {
        opened = co_await platform::launchUrl(url);
    } catch (const PlatformChannelError &) {
        opened = false;
    }
    if (self && opened)
        emit launched(url);
}

void VideoCard::setChaptersOpen(bool open)
{
    if (!m_chapterList || open == m_chaptersOpen)
        return;
    m_chaptersOpen = open;
    // Rows are rebuilt on each opening, before the list becomes visible, so they reflect the
    // current m_playing. Closing merely hides them.
    if (open)
        rebuildChapters();
    m_chapterList->setVisible(open);
}

// Makes the rows anew from the chapters, since clickable and inactive rows differ in look, icon
// and connection. It runs when the list opens and after the first launch.
void VideoCard::rebuildChapters()
{
    if (!m_chapterRows)
        return;
    while (QLayoutItem *item = m_chapterRows->takeAt(0)) {
        // Taking an item out of a layout does not delete its widget, so the row and the layout
        // item are deleted separately. The rows go at once, so this must not be called from a
        // row's own click handler; seekToChapter does not call it.
        delete item->widget();
        delete item;
    }
    // If the first launch happens while the list is closed, the old rows are dropped and none are
    // made. The next opening builds them in their clickable form.
    if (!m_chaptersOpen)
        return;
    for (const VideoChapter &chapter : m_video.chapters) {
        auto *row = new RowButton(chapter.time + QLatin1Char(' ') + chapter.title, m_chapterList);
        row->setObjectName(QStringLiteral("chapterRow"));
        // The time is kept as a dynamic property, so a row can be identified by its chapter
        // without reading its labels.
        row->setProperty("chapterTime", chapter.time);
        row->add(pill(chapter.time, AppAccent::violet, AppAccent::white, row));
        row->add(wrapped(chapter.title, 13, 500, TextTone::Primary, row), 1);
        if (m_playing) {
            row->setLook(AppAccent::withOpacity(AppAccent::violet, 0.12), AppAccent::violet);
            row->add(new IconView(AppIcon::ArrowForward, 18, TextTone::Accent, row));
            // The lambda holds a copy of the time, because the loop variable refers to data that
            // the row should not depend on.
            connect(row, &QAbstractButton::clicked, this,
                    [this, time = chapter.time] { (void)seekToChapter(time); });
        } else {
            row->softFill = true;
            row->setEnabled(false);
        }
        m_chapterRows->addWidget(row);
    }
}

// The question list.

namespace {

struct Kind {
    const char *emoji;
    const char *label;
};

// Each known type returns from the switch, which has no default, so a compiler can warn when a new
// QuestionType is not handled. The return after it serves values outside the enumeration. The
// pointers are to string literals and stay valid for the whole run.
Kind kindOf(QuestionType type)
{
    switch (type) {
    case QuestionType::textVariants:
        return {"📝", "Matnli savol"};
    case QuestionType::imageQuestion:
        return {"🖼\xEF\xB8\x8F", "Rasmli savol"};
    case QuestionType::imageVariants:
        return {"🎨", "Rasmli variantlar"};
    case QuestionType::fullImage:
        return {"📸", "Rasm + rasmli variant"};
    case QuestionType::writtenAnswer:
        return {"✍\xEF\xB8\x8F", "Yozma javob"};
    }
    return {"📝", "Matnli savol"};
}

class PreviewPartsNumberTile : public QWidget {
public:
    PreviewPartsNumberTile(int number, int side, QWidget *parent) : QWidget(parent), m_number(number)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(13, 700));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// The letter of an answer on a small square: green for the correct one, else the divider colour.
class LetterBadge : public TextLabel {
public:
    // The letter is stored as the label's text, so it can still be read through text(), although
    // paintEvent draws the badge itself and does not call the base class.
    LetterBadge(const QString &letter, bool correct, QWidget *parent)
        : TextLabel(letter, parent), m_correct(correct)
    {
        setObjectName(QStringLiteral("answerLetter"));
        setTextFormat(Qt::PlainText);
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_correct ? AppAccent::green : colors.divider);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setPen(m_correct ? AppAccent::white : colors.textSecondary);
        painter.setFont(AppFonts::poppins(12, 700));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_correct;
};

// The content is chosen in this order: an emoji if there is one, a dash if the text is empty as
// well, otherwise the rich text. An answer with both an emoji and a text shows just the emoji.
QWidget *answerTile(int position, const Answer &answer, bool correct, QWidget *parent)
{
    // The green look is passed for right and wrong answers alike, and a wrong one replaces both
    // colours through the two flags below. Only the border width, 2 against 1, is decided here.
    auto *tile =
        new Box(AppAccent::withOpacity(AppAccent::green, 0.1), AppAccent::green, correct ? 2 : 1, parent);
    tile->softFill = !correct;
    tile->dividerBorder = !correct;
    tile->setObjectName(QStringLiteral("answerTile"));
    tile->setProperty("correct", correct);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    // The letter follows from the zero-based position: 0 gives A and 2 gives C.
    auto *badge = new LetterBadge(QString(QChar(u'A' + position)), correct, tile);
    row->addWidget(badge, 0, Qt::AlignTop);
    // The first line of the content sits level with the letter.
    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 3, 0, 0);
    row->addLayout(content, 1);
    if (!answer.imageEmoji.isEmpty()) {
        QLabel *emoji = makeLabel(answer.imageEmoji, 26, 400, TextTone::Primary, tile);
        emoji->setObjectName(QStringLiteral("answerEmoji"));
        content->addWidget(emoji);
    } else if (answer.text.isEmpty()) {
        QLabel *dash = makeLabel(QStringLiteral("—"), 13, 500, TextTone::Primary, tile);
        dash->setObjectName(QStringLiteral("answerText"));
        content->addWidget(dash);
    } else {
        TextStyle style = AppTextStyles::body2(tile);
        style.color = QColor(); // the theme's primary text colour, read when shown
        if (correct) {
            style.color = AppAccent::green;
            style.weight = 600;
        }
        RichTextDisplay *text = rich(answer.text, style, tile);
        text->setObjectName(QStringLiteral("answerText"));
        content->addWidget(text);
    }
    if (correct) {
        // The empty border colour with width 0 leaves a plain green badge behind the check mark
        // and its text.
        auto *mark = new Box(AppAccent::green, QColor(), 0, tile);
        mark->setObjectName(QStringLiteral("correctMark"));
        auto *markRow = new QHBoxLayout(mark);
        markRow->setContentsMargins(8, 3, 8, 3);
        markRow->setSpacing(4);
        markRow->addWidget(new IconView(AppIcon::Check, 14, TextTone::White, mark));
        markRow->addWidget(makeLabel(QStringLiteral("To'g'ri"), 11, 700, TextTone::White, mark));
        row->addWidget(mark, 0, Qt::AlignTop);
    }
    return tile;
}

// The top row holds the number, the content and the points, with the content taking the spare
// width. The answers follow below it: one box for a written answer, otherwise one tile for each
// variant.
QWidget *questionCard(int number, const Question &question, QWidget *parent)
{
    auto *card = new SurfaceCard(parent);
    card->setObjectName(QStringLiteral("questionCard"));
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new PreviewPartsNumberTile(number, 32, card), 0, Qt::AlignTop);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(6);
    const Kind kind = kindOf(question.type);
    // The emoji and label come as UTF-8 bytes in plain char pointers, so they need fromUtf8 to
    // become proper text.
    QLabel *chip = makeLabel(QString::fromUtf8(kind.emoji) + QLatin1Char(' ') + QString::fromUtf8(kind.label),
                             11, 600, TextTone::Accent, card);
    chip->setObjectName(QStringLiteral("kindChip"));
    middle->addWidget(chip);
    if (!question.text.isEmpty()) {
        TextStyle style = AppTextStyles::body1(card);
        style.weight = 600;
        style.color = QColor(); // the theme's primary text colour, read when shown
        RichTextDisplay *text = rich(question.text, style, card);
        text->setObjectName(QStringLiteral("questionText"));
        middle->addWidget(text);
    }
    if (!question.imageEmoji.isEmpty()) {
        auto *picture = new Box(QColor(), QColor(), 0, card);
        picture->softFill = true;
        picture->setObjectName(QStringLiteral("questionEmoji"));
        auto *line = new QHBoxLayout(picture);
        line->setContentsMargins(8, 8, 8, 8);
        QLabel *emoji = makeLabel(question.imageEmoji, 40, 400, TextTone::Primary, picture);
        emoji->setAlignment(Qt::AlignCenter);
        line->addWidget(emoji);
        middle->addWidget(picture);
    }
    top->addLayout(middle, 1);
    QLabel *ball =
        pill(ballText(question.ball), AppAccent::withOpacity(AppAccent::amber, 0.15), AppAccent::amber, card);
    ball->setObjectName(QStringLiteral("ballChip"));
    top->addWidget(ball, 0, Qt::AlignTop);
    card->column()->addLayout(top);

    if (question.type == QuestionType::writtenAnswer) {
        // For a written question the first answer holds the expected text. A missing answer and an
        // empty one both end up as an empty string and show the same notice.
        const QString expected = question.answers.isEmpty() ? QString() : question.answers.first().text;
        auto *box = new Box(AppAccent::withOpacity(AppAccent::green, 0.1), AppAccent::green, 1, card);
        box->setObjectName(QStringLiteral("writtenAnswer"));
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(8);
        auto *icon = new IconView(AppIcon::Edit, 18, TextTone::Green, box);
        line->addWidget(icon, 0, Qt::AlignTop);
        if (expected.isEmpty()) {
            QLabel *none = colored(QStringLiteral("Javob yozilmagan"), 13, 600, AppAccent::green, box);
            none->setObjectName(QStringLiteral("writtenText"));
            line->addWidget(none, 1);
        } else {
            TextStyle style = AppTextStyles::body2(box);
            style.color = AppAccent::green;
            style.weight = 600;
            RichTextDisplay *text = rich(expected, style, box);
            text->setObjectName(QStringLiteral("writtenText"));
            line->addWidget(text, 1);
        }
        card->column()->addWidget(box);
    } else {
        // The tile whose index equals correctIndex is marked as right. If that index lies outside
        // the list, no tile is marked.
        for (int i = 0; i < question.answers.size(); ++i)
            card->column()->addWidget(answerTile(i, question.answers[i], i == question.correctIndex, card));
    }
    return card;
}

} // namespace

// Gives other code a themed box without exposing the Box class, which is local to this namespace
// block. No colours are needed, as softFill makes the box look them up when it paints.
QWidget *softBox(QWidget *parent)
{
    auto *box = new Box(QColor(), QColor(), 0, parent);
    box->softFill = true;
    return box;
}

QWidget *questionList(const QList<Question> &questions, QWidget *parent)
{
    auto *list = new QWidget(parent);
    list->setObjectName(QStringLiteral("questionList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Questions are numbered from 1 on screen while the list counts from 0. An empty list gives an
    // empty widget, not a null pointer.
    for (int i = 0; i < questions.size(); ++i)
        column->addWidget(questionCard(i + 1, questions[i], list));
    return list;
}

// The advertisement bodies.

namespace {

// A picture of the pupils' button: it takes no presses.
QWidget *fakeButton(const QString &text, QColor from, QColor to, QWidget *parent)
{
    auto *bar = new Box(QColor(), QColor(), 0, parent);
    bar->setObjectName(QStringLiteral("adButton"));
    bar->setGradient(from, to);
    bar->setFixedHeight(48);
    auto *line = new QHBoxLayout(bar);
    QLabel *label = makeLabel(text, 15, 700, TextTone::White, bar);
    label->setAlignment(Qt::AlignCenter);
    line->addWidget(label);
    return bar;
}

// The book cover: the picture once it came, else "📖" on violet.
class BookCover : public QWidget {
public:
    BookCover(const QString &url, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("bookCover"));
        setFixedSize(110, 150);
        // With an empty address nothing is loaded and the painted placeholder stays.
        if (!url.isEmpty())
            (void)load(url);
    }
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        painter.setClipPath(clip);
        if (!m_picture.isNull()) {
            const QImage scaled =
                m_picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            painter.drawImage(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0),
                              scaled);
            // Returning here keeps the placeholder gradient and the book emoji from being drawn
            // over the picture.
            return;
        }
        QLinearGradient fill(QPointF(0, 0), QPointF(width(), height()));
        fill.setColorAt(0, AppAccent::purple);
        fill.setColorAt(1, AppAccent::violetDeep);
        painter.fillRect(rect(), fill);
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(40));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("📖"));
    }

private:
    // Loads the cover in the background and repaints when it is ready. A failed fetch returns
    // early and leaves the placeholder; a failed decoding stores a null image, with the same look.
    // The address is taken by value so that it lives as long as the coroutine.
    Task<> load(QString url)
    {
        QPointer<BookCover> self(this);
        std::optional<QByteArray> bytes = co_await webimage::fetch(url, kPreviewPartsCoverMaxBytes);
        if (!self || !bytes)
            co_return;
        auto job = [bytes = std::move(*bytes)] {
            // The size asked for is 220 by 300, twice the sides of the 110 by 150 cover;
            // paintEvent then scales the result to the widget.
            return webimage::decodeScaled(bytes, kPreviewPartsCoverMaxBytes, QSize(220, 300));
        };
        Task<QImage> decoding = async::onWorker(std::move(job));
        QImage picture = co_await std::move(decoding);
        if (!self)
            co_return;
        m_picture = picture;
        // Mirrors hasPicture() as a dynamic property, which can be read through a plain QWidget
        // pointer without knowing this class.
        setProperty("hasPicture", !m_picture.isNull());
        update();
    }
    QImage m_picture;
};

QWidget *bookBody(const Reklama &ad, const QString &coverUrl, QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("bookAdBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(new BookCover(coverUrl, body), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    QLabel *chip = pill(QStringLiteral("📖 Kitob reklama"),
                        AppAccent::withOpacity(AppAccent::violetDeep, 0.12), AppAccent::violetDeep, body);
    texts->addWidget(chip, 0, Qt::AlignLeft);
    QLabel *name = wrapped(ad.name, 18, 700, TextTone::Primary, body);
    name->setObjectName(QStringLiteral("adName"));
    texts->addWidget(name);
    RichTextDisplay *subtitle = rich(ad.subtitle, AppTextStyles::body2(body), body);
    subtitle->setObjectName(QStringLiteral("adSubtitle"));
    texts->addWidget(subtitle);
    // The stretch takes up the spare height, so the chip, name and subtitle stay together at the
    // top, level with the cover, when the cover is the taller of the two.
    texts->addStretch();
    row->addLayout(texts, 1);
    column->addLayout(row);
    column->addWidget(
        fakeButton(QStringLiteral("Sotib olish"), AppAccent::purple, AppAccent::violetDeep, body));
    return body;
}

QWidget *centreBody(const Reklama &ad, QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("centreAdBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *banner = new Box(QColor(), QColor(), 0, body);
    banner->radius = 16;
    banner->setGradient(AppAccent::amber, AppAccent::amberDeep);
    auto *lines = new QVBoxLayout(banner);
    lines->setContentsMargins(16, 20, 16, 20);
    lines->setSpacing(6);
    // Adds one white centred line to the banner. It captures by reference, so it must not be kept
    // beyond this function, and the order of the calls is the order of the lines.
    const auto centred = [&](const QString &text, double size, int weight, const char *name) {
        QLabel *label = wrapped(text, size, weight, TextTone::White, banner);
        label->setAlignment(Qt::AlignCenter);
        label->setObjectName(QString::fromLatin1(name));
        lines->addWidget(label);
    };
    centred(QStringLiteral("🏫"), 36, 400, "adEmoji");
    centred(ad.name, 18, 700, "adName");
    // An absent address and an empty one are treated alike and add no line. Since the value is
    // known to be non-empty inside the branch, reading it through * is well defined; the phone
    // below follows the same pattern.
    if (!ad.address.value_or(QString()).isEmpty())
        centred(QStringLiteral("📍 ") + *ad.address, 13, 500, "adAddress");
    // The +998 prefix is added here, so the phone field is expected to hold the number without it.
    if (!ad.phone.value_or(QString()).isEmpty())
        centred(QStringLiteral("📞 +998 ") + *ad.phone, 13, 500, "adPhone");
    column->addWidget(banner);
    if (!ad.subtitle.isEmpty()) {
        RichTextDisplay *subtitle = rich(ad.subtitle, AppTextStyles::body2(body), body);
        subtitle->setObjectName(QStringLiteral("adSubtitle"));
        column->addWidget(subtitle);
    }
    column->addWidget(fakeButton(QStringLiteral("Bog'lanish"), AppAccent::amber, AppAccent::amberDeep, body));
    return body;
}

QWidget *defaultBody(const Reklama &ad, QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("defaultAdBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *banner = new Box(QColor(), QColor(), 0, body);
    banner->radius = 16;
    banner->setGradient(AppAccent::violet, AppAccent::violetLight);
    auto *lines = new QVBoxLayout(banner);
    lines->setContentsMargins(16, 22, 16, 22);
    QLabel *emoji = wrapped(ad.emoji, 44, 400, TextTone::White, banner);
    emoji->setObjectName(QStringLiteral("adEmoji"));
    emoji->setAlignment(Qt::AlignCenter);
    lines->addWidget(emoji);
    // The name appears twice in this body, on the banner and below it. Only the lower label is
    // named adName, so a search by that name finds a single widget.
    QLabel *bannerName = wrapped(ad.name, 18, 700, TextTone::White, banner);
    bannerName->setAlignment(Qt::AlignCenter);
    lines->addWidget(bannerName);
    column->addWidget(banner);
    QLabel *name = wrapped(ad.name, 17, 700, TextTone::Primary, body);
    name->setObjectName(QStringLiteral("adName"));
    column->addWidget(name);
    // An empty subtitle is replaced by a notice here, whereas centreBody leaves the line out.
    if (ad.subtitle.isEmpty()) {
        QLabel *none = wrapped(QStringLiteral("Tavsif yo'q"), 13, 400, TextTone::Secondary, body);
        none->setObjectName(QStringLiteral("adSubtitle"));
        column->addWidget(none);
    } else {
        RichTextDisplay *subtitle = rich(ad.subtitle, AppTextStyles::body2(body), body);
        subtitle->setObjectName(QStringLiteral("adSubtitle"));
        column->addWidget(subtitle);
    }
    column->addWidget(
        fakeButton(QStringLiteral("Batafsil ma'lumot"), AppAccent::violet, AppAccent::violetLight, body));
    return body;
}

} // namespace

// Picks the body by the type text, compared exactly and with case. "markaz" and "maktab" share one
// body, while a missing, empty or unknown type gets the default one. coverUrl matters only for
// "kitob".
QWidget *reklamaBody(const Reklama &ad, const QString &coverUrl, QWidget *parent)
{
    const QString type = ad.reklamaType.value_or(QString());
    if (type == QLatin1String("kitob"))
        return bookBody(ad, coverUrl, parent);
    if (type == QLatin1String("markaz") || type == QLatin1String("maktab"))
        return centreBody(ad, parent);
    return defaultBody(ad, parent);
}

} // namespace preview
