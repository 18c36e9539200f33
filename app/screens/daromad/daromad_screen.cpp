/*
 * Builds the income tab and keeps it filled from two separate sources. Statistics held by
 * DaromadState pass through refresh() into the income rows, while loadSales() fetches the sales
 * history into m_sales, from which rebuildSales() makes the best-seller and recent-sale cards and
 * refresh() feeds the 30-day chart. Choosing a period or reloading goes through the store and
 * leaves m_sales alone. The constructor creates all rows, grids and the chart before it first
 * calls these methods, because they write to those widgets without null checks.
 */
#include "screens/daromad/daromad_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/daromad/income_chart.h"
#include "screens/daromad/income_figures.h"
#include "screens/daromad/sotuv_bolimi_screen.h"
#include "screens/home/home_clock.h"
#include "services/api_service.h"
#include "state/daromad_state.h"
#include "state/row_reader.h"
#include "theme/animation.h"
#include "theme/income_colors.h"
#include "utils/responsive.h"
#include "widgets/card_controls.h"
#include "widgets/card_grid.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/transform_effect.h"

#include "async/awaiters.h"
#include "async/task.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kDaromadBannerRadius = 20;
constexpr QMargins kBannerPadding{22, 20, 14, 20};
constexpr double kBannerTitleSize = 24;
constexpr double kBannerSubtitleSize = 13;
constexpr int kDaromadRefreshIcon = 22;

constexpr int kSectionRadius = 18;
constexpr int kSectionTile = 44;
constexpr int kSectionIcon = 24;
constexpr double kDaromadSectionTitleSize = 16;
constexpr double kSectionLineSize = 12;
constexpr double kSectionTileFill = 0.22;
constexpr double kSectionHoverDarken = 0.08;

constexpr double kHeaderSize = 16;

constexpr int kDaromadChipHeight = 38;
constexpr int kDaromadChipPaddingX = 18;
// Half of the 38 px chip height, which makes the chip's ends full half circles. Change the two
// together.
constexpr int kDaromadChipRadius = 19;
constexpr double kChipTextSize = 13;
constexpr double kDaromadChipTint = 0.10;
constexpr int kDaromadChipGap = 8;
constexpr double kDaromadChipLift = 6;
constexpr double kChipGrow = 0.05;
constexpr int kChipHoverMs = 260;
constexpr int kChipSelectMs = 200;
// Room above, below and beside a chip for it lifted and grown.
constexpr int kChipRoom = 8;
// Growth is 5% about the centre, so 2.5% of the width on each side: a 120 px chip needs 3 px and
// fits in these 4. Vertically, a 6 px lift plus 0.95 px of growth fits in kChipRoom, with about 1
// px left for the hover curve's overshoot.
constexpr int kChipRoomX = 4;

constexpr int kRowPaddingY = 12;
constexpr double kRowEmojiSize = 18;
constexpr double kRowLabelSize = 14;
constexpr double kRowAmountSize = 14;
constexpr int kDaromadBarHeight = 6;
constexpr int kDaromadRowGap = 8;

constexpr int kDaromadRankSize = 34;
constexpr double kRankTint = 0.22;
constexpr double kRankTextSize = 13;
constexpr double kOtherRankOpacity = 0.5;
constexpr double kCardEmojiSize = 22;
constexpr int kDaromadEmojiBox = 44;
constexpr int kEmojiBoxRadius = 12;
constexpr double kEmojiBoxTint = 0.12;
constexpr double kDaromadCardTitleSize = 14;
constexpr double kCardLineSize = 12;
constexpr double kCardAmountSize = 14;
constexpr int kCardInnerGap = 12;

constexpr int kDaromadEmptyIcon = 40;
constexpr int kDaromadSpinner = 28;

// A label for data from outside: always plain text.
QLabel *daromadPlainLabel(QWidget *parent, TextStyleName style)
{
    return makeLabel(QString(), style, parent);
}

QLabel *daromadPlainLabel(QWidget *parent, double size, int weight, TextTone tone)
{
    return makeLabel(QString(), size, weight, tone, parent);
}

// A label's text in a fixed colour whatever palette comes down the tree.
void daromadSetFixedColor(QLabel *label, const QColor &color)
{
    // A default-constructed palette with one role set overrides only that role. The label goes on
    // inheriting its other colours from its parents.
    QPalette fixed;
    fixed.setColor(QPalette::WindowText, color);
    label->setPalette(fixed);
    // The label may have been given another foreground role by its text tone, so it is pointed
    // back at the role that was just coloured.
    label->setForegroundRole(QPalette::WindowText);
}

