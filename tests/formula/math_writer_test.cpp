/*
 * Checks the LaTeX that hand-built formula trees are written as, and the links that hold such a
 * tree together. A table drives cleanLatex: each entry pairs a function that builds a tree with
 * the expected text, and the two strings are compared exactly, blanks included. The other tests
 * build trees step by step for what the table doesn't cover: the caret's place, the depth bound,
 * attributes that don't match the slots, and parent pointers after insert, remove and clone.
 */
#include "formula/math_node.h"
#include "formula_test_util.h"
#include "support/test_main.h"

using namespace formula_test;

namespace {

MathAttrs attrs(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    MathAttrs result;
    for (const auto &[key, value] : pairs)
        result.insert(QString::fromLatin1(key), QString::fromUtf8(value));
    return result;
}

RowPtr empty()
{
    return std::make_unique<MathRow>();
}

} // namespace

class MathWriterTest : public QObject {
    Q_OBJECT

private slots:
    void cleanLatex_data();
    void cleanLatex();
    void caretInsideTemplate();
    void deepHandBuiltTreeIsCut();
    void matrixAttributesBeyondSlots();
    void rowLinks();
};

// The table holds builder functions rather than finished trees, since Qt Test copies column values
// and a tree owned through unique_ptr can't be copied.
void MathWriterTest::cleanLatex_data()
{
    QTest::addColumn<TreeBuilder>("tree");
    QTest::addColumn<QString>("latex");

    auto add = [](const char *name, TreeBuilder tree, const char *latex) {
        QTest::newRow(name) << tree << QString::fromUtf8(latex);
    };
    add(
        "empty formula", [] { return empty(); }, "\\square");
    add(
        "superscript", [] { return row(atom("x"), tmpl("sup", {}, row(atom("2")))); }, "x^{2}");
    // A script needs something to sit on, so at the start of a row the writer supplies an empty
    // group as its base.
    add(
        "leading superscript", [] { return row(tmpl("sup", {}, row(atom("2")))); }, "{}^{2}");
    // In TeX, x_{1}^{2} would stack both scripts on x. The empty group between them sets the
    // superscript after the subscript instead.
    add(
        "subscript then superscript",
        [] { return row(atom("x"), tmpl("sub", {}, row(atom("1"))), tmpl("sup", {}, row(atom("2")))); },
        "x_{1}{}^{2}");
    add(
        "leading subscript", [] { return row(tmpl("sub", {}, row(atom("n")))); }, "{}_{n}");
    // The text before the script already ends in C_{k}, so ^{2} attaches to the C and no empty
    // group is added, unlike after a plain subscript.
    add(
        "script after a combination needs no base",
        [] {
            return row(tmpl("pc", attrs({{"op", "C"}}), row(atom("n")), row(atom("k"))),
                       tmpl("sup", {}, row(atom("2"))));
        },
        "{}_{n}C_{k}^{2}");
    add(
        "empty fraction", [] { return row(tmpl("frac", {}, empty(), empty())); },
        "\\frac{\\square}{\\square}");
    add(
        "2x2 matrix",
        [] {
            return row(tmpl("matrix", attrs({{"env", "pmatrix"}, {"rows", "2"}, {"cols", "2"}}),
                            row(atom("a")), empty(), empty(), empty()));
        },
        "\\begin{pmatrix}a&\\square\\\\\\square&\\square\\end{pmatrix}");
    add(
        "matrix defaults",
        [] {
            return row(tmpl("matrix", {}, row(atom("a")), row(atom("b")), row(atom("c")), row(atom("d"))));
        },
        "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}");
    add(
        "cases",
        [] {
            return row(tmpl("matrix", attrs({{"env", "cases"}, {"rows", "2"}, {"cols", "1"}}), row(atom("a")),
                            row(atom("b"))));
        },
        "\\begin{cases}a\\\\b\\end{cases}");
    // A 2x2 grid asks for four cells and only three exist, so the last position is written as
    // \square rather than left out.
    add(
        "matrix short of cells",
        [] {
            return row(tmpl("matrix", attrs({{"rows", "2"}, {"cols", "2"}}), row(atom("a")), row(atom("b")),
                            row(atom("c"))));
        },
        "\\begin{pmatrix}a&b\\\\c&\\square\\end{pmatrix}");
    // The limits attribute decides what the slots mean. With "0" the first slot is the body; with
    // "1" the slots are lower limit, upper limit and body, in that order.
    add(
        "indefinite integral",
        [] {
            return row(tmpl("bigop", attrs({{"sym", "\\int"}, {"limits", "0"}}), row(atom("x"))));
        },
        "\\int{x}");
    add(
        "definite integral",
        [] {
            return row(tmpl("bigop", attrs({{"sym", "\\int"}, {"limits", "1"}}), row(atom("0")),
                            row(atom("1")), row(atom("x"))));
        },
        "\\int_{0}^{1}{x}");
    add(
        "big operator without sym",
        [] {
            return row(tmpl("bigop", attrs({{"limits", "0"}}), row(atom("x"))));
        },
        "\\int{x}");
    add(
        "sum",
        [] {
            return row(tmpl("bigop", attrs({{"sym", "\\sum"}, {"limits", "1"}}), empty(), empty(), empty()));
        },
        "\\sum_{\\square}^{\\square}{\\square}");
    add(
        "limit", [] { return row(tmpl("lim", {}, row(atom("x")), row(atom("0")))); }, "\\lim_{{x} \\to {0}}");
    add(
        "combination",
        [] {
            return row(tmpl("pc", attrs({{"op", "C"}}), row(atom("n")), row(atom("k"))));
        },
        "{}_{n}C_{k}");
    // The blank after \lfloor keeps TeX from reading \lfloorx as one command. The one after
    // \rfloor does the same for whatever the row holds next.
    add(
        "floor",
        [] {
            return row(tmpl("delim", attrs({{"l", "\\lfloor"}, {"r", "\\rfloor"}}), row(atom("x"))));
        },
        "\\left\\lfloor x\\right\\rfloor ");
    add(
        "parentheses",
        [] {
            return row(tmpl("delim", attrs({{"l", "("}, {"r", ")"}}), row(atom("x"))));
        },
        "\\left(x\\right)");
    add(
        "braces",
        [] {
            return row(tmpl("delim", attrs({{"l", "\\{"}, {"r", "\\}"}}), row(atom("x"))));
        },
        "\\left\\{x\\right\\}");
    add(
        "absolute value",
        [] {
            return row(tmpl("delim", attrs({{"l", "|"}, {"r", "|"}}), empty()));
        },
        "\\left|\\square\\right|");
    add(
        "sqrt", [] { return row(tmpl("sqrt", {}, row(atom("x")))); }, "\\sqrt{x}");
    add(
        "nth root", [] { return row(tmpl("nthroot", {}, row(atom("3")), row(atom("x")))); }, "\\sqrt[3]{x}");
    // TeX ends the optional argument at the first bare ], so this index would stop after a. Braces
    // around the whole index hide the bracket.
    add(
        "bracket in a root index is braced",
        [] { return row(tmpl("nthroot", {}, row(atom("a"), atom("]")), row(atom("x")))); },
        "\\sqrt[{a]}]{x}");
    add(
        "bracket deeper in an index is not",
        [] { return row(tmpl("nthroot", {}, row(tmpl("sqrt", {}, row(atom("]")))), row(atom("x")))); },
        "\\sqrt[\\sqrt{]}]{x}");
    add(
        "accent",
        [] {
            return row(tmpl("accent", attrs({{"cmd", "\\vec"}}), row(atom("v"))));
        },
        "\\vec{v}");
    add(
        "binomial", [] { return row(tmpl("binom", {}, row(atom("n")), row(atom("k")))); }, "\\binom{n}{k}");
    add(
        "reaction arrow", [] { return row(tmpl("rxnarrow", {}, row(atom("A"), atom("B")))); },
        "\\xrightarrow{AB}");
    // A kind the writer doesn't know falls back to its first slot: x is written and y is dropped.
    add(
        "unknown kind writes its first slot",
        [] { return row(tmpl("box", {}, row(atom("x")), row(atom("y")))); }, "x");
    add(
        "unknown kind without slots", [] { return row(atom("a"), tmpl("box", {}), atom("b")); }, "ab");
    add(
        "command with blank before a letter", [] { return row(atom("\\pi "), atom("x")); }, "\\pi x");
    add(
        "command word before a letter gets a blank", [] { return row(atom("\\sin"), atom("x")); }, "\\sin x");
    add(
        "command word before a template",
        [] {
            return row(atom("\\sin"), tmpl("delim", attrs({{"l", "("}, {"r", ")"}}), row(atom("x"))));
        },
        "\\sin\\left(x\\right)");
    add(
        "command word before a digit", [] { return row(atom("\\gcd"), atom("2")); }, "\\gcd2");
    add(
        "command word before a command", [] { return row(atom("\\ln"), atom("\\pi ")); }, "\\ln\\pi ");
    add(
        "control symbol before a letter", [] { return row(atom("\\%"), atom("x")); }, "\\%x");
    add(
        "line break before a letter", [] { return row(atom("\\\\"), atom("x")); }, "\\\\x");
    // This token begins like a command word but ends in a brace, so the end of the text decides
    // whether a blank is needed.
    add(
        "operator name before a letter", [] { return row(atom("\\operatorname{lcm}"), atom("x")); },
        "\\operatorname{lcm}x");
    // The empty atom writes nothing, so the writer has to look past it: \sin and x still touch in
    // the output.
    add(
        "empty atom between a command and a letter", [] { return row(atom("\\sin"), atom(""), atom("x")); },
        "\\sin x");
    add(
        "command word at the end of a slot",
        [] { return row(tmpl("sqrt", {}, row(atom("\\ln"))), atom("x")); }, "\\sqrt{\\ln}x");
}

