/*
 * Formats day and month numbers and whole dates as text; both date forms take the padding of day
 * and month from twoDigits.
 */
#include "utils/day_text.h"

QString twoDigits(int value)
{
    // The 2 is a minimum width: 7 gives "07", while 123 stays "123".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString isoDayText(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(twoDigits(date.month()), twoDigits(date.day()));
}

QString shownDayText(const QDate &date)
{
    return twoDigits(date.day()) + QLatin1Char('.') + twoDigits(date.month()) + QLatin1Char('.') +
           QString::number(date.year());
}
