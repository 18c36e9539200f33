/*
 * Builds and runs the form in which an article's title and its ordered blocks of text and pictures
 * are edited and saved. Each block is a BlockEdit record in m_blocks with one widget at the same
 * index in m_blockColumn, and stable keys find a block again after indexes shift. Focus in a text
 * field sets m_active, which decides where an added picture lands. Saving validates title and
 * blocks, asks for a save type in SaveTuriSheet, then hands the collected blocks to persist, which
 * writes through ArticleState. The picking, decoding and saving steps are coroutines, so screen
 * and sheet pointers are checked again after a wait before members are used.
 */
#include "screens/contents/maqola_qoshish_screen.h"

#include "async/awaiters.h"
#include "l10n/app_localizations.h"
#include "screens/rich/chem_text_field.h"
#include "screens/shared/gallery_picture.h"
#include "screens/shared/screen_presence.h"
#include "screens/tests/image_picker.h"
#include "state/article_state.h"
#include "state/subject_state.h"
#include "theme/app_theme.h"
#include "utils/rich_delta.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"
#include "widgets/date_pickers.h"
#include "widgets/form_controls.h"
#include "widgets/menu_row.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/web_image.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kMaqolaQoshishPadding = 16;
constexpr int kMaqolaQoshishSectionGap = 10;
constexpr int kMaqolaQoshishBlockGap = 12;
constexpr int kMaqolaQoshishSaveHeight = 38;
// Half of kMaqolaQoshishSaveHeight (38 / 2 = 19), which gives the save button fully round ends;
// change the two together.
constexpr int kSaveRadius = 19;
constexpr int kSaveWidth = 110;
constexpr int kMinLines = 4;
constexpr double kMaqolaQoshishTextSize = 15;
constexpr double kMaqolaQoshishLineHeight = 1.6;
constexpr double kMaqolaQoshishLabelSize = 14;
// Used both for the height the frame reports without a picture and for the box it then paints, so
// the two stay equal.
constexpr int kBrokenHeight = 120;
constexpr int kBrokenIcon = 40;
constexpr int kPictureRadius = 12;
constexpr int kSizeIcon = 18;
constexpr int kDeleteIcon = 22;
constexpr int kMaqolaQoshishScheduleDays = 365;
constexpr int kMaqolaQoshishTileRadius = 16;
constexpr int kMaqolaQoshishTileBox = 44;
constexpr int kMaqolaQoshishTileIcon = 24;
constexpr int kMaqolaQoshishTilePadding = 14;
constexpr double kMaqolaQoshishTileFill = 0.08;
constexpr double kMaqolaQoshishTileBorder = 0.22;
constexpr double kMaqolaQoshishTileBoxFill = 0.16;
constexpr double kTileTitleSize = 15;

// These strings are the block types written into ArticleBlock as well as the ones compared
// against, so changing one changes what is stored and how saved articles are read back.
const QString kText = QStringLiteral("text");
const QString kImage = QStringLiteral("image");

// The bottom margin is doubled (32 against 16 on the other sides), leaving room under the
// add-picture button at the end of the scroll.
Page::Options maqolaQoshishPageOptions()
{
    return {.body = Page::Body::Scroll,
            .maxWidth = MaqolaQoshishScreen::kMaxWidth,
            .padding = QMargins(kMaqolaQoshishPadding, kMaqolaQoshishPadding, kMaqolaQoshishPadding,
                                kMaqolaQoshishPadding * 2),
            .appBar = true,
            .backArrow = true};
}

// The slider's positions are the steps of 0.05 from 0.35 to 1.0.
int stepOf(double share)
{
    // Clamping comes first, so a stored width outside the range still gives a valid slider
    // position: 0.2 becomes 0.35 and step 0. A width of 0.65 gives 0.30 / 0.65 * 13 = step 6, and
    // 0.52 gives 3.4, which rounds to step 3.
    const double clamped = std::clamp(share, MaqolaQoshishScreen::kMinShare, MaqolaQoshishScreen::kMaxShare);
    return int(std::lround((clamped - MaqolaQoshishScreen::kMinShare) /
                           (MaqolaQoshishScreen::kMaxShare - MaqolaQoshishScreen::kMinShare) *
                           MaqolaQoshishScreen::kShareSteps));
}

// The inverse of stepOf for exact steps: step 6 gives 0.35 + 6 * 0.65 / 13 = 0.65. It does not
// clamp, so the caller must pass a step from 0 to kShareSteps; the slider's range sees to that.
double shareOf(int step)
{
    const double raw = MaqolaQoshishScreen::kMinShare +
                       step * (MaqolaQoshishScreen::kMaxShare - MaqolaQoshishScreen::kMinShare) /
                           MaqolaQoshishScreen::kShareSteps;
    // Two decimals, so that a saved width reads 0.65 and not 0.6500000000000001.
    return std::round(raw * 100) / 100;
}