void MathWriterTest::cleanLatex()
{
    QFETCH(TreeBuilder, tree);
    QFETCH(QString, latex);
    QCOMPARE(rowToLatexClean(*tree()), latex);
}

// toLatex takes the row that holds the caret and a position counted between nodes: 0 is before the
// first node, 1 after it. An empty slot with the caret shows ▢, while other empty slots stay
// \square; in a filled slot ‸ marks the position.
void MathWriterTest::caretInsideTemplate()
{
    auto frac = makeTemplate(QStringLiteral("frac"), 2);
    QCOMPARE(frac->toLatex(frac->slot(0), 0), caretText(QStringLiteral("\\frac{▢}{\\square}")));
    frac->slot(1)->append(std::make_unique<AtomNode>(QStringLiteral("2")));
    QCOMPARE(frac->toLatex(frac->slot(1), 0), caretText(QStringLiteral("\\frac{\\square}{‸2}")));
    QCOMPARE(frac->toLatex(frac->slot(1), 1), caretText(QStringLiteral("\\frac{\\square}{2‸}")));
    // The caret mark sits between "\sin" and "x", so no blank is needed there.
    NodePtr node = tmpl("sqrt", {}, row(atom("\\sin"), atom("x")));
    const TemplateNode *sqrt = node->asTemplate();
    QCOMPARE(sqrt->toLatex(sqrt->slot(0), 1), caretText(QStringLiteral("\\sqrt{\\sin‸x}")));
    QCOMPARE(sqrt->toLatex(sqrt->slot(0), 2), caretText(QStringLiteral("\\sqrt{\\sin x‸}")));
}

