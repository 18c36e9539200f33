#pragma once

// Math rendering of the formula LaTeX subset.
//
//   auto formula = mathrender::MathFormula::parse(latex);
//   if (!formula.isValid()) { show formula.errorMessage() or a fallback }
//   auto layout = formula.layout({mathrender::MathStyle::Text, 16, colour});
//   layout.paint(&painter, topLeft);            // or paintAtBaseline(&painter, baselineLeft)
//
// Letters are math italic, digits and symbols upright, function names upright with operator
// spacing, and atoms are spaced as TeX spaces them. Text that the renderer does not understand
// (an unknown command, unbalanced braces, a misplaced '&', input longer than kMaxLatexLength or
// nested deeper than kMaxNesting) is an error with a message, never a partial picture.
// Use from the GUI thread only: the glyph caches are not shared between threads.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;

namespace mathrender {

namespace detail {
struct Box;
struct Node;
} // namespace detail

enum class MathStyle {
    Display, // a formula on its own: big operators with limits above and below, full-size fractions
    Text,    // inline: smaller operators, limits at the side, fractions in script size
};

struct MathOptions {
    MathStyle style = MathStyle::Text;
    qreal fontSize = 16; // pixel size of the text style
    QColor color = Qt::black;
    bool bold = false;   // bold letters and symbols, as for a bold run of rich text
    bool italic = false; // upright symbols, digits and text slanted, as for an italic run
};

// A laid-out formula. A default or failed layout is empty and paints nothing.
class MathLayout {
public:
    MathLayout() = default;

    bool isEmpty() const;
    // Extent of everything painted: the TeX boxes and any ink that leans past them.
    qreal width() const;
    qreal ascent() const;  // above the baseline
    qreal descent() const; // below the baseline
    QSizeF size() const { return {width(), ascent() + descent()}; }
    // True when both are the same laid-out boxes (a layout taken from the cache).
    bool sharesBoxesWith(const MathLayout &other) const { return m_box && m_box == other.m_box; }
    // Pixel size of the smallest glyph painted (scripts, indices); 0 when no glyph is painted.
    qreal smallestGlyphSize() const { return m_smallestGlyph; }

    // Paints with the top-left corner of size() at topLeft.
    void paint(QPainter *painter, const QPointF &topLeft) const;
    // Paints with the start of the baseline at origin.
    void paintAtBaseline(QPainter *painter, const QPointF &origin) const;

private:
    friend class MathFormula;
    std::shared_ptr<const detail::Box> m_box;
    QRectF m_bounds; // relative to the baseline origin
    QColor m_color;
    qreal m_smallestGlyph = 0;
};

// Parsed LaTeX; cheap to copy.
class MathFormula {
public:
    MathFormula();
    static MathFormula parse(const QString &latex);

    QString latex() const { return m_latex; }
    bool isValid() const { return m_error.isEmpty(); }
    QString errorMessage() const { return m_error; }
    int errorPosition() const { return m_errorPosition; }

    // An invalid formula gives an empty layout. The same text laid out again at the same size and
    // style comes from a bounded cache.
    MathLayout layout(const MathOptions &options) const;

    static constexpr int kLayoutCacheCapacity = 512;
    static int layoutCacheSize();
    // For timing layout itself.
    static void clearLayoutCache();

private:
    QString m_latex;
    QString m_error;
    int m_errorPosition = -1;
    std::shared_ptr<const std::vector<std::unique_ptr<detail::Node>>> m_nodes;
};

} // namespace mathrender
