/*
 * Builds and runs the editing card of one test question, with the painted widgets and the two
 * pickers it needs. The card keeps no copy of the question: its handlers write to the shared
 * QuestionEntry and then call refresh(), which updates the header, drops the old body and builds a
 * new one from the entry. Text lives in controllers held by the entry, so it survives these
 * rebuilds. Pictures and difficulty come from coroutines that wait for a sheet or dialog to close
 * and write a result only if the card still exists.
 */
#include "screens/tests/question_card.h"
#include "widgets/text_label.h"

#include "screens/tests/composer_pictures.h"

#include "l10n/app_localizations.h"
#include "screens/rich/chem_text_field.h"
#include "screens/tests/composer_controls.h"
#include "screens/tests/image_picker.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/difficulty_label.h"
#include "utils/responsive.h"
#include "utils/rich_delta.h"
#include "widgets/animated_difficulty_stars.h"
#include "widgets/bottom_sheet.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/premium_controls.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using AppAccent::withOpacity;

namespace {

constexpr int kSrcCircle = 46;
constexpr int kSrcRadius = 14;
constexpr int kQuestionStarSize = 36;
constexpr int kQuestionCardRowRadius = 12;
constexpr int kQuestionCardMark = 24;
constexpr double kCardFont = 13;
constexpr double kTimeSwitchScale = 0.8;

QLabel *questionCardSectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::poppins(12, 600));
    setTextTone(label, TextTone::Secondary);
    return label;
}

// A small tag in a colour of its own.
class QuestionCardBadge : public TextLabel {
public:
    QuestionCardBadge(const QString &text, const QColor &color, QWidget *parent)
        : TextLabel(text, parent), m_color(color)
    {
        setFont(AppFonts::poppins(9, 600));
        // The margins count towards the label's size hint, so the fill drawn over the whole rect
        // reaches 6 px past the text at the sides and 2 px above and below it.
        setContentsMargins(6, 2, 6, 2);
        setTextFormat(Qt::PlainText);
    }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    // Draws the text itself and does not call the base class, so m_color decides the text colour
    // and the label's palette has no say. The same colour at 10% makes the fill.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(m_color, 0.10));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setPen(m_color);
        painter.setFont(font());
        painter.drawText(contentsRect(), Qt::AlignCenter, text());
    }

private:
    QColor m_color;
};

// A hairline in the theme's divider colour, read when painted.
class QuestionCardDivider : public QWidget {
public:
    QuestionCardDivider(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
    {
        // Only the thickness is fixed; the layout decides the length.
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), appColors(this).divider); }
};

// A row on the theme's soft fill with rounded corners, e.g. the question time strip.
class SoftStrip : public QWidget {
public:
    static constexpr int kRadius = 10;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).accentSoft);
        painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
};

// A tile of the gradient with a number in white.
class QuestionCardNumberTile : public QWidget {
public:
    QuestionCardNumberTile(int number, int side, QWidget *parent) : QWidget(parent), m_number(number)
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
        // Both the corner and the digits follow the side: a tile of 30 px gets radius 8 and a 13.5
        // font size, one of 24 px or less gets radius 6.
        const double radius = width() > 24 ? 8 : 6;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(width() * 0.45, 700));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// A choice tile of the picture source sheet.
class SrcBtn : public QAbstractButton {
public:
    SrcBtn(AppIcon icon, const QString &label, const QColor &color, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_color(color)
    {
        // The text is stored in the button because paintEvent reads it back from there; the base
        // class draws nothing here.
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(110);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(m_color, 0.25), 1));
        painter.setBrush(withOpacity(m_color, 0.08));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSrcRadius, kSrcRadius);
        // The heights add up to the minimum of 110: the circle runs from 16 to 62, the label from
        // 70 to 94, and 16 stay free below. Changing the circle's size moves the label, so the
        // minimum height must be changed with it.
        const QRectF circle((width() - kSrcCircle) / 2.0, 16, kSrcCircle, kSrcCircle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(circle);
        paintIcon(painter, m_icon, circle.adjusted(12, 12, -12, -12), AppAccent::white);
        painter.setPen(m_color);
        painter.setFont(AppFonts::poppins(13, 700));
        painter.drawText(QRectF(0, circle.bottom() + 8, width(), 24), Qt::AlignCenter, text());
    }

private:
    AppIcon m_icon;
    QColor m_color;
};

