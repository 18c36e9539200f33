/*
 * Edits one formula tree through a caret, which is a row pointer plus an index from 0 to that
 * row's size. The moves change nothing but the caret, while the edits run inside guarded(), which
 * copies the tree first and puts the copy back when the LaTeX came out too long. Depth is tested
 * before an edit, through fitsAtCaret(). The caret row must belong to the tree under m_rootRow, so
 * code that takes that row out also sets the caret anew.
 */
#include "formula/math_controller.h"

#include "formula/latex_parser.h"

#include <algorithm>

namespace {

bool isMatrix(const TemplateNode *node)
{
    return node && node->kind == QLatin1String("matrix");
}

bool isOneColumn(const TemplateNode &node)
{
    return node.attrs.value(QStringLiteral("cols")) == QLatin1String("1");
}

} // namespace

MathController::MathController(const QString &initialLatex)
{
    const QString trimmed = initialLatex.trimmed();
    if (trimmed.isEmpty()) {
        m_rootRow = std::make_unique<MathRow>();
    } else {
        try {
            m_rootRow = MathParser(initialLatex).parseRow();
        } catch (const MathParseError &) {
            // The formula survives as one opaque piece of LaTeX.
            m_rootRow = std::make_unique<MathRow>();
            m_rootRow->append(std::make_unique<AtomNode>(trimmed));
        }
    }
    m_caretRow = m_rootRow.get();
    m_caretIndex = m_rootRow->size();
    // A lone one-column matrix is the shape newLine() builds, so the caret starts at the end of
    // its last line instead of behind the matrix.
    if (m_rootRow->size() == 1) {
        TemplateNode *only = m_rootRow->at(0)->asTemplate();
        if (isMatrix(only) && isOneColumn(*only) && only->slotCount() > 0)
            placeCaretAtEnd(*only->slot(only->slotCount() - 1));
    }
}

QString MathController::latex() const
{
    return rowToLatexClean(*m_rootRow);
}

QString MathController::latexWithCaret() const
{
    return MathRow::rowLatex(*m_rootRow, m_caretRow, m_caretIndex);
}

void MathController::insertAtom(const QString &token)
{
    guarded([&] {
        m_caretRow->insert(m_caretIndex, std::make_unique<AtomNode>(token));
        ++m_caretIndex;
    });
}

void MathController::insertTemplate(std::unique_ptr<TemplateNode> node, int slot)
{
    // A template with empty slots has height 1, so it fits with the caret 31 rows deep (31 + 1 =
    // 32) and is refused at 32.
    if (!node || !fitsAtCaret(nodeHeight(*node)))
        return;
    guarded([&] {
        TemplateNode *inserted = node.get();
        m_caretRow->insert(m_caretIndex, std::move(node));
        if (slot >= 0 && inserted->slotCount() > 0) {
            m_caretRow = inserted->slot(std::clamp(slot, 0, inserted->slotCount() - 1));
            m_caretIndex = 0;
        } else {
            ++m_caretIndex;
        }
    });
}

void MathController::insertLatex(const QString &latex)
{
    std::unique_ptr<MathRow> read;
    try {
        read = MathParser(latex).parseRow();
    } catch (const MathParseError &) {
        insertAtom(latex);
        return;
    }
    // The row that was read is dropped and its nodes go straight into the caret row, so its own
    // level is taken off: plain atoms have height 1 and need 0 more rows.
    if (!fitsAtCaret(rowHeight(*read) - 1))
        return;
    guarded([&] {
        for (auto &node : read->nodes) {
            m_caretRow->insert(m_caretIndex, std::move(node));
            ++m_caretIndex;
        }
        read->nodes.clear();
    });
}

