/*
 * Reads LaTeX text into a tree of rows and nodes by recursive descent, with one shared position
 * that each step moves forward. A row is read node by node until a token that belongs to an
 * enclosing form, which stays unread for the caller that opened it. Commands with arguments become
 * template nodes whose slots are rows read the same way, and other tokens become atoms. Malformed
 * text such as a missing brace is tolerated; what throws is text too long, nesting too deep or a
 * matrix too large.
 */
#include "formula/latex_parser.h"

#include <algorithm>

namespace {

// Nodes read inside one another. Writer output needs at most one level more than its rows
// (braces around an index); the tree's own depth is checked once the whole text is read.
constexpr int kMaxNesting = 2 * kMaxFormulaDepth;

std::unique_ptr<TemplateNode>
makeWithSlots(const QString &kind, std::vector<std::unique_ptr<MathRow>> slotRows, MathAttrs attrs = {})
{
    return std::make_unique<TemplateNode>(kind, std::move(slotRows), std::move(attrs));
}

// The order of the arguments becomes the order of the slots. The fold moves each row in, since a
// braced initializer list would have to copy the unique_ptr.
template <typename... Rows> std::vector<std::unique_ptr<MathRow>> rows(Rows... parts)
{
    std::vector<std::unique_ptr<MathRow>> list;
    (list.push_back(std::move(parts)), ...);
    return list;
}

// Counts the parseNode calls open at once. Each recursion of the parser passes through parseNode,
// so this bounds the stack while reading; braces such as "{{{x}}}" deepen the calls but leave no
// node that a later check of the tree could count.
class NestingGuard {
public:
    explicit NestingGuard(int &nesting) : m_nesting(nesting)
    {
        if (++m_nesting > kMaxNesting)
            throw MathParseError("formula nested too deeply");
    }
    ~NestingGuard() { --m_nesting; }
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;

private:
    int &m_nesting;
};

} // namespace

// Past the end this gives a null QChar, which a null character in the text would match too;
// atEnd() tells them apart.
QChar MathParser::peek(qsizetype ahead) const
{
    const qsizetype at = m_pos + ahead;
    return at < m_text.size() ? m_text[at] : QChar();
}

std::unique_ptr<MathRow> MathParser::parseRow(bool inMatrix)
{
    // Checked before anything is read, so an oversized text costs no parsing.
    if (m_text.size() > kMaxFormulaLength)
        throw MathParseError("formula too long");
    std::unique_ptr<MathRow> row = readRow(inMatrix);
    if (rowHeight(*row) > kMaxFormulaDepth)
        throw MathParseError("formula nested too deeply");
    return row;
}

// Leaves the token it stopped at unread, so that group(), parseDelim() or parseMatrix() can
// consume it or pass it further out.
std::unique_ptr<MathRow> MathParser::readRow(bool inMatrix)
{
    auto row = std::make_unique<MathRow>();
    while (!atEnd()) {
        const QChar c = peek();
        if (c == u'}')
            break;
        // Only directly in a cell do these separate: braces inside a cell are read with inMatrix
        // false, so the "&" of "{a&b}" becomes an atom.
        if (inMatrix && (c == u'&' || peekCmd(QStringLiteral("\\\\"))))
            break;
        // peekCmd compares whole commands, so "\rightarrow" does not end the row.
        if (peekCmd(QStringLiteral("\\right")) || peekCmd(QStringLiteral("\\end")))
            break;
        if (c == u' ') {
            ++m_pos;
            continue;
        }
        // Null means there is nothing left to append: the node was a dropped blank command, or its
        // contents already went into the row. The position has moved on in either case, so the
        // loop ends.
        if (std::unique_ptr<MathNode> node = parseNode(*row))
            row->append(std::move(node));
    }
    return row;
}

