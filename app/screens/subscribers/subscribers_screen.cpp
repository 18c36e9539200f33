/*
 * Shows the subscribers as a filtered, searchable grid of tiles under four figures and a row of
 * tabs, and runs the sheets and dialogs that act on one pupil. TeacherState and GuruhState supply
 * the data: refresh() recomputes the figures and tab counts from them and ends in rebuildList(),
 * which replaces the tiles. A tile reports taps and long presses, and the screen looks the record
 * up again by its id before it opens anything. Changes run as coroutines that await a dialog, call
 * the stores and report a failed save later. The screen may be gone by then, so they hold it by
 * QPointer and test it on resuming.
 */
#include "screens/subscribers/subscribers_screen.h"

#include "l10n/app_localizations.h"
#include "screens/home/home_clock.h"
#include "screens/jurnal/accent_action_row.h"
#include "screens/subscribers/subscriber_look.h"
#include "screens/subscribers/subscriber_profile_screen.h"
#include "services/api_service.h"
#include "state/guruh_state.h"
#include "state/teacher_state.h"
#include "theme/animation.h"
#include "utils/activity_tile.h"
#include "utils/responsive.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"
#include "widgets/close_on_click.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/long_press.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/scroll_bar.h"
#include "widgets/snack_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace subscribers;

namespace {

// How long the message about a newly created class stays, in milliseconds; the other messages of
// the screen use the shared kSnackMs and kErrorSnackMs.
constexpr int kCreatedSnackMs = 3000;
constexpr int kFigureRadius = 14;
constexpr double kFigureTint = 0.10;
constexpr double kFigureValue = 20;
constexpr double kFigureLabel = 11;
constexpr int kSubscribersTabHeight = 38;
// Half the tab's height. The painted box is inset to 36 px, and Qt caps a corner radius at half
// the side, so the ends come out as full half circles.
constexpr int kSubscribersTabRadius = 19;
constexpr double kTabLabel = 13;
constexpr int kSubscribersHoverMs = 160;
// Pixels a tile's card rises under the pointer. The same amount is added to the tile's top margin
// and kept free above the resting card, so a change here moves all three together.
constexpr int kSubscribersHoverLift = 2;
constexpr double kBlockedTint = 0.06;
constexpr int kSubscribersChipRadius = 8;
constexpr int kSubscribersEmptyIcon = 48;
constexpr double kEmptyIconOpacity = 0.4;
constexpr int kHeaderAvatar = 52;
constexpr int kPreviewAvatar = 180;
constexpr double kSubscribersPreviewScrim = 0.75;
// The most height the class selector gives its rows before they scroll; a shorter list takes only
// what it needs.
constexpr int kGroupListHeight = 260;
constexpr int kSubscribersBadge = 40;
constexpr int kSubscribersBadgeRadius = 10;
constexpr int kGroupRowHeight = 58;
// Shared by the rows of both action menus, so the single row of the blocked menu looks like the
// four of the ordinary one.
constexpr AccentActionRow::Look kSubscribersActionLook{.height = 58,
                                                       .tile = 38,
                                                       .tint = 0.06,
                                                       .tintHover = 0.14,
                                                       .border = 0.20,
                                                       .borderHover = 0.50,
                                                       .tileTint = 0.16,
                                                       .lively = true};

const QColor kRedSoft{0xFE, 0xE2, 0xE2};

// A label's text in a fixed colour whatever palette comes down the tree.
void subscribersSetFixedColor(QLabel *label, const QColor &color)
{
    // Qt keeps a palette role that was set on the widget itself when a parent's palette changes,
    // while the roles left alone go on being inherited. Starting from the label's own palette
    // therefore pins the text colour and nothing else.
    QPalette fixed = label->palette();
    fixed.setColor(QPalette::WindowText, color);
    label->setPalette(fixed);
}

// A one-pixel line in the theme's divider colour.
class SubscribersDivider : public QWidget {
public:
    SubscribersDivider()
    {
        setObjectName(QStringLiteral("divider"));
        setFixedHeight(1);
    }

protected:
    // The colour is looked up on each paint and not stored, so a repaint after a theme change is
    // enough to show the new one.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), appColors(this).divider); }
};

// A figure of the summary row: a value in its colour over a label, on a light tint of it.
class SubscriberMiniStat : public QWidget {
public:
    // Hands its two labels back through the pointers, which must not be null, because the texts
    // are filled in later by refresh(). The labels stay children of this widget, so the caller
    // must not delete them.
    SubscriberMiniStat(const QColor &color, QLabel **value, QLabel **label) : m_color(color)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 10, 8, 10);
        column->setSpacing(2);
        *value = makeLabel(QString(), kFigureValue, 800, TextTone::Primary, this);
        (*value)->setAlignment(Qt::AlignHCenter);
        // Only the value is pinned to the figure's colour; the label under it keeps its secondary
        // tone.
        subscribersSetFixedColor(*value, color);
        *label = makeLabel(QString(), kFigureLabel, 500, TextTone::Secondary, this);
        (*label)->setAlignment(Qt::AlignHCenter);
        column->addWidget(*value);
        column->addWidget(*label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_color, kFigureTint));
        painter.drawRoundedRect(QRectF(rect()), kFigureRadius, kFigureRadius);
    }

private:
    QColor m_color;
};

// A filter tab: its label and count badge; the current one filled with its colour.
class FilterTab : public QAbstractButton {
public:
    FilterTab(const QColor &color, QWidget *parent) : QAbstractButton(parent), m_color(color)
    {
        setCheckable(true);
        // Qt keeps at most one auto-exclusive button checked among those with the same parent, so
        // the tabs must share one holder. Clicking the current tab leaves it checked.
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kSubscribersTabHeight);
        // Runs from 0 to 1 while the pointer is over the tab; its callback asks for a repaint, and
        // paintEvent() reads the value as the lift.
        m_hover = new AnimatedValue(0, 260, QEasingCurve::OutCubic, this, [this] { update(); });
    }
    // The tab's text must be set before this is called, because the accessible name is put
    // together from it here. The badge widens with its digits, so the layout has to be told that
    // the size hint changed.
    void setCount(int count)
    {
        m_count = count;
        setAccessibleName(text() + QStringLiteral(", ") + QString::number(count));
        updateGeometry();
        update();
    }
    int count() const { return m_count; }
    QSize sizeHint() const override
    {
        const QFontMetrics label(AppFonts::poppins(kTabLabel, 600));
        const QFontMetrics badge(AppFonts::poppins(11, 700));
        // The 48 px are the paddings of paintEvent(). With a 40 px label and an 8 px number the
        // tab is 96 px wide and the resting box 94; taking off 14 on the left and 20 + 18 on the
        // right leaves 42 px for the label. Fully hovered, the box is 92 px and leaves exactly 40,
        // so a smaller sum would cut the text.
        return QSize(label.horizontalAdvance(text()) + badge.horizontalAdvance(QString::number(m_count)) + 48,
                     kSubscribersTabHeight);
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
        const bool current = isChecked();
        // The current tab does not rise, so a click on a hovered tab drops it to its resting box
        // at once.
        const double lift = current ? 0 : m_hover->value();
        // The box shrinks by the lift on each side and then moves up by it, so its top edge stays
        // 1 px inside the widget and its bottom edge rises by twice the lift. Moving it without
        // shrinking would push the top edge out of the widget, where it is clipped.
        const QRectF box =
            QRectF(rect()).adjusted(1 + lift, 1 + lift, -1 - lift, -1 - lift).translated(0, -lift);
        painter.setPen(current ? Qt::NoPen : QPen(AppAccent::withOpacity(m_color, 0.25), 1));
        // The fill goes from 8 % to 14 % of the tab's colour as the lift runs from 0 to 1.
        painter.setBrush(current ? m_color : AppAccent::withOpacity(m_color, 0.08 + 0.06 * lift));
        painter.drawRoundedRect(box, kSubscribersTabRadius, kSubscribersTabRadius);
        const QFont labelFont = AppFonts::poppins(kTabLabel, 600);
        const QFont badgeFont = AppFonts::poppins(11, 700);
        const QString count = QString::number(m_count);
        const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(count) + 12;
        // The label's area ends 18 px plus the badge before the box's right edge and the badge
        // ends 12 px before it, which leaves 6 px between them.
        const QRectF text = box.adjusted(14, 0, -badgeWidth - 18, 0);
        painter.setFont(labelFont);
        painter.setPen(current ? AppAccent::white : m_color);
        // The explicit this-> is needed, because the local rectangle named text hides the button's
        // text() method.
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, this->text());
        const QRectF badge(box.right() - badgeWidth - 12, box.center().y() - 10, badgeWidth, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(current ? AppAccent::withOpacity(AppAccent::white, 0.25)
                                 : AppAccent::withOpacity(m_color, 0.15));
        painter.drawRoundedRect(badge, 10, 10);
        painter.setFont(badgeFont);
        painter.setPen(current ? AppAccent::white : m_color);
        painter.drawText(badge, Qt::AlignCenter, count);
    }