// Walks in reading order: into a template's first slot, over an atom, from the end of a slot to
// the start of the next, and from the last slot to the place behind its template. At the end of
// the root row nothing happens.
void MathController::moveRight()
{
    MathRow &row = *m_caretRow;
    if (m_caretIndex < row.size()) {
        TemplateNode *next = row.at(m_caretIndex)->asTemplate();
        if (next && next->slotCount() > 0) {
            m_caretRow = next->slot(0);
            m_caretIndex = 0;
        } else {
            ++m_caretIndex;
        }
        return;
    }
    TemplateNode *owner = row.parentTemplate;
    if (!owner)
        return;
    if (row.slotIndex < owner->slotCount() - 1) {
        m_caretRow = owner->slot(row.slotIndex + 1);
        m_caretIndex = 0;
        return;
    }
    MathRow *parent = owner->parentRow;
    const int index = parent ? parent->indexOf(owner) : -1;
    if (index < 0)
        return;
    m_caretRow = parent;
    m_caretIndex = index + 1;
}

void MathController::moveLeft()
{
    MathRow &row = *m_caretRow;
    if (m_caretIndex > 0) {
        TemplateNode *previous = row.at(m_caretIndex - 1)->asTemplate();
        if (previous && previous->slotCount() > 0)
            placeCaretAtEnd(*previous->slot(previous->slotCount() - 1));
        else
            --m_caretIndex;
        return;
    }
    TemplateNode *owner = row.parentTemplate;
    if (!owner)
        return;
    if (row.slotIndex > 0) {
        placeCaretAtEnd(*owner->slot(row.slotIndex - 1));
        return;
    }
    MathRow *parent = owner->parentRow;
    const int index = parent ? parent->indexOf(owner) : -1;
    if (index < 0)
        return;
    m_caretRow = parent;
    m_caretIndex = index;
}

void MathController::backspace()
{
    MathRow &row = *m_caretRow;
    if (m_caretIndex == 0) {
        TemplateNode *owner = row.parentTemplate;
        MathRow *parent = owner ? owner->parentRow : nullptr;
        const int index = parent ? parent->indexOf(owner) : -1;
        if (index >= 0) {
            m_caretRow = parent;
            m_caretIndex = index;
        }
        return;
    }
    TemplateNode *previous = row.at(m_caretIndex - 1)->asTemplate();
    if (!previous || templateFullyEmpty(*previous)) {
        guarded([&] {
            row.removeAt(m_caretIndex - 1);
            --m_caretIndex;
        });
        return;
    }
    // A filled template is entered, not deleted, so its content does not go in one keystroke. A
    // last slot exists here, since a template without slots counts as fully empty and was handled
    // above.
    placeCaretAtEnd(*previous->slot(previous->slotCount() - 1));
}

// Clears away empty structure: a fully empty template right of the caret, else one left of it,
// else the structure around the caret when its slot is empty. Atoms and filled templates beside
// the caret stay.
void MathController::del()
{
    MathRow &row = *m_caretRow;
    if (m_caretIndex < row.size()) {
        TemplateNode *next = row.at(m_caretIndex)->asTemplate();
        if (next && templateFullyEmpty(*next)) {
            guarded([&] { row.removeAt(m_caretIndex); });
            return;
        }
    }
    if (m_caretIndex > 0) {
        TemplateNode *previous = row.at(m_caretIndex - 1)->asTemplate();
        if (previous && templateFullyEmpty(*previous)) {
            guarded([&] {
                row.removeAt(m_caretIndex - 1);
                --m_caretIndex;
            });
            return;
        }
    }
    TemplateNode *owner = row.parentTemplate;
    if (!row.isEmpty() || !owner)
        return;
    if (isMatrix(owner)) {
        if (isOneColumn(*owner)) {
            if (owner->slotCount() >= 2) {
                guarded([&] { removeMatrixLine(*owner); });
                return;
            }
        } else {
            const int cols = owner->attrs.value(QStringLiteral("cols"), QStringLiteral("2")).toInt();
            if (cols > 1) {
                guarded([&] { removeMatrixRow(*owner, cols); });
                return;
            }
        }
    }
    // The other slots' content survives: with x above an empty denominator, the fraction goes and
    // x moves to the row around it.
    guarded([&] { dissolve(*owner); });
}

