/*
 * Shows the store's notifications as cards under category tabs, each tab with its own
 * all-or-unread filter. The store owns the records: taps and actions call it, and refresh()
 * redraws the header and list from what it holds. One table of categories fixes the tab order, so
 * a tab's index also finds its key, colour, unread count and filter flag. rebuildList() keeps a
 * share of the store's list and works out the positions that pass the filter, and LazyRows builds
 * the cards for them in batches. The store can be absent, and its users here handle that.
 */
#include "screens/bildirishnomalar/bildirishnomalar_screen.h"
#include "widgets/text_label.h"

#include "async/awaiters.h"
#include "l10n/app_localizations.h"
#include "state/notification_state.h"
#include "theme/animation.h"
#include "utils/activity_tile.h"
#include "utils/responsive.h"
#include "widgets/accessible_controls.h"
#include "widgets/bottom_sheet.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"
#include "widgets/gradient_band.h"
#include "widgets/lazy_rows.h"
#include "widgets/snack_bar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderMaxWidth = 800;
const QMargins kBildirishnomalarHeaderPadding{20, 20, 20, 14};
constexpr int kBildirishnomalarTitleGap = 4;
constexpr int kTabsGap = 10;
constexpr int kListMaxWidth = 800;
constexpr int kBildirishnomalarCardGap = 10;
// Bottom margin of the list, so the last card can be scrolled well clear of the lower edge.
constexpr int kFootRoom = 104;
constexpr int kBildirishnomalarCardRadius = 16;
constexpr int kBildirishnomalarEmojiBox = 44;
// More cards than a window shows; built within one turn of the loop.
constexpr int kNotificationBatch = 20;
// Opacities from 0 to 1 of the card's accent, for the fill and the outline of an unread card.
constexpr double kUnreadFill = 0.06;
constexpr double kUnreadBorder = 0.35;
constexpr double kBildirishnomalarChipTint = 0.14;
constexpr int kBildirishnomalarBadgeHeight = 18;
// ageText() counts in microseconds: 60 s x 1,000,000 here, and sixty times that for the hour.
constexpr qint64 kMinuteUs = 60'000'000;
constexpr qint64 kHourUs = 3'600'000'000;

// One tab: its caption in UTF-8, the key compared with a notification's cat, and its accent. The
// colour is a reference to the accent object, not a copy.
struct BildirishnomalarCategory {
    const char *label;
    const char *key;
    const QColor &color;
};

// The order is the tab order, and the row number is used as an index by categoryKeys(),
// unreadCounts() and m_unreadOnly. A new row therefore needs a slot in m_unreadOnly too. "all" is
// not a real category but the tab that takes everything.
const BildirishnomalarCategory kBildirishnomalarCategories[] = {
    {"Barchasi", "all", AppAccent::violet},           {"Sotuvlar", "sotuvlar", AppAccent::green},
    {"O'quvchilar", "oquvchilar", AppAccent::violet}, {"Vazifalar", "vazifalar", AppAccent::amber},
    {"Reytinglar", "reytinglar", AppAccent::amber},   {"Tizim", "tizim", AppAccent::cyan},
};

// Notifications of the "kontentlar" category have a label and colour but no tab, so they appear
// under "all" alone.
const QColor kKontentlar{0x8B, 0x5C, 0xF6};

// Changes the palette and not a style sheet, so the label's font and other colours stay as they
// were set.
void colorLabel(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Makes a small pill whose text has the full colour and whose ground has the same colour at 14
// percent, so one colour argument sets both.
QLabel *bildirishnomalarChipLabel(const QString &text, const QColor &color, QWidget *parent)
{
    auto *chip = new TextLabel(text, parent);
    chip->setTextFormat(Qt::PlainText);
    chip->setFont(AppFonts::poppins(10, QFont::DemiBold));
    chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 7px; padding: 1px 7px;")
                            .arg(AppAccent::css(AppAccent::withOpacity(color, kBildirishnomalarChipTint)),
                                 AppAccent::css(color)));
    return chip;
}

// How a withdrawal's outcome is presented. The text is a UTF-8 literal and goes through
// QString::fromUtf8() before use.
struct WithdrawLook {
    const char *text;
    AppIcon icon;
    QColor color;
};

// A status other than "success" or "failed" gets the amber look, so an unknown value still yields
// a complete result. The card's constructor also calls this for ordinary notifications and then
// leaves the result unused.
WithdrawLook withdrawLook(const QString &status)
{
    if (status == QLatin1String("success"))
        return {"Muvaffaqiyatli", AppIcon::CheckCircle, AppAccent::green};
    if (status == QLatin1String("failed"))
        return {"Amalga oshmadi", AppIcon::Cancel, AppAccent::red};
    return {"Bekor qilindi", AppIcon::RemoveCircle, AppAccent::amber};
}

