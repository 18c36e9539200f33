/*
 * Turns stored content of several kinds into one common card. A converter per kind flattens its
 * model into CardData, choosing the status, the dates, a one-line summary and, for advertisements,
 * a look; ContentCard then lays that data out once, in its constructor, over a painted face. The
 * look decides both the painting (face tint, tile) and which rows exist, so a field a converter
 * fills shows up only if the branch for its look reads it. The scroll areas, label helpers and
 * text helpers at namespace level are used by the cards and can serve other screens.
 */
#include "screens/contents/content_cards.h"
#include "widgets/text_label.h"

#include "models/article.h"
#include "models/course.h"
#include "models/jonli_test.h"
#include "models/lesson.h"
#include "models/pdf_book.h"
#include "models/reklama.h"
#include "models/test_item.h"
#include "models/test_toplam.h"
#include "screens/contents/library_model.h"
#include "screens/shared/stored_image.h"
#include "services/json.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/scroll_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace library {

namespace {

constexpr double kContentCardsTitleSize = 15;
constexpr double kContentCardsSmallSize = 12;
constexpr double kContentCardsEmojiSize = 24;
constexpr int kIconSmall = 14;
constexpr int kContentCardsRowGap = 6;
constexpr int kContentCardsBadgeRadius = 8;
constexpr double kContentCardsBadgeTint = 0.12;
constexpr double kContentCardsTileTint = 0.12;
// Weaker than the badge and tile tints because it covers the whole card and text has to stay
// readable on top of it.
constexpr double kAdTint = 0.08;
constexpr int kEyeSize = 18;
const QColor kAmberStar{0xF5, 0x9E, 0x0B};
const QColor kScheduled{0x8B, 0x5C, 0xF6};
const QColor kPriceGreen{0x10, 0xB9, 0x81};
const QColor kMarkaz{0xF5, 0x9E, 0x0B};
const QColor kMarkazLight{0xFB, 0xBF, 0x24};

// The unit brings its own leading space and is read as UTF-8: 5 with " ta savol" gives "5 ta
// savol".
QString contentCardsCountText(qsizetype count, const char *unit)
{
    return QString::number(count) + QString::fromUtf8(unit);
}

// The card's face: the theme's card colour, or a tint for the two advertisement looks.
class Face : public QWidget {
public:
    Face(CardData::Look look, QWidget *parent) : QWidget(parent), m_look(look) {}

protected:
    // Colours are looked up on every paint, so a theme change needs only a repaint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme colors = appColors(this);
        painter.setPen(QPen(colors.divider, 1));
        painter.setBrush(colors.card);
        // A one-pixel pen is centred on its path; moving the box in by half a pixel puts the
        // border on whole pixels and keeps it inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, ContentCard::kRadius, ContentCard::kRadius);
        // The tint is translucent and goes over the finished card colour, so the advertisement
        // looks follow light and dark themes without colours of their own.
        if (m_look != CardData::Look::Plain) {
            const QColor tint = m_look == CardData::Look::BookAd ? AppAccent::violet : kMarkaz;
            painter.setBrush(AppAccent::withOpacity(tint, kAdTint));
            painter.drawRoundedRect(box, ContentCard::kRadius, ContentCard::kRadius);
        }
    }

private:
    CardData::Look m_look;
};

