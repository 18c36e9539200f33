/*
 * Builds the sheets, cards and tiles used to author a collection of topics, and turns the authored
 * topics into the models that are saved or previewed. The emoji and name prompts are coroutines:
 * they open a BottomSheet, wait for it to finish and return what a slot wrote into a shared
 * optional, so closing without a choice yields nothing. The tiles and cards get their behaviour as
 * std::function callbacks and keep only what they paint. The topic functions at the end read a
 * list of shared pointers and differ in how they treat a direct video that the chosen mode leaves
 * out.
 */
#include "screens/collections/collection_parts.h"
#include "widgets/text_label.h"

#include "data/content_data_store.h"
#include "l10n/app_localizations.h"
#include "screens/shared/gallery_picture.h"
#include "screens/video/video_dars_qoshish_screen.h"
#include "theme/app_theme.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"
#include "widgets/card_controls.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/premium_controls.h"
#include "widgets/pressable.h"
#include "widgets/transform_effect.h"
#include "widgets/web_image.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace collection {

namespace {

constexpr int kCoverQuality = 60;
constexpr QSize kCollectionPartsCoverBounds{600, 400};
// One limit serves both the re-encoding of a picked file and the decoding of a stored cover, so
// changing it affects both. The product is 33,554,432, which still fits the int arithmetic that
// computes it.
constexpr qint64 kCollectionPartsCoverMaxBytes = 32 * 1024 * 1024;
constexpr int kCollectionPartsSheetRadius = 28;
constexpr double kSheetShare = 0.7;
// Caps the width from which the emoji columns are computed; it does not itself set the sheet's
// width.
constexpr int kCollectionPartsSheetMaxWidth = 900;
constexpr int kSheetInset = 40;
constexpr int kSheetCell = 64;
constexpr int kSheetMinColumns = 5;
constexpr int kSheetMaxColumns = 10;
constexpr int kCollectionPartsSheetGap = 10;
constexpr int kCollectionPartsTilePadding = 12;
constexpr double kTileNameSize = 14;
constexpr double kCollectionPartsBadgeSize = 11;
constexpr double kCollectionPartsBadgeTint = 0.12;
constexpr int kCoverRadius = 12;

} // namespace

const QStringList &emojiChoices()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and askEmoji can index it without copying. The order here is the order of the tiles in
    // the grid.
    static const QStringList list{
        QStringLiteral("📐"),      QStringLiteral("📏"), QStringLiteral("🔢"), QStringLiteral("➗"),
        QStringLiteral("✖️"), QStringLiteral("➕"), QStringLiteral("➖"), QStringLiteral("🧮"),
        QStringLiteral("📊"),      QStringLiteral("📈"), QStringLiteral("🔬"), QStringLiteral("🧪"),
        QStringLiteral("⚗️"), QStringLiteral("🔭"), QStringLiteral("💡"), QStringLiteral("🧠"),
        QStringLiteral("📚"),      QStringLiteral("📖"), QStringLiteral("🎯"), QStringLiteral("⭐"),
    };
    return list;
}

int emojiSheetColumns(int width)
{
    // The inset comes off before dividing by the cell width. A 500 px window gives (500 - 40) / 64
    // = 7 columns. One of 1280 px is first cut to 900 and gives 13, clamped to 10; one of 320 px
    // gives 4, raised to 5.
    const int columns = (std::min(width, kCollectionPartsSheetMaxWidth) - kSheetInset) / kSheetCell;
    return std::clamp(columns, kSheetMinColumns, kSheetMaxColumns);
}