// The round or square mark that says a variant is correct.
class CorrectMark : public QAbstractButton {
public:
    // A square mark goes with questions that allow several answers, a round one with a single
    // answer. The state is fixed for the life of the mark: a click changes the entry, and the
    // rebuild that follows makes a new mark. That is why the button is not checkable.
    CorrectMark(bool correct, bool square, QWidget *parent)
        : QAbstractButton(parent), m_correct(correct), m_square(square)
    {
        setFixedSize(kQuestionCardMark, kQuestionCardMark);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("To'g'ri javob"));
        setCheckable(false);
    }
    bool correct() const { return m_correct; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 px is half of the 2 px pen, so the outline is not cut off at the widget's
        // edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(m_correct ? AppAccent::green : appColors(this).divider, 2));
        painter.setBrush(m_correct ? QBrush(AppAccent::green) : QBrush(Qt::NoBrush));
        if (m_square)
            painter.drawRoundedRect(box, 6, 6);
        else
            painter.drawEllipse(box);
        if (m_correct)
            paintIcon(painter, AppIcon::Check, box.adjusted(4, 4, -4, -4), AppAccent::white);
    }

private:
    bool m_correct;
    bool m_square;
};

// The box of a variant: green when it is a correct answer.
class VariantBox : public QWidget {
public:
    VariantBox(bool correct, QWidget *parent) : QWidget(parent), m_correct(correct) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        if (m_correct) {
            painter.setPen(QPen(AppAccent::green, 1.5));
            painter.setBrush(withOpacity(AppAccent::green, 0.06));
        } else {
            painter.setPen(QPen(colors.divider, 1));
            painter.setBrush(colors.accentSoft);
        }
        // Inset by half of the wider pen, 1.5 / 2 = 0.75, so that the green outline fits and the
        // box keeps the same shape in both states.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kQuestionCardRowRadius,
                                kQuestionCardRowRadius);
    }

private:
    bool m_correct;
};

class LetterTile : public QWidget {
public:
    LetterTile(const QString &letter, bool correct, QWidget *parent)
        : QWidget(parent), m_letter(letter), m_correct(correct)
    {
        setFixedSize(kQuestionCardMark, kQuestionCardMark);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_correct ? AppAccent::green : withOpacity(AppAccent::violet, 0.10));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setPen(m_correct ? AppAccent::white : AppAccent::violet);
        painter.setFont(AppFonts::poppins(12, 700));
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
    bool m_correct;
};

// Makes a text field over a controller of the entry, in the card's font size. The placeholder is
// also the accessible name, so it has to make sense when read aloud. Only the question text passes
// the image arguments; the variant and written answer fields leave them at their defaults.
ChemTextField *cardField(TextController *controller, const QString &placeholder, int minLines,
                         QWidget *parent, std::function<void()> onImage = {}, bool attached = false,
                         const QString &tooltip = QStringLiteral("Rasm qo'shish"))
{
    ChemTextField::Options options;
    options.placeholder = placeholder;
    options.minLines = minLines;
    options.fontSize = kCardFont;
    options.onImage = std::move(onImage);
    options.imageAttached = attached;
    options.imageTooltip = tooltip;
    auto *field = new ChemTextField(controller, options, parent);
    field->setAccessibleName(placeholder);
    return field;
}

} // namespace

// The divider's class is local to this file, so callers get it as a plain QWidget.
QWidget *newDivider(Qt::Orientation orientation, QWidget *parent)
{
    return new QuestionCardDivider(orientation, parent);
}

// ---- pickers

Task<SlotImage> pickImageSource(QPointer<QWidget> anchor)
{
    // The result is empty when the anchor is gone before or after the sheet, when the sheet closes
    // without a choice, and when the picker gives no path or an empty one. Callers treat all of
    // these alike and leave the present picture as it is.
    if (!anchor)
        co_return std::nullopt;
    auto *sheet = new BottomSheet(anchor, QStringLiteral("Rasm qayerdan?"));
    sheet->setObjectName(QStringLiteral("imageSourceSheet"));
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 0);
    line->setSpacing(12);
    auto *gallery = new SrcBtn(AppIcon::Image, QStringLiteral("Galereya"), AppAccent::violet, row);
    auto *files = new SrcBtn(AppIcon::FolderOpen, QStringLiteral("Telefon fayllari"), AppAccent::green, row);
    gallery->setObjectName(QStringLiteral("gallery"));
    files->setObjectName(QStringLiteral("files"));
    line->addWidget(gallery);
    line->addWidget(files);
    sheet->addRow(row);
    auto *cancel = new DialogAction(QStringLiteral("Bekor qilish"), false);
    sheet->addRow(cancel);
    // The choice is read after the sheet has closed, so it is kept in shared state that the click
    // handlers and this coroutine hold together, not in the sheet. Cancelling only closes the
    // sheet and leaves it empty.
    auto choice = std::make_shared<std::optional<ImageSource>>();
    QObject::connect(gallery, &QAbstractButton::clicked, sheet, [sheet, choice] {
        *choice = ImageSource::gallery;
        sheet->close();
    });
    QObject::connect(files, &QAbstractButton::clicked, sheet, [sheet, choice] {
        *choice = ImageSource::files;
        sheet->close();
    });
    QObject::connect(cancel, &QAbstractButton::clicked, sheet, [sheet] { sheet->close(); });
    co_await sheet->exec();
    // This tests whether the optional holds a choice, not the choice itself: gallery is enumerator
    // 0 and still counts. The anchor is tested again because it may have been destroyed while the
    // sheet was open.
    if (!*choice || !anchor)
        co_return std::nullopt;
    // Arguments of an awaited call are made first: temporaries inside a co_await are not safe here.
    const ImageSource source = **choice;
    Task<std::optional<QString>> picking = ImagePicker::current().pick(anchor, source);
    const std::optional<QString> path = co_await std::move(picking);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    co_return EntryImage::file(*path);
}