// The square at the left: emoji on the brand gradient, a pale tint, an amber gradient, or a
// book cover fetched from the backend's stored images.
class ContentCardsTile : public QWidget {
public:
    // Only a book advertisement has the larger cover format, and only it starts a load. The
    // constructor doesn't wait for the image: until one arrives the tile paints its emoji
    // fallback.
    ContentCardsTile(const CardData &data, QWidget *parent) : QWidget(parent), m_data(data)
    {
        setObjectName(QStringLiteral("cardTile"));
        if (data.look == CardData::Look::BookAd) {
            setFixedSize(ContentCard::kCover);
            if (!data.coverUrl.isEmpty())
                (void)loadCover(data.coverUrl);
        } else {
            setFixedSize(ContentCard::kTile, ContentCard::kTile);
        }
    }
    bool hasCover() const { return !m_cover.isNull(); }

protected:
    // Paints in two stages: a background chosen by look and clipped to rounded corners, then the
    // emoji centred over it. Both advertisement looks replace the emoji from the data with a fixed
    // one; plain cards keep theirs, on the brand gradient when highlighted and on a pale violet
    // otherwise.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        QPainterPath clip;
        clip.addRoundedRect(box, 12, 12);
        painter.setClipPath(clip);
        QString emoji = m_data.emoji;
        if (m_data.look == CardData::Look::BookAd) {
            if (hasCover()) {
                // The cover fills the tile and the overflow is cut evenly by the clip. With a tile
                // of 60 by 80 and a square image, scaling gives 80 by 80, the offset is (60 - 80)
                // / 2 = -10, and 10 pixels are lost on the left and on the right.
                const QImage scaled =
                    m_cover.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                painter.drawImage(
                    QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0), scaled);
                // A loaded cover stands alone; going on would draw the emoji over it.
                return;
            }
            painter.fillRect(box, AppAccent::brandGradient(box));
            emoji = QStringLiteral("📖");
        } else if (m_data.look == CardData::Look::MarkazAd) {
            QLinearGradient gradient(box.topLeft(), box.bottomRight());
            gradient.setColorAt(0, kMarkaz);
            gradient.setColorAt(1, kMarkazLight);
            painter.fillRect(box, gradient);
            emoji = QStringLiteral("🏫");
        } else if (m_data.highlight) {
            painter.fillRect(box, AppAccent::brandGradient(box));
        } else {
            painter.fillRect(box, AppAccent::withOpacity(AppAccent::violet, kContentCardsTileTint));
        }
        // The clip was for the background; the emoji is drawn without it so that a wide glyph
        // isn't trimmed at the rounded corners.
        painter.setClipping(false);
        painter.setFont(AppFonts::poppins(kContentCardsEmojiSize));
        painter.setPen(appColors(this).textPrimary);
        painter.drawText(box, Qt::AlignCenter, emoji);
    }

private:
    // The address is taken by value because a coroutine keeps its own copy of such a parameter
    // across a suspension, while a reference could outlive the string it names.
    Task<> loadCover(QString url)
    {
        // The card may be destroyed while the image is loading. The guarded pointer is taken
        // before the wait and tested right after it, and no member may be touched in between.
        QPointer<ContentCardsTile> self(this);
        const QImage cover = co_await loadStoredImage(url, ContentCard::kCover * 2);
        if (!self)
            co_return;
        m_cover = cover;
        // Publishes the outcome as a dynamic property, readable without knowing this class. A null
        // image sets it to false and leaves the gradient with the book emoji in place.
        setProperty("hasCover", !m_cover.isNull());
        update();
    }

    CardData m_data;
    QImage m_cover;
};

// A label in a colour on the same colour at 12 %.
class ContentCardsBadge : public TextLabel {
public:
    ContentCardsBadge(const QString &text, const QColor &color, QWidget *parent)
        : TextLabel(parent), m_color(color)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(AppFonts::poppins(11, 600));
        // The margins belong to the label's size, so the rounded background painted over the full
        // rectangle extends 8 pixels beside the text and 2 above and below it.
        setContentsMargins(8, 2, 8, 2);
        setLabelColor(this, color);
        // Keeps the badge at the width of its text; otherwise a row with spare space could stretch
        // the coloured background.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_color, kContentCardsBadgeTint));
        painter.drawRoundedRect(QRectF(rect()), kContentCardsBadgeRadius, kContentCardsBadgeRadius);
        // Qt allows one active painter per widget, and the base class opens its own to draw the
        // text, so this one has to end first. The order also puts the text above the background.
        painter.end();
        TextLabel::paintEvent(event);
    }

private:
    QColor m_color;
};

// An icon with a short text beside it, used for counters and also for address, phone and audience
// lines. A null colour leaves the icon in the colour of its tone; a given one overrides the tone
// and is read only during the call.
QWidget *iconCount(AppIcon icon, const QColor *color, TextTone tone, const QString &text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto *view = new IconView(icon, kIconSmall, tone, box);
    if (color)
        view->setColor(*color);
    row->addWidget(view);
    QLabel *label = dataLabel(text, kContentCardsSmallSize, 400, box);
    setTextTone(label, TextTone::Secondary);
    row->addWidget(label);
    return box;
}

} // namespace

