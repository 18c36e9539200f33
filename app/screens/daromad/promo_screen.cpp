/*
 * Builds the screen of promo codes: a gradient band with three counts and two tab pills, above two
 * stacked pages that each show either an empty message or a grid of cards. Data flows one way:
 * refresh() reads the bound PromoState, splits its codes into active and history, and rebuilds the
 * counts, badges and cards from scratch. Cards keep no link to the store; they call back into the
 * screen with an id or a code text. A long press opens a sheet, and its choice is acted on once
 * the sheet has closed. The coroutines check that the screen is still shown before they touch it
 * after such a wait.
 */
#include "screens/daromad/promo_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/daromad/sales_cards.h"
#include "screens/shared/screen_presence.h"
#include "state/promo_state.h"
#include "theme/promo_colors.h"
#include "utils/day_text.h"
#include "widgets/bottom_sheet.h"
#include "widgets/card_controls.h"
#include "widgets/dialogs.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"
#include "widgets/gradient_band.h"
#include "widgets/long_press.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Glyphs of the icon font that only this screen draws.
constexpr AppIcon kTagIcon{0xe54e};
constexpr AppIcon kPercentIcon{0xeb58};
constexpr AppIcon kHistoryIcon{0xe889};

constexpr int kPromoBandRadius = 24;
constexpr QMargins kPromoBandPadding{16, 14, 16, 12};
constexpr double kPromoTitleSize = 22;
constexpr double kPromoSubtitleSize = 13;
constexpr int kPromoBackIcon = 22;
constexpr int kPromoChipGap = 8;
constexpr QMargins kStatPadding{12, 6, 12, 6};
constexpr int kStatRadius = 12;
// Opacities run from 0 to 1 and are applied to the chip's own colour, so the border is twice as
// strong as the fill it surrounds.
constexpr double kStatFill = 0.15;
constexpr double kStatBorder = 0.30;
constexpr double kStatNumberSize = 16;
constexpr double kStatLabelSize = 12;
constexpr int kPromoTabHeight = 40;
constexpr double kPromoTabLabelSize = 14;
constexpr int kTabPaddingX = 18;
constexpr int kPromoBadgeSize = 20;
constexpr double kPromoBadgeTextSize = 11;
constexpr int kPromoTabGap = 8;

// Used both by the card grids and in the band's content width. Changing the left or right value
// moves the two together, which keeps the header in line with the cards.
constexpr QMargins kPromoListMargins{16, 12, 16, 24};
constexpr int kPromoGridGap = 12;
constexpr int kPromoListGap = 10;

constexpr int kPromoCodeRadius = 10;
constexpr QMargins kCodePadding{12, 5, 12, 5};
constexpr double kPromoCodeSize = 15;
constexpr double kPromoCodeSpacing = 1.5;
constexpr int kPromoCopyIcon = 20;
constexpr int kPromoInfoRadius = 8;
constexpr double kInfoFill = 0.08;
constexpr int kPromoInfoIcon = 14;
constexpr double kInfoTextSize = 12;
constexpr double kPromoSmallSize = 12;
constexpr int kSmallIcon = 16;
constexpr int kUsageRadius = 10;
// Limits only the rows drawn on a card; the use count above them is still taken from the full
// list.
constexpr int kUsagesShown = 3;

constexpr int kIconBox = 40;
constexpr int kIconBoxRadius = 12;
constexpr double kIconBoxTint = 0.10;
constexpr int kIconBoxIcon = 22;
constexpr int kSheetRowHeight = 56;
constexpr double kSheetLabelSize = 15;
constexpr int kPromoDialogRadius = 20;
constexpr double kDialogTitleSize = 18;
constexpr double kDialogTextSize = 14;

struct StatusLook {
    QString label;
    QColor color;
};

// Matches the status text exactly, case included. An unknown status is not hidden: "paused" would
// give the label "paused" in violet. The card takes both its border and its status chip from here,
// so the two colours agree.
StatusLook statusLook(const QString &status)
{
    if (status == QLatin1String("active"))
        return {QStringLiteral("Faol"), AppAccent::green};
    if (status == QLatin1String("used"))
        return {QStringLiteral("Ishlatilgan"), AppAccent::amber};
    if (status == QLatin1String("expired"))
        return {QStringLiteral("Tugagan"), PromoColors::expired};
    if (status == QLatin1String("cancelled"))
        return {QStringLiteral("Bekor qilindi"), AppAccent::red};
    return {status, AppAccent::violet};
}

