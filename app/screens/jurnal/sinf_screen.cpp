/*
 * Builds the page of one group: app bar actions, a wrapping row of tools, the pupils and the
 * homework, the two lists each with a count and an empty-state card. The group passed in is kept
 * as a fallback, while the group shown is looked up again by its id whenever a bound store
 * notifies. Both lists are drawn by discarding the old tiles and building new ones, so tiles are
 * snapshots and hold no live state. Actions on a tile therefore carry their own copy of the data
 * and a guarded pointer to the screen. The pupil order is a display choice kept in the preferences
 * and applied to a copy at each rebuild; the group itself stays in its own order.
 */
#include "screens/jurnal/sinf_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/jurnal/davomat_screen.h"
#include "screens/jurnal/guruh_look.h"
#include "screens/jurnal/guruh_sozlamalari_screen.h"
#include "screens/jurnal/guruh_statistika_screen.h"
#include "screens/jurnal/obunachi_tanlash_screen.h"
#include "screens/jurnal/oflayn_oquvchi_qoshish_screen.h"
#include "screens/jurnal/student_tile.h"
#include "screens/jurnal/test_natijasi_screen.h"
#include "screens/jurnal/tolovlar_screen.h"
#include "screens/jurnal/vazifa_berish_screen.h"
#include "screens/jurnal/vazifa_statistika_screen.h"
#include "services/api_service.h"
#include "services/preferences.h"
#include "state/guruh_state.h"
#include "state/notification_state.h"
#include "state/vazifa_state.h"
#include "theme/animation.h"
#include "widgets/app_bar.h"
#include "widgets/bottom_sheet.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/long_press.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include "async/task.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gap between the tools in a row and between the blocks of the page column; the wrapped tool rows
// use half of it vertically.
constexpr int kSinfSpacing = 12;
constexpr int kSinfSectionGap = 10;
constexpr int kSinfPillHeight = 36;
constexpr int kSinfPillIcon = 16;
// The two ends of the pill's fill opacity: this one at rest, kPillTintHover with the pointer fully
// over it.
constexpr double kSinfPillTint = 0.10;
constexpr double kPillTintHover = 0.18;
// Fractions of the pill's size: growth at full hover and shrinkage at full press. They are summed,
// so they can act at the same time.
constexpr double kPillGrow = 0.04;
constexpr double kPillShrink = 0.05;
// Length of the hover animation in milliseconds; the press animation takes half of it, 70 ms.
constexpr int kPillMs = 140;
constexpr int kSinfCardRadius = 16;
constexpr int kSinfBadge = 48;
constexpr double kBadgeEmoji = 24;
constexpr int kSinfEmptyIcon = 36;
constexpr int kSinfChipRadius = 8;
constexpr double kSinfChipTint = 0.12;
constexpr int kStatsWidth = 150;
constexpr int kStatsHeight = 40;
constexpr int kSortTile = 36;