// A one-pixel line in the theme's divider colour.
class DividerLine : public QWidget {
public:
    explicit DividerLine(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), appColors(this).divider); }
};

// The tinted box of a withdrawal's details; painted, so the labels in it keep the theme's tones.
class BildirishnomalarTintBox : public QWidget {
public:
    BildirishnomalarTintBox(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_color, 0.06));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    QColor m_color;
};

// Puts a caption to the left of a value that takes the remaining width. The returned layout has no
// parent yet; the caller must add it to another layout, which then owns it.
QHBoxLayout *infoRow(const QString &label, QWidget *value, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    auto *name = new TextLabel(label, parent);
    AppTextStyles::apply(name, TextStyleName::Caption);
    row->addWidget(name);
    row->addWidget(value, 1);
    return row;
}

} // namespace

// ---- FilterChip

FilterChip::FilterChip(const QColor &color, QWidget *parent) : QAbstractButton(parent), m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    // Runs between 0 at rest and 1 under the pointer and repaints on each step; paintEvent()
    // derives lift, scale and colours from this one number.
    m_hover = new AnimatedValue(0, kHoverMs, Curves::easeOutBack(), this, [this] { update(); });
}

void FilterChip::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// Measures with the bold font, the wider of the two that paintEvent() uses, so a chip keeps its
// width when its selection changes. The 28 px pad the text sideways, and the extra 6 px of height
// are the room the hover lift moves into.
QSize FilterChip::sizeHint() const
{
    const QFontMetrics metrics(AppFonts::poppins(kTextSize, QFont::Bold));
    return QSize(metrics.horizontalAdvance(text()) + 28, kHeight + 6);
}

void FilterChip::enterEvent(QEnterEvent *)
{
    m_hover->animateTo(1);
}

void FilterChip::leaveEvent(QEvent *)
{
    m_hover->animateTo(0);
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    // A selected chip takes no part in the hover effect; it stays at rest position and scale even
    // with the pointer over it.
    const double hover = m_selected ? 0 : m_hover->value();
    // At rest the pill lies 6 px below the top edge. At hover 0.5 it has risen 3 px, at hover 1 it
    // touches the top.
    QRectF box(0, 6, width(), kHeight);
    box.translate(0, -6 * hover);
    const double grow = 1 + 0.05 * hover;
    // Moves the origin to the pill's centre, scales, and moves it back, so the pill grows evenly
    // around its middle. Scaling alone would work from the widget's corner and push the pill right
    // and down.
    painter.translate(box.center());
    painter.scale(grow, grow);
    painter.translate(-box.center());
    box.adjust(1, 1, -1, -1);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
    } else {
        // The accent fades in with the hover value: at 0.5 the fill has opacity 0.08 x 0.5 = 0.04
        // and the border 0.25. At exactly 0 the theme's own colours are used, since the accent
        // would be fully transparent.
        painter.setBrush(hover > 0 ? AppAccent::withOpacity(m_color, 0.08 * hover) : colors.accentSoft);
        painter.setPen(QPen(hover > 0 ? AppAccent::withOpacity(m_color, 0.5 * hover) : colors.divider, 1));
    }
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(m_selected ? AppAccent::white : colors.textSecondary);
    painter.setFont(AppFonts::poppins(kTextSize, m_selected ? QFont::Bold : QFont::DemiBold));
    painter.drawText(box, Qt::AlignCenter, text());
}

// ---- NotificationCard