void MathWriterTest::deepHandBuiltTreeIsCut()
{
    // Deeper than anything the parser or the controller builds: the writer stops at the bound.
    auto root = std::make_unique<MathRow>();
    MathRow *inner = root.get();
    // If kMaxFormulaDepth grew past 2000, the tree would end before the bound and the comparison
    // below would fail, so the loop count has to grow with it.
    for (int i = 0; i < 2000; ++i) {
        auto sqrt = makeTemplate(QStringLiteral("sqrt"), 1);
        // The slot's address is taken before the move, which leaves sqrt null. The template itself
        // stays where it is, so the pointer remains valid.
        MathRow *next = sqrt->slot(0);
        inner->append(std::move(sqrt));
        inner = next;
    }
    inner->append(std::make_unique<AtomNode>(QStringLiteral("x")));
    // A bound of 3 would give \sqrt{\sqrt{\sqrt{\square}}}: one \sqrt per allowed level, then
    // \square in place of everything deeper.
    const QString expected = QStringLiteral("\\sqrt{").repeated(kMaxFormulaDepth) +
                             QStringLiteral("\\square") + QStringLiteral("}").repeated(kMaxFormulaDepth);
    QCOMPARE(rowToLatexClean(*root), expected);
}

void MathWriterTest::matrixAttributesBeyondSlots()
{
    // Attributes promising a billion cells must not make the writer run for ever.
    auto r = row(tmpl("matrix", attrs({{"rows", "1000000000"}, {"cols", "1000000000"}}), row(atom("a")),
                      row(atom("b"))));
    // Both cells land on one line and, unlike in the 2x2 case with three cells, the missing ones
    // aren't padded with \square.
    QCOMPARE(rowToLatexClean(*r), QStringLiteral("\\begin{pmatrix}a&b\\end{pmatrix}"));
    auto negative = row(tmpl("matrix", attrs({{"rows", "-3"}, {"cols", "2"}}), row(atom("a"))));
    // A negative row count gives no lines at all, so even the existing cell a is left out.
    QCOMPARE(rowToLatexClean(*negative), QStringLiteral("\\begin{pmatrix}\\end{pmatrix}"));
}

