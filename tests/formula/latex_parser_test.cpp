/*
 * Checks how LaTeX text becomes a formula tree and what text is written back for it. Qt Test calls
 * a _data method first and then its partner once per row. The main table pairs an input with its
 * expected tree and its normalised text, and includes odd and broken input. The remaining tests go
 * up to and beyond the limits on depth, length and matrix size, and check that the controller
 * keeps text the parser refuses.
 */
#include "formula/latex_parser.h"
#include "formula/math_controller.h"
#include "formula_test_util.h"
#include "support/test_main.h"

using namespace formula_test;

class LatexParserTest : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void readsWithinBounds_data();
    void readsWithinBounds();
    void refusesBeyondBounds_data();
    void refusesBeyondBounds();
    void raggedMatrixIsCompleted();
};

void LatexParserTest::reads_data()
{
    QTest::addColumn<QString>("latex");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("written");

    auto add = [](const char *name, const char *latex, const char *tree, const char *written) {
        QTest::newRow(name) << QString::fromUtf8(latex) << QString::fromUtf8(tree)
                            << QString::fromUtf8(written);
    };
    // Scripts and the empty base.
    add("bare superscript", "x^2", "'x' sup('2')", "x^{2}");
    add("braced superscript", "x^{10}", "'x' sup('1' '0')", "x^{10}");
    // Without braces a script takes exactly one character, here the blank, so the 2 ends up beside
    // the superscript and not in it.
    add("blank as superscript", "x^ 2", "'x' sup(' ') '2'", "x^{ }2");
    // The empty group is no node of its own: it is dropped on reading and written again because
    // the script has nothing before it to stand on.
    add("leading superscript", "{}^{2}", "sup('2')", "{}^{2}");
    // The underscore after P or C decides: with it the whole sequence is one pc node, without it,
    // as in {}_{6}C below, it stays a subscript and a plain letter.
    add("arrangements", "{}_{n}P_{k}", "pc[op=P]('n' | 'k')", "{}_{n}P_{k}");
    add("combinations", "{}_{n}C_{k}", "pc[op=C]('n' | 'k')", "{}_{n}C_{k}");
    add("leading subscript", "{}_{1}", "sub('1')", "{}_{1}");
    add("subscript then C without underscore", "{}_{6}C", "sub('6') 'C'", "{}_{6}C");
    // A script that directly follows another script is written with an empty base, which keeps the
    // two as separate nodes when the text is read again.
    add("subscript after a superscript", "x^{2}{}_{1}", "'x' sup('2') sub('1')", "x^{2}{}_{1}");
    add("two leading scripts", "{}^{a}{}^{b}", "sup('a') sup('b')", "{}^{a}{}^{b}");
    add("empty group", "a{}b", "'a' 'b'", "ab");
    add("brace group is inlined", "{ab}c", "'a' 'b' 'c'", "abc");
    // Templates.
    add("placeholder numerator", "\\frac{\\square}{2}", "frac( | '2')", "\\frac{\\square}{2}");
    // The highlighted slot from the caret text reads as nothing, like a plain \square, and an
    // empty row is written as \square.
    add("caret square", "\\textcolor{6C63FF}{\\square}", "", "\\square");
    // The blank after \frac counts as the unbraced numerator, 1 becomes the denominator and 2 is
    // left over as an atom after the fraction.
    add("unbraced fraction", "\\frac 12", "frac(' ' | '1') '2'", "\\frac{ }{1}2");
    add("nth root", "\\sqrt[3]{x}", "nthroot('3' | 'x')", "\\sqrt[3]{x}");
    // The braces keep the inner ] from closing the index. They are not part of the tree but must
    // be written back.
    add("braced bracket in an index", "\\sqrt[{]}]{x}", "nthroot(']' | 'x')", "\\sqrt[{]}]{x}");
    add("square root", "\\sqrt{x}", "sqrt('x')", "\\sqrt{x}");
    add("accent", "\\overline{AB}", "accent[cmd=\\overline]('A' 'B')", "\\overline{AB}");
    add("binomial", "\\binom{n}{k}", "binom('n' | 'k')", "\\binom{n}{k}");
    add("parentheses", "\\left(x\\right)", "delim[l=(,r=)]('x')", "\\left(x\\right)");
    // The written text ends in a blank because \rfloor is a command name, and a letter placed
    // right after it would otherwise extend that name.
    add("floor", "\\left\\lfloor x\\right\\rfloor", "delim[l=\\lfloor,r=\\rfloor]('x')",
        "\\left\\lfloor x\\right\\rfloor ");
    add("missing right", "\\left(x", "delim[l=(,r=.]('x')", "\\left(x\\right.");
    // The closing brace of the numerator also ends the open \left, which gets "." as its right
    // delimiter, and the fraction then reads on normally.
    add("missing right inside a group", "\\frac{\\left(x}{2}", "frac(delim[l=(,r=.]('x') | '2')",
        "\\frac{\\left(x\\right.}{2}");
    add("left at the end", "\\left", "delim[l=.,r=.]()", "\\left.\\square\\right.");
    add("limit", "\\lim_{{x} \\to {0}}", "lim('x' | '0')", "\\lim_{{x} \\to {0}}");
    add("bare limit", "\\lim", "lim( | )", "\\lim_{{\\square} \\to {\\square}}");
    // Limits are taken only from the braced form with \to. Here the underscore is swallowed, both
    // slots stay empty and x becomes an ordinary atom.
    add("limit without braces", "\\lim_x", "lim( | ) 'x'", "\\lim_{{\\square} \\to {\\square}}x");
    // With limits=1 the node has three slots: lower, upper and body. The unbraced fraction after
    // the limits becomes the body and is written in braces.
    add("sum", "\\sum_{n=0}^{\\infty}\\frac{1}{n}",
        "bigop[limits=1,sym=\\sum]('n' '=' '0' | '\\infty' | frac('1' | 'n'))",
        "\\sum_{n=0}^{\\infty}{\\frac{1}{n}}");
    add("indefinite integral", "\\int{x}", "bigop[limits=0,sym=\\int]('x')", "\\int{x}");
    add("pmatrix", "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}",
        "matrix[cols=2,env=pmatrix,rows=2]('a' | 'b' | 'c' | 'd')",
        "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}");
    add("cases", "\\begin{cases}a\\\\b\\end{cases}", "matrix[cols=1,env=cases,rows=2]('a' | 'b')",
        "\\begin{cases}a\\\\b\\end{cases}");
    add("reaction arrow", "\\xrightarrow{AB}", "rxnarrow('A' 'B')", "\\xrightarrow{AB}");
    add("operator name", "\\operatorname{lcm}(a)", "'\\operatorname{lcm}' '(' 'a' ')'",
        "\\operatorname{lcm}(a)");
    // Other commands are kept as written.
    add("command and letter", "\\alpha x", "'\\alpha ' 'x'", "\\alpha x");
    // A blank after a command belongs to its token, as in '\alpha ' above; at the end of the text
    // there is none, so none is added.
    add("command at the end", "\\alpha", "'\\alpha'", "\\alpha");
    add("function before parentheses", "\\sin\\left(x\\right)", "'\\sin' delim[l=(,r=)]('x')",
        "\\sin\\left(x\\right)");
    add("control symbol", "\\% x\\%y", "'\\% ' 'x' '\\%' 'y'", "\\% x\\%y");
    add("spacing is dropped", "a\\,\\;\\!\\ b", "'a' 'b'", "ab");
    add("line break outside a matrix", "x\\\\ y", "'x' '\\\\ ' 'y'", "x\\\\ y");
    add("lone backslash", "x\\", "'x' '\\'", "x\\");
    add("end-like command", "\\endx", "'\\endx'", "\\endx");
    // Stops.
    add("unmatched brace", "a}b", "'a'", "a");
    // At the top level a stray closing brace or \right ends the reading, and whatever follows it
    // is dropped without an error.
    add("unmatched right", "a\\right)b", "'a'", "a");
    add("unclosed group", "\\frac{a", "frac('a' | )", "\\frac{a}{\\square}");
    // Matrices that end early or are ragged.
    add("ragged matrix", "\\begin{pmatrix}a&b\\\\c\\end{pmatrix}",
        "matrix[cols=2,env=pmatrix,rows=2]('a' | 'b' | 'c' | )",
        "\\begin{pmatrix}a&b\\\\c&\\square\\end{pmatrix}");
    // A separator opens a new line even if nothing follows, so this gives two rows, the second one
    // empty.
    add("matrix ending in a separator", "\\begin{cases}a\\\\\\end{cases}",
        "matrix[cols=1,env=cases,rows=2]('a' | )", "\\begin{cases}a\\\\\\square\\end{cases}");
    add("matrix without cells", "\\begin{pmatrix}\\end{pmatrix}", "matrix[cols=1,env=pmatrix,rows=1]()",
        "\\begin{pmatrix}\\square\\end{pmatrix}");
    add("matrix without end", "\\begin{pmatrix}a&", "matrix[cols=2,env=pmatrix,rows=1]('a' | )",
        "\\begin{pmatrix}a&\\square\\end{pmatrix}");
    add("matrix cell stopped by a brace", "\\begin{pmatrix}a}b", "matrix[cols=1,env=pmatrix,rows=1]('a')",
        "\\begin{pmatrix}a\\end{pmatrix}");
    // The \right ends the unfinished matrix without being used up, so it still closes the \left
    // and c follows outside the parentheses.
    add("matrix cell stopped by right", "\\left(\\begin{pmatrix}a&b\\right)c",
        "delim[l=(,r=)](matrix[cols=2,env=pmatrix,rows=1]('a' | 'b')) 'c'",
        "\\left(\\begin{pmatrix}a&b\\end{pmatrix}\\right)c");
    add("matrix inside a numerator", "\\frac{\\begin{cases}a\\\\b}{2}",
        "frac(matrix[cols=1,env=cases,rows=2]('a' | 'b') | '2')",
        "\\frac{\\begin{cases}a\\\\b\\end{cases}}{2}");
    add("begin alone", "\\begin", "matrix[cols=1,env=,rows=1]()", "\\begin{}\\square\\end{}");
    // The body of the sum is the fraction alone; (x-a)^n stays in the outer row, and its bare
    // exponent gains braces.
    add("keyboard snippet", "f(x)=\\sum_{n=0}^{\\infty}\\frac{f^{(n)}(a)}{n!}(x-a)^n",
        "'f' '(' 'x' ')' '=' bigop[limits=1,sym=\\sum]('n' '=' '0' | '\\infty' | "
        "frac('f' sup('(' 'n' ')') '(' 'a' ')' | 'n' '!')) '(' 'x' '-' 'a' ')' sup('n')",
        "f(x)=\\sum_{n=0}^{\\infty}{\\frac{f^{(n)}(a)}{n!}}(x-a)^{n}");
}