private:
    QColor m_color;
    AnimatedValue *m_hover = nullptr;
    int m_count = 0;
};

// The round avatar: the initials on the violet gradient, or a red block mark for a blocked pupil.
class InitialsAvatar : public QAbstractButton {
public:
    // The avatar is a button of its own inside the tile, so it takes the left press and release
    // itself. A click on it gives avatarTapped and does not also reach the tile as a tap.
    InitialsAvatar(const Subscriber &subscriber, bool blocked, int size, QWidget *parent)
        : QAbstractButton(parent), m_blocked(blocked)
    {
        setObjectName(QStringLiteral("subscriberAvatar"));
        setText(initials(subscriber));
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Avatar: ") + subscriber.fullName());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF box(rect());
        // A blocked pupil gets the mark instead of the initials, so this branch returns before the
        // gradient and the text are drawn. The icon takes half the width and is centred.
        if (m_blocked) {
            painter.setBrush(AppAccent::withOpacity(AppAccent::red, 0.14));
            painter.drawEllipse(box);
            const double icon = width() * 0.5;
            paintIcon(painter, AppIcon::Block,
                      QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), AppAccent::red, true);
            return;
        }
        painter.setBrush(AppAccent::brandGradient(box));
        painter.drawEllipse(box);
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(width() * 0.36, 700));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_blocked;
};

// The initials of a sheet's header: white on the gradient, or red on light red for a blocked pupil.
class HeaderAvatar : public QAbstractButton {
public:
    HeaderAvatar(const Subscriber &subscriber, bool blocked, int size) : m_blocked(blocked)
    {
        setObjectName(QStringLiteral("sheetAvatar"));
        setText(initials(subscriber));
        setFixedSize(size, size);
        setAccessibleName(QStringLiteral("Avatar: ") + subscriber.fullName());
        // Only the header of the ordinary menu reacts to a click on the avatar; the blocked menu
        // connects nothing to it, so the cursor promises nothing there.
        if (!blocked)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF box(rect());
        painter.setBrush(m_blocked ? QBrush(AppAccent::withOpacity(AppAccent::red, 0.14))
                                   : AppAccent::brandGradient(box));
        painter.drawEllipse(box);
        painter.setPen(m_blocked ? AppAccent::red : AppAccent::white);
        // The font follows the size so that one class serves both uses: 18.72 for the 52 px header
        // and 64.8 for the 180 px preview.
        painter.setFont(AppFonts::poppins(width() * 0.36, 700));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_blocked;
};

// A small purple chip with a group's name.
class GroupChip : public QWidget {
public:
    explicit GroupChip(const QString &name, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("groupChip"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 2, 8, 2);
        QLabel *label = named(makeLabel(name, 10.5, 600, TextTone::Accent, this), "chipName");
        subscribersSetFixedColor(label, AppAccent::purple);
        row->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::purple, 0.12));
        painter.drawRoundedRect(QRectF(rect()), kSubscribersChipRadius, kSubscribersChipRadius);
    }
};

// A group's square badge: its first letter, on the gradient or muted.
class GroupBadge : public QWidget {
public:
    // The letter is worked out once, so a renamed class needs a new badge. The class selector gets
    // one by building its rows anew when GuruhState changes.
    GroupBadge(const QString &name, bool muted) : m_letter(guruhBadge(name)), m_muted(muted)
    {
        setObjectName(QStringLiteral("groupBadge"));
        setAccessibleName(m_letter);
        setFixedSize(kSubscribersBadge, kSubscribersBadge);
    }
    const QString &letter() const { return m_letter; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF box(rect());
        painter.setBrush(m_muted ? QBrush(appColors(this).accentSoft) : AppAccent::brandGradient(box));
        painter.drawRoundedRect(box, kSubscribersBadgeRadius, kSubscribersBadgeRadius);
        painter.setPen(m_muted ? appColors(this).textHint : AppAccent::white);
        painter.setFont(AppFonts::poppins(16, 700));
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
    bool m_muted;
};

// A group row of the sheets: the badge, the name over a subtitle, and a chevron or a check.
class SubscribersGroupRow : public QAbstractButton {
public:
    // A muted row stands for a class the pupil is already in: it is disabled, carries a check
    // instead of a chevron and gives no click. The subtitle is part of the accessible name, so the
    // reason is read out too.
    SubscribersGroupRow(const Guruh &guruh, const QString &subtitle, bool muted) : m_muted(muted)
    {
        setObjectName(QStringLiteral("groupRow_") + guruh.id);
        setAccessibleName(guruh.name + QStringLiteral(", ") + subtitle);
        setFixedHeight(kGroupRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setEnabled(!muted);
        if (!muted)
            setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(12);
        row->addWidget(new GroupBadge(guruh.name, muted));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel *name = named(
            makeLabel(guruh.name, 14.5, 600, muted ? TextTone::Hint : TextTone::Primary, this), "groupName");
        QLabel *line = named(makeLabel(subtitle, 12, 500, TextTone::Secondary, this), "groupSubtitle");
        // The subtitle and the check mark are pinned to violet, so the reason the row is off
        // stands out from its greyed name.
        if (muted)
            subscribersSetFixedColor(line, AppAccent::violet);
        texts->addWidget(name);
        texts->addWidget(line);
        row->addLayout(texts, 1);
        auto *mark =
            new IconView(muted ? AppIcon::CheckCircle : AppIcon::ChevronRight, 20, TextTone::Hint, this);
        if (muted)
            mark->setColor(AppAccent::violet);
        row->addWidget(mark);
        // Must stay after the last child is added, since it covers only the widgets that exist
        // now, including nested ones. Without it a label or the badge would be the first target of
        // the mouse, and a child that accepted the press would keep the click from the row.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // At rest the row paints nothing and lets the sheet show through. The highlight covers
        // hover, press and keyboard focus; a muted row has none of them to show.
        if (m_muted || !(underMouse() || isDown() || hasFocus()))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).accentSoft);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    bool m_muted;
};

// The head of a subscriber's sheets: the initials, the full name and a line under it.
QWidget *sheetHeader(const Subscriber &subscriber, bool blocked, const QString &line, const QColor &lineColor,
                     HeaderAvatar **avatar)
{
    // The header is made without a parent and belongs to whoever adds it to a sheet. The avatar
    // comes back through the pointer, which must not be null, so that the caller can connect its
    // click; it becomes a child of the header when the row takes it in.
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("sheetHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 8);
    row->setSpacing(12);
    *avatar = new HeaderAvatar(subscriber, blocked, kHeaderAvatar);
    row->addWidget(*avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        named(makeLabel(subscriber.fullName(), 16, 700, TextTone::Primary, header), "sheetName"));
    QLabel *second = named(makeLabel(line, 13, 600, TextTone::Primary, header), "sheetLine");
    subscribersSetFixedColor(second, lineColor);
    texts->addWidget(second);
    row->addLayout(texts, 1);
    return header;
}

// The heading of a sheet without a title line of its own: an icon and a bold text.
QWidget *sheetHeading(AppIcon icon, const QColor &color, const QString &title, const QString &under)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("sheetHeading"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(4, 0, 4, 6);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *mark = new IconView(icon, 24, TextTone::Accent, header);
    mark->setColor(color);
    row->addWidget(mark);
    row->addWidget(named(makeLabel(title, 17, 700, TextTone::Primary, header), "sheetTitle"), 1);
    column->addLayout(row);
    // Both callers pass the pupil's full name here, hence the same object name as the name line of
    // sheetHeader().
    column->addWidget(named(makeLabel(under, 13, 500, TextTone::Secondary, header), "sheetName"));
    return header;
}

// A filled button of one colour with a white label.
GradientButton *filledButton(const QString &label, const QColor &color, QWidget *parent)
{
    // The height is fixed but the width is left to the caller; confirmDialog() measures the label
    // for it.
    auto *button = new GradientButton(parent);
    button->setText(label);
    button->setAccessibleName(label);
    button->setFill(color);
    button->setFixedHeight(46);
    return button;
}

// The confirmation dialogs: a title, a message, "Bekor qilish" and a filled confirm button.
// Completes with true when confirmed; a tap outside is a cancel.
Task<bool> confirmDialog(QPointer<QWidget> anchor, QString name, QString title, QString message,
                         QString confirm, QColor color)
{
    // The parameters are taken by value, so they live in the coroutine's frame as long as the
    // dialog is open, whatever becomes of the caller's variables. An anchor that is already gone
    // counts as a refusal: no dialog opens and the result is false.
    if (!anchor)
        co_return false;
    ModalLayer *layer = newDialogLayer(anchor);
    layer->setObjectName(name);
    QLabel *heading = named(makeLabel(title, TextStyleName::Heading3, layer->card()), "dialogTitle");
    QLabel *text = named(makeLabel(message, TextStyleName::Body1, layer->card()), "dialogText");
    text->setWordWrap(true);
    setTextTone(text, TextTone::Secondary);
    layer->cardLayout()->addWidget(heading);
    layer->cardLayout()->addWidget(text);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch();
    auto *cancel = new DialogAction(QStringLiteral("Bekor qilish"), false, layer->card());
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    GradientButton *yes = filledButton(confirm, color, layer->card());
    yes->setObjectName(QStringLiteral("dialogConfirm"));
    // The label's width in the button's font plus 20 px on each side, so a longer confirm text
    // widens the button instead of being cut.
    yes->setFixedWidth(QFontMetrics(AppFonts::poppins(14, 600)).horizontalAdvance(confirm) + 40);
    actions->addWidget(cancel);
    actions->addWidget(yes);
    layer->cardLayout()->addLayout(actions);
    // Shared by the confirm handler and the coroutine, so it stays valid whichever of the two goes
    // first. It starts as false, and only the confirm button changes it, so every other way of
    // closing reads as a cancel.
    auto confirmed = std::make_shared<bool>(false);
    QObject::connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    QObject::connect(yes, &QAbstractButton::clicked, layer, [layer, confirmed] {
        *confirmed = true;
        // The flag must be set before this call, because closing ends the exec() that the
        // coroutine waits for, and the flag is what it reads next.
        layer->close();
    });
    co_await layer->exec();
    co_return *confirmed;
}

// Shows the snack of a class change at once, then a red "Xato: " when its save failed.
void reportSave(QPointer<QWidget> anchor, const QString &done, const QColor &color,
                Task<GuruhState::Saved> save)
{
    // The message does not wait for the save: the caller has already created the task, and its
    // outcome is looked at below. If the anchor is gone, the save is still awaited but nothing is
    // shown.
    if (anchor)
        showSnackBar(anchor, done, color, kSnackMs);
    // A coroutine written as a lambda without captures. The lambda object dies at the end of this
    // statement and captures would die with it, while parameters are moved into the coroutine's
    // frame and outlast the first wait. The same pattern recurs in the confirm methods below.
    [](QPointer<QWidget> anchor, Task<GuruhState::Saved> save) -> Task<> {
        // The result is empty on success and holds the error text on failure, so it may be
        // dereferenced only after the test.
        const GuruhState::Saved error = co_await std::move(save);
        if (error && anchor)
            showSnackBar(anchor, QStringLiteral("Xato: ") + *error, AppAccent::red, kErrorSnackMs);
    }(anchor, std::move(save));
}

// A centred block of an empty list: the icon at 40 % of its colour over the text.
QWidget *emptyState(const QString &text, AppIcon icon, const QColor &color)
{
    // Made without a parent: the list's layout adopts it, and the next rebuildList() removes it
    // like any tile block.
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(16, 48, 16, 48);
    column->setSpacing(10);
    auto *mark = new IconView(icon, kSubscribersEmptyIcon, TextTone::Hint, block);
    mark->setColor(AppAccent::withOpacity(color, kEmptyIconOpacity));
    column->addWidget(mark, 0, Qt::AlignHCenter);
    QLabel *label = named(makeLabel(text, TextStyleName::Body1, block), "emptyText");
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    setTextTone(label, TextTone::Secondary);
    column->addWidget(label);
    return block;
}

// A hint line part: an icon and a small text.
QWidget *hintPart(AppIcon icon, const QString &text, QWidget *parent)
{
    auto *part = new QWidget(parent);
    auto *row = new QHBoxLayout(part);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new IconView(icon, 14, TextTone::Hint, part));
    QLabel *label = makeLabel(text, 11.5, 500, TextTone::Hint, part);
    row->addWidget(label);
    return part;
}

// Ties a filter to the suffix of its tab's object name, to its label and to its colour.
struct FilterLook {
    SubscribersScreen::Filter filter;
    const char *key;
    const char *label;
    QColor color;
};

// The order is a contract. The tabs, m_counts and the counts in refresh() are all matched to it by
// index, and tabCount() indexes by the enum's value, so the enum must number its filters the same
// way. Oquvchilarim, for example, is entry 2 here and reads counts[2], the number of pupils with a
// class.
const FilterLook kFilters[] = {
    {SubscribersScreen::Filter::Barchasi, "barchasi", "Barchasi", AppAccent::violet},
    {SubscribersScreen::Filter::Faol, "faol", "Faol", AppAccent::violet},
    {SubscribersScreen::Filter::Oquvchilarim, "oquvchilarim", "O'quvchilarim", AppAccent::purple},
    {SubscribersScreen::Filter::Bloklangan, "bloklangan", "Bloklangan", AppAccent::red},
};

} // namespace