// Asks for a level in a modal dialog. The result is empty when there is no anchor or when the
// dialog closes by any way other than the save button; otherwise it is 1 or more, since the save
// button is disabled below that.
Task<std::optional<int>> pickDifficultyLevel(QPointer<QWidget> anchor, int initial)
{
    if (!anchor)
        co_return std::nullopt;
    ModalLayer *layer = newDialogLayer(anchor);
    layer->setObjectName(QStringLiteral("difficultyDialog"));
    layer->setCardRadius(20);
    QVBoxLayout *column = layer->cardLayout();
    auto *title = new TextLabel(QStringLiteral("Savol qiyinlik darajasi"), layer->card());
    AppTextStyles::apply(title, TextStyleName::Heading3);
    column->addWidget(title);
    auto *stars = new AnimatedDifficultyStars(kQuestionStarSize, layer->card());
    stars->setValue(initial);
    column->addWidget(stars, 0, Qt::AlignHCenter);
    auto *caption = new TextLabel(layer->card());
    caption->setTextFormat(Qt::PlainText);
    caption->setObjectName(QStringLiteral("difficultyCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(AppFonts::poppins(13, 600));
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, AppAccent::violet);
    caption->setPalette(palette);
    // The layout already puts its own spacing between the stars and the caption, so only the rest
    // up to 10 is added: with a spacing of 4, 6 more.
    column->addSpacing(10 - column->spacing());
    column->addWidget(caption);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new DialogAction(QStringLiteral("Bekor qilish"), false, layer->card());
    auto *save = new GradientButton(layer->card());
    save->setText(QStringLiteral("Saqlash"));
    save->setAccessibleName(QStringLiteral("Saqlash"));
    save->setFill(AppAccent::violet);
    save->setFixedHeight(40);
    save->setRadius(10);
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);
    // Two values on purpose: this one follows the stars on every tap, while chosen is filled only
    // by the save button. Tapping a star and then cancelling therefore returns nothing.
    auto value = std::make_shared<int>(initial);
    auto chosen = std::make_shared<std::optional<int>>();
    // Keeps the caption and the save button in step with the value. Anything below 1 means that no
    // level is set yet: the caption then asks for one and saving is off. It runs once before the
    // dialog opens and again after each change.
    auto show = [caption, save, value] {
        caption->setText(*value < 1 ? QStringLiteral("Darajani tanlang") : difficultyLabel(*value));
        save->setEnabled(*value >= 1);
    };
    show();
    // The handler hands the level back to the stars, so that the stars, the caption and the value
    // to be saved all show the same level.
    stars->onChanged = [stars, value, show](int level) {
        *value = level;
        stars->setValue(level);
        show();
    };
    QObject::connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    QObject::connect(save, &QAbstractButton::clicked, layer, [layer, value, chosen] {
        *chosen = *value;
        layer->close();
    });
    co_await layer->exec();
    co_return *chosen;
}

// ---- ImagePreview

ImagePreview::ImagePreview(const EntryImage &image, int height, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *close = new IconButton(AppIcon::Close, 14, this);
    close->setAccessibleName(QStringLiteral("Rasmni olib tashlash"));
    close->setFixedSize(kClose, kClose);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (onRemove)
            onRemove();
    });
    m_close = close;
    m_close->setVisible(true);
    // The constructor cannot wait for the decoding, so the task is not awaited here. Until a
    // picture arrives, paintEvent shows the placeholder.
    showPicture(image, height);
}

// The image is taken by value because the coroutine can run on after the constructor's reference
// has ended.
Task<> ImagePreview::showPicture(EntryImage image, int shownHeight)
{
    // A rebuild of the card can delete this preview while its picture is being decoded. After the
    // await, no member may be touched before this guard has been tested.
    QPointer<ImagePreview> self(this);
    // The bounds depend on the screen's pixel ratio as well as the height, and the same bounds
    // must go to both calls below, so that a picture is looked up in the size in which it is asked
    // for.
    const QSize bounds = composer_pictures::shownBounds(shownHeight, devicePixelRatioF());
    // A card rebuilt after an add or a removal finds its picture kept and decodes nothing.
    m_picture = composer_pictures::kept(image, bounds);
    if (!m_picture.isNull())
        co_return;
    Task<QImage> decoding = composer_pictures::picture(std::move(image), bounds);
    QImage picture = co_await std::move(decoding);
    if (!self)
        co_return;
    // If decoding gave a null image, the placeholder simply stays.
    m_picture = std::move(picture);
    update();
}

