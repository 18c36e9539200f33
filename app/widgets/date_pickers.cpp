/*
 * Asks for a day, a range of days or a time in a modal dialog and hands the result back through a
 * coroutine. Each picker fills a dialog layer, connects its buttons and suspends in exec() until
 * the layer closes. The accepting handlers write to a shared optional before they close the layer,
 * and the coroutine returns that optional afterwards. It starts empty, so closing without
 * accepting yields none. Both calendar pickers get their calendars, already limited and styled,
 * from one helper.
 */
#include "widgets/date_pickers.h"
#include "widgets/text_label.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/modal_layer.h"
#include "widgets/stock_language.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int kRangeWidth = 640;
constexpr double kTimeTextSize = 22;
constexpr double kDayTextSize = 13;
constexpr double kHeaderTextSize = 12;
constexpr double kBandTextSize = 14;
constexpr int kBandRadius = 10;

// The stock calendar in the program's language and the kit's look: month and day names from
// Qt's locale data, the brand band over the days, the brand colour on the chosen day.
void lookLikeKit(QCalendarWidget *calendar, QWidget *context)
{
    // The colours are read once, while the calendar is built; an open calendar does not restyle
    // itself through this function.
    const AppColorScheme &colors = appColors(context);
    calendar->setLocale(stock::locale());
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar->setFont(AppFonts::poppins(kDayTextSize));
    QTextCharFormat header;
    header.setForeground(colors.textSecondary);
    header.setFont(AppFonts::poppins(kHeaderTextSize, 600));
    calendar->setHeaderTextFormat(header);
    QTextCharFormat day;
    day.setForeground(colors.textPrimary);
    // Qt paints Saturday and Sunday in red by default; this gives them the same colour as the
    // other days.
    for (const Qt::DayOfWeek weekday : {Qt::Saturday, Qt::Sunday})
        calendar->setWeekdayTextFormat(weekday, day);
    QPalette palette = calendar->palette();
    palette.setColor(QPalette::Highlight, AppAccent::violet);
    palette.setColor(QPalette::HighlightedText, AppAccent::white);
    palette.setColor(QPalette::Base, colors.card);
    palette.setColor(QPalette::AlternateBase, colors.card);
    palette.setColor(QPalette::Text, colors.textPrimary);
    palette.setColor(QPalette::WindowText, colors.textPrimary);
    calendar->setPalette(palette);
    // The month arrows show only an icon: a reader hears what they do.
    if (auto *previous = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setAccessibleName(
            stock::pick(QStringLiteral("Oldingi oy"), QStringLiteral("Previous month")));
    // The arrows and the band are found by the object names Qt gives them inside the calendar. A
    // name that is not found gives null, and that part of the styling is skipped.
    if (auto *next = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setAccessibleName(stock::pick(QStringLiteral("Keyingi oy"), QStringLiteral("Next month")));
    if (auto *band = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"))) {
        band->setAutoFillBackground(true);
        // Arguments fill the lowest numbers left, so their order matters: violet is %1, the radius
        // 10 is %2, white and the font family are %3 and %4, the size 14 is %5, and the last three
        // colours are %6 to %8. The spin box is the year editor, which gets card colours of its
        // own instead of the band's white text.
        band->setStyleSheet(
            QStringLiteral("#qt_calendar_navigationbar { background: %1; border-radius: %2px; }"
                           " QToolButton { color: %3; background: transparent; border: none;"
                           " font-family: \"%4\"; font-weight: 600; font-size: %5px;"
                           " padding: 4px 8px; }"
                           " QToolButton:hover { background: %6; border-radius: 8px; }"
                           " QSpinBox { color: %7; background: %8; }")
                .arg(AppAccent::css(AppAccent::violet))
                .arg(kBandRadius)
                .arg(AppAccent::css(AppAccent::white), AppFonts::family())
                .arg(kBandTextSize)
                .arg(AppAccent::css(AppAccent::violetLight), AppAccent::css(colors.textPrimary),
                     AppAccent::css(colors.card)));
    }
}

// Makes a calendar that starts on Monday and offers only the days from `first` to `last`, both
// included. The parent also supplies the theme colours.
QCalendarWidget *newCalendar(QWidget *parent, const QString &name, QDate selected, QDate first, QDate last)
{
    auto *calendar = new QCalendarWidget(parent);
    calendar->setObjectName(name);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(first, last);
    // A day outside the range is moved to its nearer end, so the calendar may open on another day
    // than the one passed in.
    calendar->setSelectedDate(selected);
    lookLikeKit(calendar, parent);
    return calendar;
}

QLabel *newText(QWidget *parent, const QString &text, TextStyleName style, TextTone tone)
{
    auto *label = new TextLabel(text, parent);
    // Plain text keeps any markup characters in the caller's text visible as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppTextStyles::apply(label, style);
    setTextTone(label, tone);
    return label;
}

} // namespace

Task<std::optional<QDate>> showDatePicker(QPointer<QWidget> anchor, QString help, QDate initial, QDate first,
                                          QDate last)
{
    // The QPointer turns null once its widget is destroyed, so a vanished anchor ends the call
    // with no answer before any dialog is built.
    if (!anchor)
        co_return std::nullopt;
    ModalLayer *layer = newDialogLayer(anchor);
    layer->setObjectName(QStringLiteral("DatePicker"));
    QVBoxLayout *column = layer->cardLayout();
    QLabel *helpText = newText(layer->card(), help, TextStyleName::Body1, TextTone::Secondary);
    helpText->setObjectName(QStringLiteral("datePickerHelp"));
    column->addWidget(helpText);
    QCalendarWidget *calendar =
        newCalendar(layer->card(), QStringLiteral("datePickerCalendar"), initial, first, last);
    // The help text also names the calendar for screen readers, as the label itself is a separate
    // widget.
    calendar->setAccessibleName(help);
    column->addWidget(calendar);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new DialogAction(QStringLiteral("Bekor qilish"), false, layer->card());
    cancel->setObjectName(QStringLiteral("datePickerCancel"));
    auto *confirm = new DialogAction(QStringLiteral("OK"), false, layer->card());
    confirm->setObjectName(QStringLiteral("datePickerConfirm"));
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    // The handlers and the coroutine share ownership of the result, so it stays valid for
    // whichever of them lasts longest.
    auto chosen = std::make_shared<std::optional<QDate>>();
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->close(); });
    // Reads the selection at the moment of the click, while the calendar still exists. Confirming
    // without touching the calendar returns the day it opened on.
    QObject::connect(confirm, &QPushButton::clicked, layer, [layer, calendar, chosen] {
        *chosen = calendar->selectedDate();
        layer->close();
    });
    // A double click on a day, or Enter, accepts it at once without the confirm button.
    QObject::connect(calendar, &QCalendarWidget::activated, layer, [layer, chosen](QDate date) {
        *chosen = date;
        layer->close();
    });
    co_await layer->exec();
    // Only the shared result is used after the wait, not the layer or its widgets. It is still
    // empty after cancel.
    co_return *chosen;
}