// One line of plain text that ends in an ellipsis when the room is short.
class DaromadElidedLabel : public TextLabel {
public:
    explicit DaromadElidedLabel(QWidget *parent) : TextLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        // With an Ignored width the layout disregards how long the text is, so a long title cannot
        // push the amount beside it out of the card.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // The width may shrink to nothing, but the height still comes from the font, so the line keeps
    // its place in the column.
    QSize minimumSizeHint() const override { return QSize(0, TextLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        // QLabel does not elide by itself, so the text is drawn here, cut to the current width at
        // each paint. text() keeps the full string, and widening the label brings the hidden part
        // back.
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// The tab's title band on the brand gradient.
class DaromadBanner : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
        painter.drawRoundedRect(QRectF(rect()), kDaromadBannerRadius, kDaromadBannerRadius);
    }
};

// The green card that leads to the sales section.
class SalesSectionCard : public QAbstractButton {
public:
    explicit SalesSectionCard(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("salesSectionButton"));
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the card when the pointer enters or leaves. paintEvent() picks its
        // shade from underMouse(), which would otherwise go stale until some other repaint.
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 14, 14);
        row->setSpacing(14);
        // Reserves room for the icon tile, which is no widget but is painted in paintEvent() at x
        // = 16, the same as the left margin. Margin, tile size and painted position have to change
        // together.
        row->addSpacing(kSectionTile);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = daromadPlainLabel(this, kDaromadSectionTitleSize, 700, TextTone::White);
        m_line = daromadPlainLabel(this, kSectionLineSize, 400, TextTone::White);
        texts->addWidget(m_title);
        texts->addWidget(m_line);
        row->addLayout(texts, 1);
        row->addWidget(new IconView(AppIcon::ChevronRight, kSectionIcon, TextTone::White, this));
        for (QLabel *label : {m_title, m_line})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The title is also stored as the button's own text and accessible name, since the visible
    // labels are separate child widgets that say nothing about the button to a screen reader.
    void setTexts(const QString &title, const QString &line)
    {
        setText(title);
        setAccessibleName(title);
        setAccessibleDescription(line);
        m_title->setText(title);
        m_line->setText(line);
    }
    // The 28 px are the 14 px margins above and below the tile, giving a height of 72. The
    // vertical size policy is Fixed, so this hint decides the card's height.
    QSize sizeHint() const override { return QSize(400, kSectionTile + 28); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A pressed card is darkened by 0.16, a hovered one by 0.08. The press is tested first
        // because the pointer is normally over the card then too.
        const double darken = isDown() ? 2 * kSectionHoverDarken : underMouse() ? kSectionHoverDarken : 0;
        painter.setBrush(mixColors(AppAccent::green, AppAccent::black, darken));
        painter.drawRoundedRect(QRectF(rect()), kSectionRadius, kSectionRadius);
        // Centred vertically: at the hinted height of 72 the tile starts at (72 - 44) / 2 = 14,
        // level with the layout's top margin.
        const QRectF tile(16, (height() - kSectionTile) / 2.0, kSectionTile, kSectionTile);
        painter.setBrush(AppAccent::withOpacity(AppAccent::white, kSectionTileFill));
        painter.drawRoundedRect(tile, 12, 12);
        // (44 - 24) / 2 leaves 10 px on each side of the icon.
        const double inset = (kSectionTile - kSectionIcon) / 2.0;
        paintIcon(painter, AppIcon::Sell, tile.adjusted(inset, inset, -inset, -inset), AppAccent::white,
                  true);
    }

private:
    QLabel *m_title = nullptr;
    QLabel *m_line = nullptr;
};

// One period chip: filled with the accent while selected; one that is not lifts and grows a
// little under the pointer.
class PeriodChip : public QAbstractButton {
public:
    PeriodChip(const QString &label, QWidget *parent) : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        // The chip does not toggle itself on a click. The screen decides which one is selected and
        // tells each chip through setSelected(), which keeps the choice exclusive.
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        // Two independent animations, one for the lift and one for the fill, each repainting the
        // chip as its value moves. The back-easing curve runs slightly past its target, so the
        // hover value can exceed 1 for a moment.
        m_hover = new AnimatedValue(0, kChipHoverMs, Curves::easeOutBack(), this, [this] { update(); });
        m_selection = new AnimatedValue(0, kChipSelectMs, Curves::easeOut(), this, [this] { update(); });
        setFixedHeight(kDaromadChipHeight + 2 * kChipRoom);
    }
    // Also settles the hover animation: a chip selected under the pointer sinks back, and one
    // deselected while the pointer is still on it rises, which is why m_hovered is remembered
    // apart from the animation.
    void setSelected(bool selected)
    {
        m_selected = selected;
        // Mirrors the state as a dynamic property, so it can be read from outside through QObject
        // without knowing this file-local class.
        setProperty("selected", selected);
        m_selection->animateTo(selected ? 1 : 0);
        m_hover->animateTo(m_hovered && !selected ? 1 : 0);
    }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override
    {
        // Measures with the same font that paintEvent() draws with. If the two differed, the label
        // could be cut off or sit in a chip of the wrong width.
        const QFontMetrics metrics(AppFonts::poppins(kChipTextSize, 600));
        return QSize(metrics.horizontalAdvance(text()) + 2 * kDaromadChipPaddingX + 2 * kChipRoomX,
                     kDaromadChipHeight + 2 * kChipRoom);
    }
    double lift() const { return m_hover->value() * kDaromadChipLift; }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_hovered = true;
        setProperty("hovered", true);
        // A selected chip stays flat under the pointer; m_hovered is still recorded, so
        // setSelected(false) can lift it later.
        m_hover->animateTo(m_selected ? 0 : 1);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hovered = false;
        setProperty("hovered", false);
        m_hover->animateTo(0);
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The visible chip is smaller than the widget. The margin around it is where the lifted
        // and grown shape is painted, since a widget cannot paint outside its own rectangle.
        const QRectF box = QRectF(rect()).adjusted(kChipRoomX, kChipRoom, -kChipRoomX, -kChipRoom);
        const double grow = 1 + kChipGrow * m_hover->value();
        // The three transforms scale the chip about its own centre and shift that centre up by
        // lift(). Scaling without moving the centre to the origin first would make the chip drift
        // right and down as it grows.
        painter.translate(box.center() - QPointF(0, lift()));
        painter.scale(grow, grow);
        painter.translate(-box.center());
        // Limits the mixing share to 0..1, so the colours below stay between their two end points.
        // The hover value is deliberately not limited, since its overshoot gives the lift its
        // spring.
        const double t = std::clamp(m_selection->value(), 0.0, 1.0);
        const QColor idle = mixColors(appColors(this).card, AppAccent::violet, kDaromadChipTint);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mixColors(idle, AppAccent::violet, t));
        painter.drawRoundedRect(box, kDaromadChipRadius, kDaromadChipRadius);
        // Text and fill cross over on the same value: violet on a pale tint at 0, white on violet
        // at 1, so the label stays readable once the chip is filled.
        painter.setPen(mixColors(AppAccent::violet, AppAccent::white, t));
        painter.setFont(AppFonts::poppins(kChipTextSize, 600));
        painter.drawText(box, Qt::AlignCenter, text());
    }