// A rounded square tinted with a colour behind an icon in that colour.
class IconBox : public QWidget {
public:
    IconBox(AppIcon icon, const QColor &color, QWidget *parent = nullptr)
        : QWidget(parent), m_icon(icon), m_color(color)
    {
        setFixedSize(kIconBox, kIconBox);
        // Mouse events pass through to the widget below, so in a SheetAction a press on the icon
        // counts as a press on the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_color, kIconBoxTint));
        painter.drawRoundedRect(QRectF(rect()), kIconBoxRadius, kIconBoxRadius);
        // Centres the icon in the box: (40 - 22) / 2 = 9 pixels are cut from each side, which
        // leaves a 22 pixel square.
        const double inset = (kIconBox - kIconBoxIcon) / 2.0;
        paintIcon(painter, m_icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_color, true);
    }

private:
    AppIcon m_icon;
    QColor m_color;
};

// A header chip: the number in bold white and its label, on a faint fill of the colour.
class StatChip : public QWidget {
public:
    StatChip(const QString &label, const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kStatPadding);
        row->setSpacing(6);
        m_number = makeLabel(QStringLiteral("0"), kStatNumberSize, 700, TextTone::White, this);
        m_number->setObjectName(QStringLiteral("statNumber"));
        row->addWidget(m_number);
        m_label = makeLabel(label, kStatLabelSize, 500, TextTone::White, this);
        row->addWidget(m_label);
        // Keeps the chip at the size its two labels need; the stretch after the chips takes the
        // spare width of the row.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The number is stored as well as shown, so count() need not parse the label. The accessible
    // name joins both parts, for example "3 Faol", because the two labels are separate widgets on
    // screen.
    void setCount(int count)
    {
        m_count = count;
        m_number->setText(QString::number(count));
        setAccessibleName(QString::number(count) + QLatin1Char(' ') + m_label->text());
    }
    int count() const { return m_count; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(m_color, kStatBorder), 1));
        painter.setBrush(AppAccent::withOpacity(m_color, kStatFill));
        // A 1 pixel pen is centred on its path, so the path is moved in by half a pixel. In a chip
        // 100 wide it runs from 0.5 to 99.5 and the stroke covers 0 to 100; without this the outer
        // half of the border would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kStatRadius, kStatRadius);
    }

private:
    QColor m_color;
    QLabel *m_number = nullptr;
    QLabel *m_label = nullptr;
    int m_count = 0;
};