void ImagePreview::resizeEvent(QResizeEvent *)
{
    // Keeps the button 6 px from the top right corner. paintEvent reads the button's geometry for
    // the dark disc, so the disc and the clickable area move together.
    m_close->move(width() - kClose - 6, 6);
}

void ImagePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    const AppColorScheme &colors = appColors(this);
    // The placeholder stands both for a picture still being decoded and for one that could not be
    // had. The icon starts 60 px left of the centre, so that the icon and the text beside it look
    // centred as a pair.
    if (m_picture.isNull()) {
        painter.fillPath(clip, colors.accentSoft);
        const QRectF icon(width() / 2.0 - 60, height() / 2.0 - 10, 20, 20);
        paintIcon(painter, AppIcon::Image, icon, colors.textHint);
        painter.setPen(colors.textHint);
        painter.setFont(AppFonts::poppins(12));
        painter.drawText(QRectF(icon.right() + 6, 0, 140, height()), Qt::AlignVCenter,
                         QStringLiteral("Rasm yuklanmadi"));
    } else {
        painter.setClipPath(clip);
        // Fills the whole preview and crops what sticks out. A 400 x 200 picture in a 300 x 300
        // preview is scaled to 600 x 300 and placed at x = (300 - 600) / 2 = -150, which hides 150
        // px on each side. The clip path then cuts the corners round.
        const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                           scaled.height());
        painter.drawImage(target, m_picture);
        painter.setClipping(false);
    }
    painter.setPen(Qt::NoPen);
    // Drawn in both cases, over the picture or the placeholder, so that the white cross can be
    // seen on a light picture too.
    painter.setBrush(withOpacity(AppAccent::black, 0.54));
    painter.drawEllipse(QRectF(m_close->geometry()));
    paintIcon(painter, AppIcon::Close, QRectF(m_close->geometry()).adjusted(5, 5, -5, -5), AppAccent::white);
}

// ---- QuestionCard

QuestionCard::QuestionCard(int index, QuestionEntry *entry, bool desktop, bool isLive, QWidget *parent,
                           std::function<void()> done)
    : QWidget(parent), onDone(std::move(done)), m_index(index), m_entry(entry), m_desktop(desktop),
      m_isLive(isLive)
{
    // The constructor makes only what lives as long as the card: the header and the difficulty
    // button. Everything below the header is left to refresh(). The entry is kept as a plain
    // pointer and read by every rebuild and handler, so it must outlive the card.
    setObjectName(QStringLiteral("questionCard_") + entry->id);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_layout->setSpacing(10);

    m_header = new QWidget(this);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    // The index counts from 0 and the shown number from 1: index 0 gives tile 1 and the title
    // "Savol 1".
    header->addWidget(new QuestionCardNumberTile(index + 1, kTile, m_header));
    auto *title = new TextLabel(QStringLiteral("Savol ") + QString::number(index + 1), m_header);
    title->setFont(AppFonts::poppins(14, 700));
    setTextTone(title, TextTone::Primary);
    header->addWidget(title);
    // Both badges start empty; the refresh() at the end of the constructor gives them their text
    // and the time badge its colour.
    m_modeBadge = new QuestionCardBadge(QString(), AppAccent::violet, m_header);
    m_modeBadge->setObjectName(QStringLiteral("modeBadge"));
    m_timeBadge = new QuestionCardBadge(QString(), AppAccent::green, m_header);
    m_timeBadge->setObjectName(QStringLiteral("timeBadge"));
    header->addWidget(m_modeBadge);
    header->addWidget(m_timeBadge);
    header->addStretch();
    m_chevron = new ToggleChevronButton(true, m_header);
    m_chevron->onTap = [this] { toggle(); };
    header->addWidget(m_chevron);
    auto *remove = new ShakeIconButton(AppIcon::Delete, AppAccent::red, 18, 32, m_header);
    remove->setObjectName(QStringLiteral("deleteQuestion"));
    remove->setAccessibleName(QStringLiteral("Savolni o'chirish"));
    remove->onTap = [this] {
        if (onDelete)
            onDelete();
    };
    header->addWidget(remove);
    m_layout->addWidget(m_header);

    // The button belongs to the card but is not put into the card's own layout. Each new body
    // takes it over in buildBottom(), unless the question is live, in which case it stays hidden.
    m_difficulty = new DifficultyBtn(entry->difficulty, this);
    m_difficulty->setObjectName(QStringLiteral("difficultyButton"));
    m_difficulty->onTap = [this] { pickDifficulty(); };
    m_difficulty->setVisible(!isLive);
    // Comes last because it uses the badges, the difficulty button and the layout made above.
    refresh();
}

