/*
 * Shows the payment receipts of one group as cards, and from the same page switches the automatic
 * reminder, exports the debt report, warns debtors and opens the form for a new receipt. The work
 * is done in coroutines that wait for the backend or a sheet, then check that the page still
 * exists before they touch it. refresh() starts the two reads: load() fills m_payments and redraws
 * through rebuildList(), and loadAutoReminder() fills m_autoReminder, which showReminderFlag()
 * copies to the bell and to an open dialog. A serial and a change counter keep late replies from
 * overwriting newer state. The helpers in the anonymous namespace build the cards and the two
 * sheets that ask whom to warn and through which channels.
 */
#include "screens/jurnal/tolovlar_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "models/debt_report.h"
#include "screens/jurnal/journal_parts.h"
#include "screens/jurnal/tolov_cheki_yaratish_screen.h"
#include "services/api_service.h"
#include "state/guruh_state.h"
#include "theme/app_colors.h"
#include "utils/day_text.h"
#include "utils/debt_report_export.h"
#include "utils/export_format.h"
#include "widgets/app_bar.h"
#include "widgets/bottom_sheet.h"
#include "widgets/card_controls.h"
#include "widgets/dialogs.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

constexpr int kTolovlarActionIcon = 22;
constexpr int kTolovlarRowIcon = 16;
constexpr int kTolovlarRingSize = 32;
constexpr double kTolovlarNameSize = 15;
constexpr double kTolovlarLineSize = 13;
constexpr double kAmountSize = 15;
constexpr int kReminderTile = 40;
constexpr int kReminderIcon = 22;
constexpr double kTolovlarTileTint = 0.12;
constexpr double kDebtorSheetShare = 0.75;
constexpr double kDebtorSheetMinShare = 0.40;
constexpr double kDebtorSheetMaxShare = 0.92;
constexpr int kTolovlarChipHeight = 40;
constexpr int kTolovlarChipRadius = 12;
constexpr double kTolovlarChipTint = 0.12;
constexpr double kTolovlarChipText = 14;
constexpr int kDebtorIcon = 20;

// Day, month and year of the value in its own zone: 05.09.2026.
QString paymentDayText(const DateTime &value)
{
    return twoDigits(value.day()) + QLatin1Char('.') + twoDigits(value.month()) + QLatin1Char('.') +
           QString::number(value.year());
}

// Rounds to the nearest whole, halves away from zero: 2500.5 gives "2501". The 'f' format keeps
// large sums out of exponent notation, so 1500000 reads "1500000" and not "1.5e+06".
QString wholeAmount(double amount)
{
    return QString::number(std::round(amount), 'f', 0);
}

// Plain text is set before the text itself, so a name or note that holds markup is shown letter by
// letter instead of being rendered. The object name lets a label be found from outside.
QLabel *tolovlarTextLabel(const QString &text, const QString &name, double size, int weight, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(AppFonts::poppins(size, weight));
    label->setText(text);
    return label;
}

// A line of a card: a small icon before a text.
QWidget *tolovlarIconLine(AppIcon icon, QLabel *label, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new IconView(icon, kTolovlarRowIcon, TextTone::Secondary, line), 0, Qt::AlignTop);
    // The caller made the label as a child of the card; from here the line owns it, so the two are
    // shown, hidden and deleted together.
    label->setParent(line);
    row->addWidget(label, 1);
    return line;
}