void MathController::newLine()
{
    MathRow &row = *m_caretRow;
    if (TemplateNode *wrapper = multilineWrapper()) {
        // With the caret at 1 in a, b, c, the line keeps a and a new slot after it gets b, c. The
        // reference row stays valid while slotRows grows, because the vector moves the owning
        // pointers, not the rows.
        guarded([&] {
            auto rest = std::make_unique<MathRow>();
            while (row.size() > m_caretIndex)
                rest->append(row.removeAt(m_caretIndex));
            MathRow *line = rest.get();
            wrapper->slotRows.insert(wrapper->slotRows.begin() + row.slotIndex + 1, std::move(rest));
            wrapper->renumberSlots();
            // The writer reads the number of lines from this attribute; a stale, smaller value
            // would leave the last line out of the LaTeX.
            wrapper->attrs[QStringLiteral("rows")] = QString::number(wrapper->slotCount());
            m_caretRow = line;
            m_caretIndex = 0;
        });
        return;
    }
    // Inside any other slot a line break has no place; nothing of the formula is touched.
    if (&row != m_rootRow.get() || !fitsAtCaret(rowHeight(row)))
        return;
    // Both halves of the root row become lines of a one-column matrix, which is then the root
    // row's single node. multilineWrapper() recognises that shape on the next call.
    guarded([&] {
        auto before = std::make_unique<MathRow>();
        auto after = std::make_unique<MathRow>();
        for (int i = 0; i < row.size(); ++i)
            (i < m_caretIndex ? before : after)->append(std::move(row.nodes[size_t(i)]));
        row.nodes.clear();
        std::vector<std::unique_ptr<MathRow>> lines;
        lines.push_back(std::move(before));
        lines.push_back(std::move(after));
        auto wrapper =
            std::make_unique<TemplateNode>(QStringLiteral("matrix"), std::move(lines),
                                           MathAttrs{{QStringLiteral("env"), QStringLiteral("cases")},
                                                     {QStringLiteral("rows"), QStringLiteral("2")},
                                                     {QStringLiteral("cols"), QStringLiteral("1")}});
        m_caretRow = wrapper->slot(1);
        m_caretIndex = 0;
        row.append(std::move(wrapper));
    });
}

bool MathController::templateFullyEmpty(const TemplateNode &node)
{
    return std::all_of(node.slotRows.begin(), node.slotRows.end(),
                       [](const auto &slot) { return slot->isEmpty(); });
}

TemplateNode *MathController::multilineWrapper() const
{
    TemplateNode *owner = m_caretRow->parentTemplate;
    if (!isMatrix(owner) || !isOneColumn(*owner) || m_rootRow->size() != 1)
        return nullptr;
    return m_rootRow->at(0) == owner ? owner : nullptr;
}

int MathController::caretDepth() const
{
    int depth = 1;
    for (const MathRow *row = m_caretRow; row->parentTemplate && row->parentTemplate->parentRow;
         row = row->parentTemplate->parentRow)
        ++depth;
    return depth;
}

bool MathController::fitsAtCaret(int height) const
{
    return caretDepth() + height <= kMaxFormulaDepth;
}

// Records the caret as positions instead of pointers, because a cloned tree has the same shape but
// other addresses. In the second slot of the root row's third node, steps is the single pair (2,
// 1).
MathController::CaretPath MathController::caretPath() const
{
    CaretPath path;
    path.index = m_caretIndex;
    for (const MathRow *row = m_caretRow; row->parentTemplate;) {
        const TemplateNode *owner = row->parentTemplate;
        const MathRow *parent = owner->parentRow;
        path.steps.emplace_back(parent->indexOf(owner), row->slotIndex);
        row = parent;
    }
    std::reverse(path.steps.begin(), path.steps.end());
    return path;
}

// The path must come from a tree shaped like root, as its steps are followed without checks.
// Replacing m_rootRow destroys the edited tree, so the caret has to be set again here.
void MathController::restore(std::unique_ptr<MathRow> root, const CaretPath &path)
{
    m_rootRow = std::move(root);
    MathRow *row = m_rootRow.get();
    for (const auto &[node, slot] : path.steps)
        row = row->at(node)->asTemplate()->slot(slot);
    m_caretRow = row;
    m_caretIndex = path.index;
}