private:
    AnimatedValue *m_hover = nullptr;
    AnimatedValue *m_selection = nullptr;
    bool m_selected = false;
    bool m_hovered = false;
};

// The thin bar under an income row, filled to the row's share of the largest row.
class IncomeBar : public QWidget {
public:
    IncomeBar(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
    {
        setFixedHeight(kDaromadBarHeight);
    }
    // Takes a share, not an amount. Anything outside 0..1 is clamped, so a negative sum gives an
    // empty bar rather than a rectangle of negative width.
    void setFill(double fill)
    {
        m_fill = std::clamp(fill, 0.0, 1.0);
        setProperty("fill", m_fill);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const double radius = height() / 2.0;
        // The full-width track is painted first in a faint tint of the same colour, so a row
        // without income still shows where its bar runs.
        painter.setBrush(AppAccent::withOpacity(m_color, kDaromadChipTint));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        if (m_fill <= 0)
            return;
        painter.setBrush(m_color);
        // The filled part grows from the left: a fill of 0.25 on a 200 px bar covers 50 px.
        painter.drawRoundedRect(QRectF(0, 0, width() * m_fill, height()), radius, radius);
    }

private:
    QColor m_color;
    double m_fill = 0;
};

// A thin line between rows.
class DaromadDivider : public QWidget {
public:
    explicit DaromadDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is looked up at each paint rather than stored, so the line follows the
        // palette in force at that moment.
        painter.fillRect(rect(), appColors(this).divider);
    }
};

// The round rank of a best-selling content in its rank's colour.
class RankBadge : public QWidget {
public:
    RankBadge(int rank, QWidget *parent) : QWidget(parent), m_rank(rank)
    {
        setFixedSize(kDaromadRankSize, kDaromadRankSize);
    }

    // Ranks 1 to 3 get the medal colours and all others share a half-transparent violet. That
    // alpha is used again when the badge is filled.
    static QColor rankColor(int rank)
    {
        switch (rank) {
        case 1:
            return IncomeColors::gold;
        case 2:
            return IncomeColors::silver;
        case 3:
            return IncomeColors::bronze;
        default:
            return AppAccent::withOpacity(AppAccent::violet, kOtherRankOpacity);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = rankColor(m_rank);
        painter.setPen(QPen(color, 1.5));
        // Multiplying by the colour's own alpha keeps the fill weaker than the ring for every
        // rank: opaque gold would be filled at 0.22, the violet of rank 4 at 0.22 * 0.5 = 0.11.
        painter.setBrush(AppAccent::withOpacity(color, kRankTint * color.alphaF()));
        // The 1.5 px pen is centred on the outline and reaches 0.75 px beyond it; pulling the
        // circle in by 1 px keeps the ring from being clipped at the widget's edge.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        painter.setPen(appColors(this).textPrimary);
        painter.setFont(AppFonts::poppins(kRankTextSize, 700));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_rank));
    }

private:
    int m_rank;
};

// An emoji on a box tinted with the sale kind's colour.
class EmojiBox : public TextLabel {
public:
    EmojiBox(const QString &emoji, const QColor &tint, QWidget *parent)
        : TextLabel(emoji, parent), m_tint(tint)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setFont(AppFonts::poppins(kCardEmojiSize));
        setFixedSize(kDaromadEmojiBox, kDaromadEmojiBox);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before the base class paints the emoji. Two
            // painters may not be active on one widget at the same time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::withOpacity(m_tint, kEmojiBoxTint));
            painter.drawRoundedRect(QRectF(rect()), kEmojiBoxRadius, kEmojiBoxRadius);
        }
        TextLabel::paintEvent(event);
    }