// A tab label drawn as a pill on the band, with an amber badge of its count above zero.
class TabPill : public QAbstractButton {
public:
    explicit TabPill(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kPromoTabHeight);
        // Set once here because sizeHint() and paintEvent() both measure the label with the
        // widget's font and must get the same width.
        setFont(AppFonts::poppins(kPromoTabLabelSize, 600));
    }
    void setLabel(const QString &label)
    {
        setText(label);
        updateName();
    }
    // The badge takes part in the width, so a change from 0 to 1 must make the layout ask for the
    // size again; a repaint alone would draw the badge outside the old bounds. The "badge"
    // property exposes the same number to code that sees only a plain widget.
    void setCount(int count)
    {
        m_count = count;
        setProperty("badge", count);
        updateName();
        updateGeometry();
        update();
    }
    // The selection is a flag of the pill itself, not the button's checked state. A click
    // therefore changes nothing until selectTab() sets the flag on both pills.
    void setSelected(bool selected)
    {
        m_selected = selected;
        setProperty("selected", selected);
        update();
    }
    QSize sizeHint() const override
    {
        // Must mirror the positions used in paintEvent(). A label 80 wide gives 80 + 2 * 18 = 116;
        // with a badge 20 wide it gives 116 + 6 + 20 = 142.
        int width = fontMetrics().horizontalAdvance(text()) + 2 * kTabPaddingX;
        if (m_count > 0)
            width += 6 + badgeWidth();
        return QSize(width, kPromoTabHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Only the selected pill gets a fill and border; the other one is just its label in a
        // fainter white on the band.
        if (m_selected) {
            painter.setPen(QPen(AppAccent::withOpacity(AppAccent::white, BandWhite::kBorder), 1));
            painter.setBrush(AppAccent::withOpacity(AppAccent::white, BandWhite::kFill));
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
        painter.setFont(font());
        painter.setPen(AppAccent::withOpacity(AppAccent::white, m_selected ? 1.0 : BandWhite::kIdleLabel));
        const int textWidth = fontMetrics().horizontalAdvance(text());
        painter.drawText(QRect(kTabPaddingX, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
        // The same condition as in sizeHint(): no room was reserved for a badge at zero, so none
        // may be drawn.
        if (m_count <= 0)
            return;
        // The badge starts 6 pixels after the text. For a label 80 wide that is 18 + 80 + 6 = 104,
        // so a badge 20 wide ends at 124 and leaves the usual 18 pixels of a 142 pixel pill.
        const QRectF badge(kTabPaddingX + textWidth + 6, (height() - kPromoBadgeSize) / 2.0, badgeWidth(),
                           kPromoBadgeSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::amber);
        painter.drawRoundedRect(badge, kPromoBadgeSize / 2.0, kPromoBadgeSize / 2.0);
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(kPromoBadgeTextSize, 700));
        painter.drawText(badge, Qt::AlignCenter, QString::number(m_count));
    }

private:
    // One short digit gives a circle, longer numbers a wider pill. Text 8 wide needs 8 + 10 = 18
    // and is raised to 20; text 14 wide gives 24. The font must be the one paintEvent() draws the
    // number with.
    int badgeWidth() const
    {
        const QFontMetrics metrics(AppFonts::poppins(kPromoBadgeTextSize, 700));
        return std::max(kPromoBadgeSize, metrics.horizontalAdvance(QString::number(m_count)) + 10);
    }
    // Called from both setters because the name depends on the label and the count. With 4 codes
    // it reads "Tarix (4)", with none just "Tarix".
    void updateName()
    {
        setAccessibleName(m_count > 0
                              ? text() + QStringLiteral(" (") + QString::number(m_count) + QLatin1Char(')')
                              : text());
    }

    int m_count = 0;
    bool m_selected = false;
};

// A small chip of an icon and a label in one colour on a faint fill of it.
class InfoChip : public QWidget {
public:
    InfoChip(AppIcon icon, const QString &label, const QColor &color, QWidget *parent)
        : QWidget(parent), m_color(color)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 10, 4);
        row->setSpacing(4);
        auto *glyph = new IconView(icon, kPromoInfoIcon, TextTone::Primary, this);
        glyph->setColor(color);
        row->addWidget(glyph);
        m_label = makeLabel(label, kInfoTextSize, 600, TextTone::Primary, this);
        // Pins the label to the chip's colour, overriding the text tone it was created with, so
        // that it matches the icon.
        sales::setFixedColor(m_label, color);
        row->addWidget(m_label);
        // The chip may shrink below its preferred width but not grow past it, so its background
        // stays tight around the text.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    // Gives the card access to the label so that it can set an object name on it.
    QLabel *label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_color, kInfoFill));
        painter.drawRoundedRect(QRectF(rect()), kPromoInfoRadius, kPromoInfoRadius);
    }

private:
    QColor m_color;
    QLabel *m_label = nullptr;
};

// The code in a pill: on the brand gradient for an active code, on the soft accent otherwise.
class PromoCodePill : public TextLabel {
public:
    // The active look is fixed at construction. A change of status shows up because refresh()
    // builds new cards, not because the pill is updated.
    PromoCodePill(const QString &code, bool active, QWidget *parent) : TextLabel(parent), m_active(active)
    {
        // Shows the code exactly as written; with automatic detection, text that looks like markup
        // could be rendered as rich text.
        setTextFormat(Qt::PlainText);
        setText(code);
        QFont font = AppFonts::poppins(kPromoCodeSize, 800);
        // Adds a fixed number of pixels per character: a code of 8 characters becomes 8 * 1.5 = 12
        // pixels wider. The spacing is part of the font, so the label's size hint includes it.
        font.setLetterSpacing(QFont::AbsoluteSpacing, kPromoCodeSpacing);
        setFont(font);
        setContentsMargins(kCodePadding);
        setTextTone(this, active ? TextTone::White : TextTone::Secondary);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before the base class paints the text. Only one
            // painter may be active on a widget at a time, so the scope must stay.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            const QRectF box(rect());
            if (m_active)
                painter.setBrush(AppAccent::brandGradient(box));
            else
                painter.setBrush(appColors(this).accentSoft);
            painter.drawRoundedRect(box, kPromoCodeRadius, kPromoCodeRadius);
        }
        TextLabel::paintEvent(event);
    }

private:
    bool m_active;
};

// A box in the soft accent colour behind the first usages of a code.
class UsageBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).accentSoft);
        painter.drawRoundedRect(QRectF(rect()), kUsageRadius, kUsageRadius);
    }
};

