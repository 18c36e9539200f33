#pragma once

#include "theme/app_colors.h"

#include <QColor>

// The income tab's own colours beside the shared accents: the chart's grid and axis texts per
// theme, and the ranks of the best-selling contents.
namespace IncomeColors {
inline const QColor gridDark{0x2A, 0x2A, 0x3A};
inline const QColor gridLight{0xEE, 0xEE, 0xF5};
inline const QColor axisDark{0x88, 0x88, 0x88};
inline const QColor axisLight{0x99, 0x99, 0x99};
inline const QColor gold{0xFF, 0xD7, 0x00};
inline const QColor silver{0xC0, 0xC0, 0xC0};
inline const QColor bronze{0xCD, 0x7F, 0x32};
} // namespace IncomeColors