// A small pill in the accent colour on a light tint of it; it grows a little under the pointer
// and shrinks while pressed.
class TopButton : public QAbstractButton {
public:
    TopButton(AppIcon icon, const QString &label, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kSinfPillHeight);
        // Both values run from 0 to 1 and do nothing but request a repaint; paintEvent turns them
        // into a scale and a tint. The layout size never changes, so neighbours do not move while
        // a pill animates.
        m_hover = new AnimatedValue(0, kPillMs, QEasingCurve::OutCubic, this, [this] { update(); });
        m_press = new AnimatedValue(0, kPillMs / 2, QEasingCurve::OutCubic, this, [this] { update(); });
        connect(this, &QAbstractButton::pressed, this, [this] { m_press->animateTo(1); });
        connect(this, &QAbstractButton::released, this, [this] { m_press->animateTo(0); });
    }
    QSize sizeHint() const override
    {
        // The 34 covers the fixed gaps around icon and text. With a text 60 wide the hint is 110:
        // the text runs from 36 to 96 and the pill ends at 108, leaving 12 on the right as on the
        // left. The font has to match the one in paintEvent, or the label no longer fits its
        // measure.
        return QSize(QFontMetrics(AppFonts::poppins(13, 600)).horizontalAdvance(text()) + kSinfPillIcon + 34,
                     kSinfPillHeight);
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_hover->animateTo(1);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hover->animateTo(0);
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Hovered gives 1.04, hovered and pressed 0.99, pressed without hover 0.95.
        const double scale = 1 + kPillGrow * m_hover->value() - kPillShrink * m_press->value();
        // Scaling works from the origin, so the centre is moved there first and back afterwards;
        // otherwise the pill would grow towards the bottom right.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.translate(-width() / 2.0, -height() / 2.0);
        // The inset of 2 leaves room to grow inside the widget: the pill is 32 high and reaches
        // 33.28 at full hover, within the 36 available.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(Qt::NoPen);
        // Blends the opacity linearly with the hover value: halfway through the animation it is
        // 0.14.
        painter.setBrush(AppAccent::withOpacity(
            AppAccent::violet, kSinfPillTint + (kPillTintHover - kSinfPillTint) * m_hover->value()));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QRectF iconBox(box.left() + 12, box.center().y() - kSinfPillIcon / 2.0, kSinfPillIcon,
                             kSinfPillIcon);
        paintIcon(painter, m_icon, iconBox, AppAccent::violet, true);
        painter.setPen(AppAccent::violet);
        painter.setFont(AppFonts::poppins(13, 600));
        // The left edge moves to 6 past the icon. The offset is taken relative to the box because
        // adjusted() adds to its current left edge.
        painter.drawText(box.adjusted(iconBox.right() - box.left() + 6, 0, 0, 0),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    AppIcon m_icon;
    AnimatedValue *m_hover = nullptr;
    AnimatedValue *m_press = nullptr;
};

// Children placed right-aligned in rows that wrap when the width runs out.
class WrapRow : public QWidget {
public:
    explicit WrapRow(QWidget *parent) : QWidget(parent)
    {
        // The height depends on how many rows the width allows, so the policy and
        // hasHeightForWidth() both tell the parent layout to ask for it.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Takes the widget as a child and places it at once, since this class positions its children
    // itself and has no QLayout. The order of the calls is the reading order from left to right.
    void add(QWidget *child)
    {
        child->setParent(this);
        m_children.append(child);
        place(width());
    }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same routine as the placement but without applying it, so the reported height
    // matches the rows that resizeEvent will lay out.
    int heightForWidth(int width) const override { return layoutFor(width, false); }
    QSize sizeHint() const override
    {
        // Width that holds all children in one row. A gap is counted after the last child too:
        // three children of 100 give 336 where 324 would do.
        int total = 0;
        for (QWidget *child : m_children)
            total += child->sizeHint().width() + kSinfSpacing;
        return QSize(total, kSinfPillHeight);
    }
    // A minimum width of 0 lets the page shrink below one row; the children then wrap instead of
    // forcing the page wider.
    QSize minimumSizeHint() const override { return QSize(0, kSinfPillHeight); }

protected:
    void resizeEvent(QResizeEvent *) override { place(width()); }

private:
    void place(int width) { layoutFor(width, true); }
    // Splits the children into rows, then walks the rows and returns the total height; geometry is
    // set just when `apply` is true. Example for width 300 and children of 120, 100 and 150: the
    // first two use 232, the third would need 394 and starts a second row. The first row gets x 68
    // and 200, the second x 150, and the height is 78.
    int layoutFor(int width, bool apply) const
    {
        // Rows from the right edge: fill a row, then start the next one below.
        QList<QList<QWidget *>> rows(1);
        int used = 0;
        for (QWidget *child : m_children) {
            const int w = child->sizeHint().width();
            // The first child of a row is accepted whatever its width, so a child wider than the
            // whole widget gets a row of its own and no empty row is produced.
            if (!rows.last().isEmpty() && used + kSinfSpacing + w > width) {
                rows.append(QList<QWidget *>());
                used = 0;
            }
            // The gap counts between children, not before the first one in a row.
            used += (rows.last().isEmpty() ? 0 : kSinfSpacing) + w;
            rows.last().append(child);
        }
        int y = 0;
        for (const QList<QWidget *> &row : rows) {
            int x = width;
            // Goes backwards because x moves left from the right edge: the last child added ends
            // up rightmost and the order of adding is kept.
            for (auto it = row.crbegin(); it != row.crend(); ++it) {
                const int w = (*it)->sizeHint().width();
                x -= w;
                if (apply)
                    (*it)->setGeometry(std::max(0, x), y, std::min(w, width), kSinfPillHeight);
                x -= kSinfSpacing;
            }
            // Advances by the pill height and a row gap of 6; the return takes off the gap after
            // the last row. Without children the single empty row still counts, giving a height of
            // 36.
            y += kSinfPillHeight + kSinfSpacing / 2;
        }
        return y - kSinfSpacing / 2;
    }

    QList<QWidget *> m_children;
};

// A card in the card colour with a thin divider border.
class SinfCard : public QWidget {
public:
    explicit SinfCard(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(appColors(this).divider, 1));
        painter.setBrush(appColors(this).card);
        // Shifting the outline by half a pixel centres the 1 pixel pen inside the widget; on the
        // bare rectangle half of the stroke would fall outside and be cut.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSinfCardRadius,
                                kSinfCardRadius);
    }
};

