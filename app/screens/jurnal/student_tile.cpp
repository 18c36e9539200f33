/*
 * Paints one pupil's card and runs the sheets and dialogs that act on that pupil. A tap opens the
 * avatar preview or, for an offline pupil, the contact details, while the three-dot button and a
 * long press open the action sheet. A chosen action closes that sheet, takes the pupil afresh from
 * the store and calls a free function such as renamePupil or movePupil; the tile's own show
 * methods call the same functions with the copy the tile holds. Those functions get the screen as
 * a guarded pointer and nothing of the tile, so they can wait on a dialog or the store after the
 * tile is gone. Changes go through the GuruhState bound to the page, and their outcome is told in
 * a snack bar there.
 */
#include "screens/jurnal/student_tile.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/jurnal/accent_action_row.h"
#include "screens/jurnal/guruh_look.h"
#include "screens/jurnal/oflayn_oquvchi_qoshish_screen.h"
#include "state/guruh_state.h"
#include "state/notification_state.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "utils/platform_channel.h"
#include "widgets/accessible_controls.h"
#include "widgets/bottom_sheet.h"
#include "widgets/close_on_click.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/long_press.h"
#include "widgets/navigator.h"
#include "widgets/page.h"
#include "widgets/payment_contact.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kStudentTileInitialSize = 17;
constexpr double kStudentTileNameSize = 15;
constexpr double kStudentTileDateSize = 12;
constexpr double kStudentTileMarkSize = 12;
constexpr int kStudentTileHoverMs = 160;
constexpr AccentActionRow::Look kStudentTileActionLook{.height = 58,
                                                       .tile = 38,
                                                       .tint = 0.07,
                                                       .tintHover = 0.15,
                                                       .border = 0.20,
                                                       .borderHover = 0.50,
                                                       .tileTint = 0.16,
                                                       .lively = true};
// Pixels the painted card rises under the pointer. The room for it is kept inside the widget, by
// the top margin in the constructor and the box in paintEvent, so the layout around the tile does
// not shift.
constexpr int kStudentTileHoverLift = 2;
constexpr double kHoverShadow = 0.18;
constexpr int kHeaderBadge = 48;
constexpr int kPreviewBadge = 120;
constexpr int kStudentTileButtonHeight = 48;
constexpr int kStudentTileButtonRadius = 14;
constexpr int kDialogIcon = 52;
constexpr int kStudentTileRowHeight = 60;
constexpr int kStudentTileRowIcon = 22;
constexpr int kStudentTileMessageLines = 4;
// Caps for the two scrolling sheets, as shares of the window's height: in a window 800 high the
// group list gets at most 360 and the contact details at most 600.
constexpr double kMoveListShare = 0.45;
constexpr double kDetailsShare = 0.75;
// These two tie an action's row to what it opens: the first also colours the rename snack bar, the
// second the Send button, the SMS rows and the snack bar after sending.
const QColor kRenameAccent{0x8B, 0x5C, 0xF6};
const QColor kMessageAccent{0x0E, 0xA5, 0xE9};