Task<std::optional<QString>> askEmoji(QPointer<QWidget> anchor, QString current)
{
    // The QPointer reads as null once the anchor is destroyed, and the code below dereferences the
    // anchor for its window's size.
    if (!anchor)
        co_return std::nullopt;
    auto *sheet =
        new BottomSheet(anchor, tr2(anchor, QStringLiteral("Emoji tanlang"), QStringLiteral("Select emoji")));
    sheet->setObjectName(QStringLiteral("emojiSheet"));
    sheet->setCardRadius(kCollectionPartsSheetRadius);
    auto *grid = new QWidget(sheet->card());
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(kCollectionPartsSheetGap);
    // Computed once when the sheet opens, so resizing the window afterwards does not rearrange the
    // tiles.
    const int columns = emojiSheetColumns(anchor->window()->width());
    grid->setProperty("columns", columns);
    // Held by the sheet's slots too: a tap that lands while the sheet closes finds it alive.
    auto chosen = std::make_shared<std::optional<QString>>();
    for (int i = 0; i < emojiChoices().size(); ++i) {
        const QString emoji = emojiChoices().at(i);
        auto *tile = new EmojiPickerTile(emoji, grid);
        tile->setObjectName(QStringLiteral("emojiTile"));
        tile->setAccessibleName(emoji);
        // If the current emoji is not among the choices, no tile starts out selected.
        tile->setSelected(emoji == current);
        tile->onTap = [sheet, chosen, emoji] {
            // The first tap wins: a second one that arrives while the sheet is closing must not
            // replace the choice already made.
            if (sheet->isClosed())
                return;
            *chosen = emoji;
            // Closing comes after the choice is stored, because the waiting coroutine reads it as
            // soon as exec() finishes.
            sheet->close();
        };
        // Fills the grid row by row: with 7 columns, tile 9 lands in row 1, column 2, both counted
        // from zero.
        cells->addWidget(tile, i / columns, i % columns);
    }
    grid->setObjectName(QStringLiteral("emojiGrid"));
    sheet->addRow(grid);
    // The sheet never takes more than its share of the window.
    sheet->setMaximumHeight(int(anchor->window()->height() * kSheetShare));
    co_await sheet->exec();
    // Still empty when the sheet was closed without a tap, which is how the caller recognises a
    // cancel.
    co_return *chosen;
}

// The rename title matters only when renaming; a new topic ignores it. The hint is the same in
// both cases.
NameSheetTexts topicNameTexts(bool renaming, const QString &renameTitle)
{
    return {renaming ? renameTitle : QStringLiteral("Mavzu qo'shish"),
            QStringLiteral("Masalan: Kvadrat tenglamalar"),
            renaming ? QStringLiteral("Saqlash") : QStringLiteral("Qo'shish")};
}

NameSheetTexts subtopicNameTexts(bool renaming)
{
    return {renaming ? QStringLiteral("Mavzuchani tahrirlash") : QStringLiteral("Mavzucha qo'shish"),
            QStringLiteral("Masalan: Chiziqli tenglamalar"),
            renaming ? QStringLiteral("Saqlash") : QStringLiteral("Qo'shish")};
}

Task<std::optional<QString>> askName(QPointer<QWidget> anchor, NameSheetTexts texts, QString current)
{
    // As in askEmoji, an anchor that is already gone counts as a cancel.
    if (!anchor)
        co_return std::nullopt;
    auto *sheet = new BottomSheet(anchor, texts.title);
    sheet->setObjectName(QStringLiteral("nameSheet"));
    auto *field = new AppTextField(AppIcon::Edit, sheet->card());
    field->setHint(texts.hint);
    QLineEdit *edit = field->edit();
    edit->setObjectName(QStringLiteral("nameField"));
    edit->setAccessibleName(texts.hint);
    edit->setText(current);
    sheet->addRow(field);
    auto *button = new GradientButton(sheet->card());
    button->setObjectName(QStringLiteral("nameSubmit"));
    button->setText(texts.button);
    button->setAccessibleName(texts.button);
    sheet->addRow(button);
    auto name = std::make_shared<std::optional<QString>>();
    // Shared by the button and the Return key. A blank name returns early and leaves the sheet
    // open for another try, and the closed check keeps a second submit from overwriting the first.
    auto submit = [sheet, edit, name] {
        // Only the ends are trimmed, so spaces between words survive; a name made of spaces alone
        // becomes empty and is refused.
        const QString trimmed = edit->text().trimmed();
        if (trimmed.isEmpty() || sheet->isClosed())
            return;
        *name = trimmed;
        sheet->close();
    };
    // The sheet is the context object of both connections, so they end with it and the lambda
    // cannot run on a destroyed sheet.
    QObject::connect(button, &QAbstractButton::clicked, sheet, submit);
    QObject::connect(edit, &QLineEdit::returnPressed, sheet, submit);
    // Deferred to the next turn of the event loop, so focus is requested after exec() below has
    // been entered. With the field as context, the call is dropped if the field is destroyed
    // first.
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
    co_await sheet->exec();
    co_return *name;
}