// --- the tile -------------------------------------------------------------------------------

SubscriberTile::SubscriberTile(Subscriber subscriber, bool blocked, QStringList groupNames, QWidget *parent)
    : QWidget(parent), m_subscriber(std::move(subscriber)), m_blocked(blocked)
{
    // The tile is built once from its own copy of the record. A change in the stores reaches the
    // list as new tiles made by rebuildList(), not as an update of this one.
    accessible::markPressable(this);
    setObjectName(QStringLiteral("subscriberTile_") + m_subscriber.id);
    setAccessibleName(m_subscriber.fullName());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Takes the first kMaxChips names, or all of them when there are fewer; further classes get no
    // chip.
    m_chips = groupNames.mid(0, kMaxChips);
    auto *row = new QHBoxLayout(this);
    // The top margin includes the hover lift because the card is painted that much lower than the
    // widget's top edge at rest.
    row->setContentsMargins(14, 12 + kSubscribersHoverLift, 14, 12);
    row->setSpacing(12);
    m_avatar = new InitialsAvatar(m_subscriber, m_blocked, kAvatar, this);
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    connect(m_avatar, &QAbstractButton::clicked, this, &SubscriberTile::avatarTapped);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel *name = named(makeLabel(m_subscriber.fullName(), 15, 600, TextTone::Primary, this), "tileName");
    // Lets the name's label shrink below its text. Otherwise a long name would set the tile's
    // minimum width and push its column wider than the grid allows.
    name->setMinimumWidth(1);
    texts->addWidget(name);
    auto *codeLine = new QHBoxLayout;
    codeLine->setSpacing(8);
    QLabel *code = named(makeLabel(m_subscriber.userCode, 12, 600, TextTone::Accent, this), "tileCode");
    subscribersSetFixedColor(code, AppAccent::violet);
    codeLine->addWidget(code);
    if (m_blocked) {
        QLabel *badge = named(makeLabel(tr2(this, QStringLiteral("Bloklangan"), QStringLiteral("Blocked")),
                                        10.5, 700, TextTone::Red, this),
                              "blockedBadge");
        subscribersSetFixedColor(badge, AppAccent::red);
        codeLine->addWidget(badge);
    }
    codeLine->addStretch();
    texts->addLayout(codeLine);
    if (!m_chips.isEmpty()) {
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        for (const QString &chip : std::as_const(m_chips))
            chips->addWidget(new GroupChip(chip, this));
        chips->addStretch();
        texts->addLayout(chips);
    }
    row->addLayout(texts, 1);

    auto *end = new QVBoxLayout;
    end->setSpacing(2);
    QLabel *joined =
        named(makeLabel(formatDate(m_subscriber.joinedAt.toQDateTime()), 11, 500, TextTone::Hint, this),
              "tileJoined");
    joined->setAlignment(Qt::AlignRight);
    QLabel *level = named(
        makeLabel(activityLook(m_subscriber.activityStats.level).emoji, 14, 400, TextTone::Primary, this),
        "tileLevel");
    level->setAlignment(Qt::AlignRight);
    QLabel *bought =
        named(makeLabel(QString::number(m_subscriber.purchasedContents.size()) + QStringLiteral(" xarid"),
                        11.5, 600, TextTone::Secondary, this),
              "tilePurchases");
    bought->setAlignment(Qt::AlignRight);
    end->addWidget(joined);
    end->addWidget(level);
    end->addWidget(bought);
    row->addLayout(end);
    // QBoxLayout::addLayout() takes no alignment, so it is set afterwards. It keeps the date,
    // level and purchases at the top when the left side is taller because of its chips.
    row->setAlignment(end, Qt::AlignTop);
    // Forbids growing past the size hint in height, so a taller neighbour in the same grid row
    // does not stretch this card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto *longPress = new LongPress(this);
    connect(longPress, &LongPress::triggered, this, &SubscriberTile::longPressed);
}