void LatexParserTest::reads()
{
    QFETCH(QString, latex);
    QFETCH(QString, tree);
    QFETCH(QString, written);
    std::unique_ptr<MathRow> row = MathParser(latex).parseRow();
    // The tree shows where each piece landed and the text shows how it is normalised: x^2 and
    // x^{2} give the same tree and the same text.
    QCOMPARE(describe(*row), tree);
    QCOMPARE(rowToLatexClean(*row), written);
}

void LatexParserTest::readsWithinBounds_data()
{
    QTest::addColumn<QString>("latex");
    // Rows nested exactly as deep as allowed, and text exactly as long as allowed.
    QTest::newRow("deepest roots") << QStringLiteral("\\sqrt{").repeated(kMaxFormulaDepth - 1) +
                                          QStringLiteral("x") +
                                          QStringLiteral("}").repeated(kMaxFormulaDepth - 1);
    // The outermost row counts as a level too, which is why one template fewer than
    // kMaxFormulaDepth fits. The row holding only \square counts as well.
    QTest::newRow("deepest empty slot") << QStringLiteral("\\frac{").repeated(kMaxFormulaDepth - 1) +
                                               QStringLiteral("\\square") +
                                               QStringLiteral("}{2}").repeated(kMaxFormulaDepth - 1);
    QTest::newRow("longest text") << QStringLiteral("x").repeated(kMaxFormulaLength);
}

