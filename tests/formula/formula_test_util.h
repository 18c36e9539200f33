/*
 * Shared helpers for formula tests: they build small trees by hand, expand a shorthand for caret
 * text, and turn a tree back into a string that a test can compare. Ownership moves upward while
 * building, from nodes into rows and from rows into templates, whereas describing a tree only
 * reads it.
 */
#pragma once

#include "formula/math_node.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace formula_test {

const QString kCaretMark = QStringLiteral("\\textcolor{CC2233}{\\rule{0.06em}{0.9em}}");
const QString kCaretSquare = QStringLiteral("\\textcolor{6C63FF}{\\square}");

// Expected caret texts are written with "‸" for the caret bar and "▢" for the highlighted slot.
inline QString caretText(QString shorthand)
{
    // Neither replacement contains "‸" or "▢", so the order of the two calls does not matter.
    return shorthand.replace(QStringLiteral("‸"), kCaretMark).replace(QStringLiteral("▢"), kCaretSquare);
}

using NodePtr = std::unique_ptr<MathNode>;
using RowPtr = std::unique_ptr<MathRow>;

inline NodePtr atom(const char *token)
{
    return std::make_unique<AtomNode>(QString::fromUtf8(token));
}

template <typename... Nodes> RowPtr row(Nodes... nodes)
{
    // The nodes are moved in one by one, left to right; an initializer list would have to copy the
    // unique_ptrs, which they forbid.
    auto r = std::make_unique<MathRow>();
    (r->append(std::move(nodes)), ...);
    return r;
}

template <typename... Rows> NodePtr tmpl(const char *kind, MathAttrs attrs, Rows... slotRowsIn)
{
    std::vector<RowPtr> list;
    (list.push_back(std::move(slotRowsIn)), ...);
    return std::make_unique<TemplateNode>(QString::fromLatin1(kind), std::move(list), std::move(attrs));
}

// A compact, readable picture of a tree: atoms quoted, templates as kind[attrs](slot | slot).
inline QString describe(const MathRow &r);

inline QString describe(const MathNode &node)
{
    if (const AtomNode *a = node.asAtom())
        return u'\'' + a->token + u'\'';
    const TemplateNode &t = *node.asTemplate();
    QString text = t.kind;
    if (!t.attrs.isEmpty()) {
        QStringList pairs;
        for (auto it = t.attrs.begin(); it != t.attrs.end(); ++it)
            pairs << it.key() + u'=' + it.value();
        text += u'[' + pairs.join(u',') + u']';
    }
    QStringList slotTexts;
    // An empty slot still adds an empty string, so its place stays visible: a fraction with
    // nothing above 2 reads frac( | '2').
    for (const auto &slot : t.slotRows)
        slotTexts << describe(*slot);
    return text + u'(' + slotTexts.join(QStringLiteral(" | ")) + u')';
}

inline QString describe(const MathRow &r)
{
    QStringList parts;
    for (const auto &node : r.nodes)
        parts << describe(*node);
    return parts.join(u' ');
}

using TreeBuilder = std::function<RowPtr()>;

} // namespace formula_test

Q_DECLARE_METATYPE(formula_test::TreeBuilder)