Task<bool> confirmRemoval(QWidget *anchor, QString title, QString text)
{
    // Returns the dialog's own task instead of awaiting it, so this function is not a coroutine
    // and the strings are simply moved on.
    return showConfirmDialog(anchor, std::move(title), std::move(text), QStringLiteral("Bekor"),
                             tr2(anchor, QStringLiteral("O'chirish"), QStringLiteral("Delete")), true);
}

Task<std::optional<QString>> pickCover(QWidget *anchor)
{
    // The raw anchor may dangle after a suspension. The guard is therefore checked after each
    // co_await, and an anchor that has gone gives the same empty result as a cancelled pick.
    QPointer<QWidget> guard(anchor);
    const std::optional<QString> path = co_await VideoDarsQoshishScreen::imagePicker()(anchor);
    if (!path || !guard)
        co_return std::nullopt;
    // The quality, the 600 × 400 bounds and the byte limit are applied before the picture becomes
    // text, so the stored string holds the reduced picture and not the original file. A failure
    // thrown here passes through to the caller.
    Task<QByteArray> encoding = reencodeGalleryPictureOffThread(
        *path, kCoverQuality, kCollectionPartsCoverBounds, kCollectionPartsCoverMaxBytes);
    const QByteArray bytes = co_await std::move(encoding);
    if (!guard)
        co_return std::nullopt;
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing. The text is about a third
    // longer than the bytes: 60,000 bytes become 80,000 characters.
    co_return QString::fromLatin1(bytes.toBase64());
}

// An empty string and text that is not valid base64 both end in a null image, so callers need just
// one isNull() check to fall back to their look without a picture.
QImage coverImage(const QString &base64)
{
    if (base64.isEmpty())
        return QImage();
    const std::optional<QByteArray> bytes = webimage::decodeBase64(base64);
    if (!bytes)
        return QImage();
    return webimage::decodeLimited(*bytes, kCollectionPartsCoverMaxBytes);
}

CoverPickerCard::CoverPickerCard(CoverPickerTexts texts, int height, QWidget *parent)
    : QAbstractButton(parent), m_texts(std::move(texts))
{
    // The card starts without a picture, so it is announced by its prompt; setPicture keeps the
    // name in step afterwards.
    setAccessibleName(m_texts.prompt);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
}

void CoverPickerCard::setPicture(const QImage &picture)
{
    // A null image is allowed and returns the card to its invitation, including the accessible
    // name.
    m_picture = picture;
    setAccessibleName(m_picture.isNull() ? m_texts.prompt : m_texts.change);
    update();
}

void CoverPickerCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so that the 2 px frame, drawn centred on this path, is not cut off at the
    // widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(box, kRadius, kRadius);
    if (!m_picture.isNull()) {
        painter.save();
        painter.setClipPath(clip);
        // Scaled to cover the card, with the overhang split evenly. A 600 × 400 picture on a 400 ×
        // 160 card becomes 400 × 267 and is drawn from y = -53.5, so the top and bottom are lost
        // and the middle stays.
        const QImage fill =
            m_picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(QPointF((width() - fill.width()) / 2.0, (height() - fill.height()) / 2.0), fill);
        painter.setFont(AppFonts::poppins(11, 600));
        if (m_texts.strip) {
            // Drawn while the rounded clip is still set, so the strip's lower corners follow those
            // of the card.
            const QRectF strip(0, height() - 36, width(), 36);
            painter.fillRect(strip, AppAccent::withOpacity(AppAccent::black, 0.55));
            const double textWidth = painter.fontMetrics().horizontalAdvance(m_texts.change);
            // Centres icon and label as one group: 18 px of icon plus a 6 px gap make the 24. On a
            // 400 px card with a 76 px label, left is 150, the icon ends at 168 and the text runs
            // from 174 to 250.
            const double left = (width() - textWidth - 24) / 2;
            paintIcon(painter, AppIcon::PhotoCamera, QRectF(left, strip.center().y() - 9, 18, 18),
                      AppAccent::white);
            painter.setPen(AppAccent::white);
            painter.drawText(QRectF(left + 24, strip.top(), textWidth + 4, strip.height()), Qt::AlignVCenter,
                             m_texts.change);
        }
        // Ends the clip before the frame is drawn; otherwise the outer half of its line would be
        // cut away.
        painter.restore();
        painter.setPen(QPen(m_texts.strip ? appColors(this).divider : AppAccent::green, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(clip);
        if (!m_texts.strip) {
            // Only the size of this rectangle is used, since its origin relates to the text
            // baseline. The padding is 10 px at the sides and 5 px above and below, and the chip
            // is then placed 10 px from the bottom right corner.
            const QRectF text = painter.fontMetrics().boundingRect(m_texts.change).adjusted(-10, -5, 10, 5);
            const QRectF place(width() - text.width() - 10, height() - text.height() - 10, text.width(),
                               text.height());
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::withOpacity(AppAccent::black, 0.6));
            painter.drawRoundedRect(place, 10, 10);
            painter.setPen(AppAccent::white);
            painter.drawText(place, Qt::AlignCenter, m_texts.change);
        }
        return;
    }
    const bool hovered = underMouse();
    painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, hovered ? 0.8 : 0.4), 1.5));
    painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.05));
    painter.drawPath(clip);
    // Under the pointer the ring grows from 52 to 57.2 px. Its top stays fixed, so it grows
    // downwards and to both sides, and still ends just above the prompt, which starts at top + 58.
    const double circle = hovered ? 52 * 1.1 : 52;
    // Centres the ring and its two text lines as a block taken as 104 px high. On a 180 px card
    // top is 38, the prompt starts at 96 and the hint at 118.
    const double top = (height() - 52 - 52) / 2.0;
    const QRectF ring(width() / 2.0 - circle / 2, top, circle, circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.14));
    painter.drawEllipse(ring);
    paintIcon(painter, AppIcon::AddPhoto, ring.adjusted(14, 14, -14, -14), AppAccent::violet);
    painter.setPen(appColors(this).textPrimary);
    painter.setFont(AppFonts::poppins(13, 600));
    painter.drawText(QRectF(0, top + 58, width(), 22), Qt::AlignCenter, m_texts.prompt);
    painter.setPen(appColors(this).textHint);
    painter.setFont(AppFonts::poppins(11));
    painter.drawText(QRectF(0, top + 80, width(), 20), Qt::AlignCenter, m_texts.hint);
}

void CoverPickerCard::enterEvent(QEnterEvent *)
{
    // paintEvent reads the hover state from underMouse(), so crossing the card's edge has to
    // schedule a repaint.
    update();
}

void CoverPickerCard::leaveEvent(QEvent *)
{
    update();
}

