/*
 * Writes a formula tree as LaTeX, keeps its links in order, and measures and copies it. Writer's
 * row() and templ() call each other down the tree and append to one buffer; row() also adds what
 * keeps neighbouring nodes apart when the text is read again. Rows own nodes and templates own
 * slot rows, while the links upwards are plain pointers set by insert(), renumberSlots() and the
 * constructors. Nodes and slots must not be null.
 */
#include "formula/math_node.h"

#include <algorithm>

namespace {

const QString kSquare = QStringLiteral("\\square");
// Takes the place of the plain square when the caret is in an empty row; between nodes kCaretMark
// is inserted instead.
const QString kCaretSquare = QStringLiteral("\\textcolor{6C63FF}{\\square}");
const QString kCaretMark = QStringLiteral("\\textcolor{CC2233}{\\rule{0.06em}{0.9em}}");

// These two kinds begin with "^" or "_" and so attach to whatever was written before them. The
// "pc" kind does not count, as it writes an empty base of its own.
bool isScript(const MathNode *node)
{
    const TemplateNode *t = node->asTemplate();
    return t && (t->kind == QLatin1String("sup") || t->kind == QLatin1String("sub"));
}

bool isPrime(const MathNode *node)
{
    const AtomNode *a = node->asAtom();
    return a && a->token.startsWith(u'\'');
}

// "\lfloor" but not "\{" or "(".
bool isControlWord(const QString &token)
{
    if (token.size() < 2 || token[0] != u'\\')
        return false;
    return std::all_of(token.begin() + 1, token.end(), isLatexLetter);
}

// Whether text[from..] ends in a control word: letters after an odd run of backslashes, so that
// "\\sin" (a line break, then sin) does not count.
bool endsWithControlWord(const QString &text, qsizetype from)
{
    qsizetype i = text.size();
    while (i > from && isLatexLetter(text[i - 1]))
        --i;
    if (i == text.size())
        return false;
    int backslashes = 0;
    while (i > from && text[i - 1] == u'\\') {
        --i;
        ++backslashes;
    }
    return backslashes % 2 == 1;
}

int attrInt(const MathAttrs &attrs, const QString &key)
{
    return attrs.value(key, QStringLiteral("2")).toInt();
}

// One pass over the tree into one buffer.
class Writer {
public:
    Writer(const MathRow *caretRow, int caretIndex) : m_caretRow(caretRow), m_caretIndex(caretIndex) {}

    void row(const MathRow &row, int depth)
    {
        const bool caretHere = &row == m_caretRow;
        // Rows nested past the bound are never built by the parser or the controller; a tree
        // assembled by hand is cut there rather than recursing without end.
        if (row.isEmpty() || depth > kMaxFormulaDepth) {
            m_out += caretHere ? kCaretSquare : kSquare;
            return;
        }
        bool afterWord = false;
        for (int i = 0; i < row.size(); ++i) {
            const MathNode *node = row.at(i);
            if (caretHere && i == m_caretIndex) {
                m_out += kCaretMark;
                afterWord = false;
            }
            // A script that comes first or follows another script gets an empty base. A "sub"
            // holding a and then a "sup" holding b after x give x_{a}{}^{b}, so the two stay
            // separate instead of sharing x as their base.
            if (isScript(node) && (i == 0 || isScript(row.at(i - 1)))) {
                m_out += QLatin1String("{}");
                afterWord = false;
            }
            // A prime is a superscript: after a script it needs a base of its own, or the two
            // scripts would land on one base.
            if (i > 0 && isPrime(node) && isScript(row.at(i - 1))) {
                m_out += QLatin1String("{}");
                afterWord = false;
            }
            const qsizetype start = m_out.size();
            if (const AtomNode *atom = node->asAtom())
                m_out += atom->token;
            else
                templ(*node->asTemplate(), depth);
            // A node that wrote nothing leaves afterWord as it was, and m_out[start] below would
            // lie past the end.
            if (m_out.size() == start)
                continue;
            // "\sin" then "x" must not read back as the command "\sinx".
            if (afterWord && isLatexLetter(m_out[start]))
                m_out.insert(start, u' ');
            // An atom "\alpha" sets the flag; a fraction clears it, since its text ends in "}". A
            // digit or brace after a command needs no space.
            afterWord = endsWithControlWord(m_out, start);
        }
        if (caretHere && m_caretIndex >= row.size())
            m_out += kCaretMark;
    }