// One receipt.
class PaymentCard : public SurfaceCard {
public:
    // Reads the payment once and keeps no reference to it. A changed receipt therefore needs a new
    // card, which is what rebuildList() makes.
    PaymentCard(const JournalPayment &payment, QWidget *parent) : SurfaceCard(parent)
    {
        setObjectName(QStringLiteral("paymentCard"));
        // Taken once while the card is built, so the chip's text and colour agree with each other
        // and stay as they are until the list is rebuilt.
        const bool expired = payment.isExpired();
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        auto *name = tolovlarTextLabel(payment.studentName, QStringLiteral("paymentName"), kTolovlarNameSize,
                                       700, this);
        top->addWidget(name, 1);
        auto *status = new StatusChip(this);
        status->setObjectName(QStringLiteral("paymentStatus"));
        status->setStatus(expired ? QStringLiteral("Tugagan") : QStringLiteral("Faol"),
                          expired ? AppAccent::red : AppAccent::green);
        top->addWidget(status, 0, Qt::AlignTop);
        column()->addLayout(top);
        // A missing subject and an empty one are treated alike: no label is added, so the column
        // keeps no blank line.
        if (payment.subjectName && !payment.subjectName->isEmpty()) {
            auto *subject = tolovlarTextLabel(*payment.subjectName, QStringLiteral("paymentSubject"),
                                              kTolovlarLineSize, 500, this);
            setTextTone(subject, TextTone::Secondary);
            column()->addWidget(subject);
        }
        auto *teacher = tolovlarTextLabel(QStringLiteral("Ustoz: ") + payment.teacherFullName,
                                          QStringLiteral("paymentTeacher"), kTolovlarLineSize, 400, this);
        setTextTone(teacher, TextTone::Secondary);
        column()->addWidget(teacher);
        auto *paid = tolovlarTextLabel(QStringLiteral("To'landi: ") + paymentDayText(payment.paidDate),
                                       QStringLiteral("paymentPaid"), kTolovlarLineSize, 400, this);
        setTextTone(paid, TextTone::Secondary);
        column()->addWidget(tolovlarIconLine(AppIcon::Calendar, paid, this));
        auto *valid = tolovlarTextLabel(QStringLiteral("Amal qiladi: ") + paymentDayText(payment.validFrom) +
                                            QStringLiteral(" — ") + paymentDayText(payment.validUntil),
                                        QStringLiteral("paymentValid"), kTolovlarLineSize, 400, this);
        setTextTone(valid, TextTone::Secondary);
        column()->addWidget(tolovlarIconLine(AppIcon::DateRange, valid, this));
        // Only a missing amount leaves the line out; an amount of 0 is still shown, as "0 so'm".
        if (payment.amount) {
            auto *amount = tolovlarTextLabel(wholeAmount(*payment.amount) + QStringLiteral(" so'm"),
                                             QStringLiteral("paymentAmount"), kAmountSize, 700, this);
            setTextTone(amount, TextTone::Accent);
            column()->addWidget(amount);
        }
        if (payment.note && !payment.note->isEmpty()) {
            auto *note =
                tolovlarTextLabel(*payment.note, QStringLiteral("paymentNote"), kTolovlarLineSize, 400, this);
            // Starts from the label's own font so that the size and weight set by
            // tolovlarTextLabel() stay and only the slant is added.
            QFont italic = note->font();
            italic.setItalic(true);
            note->setFont(italic);
            setTextTone(note, TextTone::Secondary);
            column()->addWidget(note);
        }
        // Gives the status in words next to the name, since the chip's colour means nothing to a
        // screen reader.
        setAccessibleName(payment.studentName + QStringLiteral(", ") + status->text());
    }
};

// The filled bell in a tinted square: the reminder dialog's emblem.
class BellTile : public QWidget {
public:
    explicit BellTile(QWidget *parent) : QWidget(parent) { setFixedSize(kReminderTile, kReminderTile); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kTolovlarTileTint));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        // Centres the icon: (40 - 22) / 2 = 9, so it covers 9 to 31 on both axes. Dividing by 2.0
        // keeps the half pixel if the sizes ever differ by an odd number.
        const double inset = (kReminderTile - kReminderIcon) / 2.0;
        paintIcon(painter, AppIcon::ReminderOn, QRectF(inset, inset, kReminderIcon, kReminderIcon),
                  AppAccent::violet, true);
    }
};

// A selectable chip of the debtor sheet: tinted and outlined in the brand colour when chosen.
class TolovlarModeChip : public QAbstractButton {
public:
    TolovlarModeChip(const QString &label, QWidget *parent) : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        // Exclusivity works among buttons with the same parent, so the chips of one choice must
        // share a parent widget. Checking one unchecks the other, and a click on the checked chip
        // leaves it checked.
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kTolovlarChipHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        // The outline is drawn centred on the edge of the box, so a pen of 1.5 reaches 0.75
        // outside it. The margin of 1 keeps that part within the widget, where it would otherwise
        // be cut off.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isChecked()) {
            painter.setPen(QPen(AppAccent::violet, 1.5));
            painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kTolovlarChipTint));
        } else {
            painter.setPen(QPen(colors.divider, 1));
            painter.setBrush(colors.accentSoft);
        }
        painter.drawRoundedRect(box, kTolovlarChipRadius, kTolovlarChipRadius);
        painter.setPen(isChecked() ? AppAccent::violet : colors.textPrimary);
        painter.setFont(AppFonts::poppins(kTolovlarChipText, isChecked() ? 700 : 500));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// "Qarzdorlarni ogohlantirasizmi?": all debtors or the ticked ones; the chosen ids, none when
