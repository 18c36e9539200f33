// The TeX layout rules (The TeXbook, appendix G) for the atoms of the formula subset, with the
// font parameters of the Computer Modern faces that KaTeX's fonts reproduce.

#include "formula/render/math_box.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mathrender::detail {
namespace {

// Font parameters in em of the current size.
constexpr qreal kXHeight = 0.431;
// Numerator shifts above the baseline: kNum1 in display style, otherwise kNum2 with a fraction bar
// and kNum3 without one.
constexpr qreal kNum1 = 0.677;
constexpr qreal kNum2 = 0.394;
constexpr qreal kNum3 = 0.444;
constexpr qreal kDenom1 = 0.686;
constexpr qreal kDenom2 = 0.345;
// Least superscript shifts: kSup1 in display style, kSup3 in other styles when cramped, kSup2 when
// not.
constexpr qreal kSup1 = 0.413;
constexpr qreal kSup2 = 0.363;
constexpr qreal kSup3 = 0.289;
constexpr qreal kSub1 = 0.150;
constexpr qreal kSub2 = 0.247;
// Both drops are multiplied by the em of the script, not of the nucleus, in layoutScripts.
constexpr qreal kSupDrop = 0.386;
constexpr qreal kSubDrop = 0.050;
constexpr qreal kDelim1 = 2.39;
constexpr qreal kDelim2 = 1.01;
constexpr qreal kAxis = 0.25;
constexpr qreal kRule = 0.04;
constexpr qreal kBigOpSpacing1 = 0.111;
constexpr qreal kBigOpSpacing2 = 0.166;
constexpr qreal kBigOpSpacing3 = 0.2;
constexpr qreal kBigOpSpacing4 = 0.6;
constexpr qreal kBigOpSpacing5 = 0.1;
constexpr qreal kNullDelimiter = 0.12;
constexpr qreal kScriptSpace = 0.05;
// A delimiter may fall short of its content by the larger of two allowances: about a tenth of the
// extent, or kDelimiterShortfall em. See delimiterSize.
constexpr qreal kDelimiterFactor = 0.901;
constexpr qreal kDelimiterShortfall = 0.5;
constexpr qreal kArrayColSep = 0.5;
constexpr qreal kBaselineSkip = 1.2;
constexpr qreal kPiecedRoom = 0.1;

// A value type: the transitions return a new style and leave the current one untouched. Scripts go
// from display or text straight to 2, while fraction parts go down a single step, so a numerator
// in display style is still full size and one in text style is script size. Both stop at 3.
struct Style {
    int size = 1; // 0 display, 1 text, 2 script, 3 scriptscript
    // Lowers superscripts outside display style. Subscripts, denominators and radicands turn it
    // on, and sup() and num() pass it down unchanged.
    bool cramped = false;

    Style sup() const { return {size <= 1 ? 2 : 3, cramped}; }
    Style sub() const { return {size <= 1 ? 2 : 3, true}; }
    Style num() const { return {std::min(size + 1, 3), cramped}; }
    Style den() const { return {std::min(size + 1, 3), true}; }
    Style cramp() const { return {size, true}; }
    // The factor is relative to the text size and not to the enclosing style, so nested scripts do
    // not shrink further than 0.5.
    qreal scale() const { return size <= 1 ? 1.0 : (size == 2 ? 0.7 : 0.5); }
    bool display() const { return size == 0; }
    bool script() const { return size >= 2; }
};

// What a layout function takes over from its surroundings. base keeps the text pixel size at any
// nesting depth and em() applies the style's scale to it: with base 16, script style has an em of
// 11.2 and scriptscript 8.
struct Ctx {
    Style st;
    qreal base = 16; // pixel size of text style
    bool bold = false;
    bool italic = false;