void SubscriberTile::enterEvent(QEnterEvent *event)
{
    // The lift, the shadow and the border colour are all derived from this flag in paintEvent(),
    // so a repaint is all that is needed; the labels and the avatar keep their places.
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SubscriberTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void SubscriberTile::mousePressEvent(QMouseEvent *event)
{
    // Accepting the left press is what makes Qt deliver the matching release to this tile. Other
    // buttons are left unaccepted and go on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void SubscriberTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The tap counts on release and only inside the tile, so sliding off before letting go cancels
    // it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void SubscriberTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double lift = m_hovered ? kSubscribersHoverLift : 0;
    // The card keeps its height and only moves. With a height of H it spans 3 to H - 1 at rest and
    // 1 to H - 3 when hovered, so the lift stays within the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1 + kSubscribersHoverLift - lift, -1, -1 - lift);
    if (m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.10));
        // The shadow is the card's own shape 3 px lower, which ends exactly at the widget's bottom
        // edge when hovered. It must be painted before the card, which then covers all but its
        // lower rim.
        painter.drawRoundedRect(box.translated(0, 3), kRadius, kRadius);
    }
    // Blocked comes first, so a blocked tile keeps its red border under the pointer and shows
    // hover only by the lift and the shadow.
    const QColor border = m_blocked   ? AppAccent::withOpacity(AppAccent::red, 0.5)
                          : m_hovered ? AppAccent::withOpacity(AppAccent::violet, 0.45)
                                      : appColors(this).divider;
    painter.setPen(QPen(border, 1));
    painter.setBrush(appColors(this).card);
    painter.drawRoundedRect(box, kRadius, kRadius);
    if (m_blocked) {
        painter.setPen(Qt::NoPen);
        // A thin red wash laid over the finished card, so the card's own colour still shows
        // through in whichever theme is active.
        painter.setBrush(AppAccent::withOpacity(AppAccent::red, kBlockedTint));
        painter.drawRoundedRect(box, kRadius, kRadius);
    }
}

// --- the screen ------------------------------------------------------------------------------

const QList<SubscribersScreen::SortMode> &SubscribersScreen::sortModes()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The key is what m_sortKey holds and what goes to TeacherState; the label is
    // only shown.
    static const QList<SortMode> modes{{"newest", "Eng yangi"},
                                       {"most_active", "Eng faol"},
                                       {"most_purchases", "Ko'p xarid"},
                                       {"last_purchase", "So'nggi xarid"}};
    return modes;
}

SubscribersScreen::SubscribersScreen(QWidget *parent)
    : Page(
          [] {
              // Filled in a lambda that is called on the spot, because the base class needs the
              // finished options before the body of this constructor runs. The padding is added to
              // the maximum width so that the content itself can still reach kMaxContent.
              Page::Options options;
              options.body = Page::Body::Fill;
              options.appBar = true;
              options.backArrow = true;
              options.maxWidth = kMaxContent + 2 * kPadding;
              options.padding = QMargins(kPadding, 12, kPadding, 0);
              return options;
          }(),
          parent)
{
    setObjectName(QStringLiteral("SubscribersScreen"));
    auto *reloadButton = new IconButton(AppIcon::Refresh, 20);
    reloadButton->setObjectName(QStringLiteral("reloadButton"));
    reloadButton->setToolTip(QStringLiteral("Yangilash (F5)"));
    reloadButton->setAccessibleName(QStringLiteral("Yangilash"));
    // reload() turns away a second run by itself, so the button and F5 can both call it without
    // any check here.
    connect(reloadButton, &QAbstractButton::clicked, this, [this] { reload(); });
    appBar()->addAction(reloadButton);
    auto *sort = new OutlineButton;
    sort->setObjectName(QStringLiteral("sortButton"));
    sort->setIcon(AppIcon::SwapVert);
    sort->setFixedHeight(38);
    m_sortButton = sort;
    connect(sort, &QAbstractButton::clicked, this, &SubscribersScreen::showSortMenu);
    appBar()->addAction(sort);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(10);
    // Four figures in a fixed order: all, new today, in a class, blocked. refresh() fills
    // m_figureValues and m_figureLabels by the same index and counts to four, so a figure added
    // here needs its value, its label and that bound as well.
    for (const QColor &color : {AppAccent::violet, AppAccent::green, AppAccent::purple, AppAccent::red}) {
        QLabel *value = nullptr;
        QLabel *label = nullptr;
        auto *stat = new SubscriberMiniStat(color, &value, &label);
        value->setObjectName(QStringLiteral("figureValue"));
        label->setObjectName(QStringLiteral("figureLabel"));
        m_figureValues << value;
        m_figureLabels << label;
        figures->addWidget(stat, 1);
    }
    column()->addLayout(figures);
    column()->addSpacing(12);

    auto *tabsHolder = new QWidget;
    auto *tabs = new QHBoxLayout(tabsHolder);
    tabs->setContentsMargins(0, 2, 0, 2);
    tabs->setSpacing(8);
    // Each turn appends one tab and one zero count, which keeps m_tabs, m_counts and kFilters in
    // step by index.
    for (const FilterLook &look : kFilters) {
        auto *tab = new FilterTab(look.color, tabsHolder);
        tab->setObjectName(QStringLiteral("filter_") + QLatin1String(look.key));
        tab->setText(QString::fromUtf8(look.label));
        tab->setChecked(look.filter == m_filter);
        connect(tab, &QAbstractButton::clicked, this, [this, filter = look.filter] { setFilter(filter); });
        tabs->addWidget(tab);
        m_tabs << tab;
        m_counts << 0;
    }
    tabs->addStretch();
    // On a narrow window the tabs do not fit, so they lie in a scroll area of their own, whose
    // bars are hidden to keep the row slim.
    auto *tabScroll = new QScrollArea;
    tabScroll->setObjectName(QStringLiteral("filterTabs"));
    tabScroll->setFrameShape(QFrame::NoFrame);
    tabScroll->setWidgetResizable(true);
    tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll->viewport()->setAutoFillBackground(false);
    tabsHolder->setAutoFillBackground(false);
    tabScroll->setWidget(tabsHolder);
    // The 38 px tab and the holder's 2 px margins above and below make 42; the 44 px set here
    // leave 2 to spare, so the row has no reason to scroll vertically.
    tabScroll->setFixedHeight(kSubscribersTabHeight + 6);
    column()->addWidget(tabScroll);
    column()->addSpacing(10);

    m_search = new AppTextField(AppIcon::Search);
    m_search->setObjectName(QStringLiteral("searchField"));
    // Only the list is rebuilt as the text changes: the figures and the tab counts do not depend
    // on the search.
    connect(m_search->edit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        rebuildList();
    });
    column()->addWidget(m_search);

    m_hint = new QWidget;
    m_hint->setObjectName(QStringLiteral("hintLine"));
    auto *hint = new QHBoxLayout(m_hint);
    hint->setContentsMargins(4, 8, 4, 4);
    hint->addWidget(hintPart(AppIcon::PupilInfo, QStringLiteral("Bosib turing — amallar menyusi"), m_hint));
    hint->addStretch();
    hint->addWidget(hintPart(AppIcon::PhotoCamera, QStringLiteral("Avatar — kattalashtirish"), m_hint));
    column()->addWidget(m_hint);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("subscriberList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBar(new ThemedScrollBar(m_scroll));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 6, 0, 20);
    m_listLayout->setSpacing(10);
    m_scroll->setWidget(m_list);
    // The stretch gives the list all the height left over by the rows above it, which stay in
    // place while the tiles scroll.
    column()->addWidget(m_scroll, 1);

    // Both stores lead to refresh(), because class membership decides one figure, one tab and the
    // tiles' chips. refresh() writes into the labels, tabs and list made above, so the binding
    // comes after them. ApiService has no handler, as it is only needed for loading.
    bindStore<TeacherState>(&SubscribersScreen::refresh);
    bindStore<GuruhState>(&SubscribersScreen::refresh);
    bindStore<ApiService>();
    // The opening refresh: once, silently.
    whenBound<ApiService>([this](ApiService &api) {
        // Unlike reload(), this drops the result, so neither success nor failure shows a message.
        if (TeacherState *teacher = bound<TeacherState>()) {
            QPointer<SubscribersScreen> self(this);
            // While the load runs, m_loading makes reload() return at once, so F5 during the
            // opening does not start a second request. The flag is cleared only if the screen
            // still exists after the wait.
            [](QPointer<SubscribersScreen> self, Task<bool> load) -> Task<> {
                self->m_loading = true;
                co_await std::move(load);
                if (self)
                    self->m_loading = false;
            }(self, teacher->loadSubscribers(api));
        }
    });
    // Sets the texts for the first time and, through refresh(), builds the first list from
    // whatever the stores already hold.
    retranslate();
}

void SubscribersScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Obunachilar"), QStringLiteral("Subscribers")));
    const QString sort = tr2(this, QStringLiteral("Saralash"), QStringLiteral("Sort"));
    m_sortButton->setText(sort);
    m_sortButton->setAccessibleName(sort);
    // The width is fixed from the measured word, so it has to be set again for each language.
    m_sortButton->setFixedWidth(QFontMetrics(AppFonts::poppins(14, 600)).horizontalAdvance(sort) + 64);
    m_search->setHint(tr2(this, QStringLiteral("Ism yoki ID orqali qidirish..."),
                          QStringLiteral("Search by name or ID...")));
    // The tiles translate their blocked badge when they are built, so a language change has to
    // make them anew.
    refresh();
}