// dismissed.
Task<std::optional<QStringList>> pickDebtors(QPointer<QWidget> anchor, QList<DebtReportRow> debtors)
{
    auto *sheet = new DraggableSheet(anchor, kDebtorSheetShare, kDebtorSheetMinShare, kDebtorSheetMaxShare);
    sheet->setObjectName(QStringLiteral("WarnDebtorsSheet"));
    QVBoxLayout *body = sheet->addTitledBody(QStringLiteral("Qarzdorlarni ogohlantirasizmi?"));
    // The answer lives outside the sheet and is shared with the button's handler, so it can be
    // read after exec() without touching the sheet. It stays unset unless the button fills it.
    auto result = std::make_shared<std::optional<QStringList>>();
    auto chosen = std::make_shared<QStringList>();

    auto *modes = new QWidget(sheet->card());
    auto *modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(10);
    auto *bulk = new TolovlarModeChip(QStringLiteral("Ommaviy"), modes);
    bulk->setObjectName(QStringLiteral("modeBulk"));
    // Checked before the toggled signal is connected further down, so showMode does not run here.
    // The rows must therefore be built in the state that belongs to this chip: plain lines
    // visible, ticks hidden.
    bulk->setChecked(true);
    auto *single = new TolovlarModeChip(QStringLiteral("Alohida"), modes);
    single->setObjectName(QStringLiteral("modeSingle"));
    modeRow->addWidget(bulk);
    modeRow->addWidget(single);
    body->addWidget(modes);

    auto *scroll = new QScrollArea(sheet->card());
    scroll->setObjectName(QStringLiteral("debtorList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget(scroll);
    setThemeRole(list, ThemeRole::Transparent);
    auto *lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    // Each debtor gets two rows, a plain line for the bulk mode and a tick row for the single
    // mode. Both are built up front and only shown or hidden, so ticks survive a switch to the
    // other mode and back.
    QList<QWidget *> bulkLines;
    QList<CheckRow *> ticks;
    for (const DebtReportRow &debtor : debtors) {
        auto *line = new QWidget(list);
        line->setObjectName(QStringLiteral("debtor_") + debtor.guruhStudentId);
        line->setFixedHeight(CheckRow::kHeight);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(4, 0, 4, 0);
        row->setSpacing(CheckRow::kGap);
        auto *icon = new IconView(AppIcon::Person, kDebtorIcon, TextTone::Red, line);
        icon->setFilled(true);
        row->addWidget(icon);
        auto *name = new TextLabel(debtor.studentName, line);
        name->setTextFormat(Qt::PlainText);
        name->setFont(AppFonts::poppins(CheckRow::kTextSize));
        row->addWidget(name, 1);
        lines->addWidget(line);
        bulkLines.append(line);
        auto *tick = new CheckRow(debtor.studentName, list);
        tick->setObjectName(QStringLiteral("tick_") + debtor.guruhStudentId);
        tick->hide();
        lines->addWidget(tick);
        ticks.append(tick);
        // Keeps the chosen ids in the order of ticking, each at most once: ticking a, then b, then
        // unticking a leaves only b. The id is copied into the handler because the loop's
        // reference does not outlive the loop.
        QObject::connect(tick, &QAbstractButton::toggled, tick,
                         [chosen, id = debtor.guruhStudentId](bool on) {
                             if (on && !chosen->contains(id))
                                 chosen->append(id);
                             else if (!on)
                                 chosen->removeAll(id);
                         });
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading its rows
    // over the panel.
    lines->addStretch();
    scroll->setWidget(list);
    list->setAutoFillBackground(false); // the scroll area turned it on
    // The list takes what the dragged panel leaves between the chips and the button.
    body->addWidget(scroll, 1);

    // Captures copies of the two lists, since the local ones may be gone when the handler runs;
    // the widgets they point to belong to the sheet's list.
    auto showMode = [bulk, bulkLines, ticks] {
        for (QWidget *line : bulkLines)
            line->setVisible(bulk->isChecked());
        for (CheckRow *tick : ticks)
            tick->setVisible(!bulk->isChecked());
    };
    // Listening to one chip is enough: the two are exclusive, so choosing either one toggles this
    // one. With the sheet as context, the connection ends with it.
    QObject::connect(bulk, &QAbstractButton::toggled, sheet, showMode);

    auto *warn = new GradientButton(sheet->card());
    warn->setObjectName(QStringLiteral("warnSend"));
    warn->setFill(AppAccent::red);
    warn->setText(QStringLiteral("Ogohlantirish"));
    warn->setAccessibleName(warn->text());
    body->addWidget(warn);
    // Copies what it captures, including the debtor list, so it does not depend on the locals of
    // this function. The answer is stored before the sheet closes, because closing is what lets
    // the waiting code below go on and read it.
    QObject::connect(warn, &QAbstractButton::clicked, sheet, [=] {
        if (bulk->isChecked()) {
            // The bulk mode ignores the ticks and collects the ids of the whole list, each once:
            // rows a, b, a give a, b.
            QStringList all;
            for (const DebtReportRow &debtor : debtors)
                if (!all.contains(debtor.guruhStudentId))
                    all.append(debtor.guruhStudentId);
            *result = all;
        } else {
            // With nothing ticked the click has no effect and the sheet stays open, so the single
            // mode never answers with an empty list.
            if (chosen->isEmpty())
                return;
            *result = *chosen;
        }
        sheet->close();
    });
    co_await sheet->exec();
    co_return *result;
}

// The answer of pickChannels(). It is filled by position, so the order of the two fields must stay
// in step with the braces there: the group first, then the parents.
struct Channels {
    bool toGroup = true;
    bool toParent = true;
};

// "Qayerga yuborilsin?": the parents' group chat, each parent, or both; none when dismissed.
Task<std::optional<Channels>> pickChannels(QPointer<QWidget> anchor)
{
    auto *sheet = new BottomSheet(anchor, QStringLiteral("Qayerga yuborilsin?"));
    sheet->setObjectName(QStringLiteral("WarnChannelSheet"));
    auto result = std::make_shared<std::optional<Channels>>();
    auto *group = new CheckRow(
        tr2(anchor, QStringLiteral("Telegram guruhiga"), QStringLiteral("To the Telegram group")),
        sheet->card());
    group->setObjectName(QStringLiteral("channelGroup"));
    // Both rows start ticked before their signals are connected, so update does not run for them.
    // The send button begins enabled, which agrees with that start.
    group->setChecked(true);
    auto *parent = new CheckRow(QStringLiteral("Ota-onaning o'ziga"), sheet->card());
    parent->setObjectName(QStringLiteral("channelParent"));
    parent->setChecked(true);
    sheet->addRow(group);
    sheet->addRow(parent);
    auto *send = new GradientButton(sheet->card());
    send->setObjectName(QStringLiteral("channelSend"));
    send->setText(tr2(anchor, QStringLiteral("Yuborish"), QStringLiteral("Send")));
    send->setAccessibleName(send->text());
    send->setIdleFill(AppAccent::idleGrey);
    sheet->addRow(send);
    // At least one channel must stay ticked: unticking the group leaves the button enabled,
    // unticking the parents as well disables it. An answer from this sheet therefore has at least
    // one of its two fields set.
    auto update = [group, parent, send] { send->setEnabled(group->isChecked() || parent->isChecked()); };
    QObject::connect(group, &QAbstractButton::toggled, sheet, update);
    QObject::connect(parent, &QAbstractButton::toggled, sheet, update);
    QObject::connect(send, &QAbstractButton::clicked, sheet, [=] {
        *result = Channels{group->isChecked(), parent->isChecked()};
        sheet->close();
    });
    co_await sheet->exec();
    co_return *result;
}

} // namespace

TolovlarScreen::TolovlarScreen(Guruh guruh, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      m_guruh(std::move(guruh))
{
    setObjectName(QStringLiteral("TolovlarScreen"));

    // The three action buttons are made before the calls at the end of the constructor, because
    // retranslate() and showReminderFlag() write to them without a null check.
    m_reminder = new IconButton(AppIcon::Bell, kTolovlarActionIcon, this);
    m_reminder->setObjectName(QStringLiteral("tolovlarReminder"));
    m_reminder->setAccessibleName(
        tr2(this, QStringLiteral("Avtomatik eslatma"), QStringLiteral("Automatic reminder")));
    appBar()->addAction(m_reminder);
    connect(m_reminder, &QAbstractButton::clicked, this, [this] { showAutoReminderSheet(); });
    m_warn = new IconButton(AppIcon::Campaign, kTolovlarActionIcon, this);
    m_warn->setObjectName(QStringLiteral("tolovlarWarn"));
    m_warn->setAccessibleName(
        tr2(this, QStringLiteral("Qarzdorlarni ogohlantirish"), QStringLiteral("Warn debtors")));
    m_warn->setTone(TextTone::Red);
    appBar()->addAction(m_warn);
    connect(m_warn, &QAbstractButton::clicked, this, [this] { openWarnDebtors(); });
    m_export = new IconButton(AppIcon::Download, kTolovlarActionIcon, this);
    m_export->setObjectName(QStringLiteral("tolovlarExport"));
    m_export->setAccessibleName(
        tr2(this, QStringLiteral("Qarzdorlik hisoboti"), QStringLiteral("Debt report")));
    m_export->setTone(TextTone::Accent);
    appBar()->addAction(m_export);
    connect(m_export, &QAbstractButton::clicked, this, [this] { exportDebtReport(); });

    column()->setSpacing(12);
    m_create = new OutlineButton(columnWidget());
    m_create->setObjectName(QStringLiteral("tolovlarCreate"));
    m_create->setIcon(AppIcon::Add);
    m_create->setText(QStringLiteral("To'lov cheki"));
    m_create->setAccessibleName(m_create->text());
    column()->addWidget(m_create);
    connect(m_create, &QAbstractButton::clicked, this, [this] { openCreate(); });
    // With the create button at index 0 and this stretch last, index 1 is the place where
    // rebuildList() puts the list. A widget added above the list would need that index changed
    // too.
    column()->addStretch();

    // Registers refresh() for the store. The screen also has to work without one: the reads return
    // early when bound() gives null, and the calls below then only set the texts, the bell and a
    // first list.
    bindStore<GuruhState>(&TolovlarScreen::refresh);
    retranslate();
    showReminderFlag();
    rebuildList();
}

void TolovlarScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("To'lovlar"), QStringLiteral("Payments")));
    m_reminder->setToolTip(QStringLiteral("Avtomatik ogohlantirish"));
    // Takes over the tooltip's words, replacing the accessible name given in the constructor, so
    // that both always say the same; the other two buttons are handled likewise.
    m_reminder->setAccessibleName(m_reminder->toolTip());
    m_warn->setToolTip(QStringLiteral("Qarzdorlarni ogohlantirish"));
    m_warn->setAccessibleName(m_warn->toolTip());
    m_export->setToolTip(QStringLiteral("Qarzdorlik hisobotini yuklab olish"));
    m_export->setAccessibleName(m_export->toolTip());
    // A language change is one of the page's dependencies: the list and the flag are read again.
    if (bound<GuruhState>())
        refresh();
}