NotificationCard::NotificationCard(const AppNotification &n, QWidget *parent)
    : QWidget(parent), m_notification(n)
{
    // The card is a plain QWidget, not a button, so its press role, tab focus, cursor and
    // accessible name have to be set by hand. Everything on it is built once from the notification
    // passed in; a changed record gets a new card.
    accessible::markPressable(this);
    setObjectName(QStringLiteral("notificationCard"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(n.title);
    // The presence of a withdrawal status decides the card's form: an amount, reason and status
    // box in place of the subtitle and category chip. It also decides the accent, outcome colour
    // or category colour.
    const bool withdraw = n.withdrawStatus.has_value();
    const WithdrawLook look = withdrawLook(n.withdrawStatus.value_or(QString()));
    m_accent = withdraw ? look.color : BildirishnomalarScreen::categoryColor(n.cat);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    // Fires while the button is still held. The flag tells mouseReleaseEvent() that this press has
    // been used, so letting go does not count as a tap as well.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        emit actionsRequested();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *emoji = new TextLabel(n.emoji, this);
    emoji->setTextFormat(Qt::PlainText);
    emoji->setAlignment(Qt::AlignCenter);
    emoji->setFixedSize(kBildirishnomalarEmojiBox, kBildirishnomalarEmojiBox);
    emoji->setFont(AppFonts::poppins(20));
    emoji->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 12px;")
            .arg(AppAccent::css(AppAccent::withOpacity(m_accent, kBildirishnomalarChipTint))));
    row->addWidget(emoji, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto *title = new TextLabel(n.title, this);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setWordWrap(true);
    // Unread shows in three ways: the bold title, the dot beside it, and the tint and outline from
    // paintEvent().
    title->setFont(AppFonts::poppins(14, n.isRead ? QFont::Medium : QFont::Bold));
    setTextTone(title, TextTone::Primary);
    titleRow->addWidget(title, 1);
    if (!n.isRead) {
        auto *dot = new TextLabel(this);
        dot->setTextFormat(Qt::PlainText);
        dot->setObjectName(QStringLiteral("cardUnreadDot"));
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 4px;").arg(AppAccent::css(m_accent)));
        titleRow->addWidget(dot, 0, Qt::AlignVCenter);
    }
    texts->addLayout(titleRow);
    // Worked out once, when the card is built; the label does not count on by itself and changes
    // with the next rebuild of the list.
    const QString age = BildirishnomalarScreen::ageText(n.createdAt, DateTime::now());
    if (!withdraw) {
        auto *subtitle = new TextLabel(n.subtitle, this);
        subtitle->setObjectName(QStringLiteral("cardSubtitle"));
        subtitle->setWordWrap(true);
        AppTextStyles::apply(subtitle, TextStyleName::Body2);
        // Caps the wrapped subtitle at two lines plus 2 px of slack, so a long text cannot stretch
        // the card. The height comes from the label's font, so the style has to be applied first.
        subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(subtitle);
        auto *meta = new QHBoxLayout;
        meta->setSpacing(8);
        const QString label = BildirishnomalarScreen::categoryLabel(n.cat);
        // categoryLabel() returns an empty string for a category it does not know; such a card
        // goes without a chip.
        if (!label.isEmpty()) {
            QLabel *chip = bildirishnomalarChipLabel(label, m_accent, this);
            chip->setObjectName(QStringLiteral("cardCategory"));
            meta->addWidget(chip);
        }
        auto *ageLabel = new TextLabel(age, this);
        ageLabel->setObjectName(QStringLiteral("cardAge"));
        AppTextStyles::apply(ageLabel, TextStyleName::Caption);
        meta->addWidget(ageLabel);
        meta->addStretch();
        texts->addLayout(meta);
    } else {
        auto *ageLabel = new TextLabel(age, this);
        ageLabel->setObjectName(QStringLiteral("cardAge"));
        AppTextStyles::apply(ageLabel, TextStyleName::Caption);
        texts->addWidget(ageLabel);
        auto *box = new BildirishnomalarTintBox(look.color, this);
        box->setObjectName(QStringLiteral("withdrawBox"));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(10, 8, 10, 8);
        boxLayout->setSpacing(4);
        auto *amount = new TextLabel(n.amount.value_or(QString()), box);
        amount->setObjectName(QStringLiteral("withdrawAmount"));
        amount->setFont(AppFonts::poppins(12, QFont::DemiBold));
        setTextTone(amount, TextTone::Primary);
        boxLayout->addLayout(infoRow(QStringLiteral("Miqdor:"), amount, box));
        // A reason belongs to an unsuccessful withdrawal, so one sent along with a success is not
        // shown. Reading the status without a check is fine here, because this branch runs only
        // when it is set.
        if (n.withdrawReason && *n.withdrawStatus != QLatin1String("success")) {
            auto *reason = new TextLabel(*n.withdrawReason, box);
            reason->setTextFormat(Qt::PlainText);
            reason->setObjectName(QStringLiteral("withdrawReason"));
            reason->setWordWrap(true);
            reason->setFont(AppFonts::poppins(12));
            colorLabel(reason, look.color);
            boxLayout->addLayout(infoRow(QStringLiteral("Sabab:"), reason, box));
        }
        QLabel *status = bildirishnomalarChipLabel(QString::fromUtf8(look.text), look.color, box);
        status->setObjectName(QStringLiteral("withdrawStatus"));
        auto *statusRow = new QHBoxLayout;
        auto *icon = new IconView(look.icon, 14, TextTone::Accent, box);
        icon->setColor(look.color);
        icon->setFilled(true);
        statusRow->setSpacing(4);
        statusRow->addWidget(icon);
        statusRow->addWidget(status);
        statusRow->addStretch();
        // infoRow() takes a widget as its value, so the icon and chip are laid out inside a box of
        // their own. Its margins are zeroed to line the row up with the others.
        auto *statusBox = new QWidget(box);
        statusBox->setLayout(statusRow);
        statusRow->setContentsMargins(0, 0, 0, 0);
        boxLayout->addLayout(infoRow(QStringLiteral("Holat:"), statusBox, box));
        texts->addWidget(box);
    }
    row->addLayout(texts, 1);
}

// Paints in layers: first the plain card, then for an unread one the accent tint and outline on
// top. A read withdrawal gets a thin divider outline instead, and other read cards have no
// outline.
void NotificationCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    // A 1 px pen is centred on its path, so half a pixel of inset puts the line on whole pixels
    // and keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(colors.card);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(box, kBildirishnomalarCardRadius, kBildirishnomalarCardRadius);
    if (!m_notification.isRead) {
        painter.setBrush(AppAccent::withOpacity(m_accent, kUnreadFill));
        painter.setPen(QPen(AppAccent::withOpacity(m_accent, kUnreadBorder), 1));
        painter.drawRoundedRect(box, kBildirishnomalarCardRadius, kBildirishnomalarCardRadius);
    } else if (m_notification.withdrawStatus) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors.divider, 1));
        painter.drawRoundedRect(box, kBildirishnomalarCardRadius, kBildirishnomalarCardRadius);
    }
}