// A short text on a rounded tint of its colour.
QLabel *sinfChip(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    // Plain text keeps characters such as < in the text visible instead of letting the label read
    // them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(AppFonts::poppins(11, 600));
    // The first arg() call fills the two colours together and the second fills the radius. The
    // background is the text colour at 0.12 opacity, so one colour decides the whole chip.
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: 3px 8px; }")
            .arg(AppAccent::css(color), AppAccent::css(AppAccent::withOpacity(color, kSinfChipTint)))
            .arg(kSinfChipRadius));
    return label;
}

// A bold section title with its count in an accent badge; returns the count label.
QLabel *sinfSectionHeader(QVBoxLayout *column, QWidget *parent, const QString &title, const QString &name)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *label = new TextLabel(title, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::poppins(17, 700));
    // Starts without text; the rebuild methods write the number through the returned pointer.
    auto *count = sinfChip(QString(), AppAccent::violet, parent);
    count->setObjectName(name);
    row->addWidget(label);
    row->addWidget(count);
    row->addStretch();
    // Extra room above the title, so that a section stands further from the previous block than
    // its own rows do from each other.
    column->addSpacing(kSinfSectionGap);
    column->addLayout(row);
    return count;
}

// Builds the card that stands in for a list without entries. The caller has to put it into a
// layout; rebuildStudents() and rebuildVazifalar() then show it exactly when their list is empty.
QWidget *emptyCard(QWidget *parent, AppIcon icon, const QString &title, const QString &line,
                   const QString &name)
{
    auto *card = new SinfCard(parent);
    card->setObjectName(name);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 24, 20, 24);
    column->setSpacing(6);
    column->addWidget(new IconView(icon, kSinfEmptyIcon, TextTone::Hint, card), 0, Qt::AlignHCenter);
    auto *heading = new TextLabel(title, card);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(AppFonts::poppins(15, 600));
    heading->setAlignment(Qt::AlignHCenter);
    auto *text = new TextLabel(line, card);
    AppTextStyles::apply(text, TextStyleName::Body2);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    column->addWidget(heading);
    column->addWidget(text);
    return card;
}

// A choice of the sort sheet: an icon on an accent square, the label and a check when current.
class SortOptionRow : public QAbstractButton {
public:
    SortOptionRow(AppIcon icon, const QString &label, bool current, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_current(current)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(Qt::NoPen);
        // Tints the row for a press as well as for the pointer, so pressing it from the keyboard
        // gives feedback too.
        painter.setBrush(underMouse() || isDown() ? colors.accentSoft : Qt::transparent);
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
        const QRectF tile(8, (height() - kSortTile) / 2.0, kSortTile, kSortTile);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kSinfChipTint));
        painter.drawRoundedRect(tile, 10, 10);
        paintIcon(painter, m_icon, tile.adjusted(8, 8, -8, -8), AppAccent::violet, true);
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(14, 500));
        // The width is cut to keep the label clear of the check. In a row 300 wide the tile ends
        // at 44, the text spans 58 to 254 and the check starts at 264.
        painter.drawText(QRectF(tile.right() + 14, 0, width() - tile.right() - 60, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
        if (m_current)
            paintIcon(painter, AppIcon::Check, QRectF(width() - 36, (height() - 22) / 2.0, 22, 22),
                      AppAccent::violet, true);
    }

private:
    AppIcon m_icon;
    // Fixed at construction: the sheet closes after a choice and showSortMenu() creates new rows
    // the next time.
    bool m_current;
};

// Asks, then deletes a homework through the store by its id; the result shows on the class screen.
// The tile may be rebuilt by any notification while the question is open: it plays no part.
void confirmVazifaDelete(QPointer<SinfScreen> screen, Vazifa vazifa)
{
    // The coroutine is a lambda without captures, and this matters: parameters are moved into the
    // coroutine frame and live across each co_await, while captures would belong to the temporary
    // lambda, which is gone once this function returns.
    [](QPointer<SinfScreen> screen, Vazifa vazifa) -> Task<> {
        if (!screen)
            co_return;
        const bool confirmed = co_await showConfirmDialog(
            screen, QStringLiteral(u"\U0001F5D1\uFE0F Vazifa o'chirilsinmi?"),
            QStringLiteral(u"«") + vazifa.contentName +
                QStringLiteral(u"» vazifasi butunlay o'chiriladi. Bu amalni qaytarib bo'lmaydi."),
            tr2(screen, QStringLiteral("Yo'q"), QStringLiteral("No")),
            tr2(screen, QStringLiteral("Ha"), QStringLiteral("Yes")), true);
        // The answer may come after the screen was closed, in which case the guarded pointer has
        // become null and nothing is deleted.
        if (!confirmed || !screen)
            co_return;
        // The store is looked up after the question rather than before it, so no plain pointer has
        // to survive the wait.
        VazifaState *store = screen->bound<VazifaState>();
        if (!store)
            co_return;
        // An empty result means success; otherwise it holds the error text shown below.
        const std::optional<QString> error = co_await store->deleteVazifa(vazifa.id);
        // Deleting is a second wait, so the screen has to be checked again before a message is
        // shown on it. The deletion itself does not depend on the screen still being there.
        if (!screen)
            co_return;
        if (error)
            showSnackBar(screen, QStringLiteral("O'chirishda xato: ") + *error, AppAccent::red,
                         kErrorSnackMs);
        else
            showSnackBar(screen, QStringLiteral("Vazifa o'chirildi"), AppAccent::green, kSnackMs);
    }(std::move(screen), std::move(vazifa));
}