private:
    QColor m_tint;
};

// A content type that was not recognised arrives as an empty optional and gets the accent violet
// in place of a kind's colour.
QColor tintOf(std::optional<int> type)
{
    return type ? income::saleType(*type).color : AppAccent::violet;
}

// The card of a best seller or of one sale: a leading badge, a column of texts and the money at
// the right in green.
SurfaceCard *listCard(const QString &name, const QList<QWidget *> &leading, const QList<QLabel *> &texts,
                      double amount, QWidget *parent)
{
    // The parts in `leading` and `texts` are created by the callers without a parent. They are
    // adopted by the card here, so deleting the card deletes them as well.
    auto *card = new SurfaceCard(parent);
    card->setObjectName(name);
    auto *row = new QHBoxLayout;
    row->setSpacing(kCardInnerGap);
    for (QWidget *part : leading) {
        part->setParent(card);
        row->addWidget(part, 0, Qt::AlignVCenter);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    for (QLabel *text : texts) {
        text->setParent(card);
        column->addWidget(text);
    }
    // The text column takes all spare width, which pushes the money to the right edge. Eliding
    // labels in the column give way first when the card is narrow.
    row->addLayout(column, 1);
    QLabel *money = daromadPlainLabel(card, kCardAmountSize, 700, TextTone::Green);
    money->setObjectName(QStringLiteral("cardAmount"));
    money->setText(income::fmt(amount) + QStringLiteral(" so'm"));
    row->addWidget(money, 0, Qt::AlignVCenter);
    card->column()->addLayout(row);
    return card;
}

// Rank is the position given by the caller, counted from 1, and is not worked out from the record.
// It goes to the badge and is also kept as a property on the card.
SurfaceCard *topContentCard(int rank, const income::TopContent &record, QWidget *parent)
{
    const std::optional<int> type = income::saleTypeIndex(record.contentType);
    // The labels start without a parent because the card does not exist yet; listCard() adopts
    // them.
    auto *title = new DaromadElidedLabel(nullptr);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setFont(AppFonts::poppins(kDaromadCardTitleSize, 600));
    setTextTone(title, TextTone::Primary);
    title->setText(record.title);
    QLabel *emoji = daromadPlainLabel(nullptr, kCardEmojiSize, 400, TextTone::Primary);
    emoji->setText(income::typeEmoji(type));
    QLabel *line = daromadPlainLabel(nullptr, kCardLineSize, 400, TextTone::Secondary);
    line->setObjectName(QStringLiteral("cardLine"));
    line->setText(income::typeLabel(type) + QStringLiteral("  •  ") + QString::number(record.count) +
                  QStringLiteral(" ta sotuv"));
    SurfaceCard *card = listCard(QStringLiteral("topContentCard"), {new RankBadge(rank, nullptr), emoji},
                                 {title, line}, record.revenue, parent);
    card->setProperty("rank", rank);
    return card;
}

SurfaceCard *saleCard(const Sale &sale, QWidget *parent)
{
    const std::optional<int> type = income::saleTypeIndex(sale.contentType);
    // The order in this list is the order from top to bottom on the card: time if known, then
    // buyer, then kind and title.
    QList<QLabel *> texts;
    // A sale without a time shows none rather than pretending it happened now.
    if (sale.createdAt) {
        QLabel *time = daromadPlainLabel(nullptr, kCardLineSize - 1, 400, TextTone::Hint);
        time->setObjectName(QStringLiteral("cardTime"));
        time->setText(income::fmtDateTime(*sale.createdAt));
        texts << time;
    }
    QLabel *buyer = daromadPlainLabel(nullptr, kDaromadCardTitleSize, 700, TextTone::Primary);
    buyer->setObjectName(QStringLiteral("cardBuyer"));
    // An empty buyer name is replaced by a placeholder, so the card keeps its bold line and its
    // usual height.
    buyer->setText(sale.buyerName.isEmpty() ? QStringLiteral("Noma'lum") : sale.buyerName);
    texts << buyer;
    auto *line = new DaromadElidedLabel(nullptr);
    line->setObjectName(QStringLiteral("cardLine"));
    line->setFont(AppFonts::poppins(kCardLineSize));
    setTextTone(line, TextTone::Secondary);
    line->setText(income::typeLabel(type) + QStringLiteral(": ") + sale.contentTitle);
    texts << line;
    return listCard(QStringLiteral("saleCard"),
                    {new EmojiBox(income::typeEmoji(type), tintOf(type), nullptr)}, texts, sale.amount,
                    parent);
}

// Shared by the best sellers and the sales history, told apart only by the object name. The caller
// shows or hides it; rebuildSales() does so for both.
QWidget *emptyHint(const QString &name, QWidget *parent)
{
    auto *card = new SurfaceCard(parent);
    card->setObjectName(name);
    card->column()->setContentsMargins(16, 22, 16, 22);
    card->column()->addWidget(new IconView(AppIcon::Inbox, kDaromadEmptyIcon, TextTone::Hint, card), 0,
                              Qt::AlignHCenter);
    QLabel *text = daromadPlainLabel(card, TextStyleName::Body2);
    text->setObjectName(QStringLiteral("emptyHintText"));
    text->setAlignment(Qt::AlignHCenter);
    text->setText(QStringLiteral("Hali sotuv yo'q"));
    card->column()->addWidget(text);
    return card;
}

QLabel *daromadSectionHeader(const QString &name, const QString &title, QWidget *parent)
{
    QLabel *label = daromadPlainLabel(parent, kHeaderSize, 700, TextTone::Primary);
    label->setObjectName(name);
    label->setText(title);
    // The extra 8 px above set a header closer to the section it introduces than to the one before
    // it.
    label->setContentsMargins(2, 8, 0, 0);
    return label;
}

// The income row of sale kind `index`: its emoji, label and amount over its bar.
QWidget *incomeRow(int index, QWidget *parent)
{
    // Emoji, label and bar colour are fixed by the kind and set once. The amount and the bar's
    // fill are left blank here for showIncome() to write on each refresh.
    const income::SaleType &type = income::saleType(index);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("incomeRow_%1").arg(index));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, kRowPaddingY, 0, kRowPaddingY);
    column->setSpacing(kDaromadRowGap);
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    QLabel *emoji = daromadPlainLabel(row, kRowEmojiSize, 400, TextTone::Primary);
    emoji->setText(type.emoji);
    line->addWidget(emoji);
    QLabel *label = daromadPlainLabel(row, kRowLabelSize, 500, TextTone::Primary);
    label->setObjectName(QStringLiteral("incomeLabel"));
    label->setText(type.label);
    line->addWidget(label, 1);
    QLabel *amount = daromadPlainLabel(row, kRowAmountSize, 700, TextTone::Hint);
    amount->setObjectName(QStringLiteral("incomeAmount"));
    line->addWidget(amount);
    column->addLayout(line);
    auto *bar = new IncomeBar(type.color, row);
    bar->setObjectName(QStringLiteral("incomeBar"));
    column->addWidget(bar);
    return row;
}