Task<> SubscribersScreen::reload()
{
    TeacherState *teacher = bound<TeacherState>();
    ApiService *api = bound<ApiService>();
    // Without both stores, or with a load already running, the call ends without a message.
    if (!teacher || !api || m_loading)
        co_return;
    // Taken before the wait, because the screen can be closed while the request runs. After it no
    // member may be touched until self has been tested.
    QPointer<SubscribersScreen> self(this);
    m_loading = true;
    const bool applied = co_await teacher->loadSubscribers(*api);
    if (!self)
        co_return;
    m_loading = false;
    if (applied)
        showSnackBar(this, QStringLiteral("Ma'lumotlar yangilandi"), AppAccent::violet, kSnackMs);
    else
        showSnackBar(this, QStringLiteral("Yuklab bo'lmadi"), SnackKind::Error, kSnackMs);
}

void SubscribersScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        reload();
        return;
    }
    Page::keyPressEvent(event);
}

void SubscribersScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // Resize events come in quick succession, and a rebuild makes every shown tile again. While
    // the column count stays the same, the stretched grid columns adapt the widths on their own.
    if (columnsFor() != m_columns)
        rebuildList();
}

int SubscribersScreen::columnsFor() const
{
    if (!isDesktopWidth(this))
        return 1;
    // Measured on the viewport and not on the window, so the margins and the scroll bar are
    // already taken off. rebuildList() divides by the result, so it must be at least 1.
    const int available = m_scroll->viewport()->width();
    return responsiveColumnCount(2, available, kCellWidth);
}

void SubscribersScreen::setFilter(Filter filter)
{
    m_filter = filter;
    // Brings the tabs into line when the filter is set from code and not by a click. Qt ignores
    // unchecking the checked button of an auto-exclusive set, so the old tab lets go when the new
    // one is checked.
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setChecked(kFilters[i].filter == filter);
    rebuildList();
}

void SubscribersScreen::chooseSort(const QString &key)
{
    m_sortKey = key;
    // The screen keeps no order of its own: rebuildList() shows the records in the order the store
    // returns them, within each join group. Without the store only the key is remembered, for the
    // mark in the sort sheet.
    if (TeacherState *teacher = bound<TeacherState>())
        teacher->sortSubscribers(key);
}

void SubscribersScreen::showSortMenu()
{
    auto *sheet = new BottomSheet(this, tr2(this, QStringLiteral("Saralash"), QStringLiteral("Sort")));
    sheet->setObjectName(QStringLiteral("SortSheet"));
    QPointer<SubscribersScreen> self(this);
    for (const SortMode &mode : sortModes()) {
        const QString key = QString::fromLatin1(mode.key);
        auto *row = new SheetOptionRow(QString(), QString::fromUtf8(mode.label),
                                       [self, key] { return self && self->m_sortKey == key; });
        row->setObjectName(QStringLiteral("sort_") + key);
        sheet->addRow(row);
        connect(row, &QAbstractButton::clicked, sheet, [sheet, self, key] {
            sheet->close();
            if (self)
                self->chooseSort(key);
        });
    }
    sheet->exec();
}

std::optional<Subscriber> SubscribersScreen::find(const QString &id) const
{
    // Returns a copy, so a sheet or dialog can keep the record while the store's list changes. The
    // blocked menu looks its pupils up here too, so the list searched must include the blocked
    // ones. An unknown id or a missing store gives nullopt.
    if (TeacherState *teacher = bound<TeacherState>())
        for (const Subscriber &s : teacher->allSubscribers())
            if (s.id == id)
                return s;
    return std::nullopt;
}

QList<Guruh> SubscribersScreen::groupsOf(const QString &id) const
{
    GuruhState *guruh = bound<GuruhState>();
    // The map is built from all classes for this one lookup; a pupil who is in none of them gets
    // an empty list.
    return guruh ? pupilGroups(guruh->items()).value(id) : QList<Guruh>();
}

void SubscribersScreen::refresh()
{
    // A store that is not there counts as empty: the figures then show zeros and the list shows
    // its empty block.
    TeacherState *teacher = bound<TeacherState>();
    GuruhState *guruh = bound<GuruhState>();
    const QList<Subscriber> active = teacher ? teacher->subscribers() : QList<Subscriber>();
    const int blocked = teacher ? int(teacher->blockedSubscribers().size()) : 0;
    const QHash<QString, QList<Guruh>> groups =
        guruh ? pupilGroups(guruh->items()) : QHash<QString, QList<Guruh>>();
    // Counts pupils, not memberships: an active subscriber in three classes adds 1. Someone who is
    // in a class but not among the active subscribers adds nothing.
    int grouped = 0;
    for (const Subscriber &s : active)
        grouped += groups.contains(s.id) ? 1 : 0;
    // The time comes from HomeClock, the same source rebuildList() uses for its join groups, so
    // the figure and the headings share one idea of today.
    const int today = teacher ? teacher->newSubscribersToday(HomeClock::current().now()) : 0;
    const QString values[] = {QString::number(active.size()), QStringLiteral("+") + QString::number(today),
                              QString::number(grouped), QString::number(blocked)};
    const char *labels[] = {"Jami", "Bugun", "O'quvchi", "Bloklangan"};
    for (int i = 0; i < 4; ++i) {
        m_figureValues[i]->setText(values[i]);
        m_figureLabels[i]->setText(QString::fromUtf8(labels[i]));
    }
    // In the order of kFilters. The first two are equal because rebuildList() starts from the same
    // active list for both tabs.
    const int counts[] = {int(active.size()), int(active.size()), grouped, blocked};
    for (int i = 0; i < m_tabs.size(); ++i) {
        m_counts[i] = counts[i];
        // The cast holds because the constructor puts nothing but FilterTab objects into m_tabs.
        static_cast<FilterTab *>(m_tabs[i])->setCount(counts[i]);
    }
    rebuildList();
}

void SubscribersScreen::rebuildList()
{
    // Works in stages: the records of the current tab, then the search, then the removal of the
    // old blocks, then either an empty block or one grid for each join group. It reads the stores
    // itself, so it can run alone when only the tab, the search text or the column count changed.
    TeacherState *teacher = bound<TeacherState>();
    GuruhState *guruh = bound<GuruhState>();
    const QHash<QString, QList<Guruh>> groups =
        guruh ? pupilGroups(guruh->items()) : QHash<QString, QList<Guruh>>();
    const bool blockedTab = m_filter == Filter::Bloklangan;
    QList<Subscriber> base;
    if (teacher) {
        if (blockedTab) {
            base = teacher->blockedSubscribers();
        } else {
            // The pupils' tab keeps those who are in at least one class; the other two tabs take
            // the active list whole.
            for (const Subscriber &s : teacher->subscribers())
                if (m_filter != Filter::Oquvchilarim || groups.contains(s.id))
                    base.append(s);
        }
    }
    QList<Subscriber> shown;
    // The search runs after the tab's filter and only here, so the tabs go on showing their full
    // counts while a text is typed.
    for (const Subscriber &s : std::as_const(base))
        if (matchesSearch(s, m_searchText))
            shown.append(s);

    m_hint->setVisible(!blockedTab);
    // Old tiles go after the current event: a rebuild may come from one of their own presses.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deletion waits for the event loop, so without hiding them the old tiles would still
            // be drawn over the new ones until then.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting the item does not delete
        // its widget, so both have to be dealt with.
        delete item;
    }
    // The list holds plain pointers to widgets that are about to be deleted; tileOf() would follow
    // them if they stayed.
    m_tiles.clear();
    m_headings.clear();
    // Must be set before the grids are built, since they place by it. resizeEvent() compares
    // against the same value to see whether a rebuild is due.
    m_columns = columnsFor();

    QPointer<SubscribersScreen> self(this);
    const auto tileFor = [&](const Subscriber &s, QWidget *parent) {
        QStringList names;
        for (const Guruh &g : groups.value(s.id))
            names << g.name;
        auto *tile = new SubscriberTile(s, blockedTab, names, parent);
        // The handlers keep the id and not the record, so each action looks up the data as it is
        // at that moment and does nothing if the pupil has gone.
        const QString id = s.id;
        connect(tile, &SubscriberTile::tapped, this, [this, id] { openProfile(id); });
        connect(tile, &SubscriberTile::avatarTapped, this, [this, id] { showAvatarPreview(id); });
        // Which menu opens is fixed when the tile is built, by copying blockedTab. A change of tab
        // makes new tiles, so the menu always matches the list the tile stands in.
        connect(tile, &SubscriberTile::longPressed, this, [this, id, blockedTab] {
            if (blockedTab)
                showBlockedActionMenu(id);
            else
                showActionMenu(id);
        });
        m_tiles << tile;
        return tile;
    };
    const auto grid = [&](const QList<Subscriber> &list) {
        auto *holder = new QWidget(m_list);
        auto *layout = new QGridLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setHorizontalSpacing(kColumnGap);
        layout->setVerticalSpacing(10);
        // Fills row by row: with two columns, index 3 goes to row 1, column 1.
        for (int i = 0; i < list.size(); ++i)
            layout->addWidget(tileFor(list[i], holder), i / m_columns, i % m_columns);
        // Every column gets the same stretch even when it holds no tile, so a single tile in a
        // two-column grid keeps half the width and lines up with the grids above and below.
        for (int c = 0; c < m_columns; ++c)
            layout->setColumnStretch(c, 1);
        m_listLayout->addWidget(holder);
    };

    if (shown.isEmpty()) {
        // The text and the icon depend on the tab alone. The text is also kept for emptyText() and
        // is cleared again in the branches that show tiles.
        if (blockedTab)
            m_emptyText = QStringLiteral("Bloklangan o'quvchilar yo'q");
        else if (m_filter == Filter::Oquvchilarim)
            m_emptyText = QStringLiteral("Hali hech bir guruhga qo'shilmagan");
        else
            m_emptyText = QStringLiteral("Obunachi topilmadi");
        const AppIcon icon = blockedTab                         ? AppIcon::Block
                             : m_filter == Filter::Oquvchilarim ? AppIcon::School
                                                                : AppIcon::SearchOff;
        const QColor color = blockedTab ? AppAccent::red : appColors(this).textHint;
        m_listLayout->addWidget(emptyState(m_emptyText, icon, color));
    } else if (blockedTab) {
        // Blocked pupils go into a single grid without headings, so m_headings stays empty on this
        // tab.
        m_emptyText.clear();
        grid(shown);
    } else {
        m_emptyText.clear();
        // Taken once for the whole rebuild, so every pupil is measured against the same start of
        // day even if midnight passes in between.
        const DateTime reference = startOfDay(HomeClock::current().now());
        // Indexed by the numeric value of the join group, so the enum must run from 0 to 4; a
        // sixth value would write past the array. Appending keeps the store's order within each
        // group.
        QList<Subscriber> byGroup[5];
        for (const Subscriber &s : std::as_const(shown))
            byGroup[int(joinGroupOf(s, reference))].append(s);
        // The groups appear in the order of their numbers, and an empty one leaves no heading
        // behind.
        for (int g = 0; g < 5; ++g) {
            if (byGroup[g].isEmpty())
                continue;
            const QString title = joinGroupTitle(JoinGroup(g));
            m_headings << title;
            QLabel *heading = named(makeLabel(title, 13, 700, TextTone::Secondary, m_list), "joinHeading");
            // The gap above is dropped for group 0 by its number and not by its place on the
            // screen.
            heading->setContentsMargins(4, g == 0 ? 0 : 6, 0, 0);
            m_listLayout->addWidget(heading);
            grid(byGroup[g]);
        }
    }
    // Takes up the spare height, so a short list stays at the top. It is a layout item without a
    // widget, which the clearing loop of the next rebuild removes as well.
    m_listLayout->addStretch();
}