// One homework row: the kind's emoji, the content's name, the kind and pupil count chips, the
// deadline, the note and the way to its statistics; a menu and a long press delete it.
class VazifaTile : public SinfCard {
public:
    VazifaTile(const Vazifa &vazifa, SinfScreen *screen, QWidget *parent) : SinfCard(parent), m_vazifa(vazifa)
    {
        setObjectName(QStringLiteral("vazifaTile_") + vazifa.id);
        setAccessibleName(vazifa.contentName);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 6, 14);
        row->setSpacing(12);
        auto *badge = new TextLabel(this);
        badge->setTextFormat(Qt::PlainText);
        badge->setFixedSize(kSinfBadge, kSinfBadge);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFont(AppFonts::poppins(kBadgeEmoji));
        badge->setText(vazifa.contentTypeEmoji());
        badge->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 14px; }")
                .arg(AppAccent::css(AppAccent::withOpacity(AppAccent::violet, kSinfChipTint))));
        row->addWidget(badge, 0, Qt::AlignTop);

        auto *column = new QVBoxLayout;
        column->setSpacing(6);
        auto *name = new TextLabel(this);
        name->setObjectName(QStringLiteral("vazifaName"));
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        name->setFont(AppFonts::poppins(15, 600));
        name->setText(vazifa.contentName);
        // Allows two lines and 2 spare pixels: with a line spacing of 22 the name may be 46 high,
        // and the rest of a longer name is cut off.
        name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
        column->addWidget(name);
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        auto *kind = sinfChip(vazifa.contentTypeLabel(), AppAccent::violet, this);
        kind->setObjectName(QStringLiteral("vazifaKind"));
        auto *count = sinfChip(QString::number(vazifa.studentCount) + QStringLiteral(" o'quvchi"),
                               AppAccent::green, this);
        count->setObjectName(QStringLiteral("vazifaCount"));
        chips->addWidget(kind);
        chips->addWidget(count);
        chips->addStretch();
        column->addLayout(chips);
        auto *deadlineRow = new QHBoxLayout;
        deadlineRow->setSpacing(6);
        deadlineRow->addWidget(new IconView(AppIcon::Schedule, 16, TextTone::Secondary, this));
        auto *deadline = new TextLabel(this);
        deadline->setObjectName(QStringLiteral("vazifaDeadline"));
        AppTextStyles::apply(deadline, TextStyleName::Caption);
        deadline->setText(QStringLiteral("Muddat: ") + SinfScreen::fmtDeadline(vazifa.deadline));
        deadlineRow->addWidget(deadline, 1);
        column->addLayout(deadlineRow);
        // Without a note no label is created, so the column leaves no gap for it.
        if (vazifa.izoh) {
            auto *note = new TextLabel(this);
            note->setObjectName(QStringLiteral("vazifaIzoh"));
            note->setTextFormat(Qt::PlainText);
            note->setWordWrap(true);
            AppTextStyles::apply(note, TextStyleName::Body2);
            note->setText(*vazifa.izoh);
            const int line = QFontMetrics(note->font()).lineSpacing();
            // Holds the note between one and two lines. The minimum applies to an empty text as
            // well, so a note that is present but blank still takes up one line.
            note->setMinimumHeight(line);
            note->setMaximumHeight(line * 2 + 2);
            column->addWidget(note);
        }
        auto *stats = new GradientButton(this);
        stats->setObjectName(QStringLiteral("vazifaStats"));
        stats->setText(tr2(screen, QStringLiteral("Statistika"), QStringLiteral("Statistics")));
        stats->setFixedSize(kStatsWidth, kStatsHeight);
        column->addWidget(stats, 0, Qt::AlignRight);
        row->addLayout(column, 1);

        auto *more = new IconButton(AppIcon::MoreVert, 20, this);
        more->setObjectName(QStringLiteral("vazifaMenu"));
        more->setAccessibleName(tr2(screen, QStringLiteral("Menyu"), QStringLiteral("Menu")));
        row->addWidget(more, 0, Qt::AlignTop);

        // The handlers below can run when the screen is already going away, so they hold a guarded
        // pointer and a copy of the homework instead of the constructor's reference, which ends
        // with the caller's loop.
        QPointer<SinfScreen> owner(screen);
        const Vazifa copy = vazifa;
        // The tile is the context object of the connection, so the handler is dropped together
        // with the tile.
        QObject::connect(stats, &QAbstractButton::clicked, this, [owner, copy] {
            if (owner)
                if (Navigator *navigator = Navigator::of(owner))
                    navigator->push(new VazifaStatistikaScreen(copy));
        });
        // Shared by the menu entry and the long press. It hands over copies, which lets the
        // question stay open even if this tile is replaced meanwhile.
        const auto remove = [owner, copy] { confirmVazifaDelete(owner, copy); };
        QObject::connect(more, &QAbstractButton::clicked, this, [this, more, owner, remove] {
            // Created on each click and deleted when it closes. As a child of the tile it also
            // disappears if the tile is rebuilt while the menu is open.
            auto *menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("vazifaMenuPopup"));
            menu->setAttribute(Qt::WA_DeleteOnClose);
            QAction *action =
                menu->addAction(QIcon(iconPixmap(AppIcon::Delete, 18, AppAccent::red, true)),
                                tr2(owner, QStringLiteral("O'chirish"), QStringLiteral("Delete")));
            action->setObjectName(QStringLiteral("vazifaDelete"));
            QObject::connect(action, &QAction::triggered, this, remove);
            // Opens with its top left corner at the button's bottom left one. popup() returns at
            // once, so the tile is not held inside a nested event loop.
            menu->popup(more->mapToGlobal(QPoint(0, more->height())));
        });
        auto *longPress = new LongPress(this);
        QObject::connect(longPress, &LongPress::triggered, this, remove);
    }