// Finds the amount and the bar by the object names that incomeRow() gave them, so those names must
// match in both functions; the results are used without a null check.
void showIncome(QWidget *row, int index, double value, double max)
{
    auto *amount = row->findChild<QLabel *>(QStringLiteral("incomeAmount"));
    // A positive sum is shown in the kind's colour with its currency. Zero or less is shown as a
    // plain "0" in the hint tone, so rows that earned something stand out.
    if (value > 0) {
        amount->setText(income::fmt(value) + QStringLiteral(" so'm"));
        daromadSetFixedColor(amount, income::saleType(index).color);
    } else {
        amount->setText(QStringLiteral("0"));
        setTextTone(amount, TextTone::Hint);
    }
    // IncomeBar declares no Q_OBJECT, so it cannot be searched for by its own type. It is found as
    // a QWidget and cast, which holds only while "incomeBar" names nothing but an IncomeBar. The
    // test on max avoids dividing by zero when no kind has income; otherwise 100 against a largest
    // row of 400 fills 0.25.
    static_cast<IncomeBar *>(row->findChild<QWidget *>(QStringLiteral("incomeBar")))
        ->setFill(max > 0 ? value / max : 0);
}

// The six sums of the statistics, by sale kind: each row reads the key of its own kind.
std::array<double, income::kSaleTypeCount> incomeByKind(const FinanceStats &stats)
{
    // The position in this array is the sale kind's index, the same one income::saleType() takes.
    // Reordering the entries would put sums under the wrong labels without any compile error.
    return {stats.kurslar,   stats.darslar,      stats.testlarIshlanishi,
            stats.masalalar, stats.jonliTestlar, stats.kitoblar};
}

void clearGrid(QGridLayout *grid)
{
    // takeAt() hands the layout item to the caller, so it is deleted here; deleting the item does
    // not delete its widget.
    while (QLayoutItem *item = grid->takeAt(0)) {
        if (QWidget *card = item->widget()) {
            // deleteLater() only takes effect once control is back in the event loop. Hiding the
            // card now keeps it from showing beneath the new cards until then.
            card->hide();
            card->deleteLater();
        }
        delete item;
    }
}

} // namespace

const QStringList &DaromadScreen::periodKeys()
{
    // The order is shared with the chip labels in the constructor: index i picks both the label
    // and the key sent to the store, so "week" at 1 belongs to the second chip.
    static const QStringList keys{QStringLiteral("today"), QStringLiteral("week"), QStringLiteral("month"),
                                  QStringLiteral("year")};
    return keys;
}