QStringList SubscribersScreen::figures() const
{
    // Read back from the labels, so the result is what is on the screen, in the order in which the
    // constructor made the figures.
    QStringList values;
    for (QLabel *value : m_figureValues)
        values << value->text();
    return values;
}

int SubscribersScreen::tabCount(Filter filter) const
{
    // Relies on the enum being numbered like kFilters; value() gives 0 for an index outside the
    // list.
    return m_counts.value(int(filter));
}

QStringList SubscribersScreen::headings() const
{
    return m_headings;
}

SubscriberTile *SubscribersScreen::tileOf(const QString &id) const
{
    // Knows only the tiles now built: a pupil hidden by the tab or by the search gives null, just
    // like an unknown id.
    for (SubscriberTile *tile : m_tiles)
        if (tile->subscriber().id == id)
            return tile;
    return nullptr;
}

QString SubscribersScreen::emptyText() const
{
    return m_emptyText;
}

void SubscribersScreen::openProfile(const QString &id)
{
    const std::optional<Subscriber> subscriber = find(id);
    if (!subscriber)
        return;
    // The profile is created only once a navigator is found, so there is no page left without an
    // owner. It gets its own copy of the record.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new SubscriberProfileScreen(*subscriber));
}

// --- the actions -----------------------------------------------------------------------------

void SubscribersScreen::showActionMenu(const QString &id)
{
    const std::optional<Subscriber> found = find(id);
    if (!found)
        return;
    // The leave, remove and block entries work on this copy, taken when the menu opens. Adding to
    // a class and the avatar preview pass the id on and look the pupil up again.
    const Subscriber subscriber = *found;
    // The groups as the list shows them at the press.
    const QList<Guruh> groups = groupsOf(id);
    auto *sheet = new BottomSheet(this, QString());
    sheet->setObjectName(QStringLiteral("SubscriberActions"));
    // The sheet is opened without a title text, and the header row takes the place of the title,
    // so its label is hidden.
    sheet->title()->hide();
    HeaderAvatar *avatar = nullptr;
    sheet->addRow(sheetHeader(subscriber, false, subscriber.userCode, AppAccent::violet, &avatar));
    sheet->addRow(new SubscribersDivider);
    QPointer<SubscribersScreen> self(this);
    connect(avatar, &QAbstractButton::clicked, sheet, [sheet, self, id] {
        // Closed first, so the preview opens over the screen and not on top of the menu.
        sheet->close();
        if (self)
            self->showAvatarPreview(id);
    });
    // One table row for each action, so that the loop below builds and connects all of them alike.
    struct Entry {
        const char *key;
        AppIcon icon;
        const char *label;
        QColor color;
        std::function<void()> run;
    };
    const Entry entries[] = {
        {"add", AppIcon::PersonAdd, "Guruhga qo'shish", AppAccent::violet,
         [self, id] {
             if (self)
                 self->showGuruhSelector(id);
         }},
        {"leave", AppIcon::PupilRemove, "Guruhdan chiqarib yuborish", AppAccent::purple,
         [self, subscriber, groups] {
             if (self)
                 self->chooseGuruhToLeave(subscriber, groups);
         }},
        {"remove", AppIcon::RemoveCircle, "Obunachilardan chiqarib yuborish", AppAccent::amber,
         [self, subscriber] {
             if (self)
                 self->confirmRemove(subscriber);
         }},
        {"block", AppIcon::Block, "Bloklab qo'yish", AppAccent::red,
         [self, subscriber] {
             if (self)
                 self->confirmBlock(subscriber);
         }},
    };
    for (const Entry &entry : entries) {
        auto *row = new AccentActionRow(entry.icon, QString::fromUtf8(entry.label), entry.color,
                                        kSubscribersActionLook);
        row->setObjectName(QStringLiteral("action_") + QLatin1String(entry.key));
        sheet->addRow(row);
        // The handler copies run, because entry refers to an array that ends with this method
        // while the click comes later.
        connect(row, &QAbstractButton::clicked, sheet, [sheet, run = entry.run] {
            sheet->close();
            run();
        });
    }
    sheet->exec();
}

void SubscribersScreen::showBlockedActionMenu(const QString &id)
{
    const std::optional<Subscriber> found = find(id);
    if (!found)
        return;
    const Subscriber subscriber = *found;
    auto *sheet = new BottomSheet(this, QString());
    sheet->setObjectName(QStringLiteral("BlockedActions"));
    sheet->title()->hide();
    // sheetHeader() writes through this pointer, so it is needed even though nothing is connected
    // to the avatar here.
    HeaderAvatar *avatar = nullptr;
    sheet->addRow(sheetHeader(subscriber, true,
                              tr2(this, QStringLiteral("Bloklangan"), QStringLiteral("Blocked")),
                              AppAccent::red, &avatar));
    sheet->addRow(new SubscribersDivider);
    auto *row = new AccentActionRow(AppIcon::LockOpen, QStringLiteral("Blokdan chiqarish"), AppAccent::green,
                                    kSubscribersActionLook);
    row->setObjectName(QStringLiteral("action_unblock"));
    sheet->addRow(row);
    QPointer<SubscribersScreen> self(this);
    connect(row, &QAbstractButton::clicked, sheet, [sheet, self, subscriber] {
        sheet->close();
        if (self)
            self->confirmUnblock(subscriber);
    });
    sheet->exec();
}

void SubscribersScreen::handleGuruhRemove(const QString &id)
{
    // Does what the menu's leave entry does, but with the classes read now and not when a menu was
    // opened.
    if (const std::optional<Subscriber> subscriber = find(id))
        chooseGuruhToLeave(*subscriber, groupsOf(id));
}

void SubscribersScreen::chooseGuruhToLeave(const Subscriber &subscriber, const QList<Guruh> &groups)
{
    // Three cases: no class gives only a message, a single class goes straight to the
    // confirmation, and several open a sheet to choose from. This makes groups.first() below
    // valid.
    if (groups.isEmpty()) {
        showSnackBar(this, QStringLiteral("O'quvchi hech qaysi guruhga qo'shilmagan"), AppAccent::purple,
                     kSnackMs);
        return;
    }
    if (groups.size() == 1) {
        confirmGuruhRemove(subscriber, groups.first());
        return;
    }
    auto *sheet = new BottomSheet(this, QString());
    sheet->setObjectName(QStringLiteral("LeaveGroupSheet"));
    sheet->title()->hide();
    sheet->addRow(sheetHeading(AppIcon::PupilRemove, AppAccent::purple, QStringLiteral("Guruhdan chiqarish"),
                               subscriber.fullName()));
    sheet->addRow(new SubscribersDivider);
    QPointer<SubscribersScreen> self(this);
    for (const Guruh &g : groups) {
        auto *row = new SubscribersGroupRow(
            g, QString::number(g.students.size()) + QStringLiteral(" ta o'quvchi"), false);
        sheet->addRow(row);
        // The class is copied into the handler, so the choice still holds if the store's list
        // changes while the sheet is open.
        connect(row, &QAbstractButton::clicked, sheet, [sheet, self, subscriber, g] {
            sheet->close();
            if (self)
                self->confirmGuruhRemove(subscriber, g);
        });
    }
    sheet->exec();
}