// The picture of a block, decoded within the size limits; null when it cannot be.
QImage decodeBlockPicture(const QString &value)
{
    // Text that is not valid Base64 ends here with a null image, the same result that PictureBlock
    // reads as a broken picture.
    const std::optional<QByteArray> bytes = webimage::decodeBase64(value);
    if (!bytes)
        return {};
    return webimage::decodeLimited(*bytes, MaqolaQoshishScreen::kMaxPictureBytes);
}

// A picked picture as the article keeps it: re-encoded within the longest edge, as Base64.
QString pictureBase64(const QByteArray &jpeg)
{
    return QString::fromLatin1(jpeg.toBase64());
}

// One choice of the save-type sheet: its icon on a tint of its colour, a title and a line.
class SaveTuriTile : public QAbstractButton {
public:
    SaveTuriTile(AppIcon icon, const QString &title, const QString &line, const QColor &color,
                 QWidget *parent)
        : QAbstractButton(parent), m_color(color)
    {
        // paintEvent draws shapes and no text, so the button's own text is not painted; the
        // visible title is the label added below.
        setText(title);
        setAccessibleName(title);
        setAccessibleDescription(line);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kMaqolaQoshishTilePadding, kMaqolaQoshishTilePadding,
                                kMaqolaQoshishTilePadding, kMaqolaQoshishTilePadding);
        row->setSpacing(kMaqolaQoshishTilePadding);
        m_box = new QWidget(this);
        m_box->setFixedSize(kMaqolaQoshishTileBox, kMaqolaQoshishTileBox);
        auto *boxRow = new QHBoxLayout(m_box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        auto *glyph = new IconView(icon, kMaqolaQoshishTileIcon, TextTone::Primary, m_box);
        glyph->setColor(color);
        boxRow->addWidget(glyph, 0, Qt::AlignCenter);
        row->addWidget(m_box);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(makeLabel(title, kTileTitleSize, 600, TextTone::Primary, this));
        auto *explanation = makeLabel(line, TextStyleName::Caption, this);
        setTextTone(explanation, TextTone::Secondary);
        texts->addWidget(explanation);
        row->addLayout(texts, 1);
        // The labels and the icon cover most of the tile and would otherwise receive the mouse
        // themselves. Making them transparent lets press and release reach the button. The search
        // is recursive and must stay after the last child is created, or a later child would block
        // clicks.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(m_color, kMaqolaQoshishTileBorder), 1));
        painter.setBrush(AppAccent::withOpacity(m_color, kMaqolaQoshishTileFill));
        // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside
        // the widget, where an outline on the bare rect would be cut at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kMaqolaQoshishTileRadius,
                                kMaqolaQoshishTileRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_color, kMaqolaQoshishTileBoxFill));
        painter.drawRoundedRect(QRectF(m_box->geometry()), 12, 12);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

private:
    QColor m_color;
    QWidget *m_box = nullptr;
};

// The save-type sheet: publish, schedule for a picked day, draft or archive. It hands the choice
// to its callback, which closes it; a cancelled day's picker keeps it open.
class SaveTuriSheet : public BottomSheet {
public:
    using Chosen = std::function<void(const QString &status, std::optional<QDate> day)>;

    SaveTuriSheet(QWidget *anchor, Chosen chosen)
        : BottomSheet(anchor, tr2(anchor, QStringLiteral("Saqlash turi"), QStringLiteral("Save type"))),
          m_chosen(std::move(chosen))
    {
        setObjectName(QStringLiteral("saveTuriSheet"));
        struct Option {
            AppIcon icon;
            const char *title;
            const char *line;
            QColor color;
            const char *status;
        };
        // The last column is the status handed to the callback and stored in the article; it also
        // forms the tile's object name. choose compares it with "scheduled", so that spelling must
        // stay the same in both places and in persist.
        const Option options[] = {
            {AppIcon::Publish, "Nashr qilish", "Hammaga ko'rinadi", AppAccent::green, "published"},
            {AppIcon::Schedule, "Rejalashtirish", "Belgilangan vaqtda nashr", AppAccent::purple, "scheduled"},
            {AppIcon::Drafts, "Qoralamaga qo'shish", "Keyinroq tahrirlash uchun", AppAccent::violet, "draft"},
            {AppIcon::Archive, "Arxivlash", "Yashirin saqlash", AppAccent::amber, "archived"},
        };
        for (const Option &o : options) {
            const QString status = QString::fromLatin1(o.status);
            auto *tile = new SaveTuriTile(o.icon, QString::fromUtf8(o.title), QString::fromUtf8(o.line),
                                          o.color, card());
            tile->setObjectName(QStringLiteral("saveTuri_") + status);
            // The status is captured by value because the options array and the loop's string are
            // gone by the time a tile is clicked.
            connect(tile, &QAbstractButton::clicked, this, [this, status] { choose(status); });
            addRow(tile);
        }
    }

private:
    // Three statuses go straight to the callback without a day, while "scheduled" first goes
    // through pickDay. Clicks are ignored once the sheet is closed, so one sheet does not save
    // twice, and while a day is being picked, so a second picker cannot open over the first.
    void choose(const QString &status)
    {
        if (isClosed() || m_picking)
            return;
        if (status != QLatin1String("scheduled")) {
            m_chosen(status, std::nullopt);
            return;
        }
        pickDay();
    }

