#pragma once

// Laid-out boxes in pixels, TeX style: every box has a width, a height above its baseline and a
// depth below it; children sit at an offset from the parent's baseline origin (y grows down).

#include "formula/render/math_fonts.h"
#include "formula/render/math_tree.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace mathrender::detail {

struct Box;
using BoxPtr = std::shared_ptr<Box>;

struct Box {
    enum class Kind { List, Glyph, Rule, Path };
    Kind kind = Kind::List;
    qreal width = 0;
    qreal height = 0;
    qreal depth = 0;
    qreal italic = 0; // italic correction: how far the ink leans past the width
    QRectF ink;       // what painting covers, relative to the origin; null when nothing

    struct Child {
        BoxPtr box;
        qreal x = 0;
        qreal y = 0;
    };
    std::vector<Child> children; // List

    QString text; // Glyph, drawn with font at kRefPixelSize scaled by scale
    MathFontId font = MathFontId::Main;
    qreal scale = 1;

    QPainterPath path; // Path, filled; pixels relative to the origin

    std::optional<QColor> color; // overrides the colour inherited from the parent
};

// Lays the atoms out with the outer style display (true) or text (false) at a pixel size.
BoxPtr layoutFormula(const NodeList &nodes, bool display, qreal pixelSize, bool bold, bool italic);

// Paints a box with its baseline origin at origin.
void paintBox(QPainter &painter, const Box &box, const QPointF &origin, const QColor &color);

} // namespace mathrender::detail