SideStrip::SideStrip(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Hiding the bars doesn't stop scrolling: the hidden horizontal bar still holds the position
    // that wheelEvent moves.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}

// Lets an ordinary vertical wheel move the strip sideways. The axis with the larger movement wins,
// and a tie goes to the vertical one. One notch down gives -120, so the value grows by 60; the
// scroll bar itself limits the value to its range.
void SideStrip::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 2);
    // Accepted even when the strip is already at its end, so the turn doesn't pass on to a list
    // around it.
    event->accept();
}

// A vertical list that follows the width of its area and never shows a horizontal bar. The themed
// scroll bar becomes the area's own, and the viewport stays unfilled so that the background behind
// it shows.
QScrollArea *listArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBar(new ThemedScrollBar(scroll));
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QLabel *dataLabel(const QString &text, double size, int weight, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    // Set before the text, because a label otherwise guesses the format and would render a title
    // containing tags as rich text instead of showing it as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(AppFonts::poppins(size, weight));
    return label;
}

// Changes one role in a copy of the label's current palette, so its other colours stay as they
// were.
void setLabelColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Gives an empty string for an unknown or missing audience; adCard tests for that to leave the
// audience out of the summary.
QString audienceLabel(const QString &audience)
{
    if (audience == QLatin1String("subscribers"))
        return QStringLiteral("⭐ Faqat obunachilar");
    if (audience == QLatin1String("all"))
        return QStringLiteral("👥 Hammaga");
    return {};
}

// Reduces a subtitle stored as a JSON list of text operations to its bare text: [{"insert":"Salom
// "},{"insert":"dunyo\n"}] becomes "Salom dunyo". Operations whose insert isn't a string, such as
// an embedded object, are skipped.
QString plainSubtitle(const QString &subtitle)
{
    const QString trimmed = subtitle.trimmed();
    // A subtitle typed as plain text is returned untouched, with its outer spaces.
    if (!trimmed.startsWith(QLatin1Char('[')))
        return subtitle;
    try {
        const json::Json ops = json::parse(trimmed);
        if (!ops.is_array())
            return subtitle;
        QString text;
        for (const json::Json &op : ops) {
            if (const json::Json *insert = json::find(op, "insert"); insert && insert->is_string())
                text += json::qstr(insert->get<std::string>());
        }
        return text.trimmed();
    } catch (const std::exception &) {
        // Ordinary text may also begin with a bracket, as in "[Yangi] kurs"; it fails to parse and
        // is shown as it was written.
        return subtitle;
    }
}

CardData courseCard(const Course &course)
{
    CardData data;
    data.emoji = course.imageEmoji;
    data.highlight = true;
    data.title = course.name;
    data.status = courseStatusName(course.status);
    // A status outside the three listed here becomes a draft, so the badge gets one of four values
    // for a course. The other converters pass their status on unchanged.
    if (data.status != QLatin1String("published") && data.status != QLatin1String("archived") &&
        data.status != QLatin1String("scheduled"))
        data.status = QStringLiteral("draft");
    data.created = course.createdAt;
    data.scheduled = course.scheduledAt;
    QString summary = course.duration;
    // The question count is added only from one upwards: a duration of "3 oy" with 40 questions
    // reads "3 oy • 40 ta savol", and with none just "3 oy".
    if (const qsizetype questions = course.totalQuestions(); questions >= 1)
        summary += QStringLiteral(" • ") + contentCardsCountText(questions, " ta savol");
    data.summary = summary;
    data.price = priceText(course.isFree, course.price);
    data.likes = course.likes;
    data.rating = course.rating;
    data.views = course.views;
    return data;
}

CardData lessonCard(const Lesson &lesson)
{
    CardData data;
    data.emoji = lesson.emoji;
    data.title = lesson.name;
    data.status = lesson.status;
    data.created = lesson.createdAt;
    data.scheduled = lesson.scheduledAt;
    // Without questions the summary stays unset rather than empty, and the card then puts a
    // stretch where the label would be.
    if (const qsizetype questions = lesson.totalQuestions(); questions >= 1)
        data.summary = contentCardsCountText(questions, " ta savol");
    data.price = priceText(lesson.isFree, lesson.price);
    data.likes = lesson.likes;
    data.rating = lesson.rating;
    data.views = lesson.views;
    return data;
}