// The row must be the one the caller is filling, because braces and "\textcolor" append to it
// directly.
std::unique_ptr<MathNode> MathParser::parseNode(MathRow &row)
{
    NestingGuard guard(m_nesting);
    const QChar c = peek();
    if (c == u'^' || c == u'_') {
        ++m_pos;
        // The base is not part of the node: "x^23" gives the atom x, a "sup" holding 2, and the
        // atom 3.
        return makeWithSlots(c == u'^' ? QStringLiteral("sup") : QStringLiteral("sub"), rows(group()));
    }
    if (c == u'{') {
        if (peek(1) == u'}') {
            // The empty base the writer puts before a leading script and the combinatorics form.
            const qsizetype brace = m_pos;
            m_pos += 2;
            if (peek() == u'_') {
                ++m_pos;
                std::unique_ptr<MathRow> lower = group();
                const QChar op = peek();
                // "{}_{n}C_{k}" ends here with the slots n and k and the op "C"; in "{}_{n}x" the
                // test fails and x is left for the next call.
                if ((op == u'P' || op == u'C') && peek(1) == u'_') {
                    m_pos += 2;
                    std::unique_ptr<MathRow> upper = group();
                    return makeWithSlots(QStringLiteral("pc"), rows(std::move(lower), std::move(upper)),
                                         {{QStringLiteral("op"), QString(op)}});
                }
                // What the writer wrote for a subscript without a base.
                return makeWithSlots(QStringLiteral("sub"), rows(std::move(lower)));
            }
            // Only "{}_" is special. After any other "{}" the position goes back, and the pair is
            // read below as an empty group that adds nothing.
            m_pos = brace;
        }
        std::unique_ptr<MathRow> braced = group();
        // Braces leave no node of their own: "a{bc}d" puts four atoms in one row.
        inlineInto(row, *braced);
        return nullptr;
    }
    if (c == u'\\')
        return parseCommand(row);
    ++m_pos;
    return std::make_unique<AtomNode>(QString(c));
}

// Reads one argument: a braced row or, without a brace, a single node, so "\frac12" has the slots
// 1 and 2. At the end of the text the argument is an empty row.
std::unique_ptr<MathRow> MathParser::group()
{
    if (peek() == u'{' && !atEnd()) {
        ++m_pos;
        std::unique_ptr<MathRow> row = readRow(false);
        // The row may also have stopped at "\right", "\end" or the end of the text; then there is
        // no brace to skip.
        if (peek() == u'}' && !atEnd())
            ++m_pos;
        return row;
    }
    auto row = std::make_unique<MathRow>();
    if (!atEnd()) {
        if (std::unique_ptr<MathNode> node = parseNode(*row))
            row->append(std::move(node));
    }
    return row;
}

// Here "]" is the stop, so the nodes are read one at a time instead of through readRow, which does
// not know it.
std::unique_ptr<MathRow> MathParser::optGroup()
{
    auto row = std::make_unique<MathRow>();
    if (peek() != u'[' || atEnd())
        return row;
    ++m_pos;
    while (!atEnd() && peek() != u']') {
        if (peek() == u' ') {
            ++m_pos;
            continue;
        }
        if (std::unique_ptr<MathNode> node = parseNode(*row))
            row->append(std::move(node));
    }
    if (!atEnd())
        ++m_pos;
    return row;
}

