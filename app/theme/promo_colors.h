#pragma once

#include "theme/app_colors.h"

#include <QColor>

// The promo codes' own colour beside the shared accents: an expired code.
namespace PromoColors {
inline const QColor expired{0x94, 0xA3, 0xB8};
} // namespace PromoColors