DaromadScreen::DaromadScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .tabBarRoom = true}, parent)
{
    setObjectName(QStringLiteral("DaromadScreen"));
    column()->setSpacing(kSectionGap);

    // DaromadBanner.
    auto *banner = new DaromadBanner(this);
    banner->setObjectName(QStringLiteral("daromadBanner"));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(kBannerPadding);
    auto *bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(2);
    m_title = daromadPlainLabel(banner, kBannerTitleSize, 700, TextTone::White);
    m_title->setObjectName(QStringLiteral("daromadTitle"));
    bannerTexts->addWidget(m_title);
    QLabel *subtitle = daromadPlainLabel(banner, kBannerSubtitleSize, 400, TextTone::White);
    subtitle->setObjectName(QStringLiteral("daromadSubtitle"));
    subtitle->setText(QStringLiteral("Moliyaviy hisobot"));
    bannerTexts->addWidget(subtitle);
    bannerRow->addLayout(bannerTexts, 1);
    m_refresh = new IconButton(AppIcon::Refresh, kDaromadRefreshIcon, banner);
    m_refresh->setObjectName(QStringLiteral("daromadRefresh"));
    m_refresh->setTone(TextTone::White);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { reload(); });
    bannerRow->addWidget(m_refresh, 0, Qt::AlignVCenter);
    column()->addWidget(banner);

    // The way into the sales section.
    auto *section = new SalesSectionCard(this);
    section->setTexts(QStringLiteral("Sotuv bo'limi"),
                      QStringLiteral("Pulli kontentlarni sotish va xaridorlar"));
    m_salesSection = section;
    connect(section, &QAbstractButton::clicked, this, &DaromadScreen::openSalesSection);
    column()->addWidget(section);

    // Income by source.
    column()->addWidget(
        daromadSectionHeader(QStringLiteral("sourcesHeader"), QStringLiteral("Daromad manbalari"), this));
    auto *sources = new SurfaceCard(this);
    sources->setObjectName(QStringLiteral("incomeSources"));
    sources->column()->setSpacing(0);
    auto *chipStrip = new QWidget;
    chipStrip->setAutoFillBackground(false);
    auto *chips = new QHBoxLayout(chipStrip);
    chips->setContentsMargins(0, 0, 0, 0);
    // Each chip carries 4 px of empty room on both sides, so two neighbours already stand 8 px
    // apart. The layout adds 8 - 2 * 4 = 0 and the visible gap is still kDaromadChipGap.
    chips->setSpacing(kDaromadChipGap - 2 * kChipRoomX);
    const QStringList labels{QStringLiteral("Bugungi"), QStringLiteral("Bir haftalik"),
                             QStringLiteral("Bir oylik"), QStringLiteral("Bir yillik")};
    for (int i = 0; i < labels.size(); ++i) {
        auto *chip = new PeriodChip(labels.at(i), chipStrip);
        chip->setObjectName(QStringLiteral("periodChip_") + periodKeys().at(i));
        // The index is captured by value, since the loop variable is gone by the time the chip is
        // clicked.
        connect(chip, &QAbstractButton::clicked, this, [this, i] { selectPeriod(i); });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch();
    chipStrip->adjustSize();
    auto *chipScroll = new QScrollArea(sources);
    chipScroll->setObjectName(QStringLiteral("periodChips"));
    chipScroll->setWidget(chipStrip);
    // Lets the strip widen with the card. The minimum width set below stops it from being squeezed
    // in the other direction.
    chipScroll->setWidgetResizable(true);
    // The scroll area paints its content by default; the chips stand on the card.
    chipStrip->setAutoFillBackground(false);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Exactly the height of one chip with its room, 38 + 2 * 8 = 54, so there is nothing to scroll
    // vertically.
    chipScroll->setFixedHeight(kDaromadChipHeight + 2 * kChipRoom);
    chipScroll->setAutoFillBackground(false);
    chipScroll->viewport()->setAutoFillBackground(false);
    // Keeps the strip at the chips' natural width. On a narrow card it then becomes wider than the
    // viewport and can be scrolled sideways instead of cutting the labels.
    chipStrip->setMinimumWidth(chipStrip->sizeHint().width());
    // The strip's own room above the chips, for their lift, stands in for the card's top padding.
    sources->column()->setContentsMargins(SurfaceCard::kPadding.left(),
                                          SurfaceCard::kPadding.top() - kChipRoom,
                                          SurfaceCard::kPadding.right(), SurfaceCard::kPadding.bottom());
    sources->column()->addWidget(chipScroll);
    for (int i = 0; i < income::kSaleTypeCount; ++i) {
        // Dividers go between rows only, so none is placed above the first or below the last.
        if (i > 0)
            sources->column()->addWidget(new DaromadDivider(sources));
        QWidget *row = incomeRow(i, sources);
        sources->column()->addWidget(row);
        // Rows are stored in kind order, and refresh() relies on m_rows.at(i) being the row of
        // kind i.
        m_rows << row;
    }
    column()->addWidget(sources);

    // Best sellers.
    column()->addWidget(daromadSectionHeader(QStringLiteral("topHeader"),
                                             QStringLiteral("Eng ko'p sotilgan kontentlar"), this));
    // The hint and the card container are both in the page from the start. rebuildSales() shows
    // one of them, so the section never has to be rebuilt to switch.
    m_topEmpty = emptyHint(QStringLiteral("topEmpty"), this);
    column()->addWidget(m_topEmpty);
    m_topCards = new QWidget(this);
    m_topCards->setObjectName(QStringLiteral("topContents"));
    m_topGrid = new QGridLayout(m_topCards);
    m_topGrid->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(m_topCards);

    // Latest sales.
    column()->addWidget(daromadSectionHeader(QStringLiteral("salesHeader"),
                                             QString::fromUtf8("Sotuvlar tarixi — oxirgi 30 ta"), this));
    m_salesLoading = new QWidget(this);
    m_salesLoading->setObjectName(QStringLiteral("salesLoading"));
    auto *loading = new QHBoxLayout(m_salesLoading);
    loading->setContentsMargins(0, 16, 0, 16);
    loading->addWidget(new ProgressRing(kDaromadSpinner, AppAccent::violet, m_salesLoading), 0,
                       Qt::AlignHCenter);
    column()->addWidget(m_salesLoading);
    m_salesEmpty = emptyHint(QStringLiteral("salesEmpty"), this);
    column()->addWidget(m_salesEmpty);
    m_saleCards = new QWidget(this);
    m_saleCards->setObjectName(QStringLiteral("saleCards"));
    m_saleGrid = new QGridLayout(m_saleCards);
    m_saleGrid->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(m_saleCards);

    // The last 30 days.
    column()->addWidget(daromadSectionHeader(QStringLiteral("chartHeader"),
                                             QStringLiteral("Oxirgi 30 kun statistikasi"), this));
    auto *chartCard = new SurfaceCard(this);
    chartCard->setObjectName(QStringLiteral("chartCard"));
    chartCard->column()->setContentsMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin);
    m_chart = new IncomeChart(chartCard);
    chartCard->column()->addWidget(m_chart);
    column()->addWidget(chartCard);
    column()->addStretch();

    // From here on the widgets exist and can be filled. Moving these calls up would have them
    // write through pointers that are not set yet.
    retranslate();
    rebuildSales();
    refresh();
    // The first chip, "today", starts out selected. The cast is sound because only PeriodChip
    // objects are put into m_chips.
    for (QAbstractButton *chip : std::as_const(m_chips))
        static_cast<PeriodChip *>(chip)->setSelected(chip == m_chips.first());
    bindStore<DaromadState>(&DaromadScreen::refresh);
    whenBound<ApiService>([this](ApiService &api) { loadSales(api); });
}