CardData masalalarCard(const TestToplam &item)
{
    CardData data;
    data.emoji = item.emoji;
    data.highlight = true;
    data.title = item.name;
    data.status = item.status;
    data.created = item.createdAt;
    data.scheduled = item.scheduledAt;
    // Shown for zero too, as "0 mavzu", so this summary is set for every collection.
    data.summary = contentCardsCountText(item.topicCount, " mavzu");
    data.price = priceText(item.isFree, item.price);
    data.likes = item.likes;
    data.rating = item.rating;
    data.views = item.views;
    return data;
}

CardData testCard(const TestItem &test)
{
    CardData data;
    data.emoji = QStringLiteral("📋");
    data.title = test.title;
    data.status = test.status;
    data.created = test.createdAt;
    data.scheduled = test.scheduledAt;
    data.summary = contentCardsCountText(test.questions.size(), " ta savol");
    data.price = priceText(test.isFree, test.price);
    data.likes = test.likes;
    data.rating = test.rating;
    data.views = test.views;
    return data;
}

// A live test card carries no price, likes, rating or views; those fields keep the defaults of
// CardData.
CardData jonliCard(const JonliTest &test)
{
    CardData data;
    data.emoji = test.emoji;
    data.title = test.title;
    data.status = test.status;
    data.created = test.createdAt;
    data.scheduled = test.scheduledAt;
    QString summary = test.duration();
    if (!test.questions.isEmpty())
        summary += QStringLiteral(" • ") + contentCardsCountText(test.questions.size(), " ta savol");
    data.summary = summary;
    return data;
}

CardData articleCard(const Article &article)
{
    CardData data;
    data.emoji = QStringLiteral("📝");
    data.title = article.title;
    data.status = article.status;
    data.created = article.createdAt;
    data.scheduled = article.scheduledAt;
    // Only blocks of type "image" count. An article with none gets a fixed description instead of
    // a zero.
    const qsizetype images =
        std::count_if(article.blocks.begin(), article.blocks.end(),
                      [](const ArticleBlock &block) { return block.type == QLatin1String("image"); });
    data.summary =
        images > 0 ? contentCardsCountText(images, " ta rasm") : QStringLiteral("Maqola yoki post");
    data.likes = article.likes;
    data.rating = article.rating;
    data.views = article.views;
    return data;
}

CardData bookCard(const PdfBook &book)
{
    CardData data;
    data.emoji = QStringLiteral("📖");
    data.title = book.title;
    data.status = book.status;
    data.created = book.createdAt;
    data.scheduled = book.scheduledAt;
    // The price goes into the summary, not into the card's price field, so it isn't shown in green
    // at the right. It is dereferenced on the paid branch alone, which relies on isFree() being
    // true whenever no price is set. Rounding is to whole so'm: 14999.5 reads 15000.
    const QString price = book.isFree()
                              ? QStringLiteral("Bepul")
                              : QString::number(std::llround(*book.price)) + QStringLiteral(" so'm");
    data.summary = QString::number(book.pageCount) + QStringLiteral(" bet · ") + price;
    data.likes = book.likes;
    data.rating = book.rating;
    data.views = book.views;
    return data;
}

// The type picks the look. "kitob" gets a cover address, "markaz" and "maktab" share one look with
// address and phone, and any other or missing type becomes a plain card.
CardData adCard(const Reklama &ad, const QString &baseUrl)
{
    CardData data;
    data.emoji = ad.emoji;
    data.title = ad.name;
    data.status = ad.status;
    data.created = ad.createdAt;
    data.scheduled = ad.scheduledAt;
    data.subtitle = plainSubtitle(ad.subtitle);
    data.audience = ad.audience.value_or(QString());
    const QString type = ad.reklamaType.value_or(QString());
    if (type == QLatin1String("kitob")) {
        data.look = CardData::Look::BookAd;
        data.coverUrl = storedImageUrl(baseUrl, ad.bookImagePath);
    } else if (type == QLatin1String("markaz") || type == QLatin1String("maktab")) {
        data.look = CardData::Look::MarkazAd;
        data.address = ad.address.value_or(QString());
        data.phone = ad.phone.value_or(QString());
    } else {
        // A plain card doesn't read the audience or subtitle fields, so both are folded into its
        // summary, as in "👥 Hammaga · Yangi kurs". If one is empty the other stands without the
        // separator.
        const QString audience = audienceLabel(data.audience);
        if (!audience.isEmpty())
            data.summary =
                data.subtitle.isEmpty() ? audience : audience + QStringLiteral(" · ") + data.subtitle;
        else
            data.summary = data.subtitle;
    }
    return data;
}