    // depth belongs to the row that holds the template, so the slots are written at depth + 1.
    void templ(const TemplateNode &t, int depth)
    {
        const QString &kind = t.kind;
        // A slot that does not exist is written as a square, so the command still gets its full
        // number of arguments.
        auto slot = [&](int i) {
            if (i < t.slotCount())
                row(*t.slot(i), depth + 1);
            else
                m_out += kSquare;
        };
        auto text = [&](const char *latin1) { m_out += QLatin1String(latin1); };

        if (kind == QLatin1String("frac") || kind == QLatin1String("binom")) {
            text(kind == QLatin1String("frac") ? "\\frac{" : "\\binom{");
            slot(0);
            text("}{");
            slot(1);
            text("}");
        } else if (kind == QLatin1String("sqrt")) {
            text("\\sqrt{");
            slot(0);
            text("}");
        } else if (kind == QLatin1String("nthroot")) {
            // A bare "]" in the index would end the optional argument early; braces keep it.
            const bool guard = t.slotCount() > 0 && indexNeedsBraces(*t.slot(0));
            text(guard ? "\\sqrt[{" : "\\sqrt[");
            slot(0);
            text(guard ? "}]{" : "]{");
            slot(1);
            text("}");
        } else if (kind == QLatin1String("sup") || kind == QLatin1String("sub")) {
            text(kind == QLatin1String("sup") ? "^{" : "_{");
            slot(0);
            text("}");
        } else if (kind == QLatin1String("accent")) {
            m_out += t.attrs.value(QStringLiteral("cmd"));
            text("{");
            slot(0);
            text("}");
        } else if (kind == QLatin1String("delim")) {
            text("\\left");
            delimiter(t.attrs.value(QStringLiteral("l")));
            slot(0);
            text("\\right");
            delimiter(t.attrs.value(QStringLiteral("r")));
        } else if (kind == QLatin1String("lim")) {
            // The outer braces make the whole line the subscript, the inner ones mark off the two
            // sides: \lim_{{x} \to {0}}.
            text("\\lim_{{");
            slot(0);
            text("} \\to {");
            slot(1);
            text("}}");
        } else if (kind == QLatin1String("bigop")) {
            m_out += t.attrs.value(QStringLiteral("sym"), QStringLiteral("\\int"));
            // The meaning of the slots depends on this attribute: with "1" they are lower limit,
            // upper limit and body, otherwise slot 0 is the body.
            if (t.attrs.value(QStringLiteral("limits")) == QLatin1String("1")) {
                text("_{");
                slot(0);
                text("}^{");
                slot(1);
                text("}{");
                slot(2);
                text("}");
            } else {
                text("{");
                slot(0);
                text("}");
            }
        } else if (kind == QLatin1String("pc")) {
            // The empty base stops the first subscript from attaching to the node written before
            // this one.
            text("{}_{");
            slot(0);
            text("}");
            m_out += t.attrs.value(QStringLiteral("op"));
            text("_{");
            slot(1);
            text("}");
        } else if (kind == QLatin1String("rxnarrow")) {
            text("\\xrightarrow{");
            slot(0);
            text("}");
        } else if (kind == QLatin1String("matrix")) {
            matrix(t, depth);
        } else if (t.slotCount() > 0) {
            // A kind not listed above is written as the bare content of its first slot, and as
            // nothing when it has no slots.
            slot(0);
        }
    }

    QString take() { return std::move(m_out); }

private:
    // The space ends a word such as "\lfloor", or a slot starting with x would turn it into
    // "\lfloorx". A token like "(" needs none.
    void delimiter(const QString &token)
    {
        m_out += token;
        if (isControlWord(token))
            m_out += u' ';
    }

    static bool indexNeedsBraces(const MathRow &index)
    {
        return std::any_of(index.nodes.begin(), index.nodes.end(), [](const auto &node) {
            const AtomNode *atom = node->asAtom();
            return atom && atom->token.contains(u']');
        });
    }

    void matrix(const TemplateNode &t, int depth)
    {
        const QString env = t.attrs.value(QStringLiteral("env"), QStringLiteral("pmatrix"));
        int rows = std::max(0, attrInt(t.attrs, QStringLiteral("rows")));
        int cols = std::max(0, attrInt(t.attrs, QStringLiteral("cols")));
        // Attributes that promise far more cells than the slots hold (possible only in a tree
        // made by hand) are cut to the slots, so writing stays proportional to the tree.
        const int cells = std::max(1, t.slotCount());
        cols = std::min(cols, cells);
        // Rounds up so that a part-filled last row is still written: 5 slots in 2 columns allow (5
        // + 1) / 2 = 3 rows, the last cell being a square. The test also avoids dividing by zero.
        if (cols > 0)
            rows = std::min(rows, (cells + cols - 1) / cols);
        m_out += QLatin1String("\\begin{") + env + u'}';
        for (int j = 0; j < rows; ++j) {
            for (int k = 0; k < cols; ++k) {
                if (k > 0)
                    m_out += u'&';
                const int index = j * cols + k;
                if (index < t.slotCount())
                    row(*t.slot(index), depth + 1);
                else
                    m_out += kSquare;
            }
            if (j < rows - 1)
                m_out += QLatin1String("\\\\");
        }
        m_out += QLatin1String("\\end{") + env + u'}';
    }

