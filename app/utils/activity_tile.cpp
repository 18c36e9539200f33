/*
 * Formats a date and time from the value's own date() and time() parts, so 7 March 2026 at 9:05
 * gives "07.03.2026 | 09:05".
 */
#include "utils/activity_tile.h"

QString formatDate(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return two(date.day()) + QLatin1Char('.') + two(date.month()) + QLatin1Char('.') +
           QString::number(date.year()) + QStringLiteral(" | ") + two(time.hour()) + QLatin1Char(':') +
           two(time.minute());
}