CardData sharedTestCard(const QString &title, const QString &status, const QString &owner,
                        const DateTime &sharedAt)
{
    CardData data;
    data.emoji = QStringLiteral("📋");
    data.title = title;
    data.status = status;
    // The date row shows when the test was shared, as no scheduled time is set here.
    data.created = sharedAt;
    data.summary = QStringLiteral("Ulashuvchi: ") + owner;
    return data;
}

// The face is created without a parent and handed to the base class, then fetched back through
// child() to hold the layout. Nothing updates the labels later: changed data needs a new card.
ContentCard::ContentCard(const CardData &data, CardActions actions, QWidget *parent)
    : AnimatedTapCard(new Face(data.look, nullptr), parent), m_data(data)
{
    setObjectName(QStringLiteral("contentCard"));
    setAccessibleName(data.title);
    // An empty function throws when called, so a card without a tap action gets one that does
    // nothing. The long press is passed on as it is, possibly empty.
    onTap = actions.tap ? actions.tap : [] {};
    onLongPress = actions.longPress;
    QWidget *face = child();
    auto *outer = new QVBoxLayout(face);
    outer->setContentsMargins(kPadding);
    outer->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    outer->addLayout(row);
    row->addWidget(new ContentCardsTile(data, face), 0, Qt::AlignTop);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(kContentCardsRowGap);
    row->addLayout(middle, 1);
    const bool ad = data.look != CardData::Look::Plain;
    // Made once for both layouts; an advertisement puts it in the chip row above the title, a
    // plain card in the line below.
    m_badge = new ContentCardsBadge(statusLabel(data.status), statusColor(data.status), face);
    if (ad) {
        auto *chips = new QHBoxLayout;
        chips->setSpacing(kContentCardsRowGap);
        const bool book = data.look == CardData::Look::BookAd;
        chips->addWidget(new ContentCardsBadge(book ? QStringLiteral("📖 Kitob") : QStringLiteral("🏫 Markaz"),
                                               book ? AppAccent::violet : kMarkaz, face));
        chips->addWidget(m_badge);
        chips->addStretch(1);
        middle->addLayout(chips);
    }
    m_title = dataLabel(data.title, kContentCardsTitleSize, 600, face);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setMinimumWidth(40);
    // The title's own width is ignored by the layout, so a long name can't widen the card or push
    // the right column out; the minimum of 40 keeps it from vanishing.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextTone(m_title, TextTone::Primary);
    middle->addWidget(m_title);
    if (!ad) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(m_badge);
        // The summary takes all spare width; without one a stretch does, so the counters stay at
        // the right end either way.
        if (data.summary) {
            m_summary = dataLabel(*data.summary, kContentCardsSmallSize, 400, face);
            m_summary->setObjectName(QStringLiteral("cardSummary"));
            m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            setTextTone(m_summary, TextTone::Secondary);
            line->addWidget(m_summary, 1);
        } else {
            line->addStretch(1);
        }
        // Counters at zero are left out, so new content doesn't show a row of noughts. The rating
        // has one decimal: 4 reads "4.0".
        if (data.rating > 0)
            line->addWidget(iconCount(AppIcon::Star, &kAmberStar, TextTone::Secondary,
                                      QString::number(data.rating, 'f', 1), face));
        if (data.likes > 0)
            line->addWidget(
                iconCount(AppIcon::ThumbUp, nullptr, TextTone::Hint, QString::number(data.likes), face));
        if (data.views > 0)
            line->addWidget(
                iconCount(AppIcon::Eye, nullptr, TextTone::Hint, QString::number(data.views), face));
        middle->addLayout(line);
    } else {
        if (!data.subtitle.isEmpty()) {
            QLabel *subtitle = dataLabel(data.subtitle, kContentCardsSmallSize, 400, face);
            subtitle->setWordWrap(true);
            // Limits the wrapped subtitle to about two lines and hides the rest: with a line
            // spacing of 18 the limit is 18 * 2 + 2 = 38 pixels.
            subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
            setTextTone(subtitle, TextTone::Secondary);
            middle->addWidget(subtitle);
        }
        if (!data.address.isEmpty())
            middle->addWidget(iconCount(AppIcon::Location, nullptr, TextTone::Hint, data.address, face));
        if (!data.phone.isEmpty())
            middle->addWidget(iconCount(AppIcon::Phone, nullptr, TextTone::Hint,
                                        QStringLiteral("+998 ") + data.phone, face));
        // An audience other than these two adds no line.
        if (data.audience == QLatin1String("subscribers"))
            middle->addWidget(iconCount(AppIcon::Star, &kScheduled, TextTone::Accent,
                                        QStringLiteral("Faqat obunachilar"), face));
        else if (data.audience == QLatin1String("all"))
            middle->addWidget(iconCount(AppIcon::People, &AppAccent::violet, TextTone::Accent,
                                        QStringLiteral("Ilovadagi hammaga"), face));
    }
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(4);
    // A scheduled time takes the place of the creation date. Icon, format and colour all depend on
    // the same test, so they have to change together.
    auto *dateIcon =
        new IconView(data.scheduled ? AppIcon::Clock : AppIcon::Calendar, kIconSmall, TextTone::Hint, face);
    m_date = dataLabel(data.scheduled ? fmtDateTime(*data.scheduled) : fmtDate(data.created),
                       kContentCardsSmallSize, 400, face);
    m_date->setObjectName(QStringLiteral("cardDate"));
    if (data.scheduled) {
        dateIcon->setColor(kScheduled);
        setLabelColor(m_date, kScheduled);
    } else {
        setTextTone(m_date, TextTone::Hint);
    }
    dateRow->addWidget(dateIcon);
    dateRow->addWidget(m_date);
    dateRow->addStretch(1);
    middle->addLayout(dateRow);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    // The button exists only when there is an action for it, so an empty function is never
    // connected. The button is also the connection's context, which ends the connection with it.
    if (actions.view) {
        auto *eye = new IconButton(AppIcon::Eye, kEyeSize, face);
        eye->setObjectName(QStringLiteral("cardView"));
        eye->setAccessibleName(QStringLiteral("Ko'rish"));
        eye->setToolTip(QStringLiteral("Ko'rish"));
        QObject::connect(eye, &QAbstractButton::clicked, eye, actions.view);
        right->addWidget(eye, 0, Qt::AlignRight);
        m_view = eye;
    }
    if (data.price) {
        m_price = dataLabel(*data.price, 14, 700, face);
        m_price->setObjectName(QStringLiteral("cardPrice"));
        setLabelColor(m_price, kPriceGreen);
        right->addWidget(m_price, 0, Qt::AlignRight);
    }
    // Holds the eye and the price at the top when the middle column is taller.
    right->addStretch(1);
    row->addLayout(right);

    if (actions.monitor) {
        auto *monitor = new QPushButton(QStringLiteral("Kuzatish"), face);
        monitor->setObjectName(QStringLiteral("cardMonitor"));
        monitor->setAccessibleName(QStringLiteral("Kuzatish"));
        monitor->setIcon(
            QIcon(iconPixmap(AppIcon::Monitor, 18, AppAccent::violet, false, devicePixelRatioF())));
        monitor->setCursor(Qt::PointingHandCursor);
        // Both %1 marks are filled by the single argument, so border and text share the violet.
        monitor->setStyleSheet(
            QStringLiteral("QPushButton { border: 1.5px solid %1; border-radius: 12px; color: %1;"
                           " padding: 8px; font-weight: 600; background: transparent; }")
                .arg(AppAccent::css(AppAccent::violet)));
        QObject::connect(monitor, &QPushButton::clicked, monitor, actions.monitor);
        // Added to the outer column rather than the row, so the button spans the full card width
        // under the tile and the text.
        outer->addWidget(monitor);
        m_monitor = monitor;
    }
}

} // namespace library