SubtopicModeCard subtopicModeCard(std::function<void(bool)> onChanged, QWidget *parent)
{
    constexpr double kSwitchScale = 0.85;
    // The line and the switch are children of the card, so the pointers in the result are usable
    // only while the card lives.
    SubtopicModeCard out;
    auto *card = new SurfaceCard(parent);
    card->setObjectName(QStringLiteral("modeCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new IconView(AppIcon::AccountTree, 24, TextTone::Accent, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *question = new TextLabel(QStringLiteral("Mavzucha qo'shilsinmi?"), card);
    question->setTextFormat(Qt::PlainText);
    question->setFont(AppFonts::poppins(14, 700));
    setTextTone(question, TextTone::Primary);
    texts->addWidget(question);
    // Created without text: the caller fills it in and rewrites it when the switch changes.
    out.line = new TextLabel(card);
    out.line->setTextFormat(Qt::PlainText);
    out.line->setWordWrap(true);
    out.line->setFont(AppFonts::poppins(12));
    setTextTone(out.line, TextTone::Secondary);
    out.line->setObjectName(QStringLiteral("modeLine"));
    texts->addWidget(out.line);
    row->addLayout(texts, 1);
    out.toggle = new PremiumSwitch(card);
    out.toggle->setObjectName(QStringLiteral("modeSwitch"));
    out.toggle->setAccessibleName(QStringLiteral("Mavzucha qo'shilsinmi?"));
    out.toggle->setActiveColor(AppAccent::violet);
    out.toggle->setFaceScale(kSwitchScale);
    out.toggle->onChanged = std::move(onChanged);
    row->addWidget(out.toggle);
    card->column()->addLayout(row);
    out.card = card;
    return out;
}

QLabel *badge(const QString &text, const QColor &color, QWidget *parent)
{
    auto *chip = new TextLabel(parent);
    // A default name: videoCard and subtopicCard rename the chip after creating it.
    chip->setObjectName(QStringLiteral("topicBadge"));
    chip->setTextFormat(Qt::PlainText);
    chip->setText(text);
    chip->setFont(AppFonts::poppins(kCollectionPartsBadgeSize, 600));
    // One colour drives both parts: in full for the text and at 0.12 opacity for the background.
    chip->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; }")
            .arg(AppAccent::css(color),
                 AppAccent::css(AppAccent::withOpacity(color, kCollectionPartsBadgeTint))));
    return chip;
}

namespace {

// The topic's number on the brand gradient.
class CollectionPartsNumberTile : public QWidget {
public:
    CollectionPartsNumberTile(int number, QWidget *parent) : QWidget(parent), m_number(number)
    {
        setFixedSize(TopicTile::kNumber, TopicTile::kNumber);
        setObjectName(QStringLiteral("topicNumber"));
        // The number is only painted, so assistive tools learn it from this name.
        setAccessibleName(QString::number(number));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(rect()));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(15, 700));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

} // namespace

TopicTile::TopicTile(int position, const QString &name, const QList<Badge> &badges, Actions actions,
                     QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    accessible::markPressable(this);
    setObjectName(QStringLiteral("topicTile"));
    setCursor(Qt::PointingHandCursor);
    // Lets the tile take focus by Tab or click; without focus keyPressEvent would not receive
    // Return or Space.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kCollectionPartsTilePadding, kCollectionPartsTilePadding,
                            kCollectionPartsTilePadding, kCollectionPartsTilePadding);
    row->setSpacing(kCollectionPartsTilePadding);
    // Positions count from zero, the shown numbers from one.
    row->addWidget(new CollectionPartsNumberTile(position + 1, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new TextLabel(this);
    title->setObjectName(QStringLiteral("topicName"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppFonts::poppins(kTileNameSize, 600));
    // Elided to a fixed 420 px, not to the tile's current width. The font must be set first,
    // because its metrics decide where the cut falls; the tooltip and accessible name keep the
    // full name.
    title->setText(title->fontMetrics().elidedText(name, Qt::ElideRight, 420));
    title->setToolTip(name);
    title->setAccessibleName(name);
    texts->addWidget(title);
    // Without badges no chip row is added, so the name gets no empty spacing beneath it.
    if (!badges.isEmpty()) {
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        for (const Badge &b : badges)
            chips->addWidget(badge(b.text, b.color, this));
        chips->addStretch();
        texts->addLayout(chips);
    }
    row->addLayout(texts, 1);
    m_rename = new IconButton(AppIcon::Edit, 20, this);
    m_rename->setObjectName(QStringLiteral("renameTopic"));
    m_rename->setAccessibleName(tr2(this, QStringLiteral("Tahrirlash"), QStringLiteral("Edit")));
    m_rename->setTone(TextTone::Accent);
    connect(m_rename, &QAbstractButton::clicked, this, [this] {
        // An action may be left empty, and calling an empty std::function throws, hence the check
        // here and in the other handlers.
        if (m_actions.rename)
            m_actions.rename();
    });
    row->addWidget(m_rename);
    m_remove = new IconButton(AppIcon::Delete, 20, this);
    m_remove->setObjectName(QStringLiteral("removeTopic"));
    m_remove->setAccessibleName(tr2(this, QStringLiteral("O'chirish"), QStringLiteral("Delete")));
    m_remove->setTone(TextTone::Red);
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        if (m_actions.remove)
            m_actions.remove();
    });
    row->addWidget(m_remove);
    row->addWidget(new IconView(AppIcon::ChevronRight, 20, TextTone::Hint, this));
}

void TopicTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(appColors(this).divider, 1));
    painter.setBrush(appColors(this).card);
    // The half-pixel inset puts the 1 px outline on pixel centres, inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void TopicTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the tile before release opens nothing, and neither does another
    // mouse button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_actions.open)
        m_actions.open();
}

void TopicTile::keyPressEvent(QKeyEvent *event)
{
    // Other keys, and these two when there is no open action, go to the base class so that a
    // parent can still handle them.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && m_actions.open)
        m_actions.open();
    else
        QWidget::keyPressEvent(event);
}

ItemCover::ItemCover(const QString &emoji, const QString &coverBase64, int size, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("itemCover"));
    setFixedSize(size, size);
    setCover(emoji, coverBase64);
}

void ItemCover::setCover(const QString &emoji, const QString &coverBase64)
{
    m_emoji = emoji;
    // Decoded once here instead of on each paint. A cover that is empty or does not decode leaves
    // a null image, and paintEvent then shows the emoji.
    m_picture = coverImage(coverBase64);
    setAccessibleName(emoji);
    update();
}

void ItemCover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCoverRadius, kCoverRadius);
    if (!m_picture.isNull()) {
        painter.setClipPath(clip);
        // Scaled in device pixels to stay sharp on dense screens. For a 48 px cover at ratio 2, a
        // 600 × 400 picture becomes 144 × 96, and the source square starts at x = (144 - 96) / 2 =
        // 24.
        const QImage square = m_picture.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                               Qt::SmoothTransformation);
        const QRect source((square.width() - width() * devicePixelRatioF()) / 2,
                           (square.height() - height() * devicePixelRatioF()) / 2,
                           width() * devicePixelRatioF(), height() * devicePixelRatioF());
        // The target is in logical pixels and the source in device pixels, so at ratio 2 a 96 px
        // square fills 48 px of widget.
        painter.drawImage(rect(), square, source);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::brandGradient(rect()));
    painter.drawPath(clip);
    // The emoji scales with the cover: a 48 px cover uses a size of 21.6.
    painter.setFont(AppFonts::poppins(height() * 0.45));
    painter.setPen(AppAccent::white);
    painter.drawText(rect(), Qt::AlignCenter, m_emoji);
}

namespace {

// A rounded card in the card colour with a frame of the caller's.
class FramedCard : public QWidget {
public:
    // An invalid colour means no frame of its own: paintEvent then uses the divider colour, a
    // thinner line and the plain card colour.
    FramedCard(const QColor &frame, QWidget *parent) : QWidget(parent), m_frame(frame) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(
            QPen(m_frame.isValid() ? m_frame : appColors(this).divider, m_frame.isValid() ? 1.5 : 1));
        painter.setBrush(m_frame.isValid() ? mixColors(appColors(this).card, m_frame, 0.06)
                                           : appColors(this).card);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }

private:
    QColor m_frame;
};

QLabel *lineLabel(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    // Names and descriptions are typed by people. A QLabel left to detect the format could treat
    // angle brackets in them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(AppFonts::poppins(size, weight));
    setTextTone(label, tone);
    return label;
}

} // namespace

