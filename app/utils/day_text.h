#pragma once

#include <QDate>
#include <QString>

// A day or month number in two digits: "07".
QString twoDigits(int value);

// A day as the backend stores it: "2026-03-07".
QString isoDayText(const QDate &date);

// A day as the journal shows it: "07.03.2026".
QString shownDayText(const QDate &date);