QAbstractButton *DaromadScreen::refreshButton() const
{
    // Returning the button as its base class needs the full definition of IconButton, which is
    // included here.
    return m_refresh;
}

void DaromadScreen::retranslate()
{
    // Covers the title and the refresh button's accessible name; the screen's other texts are set
    // once while it is built.
    m_title->setText(tr2(this, QStringLiteral("Daromad"), QStringLiteral("Income")));
    m_refresh->setAccessibleName(tr2(this, QStringLiteral("Yangilash"), QStringLiteral("Refresh")));
}

Task<> DaromadScreen::selectPeriod(int index)
{
    // An index outside the list of periods is ignored before anything changes, so the highlighted
    // chip and the loaded key cannot disagree.
    if (index < 0 || index >= periodKeys().size())
        co_return;
    m_selectedPeriod = index;
    for (int i = 0; i < m_chips.size(); ++i)
        static_cast<PeriodChip *>(m_chips.at(i))->setSelected(i == index);
    // Shows at once what the store holds for now, without waiting for the request below.
    refresh();
    if (DaromadState *store = bound<DaromadState>())
        co_await store->loadStats(periodKeys().at(index));
}

Task<> DaromadScreen::reload()
{
    // The screen can be closed while the store is loading. The QPointer turns null in that case,
    // and it is checked before any member is used after the wait.
    QPointer<DaromadScreen> self(this);
    DaromadState *store = bound<DaromadState>();
    // Disabling the button does not stop F5, which calls this method directly, so the flag is what
    // keeps a second reload from starting during the first.
    if (!store || m_reloading)
        co_return;
    m_reloading = true;
    m_refresh->setEnabled(false);
    co_await store->reload();
    if (!self)
        co_return;
    m_reloading = false;
    m_refresh->setEnabled(true);
}

void DaromadScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        // Handled here and not passed on to the page; other keys go to the base class.
        reload();
        return;
    }
    Page::keyPressEvent(event);
}

void DaromadScreen::refresh()
{
    const DaromadState *store = bound<DaromadState>();
    // Without a bound store the rows are filled from default statistics, so the screen can be
    // drawn before any data exists.
    const auto values = incomeByKind(store ? store->stats() : FinanceStats());
    // The largest kind is the full bar and the others are measured against it: sums of 400 and 100
    // give fills of 1 and 0.25. Starting from 0 keeps the scale from turning negative.
    const double max = std::max(0.0, *std::max_element(values.begin(), values.end()));
    for (int i = 0; i < income::kSaleTypeCount; ++i)
        showIncome(m_rows.at(i), i, values[std::size_t(i)], max);
    // The chart is computed from the sales history and not from the store's statistics, so it does
    // not depend on the chosen period. This is also why loadSales() has to call refresh() once new
    // sales are in.
    m_chart->setDays(income::computeDailyStats(m_sales, HomeClock::current().now()));
}