// One code: a card bordered in its status colour. A long press (a held button, a right click or
// the Menu key) opens its sheet; a plain click does nothing.
class PromoCodeCard : public QWidget {
public:
    // Copies what it needs into labels and keeps only the colour, so the code passed in may go
    // away afterwards. The card is created without a parent; CardGrid::setCards() takes it over.
    PromoCodeCard(const PromoCode &code, std::function<void()> onActions, std::function<void()> onCopy)
        : m_color(statusLook(code.status).color)
    {
        setObjectName(QStringLiteral("promoCard"));
        setProperty("codeId", code.id);
        // The card needs the keyboard focus to receive the Menu key. paintEvent() shows that focus
        // with a thicker border.
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(code.code);
        setAccessibleDescription(QStringLiteral("Amallar: uzoq bosing yoki Menu tugmasi"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(8);

        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        auto *pill = new PromoCodePill(code.code, code.isActive(), this);
        pill->setObjectName(QStringLiteral("promoCode"));
        top->addWidget(pill);
        auto *badge = new StatusChip(this);
        badge->setObjectName(QStringLiteral("promoStatus"));
        const StatusLook look = statusLook(code.status);
        badge->setStatus(look.label, look.color);
        top->addWidget(badge);
        top->addStretch();
        auto *copy = new IconButton(AppIcon::ContentCopy, kPromoCopyIcon, this);
        copy->setObjectName(QStringLiteral("promoCopy"));
        copy->setTone(TextTone::Accent);
        copy->setAccessibleName(QStringLiteral("Kodni nusxalash"));
        // The button has its own click handler, so copying works directly from the card without
        // opening the sheet.
        connect(copy, &QAbstractButton::clicked, this, [onCopy] { onCopy(); });
        top->addWidget(copy);
        column->addLayout(top);

        auto *chips = new QHBoxLayout;
        chips->setSpacing(8);
        auto *percent =
            new InfoChip(kPercentIcon, QString::number(code.discountPercent) + QStringLiteral("% chegirma"),
                         AppAccent::green, this);
        percent->label()->setObjectName(QStringLiteral("promoPercent"));
        chips->addWidget(percent);
        // Only the exact value "all" means everyone; any other target type is shown as a single
        // person. If such a code has no subscriber id, the chip falls back to a general text
        // instead of staying blank.
        const bool forAll = code.targetType == QLatin1String("all");
        auto *target =
            new InfoChip(forAll ? AppIcon::People : AppIcon::Person,
                         forAll ? QStringLiteral("Barcha")
                                : code.targetSubscriberId.value_or(QStringLiteral("Bitta o'quvchi")),
                         forAll ? AppAccent::violet : AppAccent::amber, this);
        target->label()->setObjectName(QStringLiteral("promoTarget"));
        chips->addWidget(target);
        chips->addStretch();
        column->addLayout(chips);

        QLabel *kinds = makeLabel(code.contentTypesLabel(), kPromoSmallSize, 400, TextTone::Secondary, this);
        kinds->setObjectName(QStringLiteral("promoKinds"));
        // Lets a long list of content types run onto further lines instead of widening the card.
        kinds->setWordWrap(true);
        column->addWidget(kinds);

        auto *uses = new QHBoxLayout;
        uses->setSpacing(6);
        uses->addWidget(new IconView(kHistoryIcon, kSmallIcon, TextTone::Hint, this));
        QLabel *count = makeLabel(QString::number(code.usages.size()) + QStringLiteral(" marta ishlatildi"),
                                  kPromoSmallSize, 500, TextTone::Secondary, this);
        count->setObjectName(QStringLiteral("promoUses"));
        uses->addWidget(count);
        uses->addStretch();
        QLabel *created =
            makeLabel(PromoScreen::fmtDate(code.createdAt), kPromoSmallSize, 400, TextTone::Hint, this);
        created->setObjectName(QStringLiteral("promoCreated"));
        uses->addWidget(created);
        column->addLayout(uses);

        // A code that was never used gets no box at all, so no empty tinted strip appears under
        // the count.
        if (!code.usages.isEmpty()) {
            auto *box = new UsageBox(this);
            box->setObjectName(QStringLiteral("promoUsages"));
            auto *lines = new QVBoxLayout(box);
            lines->setContentsMargins(10, 8, 10, 8);
            lines->setSpacing(4);
            // With 5 usages the loop stops at min(3, 5) = 3 rows, while the count above still says
            // 5; with 2 usages it makes 2. The type is spelled out because std::min needs both
            // arguments to have the same type. The rows follow the stored order, with no sorting
            // here.
            for (qsizetype i = 0; i < std::min<qsizetype>(kUsagesShown, code.usages.size()); ++i) {
                const PromoUsage &usage = code.usages.at(i);
                auto *line = new QHBoxLayout;
                line->setSpacing(6);
                line->addWidget(new IconView(AppIcon::Person, kSmallIcon, TextTone::Hint, box));
                QLabel *name = makeLabel(usage.userName, kPromoSmallSize, 500, TextTone::Primary, box);
                name->setObjectName(QStringLiteral("usageName"));
                // The stretch gives the name all spare width and so pushes the date to the right
                // edge, which lines the dates up from row to row.
                line->addWidget(name, 1);
                QLabel *when =
                    makeLabel(PromoScreen::fmtDate(usage.usedAt), kPromoSmallSize, 400, TextTone::Hint, box);
                when->setObjectName(QStringLiteral("usageDate"));
                line->addWidget(when);
                lines->addLayout(line);
            }
            column->addWidget(box);
        }

        // The card only reports the gesture. What the sheet offers is decided by the screen, which
        // looks the code up again by its id at that moment.
        auto *press = new LongPress(this);
        connect(press, &LongPress::triggered, this, [onActions] { onActions(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_color, hasFocus() ? 2 : 1));
        painter.setBrush(appColors(this).card);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), sales::BorderedCard::kRadius,
                                sales::BorderedCard::kRadius);
    }

private:
    QColor m_color;
};

// A row of the code's sheet: the icon in its tinted square and the label.
class SheetAction : public QAbstractButton {
public:
    SheetAction(AppIcon icon, const QString &label, const QColor &color, std::optional<QColor> textColor,
                QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves; paintEvent() relies on that
        // to show and remove the highlight.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kSheetRowHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(14);
        row->addWidget(new IconBox(icon, color, this));
        QLabel *text = makeLabel(label, kSheetLabelSize, 600, TextTone::Primary, this);
        // Without a text colour the label keeps its normal tone. The cancel and delete rows pass
        // one, so their text matches their icon.
        if (textColor)
            sales::setFixedColor(text, *textColor);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text, 1);
    }
    // A fixed hint, independent of the label's length, so all rows of the sheet ask for the same
    // size.
    QSize sizeHint() const override { return QSize(320, kSheetRowHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // An idle row paints no background of its own. Hover, press and keyboard focus share one
        // violet tint, which doubles from 0.06 to 0.12 while the row is held down.
        if (!underMouse() && !isDown() && !hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, isDown() ? 0.12 : 0.06));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// Returns a holder without a parent, so the caller must hand it on; here the stack that receives
// it becomes its owner. Adding the message to the layout makes it a child of the holder.
QWidget *centredEmpty(EmptyState *state)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->addStretch();
    column->addWidget(state, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return holder;
}

} // namespace

// Builds everything before showing data: refresh() and selectTab() write through the member arrays
// without null checks, so the arrays must be filled first.
PromoScreen::PromoScreen(QWidget *parent)
    : Page({.body = Body::Fill, .maxWidth = QWIDGETSIZE_MAX, .padding = QMargins()}, parent)
{
    setObjectName(QStringLiteral("PromoScreen"));
    // The band's content lines up with the cards under it.
    auto *band = new GradientBand(
        kPromoBandRadius, sales::CardGrid::kMaxWidth + kPromoListMargins.left() + kPromoListMargins.right(),
        this);
    band->setObjectName(QStringLiteral("promoHeader"));
    band->setPadding(kPromoBandPadding);
    band->column()->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *back = new IconButton(AppIcon::ArrowBack, kPromoBackIcon, band);
    back->setObjectName(QStringLiteral("promoBack"));
    back->setTone(TextTone::White);
    back->setAccessibleName(QStringLiteral("Orqaga"));
    connect(back, &QAbstractButton::clicked, this, &Page::goBack);
    top->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = makeLabel(QStringLiteral("Promo kodlar"), kPromoTitleSize, 700, TextTone::White, band);
    m_title->setObjectName(QStringLiteral("promoTitle"));
    titles->addWidget(m_title);
    titles->addWidget(
        makeLabel(QStringLiteral("Chegirma kodlari"), kPromoSubtitleSize, 400, TextTone::White, band));
    top->addLayout(titles, 1);
    auto *newCode = new ChipButton(AppIcon::Add, band);
    newCode->setObjectName(QStringLiteral("promoNewCode"));
    connect(newCode, &QAbstractButton::clicked, this, [this] { showComingSoon(); });
    m_newCode = newCode;
    top->addWidget(newCode, 0, Qt::AlignVCenter);
    band->column()->addLayout(top);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(kPromoChipGap);
    // The order is fixed: refresh() fills chip 0 with active, 1 with used and 2 with expired
    // codes, and chipCounts() returns them in the same order.
    const std::array<std::pair<const char *, QColor>, 3> stats{
        {{"Faol", AppAccent::green}, {"Ishlatilgan", AppAccent::amber}, {"Tugagan", AppAccent::white}}};
    for (std::size_t i = 0; i < stats.size(); ++i) {
        auto *chip = new StatChip(QString::fromLatin1(stats[i].first), stats[i].second, band);
        chip->setObjectName(QStringLiteral("promoStat_%1").arg(i));
        chips->addWidget(chip);
        m_chips[i] = chip;
    }
    chips->addStretch();
    band->column()->addLayout(chips);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(kPromoTabGap);
    for (std::size_t i = 0; i < m_tabButtons.size(); ++i) {
        auto *pill = new TabPill(band);
        pill->setObjectName(QStringLiteral("promoTab_%1").arg(i));
        // The index is captured by value, since the loop variable is gone by the time a click
        // arrives.
        connect(pill, &QAbstractButton::clicked, this, [this, i] { selectTab(int(i)); });
        tabs->addWidget(pill);
        m_tabButtons[i] = pill;
    }
    tabs->addStretch();
    band->column()->addLayout(tabs);
    setHeader(band);

    m_views = new QStackedWidget(this);
    // Page i belongs to tab i: 0 holds the active codes, 1 the history. refresh() and selectTab()
    // depend on this pairing.
    for (std::size_t i = 0; i < 2; ++i) {
        auto *state = new QStackedWidget;
        auto *empty = new EmptyState(kTagIcon);
        empty->setObjectName(QStringLiteral("promoEmpty"));
        empty->setColor(AppAccent::violet);
        if (i == 0) {
            empty->setTitle(QStringLiteral("Faol promo kod yo'q"));
            empty->setLine(QStringLiteral("Promo kod yaratish tez orada ishga tushadi"));
        } else {
            empty->setTitle(QStringLiteral("Tarix bo'sh"));
            empty->setLine(QStringLiteral("Ishlatilgan yoki tugagan kodlar bu yerda"));
        }
        // The message must be added before the grid: refresh() picks page 0 for an empty list and
        // page 1 for a list with cards.
        state->addWidget(centredEmpty(empty));
        auto *grid =
            new sales::CardGrid({kCellWidth, kPromoListMargins, kPromoGridGap, kPromoGridGap, kPromoListGap});
        grid->setObjectName(QStringLiteral("promoGrid"));
        state->addWidget(grid);
        m_views->addWidget(state);
        m_states[i] = state;
        m_grids[i] = grid;
        m_empty[i] = empty;
    }
    column()->addWidget(m_views, 1);

    // The labels go in first, so the pills have their text when the counts arrive. refresh() is
    // then called directly, which leaves the screen filled before it is handed to the store
    // binding.
    retranslate();
    selectTab(0);
    refresh();
    bindStore<PromoState>(&PromoScreen::refresh);
}

// Sets the texts that are assigned again after construction. It needs the button and both pills to
// exist, so it may run only after the band is built.
void PromoScreen::retranslate()
{
    m_newCode->setText(tr2(this, QStringLiteral("Yangi kod"), QStringLiteral("New code")));
    // Read back from the button so that the spoken name and the visible text stay the same in
    // either language.
    m_newCode->setAccessibleName(m_newCode->text());
    m_newCode->updateGeometry();
    // The members hold the base type because TabPill is private to this source file. The cast is
    // valid as the constructor puts only pills in this array. setLabel() keeps the count, so a
    // badge survives the change.
    static_cast<TabPill *>(m_tabButtons[0])->setLabel(QStringLiteral("Faol kodlar"));
    static_cast<TabPill *>(m_tabButtons[1])->setLabel(QStringLiteral("Tarix"));
}

// Moves the pills and the visible page together. An index out of range is pulled in rather than
// rejected: -1 selects tab 0 and 5 selects tab 1. Both pages are already filled by refresh(), so
// nothing is loaded here.
void PromoScreen::selectTab(int index)
{
    m_tab = std::clamp(index, 0, 1);
    for (std::size_t i = 0; i < m_tabButtons.size(); ++i)
        static_cast<TabPill *>(m_tabButtons[i])->setSelected(int(i) == m_tab);
    m_views->setCurrentIndex(m_tab);
}

// Reads the numbers back from the chips, so it reports what is on screen after the last refresh,
// not the store's present state.
QList<int> PromoScreen::chipCounts() const
{
    QList<int> counts;
    for (QWidget *chip : m_chips)
        counts << static_cast<StatChip *>(chip)->count();
    return counts;
}

// Returns the ids in card order as of the last refresh(). The tab index is clamped as in
// selectTab(), which keeps the array access in range.
QStringList PromoScreen::listedIds(int tab) const
{
    return m_listed[std::size_t(std::clamp(tab, 0, 1))];
}

// Joins day, month and full year with dots, for example "25.12.2024".
QString PromoScreen::fmtDate(const DateTime &value)
{
    return twoDigits(value.day()) + QLatin1Char('.') + twoDigits(value.month()) + QLatin1Char('.') +
           QString::number(value.year());
}

// Rebuilds the whole content from the store. Without a store it still runs and leaves zero counts
// and both empty messages. Everything is replaced on each call, so no other code should hold on to
// a card.
void PromoScreen::refresh()
{
    const PromoState *store = bound<PromoState>();
    const QList<PromoCode> all = store ? store->items() : QList<PromoCode>();
    QList<PromoCode> active;
    QList<PromoCode> history;
    for (const PromoCode &code : all) {
        // Cancelled codes appear in neither tab. Of four codes with the statuses active, used,
        // expired and cancelled, the first goes to the active tab, the next two to the history,
        // and the last is left out of the badges too.
        if (code.status == QLatin1String("cancelled"))
            continue;
        (code.isActive() ? active : history) << code;
    }
    // The chips use the store's own lists, while the tab badges count the lists split above. The
    // history badge can therefore differ from the sum of the used and expired chips, for instance
    // when a code has an unknown status.
    static_cast<StatChip *>(m_chips[0])->setCount(store ? int(store->activeItems().size()) : 0);
    static_cast<StatChip *>(m_chips[1])->setCount(store ? int(store->usedItems().size()) : 0);
    static_cast<StatChip *>(m_chips[2])->setCount(store ? int(store->expiredItems().size()) : 0);
    // Points at the two local lists instead of copying them. The order must match the tabs: active
    // first, then history.
    const std::array<const QList<PromoCode> *, 2> lists{&active, &history};
    for (std::size_t i = 0; i < lists.size(); ++i) {
        static_cast<TabPill *>(m_tabButtons[i])->setCount(int(lists[i]->size()));
        QList<QWidget *> cards;
        QStringList ids;
        for (const PromoCode &code : *lists[i]) {
            ids << code.id;
            // Both callbacks own copies of the id and the text, because the lists they come from
            // end with this function while the cards live on.
            cards << new PromoCodeCard(
                code, [this, id = code.id] { showCodeActions(id); },
                [this, text = code.code] { copyCode(text); });
        }
        m_listed[i] = ids;
        // Hands the new cards over to the grid, which also disposes of the previous ones.
        m_grids[i]->setCards(cards);
        m_states[i]->setCurrentIndex(cards.isEmpty() ? 0 : 1);
    }
}

// Shared by the card's copy button and the sheet's copy row, so both give the same confirmation.
void PromoScreen::copyCode(const QString &code)
{
    QGuiApplication::clipboard()->setText(code);
    showSnackBar(this, code + QStringLiteral(" nusxalandi!"), AppAccent::green, 2000);
}

// Opens the sheet for one code and runs the chosen action after it closes. The id is taken by
// value: it lives in the coroutine and stays valid even if a refresh deletes the card that started
// it.
Task<> PromoScreen::showCodeActions(QString id)
{
    QPointer<PromoScreen> self(this);
    const PromoState *store = bound<PromoState>();
    if (!store)
        co_return;
    // A copy, not a pointer into the store, since the store's list may change while the sheet is
    // open. The search does not stop at the first hit, so with duplicate ids the last one wins.
    std::optional<PromoCode> code;
    for (const PromoCode &item : store->items())
        if (item.id == id)
            code = item;
    // The code may have gone between the drawing of the card and the long press; then no sheet
    // opens.
    if (!code)
        co_return;
    auto *sheet = new BottomSheet(this, QString());
    sheet->setObjectName(QStringLiteral("promoActions"));
    sheet->title()->hide();
    enum class Choice { None, Copy, Cancel, Delete };
    // Shared between the row handlers and this coroutine, so the answer outlives the sheet. It
    // stays None if the sheet is closed without a choice.
    auto chosen = std::make_shared<Choice>(Choice::None);
    const auto add = [sheet, chosen](const char *name, SheetAction *row, Choice choice) {
        row->setObjectName(QString::fromLatin1(name));
        sheet->addRow(row);
        QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet, chosen, choice] {
            *chosen = choice;
            // The choice is stored before closing, because closing ends the wait below and the
            // switch then reads it. The action itself runs only after that, not inside the click
            // handler.
            sheet->close();
        });
    };
    add("promoActionCopy",
        new SheetAction(AppIcon::ContentCopy, QStringLiteral("Kodni nusxalash"), AppAccent::violet,
                        std::nullopt),
        Choice::Copy);
    // Only an active code can be cancelled, so a used or expired one gets just the copy and delete
    // rows.
    if (code->isActive())
        add("promoActionCancel",
            new SheetAction(AppIcon::Cancel,
                            tr2(this, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
                            AppAccent::amber, AppAccent::amber),
            Choice::Cancel);
    add("promoActionDelete",
        new SheetAction(AppIcon::Delete, tr2(this, QStringLiteral("O'chirish"), QStringLiteral("Delete")),
                        AppAccent::red, AppAccent::red),
        Choice::Delete);
    co_await sheet->exec();
    // The screen may have been left or destroyed during the wait. The QPointer becomes null on
    // destruction, so it is tested before any member is used.
    if (!isStillShown(self))
        co_return;
    switch (*chosen) {
    case Choice::Copy:
        copyCode(code->code);
        break;
    case Choice::Cancel:
        co_await runCancel(id);
        break;
    case Choice::Delete:
        co_await runDelete(id);
        break;
    case Choice::None:
        break;
    }
}