void NotificationCard::mousePressEvent(QMouseEvent *event)
{
    // Only the left button arms the timer. The flag is cleared here because the previous press may
    // have left it set.
    if (event->button() == Qt::LeftButton) {
        m_longPressed = false;
        m_longPress->start();
    }
}

void NotificationCard::mouseReleaseEvent(QMouseEvent *event)
{
    // An inactive timer means either that the long press has fired or that no left press was begun
    // on this card; neither is a tap.
    const bool wasLong = m_longPressed || !m_longPress->isActive();
    m_longPress->stop();
    // Letting go outside the card cancels the tap, as it does with a button.
    if (event->button() == Qt::LeftButton && !wasLong && rect().contains(event->position().toPoint()))
        emit tapped();
}

// Opens the same actions as a long press, for a right click; accepting the event stops it from
// reaching the parent widgets.
void NotificationCard::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    emit actionsRequested();
}

void NotificationCard::keyPressEvent(QKeyEvent *event)
{
    // Gives the keyboard both gestures: Enter or Space for a tap, the Menu key for the actions.
    // Other keys go to the base class, so normal key handling goes on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped();
        return;
    }
    if (event->key() == Qt::Key_Menu) {
        emit actionsRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- BildirishnomalarScreen

const QStringList &BildirishnomalarScreen::categoryKeys()
{
    // Built on first use from the category table and kept for the life of the program, so the
    // returned reference stays valid.
    static const QStringList keys = [] {
        QStringList list;
        for (const BildirishnomalarCategory &category : kBildirishnomalarCategories)
            list << QString::fromLatin1(category.key);
        return list;
    }();
    return keys;
}

// Returns an empty string for an unknown category and for "all". The loop rules out "all" by name,
// since its row would otherwise match and put that tab's caption on a card.
QString BildirishnomalarScreen::categoryLabel(const QString &cat)
{
    if (cat == QLatin1String("kontentlar"))
        return QStringLiteral("Kontentlar");
    for (const BildirishnomalarCategory &category : kBildirishnomalarCategories) {
        if (cat != QLatin1String("all") && cat == QLatin1String(category.key))
            return QString::fromUtf8(category.label);
    }
    return QString();
}

// Follows the same lookup as categoryLabel() but always has an answer, violet when nothing
// matches, so a card never lacks an accent.
QColor BildirishnomalarScreen::categoryColor(const QString &cat)
{
    if (cat == QLatin1String("kontentlar"))
        return kKontentlar;
    for (const BildirishnomalarCategory &category : kBildirishnomalarCategories) {
        if (cat != QLatin1String("all") && cat == QLatin1String(category.key))
            return category.color;
    }
    return AppAccent::violet;
}

// Takes the current time as an argument, which makes the result depend on its inputs alone for
// ages below a day. Divisions round down: 59 min 59 s is 3,599,000,000 us and reads as 59 minutes,
// 60 minutes reads as 1 hour, 23 h 59 min as 23 hours. From 24 hours on the date is shown.
QString BildirishnomalarScreen::ageText(const DateTime &createdAt, const DateTime &now)
{
    // A time a little ahead of this machine's clock reads as just now.
    const qint64 difference = std::max<qint64>(0, (now - createdAt).count());
    const qint64 minutes = difference / kMinuteUs;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" daqiqa oldin");
    const qint64 hours = difference / kHourUs;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral(" soat oldin");
    return formatDate(createdAt.toQDateTime());
}