QWidget *videoCard(const VideoCardContent &content, std::function<void()> onTap, QWidget *parent)
{
    // Created without a parent because it is handed to PressableScale at the end, which becomes
    // the widget the caller gets.
    auto *face = new FramedCard(content.framed ? content.color : QColor(), nullptr);
    auto *row = new QHBoxLayout(face);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto *icon = new IconView(content.icon, 26, TextTone::Primary, face);
    icon->setColor(content.color);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *title = lineLabel(content.title, 14, 700, TextTone::Primary, face);
    title->setObjectName(QStringLiteral("videoCardTitle"));
    texts->addWidget(title);
    if (!content.link.isEmpty()) {
        // Made empty first, since the elided text depends on the metrics of the label's own font.
        auto *link = lineLabel(QString(), 11, 400, TextTone::Secondary, face);
        link->setObjectName(QStringLiteral("videoCardLink"));
        link->setText(link->fontMetrics().elidedText(content.link, Qt::ElideRight, 420));
        texts->addWidget(link);
    }
    if (!content.description.isEmpty()) {
        auto *rule = new QWidget(face);
        rule->setFixedHeight(1);
        rule->setAutoFillBackground(true);
        texts->addWidget(rule);
        QString shown = content.description;
        const QStringList lines = shown.split(QLatin1Char('\n'));
        // Counts typed line breaks only: a description of three lines keeps the first two and
        // gains an ellipsis, while one of two lines stays as it is.
        if (lines.size() > 2)
            shown = lines.mid(0, 2).join(QLatin1Char('\n')) + QStringLiteral("…");
        auto *description = lineLabel(shown, 12, 400, TextTone::Secondary, face);
        description->setObjectName(QStringLiteral("videoCardDescription"));
        description->setWordWrap(true);
        // Word wrap can still turn one long line into several rows, so the height is capped at
        // two. With a line spacing of 18 px the limit is 38 px.
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(description);
    }
    if (!content.chapters.isEmpty()) {
        auto *chapters = lineLabel(content.chapters, 11, 600, TextTone::Green, face);
        chapters->setObjectName(QStringLiteral("videoCardChapters"));
        texts->addWidget(chapters);
    }
    row->addLayout(texts, 1);
    // Tests whether a count is present, not its value, so a count of zero still shows a pill in
    // place of the trailing icon.
    if (content.countPill) {
        auto *pill = badge(QString::number(*content.countPill), content.color, face);
        pill->setObjectName(QStringLiteral("videoCountPill"));
        row->addWidget(pill, 0, Qt::AlignVCenter);
    } else {
        auto *end = new IconView(content.trailing, 20, TextTone::Primary, face);
        end->setColor(content.color);
        row->addWidget(end, 0, Qt::AlignVCenter);
    }
    // Has to run after the last child is added: a label or icon created later would receive the
    // pointer itself instead of leaving the press to the card.
    for (QWidget *child : face->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *press = new PressableScale(face, parent, PressableScale::kDefaultPressedScale);
    press->setObjectName(QStringLiteral("videoCard"));
    press->setAccessibleName(content.title);
    press->setCursor(Qt::PointingHandCursor);
    press->onTap = std::move(onTap);
    return press;
}

QWidget *subtopicCard(int position, const QString &name, const QString &stripText, bool hasVideo,
                      SubtopicCardActions actions, QWidget *parent)
{
    auto *card = new FramedCard(QColor(), parent);
    card->setObjectName(QStringLiteral("subtopicCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    // The badge brings its own object name, so it is replaced on the next line to tell this number
    // from a topic's badges.
    auto *number = badge(QString::number(position + 1), AppAccent::violet, card);
    number->setObjectName(QStringLiteral("subtopicNumber"));
    head->addWidget(number);
    auto *title = lineLabel(QString(), 13, 600, TextTone::Primary, card);
    title->setObjectName(QStringLiteral("subtopicName"));
    title->setText(title->fontMetrics().elidedText(name, Qt::ElideRight, 380));
    title->setAccessibleName(name);
    head->addWidget(title, 1);
    auto *rename = new IconButton(AppIcon::Edit, 18, card);
    rename->setObjectName(QStringLiteral("renameSubtopic"));
    rename->setAccessibleName(tr2(card, QStringLiteral("Tahrirlash"), QStringLiteral("Edit")));
    rename->setTone(TextTone::Accent);
    // The callback is copied into the lambda, because the actions parameter is gone once this
    // function returns.
    QObject::connect(rename, &QAbstractButton::clicked, card, [run = actions.rename] {
        if (run)
            run();
    });
    head->addWidget(rename);
    auto *remove = new IconButton(AppIcon::Delete, 18, card);
    remove->setObjectName(QStringLiteral("removeSubtopic"));
    remove->setAccessibleName(tr2(card, QStringLiteral("O'chirish"), QStringLiteral("Delete")));
    remove->setTone(TextTone::Red);
    QObject::connect(remove, &QAbstractButton::clicked, card, [run = actions.remove] {
        if (run)
            run();
    });
    head->addWidget(remove);
    column->addLayout(head);
    auto *strip = new GradientButton;
    strip->setFill(AppAccent::green);
    strip->setIcon(hasVideo ? AppIcon::CheckCircle : AppIcon::PlayCircle);
    strip->setText(stripText);
    strip->setFixedHeight(40);
    // The button serves only as the face. Pointer events pass through it to the PressableScale,
    // whose onTap opens the video.
    strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *press = new PressableScale(strip, card, PressableScale::kDefaultPressedScale);
    press->setObjectName(QStringLiteral("subtopicVideo"));
    press->setAccessibleName(stripText);
    press->setCursor(Qt::PointingHandCursor);
    press->onTap = std::move(actions.video);
    column->addWidget(press);
    return card;
}

std::shared_ptr<MavzuData> MavzuData::create(const QString &name)
{
    // Shared ownership lets the topic list and the detail page edit one object. The remaining
    // fields keep their defaults: no subtopics, no video and a count of zero.
    auto topic = std::make_shared<MavzuData>();
    topic->id = ToplamMavzu::newId();
    topic->name = name;
    return topic;
}

int MavzuData::countedVideos() const
{
    // The counts of the mode not chosen are ignored but not cleared. With a direct count of 1 and
    // subtopics of 2 and 0, the result is 2 when split and 1 when not.
    if (!hasMavzucha)
        return videoCount;
    int count = 0;
    for (const MavzuchaData &sub : mavzuchalar)
        count += sub.videoCount;
    return count;
}

namespace {

// Every topic with all it holds: its direct video whatever its mode.
QList<ToplamMavzu> keptTopics(const MavzuList &topics)
{
    // Entries are dereferenced without a check, so the list must not hold null pointers.
    QList<ToplamMavzu> list;
    for (const std::shared_ptr<MavzuData> &topic : topics) {
        // The values are matched by position, so their order must follow the fields of
        // ToplamMavzu. The empty last one is the subtopic list, filled by the loop below.
        ToplamMavzu entry{topic->id, topic->name, topic->hasMavzucha, topic->video, {}};
        for (const MavzuchaData &sub : topic->mavzuchalar)
            entry.mavzuchalar.append(ToplamMavzucha{sub.id, sub.name, sub.video});
        list.append(entry);
    }
    return list;
}

} // namespace

QList<ToplamMavzu> buildTopics(const MavzuList &topics)
{
    QList<ToplamMavzu> list = keptTopics(topics);
    // Only the copies lose their direct video. The authored topic keeps it, so turning subtopics
    // off again after a save brings it back.
    for (ToplamMavzu &topic : list)
        if (topic.hasMavzucha)
            topic.video.reset();
    return list;
}

bool hasVideo(const MavzuList &topics)
{
    for (const std::shared_ptr<MavzuData> &topic : topics) {
        if (!topic->hasMavzucha && topic->videoCount > 0)
            return true;
        // Runs whatever the mode, unlike countedVideos: an unsplit topic with no direct video but
        // a subtopic count of 1 gives true here and 0 there. This matches buildTopics, which keeps
        // subtopics in both modes.
        for (const MavzuchaData &sub : topic->mavzuchalar)
            if (sub.videoCount > 0)
                return true;
    }
    return false;
}

void handOverTopics(const QString &collectionId, const MavzuList &topics)
{
    // Uses keptTopics and not buildTopics, so the direct video of a split topic is handed over as
    // well.
    ContentDataStore::saveMavzular(collectionId, MavzuVideoData::ofOwnTopics(keptTopics(topics)));
}

QString errorMessage(const QString &error)
{
    return QStringLiteral("Xato: ") + error;
}

} // namespace collection