void SubscribersScreen::confirmGuruhRemove(const Subscriber &subscriber, const Guruh &guruh)
{
    [](QPointer<SubscribersScreen> self, Subscriber subscriber, Guruh guruh) -> Task<> {
        const bool yes = co_await confirmDialog(
            self.data(), QStringLiteral("LeaveGroupDialog"), QStringLiteral("Guruhdan chiqarish"),
            subscriber.fullName() + QStringLiteral(" ni \"") + guruh.name +
                QStringLiteral("\" guruhidan chiqarib yubormoqchimisiz?"),
            QStringLiteral("Ha, chiqarish"), AppAccent::purple);
        // The store is fetched only after the dialog, because the screen may have closed meanwhile
        // and its binding with it. Both a refusal and a missing store end here without a message.
        GuruhState *store = self ? self->bound<GuruhState>() : nullptr;
        if (!yes || !store)
            co_return;
        // Passing the call as an argument starts from the confirmed choice: the success message
        // appears at once, and a failed save follows with a red one.
        reportSave(self.data(), QStringLiteral("O'quvchi guruhdan chiqarildi"), AppAccent::purple,
                   store->removeStudentFromGuruh(guruh.id, subscriber.id));
    }(this, subscriber, guruh);
}

void SubscribersScreen::confirmRemove(const Subscriber &subscriber)
{
    [](QPointer<SubscribersScreen> self, Subscriber subscriber) -> Task<> {
        const bool yes = co_await confirmDialog(
            self.data(), QStringLiteral("RemoveDialog"), QStringLiteral("Obunachilardan chiqarish"),
            subscriber.fullName() + QStringLiteral(" ni obunachilardan chiqarib yubormoqchimisiz?\n\nU "
                                                   "barcha guruhlardan ham olib tashlanadi."),
            QStringLiteral("Ha, chiqarib yuborish"), AppAccent::amber);
        if (!yes || !self)
            co_return;
        // Two stores are involved: one drops the subscriber, the other takes the pupil out of the
        // classes. Both steps are needed to do what the dialog announces; without the second the
        // pupil would stay listed in the classes.
        TeacherState *teacher = self->bound<TeacherState>();
        GuruhState *store = self->bound<GuruhState>();
        if (teacher)
            teacher->removeSubscriber(subscriber.id);
        // Only the class change returns a task whose failure can be reported. Without that store
        // the message is shown directly, since the subscriber's removal has already been asked
        // for.
        if (store)
            reportSave(self.data(), QStringLiteral("O'quvchi obunachilardan chiqarildi"), AppAccent::amber,
                       store->removeStudentFromAll(subscriber.id));
        else
            showSnackBar(self, QStringLiteral("O'quvchi obunachilardan chiqarildi"), AppAccent::amber,
                         kSnackMs);
    }(this, subscriber);
}

void SubscribersScreen::confirmBlock(const Subscriber &subscriber)
{
    [](QPointer<SubscribersScreen> self, Subscriber subscriber) -> Task<> {
        const bool yes = co_await confirmDialog(
            self.data(), QStringLiteral("BlockDialog"), QStringLiteral("Bloklash"),
            subscriber.fullName() +
                QStringLiteral(" ni bloklamoqchimisiz?\n\nU barcha guruhlardan olib tashlanadi."),
            QStringLiteral("Ha, bloklash"), AppAccent::red);
        if (!yes || !self)
            co_return;
        // The same two steps as in confirmRemove(): the change of the subscriber first, then the
        // removal from all classes, whose save is the one reported.
        TeacherState *teacher = self->bound<TeacherState>();
        GuruhState *store = self->bound<GuruhState>();
        if (teacher)
            teacher->blockSubscriber(subscriber.id);
        if (store)
            reportSave(self.data(), QStringLiteral("O'quvchi bloklandi"), AppAccent::red,
                       store->removeStudentFromAll(subscriber.id));
        else
            showSnackBar(self, QStringLiteral("O'quvchi bloklandi"), AppAccent::red, kSnackMs);
    }(this, subscriber);
}

void SubscribersScreen::confirmUnblock(const Subscriber &subscriber)
{
    [](QPointer<SubscribersScreen> self, Subscriber subscriber) -> Task<> {
        const bool yes = co_await confirmDialog(
            self.data(), QStringLiteral("UnblockDialog"), QStringLiteral("Blokdan chiqarish"),
            subscriber.fullName() + QStringLiteral(" ni blokdan chiqarmoqchimisiz?"),
            QStringLiteral("Ha, blokdan chiqarish"), AppAccent::green);
        if (!yes || !self)
            co_return;
        // Only TeacherState is touched, so the class memberships that confirmBlock() took away are
        // not put back here; the pupil has to be added to a class again.
        if (TeacherState *teacher = self->bound<TeacherState>())
            teacher->unblockSubscriber(subscriber.id);
        showSnackBar(self, QStringLiteral("O'quvchi blokdan chiqarildi"), AppAccent::green, kSnackMs);
    }(this, subscriber);
}