    Task<> pickDay()
    {
        // Set before the first suspension, since choose can run again as soon as control returns
        // to the event loop.
        m_picking = true;
        // The sheet may be destroyed while the picker is open; this pointer then turns null and
        // the coroutine ends without touching a member.
        QPointer<SaveTuriSheet> self(this);
        const QDate today = QDate::currentDate();
        const QDate tomorrow = QDateTime::currentDateTime().addSecs(24 * 60 * 60).date();
        // Tomorrow is passed ahead of the bounds, which run from today to 365 days later.
        Task<std::optional<QDate>> asking =
            showDatePicker(QPointer<QWidget>(this), QStringLiteral("Nashr sanasini tanlang"), tomorrow, today,
                           today.addDays(kMaqolaQoshishScheduleDays));
        const std::optional<QDate> day = co_await std::move(asking);
        if (!self)
            co_return;
        m_picking = false;
        // A cancelled picker gives no day: the callback is not called and, with m_picking cleared,
        // another tile can be chosen. The callback may close the sheet, so it stays the last step
        // here.
        if (day && !isClosed())
            m_chosen(QStringLiteral("scheduled"), day);
    }

    Chosen m_chosen;
    bool m_picking = false;
};

// Where a picture comes from: "Galereya" or the files; none when the sheet was dismissed.
Task<std::optional<ImageSource>> askImageSource(QPointer<QWidget> anchor)
{
    if (!anchor)
        co_return std::nullopt;
    auto *sheet = new BottomSheet(anchor, QString());
    sheet->setObjectName(QStringLiteral("imageSourceSheet"));
    sheet->title()->hide();
    // Shared between this coroutine and both click handlers, so the value stays alive for
    // whichever needs it last. It starts empty and stays so when the sheet closes without a row
    // being clicked, which is how a dismissal is told from a choice.
    auto source = std::make_shared<std::optional<ImageSource>>();
    auto addRow = [&](AppIcon icon, const QString &title, const char *name, ImageSource value) {
        auto *row = new MenuRow(icon, sheet->card());
        row->setObjectName(QString::fromLatin1(name));
        row->setTitle(title);
        row->setAccessibleName(title);
        // The value is written before the sheet is closed, because closing resumes the wait below,
        // which then reads it.
        QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet, source, value] {
            *source = value;
            sheet->close();
        });
        sheet->addRow(row);
    };
    addRow(AppIcon::PhotoLibrary, QStringLiteral("Galereya"), "sourceGallery", ImageSource::gallery);
    addRow(AppIcon::Folder, tr2(anchor, QStringLiteral("Telefon fayllari"), QStringLiteral("Phone files")),
           "sourceFiles", ImageSource::files);
    co_await sheet->exec();
    co_return *source;
}