// Reached from the chevron and from a press on the header. The listener is told last, when the
// body has already been built or dropped, so it can measure the card in its new state.
void QuestionCard::toggle()
{
    m_expanded = !m_expanded;
    m_chevron->setExpanded(m_expanded);
    refresh();
    if (onExpandedChanged)
        onExpandedChanged(m_expanded);
}

// The short time text for the badge and the desktop time button. A switched-off limit wins over
// the stored seconds, which stay in the entry for when it is switched on again. Any value other
// than the three presets, including the -1 that marks a custom time, reads "Maxsus"; the typed
// seconds are not shown.
QString QuestionCard::timeLabel() const
{
    if (!m_entry->timeEnabled)
        return QStringLiteral("Cheksiz");
    switch (m_entry->timeSeconds) {
    case 30:
        return QStringLiteral("30 sek");
    case 60:
        return QStringLiteral("1 daqiqa");
    case 120:
        return QStringLiteral("2 daqiqa");
    default:
        return QStringLiteral("Maxsus");
    }
}

// Brings the card in line with the entry. It has to follow every change that alters which widgets
// are shown or what state they are in, as the body's widgets read the entry only while they are
// being built.
void QuestionCard::refresh()
{
    QuestionEntry &e = *m_entry;
    // hasVariants is tested first because multiChoice may still be true from an earlier mode while
    // there are no variants.
    m_modeBadge->setText(!e.hasVariants  ? QStringLiteral("Variantsiz")
                         : e.multiChoice ? QStringLiteral("Ko'p variantli")
                                         : QStringLiteral("Variantli"));
    m_timeBadge->setText(timeLabel());
    // The cast holds only because the constructor stores a QuestionCardBadge in this member; the
    // two must be changed together.
    static_cast<QuestionCardBadge *>(m_timeBadge)
        ->setColor(e.timeEnabled ? AppAccent::amberDeep : AppAccent::green);
    // The same button is given the new value and then moved back to the card before the old body
    // goes, since a widget deletes its children along with itself.
    m_difficulty->setValue(e.difficulty);
    // The difficulty button outlives the body so that it can tell a new level from the old.
    m_difficulty->setParent(this);
    m_difficulty->hide();
    if (m_body) {
        // refresh() is often called from a handler of a button inside this very body, so the body
        // must not be deleted before that handler returns. Hiding it takes it out of view and out
        // of the layout's reckoning until then.
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    // A collapsed card has no body at all. Nothing is lost by that, because what was typed is held
    // in the entry's controllers.
    if (m_expanded) {
        m_body = buildBody();
        m_layout->addWidget(m_body);
        m_body->show();
    }
    update();
}

// Builds everything below the header from the entry's present state: the mode buttons, the
// question with its picture, then either the variants or the written answer, and the bottom part.
QWidget *QuestionCard::buildBody()
{
    QuestionEntry &e = *m_entry;
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(newDivider(Qt::Horizontal, body));

    auto *modes = new QHBoxLayout;
    modes->setSpacing(8);
    // One mode button: its label, whether it is the present mode, and the two arguments it passes
    // to setMode().
    struct Mode {
        const char *label;
        bool selected;
        bool variants;
        bool multi;
    };
    // The three conditions exclude each other and cover every state, so exactly one button is
    // selected. The last row passes the present multiChoice on, so that switching to no variants
    // does not ask for a change of that flag.
    const Mode list[] = {{"Variantli", e.hasVariants && !e.multiChoice, true, false},
                         {"Ko'p variantli", e.hasVariants && e.multiChoice, true, true},
                         {"Variantsiz", !e.hasVariants, false, e.multiChoice}};
    for (const Mode &mode : list) {
        auto *button = new MiniToggleBtn(QString::fromUtf8(mode.label), mode.selected, body);
        // The two flags are copied into the handler because the list is gone by the time the
        // button is tapped.
        button->onTap = [this, variants = mode.variants, multi = mode.multi] {
            m_entry->setMode(variants, multi);
            refresh();
        };
        modes->addWidget(button, 1);
    }
    column->addLayout(modes);

    column->addWidget(questionCardSectionLabel(QStringLiteral("Savol matni *"), body));
    column->addWidget(cardField(
        e.questionCtrl.get(), QStringLiteral("Savol matnini kiriting..."), 2, body,
        [this] { pickQuestionImage(); }, e.questionImage.has_value(),
        QStringLiteral("Savolga rasm qo'shish")));
    if (e.questionImage) {
        auto *preview = new ImagePreview(*e.questionImage, kQuestionImageHeight, body);
        preview->setObjectName(QStringLiteral("questionImage"));
        preview->onRemove = [this] {
            m_entry->questionImage.reset();
            refresh();
        };
        column->addWidget(preview);
    }

    if (e.hasVariants) {
        column->addWidget(questionCardSectionLabel(
            e.multiChoice ? QStringLiteral("Variantlar (bir nechta to'g'ri javobni belgilang)")
                          : QStringLiteral("Variantlar (to'g'ri javobni belgilang)"),
            body));
        // The wide layout is the same window test as the four-column rows.
        const bool wide = m_desktop;
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(kColumnGap);
        grid->setVerticalSpacing(0);
        const int columns = wide ? kWideColumns : 1;
        // Equal stretch keeps the columns equally wide whatever their fields contain.
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
        // Slots fill the grid row by row. With 4 columns, slot 5 lands in row 5 / 4 = 1 and column
        // 5 % 4 = 1; with a single column the row is the slot itself.
        for (int slot = 0; slot < e.variantCount; ++slot)
            grid->addWidget(buildVariantRow(slot), slot / columns, slot % columns, Qt::AlignTop);
        column->addLayout(grid);
        // On the narrow layout the add button follows the variants directly; the desktop layout
        // has it in the bottom row, see buildBottom(). The limit is tested when the button is
        // built, and each tap rebuilds, so the button is gone once the limit is reached.
        if (!m_desktop && e.variantCount < e.mostVariants()) {
            auto *add = new VariantAddButton(body);
            add->setObjectName(QStringLiteral("addVariant"));
            add->onTap = [this] {
                m_entry->variantCount += 1;
                refresh();
            };
            column->addWidget(add);
        }
    } else {
        column->addWidget(questionCardSectionLabel(QStringLiteral("To'g'ri javob *"), body));
        column->addWidget(
            cardField(e.writtenAnswerCtrl.get(), QStringLiteral("To'g'ri javobni kiriting..."), 1, body));
    }
    column->addWidget(buildBottom());
    return body;
}

// Builds the box of one variant. The slot is the index into the letters, the controllers and the
// pictures alike, so all three must have an element for each slot below variantCount.
QWidget *QuestionCard::buildVariantRow(int slot)
{
    QuestionEntry &e = *m_entry;
    const QString letter = QuestionEntry::letters().at(slot);
    const bool correct = e.isCorrect(slot);
    // The first slots cannot be removed: two of them with several answers, four with a single one.
    // Slot 2 thus has a remove button in the first mode and none in the second, where slot 4 is
    // the first to get one.
    const bool removable = slot >= (e.multiChoice ? 2 : 4);
    auto *box = new VariantBox(correct, nullptr);
    box->setObjectName(QStringLiteral("variant_") + letter);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    auto *mark = new CorrectMark(correct, e.multiChoice, box);
    mark->setObjectName(QStringLiteral("mark"));
    // The entry decides what a click does to the other marks, so the whole card is refreshed and
    // not just this mark.
    connect(mark, &QAbstractButton::clicked, this, [this, slot] {
        m_entry->toggleCorrect(slot);
        refresh();
    });
    line->addWidget(mark);
    line->addWidget(new LetterTile(letter, correct, box));
    auto *caption =
        new TextLabel(correct ? QStringLiteral("To'g'ri javob ✓") : QStringLiteral("Variant ") + letter, box);
    caption->setFont(AppFonts::poppins(12, 600));
    if (correct) {
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, AppAccent::green);
        caption->setPalette(palette);
    } else {
        setTextTone(caption, TextTone::Secondary);
    }
    line->addWidget(caption);
    line->addStretch();
    auto *image = new VariantImageButton(e.variantImages[slot].has_value(), box);
    image->setObjectName(QStringLiteral("variantImage"));
    image->onTap = [this, slot] { pickVariantImage(slot); };
    line->addWidget(image);
    if (removable) {
        auto *remove = new ShakeIconButton(AppIcon::RemoveCircle, AppAccent::red, 15, 30, box);
        remove->setObjectName(QStringLiteral("removeVariant"));
        remove->setAccessibleName(letter + QStringLiteral(" variantini o'chirish"));
        remove->onTap = [this, slot] { removeVariant(slot); };
        line->addWidget(remove);
    }
    column->addLayout(line);
    // The field's own soft fill: a colour fixed now would not follow a theme change.
    column->addWidget(cardField(e.variantCtrls[slot].get(), letter + QStringLiteral(" varianti..."), 1, box));
    if (e.variantImages[slot]) {
        auto *preview = new ImagePreview(*e.variantImages[slot], kVariantImageHeight, box);
        preview->onRemove = [this, slot] {
            m_entry->variantImages[slot].reset();
            refresh();
        };
        column->addWidget(preview);
    }
    // The holder adds 10 px of empty space below the painted box. This is the gap between rows, as
    // the grid's own vertical spacing is 0.
    auto *holder = new QWidget;
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 10);
    outer->addWidget(box);
    return holder;
}

