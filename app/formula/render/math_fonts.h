#pragma once

// The math faces (KaTeX's fonts from the system's fonts-katex folder) and cached glyph metrics.
// Metrics are taken at one reference pixel size and scaled, so layout is exact at any size.

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace mathrender::detail {

enum class MathFontId {
    Main,
    MainBold,
    MainItalic,
    MathItalic,
    MathBoldItalic,
    MainBoldItalic,
    Ams,
    Size1,
    Size2,
    Size3,
    Size4,
};

inline constexpr qreal kRefPixelSize = 100.0;

struct GlyphInfo {
    qreal advance = 0; // at the reference size
    QRectF ink;        // tight ink bounds at the reference size, y down from the baseline
};

// Loads the fonts once; true when the KaTeX faces are there (else a serif fallback draws).
bool ensureMathFonts();

// The font at the reference size, with fallback families for characters the face lacks.
const QFont &mathFont(MathFontId id);

GlyphInfo glyphInfo(MathFontId id, const QString &text);

// Outline of the text at the reference size with its origin on the baseline.
const QPainterPath &glyphPath(MathFontId id, const QString &text);

} // namespace mathrender::detail