Task<std::optional<std::pair<QDate, QDate>>> showDateRangePicker(QPointer<QWidget> anchor, QString help,
                                                                 QString confirmLabel, QDate start, QDate end,
                                                                 QDate first, QDate last)
{
    if (!anchor)
        co_return std::nullopt;
    // Wider than the default card, to hold two calendars side by side.
    ModalLayer *layer = newDialogLayer(anchor, kRangeWidth);
    layer->setObjectName(QStringLiteral("DateRangePicker"));
    QVBoxLayout *column = layer->cardLayout();
    column->addWidget(newText(layer->card(), help, TextStyleName::Heading2, TextTone::Primary));
    auto *calendars = new QHBoxLayout;
    // Both calendars allow the full range and neither limits the other while the user picks; the
    // order of the two days is settled on confirm.
    QCalendarWidget *from = newCalendar(layer->card(), QStringLiteral("rangeStart"), start, first, last);
    QCalendarWidget *to = newCalendar(layer->card(), QStringLiteral("rangeEnd"), end, first, last);
    // The suffixes tell the two otherwise alike calendars apart for a screen reader.
    from->setAccessibleName(help + QStringLiteral(": 1"));
    to->setAccessibleName(help + QStringLiteral(": 2"));
    calendars->addWidget(from);
    calendars->addWidget(to);
    column->addLayout(calendars);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new DialogAction(QStringLiteral("Bekor qilish"), false, layer->card());
    auto *confirm = new DialogAction(confirmLabel, false, layer->card());
    confirm->setObjectName(QStringLiteral("rangeConfirm"));
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    auto chosen = std::make_shared<std::optional<std::pair<QDate, QDate>>>();
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->close(); });
    // This is the only handler that stores a range: a double click on a day does not close this
    // dialog, since one day does not complete the choice.
    QObject::connect(confirm, &QPushButton::clicked, layer, [layer, from, to, chosen] {
        const QDate a = from->selectedDate();
        // Keeps the pair in order: from 10 May to 3 May becomes 10 May to 10 May, a range of one
        // day. The days are not swapped.
        const QDate b = std::max(a, to->selectedDate());
        *chosen = std::make_pair(a, b);
        layer->close();
    });
    co_await layer->exec();
    co_return *chosen;
}

Task<std::optional<QTime>> showTimePicker(QPointer<QWidget> anchor, QString help, QTime initial)
{
    if (!anchor)
        co_return std::nullopt;
    ModalLayer *layer = newDialogLayer(anchor);
    layer->setObjectName(QStringLiteral("TimePicker"));
    QVBoxLayout *column = layer->cardLayout();
    column->addWidget(newText(layer->card(), help, TextStyleName::Body1, TextTone::Secondary));
    auto *edit = new QTimeEdit(initial, layer->card());
    edit->setObjectName(QStringLiteral("timePickerEdit"));
    // Hours run from 00 to 23 with no AM or PM, so five in the afternoon shows as 17:00.
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setAccessibleName(help);
    edit->setFont(AppFonts::poppins(kTimeTextSize, 600));
    edit->setAlignment(Qt::AlignCenter);
    column->addWidget(edit);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new DialogAction(QStringLiteral("Bekor qilish"), false, layer->card());
    cancel->setObjectName(QStringLiteral("timePickerCancel"));
    auto *confirm = new DialogAction(QStringLiteral("OK"), false, layer->card());
    confirm->setObjectName(QStringLiteral("timePickerConfirm"));
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    // Empty until confirm stores a time, which keeps a cancelled dialog distinct from a chosen
    // midnight.
    auto chosen = std::make_shared<std::optional<QTime>>();
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->close(); });
    QObject::connect(confirm, &QPushButton::clicked, layer, [layer, edit, chosen] {
        *chosen = edit->time();
        layer->close();
    });
    co_await layer->exec();
    co_return *chosen;
}