std::unique_ptr<MathNode> MathParser::parseCommand(MathRow &row)
{
    const QString name = readCmdName();
    auto is = [&name](const char *command) { return name == QLatin1String(command); };

    // Dropped, so "\frac{\square}{2}" gets an empty first slot.
    if (is("\\square") || is("\\,") || is("\\;") || is("\\!") || is("\\ "))
        return nullptr;
    if (is("\\frac") || is("\\binom")) {
        // Read into locals first: both calls move the position, and C++ leaves the evaluation
        // order of function arguments open.
        std::unique_ptr<MathRow> first = group();
        std::unique_ptr<MathRow> second = group();
        return makeWithSlots(name.mid(1), rows(std::move(first), std::move(second)));
    }
    if (is("\\sqrt")) {
        if (peek() == u'[' && !atEnd()) {
            std::unique_ptr<MathRow> index = optGroup();
            std::unique_ptr<MathRow> radicand = group();
            return makeWithSlots(QStringLiteral("nthroot"), rows(std::move(index), std::move(radicand)));
        }
        return makeWithSlots(QStringLiteral("sqrt"), rows(group()));
    }
    if (is("\\vec") || is("\\overline") || is("\\bar"))
        return makeWithSlots(QStringLiteral("accent"), rows(group()), {{QStringLiteral("cmd"), name}});
    if (is("\\xrightarrow"))
        return makeWithSlots(QStringLiteral("rxnarrow"), rows(group()));
    if (is("\\textcolor")) {
        // Read only to move past it; the body then joins the row and the colour is not kept.
        group(); // the colour
        std::unique_ptr<MathRow> body = group();
        inlineInto(row, *body);
        return nullptr;
    }
    // The name is taken as raw text, so the whole "\operatorname{tg}" is one atom instead of a
    // command followed by letters.
    if (is("\\operatorname") && peek() == u'{' && !atEnd())
        return std::make_unique<AtomNode>(name + u'{' + braceWord() + u'}');
    if (is("\\left"))
        return parseDelim();
    if (is("\\lim"))
        return parseLim();
    if (is("\\int") || is("\\iint") || is("\\iiint") || is("\\oint") || is("\\sum") || is("\\prod"))
        return parseBigop(name);
    if (is("\\begin"))
        return parseMatrix();
    // Kept as written: a blank that follows stays part of the token, none is added, so "\sin"
    // before "\left(" reads back unchanged.
    if (peek() == u' ' && !atEnd()) {
        ++m_pos;
        return std::make_unique<AtomNode>(name + u' ');
    }
    return std::make_unique<AtomNode>(name);
}

// Expects the position on a backslash. Takes all letters after it, or else one character:
// "\alpha2" gives "\alpha", and "\,x" gives "\,".
QString MathParser::readCmdName()
{
    const qsizetype start = m_pos;
    ++m_pos;
    if (!atEnd() && isLatexLetter(peek())) {
        while (!atEnd() && isLatexLetter(peek()))
            ++m_pos;
    } else if (!atEnd()) {
        ++m_pos;
    }
    return m_text.mid(start, m_pos - start);
}

// A command ending in a letter must not run on into another letter, so "\to" does not match
// "\top". One ending otherwise needs no such boundary: the row separator matches even right before
// a letter.
bool MathParser::peekCmd(const QString &command) const
{
    if (!QStringView(m_text).mid(m_pos).startsWith(command))
        return false;
    const qsizetype end = m_pos + command.size();
    return end >= m_text.size() || !isLatexLetter(m_text[end]) || !isLatexLetter(command.back());
}

void MathParser::expectCmd(const QString &command)
{
    if (peekCmd(command))
        readCmdName();
}

// Takes raw text up to the first "}", without nesting. An unclosed brace yields the rest of the
// text.
QString MathParser::braceWord()
{
    if (peek() != u'{' || atEnd())
        return QString();
    ++m_pos;
    qsizetype end = m_text.indexOf(u'}', m_pos);
    if (end < 0)
        end = m_text.size();
    const QString word = m_text.mid(m_pos, end - m_pos);
    // With no closing brace, end + 1 would lie one past the size.
    m_pos = std::min(end + 1, m_text.size());
    return word;
}

std::unique_ptr<TemplateNode> MathParser::parseDelim()
{
    const QString left = readDelimToken();
    // Not read as a cell, even inside a matrix, so "&" between the delimiters does not split it.
    std::unique_ptr<MathRow> body = readRow(false);
    // Without "\right" the body stopped at "}" or "\end", which belong to the enclosing form.
    QString right = QStringLiteral(".");
    if (peekCmd(QStringLiteral("\\right"))) {
        readCmdName();
        right = readDelimToken();
    }
    return makeWithSlots(QStringLiteral("delim"), rows(std::move(body)),
                         {{QStringLiteral("l"), left}, {QStringLiteral("r"), right}});
}

QString MathParser::readDelimToken()
{
    if (atEnd())
        return QStringLiteral(".");
    if (peek() == u'\\')
        return readCmdName();
    return QString(m_text[m_pos++]);
}