// The section label above the title field and above the blocks.
QLabel *maqolaQoshishSectionLabel(QWidget *parent)
{
    auto *label = makeLabel(QString(), kMaqolaQoshishLabelSize, 600, TextTone::Secondary, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Blocks

struct MaqolaQoshishScreen::BlockEdit {
    // Unique within the screen and unchanged for the block's life, unlike its index, which moves
    // when blocks are inserted or removed.
    int key = 0;
    QString type;
    std::unique_ptr<TextController> controller; // text blocks
    QString value;                              // picture blocks: Base64
    // Share of the available width from 0.35 to 1.0 when set by the slider; it is not used for
    // text blocks.
    double width = 1.0;
    // The widgets belong to the Qt parent, not to this record; a QPointer turns null when its
    // widget is destroyed.
    QPointer<ChemTextField> field;
    QPointer<PictureBlock> picture;
    QWidget *view() const;
};

// A picture block: the picture scaled to fit its share of the width inside a thin border (or the
// broken-picture box), and under it the width slider and the delete button.
class MaqolaQoshishScreen::PictureBlock : public QWidget {
public:
    // The block is usable at once and the picture follows when decode finishes. m_share keeps the
    // passed share unrounded, while the slider stands at the nearest step.
    PictureBlock(const QString &value, double share, QWidget *parent) : QWidget(parent), m_share(share)
    {
        setObjectName(QStringLiteral("pictureBlock"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        m_frame = new Frame(this);
        column->addWidget(m_frame);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new IconView(AppIcon::PhotoSizeSelect, kSizeIcon, TextTone::Secondary, this));
        m_slider = new QSlider(Qt::Horizontal, this);
        m_slider->setObjectName(QStringLiteral("widthSlider"));
        m_slider->setAccessibleName(QStringLiteral("Rasm kengligi"));
        m_slider->setRange(0, kShareSteps);
        m_slider->setSingleStep(1);
        m_slider->setPageStep(1);
        // Set before valueChanged is connected, so opening an article does not rewrite its widths:
        // a stored 0.52 puts the slider on step 3 but stays 0.52 until the slider is moved.
        m_slider->setValue(stepOf(share));
        row->addWidget(m_slider, 1);
        m_delete = new IconButton(AppIcon::Delete, kDeleteIcon, this);
        m_delete->setObjectName(QStringLiteral("deleteImage"));
        m_delete->setAccessibleName(QStringLiteral("Rasmni o'chirish"));
        m_delete->setTone(TextTone::Red);
        m_delete->setCursor(Qt::PointingHandCursor);
        row->addWidget(m_delete);
        column->addLayout(row);
        // A new share changes the frame's height as well as its content. updateGeometry makes the
        // layout ask heightForWidth again and update repaints; with the repaint alone the picture
        // would be squeezed into the old height.
        connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
            m_share = shareOf(step);
            m_frame->updateGeometry();
            m_frame->update();
            if (onWidth)
                onWidth(m_share);
        });
        decode(value);
    }

    // Called with the new share on each slider change. It is assigned after construction, so it
    // may be empty and is tested before the call.
    std::function<void(double)> onWidth;
    QSlider *slider() const { return m_slider; }
    QAbstractButton *deleteButton() const { return m_delete; }
    const QImage &image() const { return m_image; }
    // A null image alone is not enough, as it is also null while the worker still runs; m_decoded
    // tells the two apart.
    bool broken() const { return m_decoded && m_image.isNull(); }

private:
    // Draws the picture and reports the height it needs. It reads image, share and state from the
    // owning block, so the block must call updateGeometry and update whenever one of these
    // changes.
    class Frame : public QWidget {
    public:
        explicit Frame(PictureBlock *block) : QWidget(block), m_block(block)
        {
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        }
        // Makes the layout ask heightForWidth for the real width in place of using the size hint's
        // height.
        bool hasHeightForWidth() const override { return true; }
        int heightForWidth(int width) const override
        {
            const QImage &image = m_block->m_image;
            if (image.isNull() || image.width() <= 0)
                return kBrokenHeight;
            const double shown = width * m_block->m_share;
            // For a frame 800 wide, a share of 0.5 and a 1600 x 1200 picture: 400 * 1200 / 1600 =
            // 300. The product starts from a double, so no integer division drops the fraction,
            // and rounding up keeps the last row of pixels.
            return int(std::ceil(shown * image.height() / image.width()));
        }
        QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const AppColorScheme &colors = appColors(this);
            const QImage &image = m_block->m_image;
            if (image.isNull()) {
                const QRectF box(0, 0, width(), kBrokenHeight);
                painter.setPen(Qt::NoPen);
                painter.setBrush(colors.accentSoft);
                painter.drawRoundedRect(box, kPictureRadius, kPictureRadius);
                // While decoding, the plain tinted box is shown; the icon is added once decoding
                // has ended without a picture.
                if (m_block->broken()) {
                    const QRectF icon(box.center() - QPointF(kBrokenIcon / 2.0, kBrokenIcon / 2.0),
                                      QSizeF(kBrokenIcon, kBrokenIcon));
                    paintIcon(painter, AppIcon::BrokenImage, icon, colors.textHint, true);
                }
                return;
            }
            const double shownWidth = width() * m_block->m_share;
            // Fits the picture into the shared width and the actual height with its proportions
            // kept. If the layout gives less height than asked for, the picture shrinks instead of
            // being distorted, and the target below centres it both ways.
            const QSizeF size =
                QSizeF(image.size()).scaled(QSizeF(shownWidth, height()), Qt::KeepAspectRatio);
            const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
            painter.drawImage(target, image);
            painter.setPen(QPen(colors.divider, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(target.adjusted(0.5, 0.5, -0.5, -0.5));
        }

    private:
        PictureBlock *m_block;
    };

    // Takes the string by value, so the coroutine owns it and can move it into the job without
    // depending on the caller's string.
    Task<> decode(QString value)
    {
        // Decoded on a worker: a block may hold a large photograph. The job dies with the block.
        auto job = [value = std::move(value)] { return decodeBlockPicture(value); };
        Task<QImage> decoding = async::onWorker(this, std::move(job));
        m_image = co_await std::move(decoding);
        // Set together with the image once the worker is done, so that a failed decode, which
        // yields a null image, shows as broken from the next paint on.
        m_decoded = true;
        m_frame->updateGeometry();
        m_frame->update();
    }

    double m_share;
    QImage m_image;
    bool m_decoded = false;
    Frame *m_frame = nullptr;
    QSlider *m_slider = nullptr;
    IconButton *m_delete = nullptr;
};

// Gives the one widget of the block, whichever type it is, or null once that widget has been
// destroyed.
QWidget *MaqolaQoshishScreen::BlockEdit::view() const
{
    if (field)
        return field.data();
    return picture.data();
}

// ---------------------------------------------------------------------------------------------
// The screen

MaqolaQoshishScreen::MaqolaQoshishScreen(std::optional<Article> edited, QWidget *parent)
    : Page(maqolaQoshishPageOptions(), parent), article(std::move(edited))
{
    setObjectName(QStringLiteral("MaqolaQoshishScreen"));
    bindStore<ArticleState>();
    bindStore<SubjectState>();

    m_save = new GradientButton(appBar());
    m_save->setObjectName(QStringLiteral("saveArticle"));
    m_save->setFixedSize(kSaveWidth, kMaqolaQoshishSaveHeight);
    m_save->setRadius(kSaveRadius);
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    appBar()->addAction(m_save);

    column()->setSpacing(kMaqolaQoshishSectionGap);
    m_titleLabel = maqolaQoshishSectionLabel(columnWidget());
    column()->addWidget(m_titleLabel);
    auto *titleField = new AppTextField(AppIcon::Title, columnWidget());
    m_title = titleField->edit();
    m_title->setObjectName(QStringLiteral("articleTitle"));
    column()->addWidget(titleField);
    column()->addSpacing(kMaqolaQoshishSectionGap);
    m_textLabel = maqolaQoshishSectionLabel(columnWidget());
    column()->addWidget(m_textLabel);

    auto *blocks = new QWidget(columnWidget());
    // newTextBlock and newImageBlock use this layout's parent widget as the parent of their
    // fields, so it must exist before the first block is made.
    m_blockColumn = new QVBoxLayout(blocks);
    m_blockColumn->setContentsMargins(0, 0, 0, 0);
    m_blockColumn->setSpacing(kMaqolaQoshishBlockGap);
    column()->addWidget(blocks);

    auto *add = new OutlineButton(columnWidget());
    add->setObjectName(QStringLiteral("addImage"));
    add->setIcon(AppIcon::AddPhoto);
    add->setText(QStringLiteral("Rasm qo'shish"));
    add->setAccessibleName(add->text());
    connect(add, &QAbstractButton::clicked, this, [this] { addImage(); });
    m_addImage = add;
    column()->addSpacing(kMaqolaQoshishSectionGap);
    column()->addWidget(add);
    column()->addStretch();

    if (article) {
        // The stored values are copied into the fields and records. The article member itself is
        // not edited; persist later uses it as the base for the updated copy.
        m_title->setText(article->title);
        for (const ArticleBlock &block : article->blocks) {
            // Any type but a picture is read as text.
            if (block.type == kImage)
                insertBlock(int(m_blocks.size()), newImageBlock(block.value, block.width));
            else
                insertBlock(int(m_blocks.size()), newTextBlock(block.value));
        }
    }
    // A new article, or one stored without blocks, starts with one empty field so that there is
    // somewhere to type. Left blank, it is dropped again by collectBlocks.
    if (m_blocks.empty())
        insertBlock(0, newTextBlock(QString()));
    connect(this, &Page::busyChanged, this, [this](bool busy) { m_save->setBusy(busy); });
    // Must come after every widget it writes to has been created. Called from the constructor, it
    // runs this class's own version.
    retranslate();
}

// Without this loop the members, and with them the text controllers, would be destroyed first, and
// the fields would follow later as children in the QWidget destructor, still holding pointers to
// their controllers.
MaqolaQoshishScreen::~MaqolaQoshishScreen()
{
    // The fields go before their controllers.
    for (const std::unique_ptr<BlockEdit> &block : m_blocks)
        delete block->view();
}

void MaqolaQoshishScreen::retranslate()
{
    appBar()->setTitle(isEdit() ? QStringLiteral("Maqola yoki postni tahrirlash")
                                : QStringLiteral("Maqola yoki post qo'shish"));
    m_save->setText(tr2(this, QStringLiteral("Saqlash"), QStringLiteral("Save")));
    m_save->setAccessibleName(m_save->text());
    m_titleLabel->setText(QStringLiteral("Maqola yoki post nomi"));
    m_textLabel->setText(QStringLiteral("Maqola yoki post matni"));
    m_title->setPlaceholderText(QStringLiteral("Maqola yoki post sarlavhasi..."));
    m_title->setAccessibleName(QStringLiteral("Maqola yoki post nomi"));
}

// Creates the record and its field but does not place them; insertBlock does that. The controller
// belongs to the record, and the field works on it through a raw pointer.
std::unique_ptr<MaqolaQoshishScreen::BlockEdit> MaqolaQoshishScreen::newTextBlock(const QString &value)
{
    auto block = std::make_unique<BlockEdit>();
    block->key = m_nextKey++;
    block->type = kText;
    block->controller = std::make_unique<TextController>(value);
    ChemTextField::Options options;
    options.placeholder = QStringLiteral("Matn yozing...");
    options.minLines = kMinLines;
    options.fontSize = kMaqolaQoshishTextSize;
    options.lineHeight = kMaqolaQoshishLineHeight;
    block->field = new ChemTextField(block->controller.get(), options, m_blockColumn->parentWidget());
    block->field->setObjectName(QStringLiteral("textBlock"));
    // The key goes on the inner editor, because that is the widget that receives focus.
    // eventFilter reads it to find which block became active, and a key stays correct when blocks
    // move, where a stored index would not.
    block->field->editor()->setProperty("blockKey", block->key);
    block->field->editor()->installEventFilter(this);
    return block;
}

std::unique_ptr<MaqolaQoshishScreen::BlockEdit> MaqolaQoshishScreen::newImageBlock(const QString &value,
                                                                                   double width)
{
    auto block = std::make_unique<BlockEdit>();
    block->key = m_nextKey++;
    block->type = kImage;
    block->value = value;
    block->width = width;
    block->picture = new PictureBlock(value, width, m_blockColumn->parentWidget());
    BlockEdit *raw = block.get();
    // Writes each slider change into the record, from which blocks() reads it. The raw pointer
    // stays valid when the unique_ptr is moved into m_blocks, since the record itself does not
    // move.
    block->picture->onWidth = [raw](double share) { raw->width = share; };
    const int key = block->key;
    // The handler captures the key and looks up the index at the time of the click, as the block
    // may have shifted since it was created.
    connect(block->picture->deleteButton(), &QAbstractButton::clicked, this,
            [this, key] { removeBlock(key); });
    return block;
}

// Puts record and widget at the same index, which keeps m_blocks and the layout in step. An index
// out of range is clamped to the nearest end. m_active is left alone, so a caller that inserts at
// or before it must set it again, as addImage does.
void MaqolaQoshishScreen::insertBlock(int index, std::unique_ptr<BlockEdit> block)
{
    index = std::clamp(index, 0, int(m_blocks.size()));
    // Read before the record is moved away in the next step.
    QWidget *view = block->view();
    m_blocks.insert(m_blocks.begin() + index, std::move(block));
    m_blockColumn->insertWidget(index, view);
    // A child added to a parent that is already visible stays hidden until it is shown.
    view->show();
}

int MaqolaQoshishScreen::indexOfKey(int key) const
{
    for (int i = 0; i < int(m_blocks.size()); ++i)
        if (m_blocks[i]->key == key)
            return i;
    return -1;
}

// An unknown key is ignored, so a repeated click for a block that is already gone does nothing.
void MaqolaQoshishScreen::removeBlock(int key)
{
    const int index = indexOfKey(key);
    if (index < 0)
        return;
    std::unique_ptr<BlockEdit> block = std::move(m_blocks[index]);
    m_blocks.erase(m_blocks.begin() + index);
    if (QWidget *view = block->view()) {
        m_blockColumn->removeWidget(view);
        view->hide();
        // The call comes from a click on a button inside this widget, so deleting it at once would
        // destroy the sender during its own signal. It is hidden now and deleted once control is
        // back in the event loop.
        view->deleteLater();
    }
    // The active index keeps pointing at the same text block.
    if (m_active > index)
        --m_active;
}

// Remembers the text block that last gained focus. Losing focus does not reset it, so pressing the
// add-picture button still inserts after the field that was being edited. The event is passed on
// to the base class and not consumed here.
bool MaqolaQoshishScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const QVariant key = watched->property("blockKey");
        if (key.isValid()) {
            const int index = indexOfKey(key.toInt());
            if (index >= 0)
                m_active = index;
        }
    }
    return Page::eventFilter(watched, event);
}