// Slots point back to their template and nodes to their row through plain pointers, so each
// operation that moves a node has to update them.
void MathWriterTest::rowLinks()
{
    auto frac = makeTemplate(QStringLiteral("frac"), 2);
    QCOMPARE(frac->slotCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(frac->slot(i)->parentTemplate, frac.get());
        QCOMPARE(frac->slot(i)->slotIndex, i);
        QVERIFY(frac->slot(i)->isEmpty());
    }
    MathRow r;
    // Both go in at 0, so b is pushed to 1 and the row reads a, b. Index 2 then equals the size,
    // which makes the last insert an append.
    r.insert(0, std::make_unique<AtomNode>(QStringLiteral("b")));
    r.insert(0, std::make_unique<AtomNode>(QStringLiteral("a")));
    r.insert(2, std::move(frac));
    QCOMPARE(rowToLatexClean(r), QStringLiteral("ab\\frac{\\square}{\\square}"));
    for (const auto &node : r.nodes)
        QCOMPARE(node->parentRow, &r);
    // removeAt hands ownership to the caller and clears parentRow. The fraction slides from 2 to
    // 1, the index used on the copy below.
    std::unique_ptr<MathNode> removed = r.removeAt(1);
    QCOMPARE(removed->asAtom()->token, QStringLiteral("b"));
    QCOMPARE(removed->parentRow, nullptr);
    QCOMPARE(rowToLatexClean(r), QStringLiteral("a\\frac{\\square}{\\square}"));

    // Equal text alone would not reveal a clone whose nodes still point into the original, so the
    // links are checked too, down to a slot inside the template.
    auto copy = cloneRow(r);
    QCOMPARE(rowToLatexClean(*copy), rowToLatexClean(r));
    QCOMPARE(copy->at(1)->parentRow, copy.get());
    QCOMPARE(copy->at(1)->asTemplate()->slot(1)->parentTemplate, copy->at(1)->asTemplate());
}

TOVREL_REGISTER_TEST(MathWriterTest);

#include "math_writer_test.moc"