void DaromadScreen::loadSales(ApiService &api)
{
    // The flag is set before the rebuild so that the sales section switches to its progress ring
    // now, ahead of the reply.
    m_loadingSales = true;
    rebuildSales();
    // This lambda captures nothing on purpose. The closure is a temporary that is gone after this
    // statement, while the coroutine goes on running; parameters are copied into the coroutine's
    // own frame and survive, captures would not.
    [](QPointer<DaromadScreen> self, ApiService *api) -> Task<> {
        // Stays empty if the request or the reading fails, which tells a failure apart from a
        // history that is merely empty.
        std::optional<QList<Sale>> sales;
        try {
            json::Json reply = co_await api->getSalesHistory();
            // A long history is read on a worker. Named: this compiler destroys the temporaries of
            // a co_await expression twice.
            Task<QList<Sale>> reading = records::read(std::move(reply), &Sale::listFromJson);
            sales = co_await std::move(reading);
        } catch (const std::exception &) {
            // The tab keeps what it showed; it has no error view of its own for the history.
        }
        // The screen was closed during the wait. A list that was read is still handed to
        // records::release(), and no member is touched.
        if (!self) {
            if (sales)
                records::release(std::move(*sales));
            co_return;
        }
        // Cleared after success and failure alike, and before rebuildSales(), which would
        // otherwise leave the ring up and list no sales.
        self->m_loadingSales = false;
        if (sales) {
            // The new list is put in place first and the old one comes out of the exchange, so
            // m_sales is complete before the old data is released. After a failure the old list
            // simply stays.
            records::release(std::exchange(self->m_sales, std::move(*sales)));
            self->m_salesLoaded = true;
        }
        self->rebuildSales();
        self->refresh();
        // Sent after a failed load too, when m_sales is unchanged. A listener learns that the
        // attempt has ended, not that the data is new.
        emit self->salesChanged();
    }(this, &api);
}

void DaromadScreen::rebuildSales()
{
    // Both grids are emptied and rebuilt from m_sales, so calling this again cannot leave
    // duplicate cards.
    clearGrid(m_topGrid);
    clearGrid(m_saleGrid);
    const QList<income::TopContent> top = income::topContent(m_sales);
    // The list is taken in the order it comes in, with ranks counted from 1: the entry at index 0
    // gets the badge with 1.
    for (int i = 0; i < top.size(); ++i)
        m_topGrid->addWidget(topContentCard(i + 1, top.at(i), m_topCards));
    m_topEmpty->setVisible(top.isEmpty());
    m_topCards->setVisible(!top.isEmpty());
    // During a load the history is treated as empty, so the ring stands alone. The best sellers
    // above do not look at the flag and keep showing what m_sales still holds.
    const QList<Sale> recent = m_loadingSales ? QList<Sale>() : income::salesList(m_sales);
    for (const Sale &sale : recent)
        m_saleGrid->addWidget(saleCard(sale, m_saleCards));
    m_salesLoading->setVisible(m_loadingSales);
    // The hint needs both a finished load and no sales, so "no sales yet" is not claimed while the
    // answer is still on its way. Of ring, hint and cards exactly one is visible.
    m_salesEmpty->setVisible(!m_loadingSales && recent.isEmpty());
    m_saleCards->setVisible(!recent.isEmpty());
    // The cards are new even when the column count is not, so the early return in placeCards() has
    // to be bypassed.
    placeCards(true);
}

void DaromadScreen::placeCards(bool force)
{
    // The page's content is no wider than kMaxWidth, and its padding is taken off on both sides,
    // so columns are counted from the room the cards really have.
    const int width = std::min(this->width(), kMaxWidth) - 2 * kDefaultPadding;
    // Below desktop width there is one column whatever the measured room; above it the count
    // follows from the room and the smallest card width, with kMaxColumns passed as the limit.
    const int columns = isDesktopWidth(this) ? responsiveColumnCount(kMaxColumns, width, kCardMinWidth) : 1;
    // Resizing calls this again and again while a window edge is dragged, and the cards are laid
    // out anew only when the number of columns changes.
    if (columns == m_columns && !force)
        return;
    m_columns = columns;
    // Both grids get the same column count, so the cards of the two sections line up.
    reflowCards(m_topGrid, columns, kCardGap, kMaxColumns);
    reflowCards(m_saleGrid, columns, kCardGap, kMaxColumns);
}

void DaromadScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placeCards();
}

void DaromadScreen::openSalesSection()
{
    // The sales screen takes the service by reference, so without a bound service, or without a
    // navigator around this screen, the click does nothing.
    auto *api = bound<ApiService>();
    Navigator *navigator = Navigator::of(this);
    if (api && navigator)
        navigator->push(new SotuvBolimiScreen(*api));
}
