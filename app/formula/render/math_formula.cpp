/*
 * Connects parsing, box layout and painting behind MathFormula and MathLayout. parse keeps the
 * node tree and any error; layout turns a valid tree into boxes, measures what they cover and
 * stores the result in a process-wide cache; the returned MathLayout shares those boxes and paints
 * them. Colour stays outside the cache and is applied only when painting.
 */
#include "formula/render/math_formula.h"

#include "formula/render/math_box.h"

#include <QHash>
#include <QPainter>

#include <tuple>

namespace mathrender {

namespace {

// Walks the box tree; 0 means that no visible glyph was found and never replaces a real size. A
// glyph without ink, such as a space, does not count. A scale of 0.16 gives 16 pixels.
qreal smallestGlyph(const detail::Box &box)
{
    if (box.kind == detail::Box::Kind::Glyph)
        return box.ink.isNull() ? 0 : box.scale * detail::kRefPixelSize;
    qreal smallest = 0;
    for (const auto &child : box.children) {
        const qreal s = smallestGlyph(*child.box);
        if (s > 0 && (smallest == 0 || s < smallest))
            smallest = s;
    }
    return smallest;
}

// Equality and qHash have to cover the same fields. An option that changes the boxes belongs in
// both, or layouts that differ would share an entry.
struct CacheKey {
    QString latex;
    qreal size;
    bool display;
    bool bold;
    bool italic;
    bool operator==(const CacheKey &o) const
    {
        return std::tie(latex, size, display, bold, italic) ==
               std::tie(o.latex, o.size, o.display, o.bold, o.italic);
    }
};

size_t qHash(const CacheKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.latex, k.size, k.display, k.bold, k.italic);
}

// Bounds and smallest glyph are stored too, so a hit does not have to walk the boxes again.
struct Cached {
    std::shared_ptr<const detail::Box> box;
    QRectF bounds;
    qreal smallest = 0;
};

// GUI thread only, like the glyph caches; emptied when full, which keeps it bounded.
QHash<CacheKey, Cached> &layoutCache()
{
    static QHash<CacheKey, Cached> cache;
    return cache;
}

} // namespace

// A box without any width or height counts as empty too.
bool MathLayout::isEmpty() const
{
    return !m_box || m_bounds.isEmpty();
}

qreal MathLayout::width() const
{
    return m_box ? m_bounds.width() : 0;
}

// y grows down, so a top edge of -12 is an ascent of 12.
qreal MathLayout::ascent() const
{
    return m_box ? -m_bounds.top() : 0;
}

qreal MathLayout::descent() const
{
    return m_box ? m_bounds.bottom() : 0;
}

void MathLayout::paint(QPainter *painter, const QPointF &topLeft) const
{
    // Moves from the corner to the baseline: bounds starting at (-2, -12) and painted at (10, 10)
    // put the origin at (12, 22).
    paintAtBaseline(painter, topLeft - m_bounds.topLeft());
}

void MathLayout::paintAtBaseline(QPainter *painter, const QPointF &origin) const
{
    if (!m_box || !painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    detail::paintBox(*painter, *m_box, origin, m_color);
    painter->restore();
}

// The default formula is valid, so layout will dereference its nodes; hence an empty list instead
// of null.
MathFormula::MathFormula() : m_nodes(std::make_shared<const std::vector<std::unique_ptr<detail::Node>>>())
{
}

MathFormula MathFormula::parse(const QString &latex)
{
    MathFormula f;
    f.m_latex = latex;
    detail::ParseOutcome outcome = detail::parseLatex(latex);
    f.m_error = outcome.error;
    f.m_errorPosition = outcome.errorPosition;
    // Copies of a formula share this tree, as its unique_ptr nodes cannot be copied.
    f.m_nodes = std::make_shared<const detail::NodeList>(std::move(outcome.nodes));
    return f;
}

MathLayout MathFormula::layout(const MathOptions &options) const
{
    MathLayout out;
    if (!isValid())
        return out;
    out.m_color = options.color;
    // Clamped before the key is built, so sizes 1000 and 2000 share one entry.
    const qreal size = qBound<qreal>(1, options.fontSize, 1000);
    const CacheKey key{m_latex, size, options.style == MathStyle::Display, options.bold, options.italic};
    auto &cache = layoutCache();
    if (const auto found = cache.constFind(key); found != cache.cend()) {
        out.m_box = found->box;
        out.m_bounds = found->bounds;
        out.m_smallestGlyph = found->smallest;
        return out;
    }
    detail::ensureMathFonts();
    auto box = detail::layoutFormula(*m_nodes, key.display, size, options.bold, options.italic);
    // The box spans its width from the origin; ink may lean further (italic letters, integrals).
    QRectF bounds(0, -box->height, box->width, box->height + box->depth);
    if (!box->ink.isNull())
        bounds = bounds.united(box->ink);
    out.m_bounds = bounds;
    // Needs the box, so it has to run before the move below empties the pointer.
    out.m_smallestGlyph = smallestGlyph(*box);
    out.m_box = std::move(box);
    // Checked before inserting, so the cache never exceeds its capacity. Layouts already handed
    // out keep their boxes through their own shared_ptr.
    if (cache.size() >= kLayoutCacheCapacity)
        cache.clear();
    cache.insert(key, Cached{out.m_box, out.m_bounds, out.m_smallestGlyph});
    return out;
}

int MathFormula::layoutCacheSize()
{
    return int(layoutCache().size());
}

void MathFormula::clearLayoutCache()
{
    layoutCache().clear();
}

} // namespace mathrender
