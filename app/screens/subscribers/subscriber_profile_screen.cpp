/*
 * Shows one subscriber: a gradient header with initials, name and a code to copy, then a summary
 * card, an activity card and the purchases. The constructor builds the fixed frame and fills it
 * from the record it was given; load() later fetches the details, replaces the record and fills
 * the frame again. rebuild() makes new cards and tiles from m_subscriber, and layoutCards() puts
 * them into their grid cells, also after a resize. The lookup methods at the end read values back
 * from the cards by object name, so those names are part of the contract.
 */
#include "screens/subscribers/subscriber_profile_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/subscribers/subscriber_look.h"
#include "services/api_service.h"
#include "utils/activity_tile.h"
#include "utils/responsive.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/snack_bar.h"

#include <QClipboard>
#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>

using namespace subscribers;

namespace {

constexpr int kSubscriberProfileAvatar = 84;
constexpr int kSubscriberProfileCardRadius = 18;
constexpr int kSubscriberProfileCardGap = 16;
constexpr int kSubscriberProfileGridGap = 10;
constexpr int kSubscriberProfileNarrowGap = 8;
constexpr double kSubscriberProfileStatTint = 0.10;

// Sets the text colour directly in the palette, for labels whose colour comes from the data or the
// header and not from a text tone. It is called after the label is made, so that it replaces the
// colour chosen there.
void subscriberProfileSetFixedColor(QLabel *label, const QColor &color)
{
    QPalette fixed = label->palette();
    fixed.setColor(QPalette::WindowText, color);
    label->setPalette(fixed);
}

QString subscriberProfileShownDate(const DateTime &value)
{
    return formatDate(value.toQDateTime());
}

// One line of plain text that ends in an ellipsis when the room is short.
class SubscriberProfileElidedLabel : public TextLabel {
public:
    SubscriberProfileElidedLabel(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
        : TextLabel(parent)
    {
        setFont(AppFonts::poppins(size, weight));
        setTextTone(this, tone);
        setTextFormat(Qt::PlainText);
        setText(text);
        // Together with the Ignored policy this stops the text's length from dictating the width.
        // Otherwise a long content name would push the row wider instead of being cut.
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        // The text is shortened at paint time for the current width, so text() still returns the
        // full string and a wider label shows more of it again.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// The header band on the brand gradient.
class Band : public QWidget {
public:
    Band() { setFixedHeight(SubscriberProfileScreen::kHeaderHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppAccent::brandGradient(QRectF(rect())));
    }
};

// The initials on a white ring over the band.
class BandAvatar : public TextLabel {
public:
    explicit BandAvatar(QWidget *parent) : TextLabel(parent)
    {
        setObjectName(QStringLiteral("profileInitials"));
        setTextFormat(Qt::PlainText);
        setFixedSize(kSubscriberProfileAvatar, kSubscriberProfileAvatar);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::white, 0.6), 3));
        painter.setBrush(AppAccent::withOpacity(AppAccent::white, 0.22));
        // The pen is 3 wide and reaches 1.5 pixels beyond the outline, so an inset of 2 keeps the
        // ring inside the widget.
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        // Text is drawn with the pen, which still holds the half-transparent ring colour at this
        // point.
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(28, 700));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The code pill: a tap or a long press copies the code.
class SubscriberProfileCodePill : public QWidget {
public:
    // What a press does, set by the owner. It may be empty, which is why the handlers test it
    // before the call.
    std::function<void()> onCopy;
    explicit SubscriberProfileCodePill(QWidget *parent) : QWidget(parent)
    {
        accessible::markPressable(this);
        setObjectName(QStringLiteral("codePill"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // QWidget ignores a press by default and would let it travel to the parent; accepting it makes
    // this widget the one that receives the release.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Time plays no part, so a short tap and a long press both copy on release. Moving the
        // pointer off the pill before letting go cancels the copy.
        if (rect().contains(event->position().toPoint()) && onCopy)
            onCopy();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Gives keyboard users the same action. Keys that are not handled go to the base class, so
        // that parents can still react to them.
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && onCopy)
            onCopy();
        else
            QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::white, 0.2));
        // Half the height as radius turns the short sides into half circles at any height.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

// A card of the body on the theme's card colour.
class SubscriberProfileCard : public QWidget {
public:
    SubscriberProfileCard() = default;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(appColors(this).divider, 1));
        painter.setBrush(appColors(this).card);
        // The half-pixel inset puts the one-pixel border onto whole pixels and keeps it inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSubscriberProfileCardRadius,
                                kSubscriberProfileCardRadius);
    }
};