void LatexParserTest::readsWithinBounds()
{
    QFETCH(QString, latex);
    std::unique_ptr<MathRow> row = MathParser(latex).parseRow();
    // The direct parse must stay: the controller keeps refused text as a single atom and would
    // return the same LaTeX, hiding a limit that is too strict.
    QCOMPARE(rowToLatexClean(*row), latex);
    QCOMPARE(MathController(latex).latex(), latex);
}

void LatexParserTest::refusesBeyondBounds_data()
{
    QTest::addColumn<QString>("latex");
    QTest::newRow("roots one level too deep") << QStringLiteral("\\sqrt{").repeated(kMaxFormulaDepth) +
                                                     QStringLiteral("x") +
                                                     QStringLiteral("}").repeated(kMaxFormulaDepth);
    QTest::newRow("empty slot one level too deep") << QStringLiteral("\\frac{").repeated(kMaxFormulaDepth) +
                                                          QStringLiteral("}{2}").repeated(kMaxFormulaDepth);
    // Missing closing braces are not the reason for refusal, since \frac{a is read. Plain groups
    // are bounded too, although they leave no level behind in the tree.
    QTest::newRow("nested braces") << QStringLiteral("{").repeated(100000) + QStringLiteral("x");
    QTest::newRow("chained scripts") << QStringLiteral("x") + QStringLiteral("^").repeated(50000);
    QTest::newRow("nested lefts") << QStringLiteral("\\left(").repeated(20000);
    QTest::newRow("nested matrices") << QStringLiteral("\\begin{cases}").repeated(600);
    QTest::newRow("too long") << QStringLiteral("x").repeated(kMaxFormulaLength + 1);
    // About 7000 characters would need 3001 columns times 2001 rows, over six million cells once
    // every row is filled up to the widest.
    QTest::newRow("matrix too large")
        << QStringLiteral("\\begin{pmatrix}") + QStringLiteral("&").repeated(3000) +
               QStringLiteral("\\\\").repeated(2000) + QStringLiteral("\\end{pmatrix}");
}