// A one-pixel line in the theme's divider colour.
class StudentTileDivider : public QWidget {
public:
    explicit StudentTileDivider(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("divider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), appColors(this).divider); }
};

// A filled button of one colour with a white label; an icon before it, or a small ring while busy.
class StudentTileFilledButton : public QAbstractButton {
public:
    StudentTileFilledButton(const QString &label, const QColor &color, QWidget *parent)
        : QAbstractButton(parent), m_color(color)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kStudentTileButtonHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The ring stays a child for the button's whole life and is only shown or hidden.
        // paintEvent reads its visibility to decide whether to draw the icon and whether to leave
        // room before the label.
        m_ring = new ProgressRing(18, AppAccent::white, this);
        m_ring->hide();
    }
    // Stores the icon without asking for a repaint, so it is set before the button is shown.
    void setIcon(AppIcon icon) { m_icon = icon; }
    // The new label goes in before placeRing, which measures text() to find the ring's place.
    // Disabling the button while busy keeps a second click from starting the same work again.
    void setBusy(bool busy, const QString &label)
    {
        setText(label);
        setAccessibleName(label);
        m_ring->setVisible(busy);
        setEnabled(!busy);
        placeRing();
        update();
    }
    QSize sizeHint() const override
    {
        // The 64 pixels beyond the text are 26 for the icon and its gap plus 19 on either side.
        // They are counted even without an icon, so the hint does not jump when the ring appears.
        return QSize(QFontMetrics(AppFonts::poppins(14, 600)).horizontalAdvance(text()) + 64,
                     kStudentTileButtonHeight);
    }

protected:
    void resizeEvent(QResizeEvent *) override { placeRing(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = isDown() ? m_color.darker(115) : m_color;
        // Tested after the pressed shade, so a disabled button is pale even if it went off while
        // held down.
        if (!isEnabled())
            fill = AppAccent::withOpacity(m_color, 0.6);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), kStudentTileButtonRadius, kStudentTileButtonRadius);
        const QFont font = AppFonts::poppins(14, 600);
        const int textWidth = QFontMetrics(font).horizontalAdvance(text());
        // Icon and ring share one slot of 26 pixels, 18 wide with a gap of 8, and the slot is
        // centred together with the text. With a text 100 wide in a button of 200, total is 126,
        // left is 37 and the text starts at 63.
        const bool leading = m_icon.has_value() || m_ring->isVisible();
        const int total = textWidth + (leading ? 26 : 0);
        const int left = (width() - total) / 2;
        if (m_icon && !m_ring->isVisible())
            paintIcon(painter, *m_icon, QRectF(left, (height() - 18) / 2.0, 18, 18), AppAccent::white, true);
        painter.setPen(AppAccent::white);
        painter.setFont(font);
        painter.drawText(QRect(left + (leading ? 26 : 0), 0, textWidth + 4, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    // The same sum as `left` in paintEvent with the slot counted in, so the ring lands where the
    // icon would be drawn. The ring is a child widget and not painted here, so it has to be moved
    // after a resize and after a change of label; a change to the 26 in one place must be made in
    // the other too.
    void placeRing()
    {
        const int textWidth = QFontMetrics(AppFonts::poppins(14, 600)).horizontalAdvance(text());
        m_ring->move((width() - textWidth - 26) / 2, (height() - m_ring->height()) / 2);
    }

    QColor m_color;
    std::optional<AppIcon> m_icon;
    ProgressRing *m_ring = nullptr;
};

// A row to tap in a sheet: an icon, a caption over a value, an arrow; in the brand colour.
class SheetLinkRow : public QAbstractButton {
public:
    SheetLinkRow(AppIcon icon, const QString &caption, const QString &value, const QColor &accent,
                 QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_caption(caption), m_accent(accent)
    {
        setText(value);
        // Caption and value are painted by hand, so this name is what gives a screen reader both,
        // for example "Telegram: @ali".
        setAccessibleName(caption + QStringLiteral(": ") + value);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kStudentTileRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setValueColor(const QColor &color) { m_value = color; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(underMouse() || isDown() ? colors.accentSoft : Qt::transparent);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        paintIcon(painter, m_icon,
                  QRectF(8, (height() - kStudentTileRowIcon) / 2.0, kStudentTileRowIcon, kStudentTileRowIcon),
                  m_accent, true);
        // Starts at 44 (margin 8, icon 22, gap 14) and ends 48 before the right edge, which leaves
        // 18 pixels before the arrow. The caption hangs from the top and the value stands on the
        // bottom, so both lines have to fit in the 44 pixels of height that a row of 60 leaves.
        const QRectF texts(8 + kStudentTileRowIcon + 14, 8, width() - kStudentTileRowIcon - 70,
                           height() - 16);
        painter.setPen(colors.textHint);
        painter.setFont(AppFonts::poppins(12));
        painter.drawText(texts, Qt::AlignTop | Qt::AlignLeft, m_caption);
        painter.setPen(m_value.isValid() ? m_value : colors.textPrimary);
        painter.setFont(AppFonts::poppins(15, 700));
        painter.drawText(texts, Qt::AlignBottom | Qt::AlignLeft, text());
        paintIcon(painter, AppIcon::ChevronRight, QRectF(width() - 30, (height() - 18) / 2.0, 18, 18),
                  m_accent, true);
    }

private:
    AppIcon m_icon;
    QString m_caption;
    QColor m_accent;
    // Invalid until setValueColor is called; paintEvent then uses the theme's primary text colour.
    QColor m_value;
};

// The initial on a badge beside the full name and a line under it: the head of the pupil's sheets.
QWidget *pupilHeader(const Subscriber &student, const QString &line)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("pupilHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 8);
    row->setSpacing(12);
    row->addWidget(new PupilAvatar(student, kHeaderBadge, header));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new TextLabel(header);
    name->setObjectName(QStringLiteral("sheetPupilName"));
    // A name is text typed by a person. With the label's automatic format a name like "<b>Ali</b>"
    // would be read as markup; as plain text it shows just as it was typed.
    name->setTextFormat(Qt::PlainText);
    name->setFont(AppFonts::poppins(16, 700));
    name->setText(student.fullName());
    auto *mark = new TextLabel(header);
    mark->setObjectName(QStringLiteral("sheetPupilMark"));
    mark->setTextFormat(Qt::PlainText);
    AppTextStyles::apply(mark, TextStyleName::Caption);
    setTextTone(mark, TextTone::Hint);
    mark->setText(line);
    texts->addWidget(name);
    texts->addWidget(mark);
    row->addLayout(texts, 1);
    return header;
}

QLabel *studentTilePlainLabel(const QString &text, const QString &name, TextStyleName style, QWidget *parent)
{
    // Word wrap lets a long name or question grow downwards instead of widening the dialog. The
    // sheets pass a null parent for labels that they hand to addRow afterwards.
    QLabel *label = makeLabel(text, style, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// A scrolling holder of rows, at most `share` of the window's height tall.
QScrollArea *cappedList(QWidget *content, const QWidget *window, double share)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the viewport's width. With the horizontal scroll bar off, content
    // wider than the viewport could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The scroll area owns the content from here on.
    scroll->setWidget(content);
    const int cap = int(window->height() * share);
    scroll->setMaximumHeight(cap);
    // Without a minimum the layout could squeeze the area far below its rows. With a cap of 360,
    // rows 200 high give a range of 200 to 360 and nothing to scroll, while rows 900 high give 360
    // for both, so the height is fixed and the list scrolls. The size hint is read once, so the
    // rows must be in the content before this call.
    scroll->setMinimumHeight(std::min(cap, content->sizeHint().height()));
    return scroll;
}

// Tries "sms:" and then "smsto:"; says so when neither opens.
Task<> openSms(QPointer<QWidget> anchor, QString number)
{
    // The parameters are held by value in the coroutine's frame, so the number outlives the sheet
    // it came from. The anchor is guarded because the screen can be destroyed during a launch, and
    // the failure note is then dropped.
    bool opened = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString scheme = attempt == 0 ? QStringLiteral("sms") : QStringLiteral("smsto");
        try {
            opened = co_await platform::launchSms(scheme, number);
        } catch (...) {
            // A launch that throws counts as one that did not open, so the second scheme still
            // gets its turn.
            opened = false;
        }
        if (opened)
            co_return;
    }
    if (anchor)
        showSnackBar(anchor, QStringLiteral("SMS ilovasini ochib bo'lmadi"), SnackKind::Info, kLongSnackMs);
}

Task<> openTelegram(QString username)
{
    try {
        // Full encoding keeps the escapes that telegramChatUrl put into the name; the string
        // handed over has them unchanged.
        co_await platform::launchUrl(StudentTile::telegramChatUrl(username).toString(QUrl::FullyEncoded));
    } catch (...) {
        // A chat that cannot be opened is left alone.
    }
}

} // namespace

PupilAvatar::PupilAvatar(const Subscriber &student, int size, QWidget *parent) : TextLabel(parent)
{
    setObjectName(QStringLiteral("pupilAvatar"));
    setFixedSize(size, size);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // The letter keeps its share of the circle: size 17 at StudentTile::kAvatar and twice that on
    // a badge twice as wide. The first factor is a double, so the division does not drop the
    // fraction.
    setFont(AppFonts::poppins(kStudentTileInitialSize * size / StudentTile::kAvatar, 700));
    setText(nameInitial(student.firstName, QStringLiteral("?")));
}

// The label's own painting is replaced and the base class is not called. Text and font still come
// from the label, so setText and setFont work as usual, but its colours have no effect here.
void PupilAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
    painter.drawEllipse(QRectF(rect()));
    // White on the gradient in both themes, whatever the palette says.
    painter.setPen(AppAccent::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

QString pupilMark(const Subscriber &student)
{
    // A pupil with the code 1042 is shown as "#1042". For an offline pupil the code is not looked
    // at.
    return student.isOffline ? QStringLiteral("Oflayn") : QStringLiteral("#") + student.userCode;
}

// The tile holds its own copy of the pupil, and nothing here brings it up to date when the store
// changes; that is why the action sheet goes through freshTarget. An empty fmtDate is allowed and
// leaves the joined line with its caption alone, since calling an empty std::function would throw.
StudentTile::StudentTile(Subscriber student, QString guruhId,
                         std::function<QString(const DateTime &)> fmtDate, QWidget *parent)
    : QWidget(parent), m_student(std::move(student)), m_guruhId(std::move(guruhId))
{
    accessible::markPressable(this);
    setObjectName(QStringLiteral("studentTile_") + m_student.id);
    setAccessibleName(m_student.fullName());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Goes from 0 at rest to 1 under the pointer in 160 ms, and its callback asks for a repaint.
    // paintEvent derives the lift, the shadow and the border from this one value.
    m_hover = new AnimatedValue(0, kStudentTileHoverMs, QEasingCurve::OutCubic, this, [this] { update(); });
    auto *row = new QHBoxLayout(this);
    // At rest the card is painted from 3 pixels below the top edge to 1 above the bottom one, so
    // margins of 14 and 12 leave 11 on both sides of the content. Change kStudentTileHoverLift
    // only with this sum and paintEvent in mind.
    row->setContentsMargins(14, 12 + kStudentTileHoverLift, 8, 12);
    row->setSpacing(12);
    m_avatar = new PupilAvatar(m_student, kAvatar, this);
    m_avatar->setAccessibleName(tr2(this, QStringLiteral("Rasmni ko'rish"), QStringLiteral("View avatar")));
    row->addWidget(m_avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new TextLabel(this);
    m_name->setObjectName(QStringLiteral("studentName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(AppFonts::poppins(kStudentTileNameSize, 600));
    m_name->setText(m_student.fullName());
    auto *date = new TextLabel(this);
    date->setObjectName(QStringLiteral("studentJoined"));
    date->setTextFormat(Qt::PlainText);
    date->setFont(AppFonts::poppins(kStudentTileDateSize));
    setTextTone(date, TextTone::Secondary);
    date->setText(QStringLiteral("Qo'shilgan: ") + (fmtDate ? fmtDate(m_student.joinedAt) : QString()));
    texts->addWidget(m_name);
    texts->addWidget(date);
    row->addLayout(texts, 1);
    auto *end = new QVBoxLayout;
    end->setSpacing(0);
    auto *mark = new TextLabel(this);
    mark->setObjectName(QStringLiteral("studentMark"));
    mark->setTextFormat(Qt::PlainText);
    mark->setFont(AppFonts::poppins(kStudentTileMarkSize, 600));
    mark->setAlignment(Qt::AlignRight);
    setTextTone(mark, TextTone::Hint);
    mark->setText(pupilMark(m_student));
    m_actions = new IconButton(AppIcon::MoreVert, 20, this);
    m_actions->setObjectName(QStringLiteral("studentActions"));
    m_actions->setAccessibleName(tr2(this, QStringLiteral("Amallar"), QStringLiteral("Actions")));
    end->addWidget(mark, 0, Qt::AlignRight);
    end->addWidget(m_actions, 0, Qt::AlignRight);
    row->addLayout(end);
    connect(m_actions, &QAbstractButton::clicked, this, &StudentTile::showActions);
    auto *longPress = new LongPress(this);
    connect(longPress, &LongPress::triggered, this, &StudentTile::showActions);
}

QUrl StudentTile::telegramChatUrl(const QString &username)
{
    // The name may come with blanks around it and with an @ in front: " @ali " becomes "ali". One
    // leading @ is taken off, not several.
    QString name = username.trimmed();
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    // Escaping the name keeps a slash or question mark in it from turning into a further path part
    // or a query: "a/b" becomes "a%2Fb". The escaped bytes are plain ASCII, so fromLatin1 loses
    // nothing. In strict mode a malformed address gives an invalid QUrl instead of a repaired one.
    return QUrl(QStringLiteral("https://") + PaymentContact::settings().linkPrefix + QLatin1Char('/') +
                    QString::fromLatin1(QUrl::toPercentEncoding(name)),
                QUrl::StrictMode);
}

Page *StudentTile::page() const
{
    // Begins at the parent and takes the nearest Page above. Null means the tile stands outside a
    // page: the sheets and the preview then hang on the tile itself, while renamePupil and others
    // that need a page return at once.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *found = qobject_cast<Page *>(w))
            return found;
    return nullptr;
}

void StudentTile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    m_hover->animateTo(1);
    QWidget::enterEvent(event);
}

void StudentTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_hover->animateTo(0);
    QWidget::leaveEvent(event);
}

void StudentTile::mousePressEvent(QMouseEvent *event)
{
    // The left press is kept here so that its release is handled below. A press of another button
    // stays unaccepted and goes on to the parent widget.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void StudentTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the tile cancels the tap, as it does with a button.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The avatar lies inside the tile and is a plain label that lets the click through, so its
    // geometry decides and has to be tested first. A tap elsewhere does something for an offline
    // pupil only.
    if (m_avatar->geometry().contains(event->position().toPoint()))
        showAvatarPreview();
    else if (m_student.isOffline)
        showOfflineDetails();
}

void StudentTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double hover = m_hover->value();
    // The box keeps its size and only moves: the gaps above and below it are 3 and 1 at rest, 2
    // and 2 halfway and 1 and 3 at full hover. Avatar, texts and button are child widgets and stay
    // where they are.
    const QRectF box = QRectF(rect()).adjusted(1, 1 + kStudentTileHoverLift * (1 - hover), -1,
                                               -1 - kStudentTileHoverLift * hover);
    // Drawn before the card, which covers it except for a strip along the lower edge. At full
    // hover the opacity is 0.18 * 0.5 = 0.09 and the shadow lies 4 pixels below the card.
    if (hover > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kHoverShadow * hover * 0.5));
        painter.drawRoundedRect(box.translated(0, 2 + kStudentTileHoverLift * hover), kRadius, kRadius);
    }
    // The divider colour is for a tile fully at rest. From the first step above 0 the border is
    // violet at 0.3, and it grows to 0.7 at full hover.
    const QColor border =
        hover > 0 ? AppAccent::withOpacity(AppAccent::violet, 0.3 + 0.4 * hover) : appColors(this).divider;
    painter.setPen(QPen(border, 1));
    painter.setBrush(appColors(this).card);
    painter.drawRoundedRect(box, kRadius, kRadius);
}

namespace {

// What an action on a pupil acts on: the screen, the group and the pupil. The sheet's entries
// take the pupil from the store by id when chosen, so a tile rebuilt meanwhile changes nothing.
struct PupilTarget {
    // Turns null when the screen is destroyed, so code that waits has to test it again after the
    // wait.
    QPointer<Page> page;
    QString guruhId;
    Subscriber student;
};

// Declared ahead because showActions puts their addresses in its table while the bodies stand
// further down. They share one signature so that a single pointer type fits them.
void renamePupil(const PupilTarget &target);
void messagePupil(const PupilTarget &target);
void smsPupil(const PupilTarget &target);
void movePupil(const PupilTarget &target);
void removePupil(const PupilTarget &target);
void editOfflinePupil(const PupilTarget &target);

// The pupil as the store holds it now, else as the sheet was opened with.
PupilTarget freshTarget(QPointer<Page> page, const QString &guruhId, const Subscriber &opened)
{
    // The opened copy is the fallback: it stays when the page is gone, has no store, or the store
    // no longer holds the group or the pupil in it. Pupils are matched by id, so a renamed pupil
    // is still found and comes back with the new name.
    PupilTarget target{page, guruhId, opened};
    if (GuruhState *store = page ? page->bound<GuruhState>() : nullptr)
        if (const std::optional<Guruh> group = store->find(guruhId))
            for (const Subscriber &student : group->students)
                if (student.id == opened.id)
                    target.student = student;
    return target;
}

} // namespace

void StudentTile::showActions()
{
    // Without a page the sheet hangs on the tile, and its entries then do nothing but close it,
    // because `screen` below is null.
    Page *anchor = page();
    auto *sheet = new BottomSheet(anchor ? static_cast<QWidget *>(anchor) : this, QString());
    sheet->setObjectName(QStringLiteral("PupilActions"));
    sheet->title()->hide();
    sheet->addRow(pupilHeader(m_student, pupilMark(m_student)));
    sheet->addRow(new StudentTileDivider);
    const bool offline = m_student.isOffline;
    // `key` ends up in the row's object name, as in "pupilAction_edit". `open` is a plain function
    // pointer, so it can be copied into the click handler, which outlives this table.
    struct Entry {
        const char *key;
        AppIcon icon;
        QString label;
        QColor accent;
        void (*open)(const PupilTarget &);
    };
    // An offline pupil differs in the first two entries: the whole form in place of the rename
    // dialog, and an SMS in place of a notification. Moving and removing are the same for both
    // kinds.
    const Entry entries[] = {
        {"edit", AppIcon::Edit,
         offline ? QStringLiteral("Tahrirlash") : QStringLiteral("Ism familiyani o'zgartirish"),
         kRenameAccent, offline ? &editOfflinePupil : &renamePupil},
        {"message", offline ? AppIcon::PupilSms : AppIcon::Send,
         offline ? QStringLiteral("SMS xabar yuborish") : QStringLiteral("Matnli bildirishnoma yuborish"),
         kMessageAccent, offline ? &smsPupil : &messagePupil},
        {"move", AppIcon::PupilSwap, QStringLiteral("Guruhini o'zgartirish"), AppAccent::violet, &movePupil},
        {"remove", AppIcon::PupilRemove, QStringLiteral("Guruhdan chiqarish"), AppAccent::red, &removePupil},
    };
    const QPointer<Page> screen(anchor);
    for (const Entry &entry : entries) {
        auto *item = new AccentActionRow(entry.icon, entry.label, entry.accent, kStudentTileActionLook);
        item->setObjectName(QStringLiteral("pupilAction_") + QLatin1String(entry.key));
        sheet->addRow(item);
        // The handler holds copies and not `this`, because the tile may be rebuilt while the sheet
        // is open. The sheet is closed first so that the next dialog does not open on top of it,
        // and freshTarget runs at the click, not when the rows are built.
        connect(item, &QAbstractButton::clicked, sheet,
                [sheet, screen, guruhId = m_guruhId, student = m_student, open = entry.open] {
                    sheet->close();
                    if (screen)
                        open(freshTarget(screen, guruhId, student));
                });
    }
    sheet->exec();
}

namespace {

void renamePupil(const PupilTarget &target)
{
    // The lambda captures nothing on purpose of lifetime: captures live in the lambda object, a
    // temporary that is gone once the coroutine first suspends, while parameters taken by value
    // are kept in its frame. `target` is only a reference and must not be used inside for the same
    // reason.
    [](QPointer<Page> anchor, QString guruhId, Subscriber student) -> Task<> {
        if (!anchor)
            co_return;
        ModalLayer *layer = newDialogLayer(anchor);
        layer->setObjectName(QStringLiteral("RenameDialog"));
        auto *title =
            studentTilePlainLabel(QStringLiteral("Ism familiyani o'zgartirish"),
                                  QStringLiteral("dialogTitle"), TextStyleName::Heading3, layer->card());
        layer->cardLayout()->addWidget(title);
        auto *first = new AppTextField(AppIcon::Person, layer->card());
        first->setObjectName(QStringLiteral("renameFirst"));
        first->setLabel(QStringLiteral("Ism"));
        first->edit()->setText(student.firstName);
        first->edit()->setAccessibleName(QStringLiteral("Ism"));
        auto *last = new AppTextField(AppIcon::Person, layer->card());
        last->setObjectName(QStringLiteral("renameLast"));
        last->setLabel(QStringLiteral("Familiya"));
        last->edit()->setText(student.lastName);
        last->edit()->setAccessibleName(QStringLiteral("Familiya"));
        layer->cardLayout()->addWidget(first);
        layer->cardLayout()->addWidget(last);
        auto *actions = new QHBoxLayout;
        actions->addStretch();
        auto *cancel = new DialogAction(cancelText(anchor), false, layer->card());
        cancel->setObjectName(QStringLiteral("dialogCancel"));
        auto *save = new DialogAction(tr2(anchor, QStringLiteral("Saqlash"), QStringLiteral("Save")), false,
                                      layer->card());
        save->setObjectName(QStringLiteral("dialogSave"));
        actions->addWidget(cancel);
        actions->addWidget(save);
        layer->cardLayout()->addLayout(actions);
        // Shared by the Save handler and the coroutine waiting below. It is filled by a valid save
        // alone, so Cancel and other ways of closing leave it empty, and that is how the code
        // after exec tells them apart.
        auto names = std::make_shared<std::optional<std::pair<QString, QString>>>();
        QObject::connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
        QObject::connect(save, &QAbstractButton::clicked, layer, [layer, first, last, names] {
            const QString firstName = first->edit()->text().trimmed();
            // With an empty or blank first name the dialog simply stays open. The last name may be
            // empty.
            if (firstName.isEmpty())
                return;
            *names = std::make_pair(firstName, last->edit()->text().trimmed());
            layer->close();
        });
        // Runs when the event loop next turns, by when exec below has begun. The edit is the
        // timer's context, so the call is dropped if the dialog is gone by then.
        QTimer::singleShot(0, first->edit(), [edit = first->edit()] { edit->setFocus(); });
        co_await layer->exec();
        // The dialog can stay open for long and the screen may go meanwhile, so the anchor is
        // tested again before the store is asked for through it.
        if (!*names || !anchor)
            co_return;
        GuruhState *store = anchor->bound<GuruhState>();
        if (!store)
            co_return;
        // Empty on success, else the text to show. This is a second wait, hence the third test of
        // the anchor below.
        const GuruhState::Saved error =
            co_await store->renameStudent(guruhId, student.id, (*names)->first, (*names)->second);
        if (!anchor)
            co_return;
        if (error)
            showSnackBar(anchor, QStringLiteral("Xato: ") + *error, AppAccent::red, kLongSnackMs);
        else
            showSnackBar(anchor, QStringLiteral("Ism yangilandi"), kRenameAccent, kSnackMs);
    }(target.page, target.guruhId, target.student);
}

} // namespace

// Works on the tile's own copy of the pupil, without the store lookup that the action sheet makes.
void StudentTile::showRenameDialog()
{
    renamePupil({page(), m_guruhId, m_student});
}

namespace {

void messagePupil(const PupilTarget &target)
{
    // A captureless coroutine for the same reason as in renamePupil. Unlike there, the store is
    // called while the dialog is still open, so a failed sending leaves the typed message in place
    // for another try.
    [](QPointer<Page> anchor, QString guruhId, Subscriber student) -> Task<> {
        if (!anchor)
            co_return;
        ModalLayer *layer = newDialogLayer(anchor);
        layer->setObjectName(QStringLiteral("MessageDialog"));
        layer->cardLayout()->addWidget(studentTilePlainLabel(QStringLiteral("Bildirishnoma yuborish"),
                                                             QStringLiteral("dialogTitle"),
                                                             TextStyleName::Heading3, layer->card()));
        auto *who = studentTilePlainLabel(student.fullName(), QStringLiteral("messageWho"),
                                          TextStyleName::Caption, layer->card());
        setTextTone(who, TextTone::Secondary);
        layer->cardLayout()->addWidget(who);
        auto *text = new QPlainTextEdit(layer->card());
        text->setObjectName(QStringLiteral("messageText"));
        const QString hint =
            tr2(anchor, QStringLiteral("Xabar matnini kiriting..."), QStringLiteral("Enter your message..."));
        text->setPlaceholderText(hint);
        text->setAccessibleName(hint);
        text->setFont(AppFonts::poppins(14));
        // Tab moves on to the buttons instead of putting a tab character into the message.
        text->setTabChangesFocus(true);
        const int line = QFontMetrics(text->font()).lineSpacing();
        // Four lines plus 20 pixels for the frame and the inner margins: a line spacing of 21
        // gives 104. A longer message scrolls inside.
        text->setFixedHeight(line * kStudentTileMessageLines + 20);
        layer->cardLayout()->addWidget(text);
        auto *actions = new QHBoxLayout;
        actions->setSpacing(8);
        auto *cancel = new DialogAction(cancelText(anchor), false, layer->card());
        cancel->setObjectName(QStringLiteral("dialogCancel"));
        auto *send = new StudentTileFilledButton(QStringLiteral("Yuborish"), kMessageAccent, layer->card());
        send->setObjectName(QStringLiteral("messageSend"));
        send->setIcon(AppIcon::Send);
        actions->addStretch();
        actions->addWidget(cancel);
        actions->addWidget(send);
        layer->cardLayout()->addLayout(actions);
        QObject::connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
        // The dialog can go away while the sending runs. Both buttons are children of its card, so
        // this one pointer also tells whether the raw `send` and `cancel` may still be touched.
        QPointer<ModalLayer> dialog(layer);
        QObject::connect(send, &QAbstractButton::clicked, layer, [=] {
            const QString message = text->toPlainText().trimmed();
            // A blank message is not sent and the dialog stays open.
            if (message.isEmpty())
                return;
            // A coroutine of its own, because the outer one is busy waiting for the dialog to
            // close. What it needs is passed by value, so nothing hangs on the click handler once
            // it has returned.
            [](QPointer<Page> anchor, QPointer<ModalLayer> dialog, StudentTileFilledButton *send,
               DialogAction *cancel, QString guruhId, Subscriber student, QString message) -> Task<> {
                GuruhState *store = anchor ? anchor->bound<GuruhState>() : nullptr;
                if (!store)
                    co_return;
                // With both buttons off, the message cannot be sent twice and Cancel cannot close
                // the dialog halfway. The failure branch below has to turn both on again.
                send->setBusy(true, QStringLiteral("Yuklanmoqda..."));
                cancel->setEnabled(false);
                QPointer<GuruhState> held(store);
                const std::optional<QString> error =
                    co_await store->sendNotification(guruhId, message, student.id, student.fullName());
                if (!error) {
                    if (!anchor)
                        co_return;
                    // Not waited for: the dialog closes and the snack bar appears without regard
                    // to how the reload goes.
                    if (NotificationState *notifications = anchor->bound<NotificationState>())
                        (void)notifications->reload();
                    if (dialog)
                        dialog->close();
                    showSnackBar(anchor, QStringLiteral("Bildirishnoma yuborildi"), kMessageAccent, kSnackMs);
                    co_return;
                }
                // Brings the buttons back only while the dialog stands, since otherwise both
                // pointers would dangle. The text field is left alone, so the message can be sent
                // again as it is.
                if (dialog) {
                    send->setBusy(false, QStringLiteral("Yuborish"));
                    cancel->setEnabled(true);
                }
                // The note is a general one; the store's own error text is not shown, unlike in
                // renamePupil.
                if (anchor)
                    showSnackBar(anchor,
                                 tr2(anchor, QStringLiteral("Yuborishda xatolik yuz berdi"),
                                     QStringLiteral("An error occurred while sending")),
                                 AppAccent::red, kSnackMs);
            }(anchor, dialog, send, cancel, guruhId, student, message);
        });
        QTimer::singleShot(0, text, [text] { text->setFocus(); });
        co_await layer->exec();
    }(target.page, target.guruhId, target.student);
}

} // namespace

// Opens the dialog for the tile's own copy of the pupil, offline or not; it is showActions that
// picks between this way and the SMS one.
void StudentTile::showSendNotifDialog()
{
    messagePupil({page(), m_guruhId, m_student});
}

namespace {

void smsPupil(const PupilTarget &target)
{
    QPointer<Page> anchor(target.page);
    if (!anchor)
        return;
    auto *sheet = new BottomSheet(
        anchor.data(), tr2(anchor, QStringLiteral("SMS xabar yuborish"), QStringLiteral("Send SMS")));
    sheet->setObjectName(QStringLiteral("SmsSheet"));
    struct Number {
        const char *key;
        const char *caption;
        QString number;
    };
    // The order counts: the rows appear in it, and the rule for the dividing line below relies on
    // the mother's number being the last.
    const Number numbers[] = {
        {"phone", "O'ziniki", target.student.phone},
        {"father", "Otasiniki", target.student.fatherPhone},
        {"mother", "Onasiniki", target.student.motherPhone},
    };
    bool any = false;
    for (const Number &entry : numbers) {
        // A number made of blanks only counts as missing and gets no row.
        if (entry.number.trimmed().isEmpty())
            continue;
        any = true;
        auto *row = new SheetLinkRow(AppIcon::PupilSms, QString::fromUtf8(entry.caption), entry.number,
                                     kMessageAccent, nullptr);
        row->setObjectName(QStringLiteral("smsRow_") + QLatin1String(entry.key));
        sheet->addRow(row);
        // The sheet stays open after a tap, so another number can be tried. The number is copied
        // into the handler because `numbers` ends with this function, and the task is not waited
        // for since openSms reports a failure itself.
        QObject::connect(row, &QAbstractButton::clicked, sheet, [anchor, number = entry.number] {
            (void)openSms(QPointer<QWidget>(anchor.data()), number);
        });
        // The mother's number closes the list: no line after it.
        if (qstrcmp(entry.key, "mother") != 0)
            sheet->addRow(new StudentTileDivider);
    }
    if (!any) {
        auto *none = studentTilePlainLabel(QStringLiteral("Hech qanday telefon raqami kiritilmagan"),
                                           QStringLiteral("smsEmpty"), TextStyleName::Body2, nullptr);
        none->setAlignment(Qt::AlignHCenter);
        setTextTone(none, TextTone::Secondary);
        sheet->addRow(none);
    }
    sheet->exec();
}

} // namespace

void StudentTile::showSmsSheet()
{
    smsPupil({page(), m_guruhId, m_student});
}

namespace {

void movePupil(const PupilTarget &target)
{
    QPointer<Page> anchor(target.page);
    if (!anchor)
        return;
    GuruhState *store = anchor ? anchor->bound<GuruhState>() : nullptr;
    // The pupil's present group is left out. Without a store the list stays empty, and the sheet
    // then shows the same note as when no other group exists.
    QList<Guruh> candidates;
    if (store)
        for (const Guruh &g : store->items())
            if (g.id != target.guruhId)
                candidates.append(g);
    auto *sheet = new BottomSheet(anchor.data(), QStringLiteral("Guruhni tanlang"));
    sheet->setObjectName(QStringLiteral("ChangeGroupSheet"));
    auto *line =
        studentTilePlainLabel(target.student.fullName() + QStringLiteral(" ni boshqa guruhga o'tkazing"),
                              QStringLiteral("moveLine"), TextStyleName::Body2, nullptr);
    setTextTone(line, TextTone::Secondary);
    sheet->addRow(line);
    if (candidates.isEmpty()) {
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("moveEmpty"));
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(16, 20, 16, 20);
        column->setSpacing(8);
        column->addWidget(new IconView(AppIcon::PupilGroupOff, 40, TextTone::Hint, panel), 0,
                          Qt::AlignHCenter);
        auto *text = studentTilePlainLabel(QStringLiteral("Hozircha boshqa guruh mavjud emas"),
                                           QStringLiteral("moveEmptyText"), TextStyleName::Body2, panel);
        text->setAlignment(Qt::AlignHCenter);
        setTextTone(text, TextTone::Secondary);
        column->addWidget(text);
        sheet->addRow(panel);
        // Shown and left here, so the code below can count on at least one group.
        sheet->exec();
        return;
    }
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // The store may be destroyed while the sheet is open, so the click handler tests this pointer
    // and not the raw one.
    QPointer<GuruhState> held(store);
    for (const Guruh &g : std::as_const(candidates)) {
        // The count of pupils is the small caption and the group's name the larger value under it.
        // The name is therefore also the button's text.
        auto *row = new SheetLinkRow(AppIcon::PupilGroup,
                                     QString::number(g.students.size()) + QStringLiteral(" ta o'quvchi"),
                                     g.name, AppAccent::violet, list);
        row->setObjectName(QStringLiteral("moveTo_") + g.id);
        rows->addWidget(row);
        // Both group ids and the pupil are copied, because `target` and `candidates` are gone or
        // out of reach by the time of a later click.
        QObject::connect(row, &QAbstractButton::clicked, sheet,
                         [sheet, anchor, held, from = target.guruhId, to = g.id, student = target.student] {
                             sheet->close();
                             if (!held || !anchor)
                                 return;
                             // The store's task is made as an argument, so before the body runs.
                             // The body then shows the success note at once and only afterwards
                             // waits for the result; a red note follows if the move fails. Other
                             // actions here speak only after the store has answered.
                             [](QPointer<Page> anchor, Task<GuruhState::Saved> move) -> Task<> {
                                 showCheckedSnackBar(anchor, QStringLiteral("O'quvchi guruhi o'zgartirildi"),
                                                     AppAccent::green, kSnackMs);
                                 const GuruhState::Saved error = co_await std::move(move);
                                 if (error && anchor)
                                     showSnackBar(anchor, QStringLiteral("Xato: ") + *error, AppAccent::red,
                                                  kLongSnackMs);
                             }(anchor, held->moveStudentToGuruh(from, to, student));
                         });
    }
    // Comes after the loop because cappedList measures the finished rows.
    sheet->addRow(cappedList(list, sheet->window(), kMoveListShare));
    sheet->exec();
}

} // namespace

void StudentTile::showChangeGroupSheet()
{
    movePupil({page(), m_guruhId, m_student});
}

namespace {

void removePupil(const PupilTarget &target)
{
    // The same shape as renamePupil: ask in a dialog, wait, then call the store. The pupil's copy
    // serves for the name in the question and for the id, so it need not be current by the time of
    // the answer.
    [](QPointer<Page> anchor, QString guruhId, Subscriber student) -> Task<> {
        if (!anchor)
            co_return;
        ModalLayer *layer = newDialogLayer(anchor);
        layer->setObjectName(QStringLiteral("RemoveDialog"));
        auto *icon = new IconView(AppIcon::PupilRemove, kDialogIcon, TextTone::Red, layer->card());
        icon->setFilled(true);
        layer->cardLayout()->addWidget(icon, 0, Qt::AlignHCenter);
        // The three lines of the question from top to bottom; the loop below differs between them
        // only in text, name, style and tone.
        const struct {
            QString text;
            const char *name;
            TextStyleName style;
            TextTone tone;
        } lines[] = {
            {QStringLiteral("Guruhdan chiqarilsinmi?"), "dialogTitle", TextStyleName::Heading3,
             TextTone::Primary},
            {student.fullName() + QStringLiteral(" ni bu guruhdan chiqarib yubormoqchimisiz?"), "dialogText",
             TextStyleName::Body1, TextTone::Secondary},
            {QStringLiteral("O'quvchi obunachilar ro'yxatida qoladi."), "dialogNote", TextStyleName::Caption,
             TextTone::Hint},
        };
        for (const auto &line : lines) {
            auto *label =
                studentTilePlainLabel(line.text, QString::fromLatin1(line.name), line.style, layer->card());
            label->setAlignment(Qt::AlignHCenter);
            setTextTone(label, line.tone);
            layer->cardLayout()->addWidget(label);
        }
        auto *actions = new QHBoxLayout;
        actions->setSpacing(12);
        auto *no = new OutlineButton(layer->card());
        no->setObjectName(QStringLiteral("removeNo"));
        no->setText(QStringLiteral("Bekor qilish"));
        no->setAccessibleName(no->text());
        no->setColor(appColors(anchor).textSecondary);
        auto *yes =
            new StudentTileFilledButton(QStringLiteral("Ha, chiqarish"), AppAccent::red, layer->card());
        yes->setObjectName(QStringLiteral("removeYes"));
        // Replaces the height set in the button's constructor. The label stays centred because
        // paintEvent works from height().
        yes->setFixedHeight(GradientButton::kHeight);
        actions->addWidget(no, 1);
        actions->addWidget(yes, 1);
        layer->cardLayout()->addLayout(actions);
        // Stays false unless the red button is pressed, so closing the dialog in some other way
        // counts as a no. It is shared so that the handler and the waiting coroutine see the same
        // value.
        auto confirmed = std::make_shared<bool>(false);
        QObject::connect(no, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
        QObject::connect(yes, &QAbstractButton::clicked, layer, [layer, confirmed] {
            *confirmed = true;
            layer->close();
        });
        co_await layer->exec();
        if (!*confirmed || !anchor)
            co_return;
        // Asked for after the answer, not before the dialog, so no store pointer is held across
        // the wait.
        GuruhState *store = anchor->bound<GuruhState>();
        if (!store)
            co_return;
        const GuruhState::Saved error = co_await store->removeStudentFromGuruh(guruhId, student.id);
        if (!anchor)
            co_return;
        if (error)
            showSnackBar(anchor, QStringLiteral("Xato: ") + *error, AppAccent::red, kLongSnackMs);
        else
            showCheckedSnackBar(anchor, QStringLiteral("O'quvchi guruhdan chiqarildi"), AppAccent::amber,
                                kSnackMs);
    }(target.page, target.guruhId, target.student);
}

} // namespace

void StudentTile::showRemoveConfirm()
{
    removePupil({page(), m_guruhId, m_student});
}

void StudentTile::showAvatarPreview()
{
    Page *anchor = page();
    // The preview needs no store, so it also works outside a page, on the tile itself.
    ModalLayer *layer = newDialogLayer(anchor ? static_cast<QWidget *>(anchor) : this, 320);
    layer->setObjectName(QStringLiteral("AvatarPreview"));
    layer->cardLayout()->setContentsMargins(24, 28, 24, 20);
    layer->cardLayout()->addWidget(new PupilAvatar(m_student, kPreviewBadge, layer->card()), 0,
                                   Qt::AlignHCenter);
    auto *name = studentTilePlainLabel(m_student.fullName(), QStringLiteral("previewName"),
                                       TextStyleName::Heading3, layer->card());
    name->setAlignment(Qt::AlignHCenter);
    auto *mark = studentTilePlainLabel(pupilMark(m_student), QStringLiteral("previewMark"),
                                       TextStyleName::Body2, layer->card());
    mark->setAlignment(Qt::AlignHCenter);
    setTextTone(mark, TextTone::Secondary);
    layer->cardLayout()->addWidget(name);
    layer->cardLayout()->addWidget(mark);
    auto *close = new DialogAction(QStringLiteral("Yopish"), false, layer->card());
    close->setObjectName(QStringLiteral("previewClose"));
    layer->cardLayout()->addWidget(close, 0, Qt::AlignHCenter);
    connect(close, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    // An event filter sees only the events of the object it is installed on, so the card and the
    // widgets inside it get it one by one. findChildren lists what exists at this moment: a widget
    // added to the card after this loop would not get the filter.
    auto *closer = new CloseOnClick(layer);
    layer->card()->installEventFilter(closer);
    for (QWidget *child : layer->card()->findChildren<QWidget *>())
        child->installEventFilter(closer);
    layer->exec();
}

void StudentTile::showOfflineDetails()
{
    Page *anchor = page();
    auto *sheet = new BottomSheet(anchor ? static_cast<QWidget *>(anchor) : this, QString());
    sheet->setObjectName(QStringLiteral("OfflineDetails"));
    sheet->title()->hide();
    sheet->addRow(pupilHeader(m_student, QStringLiteral("Oflayn o'quvchi")));
    sheet->addRow(new StudentTileDivider);
    struct Section {
        const char *key;
        const char *heading;
        QString phone;
        QString telegram;
    };
    // The pupil comes first, then the father and the mother, in the order in which the sections
    // appear in the sheet.
    const Section sections[] = {
        {"student", "O'quvchi", m_student.phone, m_student.telegramUsername},
        {"father", "Otasi", m_student.fatherPhone, m_student.fatherTelegramUsername},
        {"mother", "Onasi", m_student.motherPhone, m_student.motherTelegramUsername},
    };
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    bool any = false;
    for (const Section &section : sections) {
        // A person with neither a phone nor a Telegram name gets no heading. One of the two is
        // enough, and then only that line is added.
        if (section.phone.isEmpty() && section.telegram.isEmpty())
            continue;
        any = true;
        auto *heading = new TextLabel(QString::fromUtf8(section.heading), content);
        heading->setTextFormat(Qt::PlainText);
        heading->setObjectName(QStringLiteral("section_") + QLatin1String(section.key));
        heading->setFont(AppFonts::poppins(15, 800));
        heading->setContentsMargins(4, 8, 0, 2);
        column->addWidget(heading);
        if (!section.phone.isEmpty()) {
            // A phone line only tells the number: no tap, no arrow.
            auto *line = new QWidget(content);
            line->setObjectName(QStringLiteral("phoneLine_") + QLatin1String(section.key));
            // Puts caption and number into one name on the row, which is otherwise a bare widget
            // without text.
            line->setAccessibleName(QStringLiteral("Telefon raqami: ") + section.phone);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(8, 6, 8, 6);
            row->setSpacing(14);
            auto *icon = new IconView(AppIcon::Phone, kStudentTileRowIcon, TextTone::Accent, line);
            icon->setColor(AppAccent::violet);
            row->addWidget(icon);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto *label = studentTilePlainLabel(QStringLiteral("Telefon raqami"), QStringLiteral("lineLabel"),
                                                TextStyleName::Caption, line);
            setTextTone(label, TextTone::Hint);
            auto *value = new TextLabel(line);
            value->setObjectName(QStringLiteral("lineValue"));
            value->setTextFormat(Qt::PlainText);
            value->setFont(AppFonts::poppins(14, 600));
            value->setText(section.phone);
            texts->addWidget(label);
            texts->addWidget(value);
            row->addLayout(texts, 1);
            column->addWidget(line);
        }
        if (!section.telegram.isEmpty()) {
            // The @ is added for display only: a stored "ali" is shown as "@ali", while the
            // handler below passes on the stored name.
            auto *line = new SheetLinkRow(AppIcon::Telegram, QStringLiteral("Telegram"),
                                          QStringLiteral("@") + section.telegram, AppAccent::violet, content);
            line->setObjectName(QStringLiteral("telegramLine_") + QLatin1String(section.key));
            line->setValueColor(AppAccent::violet);
            column->addWidget(line);
            // The name is copied because `sections` is local to this method. The sheet stays open,
            // and openTelegram swallows a failure, so a tap that opens nothing leaves it as it
            // was.
            connect(line, &QAbstractButton::clicked, sheet,
                    [username = section.telegram] { (void)openTelegram(username); });
        }
    }
    // Reached with nothing in the column when all six fields are empty; the note then stands in
    // for the sections.
    if (!any) {
        auto *none = studentTilePlainLabel(QStringLiteral("Hech qanday kontakt ma'lumoti kiritilmagan"),
                                           QStringLiteral("detailsEmpty"), TextStyleName::Body2, content);
        none->setAlignment(Qt::AlignHCenter);
        setTextTone(none, TextTone::Secondary);
        column->addWidget(none);
    }
    // Has to come last, since cappedList takes the content's height at this moment and later rows
    // would not count.
    sheet->addRow(cappedList(content, sheet->window(), kDetailsShare));
    sheet->exec();
}

namespace {

void editOfflinePupil(const PupilTarget &target)
{
    // Without a navigator for the page nothing happens. Nothing is waited for here, so the page
    // needs no second test; the form gets the group's id along with the pupil.
    if (Navigator *navigator = Navigator::of(target.page))
        navigator->push(new OflaynOquvchiQoshishScreen(target.guruhId, target.student));
}

} // namespace

// Opens the form with the tile's own copy, while the action sheet's edit entry passes the pupil as
// the store holds it.
void StudentTile::openOfflineForm()
{
    editOfflinePupil({page(), m_guruhId, m_student});
}