private:
    Vazifa m_vazifa;
};

} // namespace

// The group is copied into m_opened and then moved into m_current. Members are initialised in the
// order of their declaration, so m_opened has to stay declared before m_current, or it would copy
// a moved-from value.
SinfScreen::SinfScreen(Guruh guruh, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      m_opened(guruh), m_current(std::move(guruh))
{
    setObjectName(QStringLiteral("SinfScreen"));
    column()->setSpacing(kSinfSpacing);
    // The title is the group's name, shown as written and not read as markup.
    appBar()->title()->setTextFormat(Qt::PlainText);
    appBar()->title()->setObjectName(QStringLiteral("sinfTitle"));

    m_refresh = new IconButton(AppIcon::Refresh, 22, this);
    m_refresh->setObjectName(QStringLiteral("sinfRefresh"));
    m_refresh->setAccessibleName(tr2(this, QStringLiteral("Yangilash"), QStringLiteral("Refresh")));
    appBar()->addAction(m_refresh);
    connect(m_refresh, &QAbstractButton::clicked, this, &SinfScreen::reload);
    auto *settings = new IconButton(AppIcon::Settings, 22, this);
    settings->setObjectName(QStringLiteral("sinfSettings"));
    settings->setToolTip(QStringLiteral("Guruh sozlamalari"));
    settings->setAccessibleName(QStringLiteral("Guruh sozlamalari"));
    appBar()->addAction(settings);
    // Like the other page buttons, it reads m_current at the time of the click, so the new page
    // receives the group as last refreshed and not as it was when this screen was built.
    connect(settings, &QAbstractButton::clicked, this,
            [this] { open(new GuruhSozlamalariScreen(m_current)); });
    auto *assign = new TopButton(AppIcon::Assignment, QStringLiteral("Vazifa berish"), this);
    assign->setObjectName(QStringLiteral("sinfVazifaBerish"));
    appBar()->addAction(assign);
    connect(assign, &QAbstractButton::clicked, this, [this] { open(new VazifaBerish(m_current)); });
    auto *stats = new TopButton(AppIcon::BarChart, QStringLiteral("Statistika"), this);
    stats->setObjectName(QStringLiteral("sinfStatistika"));
    appBar()->addAction(stats);
    connect(stats, &QAbstractButton::clicked, this, [this] { open(new GuruhStatistikaScreen(m_current)); });

    auto *tools = new WrapRow(this);
    tools->setObjectName(QStringLiteral("sinfTools"));
    auto *davomat = new TopButton(AppIcon::EventNote, QStringLiteral("Davomat"), tools);
    davomat->setObjectName(QStringLiteral("sinfDavomat"));
    auto *tolovlar = new TopButton(AppIcon::Payment, QStringLiteral("To'lovlar"), tools);
    tolovlar->setObjectName(QStringLiteral("sinfTolovlar"));
    auto *natija = new TopButton(AppIcon::Send, QStringLiteral("Test natijasini yuborish"), tools);
    natija->setObjectName(QStringLiteral("sinfTestNatijasi"));
    tools->add(davomat);
    tools->add(tolovlar);
    tools->add(natija);
    column()->addWidget(tools);
    connect(davomat, &QAbstractButton::clicked, this, [this] { open(new DavomatScreen(m_current)); });
    connect(tolovlar, &QAbstractButton::clicked, this, [this] { open(new TolovlarScreen(m_current)); });
    connect(natija, &QAbstractButton::clicked, this, [this] {
        TestNatijasiScreen::Args args;
        args.guruh = m_current;
        open(new TestNatijasiScreen(std::move(args)));
    });

    auto *subscribers = new OutlineButton(this);
    subscribers->setObjectName(QStringLiteral("sinfAddSubscribers"));
    subscribers->setText(QStringLiteral("Obunachilardan o'quvchilar qo'shish"));
    subscribers->setIcon(AppIcon::PersonAdd);
    column()->addWidget(subscribers);
    // Passes the pupils in the order chosen here, so both screens list them alike.
    connect(subscribers, &QAbstractButton::clicked, this, [this] {
        open(new ObunachiTanlashScreen(m_current.id, sorted(m_current.students, m_sortMode)));
    });
    auto *offline = new OutlineButton(this);
    offline->setObjectName(QStringLiteral("sinfAddOffline"));
    offline->setText(QStringLiteral("Oflayn o'quvchilar qo'shish"));
    offline->setIcon(AppIcon::PersonAdd);
    offline->setColor(appColors(this).textSecondary);
    column()->addWidget(offline);
    connect(offline, &QAbstractButton::clicked, this,
            [this] { open(new OflaynOquvchiQoshishScreen(m_current.id)); });

    m_studentsCount =
        sinfSectionHeader(column(), this, QStringLiteral("O'quvchilar"), QStringLiteral("sinfStudentsCount"));
    // Holds the hint and the filter button in one widget, so hiding it for a group without pupils
    // removes both.
    m_hintRow = new QWidget(this);
    m_hintRow->setObjectName(QStringLiteral("sinfHintRow"));
    auto *hint = new QHBoxLayout(m_hintRow);
    hint->setContentsMargins(0, 0, 0, 0);
    hint->setSpacing(6);
    hint->addWidget(new IconView(AppIcon::MoreVert, 16, TextTone::Hint, m_hintRow));
    auto *hintText = new TextLabel(QStringLiteral("3 nuqta yoki bosib turing — menyu"), m_hintRow);
    AppTextStyles::apply(hintText, TextStyleName::Caption);
    setTextTone(hintText, TextTone::Hint);
    hint->addWidget(hintText, 1);
    auto *filter = new TopButton(AppIcon::FilterList, QStringLiteral("Filter"), m_hintRow);
    filter->setObjectName(QStringLiteral("sinfFilter"));
    hint->addWidget(filter);
    connect(filter, &QAbstractButton::clicked, this, &SinfScreen::showSortMenu);
    column()->addWidget(m_hintRow);
    // The tiles get a layout of their own. New ones can be appended to it without finding their
    // position between the header, the empty card and the homework section.
    m_students = new QVBoxLayout;
    m_students->setSpacing(8);
    column()->addLayout(m_students);
    m_studentsEmpty = emptyCard(this, AppIcon::People, QStringLiteral("Hali o'quvchilar yo'q"),
                                QStringLiteral("Yuqoridagi tugma orqali obunachilardan qo'shing"),
                                QStringLiteral("sinfStudentsEmpty"));
    column()->addWidget(m_studentsEmpty);

    m_vazifaCount =
        sinfSectionHeader(column(), this, QStringLiteral("Vazifalar"), QStringLiteral("sinfVazifaCount"));
    m_vazifalar = new QVBoxLayout;
    m_vazifalar->setSpacing(10);
    column()->addLayout(m_vazifalar);
    m_vazifaEmpty = emptyCard(this, AppIcon::Assignment, QStringLiteral("Hali vazifalar yo'q"),
                              QStringLiteral("Yuqoridagi 'Vazifa berish' tugmasini bosing"),
                              QStringLiteral("sinfVazifaEmpty"));
    column()->addWidget(m_vazifaEmpty);
    // Takes the spare height, so a short page stays at the top instead of being spread out.
    column()->addStretch();

    // Binding comes after all widgets are built. refresh() and loadSortMode() write to the counts,
    // the hint row and the empty cards, and would meet missing widgets if a store called back
    // earlier.
    bindStore<ApiService>();
    whenBound<ApiService>([this](ApiService &) { loadSortMode(); });
    bindStore<GuruhState>(&SinfScreen::refresh);
    bindStore<VazifaState>(&SinfScreen::refresh);
    bindStore<NotificationState>(); // a pupil's message reloads the notifications
    // Draws the group that was passed in straight away, even when no store is bound yet.
    refresh();
}

// Given to each StudentTile as its date formatter, so the tile needs no knowledge of the month
// names used here.
QString SinfScreen::fmtDate(const DateTime &value)
{
    return formatDayMonthYear(value, MonthNames::journal(), false);
}

// Used by VazifaTile for the deadline line; unlike fmtDate() it goes through the formatter with a
// time and a separate set of month names.
QString SinfScreen::fmtDeadline(const DateTime &value)
{
    return formatDayMonthTime(value, MonthNames::deadline());
}

// Returns a reordered copy and leaves the argument as it is, so choosing another mode starts again
// from the group's own order. The sorts are stable: pupils that compare equal keep that order.
QList<Subscriber> SinfScreen::sorted(const QList<Subscriber> &students, StudentSortMode mode)
{
    QList<Subscriber> copy = students;
    switch (mode) {
    case StudentSortMode::none:
        break;
    case StudentSortMode::alphabetical:
        // Plain code-unit order of the lower-cased full names, no locale collation.
        std::stable_sort(copy.begin(), copy.end(), [](const Subscriber &a, const Subscriber &b) {
            // The names are joined with a space, which sorts before letters, so "ali z" comes
            // before "alisher a". "Ali" and "ali" count as equal.
            return (a.firstName + QLatin1Char(' ') + a.lastName).toLower() <
                   (b.firstName + QLatin1Char(' ') + b.lastName).toLower();
        });
        break;
    case StudentSortMode::newestFirst:
        // A strict comparison, as the sort requires. Two pupils with the same date keep their
        // relative order here and in the oldest-first mode, so one result is not always the exact
        // reverse of the other.
        std::stable_sort(copy.begin(), copy.end(),
                         [](const Subscriber &a, const Subscriber &b) { return a.joinedAt > b.joinedAt; });
        break;
    case StudentSortMode::oldestFirst:
        std::stable_sort(copy.begin(), copy.end(),
                         [](const Subscriber &a, const Subscriber &b) { return a.joinedAt < b.joinedAt; });
        break;
    }
    return copy;
}

// These texts are what setSortMode() stores and sortModeFromName() reads back. Changing one makes
// a choice saved under the old text load as none. They also form the object names of the sort
// rows.
QString SinfScreen::sortModeName(StudentSortMode mode)
{
    switch (mode) {
    case StudentSortMode::alphabetical:
        return QStringLiteral("alphabetical");
    case StudentSortMode::newestFirst:
        return QStringLiteral("newestFirst");
    case StudentSortMode::oldestFirst:
        return QStringLiteral("oldestFirst");
    case StudentSortMode::none:
        break;
    }
    return QStringLiteral("none");
}

// Reverses sortModeName() by trying the name of each listed mode, so the texts exist in one place.
// A missing or unknown value gives none. A new mode has to be added to this list, or it can be
// saved but not restored.
StudentSortMode SinfScreen::sortModeFromName(const std::optional<QString> &name)
{
    for (StudentSortMode mode : {StudentSortMode::none, StudentSortMode::alphabetical,
                                 StudentSortMode::newestFirst, StudentSortMode::oldestFirst})
        if (name && *name == sortModeName(mode))
            return mode;
    return StudentSortMode::none;
}

// Needs the ApiService, so it runs once that is bound. The pupils may have been drawn before that
// in the initial order, hence the rebuild after reading the preference.
void SinfScreen::loadSortMode()
{
    ApiService *api = bound<ApiService>();
    if (!api)
        return;
    m_sortMode = sortModeFromName(api->preferences().getString(QString::fromLatin1(kSortModeKey)));
    rebuildStudents();
}

// Applies the order to the screen first and stores it afterwards. Without an ApiService the choice
// still works but lasts only as long as this screen.
void SinfScreen::setSortMode(StudentSortMode mode)
{
    m_sortMode = mode;
    rebuildStudents();
    if (ApiService *api = bound<ApiService>())
        api->preferences().setString(QString::fromLatin1(kSortModeKey), sortModeName(mode));
}

void SinfScreen::showSortMenu()
{
    auto *sheet = new BottomSheet(this, QStringLiteral("O'quvchilarni saralash"));
    sheet->setObjectName(QStringLiteral("SortMenu"));
    struct Option {
        AppIcon icon;
        const char *label;
        StudentSortMode mode;
    };
    // Offers three orders and leaves out none, so this menu can switch between orders but not
    // return to the group's own. The labels are narrow strings and are converted from UTF-8 below.
    const Option options[] = {
        {AppIcon::SortAlpha, "Alifbo tartibida (A-Z)", StudentSortMode::alphabetical},
        {AppIcon::ArrowDownward, "Oxirgi qo'shilgan", StudentSortMode::newestFirst},
        {AppIcon::ArrowUpward, "Birinchi qo'shilgan", StudentSortMode::oldestFirst},
    };
    QPointer<SinfScreen> self(this);
    for (const Option &option : options) {
        auto *row = new SortOptionRow(option.icon, QString::fromUtf8(option.label), option.mode == m_sortMode,
                                      nullptr);
        row->setObjectName(QStringLiteral("sort_") + sortModeName(option.mode));
        sheet->addRow(row);
        // The mode is copied into the handler because `option` refers to a local array. The sheet
        // is the context object, which ties the handler to the sheet's lifetime.
        connect(row, &QAbstractButton::clicked, sheet, [sheet, self, mode = option.mode] {
            if (self)
                self->setSortMode(mode);
            sheet->close();
        });
    }
    sheet->exec();
}

// Just asks the store to load. Nothing is redrawn here: the new data arrives through the binding
// to refresh(). Without a store the call does nothing.
void SinfScreen::reload()
{
    if (GuruhState *store = bound<GuruhState>())
        store->load();
}

void SinfScreen::keyPressEvent(QKeyEvent *event)
{
    // F5 does the same as the refresh button and is consumed; other keys go on to the page.
    if (event->key() == Qt::Key_F5) {
        reload();
        return;
    }
    Page::keyPressEvent(event);
}

// Takes over the page: it is pushed when a navigator is found and deleted otherwise. Callers can
// pass a fresh `new` expression and must not use the pointer afterwards.
void SinfScreen::open(QWidget *page)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(page);
    else
        delete page;
}