void SubscribersScreen::showAvatarPreview(const QString &id)
{
    const std::optional<Subscriber> subscriber = find(id);
    if (!subscriber)
        return;
    auto *layer = new ModalLayer(this, ModalLayer::Placement::Centre);
    layer->setObjectName(QStringLiteral("AvatarPreview"));
    layer->setScrimOpacity(kSubscribersPreviewScrim);
    layer->setCardMaxWidth(320);
    // The card itself is left invisible, so the avatar, the name and the button seem to float on
    // the darkened screen.
    layer->setCardFill([](const QRectF &) { return QBrush(Qt::transparent); });
    layer->cardLayout()->setContentsMargins(16, 16, 16, 16);
    layer->cardLayout()->setSpacing(12);
    // Passed as not blocked on purpose of the look: the preview shows the initials on the gradient
    // for a blocked pupil too, whose tile has only the mark.
    auto *avatar = new HeaderAvatar(*subscriber, false, kPreviewAvatar);
    avatar->setObjectName(QStringLiteral("previewAvatar"));
    layer->cardLayout()->addWidget(avatar, 0, Qt::AlignHCenter);
    QLabel *name =
        named(makeLabel(subscriber->fullName(), 20, 700, TextTone::White, layer->card()), "previewName");
    name->setAlignment(Qt::AlignHCenter);
    // Pinned to white because the text stands on the dark scrim in either theme; the palette's own
    // text colour could be dark as well.
    subscribersSetFixedColor(name, AppAccent::white);
    QLabel *code =
        named(makeLabel(subscriber->userCode, 14, 500, TextTone::White, layer->card()), "previewCode");
    code->setAlignment(Qt::AlignHCenter);
    subscribersSetFixedColor(code, AppAccent::withOpacity(AppAccent::white, 0.7));
    layer->cardLayout()->addWidget(name);
    layer->cardLayout()->addWidget(code);
    auto *close = new OutlineButton(layer->card());
    close->setObjectName(QStringLiteral("previewClose"));
    const QString closeText = tr2(this, QStringLiteral("Yopish"), QStringLiteral("Close"));
    close->setText(closeText);
    close->setAccessibleName(closeText);
    close->setColor(AppAccent::white);
    close->setFixedSize(140, 44);
    layer->cardLayout()->addWidget(close, 0, Qt::AlignHCenter);
    connect(close, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    // Owned by the layer, so the filter lives as long as the card it watches.
    auto *closer = new CloseOnClick(layer);
    layer->card()->installEventFilter(closer);
    layer->exec();
}

// --- the class selector ----------------------------------------------------------------------

void SubscribersScreen::showGuruhSelector(const QString &id)
{
    const std::optional<Subscriber> found = find(id);
    GuruhState *store = bound<GuruhState>();
    // With the pupil gone or no class store there is nothing to choose, so no sheet opens.
    if (!found || !store)
        return;
    const Subscriber subscriber = *found;
    auto *sheet = new BottomSheet(this, QString());
    sheet->setObjectName(QStringLiteral("GuruhSelector"));
    sheet->title()->hide();
    sheet->addRow(sheetHeading(AppIcon::PersonAdd, AppAccent::violet, QStringLiteral("Guruhga qo'shish"),
                               subscriber.fullName()));
    sheet->addRow(new SubscribersDivider);
    // The rows follow the store while the sheet is open.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("selectorBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    sheet->addRow(body);
    auto *create = new OutlineButton;
    create->setObjectName(QStringLiteral("createGuruh"));
    create->setText(QStringLiteral("Yangi guruh yaratish"));
    create->setAccessibleName(create->text());
    create->setIcon(AppIcon::Add);
    sheet->addRow(create);

    QPointer<SubscribersScreen> self(this);
    // The three guarded pointers cover lives that can end separately while handlers are still
    // connected: the screen, the sheet and the store.
    QPointer<ModalLayer> held(sheet);
    QPointer<GuruhState> guruhs(store);
    // Rebuilds the rows from nothing on each call. body and bodyLayout are captured as plain
    // pointers; they belong to the sheet, so the test of held at the top is what makes them
    // usable.
    auto fill = [self, held, guruhs, body, bodyLayout, subscriber] {
        if (!held || !guruhs)
            return;
        while (QLayoutItem *item = bodyLayout->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                w->hide();
                // The deferred deletion matters: addStudents() in a row's click handler may make
                // the store report a change, which runs this loop while that row is still inside
                // its handler.
                w->deleteLater();
            }
            delete item;
        }
        const QList<Guruh> items = guruhs->items();
        if (items.isEmpty()) {
            auto *none = new QWidget(body);
            none->setObjectName(QStringLiteral("noGroups"));
            auto *column = new QVBoxLayout(none);
            column->setContentsMargins(16, 16, 16, 16);
            column->setSpacing(8);
            column->addWidget(new IconView(AppIcon::School, 40, TextTone::Hint, none), 0, Qt::AlignHCenter);
            QLabel *note =
                named(makeLabel(QStringLiteral("Hali guruh yaratilmagan"), TextStyleName::Body2, none),
                      "noGroupsText");
            note->setAlignment(Qt::AlignHCenter);
            setTextTone(note, TextTone::Secondary);
            column->addWidget(note);
            bodyLayout->addWidget(none);
            // With no class there is no list and no divider; the sheet keeps this note and the
            // button for a new class below it.
            return;
        }
        auto *rows = new QWidget;
        rows->setAutoFillBackground(false);
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->setSpacing(4);
        for (const Guruh &g : items) {
            // Membership is decided by the pupil's id, since the record inside the class is a
            // separate copy whose other fields may differ.
            bool holds = false;
            for (const Subscriber &pupil : g.students)
                holds = holds || pupil.id == subscriber.id;
            auto *row = new SubscribersGroupRow(g,
                                                holds ? QStringLiteral("Allaqachon bu guruhda")
                                                      : QString::number(g.students.size()) +
                                                            QStringLiteral(" ta o'quvchi"),
                                                holds);
            rowsLayout->addWidget(row);
            // A row for a class that already holds the pupil is disabled and gets no handler, so
            // the same pupil cannot be added twice from here.
            if (holds)
                continue;
            QObject::connect(row, &QAbstractButton::clicked, held, [self, held, guruhs, g, subscriber] {
                if (!guruhs || !held)
                    return;
                // The save is started while the store is known to exist, and only then is the
                // sheet closed. The messages are anchored to the screen, because the sheet is on
                // its way out.
                Task<GuruhState::Saved> save = guruhs->addStudents(g.id, {subscriber});
                held->close();
                reportSave(self.data(),
                           subscriber.firstName + QStringLiteral(" → ") + g.name +
                               QStringLiteral(" guruhiga qo'shildi"),
                           AppAccent::violet, std::move(save));
            });
        }
        rowsLayout->addStretch();
        auto *scroll = new QScrollArea(body);
        scroll->setObjectName(QStringLiteral("groupList"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBar(new ThemedScrollBar(scroll));
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(rows);
        // Measured after the rows are in, so the list is only as tall as needed. Two rows of 58 px
        // and one 4 px gap give 120; four rows need 244 and still fit under the 260 px cap, while
        // five need 306 and scroll.
        const int natural = rows->sizeHint().height();
        scroll->setFixedHeight(std::min(kGroupListHeight, natural));
        bodyLayout->addWidget(scroll);
        bodyLayout->addWidget(new SubscribersDivider);
    };
    // Called once by hand for the first rows. The connection after it uses the sheet as its
    // context, so Qt drops it when the sheet is deleted.
    fill();
    connect(store, &GuruhState::changed, sheet, fill);
    // The selector stays open under the name dialog and is passed along, so that cancelling
    // returns to it and success can close it.
    connect(create, &QAbstractButton::clicked, sheet, [self, held, subscriber] {
        if (self)
            self->createGuruhFor(subscriber, held);
    });
    sheet->exec();
}

void SubscribersScreen::createGuruhFor(const Subscriber &subscriber, QPointer<ModalLayer> sheet)
{
    [](QPointer<SubscribersScreen> self, QPointer<ModalLayer> sheet, Subscriber subscriber) -> Task<> {
        if (!self)
            co_return;
        ModalLayer *layer = newDialogLayer(self);
        layer->setObjectName(QStringLiteral("CreateGuruhDialog"));
        layer->cardLayout()->addWidget(
            named(makeLabel(tr2(self, QStringLiteral("Yangi guruh"), QStringLiteral("New group")),
                            TextStyleName::Heading3, layer->card()),
                  "dialogTitle"));
        auto *field = new AppTextField(AppIcon::School, layer->card());
        field->setObjectName(QStringLiteral("guruhName"));
        field->setLabel(tr2(self, QStringLiteral("Guruh nomi"), QStringLiteral("Group name")));
        layer->cardLayout()->addWidget(field);
        auto *actions = new QHBoxLayout;
        actions->addStretch();
        auto *cancel = new DialogAction(tr2(self, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
                                        false, layer->card());
        cancel->setObjectName(QStringLiteral("dialogCancel"));
        auto *create = new DialogAction(tr2(self, QStringLiteral("Yaratish"), QStringLiteral("Create")),
                                        false, layer->card());
        create->setObjectName(QStringLiteral("dialogCreate"));
        actions->addWidget(cancel);
        actions->addWidget(create);
        layer->cardLayout()->addLayout(actions);
        // Doubles as the answer of the dialog: it stays empty on any kind of cancel, because
        // submit stores only a name that is not empty.
        auto name = std::make_shared<QString>();
        QObject::connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
        // Serves both the button and the Enter key. A name made only of spaces is trimmed to
        // nothing and leaves the dialog open; otherwise the name is stored before close() wakes
        // the coroutine.
        const auto submit = [layer, field, name] {
            const QString trimmed = field->edit()->text().trimmed();
            if (trimmed.isEmpty())
                return;
            *name = trimmed;
            layer->close();
        };
        QObject::connect(create, &QAbstractButton::clicked, layer, submit);
        QObject::connect(field->edit(), &QLineEdit::returnPressed, layer, submit);
        // Delayed until the event loop runs again, so that the focus is set after the dialog has
        // opened. The field is the timer's context, so nothing happens if it is deleted first.
        QTimer::singleShot(0, field->edit(), [edit = field->edit()] { edit->setFocus(); });
        co_await layer->exec();
        if (name->isEmpty() || !self)
            co_return;
        GuruhState *store = self->bound<GuruhState>();
        if (!store)
            co_return;
        // One creation at a time: a second "Yaratish" while this one runs does nothing.
        Page::BusyHold hold = self->holdBusy(Page::WhileBusy::MayLeave);
        if (!hold)
            co_return;
        // The plain store pointer is good only up to the wait below; this one tells afterwards
        // whether the store still exists.
        QPointer<GuruhState> guruhs(store);
        const Outcome<Guruh> created = co_await store->addGuruh(*name);
        // Released right after the wait and before any of the returns, so no outcome leaves the
        // screen busy. Adding the pupil below no longer needs it.
        hold.release();
        // Closing the selector during the wait calls off the rest: the pupil is not put into the
        // new class and no message appears.
        if (!sheet || sheet->isClosed() || !self)
            co_return;
        if (!created.ok()) {
            showSnackBar(self, QStringLiteral("Xato: ") + created.error.value_or(QString()), AppAccent::red,
                         kErrorSnackMs);
            co_return;
        }
        if (!guruhs)
            co_return;
        // The created class may be read only now, after ok() was tested. The save is started
        // before the sheet closes, as in the rows of the selector.
        Task<GuruhState::Saved> save = guruhs->addStudents(created.value->id, {subscriber});
        sheet->close();
        // Shown without waiting for the save, and for kCreatedSnackMs, since it reports two things
        // at once.
        showSnackBar(self,
                     *name + QStringLiteral(" guruhi yaratildi va ") + subscriber.firstName +
                         QStringLiteral(" qo'shildi"),
                     AppAccent::violet, kCreatedSnackMs);
        // reportSave() would show a message of its own for kSnackMs, so only its second half is
        // repeated here: the save is awaited, and a failure appears in red if the screen is still
        // there.
        [](QPointer<SubscribersScreen> self, Task<GuruhState::Saved> save) -> Task<> {
            const GuruhState::Saved error = co_await std::move(save);
            if (error && self)
                showSnackBar(self, QStringLiteral("Xato: ") + *error, AppAccent::red, kErrorSnackMs);
        }(self, std::move(save));
    }(this, sheet, subscriber);
}