// Asks the store to cancel the code and waits for the answer. It does not touch the cards itself;
// they change only through refresh().
Task<> PromoScreen::runCancel(QString id)
{
    QPointer<PromoScreen> self(this);
    PromoState *store = bound<PromoState>();
    if (!store)
        co_return;
    // An empty result means success, a value is the error text. Success shows no message here.
    const std::optional<QString> error = co_await store->cancel(id);
    if (!isStillShown(self))
        co_return;
    if (error)
        showSnackBar(this, QStringLiteral("Xato: ") + *error, SnackKind::Error, kErrorSnackMs);
    // Sent after success and after failure alike, so a listener learns that the action has ended,
    // not how. It is not sent when there is no store or the screen has gone during the wait.
    emit actionFinished();
}

// Follows the same steps as runCancel(), including the check after the wait and the signal at the
// end, so a change to that pattern belongs in both.
Task<> PromoScreen::runDelete(QString id)
{
    QPointer<PromoScreen> self(this);
    PromoState *store = bound<PromoState>();
    if (!store)
        co_return;
    const std::optional<QString> error = co_await store->delete_(id);
    if (!isStillShown(self))
        co_return;
    if (error)
        showSnackBar(this, QStringLiteral("Xato: ") + *error, SnackKind::Error, kErrorSnackMs);
    emit actionFinished();
}

