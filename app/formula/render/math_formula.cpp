#include "formula/render/math_formula.h"

#include "formula/render/math_box.h"

#include <QPainter>

namespace mathrender {

bool MathLayout::isEmpty() const
{
    return !m_box || m_bounds.isEmpty();
}

qreal MathLayout::width() const
{
    return m_box ? m_bounds.width() : 0;
}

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
    f.m_nodes = std::make_shared<const detail::NodeList>(std::move(outcome.nodes));
    return f;
}

MathLayout MathFormula::layout(const MathOptions &options) const
{
    MathLayout out;
    if (!isValid())
        return out;
    detail::ensureMathFonts();
    const qreal size = qBound<qreal>(1, options.fontSize, 1000);
    auto box = detail::layoutFormula(*m_nodes, options.style == MathStyle::Display, size, options.bold);
    // The box spans its width from the origin; ink may lean further (italic letters, integrals).
    QRectF bounds(0, -box->height, box->width, box->height + box->depth);
    if (!box->ink.isNull())
        bounds = bounds.united(box->ink);
    out.m_bounds = bounds;
    out.m_box = std::move(box);
    out.m_color = options.color;
    return out;
}

} // namespace mathrender