void TolovlarScreen::refresh()
{
    // Neither read is awaited, so the list and the bell are updated independently and a failure of
    // one does not hold back the other.
    load();
    loadAutoReminder();
}

Task<> TolovlarScreen::load()
{
    // The page can be deleted while the request is out. The guarded pointer turns null then, and
    // it must be tested before any member is used after a co_await.
    QPointer<TolovlarScreen> self(this);
    GuruhState *store = bound<GuruhState>();
    if (!store)
        co_return;
    // Numbers the reads so that only the latest one counts. If read 1 is answered after read 2 has
    // begun, 1 differs from 2 and the reply is dropped; the loading state is left for read 2 to
    // end.
    const quint64 serial = ++m_loadSerial;
    m_loading = true;
    // Swaps the cards for the ring at once. m_payments is not cleared, so the earlier receipts can
    // come back if the read fails.
    rebuildList();
    std::optional<QList<JournalPayment>> fetched;
    try {
        // Parsing is inside the try as well, so a reply that makes it throw is handled like a
        // failed request.
        fetched = JournalPayment::listFromJson(co_await store->api.getJournalPayments(m_guruh.id));
    } catch (...) {
        // Silent: the earlier list stays.
    }
    if (!self || serial != m_loadSerial)
        co_return;
    if (fetched)
        m_payments = *fetched;
    // Reached after a failure too. The ring then gives way to the earlier cards, or to the empty
    // state if no receipts were held.
    m_loading = false;
    rebuildList();
}