// Tells the user that creating codes is not available yet; it neither reads nor changes the store.
// Nothing after the wait uses the screen, so no check is needed there.
Task<> PromoScreen::showComingSoon()
{
    ModalLayer *layer = newDialogLayer(this);
    layer->setObjectName(QStringLiteral("promoComingSoon"));
    layer->setCardRadius(kPromoDialogRadius);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new IconBox(AppIcon::RocketLaunch, AppAccent::amber, layer->card()));
    QLabel *title = makeLabel(tr2(this, QStringLiteral("Tez orada"), QStringLiteral("Soon")),
                              kDialogTitleSize, 700, TextTone::Primary, layer->card());
    title->setObjectName(QStringLiteral("dialogTitle"));
    head->addWidget(title, 1);
    layer->cardLayout()->addLayout(head);
    QLabel *text = makeLabel(
        QStringLiteral("Promo kod yaratish funksiyasi tez orada ishga tushadi. Payme, Click, Uzum Bank va "
                       "Paynet to'lov tizimlari ulanganidan so'ng bu bo'lim faollashtiriladi."),
        kDialogTextSize, 400, TextTone::Secondary, layer->card());
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    layer->cardLayout()->addWidget(text);
    auto *ok = new GradientButton(layer->card());
    ok->setObjectName(QStringLiteral("dialogOk"));
    ok->setText(tr2(this, QStringLiteral("Tushunarli"), QStringLiteral("Understood")));
    ok->setAccessibleName(ok->text());
    // Closing the layer ends the wait at the bottom. The layer is also the context of the
    // connection, so the handler is dropped together with it.
    connect(ok, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    layer->cardLayout()->addWidget(ok);
    co_await layer->exec();
}