// A tile of the activity card: a number over a label on a tint of its colour.
class StatTile : public QWidget {
public:
    StatTile(const QString &value, const QString &label, const QColor &color) : m_color(color)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(6, 10, 6, 10);
        column->setSpacing(2);
        // activityValues() finds the numbers by this object name.
        QLabel *number = named(makeLabel(value, 18, 800, TextTone::Primary, this), "statValue");
        number->setAlignment(Qt::AlignHCenter);
        subscriberProfileSetFixedColor(number, color);
        QLabel *caption = named(makeLabel(label, 11, 500, TextTone::Secondary, this), "statLabel");
        caption->setAlignment(Qt::AlignHCenter);
        column->addWidget(number);
        column->addWidget(caption);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The tile's tint uses the same colour as its number, at 10 % opacity.
        painter.setBrush(AppAccent::withOpacity(m_color, kSubscriberProfileStatTint));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    QColor m_color;
};

// Builds the summary as a snapshot of `s`. The card does not follow later changes; rebuild()
// replaces it instead. It is returned without a parent, and the layout it is added to adopts it.
QWidget *infoCard(const Subscriber &s)
{
    auto *card = new SubscriberProfileCard;
    card->setObjectName(QStringLiteral("summaryCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    // One entry per line of the card. The label is both the shown text and, after "info_", the
    // object name of the value, so changing a label also changes what summaryValue() has to be
    // asked for.
    const struct {
        const char *label;
        QString value;
        AppIcon icon;
    } rows[] = {
        {"Qo'shilgan sana", subscriberProfileShownDate(s.joinedAt), AppIcon::Calendar},
        {"Xaridlar soni", QString::number(s.purchasedContents.size()) + QStringLiteral(" ta"), AppIcon::Sell},
        {"Jami xarid", formatMoney(s.totalSpent()), AppIcon::Payments},
        {"So'nggi xarid", subscriberProfileShownDate(s.lastPurchaseDate()), AppIcon::Receipt},
    };
    for (const auto &row : rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(10);
        auto *icon = new IconView(row.icon, 20, TextTone::Accent, card);
        icon->setColor(AppAccent::violet);
        line->addWidget(icon);
        QLabel *label = makeLabel(QString::fromUtf8(row.label), 13, 500, TextTone::Secondary, card);
        label->setObjectName(QStringLiteral("infoLabel"));
        // The stretch hands spare width to the label, which pushes the value to the right edge.
        line->addWidget(label, 1);
        QLabel *value = makeLabel(row.value, 13.5, 700, TextTone::Primary, card);
        value->setObjectName(QStringLiteral("info_") + QString::fromUtf8(row.label));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
        column->addLayout(line);
    }
    // Side by side, the two cards share a grid row and the shorter one is stretched. This takes up
    // the extra height so that the lines stay at the top.
    column->addStretch();
    return card;
}

QWidget *activityCard(const ActivityStats &stats)
{
    const ActivityLook look = activityLook(stats.level);
    auto *card = new SubscriberProfileCard;
    card->setObjectName(QStringLiteral("activityCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->addWidget(makeLabel(QStringLiteral("Faollik darajasi"), 15, 700, TextTone::Primary, card), 1);
    QLabel *level = named(
        makeLabel(look.emoji + QLatin1Char(' ') + look.label, 13, 700, TextTone::Primary, card), "levelText");
    // The colour comes from the level, so it replaces the tone given to makeLabel.
    subscriberProfileSetFixedColor(level, look.color);
    top->addWidget(level);
    column->addLayout(top);
    // The tiles are created without a parent and get the card as theirs when this row is added to
    // the card's layout below. The equal stretch of 1 makes them share the width evenly.
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    tiles->addWidget(
        new StatTile(QString::number(stats.totalSessions), QStringLiteral("Jami sessiya"), AppAccent::violet),
        1);
    tiles->addWidget(
        new StatTile(QString::number(stats.totalMinutes), QStringLiteral("Jami daqiqa"), AppAccent::cyan), 1);
    // Days are shown out of a week, so 3 gives "3/7".
    tiles->addWidget(new StatTile(QString::number(stats.lastActiveWeekDays) + QStringLiteral("/7"),
                                  QStringLiteral("Faol kunlar"), AppAccent::green),
                     1);
    column->addLayout(tiles);
    column->addStretch();
    return card;
}

QWidget *purchaseTile(const PurchasedContent &content)
{
    auto *tile = new SubscriberProfileCard;
    tile->setObjectName(QStringLiteral("purchaseTile"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new IconView(AppIcon::PlayCircle, 24, TextTone::Accent, tile);
    icon->setColor(AppAccent::violet);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Both text lines can shrink and the price cannot, so in a narrow tile the name is cut and the
    // amount stays whole.
    QLabel *name =
        named(new SubscriberProfileElidedLabel(content.contentName, 14, 600, TextTone::Primary, tile),
              "purchaseName");
    QLabel *line = named(new SubscriberProfileElidedLabel(content.contentType + QStringLiteral(" • ") +
                                                              subscriberProfileShownDate(content.purchasedAt),
                                                          11.5, 500, TextTone::Hint, tile),
                         "purchaseLine");
    texts->addWidget(name);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    QLabel *price =
        named(makeLabel(formatMoney(content.price), 13, 700, TextTone::Green, tile), "purchasePrice");
    subscriberProfileSetFixedColor(price, AppAccent::green);
    row->addWidget(price);
    // Still without a parent. layoutCards() adds the tile to the purchases grid, and that is what
    // gives it one.
    return tile;
}

} // namespace

SubscriberProfileScreen::SubscriberProfileScreen(Subscriber subscriber, QWidget *parent)
    : Page(
          [] {
              Page::Options options;
              options.body = Page::Body::Scroll;
              options.appBar = true;
              options.backArrow = true;
              options.maxWidth = kMaxContent;
              options.padding = QMargins(kMargin, kMargin, kMargin, kMargin);
              return options;
          }(),
          parent),
      m_subscriber(std::move(subscriber))
{
    setObjectName(QStringLiteral("SubscriberProfileScreen"));
    auto *band = new Band;
    band->setObjectName(QStringLiteral("profileHeader"));
    auto *bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(16, 16, 16, 18);
    bandColumn->setSpacing(8);
    // The avatar, the name and the code below start empty; rebuild() fills them in.
    m_initials = new BandAvatar(band);
    bandColumn->addWidget(m_initials, 0, Qt::AlignHCenter);
    m_name = named(makeLabel(QString(), 20, 700, TextTone::White, band), "profileName");
    m_name->setAlignment(Qt::AlignHCenter);
    subscriberProfileSetFixedColor(m_name, AppAccent::white);
    bandColumn->addWidget(m_name);
    auto *pill = new SubscriberProfileCodePill(band);
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(14, 5, 12, 5);
    pillRow->setSpacing(6);
    m_code = named(makeLabel(QString(), 13, 600, TextTone::White, pill), "profileCode");
    subscriberProfileSetFixedColor(m_code, AppAccent::white);
    pillRow->addWidget(m_code);
    auto *copyIcon = new IconView(AppIcon::ContentCopy, 16, TextTone::White, pill);
    copyIcon->setColor(AppAccent::white);
    pillRow->addWidget(copyIcon);
    // copyCode() reads the record at the moment of the press, so the pill need not be told when
    // the record is replaced.
    pill->onCopy = [this] { copyCode(); };
    m_codePill = pill;
    bandColumn->addWidget(pill, 0, Qt::AlignHCenter);
    bandColumn->addStretch();
    setHeader(band);
    m_header = band;

    // A fixed holder for the summary and activity cards. The cards are replaced on each rebuild,
    // while the holder and its grid stay.
    m_cards = new QWidget;
    m_cardsLayout = new QGridLayout(m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(kSubscriberProfileCardGap);
    column()->addWidget(m_cards);
    column()->addSpacing(20);
    m_purchasesHeading = named(makeLabel(QString(), 16, 700, TextTone::Primary), "purchasesHeading");
    column()->addWidget(m_purchasesHeading);
    column()->addSpacing(10);
    m_purchases = new QWidget;
    // The spacing is left out here because it depends on the window's width; layoutCards() sets
    // it.
    m_purchasesLayout = new QGridLayout(m_purchases);
    m_purchasesLayout->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(m_purchases);
    column()->addStretch();

    bindStore<ApiService>();
    // Placed after the widgets have been made, because load() ends in rebuild(), which writes to
    // them.
    whenBound<ApiService>([this](ApiService &api) { load(api); });
    // Fills the page from the record passed in, so there is something to read before the details
    // arrive, and also if they never do.
    rebuild();
    retranslate();
}

void SubscriberProfileScreen::retranslate()
{
    // Title and pill name are set here and not in rebuild(). That holds because load() carries the
    // names and the code over unchanged.
    appBar()->setTitle(m_subscriber.fullName());
    m_purchasesHeading->setText(
        tr2(this, QStringLiteral("Sotib olingan kontentlar"), QStringLiteral("Purchased content")));
    m_codePill->setAccessibleName(QStringLiteral("ID: ") + m_subscriber.userCode);
}

Task<> SubscriberProfileScreen::load(ApiService &api)
{
    // The screen can be closed while the request is under way. This pointer turns null then, and
    // it has to be tested after the wait before any member is used.
    QPointer<SubscriberProfileScreen> self(this);
    // The copy lives in the coroutine's frame, so it stays valid during the wait even if the
    // screen is destroyed.
    const QString id = m_subscriber.id;
    try {
        const ApiService::Json reply = co_await api.getSubscriberDetail(id);
        if (!self)
            co_return;
        if (!reply.is_object())
            throw std::runtime_error("the detail is not an object");
        // The new record is completed here before it replaces the old one. If a check or a parser
        // throws half way, m_subscriber and the visible cards stay as they were. Identity and join
        // date come from the present record, not from the reply.
        Subscriber shown;
        shown.id = m_subscriber.id;
        shown.userCode = m_subscriber.userCode;
        shown.firstName = m_subscriber.firstName;
        shown.lastName = m_subscriber.lastName;
        shown.joinedAt = m_subscriber.joinedAt;
        shown.joinedAtKnown = m_subscriber.joinedAtKnown;
        // A missing or null list means no purchases, so the tiles empty out. Activity is handled
        // differently below: if it is missing, the figures already shown are kept.
        if (reply.contains("purchasedContents") && !reply["purchasedContents"].is_null()) {
            const ApiService::Json &rows = reply["purchasedContents"];
            // A value of another type is treated as a failed reply and not as an empty list, so it
            // cannot wipe the purchases on show.
            if (!rows.is_array())
                throw std::runtime_error("purchasedContents is not a list");
            for (const ApiService::Json &row : rows)
                shown.purchasedContents.append(PurchasedContent::fromJson(row));
        }
        if (reply.contains("activityStats") && !reply["activityStats"].is_null())
            shown.activityStats = ActivityStats::fromJson(reply["activityStats"]);
        else
            shown.activityStats = m_subscriber.activityStats;
        m_subscriber = std::move(shown);
        rebuild();
    } catch (const std::exception &error) {
#ifndef NDEBUG
        // Failures are only logged, and only in debug builds; the page goes on showing the earlier
        // record. The handlers use no member, since an exception can also arrive after the screen
        // is gone.
        qDebug().noquote() << "[SUBSCRIBER PROFILE] _load error:" << error.what();
#else
        // The message is used only in the debug branch, so this avoids a warning in release
        // builds.
        Q_UNUSED(error);
#endif
    } catch (...) {
#ifndef NDEBUG
        qDebug().noquote() << "[SUBSCRIBER PROFILE] _load error";
#endif
    }
}

void SubscriberProfileScreen::copyCode()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_subscriber.userCode);
    showCheckedSnackBar(this, tr2(this, QStringLiteral("ID nusxalandi"), QStringLiteral("ID copied")),
                        AppAccent::violet, kSnackMs);
}

// Fills the header and replaces the cards and tiles with new ones made from m_subscriber. Call it
// after the record has been replaced, as nothing here is updated piece by piece.
void SubscriberProfileScreen::rebuild()
{
    m_initials->setText(initials(m_subscriber));
    m_name->setText(m_subscriber.fullName());
    m_code->setText(m_subscriber.userCode);
    // On the first run there are no old cards. Later ones are hidden at once because deleteLater()
    // waits for the event loop, and until then old and new cards would show together.
    for (QWidget *old : {m_summary, m_activity}) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    m_summary = infoCard(m_subscriber);
    m_activity = activityCard(m_subscriber.activityStats);
    // This gives the cards their parent; the cells they end up in are chosen by layoutCards() at
    // the end.
    m_cards->layout()->addWidget(m_summary);
    m_cards->layout()->addWidget(m_activity);
    // takeAt() hands over the layout item but leaves the widget alive, so both need to be disposed
    // of: the item right away, the widget later. This also removes the placeholder for an empty
    // list.
    while (QLayoutItem *item = m_purchasesLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old tiles are on their way to deletion, so their pointers must be gone before
    // layoutCards() walks the list.
    m_purchaseTiles.clear();
    if (m_subscriber.purchasedContents.isEmpty()) {
        auto *none = new SubscriberProfileCard;
        none->setObjectName(QStringLiteral("noPurchases"));
        auto *column = new QVBoxLayout(none);
        column->setContentsMargins(16, 24, 16, 24);
        column->setSpacing(8);
        column->addWidget(new IconView(AppIcon::Sell, 36, TextTone::Hint, none), 0, Qt::AlignHCenter);
        QLabel *text = named(makeLabel(QStringLiteral("Hali xarid qilinmagan"), TextStyleName::Body2, none),
                             "noPurchasesText");
        text->setAlignment(Qt::AlignHCenter);
        setTextTone(text, TextTone::Secondary);
        column->addWidget(text);
        // The placeholder goes straight into the grid and is not listed in m_purchaseTiles, so
        // layoutCards() does not move it.
        m_purchasesLayout->addWidget(none, 0, 0);
    } else {
        for (const PurchasedContent &content : std::as_const(m_subscriber.purchasedContents))
            m_purchaseTiles << purchaseTile(content);
    }
    // No real layout has 0 columns, so this gets layoutCards() past its early return. Without it a
    // rebuild at unchanged width would leave the new tiles outside the grid and without a parent.
    m_columns = 0;
    layoutCards();
}

void SubscriberProfileScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutCards();
}

void SubscriberProfileScreen::layoutCards()
{
    const bool wide = isDesktopWidth(this);
    // The width left for content: the screen's width up to kMaxContent, less the margin on both
    // sides, and never below 0 in a very small window.
    const int available = std::max(0, std::min(width(), kMaxContent) - 2 * kMargin);
    const int columns = wide ? responsiveColumnCount(2, available, kCellWidth) : 1;
    // Resizing calls this often, while the arrangement changes only at certain widths; at other
    // times the grids are left alone.
    if (wide == m_sideBySide && columns == m_columns)
        return;
    m_sideBySide = wide;
    m_columns = columns;
    // Taken out first, so that a card is not listed in its old cell as well as in the new one.
    m_cardsLayout->removeWidget(m_summary);
    m_cardsLayout->removeWidget(m_activity);
    m_cardsLayout->addWidget(m_summary, 0, 0);
    // Beside the summary in a wide window, at row 0 and column 1; below it in a narrow one, at row
    // 1 and column 0.
    m_cardsLayout->addWidget(m_activity, wide ? 0 : 1, wide ? 1 : 0);
    m_cardsLayout->setColumnStretch(0, 1);
    // In a narrow window the second column is empty and must have no stretch, or it would take a
    // share of the width.
    m_cardsLayout->setColumnStretch(1, wide ? 1 : 0);
    if (m_purchaseTiles.isEmpty())
        return;
    for (QWidget *tile : std::as_const(m_purchaseTiles))
        m_purchasesLayout->removeWidget(tile);
    m_purchasesLayout->setHorizontalSpacing(kSubscriberProfileGridGap);
    m_purchasesLayout->setVerticalSpacing(wide ? kSubscriberProfileGridGap : kSubscriberProfileNarrowGap);
    // Fills row by row: with two columns, tile 3 lands in row 1, column 1.
    for (int i = 0; i < m_purchaseTiles.size(); ++i)
        m_purchasesLayout->addWidget(m_purchaseTiles[i], i / columns, i % columns);
    // Covers both possible columns and not just those in use, so that a stretch left from two
    // columns is cleared when only one remains. The 2 has to match the maximum passed to
    // responsiveColumnCount above.
    for (int c = 0; c < 2; ++c)
        m_purchasesLayout->setColumnStretch(c, c < columns ? 1 : 0);
}

// Takes the label exactly as infoCard() writes it and returns an empty string if there is no such
// line.
QString SubscriberProfileScreen::summaryValue(const QString &label) const
{
    if (!m_summary)
        return {};
    auto *value = m_summary->findChild<QLabel *>(QStringLiteral("info_") + label);
    return value ? value->text() : QString();
}

QStringList SubscriberProfileScreen::activityValues() const
{
    QStringList values;
    // Collects the numbers in child order, which follows the order activityCard() adds the tiles:
    // sessions, minutes, active days.
    if (m_activity)
        for (QLabel *value : m_activity->findChildren<QLabel *>(QStringLiteral("statValue")))
            values << value->text();
    return values;
}

// Returns emoji and label together as shown, for example "🟢 Faol" for the level "green".
QString SubscriberProfileScreen::levelText() const
{
    auto *level = m_activity ? m_activity->findChild<QLabel *>(QStringLiteral("levelText")) : nullptr;
    return level ? level->text() : QString();
}