Task<> TolovlarScreen::loadAutoReminder()
{
    QPointer<TolovlarScreen> self(this);
    GuruhState *store = bound<GuruhState>();
    if (!store)
        co_return;
    // A flag the teacher switched while this read was out is newer than what it brings.
    const int changes = m_reminderChanges;
    std::optional<bool> enabled;
    try {
        enabled = co_await store->api.getAutoReminderEnabled(m_guruh.id);
    } catch (...) {
        // Silent: the bell keeps what it showed.
    }
    if (!self || !enabled || changes != m_reminderChanges)
        co_return;
    // Does not raise m_reminderChanges: that counter stands for switches made on this page, not
    // for values read from the backend.
    m_autoReminder = *enabled;
    showReminderFlag();
}

void TolovlarScreen::showReminderFlag()
{
    m_reminder->setIcon(m_autoReminder ? AppIcon::ReminderOn : AppIcon::Bell);
    m_reminder->setTone(m_autoReminder ? TextTone::Accent : TextTone::Hint);
    // The switch and the label exist only with the dialog, while the flag can change without it,
    // hence the two tests. This relies on showValue() not emitting toggled, which would call
    // setAutoReminder() and send the value back.
    if (m_reminderSwitch)
        m_reminderSwitch->showValue(m_autoReminder);
    if (m_reminderState)
        m_reminderState->setText(m_autoReminder ? QStringLiteral("Yoqilgan") : QStringLiteral("O'chirilgan"));
}

