#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

// The eight named colours every screen reads beside the fixed accents.
struct AppColorScheme {
    QColor background;
    QColor surface;
    QColor card;
    QColor textPrimary;
    QColor textSecondary;
    QColor textHint;
    QColor divider;
    QColor accentSoft;

    static AppColorScheme light();
    static AppColorScheme dark();

    // Channel by channel from this scheme to `other` by t; this scheme itself when other is null.
    AppColorScheme lerp(const AppColorScheme *other, double t) const;

    bool operator==(const AppColorScheme &other) const = default;
};

// The fixed accents the screens share; they are not part of either palette.
namespace AppAccent {
inline const QColor violet{0x6C, 0x63, 0xFF};
inline const QColor violetLight{0x9C, 0x8F, 0xFF};
inline const QColor green{0x10, 0xB9, 0x81};
inline const QColor red{0xEF, 0x44, 0x44};
inline const QColor amber{0xF5, 0x9E, 0x0B};
inline const QColor cyan{0x06, 0xB6, 0xD4};
inline const QColor white{0xFF, 0xFF, 0xFF};
inline const QColor black{0x00, 0x00, 0x00};
// Telegram's own blue, for the buttons that lead to its bot.
inline const QColor telegram{0x22, 0x9E, 0xD9};
// The fill of a main action that cannot be pressed yet.
inline const QColor idleGrey{0xCB, 0xD5, 0xE1};
// The live monitor's status and counter colours beside the brand violet.
inline const QColor purple{0x8B, 0x5C, 0xF6};
inline const QColor blue{0x3B, 0x82, 0xF6};
inline const QColor indigo{0x63, 0x66, 0xF1};
inline const QColor amberDeep{0xD9, 0x77, 0x06};
inline const QColor slate{0x6B, 0x72, 0x80};
inline const QColor pink{0xEC, 0x48, 0x99};
// The document import's and the similar-problem search's own violet.
inline const QColor violetDeep{0x7C, 0x3A, 0xED};
// The live-test settings' retake colour.
inline const QColor sky{0x0E, 0xA5, 0xE9};

// `color` at the given opacity.
QColor withOpacity(const QColor &color, double opacity);
// The same colour as a style-sheet value.
QString css(const QColor &color);

// The brand fill: violet at the top left to the light violet at the bottom right of `box`.
QLinearGradient brandGradient(const QRectF &box);
} // namespace AppAccent