// Builds the time choices, and the field for a custom time when that is chosen. buildBottom()
// calls it only while the time limit is on.
QWidget *QuestionCard::buildTimeSelector()
{
    QuestionEntry &e = *m_entry;
    auto *selector = new QWidget;
    selector->setObjectName(QStringLiteral("timeSelector"));
    auto *column = new QVBoxLayout(selector);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    // The presets must match the cases in timeLabel(), or the badge would call a preset "Maxsus".
    // The value -1 is no duration: it says that the time is in customTimeCtrl.
    const std::pair<const char *, int> choices[] = {
        {"30 sek", 30}, {"1 daqiqa", 60}, {"2 daqiqa", 120}, {"Maxsus", -1}};
    for (const auto &[label, value] : choices) {
        auto *chip = new TimeChip(QString::fromUtf8(label), value, e.timeSeconds, selector);
        // Only timeSeconds changes. The text of the custom time stays in its controller and is
        // there again when "Maxsus" is chosen the next time.
        chip->onTap = [this, value] {
            m_entry->timeSeconds = value;
            refresh();
        };
        chips->addWidget(chip, 1);
    }
    column->addLayout(chips);
    if (e.timeSeconds == -1) {
        auto *field = new AppTextField(AppIcon::Hourglass, selector);
        field->setObjectName(QStringLiteral("customTime"));
        field->setHint(QStringLiteral("Vaqt soniyada (masalan: 90)"));
        field->edit()->setAccessibleName(QStringLiteral("Vaqt soniyada"));
        field->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        // Filled before the signal is connected, so the first text is not written back to the
        // controller it came from.
        field->edit()->setText(e.customTimeCtrl->text());
        TextController *ctrl = e.customTimeCtrl.get();
        // With the controller as context, the connection ends when either the field or the
        // controller is destroyed. There is no refresh() here: it would replace the field at every
        // key and take the focus away from it.
        connect(field->edit(), &QLineEdit::textChanged, ctrl,
                [ctrl](const QString &text) { ctrl->setText(text); });
        column->addWidget(field);
    }
    return selector;
}