void SinfScreen::refresh()
{
    // Starts from the group passed in and replaces it if the store holds one with the same id. A
    // group that is not in the store, or a store that is not bound, thus leaves the page with the
    // opening data instead of an empty one.
    m_current = m_opened;
    if (GuruhState *store = bound<GuruhState>())
        if (std::optional<Guruh> held = store->find(m_opened.id))
            m_current = *held;
    appBar()->setTitle(m_current.name);
    rebuildStudents();
    VazifaState *homework = bound<VazifaState>();
    // Without a homework store an empty list is passed, which shows a count of 0 and the empty
    // card.
    rebuildVazifalar(homework ? homework->forGuruh(m_current.id) : QList<Vazifa>());
}

void SinfScreen::rebuildStudents()
{
    // Old tiles are hidden at once, so the layout skips them while the new ones are added. Their
    // deletion waits for the event loop, because this rebuild may have been started by a signal
    // from one of these very tiles.
    for (StudentTile *tile : std::as_const(m_studentTiles)) {
        tile->hide();
        tile->deleteLater();
    }
    // Drops the pointers before the tiles are deleted; otherwise the next rebuild would call
    // hide() on freed widgets.
    m_studentTiles.clear();
    const QList<Subscriber> students = sorted(m_current.students, m_sortMode);
    for (const Subscriber &student : students) {
        auto *tile = new StudentTile(student, m_current.id, &SinfScreen::fmtDate, this);
        m_students->addWidget(tile);
        m_studentTiles.append(tile);
    }
    // The count, the hint row and the empty card are set from the same list as the tiles, so they
    // agree after each rebuild. With no pupils the count shows 0 and the card replaces the hint
    // row.
    m_studentsCount->setText(QString::number(students.size()));
    m_hintRow->setVisible(!students.isEmpty());
    m_studentsEmpty->setVisible(students.isEmpty());
}

// Follows the same steps as rebuildStudents(), but keeps the order in which the items are passed.
void SinfScreen::rebuildVazifalar(const QList<Vazifa> &items)
{
    for (QWidget *tile : std::as_const(m_vazifaTiles)) {
        tile->hide();
        tile->deleteLater();
    }
    m_vazifaTiles.clear();
    for (const Vazifa &vazifa : items) {
        // The screen is given twice: once for the tile's actions and translations, once as its
        // parent widget.
        auto *tile = new VazifaTile(vazifa, this, this);
        m_vazifalar->addWidget(tile);
        m_vazifaTiles.append(tile);
    }
    m_vazifaCount->setText(QString::number(items.size()));
    m_vazifaEmpty->setVisible(items.isEmpty());
}