void LatexParserTest::refusesBeyondBounds()
{
    QFETCH(QString, latex);
    QVERIFY_THROWS_EXCEPTION(MathParseError, MathParser(latex).parseRow());
    // Opened in the editor, the text survives whole as one opaque atom.
    MathController controller(QStringLiteral("  ") + latex + QStringLiteral(" \n"));
    // The blanks and the line break around the text are trimmed off, so the atom holds just the
    // original text.
    QCOMPARE(controller.rootRow().size(), 1);
    QVERIFY(controller.rootRow().at(0)->asAtom());
    QCOMPARE(controller.latex(), latex);
}

void LatexParserTest::raggedMatrixIsCompleted()
{
    // Every row gets the width of the widest; the cells missing from the text are empty.
    const QString latex = QStringLiteral("\\begin{pmatrix}") + QStringLiteral("&").repeated(80) +
                          QStringLiteral("\\\\").repeated(60);
    // The text gives 81 cells in the first row and one in each of the 60 others, so 60 * 80 = 4800
    // of the 4941 cells are filled in. There is no \end either.
    std::unique_ptr<MathRow> row = MathParser(latex).parseRow();
    const TemplateNode *matrix = row->at(0)->asTemplate();
    QCOMPARE(matrix->attrs.value(QStringLiteral("rows")), QStringLiteral("61"));
    QCOMPARE(matrix->attrs.value(QStringLiteral("cols")), QStringLiteral("81"));
    QCOMPARE(matrix->slotCount(), 61 * 81);
    for (const auto &cell : matrix->slotRows)
        QVERIFY(cell->isEmpty());
}

TOVREL_REGISTER_TEST(LatexParserTest);

#include "latex_parser_test.moc"