std::unique_ptr<TemplateNode> MathParser::parseLim()
{
    if (peek() == u'_' && !atEnd()) {
        ++m_pos;
        if (peek() == u'{' && !atEnd()) {
            ++m_pos;
            // Variable and target are one group each: "\lim_{x\to 0}" gives x and 0, and a target
            // of several tokens needs its own braces.
            std::unique_ptr<MathRow> variable = group();
            skipToArrow();
            std::unique_ptr<MathRow> target = group();
            if (peek() == u'}' && !atEnd())
                ++m_pos;
            return makeWithSlots(QStringLiteral("lim"), rows(std::move(variable), std::move(target)));
        }
    }
    return makeTemplate(QStringLiteral("lim"), 2);
}

void MathParser::skipToArrow()
{
    while (!atEnd()) {
        if (peekCmd(QStringLiteral("\\to"))) {
            readCmdName();
            // group() does not skip blanks and would take this one as the target.
            if (peek() == u' ' && !atEnd())
                ++m_pos;
            return;
        }
        if (peek() == u'}')
            return;
        ++m_pos;
    }
}

std::unique_ptr<TemplateNode> MathParser::parseBigop(const QString &name)
{
    if (peek() == u'_' && !atEnd()) {
        ++m_pos;
        std::unique_ptr<MathRow> lower = group();
        // Stays empty when no "^" follows, so a "bigop" with limits "1" has three slots
        // regardless.
        std::unique_ptr<MathRow> upper = std::make_unique<MathRow>();
        if (peek() == u'^' && !atEnd()) {
            ++m_pos;
            upper = group();
        }
        std::unique_ptr<MathRow> body = group();
        return makeWithSlots(
            QStringLiteral("bigop"), rows(std::move(lower), std::move(upper), std::move(body)),
            {{QStringLiteral("sym"), name}, {QStringLiteral("limits"), QStringLiteral("1")}});
    }
    // Without "_" there is a single slot, the body, and limits "0" records that.
    return makeWithSlots(QStringLiteral("bigop"), rows(group()),
                         {{QStringLiteral("sym"), name}, {QStringLiteral("limits"), QStringLiteral("0")}});
}

std::unique_ptr<TemplateNode> MathParser::parseMatrix()
{
    const QString env = braceWord();
    std::vector<std::unique_ptr<MathRow>> cells;
    qsizetype rowCount = 1;
    qsizetype current = 1;
    qsizetype widest = 1;
    qsizetype width = 1;
    const QString end = QStringLiteral("\\end");
    const QString rowSeparator = QStringLiteral("\\\\");
    for (;;) {
        // Taken before the stop test, so a column opened by a trailing "&" counts though no cell
        // is read for it: "a&\end" has width 2. Here current is the column about to be read and
        // widest covers the rows already closed.
        width = std::max(widest, current);
        if (atEnd() || peekCmd(end))
            break;
        cells.push_back(readRow(true));
        if (peek() == u'&' && !atEnd()) {
            ++m_pos;
            ++current;
        } else if (peekCmd(rowSeparator)) {
            m_pos += 2;
            ++rowCount;
            current = 1;
            widest = width;
        } else if (!atEnd() && !peekCmd(end)) {
            // The cell stopped at "}" or "\right": that ends the matrix, and the enclosing row
            // meets the same stop.
            break;
        }
    }
    // If the matrix stopped early, at "}", "\right" or the end of the text, neither call consumes
    // anything.
    expectCmd(end);
    braceWord();

    // Ragged rows are completed with empty cells so that the template holds rows x cols slots.
    const qsizetype slotCount = rowCount * width;
    // The length limit alone does not bound this product: 299 "&" and 299 row separators, 897
    // characters, ask for 300 x 300 = 90000 slots.
    if (slotCount > kMaxFormulaLength)
        throw MathParseError("matrix too large");
    while (qsizetype(cells.size()) < slotCount)
        cells.push_back(std::make_unique<MathRow>());
    return makeWithSlots(QStringLiteral("matrix"), std::move(cells),
                         {{QStringLiteral("env"), env},
                          {QStringLiteral("rows"), QString::number(rowCount)},
                          {QStringLiteral("cols"), QString::number(width)}});
}

void MathParser::inlineInto(MathRow &row, MathRow &groupRow)
{
    for (auto &node : groupRow.nodes)
        row.append(std::move(node));
    // The moves left null pointers behind; clearing keeps them out of the emptied row.
    groupRow.nodes.clear();
}
