#pragma once

#include <QString>

// A value stepped by 0.1, written with one decimal and read back, so it stays an exact tenth.
inline double tenths(double value)
{
    return QString::number(value, 'f', 1).toDouble();
}