// As a page of its own the screen gets a back arrow; otherwise it keeps room for the tab bar. The
// rest is the same in both uses.
BildirishnomalarScreen::BildirishnomalarScreen(bool asPage, QWidget *parent)
    : Page({.body = Body::Fill, .padding = QMargins(), .tabBarRoom = !asPage}, parent)
{
    setObjectName(QStringLiteral("BildirishnomalarScreen"));
    auto *band = new GradientBand(0, kHeaderMaxWidth, this);
    band->setPadding(kBildirishnomalarHeaderPadding);
    QVBoxLayout *header = band->column();
    header->setSpacing(kBildirishnomalarTitleGap);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    if (asPage) {
        auto *back = new IconButton(AppIcon::ArrowBack, 22, band);
        back->setObjectName(QStringLiteral("notificationsBack"));
        back->setTone(TextTone::White);
        back->setAccessibleName(tr2(this, QStringLiteral("Orqaga"), QStringLiteral("Back")));
        connect(back, &QAbstractButton::clicked, this, &Page::goBack);
        top->addWidget(back, 0, Qt::AlignTop);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(kBildirishnomalarTitleGap);
    m_title = new TextLabel(band);
    m_title->setObjectName(QStringLiteral("notificationsTitle"));
    AppTextStyles::apply(m_title, TextStyleName::Heading2);
    setTextTone(m_title, TextTone::White);
    m_subtitle = new TextLabel(QStringLiteral("Faoliyat va yangiliklar"), band);
    AppTextStyles::apply(m_subtitle, TextStyleName::Body2);
    setTextTone(m_subtitle, TextTone::White);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    top->addLayout(titles, 1);
    m_loading = new ProgressRing(18, AppAccent::white, band);
    m_loading->setObjectName(QStringLiteral("notificationsLoading"));
    // Hidden from the start, as is the mark-all button below; refreshHeader() decides when either
    // is shown.
    m_loading->hide();
    top->addWidget(m_loading, 0, Qt::AlignVCenter);
    auto *markAll = new ChipButton(AppIcon::DoneAll, band);
    markAll->setObjectName(QStringLiteral("markAllRead"));
    markAll->setText(QStringLiteral("Barchasini o'qi"));
    markAll->setAccessibleName(markAll->text());
    m_markAll = markAll;
    m_markAll->hide();
    connect(m_markAll, &QAbstractButton::clicked, this, [this] {
        // Reads the current tab at the moment of the click, so the store is asked to mark the
        // category on view, or "all" on the first tab.
        if (NotificationState *s = store())
            (void)s->markAllRead(categoryKeys().at(m_tabs->currentIndex()));
    });
    top->addWidget(m_markAll, 0, Qt::AlignVCenter);
    m_refresh = new IconButton(AppIcon::Refresh, 22, band);
    m_refresh->setObjectName(QStringLiteral("notificationsRefresh"));
    m_refresh->setAccessibleName(tr2(this, QStringLiteral("Yangilash"), QStringLiteral("Refresh")));
    m_refresh->setTone(TextTone::White);
    connect(m_refresh, &QAbstractButton::clicked, this, &BildirishnomalarScreen::reload);
    top->addWidget(m_refresh, 0, Qt::AlignVCenter);
    header->addLayout(top);
    m_tabs = new BandTabBar(band);
    m_tabs->setObjectName(QStringLiteral("notificationTabs"));
    for (const BildirishnomalarCategory &category : kBildirishnomalarCategories)
        m_tabs->addTab(QString::fromUtf8(category.label));
    m_tabs->setAccessibleName(QStringLiteral("Bildirishnomalar"));
    header->addSpacing(kTabsGap);
    header->addWidget(m_tabs);
    setHeader(band);
    // The shortcut works only while the focus is in this screen or one of its children, so F5
    // elsewhere in the window does not reload the notifications.
    auto *f5 =
        new QShortcut(QKeySequence(Qt::Key_F5), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &BildirishnomalarScreen::reload);

    // Filter bar, divider, list.
    auto *filters = new QWidget(this);
    auto *filterRow = new QHBoxLayout(filters);
    filterRow->setContentsMargins(16, 8, 16, 8);
    filterRow->setSpacing(8);
    m_allChip = new FilterChip(AppAccent::violet, filters);
    m_allChip->setObjectName(QStringLiteral("filterAll"));
    m_allChip->setText(QStringLiteral("Barchasi"));
    // Gets no caption here; rebuildList() writes it, as it includes the number of unread items.
    m_unreadChip = new FilterChip(AppAccent::violet, filters);
    m_unreadChip->setObjectName(QStringLiteral("filterUnread"));
    filterRow->addWidget(m_allChip);
    filterRow->addWidget(m_unreadChip);
    filterRow->addStretch();
    // The filter is stored per tab, so switching tabs and coming back finds the earlier choice.
    connect(m_allChip, &QAbstractButton::clicked, this,
            [this] { setUnreadOnly(m_tabs->currentIndex(), false); });
    connect(m_unreadChip, &QAbstractButton::clicked, this,
            [this] { setUnreadOnly(m_tabs->currentIndex(), true); });
    auto *center = new ResponsiveCenter(filters, kListMaxWidth, std::nullopt, this);
    column()->addWidget(center);
    column()->addWidget(new DividerLine(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("notificationsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow to the viewport, which gives the empty state's stretch some height to
    // fill when there are no cards.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    setThemeRole(content, ThemeRole::Page);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(16, 12, 16, kFootRoom);
    m_listLayout->setSpacing(kBildirishnomalarCardGap);
    // A card, with its style sheets and its emoji, costs about a millisecond to build.
    m_rows = new LazyRows(m_list, kNotificationBatch);
    contentLayout->addWidget(new ResponsiveCenter(m_list, kListMaxWidth, std::nullopt, content));
    m_empty = new EmptyState(AppIcon::Bell, content);
    m_empty->title()->setObjectName(QStringLiteral("notificationsEmpty"));
    m_empty->setTitle(QStringLiteral("Bildirishnoma yo'q"));
    contentLayout->addWidget(m_empty, 1);
    scroll->setWidget(content);
    column()->addWidget(scroll, 1);

    // Connected only after the tabs and the list exist. QTabBar already emits currentChanged when
    // its first tab is added, and refresh() at that point would reach widgets not yet created.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { refresh(); });
    retranslate();
    bindStore<NotificationState>(&BildirishnomalarScreen::refresh);
    // Fills the screen right away. It also works without a store, in which case the counts are
    // zero and the empty state shows.
    refresh();
}

// May return null, so callers check the pointer before using it.
NotificationState *BildirishnomalarScreen::store() const
{
    return bound<NotificationState>();
}

void BildirishnomalarScreen::retranslate()
{
    m_title->setText(tr2(this, QStringLiteral("Bildirishnomalar"), QStringLiteral("Notifications")));
    m_refresh->setAccessibleName(tr2(this, QStringLiteral("Yangilash"), QStringLiteral("Refresh")));
    // Built from the accessible name set just above, so the order of these two lines matters.
    m_refresh->setToolTip(m_refresh->accessibleName() + QStringLiteral(" (F5)"));
}

// Returns indexes into the store's items in their stored order, not copies. For unread "sotuvlar",
// read "tizim", read "sotuvlar", tab 1 gives 0 and 2, and with its unread filter on just 0. The
// indexes hold only for the list as it was when they were taken.
QList<qsizetype> BildirishnomalarScreen::positionsOf(int tab) const
{
    QList<qsizetype> positions;
    NotificationState *s = store();
    // Checked before the lookups below, which need a valid index. A tab bar without a current tab
    // reports -1, and that ends here with an empty result.
    if (!s || tab < 0 || tab >= int(std::size(kBildirishnomalarCategories)))
        return positions;
    const QString &key = categoryKeys().at(tab);
    const bool all = key == QLatin1String("all");
    const bool unreadOnly = m_unreadOnly.at(tab);
    const QList<AppNotification> &items = s->items();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const AppNotification &n = items.at(i);
        if ((all || n.cat == key) && !(unreadOnly && n.isRead))
            positions << i;
    }
    return positions;
}

QList<AppNotification> BildirishnomalarScreen::notificationsOf(int tab) const
{
    QList<AppNotification> list;
    NotificationState *s = store();
    // Without a store positionsOf() returns nothing, so the loop body, which uses the pointer
    // unchecked, does not run.
    for (const qsizetype i : positionsOf(tab))
        list << s->items().at(i);
    return list;
}

// Counts for every tab in one pass over the items. An unread "sotuvlar" adds 1 to tabs 0 and 1, an
// unread "kontentlar" to tab 0 alone. The unread-only filter plays no part.
QList<int> BildirishnomalarScreen::unreadCounts() const
{
    const QStringList &keys = categoryKeys();
    QList<int> counts(keys.size(), 0);
    NotificationState *s = store();
    if (!s)
        return counts;
    for (const AppNotification &n : s->items()) {
        if (n.isRead)
            continue;
        // The comparison yields a bool that is added as 0 or 1.
        for (qsizetype tab = 0; tab < keys.size(); ++tab)
            counts[tab] += keys.at(tab) == QLatin1String("all") || n.cat == keys.at(tab);
    }
    return counts;
}

int BildirishnomalarScreen::unreadCountOf(int tab) const
{
    const QList<int> counts = unreadCounts();
    // An index outside the tabs counts as zero and not as an error.
    return tab >= 0 && tab < counts.size() ? counts.at(tab) : 0;
}

void BildirishnomalarScreen::setUnreadOnly(int tab, bool on)
{
    // The tab must be a valid index; both chips pass the current one. The flag changes first
    // because refresh() reads it.
    m_unreadOnly.at(tab) = on;
    refresh();
}

QList<NotificationCard *> BildirishnomalarScreen::cards() const
{
    // Finds just the cards built so far. Later batches are missing until they are scrolled to, so
    // this can be shorter than notificationsOf() for the same tab.
    return m_list->findChildren<NotificationCard *>(QString(), Qt::FindDirectChildrenOnly);
}

void BildirishnomalarScreen::reload()
{
    // Shared by the refresh button and F5. The returned value is dropped on purpose; the header
    // learns of a running load from the store's isLoading().
    if (NotificationState *s = store())
        (void)s->reload();
}

// Redraws everything from the store and the current tab. Tab changes, filter changes and the store
// binding all lead here, so it must not rely on what was shown before.
void BildirishnomalarScreen::refresh()
{
    refreshHeader();
    rebuildList();
}

void BildirishnomalarScreen::refreshHeader()
{
    NotificationState *s = store();
    const bool loading = s && s->isLoading();
    m_loading->setVisible(loading);
    const int tab = m_tabs->currentIndex();
    const QList<int> counts = unreadCounts();
    // value() gives 0 for an index out of range, where at() would not allow it. The button shows
    // only when the current tab has something to mark and no load is running.
    m_markAll->setVisible(!loading && counts.value(tab) > 0);
    for (int i = 0; i < m_tabs->count(); ++i) {
        const int count = counts.value(i);
        // The tab bar itself remembers the badge, so no separate list is kept. An existing badge
        // is reused and only its number changes.
        auto *badge = qobject_cast<QLabel *>(m_tabs->tabButton(i, QTabBar::RightSide));
        if (count > 0) {
            if (!badge) {
                badge = new TextLabel(m_tabs);
                badge->setTextFormat(Qt::PlainText);
                badge->setObjectName(QStringLiteral("tabBadge"));
                badge->setAlignment(Qt::AlignCenter);
                badge->setFont(AppFonts::poppins(10, QFont::Bold));
                // Minimum width equals the height of 18 and the radius is 9, so one digit sits in
                // a circle and longer numbers widen it to a pill.
                badge->setMinimumWidth(kBildirishnomalarBadgeHeight);
                badge->setFixedHeight(kBildirishnomalarBadgeHeight);
                badge->setStyleSheet(
                    QStringLiteral("background: %1; color: white; border-radius: 9px; padding: 0 5px;")
                        .arg(AppAccent::css(AppAccent::red)));
                m_tabs->setTabButton(i, QTabBar::RightSide, badge);
            }
            badge->setText(QString::number(count));
        } else if (badge) {
            // Taking the badge off the tab only hides it and does not delete it, so it has to be
            // deleted here as well.
            m_tabs->setTabButton(i, QTabBar::RightSide, nullptr);
            badge->deleteLater();
        }
    }
}

void BildirishnomalarScreen::rebuildList()
{
    const int tab = m_tabs->currentIndex();
    // Indexes the table without a check and relies on the tab bar always having a current tab,
    // which the constructor ensures by adding one for each row.
    const QColor color = kBildirishnomalarCategories[tab].color;
    const int unread = unreadCountOf(tab);
    m_allChip->setColor(color);
    m_unreadChip->setColor(color);
    m_allChip->setSelected(!m_unreadOnly.at(tab));
    m_unreadChip->setSelected(m_unreadOnly.at(tab));
    // With 3 unread the caption ends in "(3)"; with none the brackets are left out.
    m_unreadChip->setText(unread >= 1 ? QStringLiteral("O'qilmaganlar (%1)").arg(unread)
                                      : QStringLiteral("O'qilmaganlar"));
    m_unreadChip->setAccessibleName(m_unreadChip->text());
    m_allChip->setAccessibleName(m_allChip->text());
    // The chip's size hint depends on its caption, and a new count can change the width; this
    // makes the layout ask again.
    m_unreadChip->updateGeometry();

    // A card may be the one whose tap led here, so it goes after the event.
    for (NotificationCard *card : cards()) {
        // Deletion comes later, so the card is hidden and taken out of m_list now. Otherwise
        // cards() would still find it and it would stay on screen beside the new ones.
        card->hide();
        card->setParent(nullptr);
        card->deleteLater();
    }
    // takeAt() hands over ownership of the layout item, so it is deleted here. That frees the item
    // and the old stretch, not a widget.
    while (QLayoutItem *item = m_listLayout->takeAt(0))
        delete item;
    NotificationState *s = store();
    // The store's list is shared, not copied; the cards read it through the tab's positions. The
    // list shown before may be the last share of thousands of records: let go of on a worker.
    QList<AppNotification> shown = std::exchange(m_shown, s ? s->items() : QList<AppNotification>());
    if (!shown.isEmpty())
        async::dropOnWorker(std::move(shown));
    // These positions belong to the list just kept in m_shown. Cards built on a later scroll look
    // them up there and not in the store, so they stay correct even if the store's list has
    // changed in the meantime. The two must be replaced together.
    const QList<qsizetype> list = positionsOf(tab);
    // The stretch goes in first and stays last, since each card is inserted at its own index
    // before it; it keeps a short list at the top.
    m_listLayout->addStretch();
    // Cards go in above the stretch, a batch at a time as the list is scrolled.
    m_rows->reset(int(list.size()), [this, list](int index) {
        const AppNotification &n = m_shown.at(list.at(index));
        auto *card = new NotificationCard(n, m_list);
        // The handlers keep their own id and notification copy. The reference above points into
        // m_shown, which the next rebuild replaces.
        const QString id = n.id;
        connect(card, &NotificationCard::tapped, this, [this, id] {
            if (NotificationState *s = store())
                (void)s->markRead(id);
        });
        connect(card, &NotificationCard::actionsRequested, this, [this, n] { showActions(n); });
        m_listLayout->insertWidget(index, card);
    });
    // Exactly one of the list and the empty state is visible, decided by the filtered positions
    // and not by the cards built so far.
    m_list->setVisible(!list.isEmpty());
    m_empty->setVisible(list.isEmpty());
    m_empty->setColor(color);
    // An empty unread filter says that nothing is unread; without the filter the section itself is
    // called empty.
    m_empty->setLine(m_unreadOnly.at(tab) ? QStringLiteral("O'qilmagan bildirishnomalar yo'q")
                                          : QStringLiteral("Hozircha bu bo'limda hech narsa yo'q"));
    m_empty->setBusy(s && s->isLoading());
}

void BildirishnomalarScreen::showActions(const AppNotification &notification)
{
    auto *sheet = new BottomSheet(this, QString());
    sheet->setObjectName(QStringLiteral("NotificationActions"));
    // The screen may be gone by the time a row is clicked, so the handlers check this pointer
    // first. The sheet is the context object of both connections, so they end with it and its
    // plain pointer is good inside them.
    QPointer<BildirishnomalarScreen> self(this);
    const QString id = notification.id;
    // A notification that is already read gets no mark-as-read row, which leaves deletion as the
    // single action.
    if (!notification.isRead) {
        auto *read = new QPushButton(QStringLiteral("O'qilgan deb belgilash"), sheet->card());
        read->setObjectName(QStringLiteral("actionMarkRead"));
        read->setIcon(QIcon(iconPixmap(AppIcon::DoneAll, 20, AppAccent::violet)));
        read->setFlat(true);
        read->setFont(AppFonts::poppins(15, QFont::Medium));
        read->setStyleSheet(QStringLiteral("text-align: left; padding: 12px;"));
        connect(read, &QPushButton::clicked, sheet, [self, sheet, id] {
            // The sheet closes before the store is called, so it is no longer open when a change
            // in the store rebuilds the list.
            sheet->close();
            if (self && self->store())
                (void)self->store()->markRead(id);
        });
        sheet->addRow(read);
    }
    auto *remove =
        new QPushButton(tr2(this, QStringLiteral("O'chirish"), QStringLiteral("Delete")), sheet->card());
    remove->setObjectName(QStringLiteral("actionDelete"));
    remove->setIcon(QIcon(iconPixmap(AppIcon::Delete, 20, AppAccent::red)));
    remove->setFlat(true);
    remove->setFont(AppFonts::poppins(15, QFont::Medium));
    remove->setStyleSheet(
        QStringLiteral("text-align: left; padding: 12px; color: %1;").arg(AppAccent::css(AppAccent::red)));
    // Closes the sheet first and then starts the deletion, if the screen and its store still
    // exist. The running task is moved into a coroutine that owns it until it finishes.
    connect(remove, &QPushButton::clicked, sheet, [self, sheet, id] {
        sheet->close();
        if (!self || !self->store())
            return;
        // The card comes back when the backend refuses; the teacher hears why.
        [](QPointer<BildirishnomalarScreen> self, Task<std::optional<QString>> deletion) -> Task<> {
            const std::optional<QString> error = co_await std::move(deletion);
            // An empty result means the deletion went through. The screen is checked again because
            // it may have closed during the wait; the error then goes unshown.
            if (error && self)
                showSnackBar(self, QStringLiteral("Xato: ") + *error, SnackKind::Error);
        }(self, self->store()->delete_(id));
    });
    sheet->addRow(remove);
    (void)sheet->exec();
}