// Reads text from the controllers and pictures from the records, in screen order. Text blocks get
// a width of 1.0.
QList<ArticleBlock> MaqolaQoshishScreen::blocks() const
{
    QList<ArticleBlock> out;
    for (const std::unique_ptr<BlockEdit> &block : m_blocks) {
        if (block->type == kImage)
            out.append({kImage, block->value, block->width});
        else
            out.append({kText, block->controller->text(), 1.0});
    }
    return out;
}

QList<ArticleBlock> MaqolaQoshishScreen::collectBlocks() const
{
    QList<ArticleBlock> out;
    for (const ArticleBlock &block : blocks()) {
        // Pictures are kept whatever the text is, so an article with one picture and no text still
        // passes the check in save.
        if (block.type == kText && isBlankText(block.value))
            continue;
        out.append(block);
    }
    return out;
}

// Tests in three stages: plain blanks, then a delta that readDelta understands, then raw JSON. For
// example, spaces and line breaks are blank, while a single formula counts as content even with no
// letters around it.
bool MaqolaQoshishScreen::isBlankText(const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return true;
    if (const std::optional<Delta> ops = readDelta(stored)) {
        for (const DeltaOp &op : *ops)
            if (op.isFormula() || !op.text.trimmed().isEmpty())
                return false;
        return true;
    }
    // The value is not empty after trimming and is no delta, so it is plain text with content.
    if (!isDeltaJson(stored))
        return false;
    // A delta of a shape the field does not write: blank only when every insert is blank text.
    const QJsonArray ops = QJsonDocument::fromJson(stored.toUtf8()).array();
    for (const QJsonValue &op : ops) {
        const QJsonValue insert = op.toObject().value(QStringLiteral("insert"));
        // An insert that is an object, such as an embed, or that is missing is no string and
        // counts as content, so an unfamiliar block is kept and not dropped on saving.
        if (!insert.isString() || !insert.toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

// With 3 blocks and block 1 active the result is 2; an active index of 5 is out of range and gives
// 3, the end. With no blocks and index 0 the result is 0.
int MaqolaQoshishScreen::insertionIndex(int blockCount, int activeIndex)
{
    if (activeIndex >= 0 && activeIndex <= blockCount - 1)
        return activeIndex + 1;
    return blockCount;
}

// Null for an index out of range as well as for a picture block, whose field is not set.
ChemTextField *MaqolaQoshishScreen::textField(int index) const
{
    return index >= 0 && index < int(m_blocks.size()) ? m_blocks[index]->field.data() : nullptr;
}

QSlider *MaqolaQoshishScreen::widthSlider(int index) const
{
    if (index < 0 || index >= int(m_blocks.size()) || !m_blocks[index]->picture)
        return nullptr;
    return m_blocks[index]->picture->slider();
}

QAbstractButton *MaqolaQoshishScreen::deleteButton(int index) const
{
    if (index < 0 || index >= int(m_blocks.size()) || !m_blocks[index]->picture)
        return nullptr;
    return m_blocks[index]->picture->deleteButton();
}

// Also null for an index out of range and for a text block, so a null image by itself does not
// mean that decoding failed; showsBroken tells that.
QImage MaqolaQoshishScreen::picture(int index) const
{
    if (index < 0 || index >= int(m_blocks.size()) || !m_blocks[index]->picture)
        return {};
    return m_blocks[index]->picture->image();
}

bool MaqolaQoshishScreen::showsBroken(int index) const
{
    if (index < 0 || index >= int(m_blocks.size()) || !m_blocks[index]->picture)
        return false;
    return m_blocks[index]->picture->broken();
}

void MaqolaQoshishScreen::showMessage(const QString &text, bool error)
{
    showSnackBar(this, text, error ? AppAccent::red : AppAccent::green);
}

// Runs three waits in a row: source, file, re-encoding. A dismissal, an empty result or an
// exception at any of them ends in nullopt, so the caller has one case to handle.
Task<std::optional<QString>> MaqolaQoshishScreen::pickImageBase64()
{
    QPointer<MaqolaQoshishScreen> self(this);
    // Any failure gives no picture and no message.
    try {
        Task<std::optional<ImageSource>> asking = askImageSource(QPointer<QWidget>(this));
        const std::optional<ImageSource> source = co_await std::move(asking);
        // The screen may have been destroyed during the wait, and the next step uses it as the
        // anchor for the picker.
        if (!source || !self)
            co_return std::nullopt;
        Task<std::optional<QString>> picking = ImagePicker::current().pick(QPointer<QWidget>(this), *source);
        const std::optional<QString> path = co_await std::move(picking);
        if (!path || !self)
            co_return std::nullopt;
        // From here on no member is used, so the screen is not checked again after the wait;
        // addImage does that before it inserts.
        Task<QByteArray> encoding = reencodeGalleryPictureOffThread(
            *path, kPictureQuality, QSize(kPictureEdge, kPictureEdge), kMaxPictureBytes);
        const QByteArray jpeg = co_await std::move(encoding);
        if (jpeg.isEmpty())
            co_return std::nullopt;
        co_return pictureBase64(jpeg);
    } catch (...) {
        co_return std::nullopt;
    }
}

Task<> MaqolaQoshishScreen::addImage()
{
    // One picture is picked at a time: a second click while the sheet, the picker or the encoding
    // is running returns at once.
    if (m_picking)
        co_return;
    m_picking = true;
    QPointer<MaqolaQoshishScreen> self(this);
    Task<std::optional<QString>> picking = pickImageBase64();
    const std::optional<QString> value = co_await std::move(picking);
    // Comes before the first member access after the wait, since the screen may no longer exist.
    if (!isStillShown(self))
        co_return;
    m_picking = false;
    if (!value)
        co_return;
    // The active index is read after the picking, so a focus change made meanwhile counts. With 3
    // blocks and block 0 active, the picture goes to 1, an empty text block to 2, and 2 becomes
    // active, so the next picture follows that text.
    const int at = insertionIndex(int(m_blocks.size()), m_active);
    insertBlock(at, newImageBlock(*value, 1.0));
    insertBlock(at + 1, newTextBlock(QString()));
    m_active = at + 1;
}

// Checks the input, then leaves the writing to persist, which runs from the sheet's callback.
// Dismissing the sheet therefore saves nothing and leaves the editor as it was.
Task<> MaqolaQoshishScreen::save()
{
    if (isBusy())
        co_return;
    if (m_title->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("Maqola yoki post nomini kiriting"), true);
        co_return;
    }
    // Taken before the sheet opens and copied into its callback, so persist stores the very blocks
    // that were checked here. The title is read again in persist.
    const QList<ArticleBlock> collected = collectBlocks();
    if (collected.isEmpty()) {
        showMessage(QStringLiteral("Maqola yoki post matnini yozing"), true);
        co_return;
    }
    QPointer<MaqolaQoshishScreen> self(this);
    // The callback must close the sheet but is needed to construct it. This shared holder is
    // captured empty and filled right after construction, before exec, when a choice can first be
    // made.
    auto held = std::make_shared<QPointer<SaveTuriSheet>>();
    auto *sheet =
        new SaveTuriSheet(this, [self, held, collected](const QString &status, std::optional<QDate> day) {
            if (*held)
                (*held)->close();
            // The editor may have gone while the sheet was open. The sheet is closed either way,
            // and the saving starts only for a screen that is still shown.
            if (isStillShown(self))
                self->persist(status, day, collected);
        });
    *held = sheet;
    co_await sheet->exec();
}

// Parameters are taken by value because the coroutine runs on after the callback that started it
// has returned and the callback's references have ended.
Task<> MaqolaQoshishScreen::persist(QString status, std::optional<QDate> day, QList<ArticleBlock> blocks)
{
    // A hold that is not granted means the screen is already busy, and the call ends before
    // anything is written. While it is held, save refuses to start as well.
    BusyHold hold = holdBusy(WhileBusy::MayLeave);
    if (!hold)
        co_return;
    ArticleState *store = bound<ArticleState>();
    if (!store)
        co_return;
    QPointer<MaqolaQoshishScreen> self(this);
    const QString title = m_title->text().trimmed();
    std::optional<DateTime> scheduledAt;
    // Only year, month and day are passed, so the time the user spent choosing has no effect on
    // the scheduled time.
    if (day)
        scheduledAt = DateTime::local(day->year(), day->month(), day->day());
    // An ordinary lambda that returns the store's own task, so that editing and adding share one
    // wait and one error path below. It captures by reference, which holds because the captured
    // locals live in this coroutine's frame until the wait is over.
    auto start = [&]() -> Task<std::optional<QString>> {
        if (article) {
            // True when a scheduled article is saved as draft, published or archived: no day is
            // given, and the copy is told to drop the earlier date. When a day was picked it is
            // false and the new date is passed.
            const bool clear = !scheduledAt && status != QLatin1String("scheduled");
            return store->updateArticle(article->copyWith({.title = title,
                                                           .status = status,
                                                           .blocks = blocks,
                                                           .scheduledAt = scheduledAt,
                                                           .clearScheduledAt = clear}));
        }
        // A new article gets its id and creation time at this point, not when the screen opens,
        // and takes the subject selected now. Without a bound SubjectState the subject keeps its
        // default.
        Article created;
        created.id = Article::newId();
        created.title = title;
        created.status = status;
        created.blocks = blocks;
        created.createdAt = DateTime::now();
        created.scheduledAt = scheduledAt;
        if (const SubjectState *subject = bound<SubjectState>())
            created.subject = subject->selected();
        return store->addArticle(std::move(created));
    };
    Task<std::optional<QString>> saving = start();
    const std::optional<QString> error = co_await std::move(saving);
    // Closed by its back arrow meanwhile: nothing on screen changes and no route is popped.
    if (!isStillShown(self))
        co_return;
    // Ends the busy state before the result is shown. After an error the screen stays open with
    // its blocks untouched, so the user can press save again.
    hold.release();
    if (error) {
        showMessage(*error, true);
        co_return;
    }
    showMessage(QStringLiteral("Maqola yoki post saqlandi ✅"), false);
    // Reached on success alone; without a navigator the message is shown and the screen stays.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popToFirst();
}