    const MathRow *m_caretRow;
    int m_caretIndex;
    QString m_out;
};

} // namespace

MathRow::MathRow(std::vector<std::unique_ptr<MathNode>> initial) : nodes(std::move(initial))
{
    for (auto &node : nodes)
        node->parentRow = this;
}

// An index out of range is pulled to the nearest end: -1 inserts at the front, a value past the
// size appends.
void MathRow::insert(int index, std::unique_ptr<MathNode> node)
{
    node->parentRow = this;
    index = std::clamp(index, 0, size());
    nodes.insert(nodes.begin() + index, std::move(node));
}

// The index is not checked and must be from 0 to size() - 1. Clearing the link keeps the detached
// node from pointing at a row it has left.
std::unique_ptr<MathNode> MathRow::removeAt(int index)
{
    std::unique_ptr<MathNode> node = std::move(nodes[size_t(index)]);
    nodes.erase(nodes.begin() + index);
    node->parentRow = nullptr;
    return node;
}

int MathRow::indexOf(const MathNode *node) const
{
    for (int i = 0; i < size(); ++i) {
        if (at(i) == node)
            return i;
    }
    return -1;
}

QString MathRow::rowLatex(const MathRow &row, const MathRow *caretRow, int caretIndex)
{
    Writer writer(caretRow, caretIndex);
    writer.row(row, 1);
    return writer.take();
}

TemplateNode::TemplateNode(QString kind, std::vector<std::unique_ptr<MathRow>> slotRows, MathAttrs attributes)
    : kind(std::move(kind)), slotRows(std::move(slotRows)), attrs(std::move(attributes))
{
    // Inside this body the name slotRows means the parameter, which has been moved from;
    // renumberSlots() works on the member.
    renumberSlots();
}

void TemplateNode::renumberSlots()
{
    for (int i = 0; i < slotCount(); ++i) {
        slotRows[size_t(i)]->parentTemplate = this;
        slotRows[size_t(i)]->slotIndex = i;
    }
}

QString TemplateNode::toLatex(const MathRow *caretRow, int caretIndex) const
{
    Writer writer(caretRow, caretIndex);
    writer.templ(*this, 1);
    return writer.take();
}

std::unique_ptr<TemplateNode> makeTemplate(const QString &kind, int slotCount, MathAttrs attrs)
{
    std::vector<std::unique_ptr<MathRow>> slotRows;
    for (int i = 0; i < slotCount; ++i)
        slotRows.push_back(std::make_unique<MathRow>());
    return std::make_unique<TemplateNode>(kind, std::move(slotRows), std::move(attrs));
}

QString rowToLatexClean(const MathRow &row)
{
    return MathRow::rowLatex(row, nullptr, -1);
}

// A row of atoms has height 1, and a root row with a fraction of atoms has 2. The default limit is
// 33, one above the bound, so a tree 40 rows deep reports 33 and still fails a test against 32.
int rowHeight(const MathRow &row, int limit)
{
    int best = 1;
    // With the limit used up the children are not visited, which ends the recursion.
    if (limit <= 1)
        return best;
    for (const auto &node : row.nodes) {
        if (node->asTemplate())
            best = std::max(best, 1 + nodeHeight(*node, limit - 1));
        if (best >= limit)
            return limit;
    }
    return best;
}

// The limit is passed on unchanged, because a template adds no level itself; rowHeight() takes one
// off for each row.
int nodeHeight(const MathNode &node, int limit)
{
    const TemplateNode *t = node.asTemplate();
    if (!t || limit <= 0)
        return 0;
    int best = 0;
    for (const auto &slot : t->slotRows)
        best = std::max(best, rowHeight(*slot, limit));
    return best;
}

std::unique_ptr<MathRow> cloneRow(const MathRow &row)
{
    auto copy = std::make_unique<MathRow>();
    for (const auto &node : row.nodes)
        copy->append(cloneNode(*node));
    return copy;
}

// A node that is not an atom is taken to be a template. Its constructor links the copied slots,
// append() in cloneRow() links the nodes, and the topmost copy has no parent until it is placed.
std::unique_ptr<MathNode> cloneNode(const MathNode &node)
{
    if (const AtomNode *atom = node.asAtom())
        return std::make_unique<AtomNode>(atom->token);
    const TemplateNode &t = *node.asTemplate();
    std::vector<std::unique_ptr<MathRow>> slotRows;
    for (const auto &slot : t.slotRows)
        slotRows.push_back(cloneRow(*slot));
    return std::make_unique<TemplateNode>(t.kind, std::move(slotRows), t.attrs);
}