    qreal em() const { return base * st.scale(); }
    Ctx with(Style s) const { return {s, base, bold, italic}; }
};

BoxPtr newBox(Box::Kind kind = Box::Kind::List)
{
    auto b = std::make_shared<Box>();
    b->kind = kind;
    return b;
}

// Grows the parent's height, depth and ink but leaves its width to the caller. y points down, so
// raising a child by 5 means y = -5, which adds 5 to its height. The extents are read here once,
// so a child must have its final height and depth before it is added.
void addChild(Box &parent, const BoxPtr &child, qreal x, qreal y)
{
    parent.height = std::max(parent.height, child->height - y);
    parent.depth = std::max(parent.depth, child->depth + y);
    if (!child->ink.isNull())
        parent.ink = parent.ink.united(child->ink.translated(x, y));
    parent.children.push_back({child, x, y});
}

// An empty list box: painting finds no children to draw, yet the width still moves the following
// atoms along.
BoxPtr kern(qreal width)
{
    auto b = newBox();
    b->width = width;
    return b;
}

// A filled rectangle from height above the baseline to depth below it.
BoxPtr rule(qreal width, qreal height, qreal depth)
{
    // A negative depth lifts the rectangle off the baseline. Height 0.27 em with depth -0.23 em
    // gives a bar 0.04 em thick centred 0.25 em up, which is how layoutFrac draws its bar.
    auto b = newBox(Box::Kind::Rule);
    b->width = width;
    b->height = height;
    b->depth = depth;
    b->ink = QRectF(0, -height, width, height + depth);
    return b;
}

// The path is in box coordinates: baseline at y = 0, y growing downwards. The width is the advance
// the caller wants and need not match the ink.
BoxPtr pathBox(const QPainterPath &path, qreal width)
{
    auto b = newBox(Box::Kind::Path);
    b->path = path;
    b->width = width;
    b->ink = path.boundingRect();
    // The clamp keeps a path that lies wholly below or above the baseline from giving a negative
    // height or depth.
    b->height = std::max<qreal>(0, -b->ink.top());
    b->depth = std::max<qreal>(0, b->ink.bottom());
    return b;
}

bool isItalicFont(MathFontId f)
{
    return f == MathFontId::MathItalic || f == MathFontId::MathBoldItalic || f == MathFontId::MainItalic ||
           f == MathFontId::MainBoldItalic;
}

BoxPtr glyph(const QString &text, MathFontId font, qreal px)
{
    const GlyphInfo gi = glyphInfo(font, text);
    // Metrics are taken at the reference pixel size and scaled linearly. The factor is stored in
    // the box because paintBox must apply the same one for the drawn glyph to match its measured
    // box.
    const qreal s = px / kRefPixelSize;
    auto b = newBox(Box::Kind::Glyph);
    b->text = text;
    b->font = font;
    b->scale = s;
    b->width = gi.advance * s;
    if (!gi.ink.isNull()) {
        b->ink = QRectF(gi.ink.x() * s, gi.ink.y() * s, gi.ink.width() * s, gi.ink.height() * s);
        b->height = std::max<qreal>(0, -b->ink.top());
        b->depth = std::max<qreal>(0, b->ink.bottom());
    }
    // Ink that leans out past the advance becomes the italic correction and is added to the width,
    // so the next atom clears it. An advance of 8 with ink reaching 9 gives italic 1 and width 9;
    // layoutScripts takes the 1 off again to tuck a subscript in at 8.
    if (isItalicFont(font)) {
        b->italic = std::max<qreal>(0, b->ink.right() - b->width);
        b->width += b->italic;
    }
    return b;
}

// Shifts a box vertically so that its middle sits on the math axis.
BoxPtr centreOnAxis(const BoxPtr &inner, const Ctx &c)
{
    auto b = newBox();
    // With height 8, depth 2 and the axis at 4, the shift is 3 - 4 = -1. The box then reaches 9
    // above and 1 below the baseline, and its middle is at 4.
    addChild(*b, inner, 0, (inner->height - inner->depth) / 2 - kAxis * c.em());
    b->width = inner->width;
    b->italic = inner->italic;
    return b;
}

// --- Stretchy shapes ----------------------------------------------------------------------

struct StackPieces {
    // A zero marks an end or middle that the delimiter does not have; the repeat piece then runs
    // through to that place. repeat itself must be set, since it fills the rest of the height and
    // may also supply the width.
    char32_t top = 0;
    char32_t middle = 0;
    char32_t bottom = 0;
    char32_t repeat = 0;
    MathFontId font = MathFontId::Size4;
};

QString ch(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

std::optional<StackPieces> stackPieces(const QString &d)
{
    // The first code point alone decides. value(0) yields 0 when there is none, which ends in the
    // default branch.
    const char32_t c = d.toUcs4().value(0);
    switch (c) {
    case '(':
        return StackPieces{0x239B, 0, 0x239D, 0x239C};
    case ')':
        return StackPieces{0x239E, 0, 0x23A0, 0x239F};
    case '[':
        return StackPieces{0x23A1, 0, 0x23A3, 0x23A2};
    case ']':
        return StackPieces{0x23A4, 0, 0x23A6, 0x23A5};
    case 0x230A:
        // Floor and ceiling borrow the corner and bar of the square bracket and leave out the
        // opposite corner, so the bar runs straight to that end.
        return StackPieces{0, 0, 0x23A3, 0x23A2};
    case 0x230B:
        return StackPieces{0, 0, 0x23A6, 0x23A5};
    case 0x2308:
        return StackPieces{0x23A1, 0, 0, 0x23A2};
    case 0x2309:
        return StackPieces{0x23A4, 0, 0, 0x23A5};
    case '{':
        return StackPieces{0x23A7, 0x23A8, 0x23A9, 0x23AA};
    case '}':
        return StackPieces{0x23AB, 0x23AC, 0x23AD, 0x23AA};
    case '|':
        return StackPieces{0, 0, 0, 0x2223, MathFontId::Size1};
    case 0x2016:
        return StackPieces{0, 0, 0, 0x2225, MathFontId::Size1};
    default:
        return std::nullopt;
    }
}

QPainterPath scaledGlyphPath(MathFontId font, const QString &text, qreal sx, qreal sy, qreal dy)
{
    // QTransform applies the last operation to the points first: the outline is scaled, then
    // moved. dy is therefore in target pixels and is not multiplied by sy.
    QTransform t;
    t.translate(0, dy);
    t.scale(sx, sy);
    return t.map(glyphPath(font, text));
}

// A delimiter built from pieces, centred on the axis, at least total high.
BoxPtr stackedDelimiter(const StackPieces &p, qreal total, const Ctx &c)
{
    const qreal s = c.em() / kRefPixelSize;
    // The repeat piece is drawn this much past both ends of its gap, so that no hairline shows
    // where the pieces meet.
    const qreal overlap = 0.01 * c.em();
    const auto inkOf = [&](char32_t piece) { return glyphInfo(p.font, ch(piece)).ink; };
    qreal fixed = 0;
    for (char32_t piece : {p.top, p.middle, p.bottom}) {
        if (piece)
            fixed += inkOf(piece).height() * s;
    }
    // Leaves at least 0.2 em for the repeat piece; with a smaller total the end pieces could run
    // into each other.
    total = std::max(total, fixed + 0.2 * c.em());
    const qreal axis = -kAxis * c.em();
    // With em 16 the axis is at y = -4, so a total of 40 runs from y = -24 to y = 16.
    const qreal top = axis - total / 2;
    const qreal bottom = axis + total / 2;

    QPainterPath path;
    // The pieces overlap on purpose. Under the path's default odd-even rule the doubly covered
    // strips would be left unpainted.
    path.setFillRule(Qt::WindingFill);
    // Places a piece with its ink top at y.
    const auto place = [&](char32_t piece, qreal y) {
        const QRectF ink = inkOf(piece);
        path.addPath(scaledGlyphPath(p.font, ch(piece), s, s, y - ink.top() * s));
    };
    const auto fill = [&](qreal y0, qreal y1) {
        if (y1 <= y0)
            return;
        const QRectF ink = inkOf(p.repeat);
        if (ink.height() <= 0)
            return;
        // One copy of the repeat piece is stretched over the gap instead of being tiled. For a gap
        // of 30, an overlap of 0.16 and ink 100 high, sy is 30.32 / 100 = 0.3032; the width keeps
        // the normal scale s.
        const qreal sy = (y1 - y0 + 2 * overlap) / ink.height();
        path.addPath(scaledGlyphPath(p.font, ch(p.repeat), s, sy, y0 - overlap - ink.top() * sy));
    };
    qreal fillTop = top;
    qreal fillBottom = bottom;
    if (p.top) {
        place(p.top, top);
        fillTop = top + inkOf(p.top).height() * s;
    }
    if (p.bottom) {
        const qreal h = inkOf(p.bottom).height() * s;
        place(p.bottom, bottom - h);
        fillBottom = bottom - h;
    }
    // The middle piece is centred on the axis and splits the filling in two. fill() skips a part
    // that has no height.
    if (p.middle) {
        const qreal h = inkOf(p.middle).height() * s;
        const qreal midTop = axis - h / 2;
        place(p.middle, midTop);
        fill(fillTop, midTop);
        fill(midTop + h, fillBottom);
    } else {
        fill(fillTop, fillBottom);
    }
    const char32_t widthPiece = p.top ? p.top : (p.bottom ? p.bottom : p.repeat);
    auto b = pathBox(path, glyphInfo(p.font, ch(widthPiece)).advance * s);
    // Makes the box cover the full extent from top to bottom even where the ink stops a little
    // short of it.
    b->height = std::max(b->height, -top);
    b->depth = std::max(b->depth, bottom);
    return b;
}

// The delimiter d at least total high, centred on the axis. A glyph comes in steps and so mostly
// reaches past its content; one built from pieces is made to reach past content of extent cover
// (about the axis) by the same room.
BoxPtr delimiter(const QString &d, qreal total, const Ctx &c, qreal cover = 0)
{
    // A dot stands for an absent delimiter: a fixed blank that ignores the requested size.
    if (d == QLatin1String("."))
        return kern(kNullDelimiter * c.em());
    QString small = d;
    std::vector<MathFontId> fonts{MathFontId::Main};
    const char32_t code = d.toUcs4().value(0);
    // Bars are looked up under the characters 0x2223 and 0x2225 and tried in two faces; a taller
    // one is built from pieces.
    if (code == '|' || code == 0x2016) {
        small = code == '|' ? ch(0x2223) : ch(0x2225);
        fonts.push_back(MathFontId::Size1);
    } else if (code != '/') {
        fonts.insert(fonts.end(),
                     {MathFontId::Size1, MathFontId::Size2, MathFontId::Size3, MathFontId::Size4});
    }
    BoxPtr best;
    for (MathFontId f : fonts) {
        auto g = glyph(small, f, c.em());
        // The fonts run from small to large. The first glyph whose ink reaches total is taken, and
        // if none does, best ends up as the last one tried, the fallback for delimiters that have
        // no pieces.
        best = g;
        if (g->ink.height() >= total)
            return centreOnAxis(g, c);
    }
    // This looks up d and not small, because the table is keyed by the original character and
    // small may have been swapped for bars. With em 16 and cover 40 the pieces span at least 43.2,
    // leaving 1.6 of room at each end.
    if (const auto pieces = stackPieces(d))
        return stackedDelimiter(*pieces, std::max(total, cover + 2 * kPiecedRoom * c.em()), c);
    return centreOnAxis(best, c);
}

// The extent about the axis of content of this height and depth.
qreal coverOf(qreal height, qreal depth, const Ctx &c)
{
    // A delimiter is symmetric about the axis, so the side that reaches further from it counts
    // twice. With em 16, height 20 and depth 6 the distances are 16 and 10, giving 32.
    const qreal a = kAxis * c.em();
    return 2 * std::max(height - a, depth + a);
}

// The height a \left…\right pair needs for content of this height and depth.
qreal delimiterSize(qreal height, qreal depth, const Ctx &c)
{
    const qreal a = kAxis * c.em();
    const qreal delta = std::max(height - a, depth + a);
    // With em 16 and an extent of 32, the terms are 28.8 and 24, so the factor decides. At an
    // extent of 160 they are 144.2 and 152, and the fixed shortfall takes over; the switch comes
    // at about 5 em.
    return std::max(2 * delta * kDelimiterFactor, 2 * delta - kDelimiterShortfall * c.em());
}

// A radical sign whose top edge (where the overbar joins) is at y = top and whose bottom is
// total below it; returns the path and its width.
std::pair<QPainterPath, qreal> surd(qreal top, qreal total, qreal em)
{
    const qreal h = total / em; // in em
    // The sign widens with its height, from 0.83 em up to a limit of 1 em: a total of 2 em gives
    // 0.89 em.
    const qreal w = std::min(1.0, 0.83 + 0.06 * std::max(0.0, h - 1.0));
    const qreal yk = std::min(0.45, 0.45 * h);
    const qreal bottom = top + total;
    // Points are given in em, measured upwards from the bottom of the sign, and turned here into
    // pixels with y pointing down.
    const auto pt = [&](qreal x, qreal yUp) { return QPointF(x * em, bottom - yUp * em); };
    QPainterPath p;
    p.moveTo(pt(0.0, yk));
    p.lineTo(pt(0.10, yk + 0.05));
    p.lineTo(pt(0.40, 0.12));
    // This point and the next form the flat tip, 0.045 em wide. layoutSqrt starts its overbar at
    // the same offset, so the two values must change together.
    p.lineTo(pt(w - 0.045, h));
    p.lineTo(pt(w, h));
    p.lineTo(pt(0.42, 0.0));
    p.lineTo(pt(0.34, 0.0));
    p.lineTo(pt(0.065, yk - 0.02));
    p.lineTo(pt(0.01, yk - 0.035));
    p.closeSubpath();
    return {p, w * em};
}

// A right-pointing arrow from x0 to x1 along y, with a TeX-like curved head.
QPainterPath arrow(qreal x0, qreal x1, qreal y, qreal thickness, qreal headLength, qreal headHalf,
                   bool pointRight)
{
    const qreal L = headLength;
    const qreal H = headHalf;
    const qreal t = thickness / 2;
    const qreal barb = 0.25 * L;
    QPainterPath p;
    // The outline starts at the tip, runs along the upper half of the head and shaft to x0 and
    // returns along the lower half. The shaft joins the head 0.45 of its length behind the tip.
    p.moveTo(x1, y);
    p.cubicTo(x1 - 0.35 * L, y - 0.15 * H, x1 - 0.75 * L, y - 0.55 * H, x1 - L, y - H);
    p.lineTo(x1 - L + barb * 0.3, y - H + barb * 0.05);
    p.cubicTo(x1 - 0.7 * L, y - 0.45 * H, x1 - 0.55 * L, y - 0.2 * H, x1 - 0.45 * L, y - t);
    p.lineTo(x0, y - t);
    p.lineTo(x0, y + t);
    p.lineTo(x1 - 0.45 * L, y + t);
    p.cubicTo(x1 - 0.55 * L, y + 0.2 * H, x1 - 0.7 * L, y + 0.45 * H, x1 - L + barb * 0.3,
              y + H - barb * 0.05);
    p.lineTo(x1 - L, y + H);
    p.cubicTo(x1 - 0.75 * L, y + 0.55 * H, x1 - 0.35 * L, y + 0.15 * H, x1, y);
    p.closeSubpath();
    // Mirrors the finished outline about the middle of x0 and x1 by mapping x to x0 + x1 - x, so
    // the arrow keeps its extent and the tip lands on x0.
    if (!pointRight) {
        QTransform mirror;
        mirror.translate(x0 + x1, 0);
        mirror.scale(-1, 1);
        p = mirror.map(p);
    }
    return p;
}

// --- Lists of atoms -----------------------------------------------------------------------

struct Item {
    // Not final until assemble has run, which may turn a Bin into an Ord.
    AtomClass cls = AtomClass::Ord;
    BoxPtr box;
    // Marks an explicit kern. assemble adds its width but does not count it as a neighbour, so the
    // atoms around it are spaced as if they were adjacent.
    bool space = false;
};

// Declared ahead because layout is recursive: layoutList calls layoutItems, which calls
// layoutAtom, and the layout of a fraction, root or script comes back to layoutList.
BoxPtr layoutList(const NodeList &list, const Ctx &c);
std::vector<Item> layoutItems(const NodeList &list, const Ctx &c);

// Inter-atom spacing of TeX in mu: 0 none, 3 thin, 4 medium, 5 thick; negative values apply only
// in display and text styles.
int spacing(AtomClass left, AtomClass right)
{
    // Indexed by the integer values of AtomClass, left atom first, so the rows and columns must
    // keep the order of that enum. Ord before Rel is -5: a thick space in text style, nothing in
    // scripts.
    static const int table[8][8] = {
        // Ord Op  Bin Rel Open Close Punct Inner
        {0, 3, -4, -5, 0, 0, 0, -3},     // Ord
        {3, 3, 0, -5, 0, 0, 0, -3},      // Op
        {-4, -4, 0, 0, -4, 0, 0, -4},    // Bin
        {-5, -5, 0, 0, -5, 0, 0, -5},    // Rel
        {0, 0, 0, 0, 0, 0, 0, 0},        // Open
        {0, 3, -4, -5, 0, 0, 0, -3},     // Close
        {-3, -3, 0, -3, -3, -3, -3, -3}, // Punct
        {-3, 3, -4, -5, -3, 0, -3, -3},  // Inner
    };
    return table[int(left)][int(right)];
}

BoxPtr assemble(std::vector<Item> &items, const Ctx &c)
{
    // A binary operator with nothing to bind on its left or right is an ordinary symbol.
    int prev = -1;
    // This pass changes the classes in place and must finish before any spacing is looked up,
    // since an atom can still change the class of the one before it. In "a = - b" the minus
    // follows a Rel and becomes an Ord, so it gets no medium space.
    for (int i = 0; i < int(items.size()); ++i) {
        if (items[i].space)
            continue;
        AtomClass &cls = items[i].cls;
        if (cls == AtomClass::Bin) {
            if (prev < 0)
                cls = AtomClass::Ord;
            else {
                const AtomClass p = items[prev].cls;
                if (p == AtomClass::Bin || p == AtomClass::Op || p == AtomClass::Rel ||
                    p == AtomClass::Open || p == AtomClass::Punct)
                    cls = AtomClass::Ord;
            }
        }
        // The check to the right works by looking back: in "(a +)" the closing parenthesis turns
        // the plus before it into an Ord.
        if ((cls == AtomClass::Rel || cls == AtomClass::Close || cls == AtomClass::Punct) && prev >= 0 &&
            items[prev].cls == AtomClass::Bin)
            items[prev].cls = AtomClass::Ord;
        prev = i;
    }
    // The same for a list that ends in a binary operator, where no later atom is left to trigger
    // the look back.
    if (prev >= 0 && items[prev].cls == AtomClass::Bin)
        items[prev].cls = AtomClass::Ord;

    auto box = newBox();
    const qreal mu = c.em() / 18;
    qreal x = 0;
    std::optional<AtomClass> last;
    for (const Item &item : items) {
        if (!item.space && last) {
            const int s = spacing(*last, item.cls);
            // A mu is 1/18 em of the current size, so with em 18 an Ord followed by a Rel gets 5
            // pixels. In script styles the negative entry is skipped.
            if (s > 0 || (s < 0 && !c.st.script()))
                x += std::abs(s) * mu;
        }
        addChild(*box, item.box, x, 0);
        // Kerns may have a negative width, in which case x moves back and later atoms overlap
        // earlier ones.
        x += item.box->width;
        if (!item.space)
            last = item.cls;
    }
    box->width = x;
    return box;
}

BoxPtr layoutList(const NodeList &list, const Ctx &c)
{
    auto items = layoutItems(list, c);
    return assemble(items, c);
}

// The upright text face in the run's weight and slant.
MathFontId textFont(bool bold, bool italic)
{
    if (italic)
        return bold ? MathFontId::MainBoldItalic : MathFontId::MainItalic;
    return bold ? MathFontId::MainBold : MathFontId::Main;
}

MathFontId symbolFont(SymbolFace face, bool bold, bool italic)
{
    // The surrounding slant reaches upright symbols alone; italic symbols respond to weight, and
    // the Ams face to neither.
    switch (face) {
    case SymbolFace::Italic:
        return bold ? MathFontId::MathBoldItalic : MathFontId::MathItalic;
    case SymbolFace::Ams:
        return MathFontId::Ams;
    case SymbolFace::Upright:
        break;
    }
    return textFont(bold, italic);
}

BoxPtr layoutSymbol(const Node &n, const Ctx &c)
{
    auto g = glyph(n.text, symbolFont(n.face, n.bold || c.bold, c.italic), c.em());
    if (!n.negated)
        return g;
    // Negation lays a slash over the symbol, centred by the two widths. The box keeps the width of
    // the symbol, so the neighbours do not move.
    auto slash = glyph(QStringLiteral("/"), MathFontId::Main, c.em());
    auto b = newBox();
    addChild(*b, g, 0, 0);
    addChild(*b, slash, (g->width - slash->width) / 2, 0);
    b->width = g->width;
    return b;
}

BoxPtr layoutFrac(const Node &n, const Ctx &c)
{
    const qreal em = c.em();
    const auto num = layoutList(n.body, c.with(c.st.num()));
    const auto den = layoutList(n.second, c.with(c.st.den()));
    const qreal theta = n.hasBar ? kRule * em : 0;
    const qreal a = kAxis * em;
    qreal up = c.st.display() ? kNum1 * em : (n.hasBar ? kNum2 : kNum3) * em;
    qreal down = (c.st.display() ? kDenom1 : kDenom2) * em;
    if (!n.hasBar) {
        const qreal phi = (c.st.display() ? 7 : 3) * kRule * em;
        // Without a bar, psi is the gap between the two parts and a shortfall is shared equally.
        // In display style with em 10, numerator depth 3 and denominator height 10, psi is 3.77 -
        // 3.14 = 0.63 against a required 2.8, so both shifts grow by 1.085.
        const qreal psi = (up - num->depth) - (den->height - down);
        if (psi < phi) {
            up += (phi - psi) / 2;
            down += (phi - psi) / 2;
        }
    } else {
        const qreal phi = c.st.display() ? 3 * theta : theta;
        // With a bar the two sides are corrected separately, since the bar stays on the axis. In
        // text style with em 10 and a numerator depth of 2, over is 1.94 - 2.7 = -0.76 against a
        // required 0.4, so up grows by 1.16 to 5.1.
        const qreal over = (up - num->depth) - (a + theta / 2);
        if (over < phi)
            up += phi - over;
        const qreal under = (a - theta / 2) - (den->height - down);
        if (under < phi)
            down += phi - under;
    }
    const qreal w = std::max(num->width, den->width);
    const bool delimited = n.left != QLatin1String(".");
    // The blank at the sides stands in for missing delimiters, so a delimited fraction does
    // without it.
    const qreal pad = delimited ? 0 : kNullDelimiter * em;
    auto frac = newBox();
    addChild(*frac, num, pad + (w - num->width) / 2, -up);
    addChild(*frac, den, pad + (w - den->width) / 2, down);
    if (n.hasBar)
        addChild(*frac, rule(w, a + theta / 2, -(a - theta / 2)), pad, 0);
    frac->width = w + 2 * pad;
    if (!delimited)
        return frac;
    // The fixed minimum, 2.39 em in display style and 1.01 em elsewhere, keeps delimiters around
    // small parts from shrinking; taller parts raise the size.
    const qreal size =
        std::max((c.st.display() ? kDelim1 : kDelim2) * em, delimiterSize(frac->height, frac->depth, c));
    auto b = newBox();
    const qreal cover = coverOf(frac->height, frac->depth, c);
    auto l = delimiter(n.left, size, c, cover);
    auto r = delimiter(n.right, size, c, cover);
    addChild(*b, l, 0, 0);
    addChild(*b, frac, l->width, 0);
    addChild(*b, r, l->width + frac->width, 0);
    b->width = l->width + frac->width + r->width;
    return b;
}

BoxPtr layoutSqrt(const Node &n, const Ctx &c)
{
    const qreal em = c.em();
    const auto body = layoutList(n.body, c.with(c.st.cramp()));
    const qreal theta = kRule * em;
    const qreal phi = c.st.display() ? kXHeight * em : theta;
    qreal clearance = theta + phi / 4;
    const qreal needed = body->height + body->depth + clearance + theta;
    // The sign is at least 1 em high, and half of the surplus goes above the body. In text style
    // with em 10 and a body 4.31 high, 5.21 is needed: the extra 4.79 adds 2.395 to the clearance
    // and leaves 2.395 below the baseline.
    const qreal total = std::max(needed, 1.0 * em);
    clearance += (total - needed) / 2;
    const qreal top = -(body->height + clearance + theta); // top edge of the overbar
    const auto [path, surdWidth] = surd(top, total, em);
    auto rad = newBox();
    addChild(*rad, pathBox(path, surdWidth), 0, 0);
    // The bar starts under the tip of the sign so that the two join without a gap, and ends 0.05
    // em past the body, exactly at the width of the box.
    const qreal barStart = surdWidth - 0.045 * em;
    addChild(*rad, rule(surdWidth - barStart + body->width + 0.05 * em, -top, top + theta), barStart, 0);
    addChild(*rad, body, surdWidth, 0);
    rad->width = surdWidth + body->width + 0.05 * em;
    // Adds blank space as thick as the bar above it, so that whatever is stacked on top does not
    // touch.
    rad->height = std::max(rad->height, -top + theta);
    if (n.second.empty())
        return rad;

    // The index sits in scriptscript style, its bottom raised to 60 % of the radical.
    const auto index = layoutList(n.second, c.with(Style{3, false}));
    const qreal raise = 0.6 * (rad->height - rad->depth);
    qreal indexX = 5.0 / 18 * em;
    // The sign moves back 10/18 em to tuck under the index. With em 18 and an index 4 wide, radX
    // is 5 + 4 - 10 = -1; both are then moved right by 1 so that nothing starts left of the box's
    // origin.
    qreal radX = indexX + index->width - 10.0 / 18 * em;
    if (radX < 0) {
        indexX -= radX;
        radX = 0;
    }
    auto b = newBox();
    addChild(*b, index, indexX, -(raise + index->depth));
    addChild(*b, rad, radX, 0);
    b->width = std::max(radX + rad->width, indexX + index->width);
    return b;
}

bool isSingleGlyph(const NodeList &list)
{
    // A symbol that carries scripts does not count, because its box is wider and higher than the
    // letter itself.
    return list.size() == 1 && list.front()->kind == NodeKind::Symbol && !list.front()->sup &&
           !list.front()->sub;
}

BoxPtr layoutAccent(const Node &n, const Ctx &c)
{
    const qreal em = c.em();
    const qreal theta = kRule * em;
    const auto body = layoutList(n.body, c.with(c.st.cramp()));
    const bool single = isSingleGlyph(n.body);
    auto b = newBox();
    addChild(*b, body, 0, 0);
    b->width = body->width;
    // Over a leaning letter the accent moves right with the slant.
    qreal centre = (body->width - body->italic) / 2;
    // One letter is centred by its ink instead of its width, as side bearings would push the
    // accent off centre. An italic letter 8 high gets 1 more to the right.
    if (single && !body->ink.isNull()) {
        centre = body->ink.center().x();
        if (n.body.front()->face == SymbolFace::Italic)
            centre += 0.125 * body->height;
    }
    const QString &kind = n.text;
    if (kind == QLatin1String("overline")) {
        // The bar lies three thicknesses above the body, and one more thickness of blank is
        // counted on top. With em 10 the bar runs from 1.2 to 1.6 above the body and the box ends
        // at 2.
        addChild(*b, rule(body->width, body->height + 4 * theta, -(body->height + 3 * theta)), 0, 0);
        b->height = std::max(b->height, body->height + 5 * theta);
        return b;
    }
    if (kind == QLatin1String("underline")) {
        // The negative height puts the upper edge of the bar below the baseline, mirroring the
        // overline.
        addChild(*b, rule(body->width, -(body->depth + 3 * theta), body->depth + 4 * theta), 0, 0);
        b->depth = std::max(b->depth, body->depth + 5 * theta);
        return b;
    }
    if (kind == QLatin1String("vec") || kind == QLatin1String("overrightarrow")) {
        // A vec over more than one symbol is drawn like the long arrow: it spans the ink of the
        // body and is at least 0.5 em long. Over one symbol it has a fixed length and is centred.
        const bool wide = kind == QLatin1String("overrightarrow") || !single;
        const qreal inkWidth = body->ink.isNull() ? body->width : body->ink.width();
        const qreal w = wide ? std::max(0.5 * em, inkWidth) : 0.42 * em;
        const qreal x0 = wide ? (body->ink.isNull() ? 0 : body->ink.left()) : centre - w / 2;
        const qreal headHalf = 0.13 * em;
        const qreal y = -(std::max(body->height, kXHeight * em) + 0.1 * em + headHalf);
        const QPainterPath p = arrow(x0, x0 + w, y, 0.75 * theta + 0.01 * em, 0.22 * em, headHalf, true);
        // The arrow leaves the width of the box alone, so it may stick out over a narrow letter
        // without pushing the neighbours apart.
        addChild(*b, pathBox(p, 0), 0, 0);
        return b;
    }
    // The code for kinds that match none of the names below. The wide variants of hat and tilde
    // share the glyph of the narrow ones and are not stretched.
    char32_t code = 0x2C9;
    if (kind == QLatin1String("hat") || kind == QLatin1String("widehat"))
        code = 0x2C6;
    else if (kind == QLatin1String("tilde") || kind == QLatin1String("widetilde"))
        code = 0x2DC;
    else if (kind == QLatin1String("dot"))
        code = 0x2D9;
    else if (kind == QLatin1String("ddot"))
        code = 0xA8;
    auto accent = glyph(ch(code), c.bold ? MathFontId::MainBold : MathFontId::Main, em);
    // The accent glyphs already sit at the right height for a letter of x-height, so the excess
    // alone is added. With em 10 a body 7 high raises the accent by 2.69, and one 3 high leaves it
    // where it is.
    const qreal raise = body->height - std::min(body->height, kXHeight * em);
    const qreal inkCentre = accent->ink.isNull() ? accent->width / 2 : accent->ink.center().x();
    addChild(*b, accent, centre - inkCentre, -raise);
    return b;
}

BoxPtr layoutLeftRight(const Node &n, const Ctx &c)
{
    // The items are kept apart instead of being assembled at once, because the delimiters must
    // join the same list: in "(-x)" the minus becomes an Ord through the Open before it. The body
    // is measured before they are inserted.
    auto items = layoutItems(n.body, c);
    qreal h = 0;
    qreal d = 0;
    for (const Item &i : items) {
        h = std::max(h, i.box->height);
        d = std::max(d, i.box->depth);
    }
    const qreal size = delimiterSize(h, d, c);
    const qreal cover = coverOf(h, d, c);
    items.insert(items.begin(), Item{AtomClass::Open, delimiter(n.left, size, c, cover)});
    items.push_back(Item{AtomClass::Close, delimiter(n.right, size, c, cover)});
    return assemble(items, c);
}

BoxPtr layoutMatrix(const Node &n, const Ctx &c)
{
    // Cells drop from display to text style, while a matrix inside a script keeps the script size.
    const Ctx cell = c.with(Style{std::max(1, c.st.size), false});
    const qreal cellEm = cell.em();
    const bool cases = n.text == QLatin1String("cases");
    const qreal stretch = cases ? 1.2 : 1.0;
    // Struts give a row its least size, split 7 to 3 about its baseline. With em 10 that is 8.4
    // above and 3.6 below, 12 in total, or 14.4 for cases.
    const qreal strutH = 0.7 * kBaselineSkip * stretch * cellEm;
    const qreal strutD = 0.3 * kBaselineSkip * stretch * cellEm;
    size_t cols = 0;
    for (const auto &row : n.rows)
        cols = std::max(cols, row.size());
    std::vector<std::vector<BoxPtr>> boxes;
    // Rows may differ in length. There is one width for each column of the longest row, and a
    // shorter row leaves its missing cells blank.
    std::vector<qreal> colW(cols, 0);
    std::vector<qreal> rowH;
    std::vector<qreal> rowD;
    for (const auto &row : n.rows) {
        std::vector<BoxPtr> line;
        qreal h = strutH;
        qreal d = strutD;
        for (size_t k = 0; k < row.size(); ++k) {
            auto b = layoutList(row[k], cell);
            colW[k] = std::max(colW[k], b->width);
            h = std::max(h, b->height);
            d = std::max(d, b->depth);
            line.push_back(b);
        }
        boxes.push_back(std::move(line));
        rowH.push_back(h);
        rowD.push_back(d);
    }
    qreal total = 0;
    for (size_t r = 0; r < boxes.size(); ++r)
        total += rowH[r] + rowD[r];
    const qreal gap = 2 * kArrayColSep * c.em();
    auto array = newBox();
    // Starts at the upper edge, so that the array is centred on the axis: with em 10 and a total
    // of 24 it runs from y = -14.5 to y = 9.5. In the loop y moves down to the row's baseline,
    // then to its lower edge.
    qreal y = -kAxis * c.em() - total / 2;
    for (size_t r = 0; r < boxes.size(); ++r) {
        y += rowH[r];
        qreal x = 0;
        for (size_t k = 0; k < cols; ++k) {
            if (k < boxes[r].size()) {
                const auto &b = boxes[r][k];
                addChild(*array, b, cases ? x : x + (colW[k] - b->width) / 2, y);
            }
            x += colW[k] + (k + 1 < cols ? gap : 0);
        }
        array->width = std::max(array->width, x);
        y += rowD[r];
    }
    // addChild has counted the cells alone; this extends the box to the struts of the first and
    // last row, so the delimiters are sized for the whole array.
    array->height = std::max(array->height, kAxis * c.em() + total / 2);
    array->depth = std::max(array->depth, total / 2 - kAxis * c.em());
    // With both sides absent the array is returned bare. When one side is a dot, delimiter() still
    // supplies a small blank there.
    if (n.left == QLatin1String(".") && n.right == QLatin1String("."))
        return array;
    const qreal size = delimiterSize(array->height, array->depth, c);
    const qreal cover = coverOf(array->height, array->depth, c);
    auto l = delimiter(n.left, size, c, cover);
    auto r = delimiter(n.right, size, c, cover);
    auto b = newBox();
    const qreal inner = cases ? 0.0 : 0.1 * c.em();
    addChild(*b, l, 0, 0);
    addChild(*b, array, l->width + inner, 0);
    addChild(*b, r, l->width + array->width + 2 * inner, 0);
    b->width = l->width + array->width + 2 * inner + r->width;
    return b;
}

BoxPtr layoutXArrow(const Node &n, const Ctx &c)
{
    const qreal em = c.em();
    const auto above = layoutList(n.body, c.with(c.st.sup()));
    const BoxPtr below = n.second.empty() ? nullptr : layoutList(n.second, c.with(c.st.sub()));
    const qreal labels = std::max(above->width, below ? below->width : 0);
    // The arrow outreaches the wider label by half an em on both sides but is at least 1.47 em
    // long. With em 10 a label 3 wide gives 14.7 and one 8 wide gives 18.
    const qreal w = std::max(labels + 1.0 * em, 1.47 * em);
    const qreal axis = -kAxis * em;
    const qreal gap = 0.111 * em;
    auto b = newBox();
    const QPainterPath p = arrow(0.02 * em, w - 0.02 * em, axis, kRule * em, 0.3 * em, 0.2 * em,
                                 n.text == QLatin1String("right"));
    addChild(*b, pathBox(p, w), 0, 0);
    // The shift includes the label's depth, so its lower edge, not its baseline, keeps the gap
    // above the arrow's axis.
    addChild(*b, above, (w - above->width) / 2, axis - gap - above->depth);
    if (below)
        addChild(*b, below, (w - below->width) / 2, axis + gap + 0.1 * em + below->height);
    b->width = w;
    return b;
}

BoxPtr layoutBigOp(const Node &n, const Ctx &c)
{
    const MathFontId f = c.st.display() ? MathFontId::Size2 : MathFontId::Size1;
    auto g = glyph(n.text, f, c.em());
    // glyph() sets an italic correction for the italic faces alone, so the overhang of an integral
    // sign must be worked out here. It is set after centring because centreOnAxis copies the
    // glyph's own value.
    const qreal italic = std::max<qreal>(0, g->ink.right() - g->width);
    auto b = centreOnAxis(g, c);
    b->italic = italic;
    b->width = g->width + italic;
    return b;
}

// Needs at least one script: without a superscript the subscript is used unchecked. layoutAtom
// calls it under that condition.
BoxPtr layoutScripts(const BoxPtr &nucleus, bool isChar, const Node &n, const Ctx &c)
{
    const qreal em = c.em();
    const qreal xh = kXHeight * em;
    const qreal theta = kRule * em;
    const Ctx supCtx = c.with(c.st.sup());
    const Ctx subCtx = c.with(c.st.sub());
    const BoxPtr sup = n.sup ? layoutList(*n.sup, supCtx) : nullptr;
    const BoxPtr sub = n.sub ? layoutList(*n.sub, subCtx) : nullptr;
    qreal up = 0;
    qreal down = 0;
    // A single character starts from zero shifts, so the font minimums below decide. A larger box
    // hangs its scripts from its own edges: with em 10 in text style and height 12, up starts at
    // 12 - 2.702 = 9.298.
    if (!isChar) {
        up = nucleus->height - kSupDrop * supCtx.em();
        down = nucleus->depth + kSubDrop * subCtx.em();
    }
    if (!sup) {
        down = std::max({down, kSub1 * em, sub->height - 0.8 * xh});
    } else {
        const qreal p = c.st.display() ? kSup1 : (c.st.cramped ? kSup3 : kSup2);
        up = std::max({up, p * em, sup->depth + 0.25 * xh});
        if (sub) {
            down = std::max(down, kSub2 * em);
            // The scripts must stay four rule widths apart. With em 10, up 3.63, down 2.47,
            // superscript depth 1 and subscript height 5 the gap is 0.1, so down becomes 3.97. The
            // superscript's lower edge is then 0.818 too low, and moving both up by that gives
            // 4.448 and 3.152 with the gap kept at 1.6.
            if ((up - sup->depth) - (sub->height - down) < 4 * theta) {
                down = 4 * theta - up + sup->depth + sub->height;
                const qreal psi = 0.8 * xh - (up - sup->depth);
                if (psi > 0) {
                    up += psi;
                    down -= psi;
                }
            }
        }
    }
    auto b = newBox();
    addChild(*b, nucleus, 0, 0);
    qreal right = nucleus->width;
    if (sup) {
        addChild(*b, sup, nucleus->width, -up);
        right = std::max(right, nucleus->width + sup->width);
    }
    if (sub) {
        // The nucleus width includes the italic correction; taking it off places the subscript
        // under the overhang, while the superscript starts after it.
        const qreal x = nucleus->width - nucleus->italic;
        addChild(*b, sub, x, down);
        right = std::max(right, x + sub->width);
    }
    b->width = right + kScriptSpace * em;
    return b;
}

BoxPtr layoutLimits(const BoxPtr &nucleus, const Node &n, const Ctx &c)
{
    const qreal em = c.em();
    const BoxPtr sup = n.sup ? layoutList(*n.sup, c.with(c.st.sup())) : nullptr;
    const BoxPtr sub = n.sub ? layoutList(*n.sub, c.with(c.st.sub())) : nullptr;
    const qreal delta = nucleus->italic;
    // The limits are centred on the operator without its overhang. The upper one then moves right
    // by half of delta and the lower one left by half, following the slant.
    const qreal opWidth = nucleus->width - delta;
    const qreal w = std::max({opWidth, sup ? sup->width : 0, sub ? sub->width : 0});
    struct Placed {
        BoxPtr box;
        qreal x;
        qreal y;
    };
    std::vector<Placed> parts{{nucleus, (w - opWidth) / 2, 0}};
    if (sup) {
        // The gap is measured to the lower edge of the limit. With em 10 a limit of depth 0 gets
        // 2, which keeps its baseline 0.2 em away, and one of depth 1.5 gets the minimum of 1.11.
        const qreal gap = std::max(kBigOpSpacing1 * em, kBigOpSpacing3 * em - sup->depth);
        parts.push_back({sup, (w - sup->width) / 2 + delta / 2, -(nucleus->height + gap + sup->depth)});
    }
    if (sub) {
        const qreal gap = std::max(kBigOpSpacing2 * em, kBigOpSpacing4 * em - sub->height);
        parts.push_back({sub, (w - sub->width) / 2 - delta / 2, nucleus->depth + gap + sub->height});
    }
    // A wide lower limit can start left of zero after its shift: if it is the widest part and
    // delta is 4, its x is -2, and everything moves right by 2 so that the box starts at its
    // origin.
    qreal minX = 0;
    for (const auto &p : parts)
        minX = std::min(minX, p.x);
    auto b = newBox();
    qreal right = 0;
    for (const auto &p : parts) {
        addChild(*b, p.box, p.x - minX, p.y);
        right = std::max(right, p.x - minX + p.box->width);
    }
    b->width = right;
    // Blank space outside the limits, added after the children are placed because addChild takes
    // maxima and would absorb it.
    if (sup)
        b->height += kBigOpSpacing5 * em;
    if (sub)
        b->depth += kBigOpSpacing5 * em;
    return b;
}

Item layoutAtom(const Node &n, const Ctx &outer)
{
    Ctx c = outer;
    // A forced style applies to the atom and its scripts, not to its neighbours, as c is a copy.
    // Being cramped carries over from outside.
    if (n.forcedStyle >= 0)
        c.st = Style{n.forcedStyle, outer.st.cramped};
    // Spaces return before the switch, so nucleus is set by the time the colour and the scripts
    // are handled.
    if (n.kind == NodeKind::Space)
        return {AtomClass::Ord, kern(n.width * c.em()), true};

    const qreal em = c.em();
    bool isChar = false;
    BoxPtr nucleus;
    switch (n.kind) {
    case NodeKind::Symbol:
        nucleus = layoutSymbol(n, c);
        isChar = true;
        break;
    case NodeKind::Group:
        nucleus = layoutList(n.body, c);
        // A group around one symbol takes scripts like the bare symbol. The list box does not
        // carry the italic correction, so it is copied from the child for layoutScripts to use.
        isChar = isSingleGlyph(n.body);
        if (isChar && !nucleus->children.empty())
            nucleus->italic = nucleus->children.front().box->italic;
        break;
    case NodeKind::Frac:
        nucleus = layoutFrac(n, c);
        break;
    case NodeKind::Sqrt:
        nucleus = layoutSqrt(n, c);
        break;
    case NodeKind::Accent:
        nucleus = layoutAccent(n, c);
        break;
    case NodeKind::LeftRight:
        nucleus = layoutLeftRight(n, c);
        break;
    case NodeKind::BigOp:
        nucleus = layoutBigOp(n, c);
        break;
    case NodeKind::OpName:
        nucleus = glyph(n.text, textFont(n.bold || c.bold, c.italic), em);
        break;
    case NodeKind::Matrix:
        nucleus = layoutMatrix(n, c);
        break;
    case NodeKind::XArrow:
        nucleus = layoutXArrow(n, c);
        break;
    case NodeKind::Text: {
        MathFontId f = textFont(n.bold || c.bold, c.italic || n.face == SymbolFace::Italic);
        nucleus = glyph(n.text, f, em);
        break;
    }
    case NodeKind::Rule:
        // raise lifts the lower edge: height 0.4 and raise 0.2 give a bar from 0.2 em to 0.6 em
        // above the baseline.
        nucleus = rule(n.width * em, (n.height + n.raise) * em, -n.raise * em);
        break;
    case NodeKind::Space:
        break;
    }
    // Must come before the scripts are attached: the colour belongs to the nucleus box, and the
    // scripts, as its siblings, keep the colour from outside.
    if (n.color)
        nucleus->color = n.color;
    if (n.sup || n.sub) {
        const bool isOperator = n.kind == NodeKind::BigOp || n.kind == NodeKind::OpName;
        // An explicit choice overrides the default of limits in display style, and applies to
        // operators alone; other atoms get side scripts.
        const bool limits = isOperator && n.forcedLimits.value_or(n.limitsInDisplay && c.st.display());
        nucleus = limits ? layoutLimits(nucleus, n, c) : layoutScripts(nucleus, isChar, n, c);
    }
    return {n.cls, nucleus};
}

std::vector<Item> layoutItems(const NodeList &list, const Ctx &c)
{
    std::vector<Item> items;
    items.reserve(list.size());
    for (const auto &n : list)
        items.push_back(layoutAtom(*n, c));
    return items;
}

} // namespace

BoxPtr layoutFormula(const NodeList &nodes, bool display, qreal pixelSize, bool bold, bool italic)
{
    // The outermost style is not cramped, and pixelSize becomes the base that the sizes of the
    // nested styles are derived from.
    const Ctx c{Style{display ? 0 : 1, false}, pixelSize, bold, italic};
    return layoutList(nodes, c);
}

// origin is the left end of the box's baseline, not its upper corner. A box with its own colour
// passes it down to its children until one of them sets another.
void paintBox(QPainter &painter, const Box &box, const QPointF &origin, const QColor &color)
{
    const QColor colour = box.color.value_or(color);
    switch (box.kind) {
    case Box::Kind::Glyph:
        // Scale, font and pen are changed for this glyph, and restoring them keeps them from
        // affecting the boxes painted next.
        painter.save();
        // The move comes before the scaling, so origin stays in the painter's units and the glyph
        // is scaled about its own baseline point.
        painter.translate(origin);
        painter.scale(box.scale, box.scale);
        painter.setFont(mathFont(box.font));
        painter.setPen(colour);
        painter.drawText(QPointF(0, 0), box.text);
        painter.restore();
        break;
    case Box::Kind::Rule:
        painter.fillRect(QRectF(origin.x(), origin.y() - box.height, box.width, box.height + box.depth),
                         colour);
        break;
    case Box::Kind::Path:
        painter.fillPath(box.path.translated(origin), colour);
        break;
    case Box::Kind::List:
        for (const auto &child : box.children)
            paintBox(painter, *child.box, origin + QPointF(child.x, child.y), colour);
        break;
    }
}

} // namespace mathrender::detail