void TolovlarScreen::rebuildList()
{
    // Deletes the old list with its cards at once, and Qt takes it out of the column's layout. On
    // the first call the pointer is null and nothing happens. Do not call this from a handler of a
    // widget inside the list, which would be destroyed while it is still running.
    delete m_list;
    m_list = new QWidget(columnWidget());
    m_list->setObjectName(QStringLiteral("tolovlarList"));
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    // Loading is tested before emptiness, otherwise the first read would show "no receipts" until
    // its reply came.
    if (m_loading) {
        auto *ring = new ProgressRing(kTolovlarRingSize, AppAccent::violet, m_list);
        ring->setObjectName(QStringLiteral("tolovlarLoading"));
        list->addWidget(ring, 0, Qt::AlignHCenter);
    } else if (m_payments.isEmpty()) {
        auto *empty = new EmptyState(AppIcon::Receipt, m_list);
        empty->setObjectName(QStringLiteral("tolovlarEmpty"));
        empty->setTitle(QStringLiteral("Hali to'lov cheklari yo'q"));
        list->addWidget(empty);
    } else {
        for (const JournalPayment &payment : m_payments)
            list->addWidget(new PaymentCard(payment, m_list));
    }
    column()->insertWidget(1, m_list);
    // A child created when its parent is already on screen starts hidden, so the new list is shown
    // explicitly.
    m_list->show();
}

