#pragma once

#include "async/task.h"
#include <QDate>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QWidget>

#include <optional>
#include <utility>

// A dialog with a help text and a month calendar; the chosen day, or none when cancelled.
// The calendar is named "datePickerCalendar", the help "datePickerHelp" and the actions
// "datePickerConfirm" and "datePickerCancel".
Task<std::optional<QDate>> showDatePicker(QPointer<QWidget> anchor, QString help, QDate initial, QDate first,
                                          QDate last);

// A dialog with a help text and two calendars, the first and the last day of a range; a last day
// before the first is taken as the first. Calendars "rangeStart" and "rangeEnd", confirm "rangeConfirm".
Task<std::optional<std::pair<QDate, QDate>>> showDateRangePicker(QPointer<QWidget> anchor, QString help,
                                                                 QString confirmLabel, QDate start, QDate end,
                                                                 QDate first, QDate last);

// A dialog with a help text and an hour and minute field; the chosen time, or none when cancelled.
// The field is named "timePickerEdit", the actions "timePickerConfirm" and "timePickerCancel".
Task<std::optional<QTime>> showTimePicker(QPointer<QWidget> anchor, QString help, QTime initial);
