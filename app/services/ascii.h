#pragma once

#include <QChar>

namespace ascii {

// Wire formats count only 0-9 as digits, where QChar::isDigit takes any script's.
inline bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace ascii