// Builds the part below the answers in one of two shapes: on the desktop a single row of buttons,
// otherwise a strip with a switch and the other controls stacked below it. Both write the same
// timeEnabled flag and share the time selector.
QWidget *QuestionCard::buildBottom()
{
    QuestionEntry &e = *m_entry;
    auto *bottom = new QWidget;
    auto *column = new QVBoxLayout(bottom);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QString timeText =
        tr2(this, QStringLiteral("Savol vaqtini belgilash"), QStringLiteral("Set question time"));
    if (m_desktop) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        if (e.hasVariants && e.variantCount < e.mostVariants()) {
            auto *add = new VariantAddButton(bottom);
            add->setObjectName(QStringLiteral("addVariant"));
            add->onTap = [this] {
                m_entry->variantCount += 1;
                refresh();
            };
            row->addWidget(add, 2, Qt::AlignTop);
        } else {
            // An empty stretch with the add button's weight of 2 keeps the other buttons in the
            // same place when no variant can be added.
            row->addStretch(2);
        }
        // While the limit is on, the button shows the chosen time; while it is off, it shows the
        // prompt.
        auto *time = new MiniToggleBtn(e.timeEnabled ? timeLabel() : timeText, e.timeEnabled, bottom);
        time->setObjectName(QStringLiteral("timeToggle"));
        time->setFixedHeight(40);
        time->onTap = [this] {
            m_entry->timeEnabled = !m_entry->timeEnabled;
            refresh();
        };
        row->addWidget(time, 1, Qt::AlignTop);
        if (!m_isLive) {
            // Takes the lasting difficulty button into the new body. Qt hides a widget when its
            // parent changes, so it has to be shown again explicitly.
            m_difficulty->setParent(bottom);
            m_difficulty->show();
            row->addWidget(m_difficulty, 0, Qt::AlignTop);
        }
        // The done button exists only when a callback was given. The callback is tested again on
        // the tap because the member may have changed since the button was built.
        if (onDone) {
            auto *content = new QWidget;
            auto *line = new QHBoxLayout(content);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(6);
            line->addStretch();
            auto *icon = new IconView(AppIcon::CheckCircle, 18, TextTone::Primary, content);
            icon->setColor(AppAccent::white);
            line->addWidget(icon);
            auto *label = new TextLabel(QStringLiteral("Tayyor"), content);
            label->setFont(AppFonts::poppins(14, 700));
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, AppAccent::white);
            label->setPalette(palette);
            line->addWidget(label);
            line->addStretch();
            auto *done = new ShimmerButton(content, bottom);
            done->setObjectName(QStringLiteral("doneButton"));
            done->setAccessibleName(QStringLiteral("Tayyor"));
            done->setBorderRadius(10);
            done->setPadding(QMargins());
            done->setFixedHeight(40);
            done->onTap = [this] {
                if (onDone)
                    onDone();
            };
            row->addWidget(done, 4, Qt::AlignTop);
        }
        column->addLayout(row);
        if (e.timeEnabled)
            column->addWidget(buildTimeSelector());
        return bottom;
    }
    auto *strip = new SoftStrip(bottom);
    strip->setObjectName(QStringLiteral("timeStrip"));
    auto *line = new QHBoxLayout(strip);
    line->setContentsMargins(10, 6, 10, 6);
    auto *timer = new IconView(AppIcon::Timer, 18, TextTone::Primary, strip);
    timer->setColor(AppAccent::violet);
    line->addWidget(timer);
    auto *label = new TextLabel(timeText, strip);
    label->setFont(AppFonts::poppins(12, 600));
    setTextTone(label, TextTone::Primary);
    line->addWidget(label, 1);
    auto *toggle = new PremiumSwitch(strip);
    toggle->setObjectName(QStringLiteral("timeSwitch"));
    toggle->setAccessibleName(timeText);
    toggle->setActiveColor(AppAccent::violet);
    toggle->setFaceScale(kTimeSwitchScale);
    // The value is set before onChanged is assigned, so setting the starting state cannot call the
    // handler and start a rebuild in the middle of this one.
    toggle->setValue(e.timeEnabled);
    // The switch reports its new state, which is stored as it is; the desktop button has no state
    // to report and flips the stored flag instead.
    toggle->onChanged = [this](bool on) {
        m_entry->timeEnabled = on;
        refresh();
    };
    line->addWidget(toggle);
    column->addWidget(strip);
    if (!m_isLive) {
        m_difficulty->setParent(bottom);
        m_difficulty->show();
        column->addWidget(m_difficulty, 0, Qt::AlignLeft);
    }
    if (e.timeEnabled) {
        column->addWidget(buildTimeSelector());
    } else {
        auto *none = new QHBoxLayout;
        auto *infinity = new TextLabel(QStringLiteral("∞"), bottom);
        infinity->setTextFormat(Qt::PlainText);
        infinity->setFont(AppFonts::poppins(16, 700));
        QPalette palette = infinity->palette();
        palette.setColor(QPalette::WindowText, AppAccent::green);
        infinity->setPalette(palette);
        auto *text = new TextLabel(
            tr2(this, QStringLiteral("Vaqt cheklanmagan"), QStringLiteral("No time limit")), bottom);
        text->setTextFormat(Qt::PlainText);
        text->setFont(AppFonts::poppins(12, 600));
        // Uses the palette prepared for the infinity sign, so that both parts of the note are the
        // same green.
        text->setPalette(palette);
        none->addWidget(infinity);
        none->addWidget(text);
        none->addStretch();
        column->addLayout(none);
    }
    return bottom;
}