Task<> TolovlarScreen::showAutoReminderSheet()
{
    // A second click on the bell does nothing while the dialog is open, so the two member pointers
    // set below refer to a single dialog.
    if (m_reminderDialog)
        co_return;
    QPointer<TolovlarScreen> self(this);
    ModalLayer *dialog = newDialogLayer(this);
    dialog->setObjectName(QStringLiteral("AutoReminderDialog"));
    m_reminderDialog = dialog;
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new BellTile(dialog->card()));
    auto *title = new TextLabel(QStringLiteral("Avtomatik ogohlantirish"), dialog->card());
    title->setObjectName(QStringLiteral("dialogTitle"));
    AppTextStyles::apply(title, TextStyleName::Heading3);
    title->setWordWrap(true);
    head->addWidget(title, 1);
    dialog->cardLayout()->addLayout(head);
    auto *text = new TextLabel(
        QStringLiteral("Yoqilsa, har bir o'quvchi chekining amal qilish muddati tugashiga 3 kun "
                       "qolganda, ota-onaga Telegram bot orqali avtomatik eslatma yuboriladi."),
        dialog->card());
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    AppTextStyles::apply(text, TextStyleName::Body1);
    setTextTone(text, TextTone::Secondary);
    dialog->cardLayout()->addWidget(text);
    auto *stateRow = new QHBoxLayout;
    auto *state = new TextLabel(dialog->card());
    state->setTextFormat(Qt::PlainText);
    state->setObjectName(QStringLiteral("reminderState"));
    state->setFont(AppFonts::poppins(14, 600));
    stateRow->addWidget(state, 1);
    auto *toggle = new AppSwitch(dialog->card());
    toggle->setObjectName(QStringLiteral("reminderSwitch"));
    toggle->setAccessibleName(QStringLiteral("Avtomatik ogohlantirish"));
    stateRow->addWidget(toggle);
    dialog->cardLayout()->addLayout(stateRow);
    auto *close = new GradientButton(dialog->card());
    close->setObjectName(QStringLiteral("reminderClose"));
    close->setText(tr2(this, QStringLiteral("Yopish"), QStringLiteral("Close")));
    close->setAccessibleName(close->text());
    dialog->cardLayout()->addWidget(close);
    m_reminderSwitch = toggle;
    m_reminderState = state;
    // Shows the current flag before toggled is connected on the next line. In the other order,
    // setting the switch could be taken for the teacher's own change and sent to the backend.
    showReminderFlag();
    connect(toggle, &QAbstractButton::toggled, this, [this](bool on) { setAutoReminder(on); });
    connect(close, &QAbstractButton::clicked, dialog, [dialog] { dialog->close(); });
    co_await dialog->exec();
}