// The copy and the path are taken before the edit, which may then change tree and caret freely.
// After a restore, references into the edited tree are dead, so callers must not use them.
template <typename Edit> void MathController::guarded(Edit edit)
{
    const qsizetype before = latex().size();
    std::unique_ptr<MathRow> saved = cloneRow(*m_rootRow);
    const CaretPath path = caretPath();
    edit();
    const qsizetype after = latex().size();
    // A formula already over the bound can still be shortened: 9000 to 8990 characters stands,
    // 9000 to 9001 is undone. Exactly 8192 stands.
    if (after > kMaxFormulaLength && after > before)
        restore(std::move(saved), path);
}

void MathController::removeMatrixLine(TemplateNode &matrix)
{
    const int removed = m_caretRow->slotIndex;
    // Holding the line until the function returns keeps the caret's row alive until the caret has
    // moved. del() calls this with at least two lines, so one remains.
    std::unique_ptr<MathRow> line = std::move(matrix.slotRows[size_t(removed)]);
    matrix.slotRows.erase(matrix.slotRows.begin() + removed);
    matrix.renumberSlots();
    matrix.attrs[QStringLiteral("rows")] = QString::number(matrix.slotCount());
    placeCaretAtEnd(*matrix.slot(std::max(removed - 1, 0)));
}

// An empty cell of a wider matrix: its row goes when all of that row's cells are empty, so the
// matrix keeps rows x cols slots; the last row standing dissolves with the matrix.
void MathController::removeMatrixRow(TemplateNode &matrix, int cols)
{
    const int rows = matrix.attrs.value(QStringLiteral("rows"), QStringLiteral("2")).toInt();
    // The index arithmetic below needs a full grid. The product is taken in 64 bits so that large
    // attribute values cannot overflow it.
    if (rows < 1 || qint64(rows) * cols != matrix.slotCount())
        return;
    // First cell of the caret's matrix row: with 3 columns, slot 4 gives 4 / 3 * 3 = 3, so cells 3
    // to 5 are tested.
    const int first = m_caretRow->slotIndex / cols * cols;
    for (int k = first; k < first + cols; ++k) {
        if (!matrix.slot(k)->isEmpty())
            return;
    }
    if (rows == 1) {
        dissolve(matrix);
        return;
    }
    std::vector<std::unique_ptr<MathRow>> dropped;
    for (int k = first; k < first + cols; ++k)
        dropped.push_back(std::move(matrix.slotRows[size_t(k)]));
    matrix.slotRows.erase(matrix.slotRows.begin() + first, matrix.slotRows.begin() + first + cols);
    matrix.renumberSlots();
    matrix.attrs[QStringLiteral("rows")] = QString::number(rows - 1);
    placeCaretAtEnd(*matrix.slot(first > 0 ? first - 1 : 0));
}

// Puts the content of the slots, in slot order, in the template's place and the caret behind it. A
// template at index 1 whose slots hold a, b and nothing leaves a, b at 1 and 2 and the caret at 3.
void MathController::dissolve(TemplateNode &node)
{
    MathRow *parent = node.parentRow;
    const int index = parent ? parent->indexOf(&node) : -1;
    if (index < 0)
        return;
    std::vector<std::unique_ptr<MathNode>> content;
    for (auto &slot : node.slotRows) {
        for (auto &child : slot->nodes)
            content.push_back(std::move(child));
        slot->nodes.clear();
    }
    // The children were taken out first, or they would go with the template. The local owner keeps
    // node and its slot rows alive while the caret still points into them.
    std::unique_ptr<MathNode> owner = parent->removeAt(index);
    int at = index;
    for (auto &child : content)
        parent->insert(at++, std::move(child));
    m_caretRow = parent;
    m_caretIndex = at;
}

void MathController::placeCaretAtEnd(MathRow &row)
{
    m_caretRow = &row;
    m_caretIndex = row.size();
}