Task<> QuestionCard::pickDifficulty()
{
    // The card may be deleted while the dialog is open. The entry is reached through the card, so
    // it too may be used only after this guard has been tested.
    QPointer<QuestionCard> self(this);
    Task<std::optional<int>> asking = pickDifficultyLevel(self.data(), m_entry->difficulty);
    const std::optional<int> level = co_await std::move(asking);
    if (!self || !level)
        co_return;
    // Written only after a save: a cancelled dialog leaves the old level. The refresh then passes
    // the new level to the lasting button.
    m_entry->difficulty = *level;
    refresh();
}

Task<> QuestionCard::pickQuestionImage()
{
    QPointer<QuestionCard> self(this);
    Task<SlotImage> picking = pickImageSource(self.data());
    const SlotImage image = co_await std::move(picking);
    if (!self || !image)
        co_return;
    // The old picture is replaced only now, when a new one is at hand; until then, and after a
    // cancelled choice, it stays.
    m_entry->questionImage = image;
    refresh();
}

Task<> QuestionCard::pickVariantImage(int slot)
{
    QPointer<QuestionCard> self(this);
    Task<SlotImage> picking = pickImageSource(self.data());
    const SlotImage image = co_await std::move(picking);
    if (!self || !image)
        co_return;
    m_entry->variantImages[slot] = image;
    refresh();
}

// Building every row again gives the remaining variants the letters and slot numbers of their new
// places, in the captions as well as in the handlers.
void QuestionCard::removeVariant(int slot)
{
    m_entry->removeVariant(slot);
    refresh();
}

void QuestionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void QuestionCard::mousePressEvent(QMouseEvent *event)
{
    // The header is a direct child of the card, so its geometry and the event's position are in
    // the same coordinates. The press is handled here and not passed on to the base class, which
    // would leave it to the parent as well.
    if (m_header->geometry().contains(event->position().toPoint())) {
        toggle();
        return;
    }
    QWidget::mousePressEvent(event);
}