Task<> TolovlarScreen::setAutoReminder(bool on)
{
    QPointer<TolovlarScreen> self(this);
    GuruhState *store = bound<GuruhState>();
    if (!store)
        co_return;
    // Raised before the request goes out, so a read of the flag that is still on its way finds a
    // different count and drops its older value.
    ++m_reminderChanges;
    m_autoReminder = on;
    // Shows the new value without waiting for the backend; a failure is corrected below.
    showReminderFlag();
    bool failed = false;
    try {
        co_await store->api.setAutoReminderEnabled(m_guruh.id, on);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // The switch reports changes only, so the value before it was the opposite one. After a failed
    // "on" the flag is off again, and the call below brings the bell, the switch and the label
    // back in line.
    if (failed)
        m_autoReminder = !on;
    showReminderFlag();
}

Task<> TolovlarScreen::openCreate()
{
    QPointer<TolovlarScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant saved = co_await navigator->pushForResult(new TolovChekiYaratishScreen(m_guruh));
    // Leaving the form without saving gives no true value, and an empty QVariant converts to
    // false, so the list is read again only after a receipt was recorded.
    if (self && saved.toBool())
        load();
}

Task<> TolovlarScreen::exportDebtReport()
{
    if (m_exporting)
        co_return;
    QPointer<TolovlarScreen> self(this);
    // Held from the format question until the file is handed over, so a second click cannot start
    // another export. A return that leaves the page alive has to clear it first, or the button
    // would stay dead.
    m_exporting = true;
    const std::optional<ExportFileFormat> format = co_await pickExportFormat(this);
    if (!self)
        co_return;
    GuruhState *store = bound<GuruhState>();
    // No format means the question was dismissed, so the export ends without a message.
    if (!format || !store) {
        m_exporting = false;
        co_return;
    }
    std::optional<DebtReport> report;
    try {
        report = DebtReport::fromJson(co_await store->api.getJournalPaymentsDebtReport(m_guruh.id));
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!report) {
        m_exporting = false;
        showSnackBar(this, QStringLiteral("Hisobotni yuklashda xatolik yuz berdi"), AppAccent::red,
                     kLongSnackMs);
        co_return;
    }
    // One value of today is used for the whole report, so every row is judged against the same day
    // even if midnight passes meanwhile.
    const DateTime today = localMidnightToday();
    DebtExport input;
    input.groupName = m_guruh.name;
    input.today = QDate(today.year(), today.month(), today.day());
    // Dated rows come first in the file and the never paid ones after them. Where validUntil is
    // unset the raw text is dereferenced, which relies on datedRows() giving only rows that have
    // one.
    for (const DebtReportRow &row : report->datedRows())
        // A date that cannot be read is shown as it came and is no debt.
        input.rows.append({row.studentName,
                           row.validUntil ? paymentDayText(*row.validUntil) : *row.latestValidUntil,
                           row.isDebtor(today)});
    // These rows have no date to show, so a word takes its place, and they count as debt without
    // being compared with today.
    for (const DebtReportRow &row : report->neverPaidRows())
        input.rows.append({row.studentName, QStringLiteral("Qarzdor"), true});
    bool failed = false;
    try {
        // Any format other than pdf goes to the Excel branch, so a new enum value needs its own
        // case here.
        if (*format == ExportFileFormat::pdf)
            co_await shareDebtReportPdf(this, input);
        else
            co_await shareDebtReportExcel(this, input);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike, before the message, so the export can be tried again
    // at once.
    m_exporting = false;
    // The same message as the attendance exports: a file that never came is no silent success.
    if (failed)
        showExportFailed(this);
}

Task<> TolovlarScreen::openWarnDebtors()
{
    if (m_warning)
        co_return;
    QPointer<TolovlarScreen> self(this);
    // A guarded pointer, because the store is used again after two sheets that may stay open for
    // long; it is tested once more before the warning is sent.
    QPointer<GuruhState> store = bound<GuruhState>();
    if (!store)
        co_return;
    m_warning = true;
    // Ends the warning flow on the exits below. It captures the guarded pointer and not the page,
    // so calling it after the page is gone does nothing.
    const auto done = [self] {
        if (self)
            self->m_warning = false;
    };
    std::optional<DebtReport> report;
    try {
        report = DebtReport::fromJson(co_await store->api.getJournalPaymentsDebtReport(m_guruh.id));
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!report) {
        done();
        showSnackBar(this, QStringLiteral("Qarzdorlar ro'yxatini yuklashda xatolik yuz berdi"),
                     AppAccent::red, kLongSnackMs);
        co_return;
    }
    const QList<DebtReportRow> debtors = report->debtors(localMidnightToday());
    // Without debtors the flow stops here, so the sheet never opens with an empty list.
    if (debtors.isEmpty()) {
        done();
        showSnackBar(this, QStringLiteral("Hozircha qarzdorlar yo'q"), SnackKind::Info, kLongSnackMs);
        co_return;
    }
    const std::optional<QStringList> ids = co_await pickDebtors(this, debtors);
    if (!self || !ids || ids->isEmpty()) {
        done();
        co_return;
    }
    const std::optional<Channels> channels = co_await pickChannels(this);
    // The page is tested first, since the sheet may have outlasted it. Dismissing the sheet sends
    // nothing, just like dismissing the one before.
    if (!self || !channels || (!channels->toGroup && !channels->toParent) || !store) {
        done();
        co_return;
    }
    // Set only when the request and the parsing of its reply both finish without throwing;
    // anything else leads to the error message below.
    std::optional<WarnDebtorsResult> sent;
    try {
        sent = WarnDebtorsResult::fromJson(
            co_await store->api.warnDebtors(m_guruh.id, *ids, channels->toGroup, channels->toParent));
    } catch (...) {
    }
    if (!self)
        co_return;
    done();
    if (!sent) {
        showSnackBar(this, QStringLiteral("Ogohlantirish yuborishda xatolik yuz berdi"), AppAccent::red,
                     kLongSnackMs);
        co_return;
    }
    // The counts come from the backend's reply and not from the number of chosen ids: 12 and 1
    // read "Ogohlantirish yuborildi: 12 ota-onaga, 1 guruhga".
    showSnackBar(this,
                 QStringLiteral("Ogohlantirish yuborildi: ") + QString::number(sent->parentSent) +
                     QStringLiteral(" ota-onaga, ") + QString::number(sent->groupSent) +
                     QStringLiteral(" guruhga"),
                 SnackKind::Info, kLongSnackMs);
}
