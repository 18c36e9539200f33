/*
 * Supplies the light and dark palettes, blends between them and turns accent colours into forms
 * that painting and style sheets can use. ThemeScope calls lerp() at each step of a theme change
 * and builds the widgets' palette from the result.
 */
#include "theme/app_colors.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {

// Each channel is rounded and kept within 0 to 255, even for t outside 0 to 1. Red from 245 to 15
// at t = 0.5 gives 130.
QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    const auto channel = [t](int from, int to) {
        return std::clamp(static_cast<int>(std::lround(from + (to - from) * t)), 0, 255);
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                  channel(a.alpha(), b.alpha()));
}

} // namespace

AppColorScheme AppColorScheme::light()
{
    // The values follow the field order of AppColorScheme; reordering the fields would still
    // compile but mix up the colours.
    return {QColor(0xF5F5FF), QColor(0xFFFFFF), QColor(0xFFFFFF), QColor(0x1A1A2E),
            QColor(0x64748B), QColor(0x94A3B8), QColor(0xEEEEF5), QColor(0xF0EFFF)};
}

AppColorScheme AppColorScheme::dark()
{
    return {QColor(0x0F172A), QColor(0x1E293B), QColor(0x1E293B), QColor(0xE2E8F0),
            QColor(0x94A3B8), QColor(0x64748B), QColor(0x334155), QColor(0x1E3A5F)};
}

AppColorScheme AppColorScheme::lerp(const AppColorScheme *other, double t) const
{
    if (!other)
        return *this;
    return {lerpColor(background, other->background, t),
            lerpColor(surface, other->surface, t),
            lerpColor(card, other->card, t),
            lerpColor(textPrimary, other->textPrimary, t),
            lerpColor(textSecondary, other->textSecondary, t),
            lerpColor(textHint, other->textHint, t),
            lerpColor(divider, other->divider, t),
            lerpColor(accentSoft, other->accentSoft, t)};
}

QColor AppAccent::withOpacity(const QColor &color, double opacity)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return result;
}

QString AppAccent::css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    // The hex form carries no alpha, so translucent colours are written this way: violet at half
    // opacity gives rgba(108, 99, 255, 0.500).
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

QLinearGradient AppAccent::brandGradient(const QRectF &box)
{
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, violet);
    gradient.setColorAt(1, violetLight);
    return gradient;
}
