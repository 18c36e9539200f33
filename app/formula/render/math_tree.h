#pragma once

// The parsed form of a formula: a TeX-like list of atoms that the layout turns into boxes.
// Internal to the renderer; callers use MathFormula.

#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace mathrender::detail {

enum class AtomClass { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

// Which face a symbol is drawn from; bold picks the bold cut of the same face.
enum class SymbolFace { Upright, Italic, Ams };

enum class NodeKind {
    Symbol,    // one character or a short string of one face
    Group,     // a braced list; an Ord atom of its own
    Frac,      // body over second; also binomials (no bar, parentheses)
    Sqrt,      // body under the radical, second = index
    Accent,    // text = accent command name without backslash
    LeftRight, // left body right
    BigOp,     // text = the operator character
    OpName,    // upright function name such as sin
    Matrix,    // rows of cells; text = environment name
    XArrow,    // body above the arrow, second below it; text = "right" or "left"
    Text,      // upright text run
    Rule,      // width, height, raise in em
    Space,     // width in em; no atom of its own
};

struct Node;
using NodeList = std::vector<std::unique_ptr<Node>>;

struct Node {
    NodeKind kind = NodeKind::Symbol;
    AtomClass cls = AtomClass::Ord;
    QString text;
    SymbolFace face = SymbolFace::Upright;
    bool bold = false;
    bool negated = false; // drawn with a slash through it (\neq, \notin)
    NodeList body;
    NodeList second;
    QString left; // delimiters of LeftRight, Matrix and binomials; "." for none
    QString right;
    bool hasBar = true;
    std::vector<std::vector<NodeList>> rows;
    qreal width = 0;
    qreal height = 0;
    qreal raise = 0;
    // Big operators and function names: limits above and below in display style only when
    // limitsInDisplay; forcedLimits overrides that (\limits, \nolimits).
    bool limitsInDisplay = false;
    std::optional<bool> forcedLimits;
    // -1 keeps the surrounding style; 0 display, 1 text, 2 script, 3 scriptscript.
    int forcedStyle = -1;
    std::optional<QColor> color;
    std::optional<NodeList> sup;
    std::optional<NodeList> sub;
};

struct ParseOutcome {
    NodeList nodes;
    QString error; // empty when the text was understood
    int errorPosition = -1;
};

// Bounds that keep hostile or broken input from exhausting the stack or the time budget.
// The nesting bound covers every formula the editor builds (its rows nest 32 deep, a limit or a
// caret mark taking two lists per row).
inline constexpr int kMaxLatexLength = 8000;
inline constexpr int kMaxNesting = 100;   // lists inside one another
inline constexpr int kMaxRecursion = 400; // steps of the reader inside one another

ParseOutcome parseLatex(const QString &latex);

} // namespace mathrender::detail
