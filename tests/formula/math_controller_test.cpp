/*
 * Drives the formula editor's controller through key sequences and through edits at its size
 * limits. A table row lists steps with the clean text and the caret text expected after each;
 * apply turns a step into a controller call, and the result is checked for consistency, compared
 * and opened again. Steps of one row share a controller, so each depends on the state left by
 * those before it. The other tests build their formulas directly and check that an edit which
 * would break a limit leaves text and caret unchanged.
 */
#include "formula/latex_parser.h"
#include "formula/math_controller.h"
#include "formula_ops.h"
#include "formula_test_util.h"
#include "support/test_main.h"

using namespace formula_test;

namespace {

// One step of a key sequence: "A <token>" insertAtom, "T <name> <slot>" insertTemplate of a
// keyboard template (formula_ops.h), "L <latex>" insertLatex, "<", ">", "BS", "DEL", "NL".
void apply(MathController &c, const QString &step)
{
    // Only the letter and one blank are cut off, so the token itself may contain blanks; the same
    // holds for "L".
    if (step.startsWith(QLatin1String("A "))) {
        c.insertAtom(step.mid(2));
    } else if (step.startsWith(QLatin1String("T "))) {
        // The blanks separate three parts, so a template step always needs its slot number: "T
        // frac -1" gives the name frac and the slot -1.
        const QStringList parts = step.split(u' ');
        c.insertTemplate(formula_ops::keyTemplate(parts.at(1)), parts.at(2).toInt());
    } else if (step.startsWith(QLatin1String("L "))) {
        c.insertLatex(step.mid(2));
    } else if (step == QLatin1String("<")) {
        c.moveLeft();
    } else if (step == QLatin1String(">")) {
        c.moveRight();
    } else if (step == QLatin1String("BS")) {
        c.backspace();
    } else if (step == QLatin1String("DEL")) {
        c.del();
    } else if (step == QLatin1String("NL")) {
        c.newLine();
    } else {
        // Aborting keeps a mistyped step from passing as a key that does nothing, which several
        // rows expect.
        qFatal("unknown step %s", qPrintable(step));
    }
}

using Steps = QList<QStringList>; // {step, clean LaTeX, caret LaTeX in shorthand}

} // namespace

// Placed at global scope because the macro specialises a Qt template and cannot stand inside the
// unnamed namespace.
Q_DECLARE_METATYPE(Steps)

class MathControllerTest : public QObject {
    Q_OBJECT

private slots:
    void keySequences_data();
    void keySequences();
    void emptyFormula_data();
    void emptyFormula();
    void nestingStopsAtTheBound();
    void lengthStopsAtTheBound();
    void backspaceMayNotGrowPastTheBound();
    void unreadableSnippetBecomesOneAtom();
};

void MathControllerTest::keySequences_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<Steps>("steps");

    auto add = [](const char *name, const char *initial, Steps steps) {
        QTest::newRow(name) << QString::fromUtf8(initial) << steps;
    };
    // The caret starts at the end of an opened formula, and moving right from there has no effect.
    add("caret at the end", "x+1", {{"open", "x+1", "x+1‸"}, {">", "x+1", "x+1‸"}});
    // With several lines the caret starts inside the last line, not behind the cases wrapper.
    add("caret at the end of the last line", "\\begin{cases}a\\\\b\\end{cases}",
        {{"open", "\\begin{cases}a\\\\b\\end{cases}", "\\begin{cases}a\\\\b‸\\end{cases}"}});
    // Moving right leaves the numerator for the denominator and then the fraction; moving left
    // visits the same places in reverse and stops at the start of the formula. From in front of
    // the fraction, moving right enters the numerator.
    add("fraction keys", "",
        {{"T frac 0", "\\frac{\\square}{\\square}", "\\frac{▢}{\\square}"},
         {"A 1", "\\frac{1}{\\square}", "\\frac{1‸}{\\square}"},
         {">", "\\frac{1}{\\square}", "\\frac{1}{▢}"},
         {"A 2", "\\frac{1}{2}", "\\frac{1}{2‸}"},
         {">", "\\frac{1}{2}", "\\frac{1}{2}‸"},
         {"<", "\\frac{1}{2}", "\\frac{1}{2‸}"},
         {"<", "\\frac{1}{2}", "\\frac{1}{‸2}"},
         {"<", "\\frac{1}{2}", "\\frac{1‸}{2}"},
         {"<", "\\frac{1}{2}", "\\frac{‸1}{2}"},
         {"<", "\\frac{1}{2}", "‸\\frac{1}{2}"},
         {"<", "\\frac{1}{2}", "‸\\frac{1}{2}"},
         {">", "\\frac{1}{2}", "\\frac{‸1}{2}"}});
    // A fraction has slots 0 and 1, so 5 is brought down to 1 and the caret lands in the
    // denominator.
    add("slot number clamped", "", {{"T frac 5", "\\frac{\\square}{\\square}", "\\frac{\\square}{▢}"}});
    // A negative number is not clamped to 0: it leaves the caret behind the new template.
    add("negative slot number", "",
        {{"T frac -1", "\\frac{\\square}{\\square}", "\\frac{\\square}{\\square}‸"}});
    // Backspace behind a template with content only steps into its last slot. The next one removes
    // the 2, and one more in the now empty slot moves in front of the fraction, keeping it because
    // the 1 is still there.
    add("backspace through a fraction", "\\frac{1}{2}",
        {{"open", "\\frac{1}{2}", "\\frac{1}{2}‸"},
         {"BS", "\\frac{1}{2}", "\\frac{1}{2‸}"},
         {"BS", "\\frac{1}{\\square}", "\\frac{1}{▢}"},
         {"BS", "\\frac{1}{\\square}", "‸\\frac{1}{\\square}"},
         {"BS", "\\frac{1}{\\square}", "‸\\frac{1}{\\square}"}});
    // Without content in either slot there is nothing to step into, so backspace from behind
    // removes the whole fraction.
    add("backspace removes an empty fraction", "",
        {{"T frac -1", "\\frac{\\square}{\\square}", "\\frac{\\square}{\\square}‸"},
         {"BS", "\\square", "▢"}});
    // From inside the empty slot backspace only moves out in front, even though the root is now
    // empty; DEL then removes it.
    add("backspace into a root", "\\sqrt{x}",
        {{"BS", "\\sqrt{x}", "\\sqrt{x‸}"},
         {"BS", "\\sqrt{\\square}", "\\sqrt{▢}"},
         {"BS", "\\sqrt{\\square}", "‸\\sqrt{\\square}"},
         {"DEL", "\\square", "▢"}});
    // DEL in an empty slot dissolves the template: what the other slots hold moves into the
    // surrounding row, with the caret behind it.
    add("del dissolves a fraction", "\\frac{\\square}{2}",
        {{"<", "\\frac{\\square}{2}", "\\frac{\\square}{2‸}"},
         {"<", "\\frac{\\square}{2}", "\\frac{\\square}{‸2}"},
         {"<", "\\frac{\\square}{2}", "\\frac{▢}{2}"},
         {"DEL", "2", "2‸"}});
    // The kept 0 takes the place of the limit between a and b, and the caret goes directly behind
    // it, not to the end of the row.
    add("del dissolves a limit into its row", "a\\lim_{{\\square} \\to {0}}b",
        {{"<", "a\\lim_{{\\square} \\to {0}}b", "a\\lim_{{\\square} \\to {0}}‸b"},
         {"<", "a\\lim_{{\\square} \\to {0}}b", "a\\lim_{{\\square} \\to {0‸}}b"},
         {"<", "a\\lim_{{\\square} \\to {0}}b", "a\\lim_{{\\square} \\to {‸0}}b"},
         {"<", "a\\lim_{{\\square} \\to {0}}b", "a\\lim_{{▢} \\to {0}}b"},
         {"DEL", "a0b", "a0‸b"}});
    // DEL does not delete the atom after the caret; it acts on empty slots, lines and templates.
    add("del between atoms does nothing", "ab", {{"<", "ab", "a‸b"}, {"DEL", "ab", "a‸b"}});
    add("del removes the empty template after the caret", "",
        {{"A x", "x", "x‸"},
         {"T sqrt -1", "x\\sqrt{\\square}", "x\\sqrt{\\square}‸"},
         {"<", "x\\sqrt{\\square}", "x\\sqrt{▢}"},
         {"<", "x\\sqrt{\\square}", "x‸\\sqrt{\\square}"},
         {"DEL", "x", "x‸"}});
    add("del removes the empty template before the caret", "",
        {{"T sqrt -1", "\\sqrt{\\square}", "\\sqrt{\\square}‸"}, {"DEL", "\\square", "▢"}});
    // Removing an empty line puts the caret at the end of the line before it.
    add("del removes an empty line", "\\begin{cases}a\\\\\\square\\\\c\\end{cases}",
        {{"open", "\\begin{cases}a\\\\\\square\\\\c\\end{cases}",
          "\\begin{cases}a\\\\\\square\\\\c‸\\end{cases}"},
         {"<", "\\begin{cases}a\\\\\\square\\\\c\\end{cases}",
          "\\begin{cases}a\\\\\\square\\\\‸c\\end{cases}"},
         {"<", "\\begin{cases}a\\\\\\square\\\\c\\end{cases}", "\\begin{cases}a\\\\▢\\\\c\\end{cases}"},
         {"DEL", "\\begin{cases}a\\\\c\\end{cases}", "\\begin{cases}a‸\\\\c\\end{cases}"}});
    // With no line before it, the caret goes to the end of the line that moves up. The wrapper
    // stays even with one line left.
    add("del removes an empty first line", "\\begin{cases}\\square\\\\b\\end{cases}",
        {{"<", "\\begin{cases}\\square\\\\b\\end{cases}", "\\begin{cases}\\square\\\\‸b\\end{cases}"},
         {"<", "\\begin{cases}\\square\\\\b\\end{cases}", "\\begin{cases}▢\\\\b\\end{cases}"},
         {"DEL", "\\begin{cases}b\\end{cases}", "\\begin{cases}b‸\\end{cases}"}});
    // When the only line is empty, the wrapper itself goes and an empty formula remains.
    add("del dissolves a one-line wrapper", "\\begin{cases}\\square\\end{cases}",
        {{"open", "\\begin{cases}\\square\\end{cases}", "\\begin{cases}▢\\end{cases}"},
         {"DEL", "\\square", "▢"}});
    // A new line splits the row at the caret. At the start of a line that puts an empty line
    // above, while the caret stays in front of b.
    add("new lines", "a+b",
        {{"<", "a+b", "a+‸b"},
         {"NL", "\\begin{cases}a+\\\\b\\end{cases}", "\\begin{cases}a+\\\\‸b\\end{cases}"},
         {"NL", "\\begin{cases}a+\\\\\\square\\\\b\\end{cases}",
          "\\begin{cases}a+\\\\\\square\\\\‸b\\end{cases}"},
         {"<", "\\begin{cases}a+\\\\\\square\\\\b\\end{cases}", "\\begin{cases}a+\\\\▢\\\\b\\end{cases}"},
         {"DEL", "\\begin{cases}a+\\\\b\\end{cases}", "\\begin{cases}a+‸\\\\b\\end{cases}"}});
    add("enter at the end", "a+b",
        {{"NL", "\\begin{cases}a+b\\\\\\square\\end{cases}", "\\begin{cases}a+b\\\\▢\\end{cases}"}});
    // Lines exist only at the top level, so inside a slot the key changes neither the text nor the
    // caret.
    add("new line inside a fraction does nothing", "",
        {{"T frac 0", "\\frac{\\square}{\\square}", "\\frac{▢}{\\square}"},
         {"A 1", "\\frac{1}{\\square}", "\\frac{1‸}{\\square}"},
         {"NL", "\\frac{1}{\\square}", "\\frac{1‸}{\\square}"}});
    add("insert latex", "", {{"L f(x)", "f(x)", "f(x)‸"}});
    add("derivative key", "",
        {{"T ddx -1", "\\frac{d}{dx}", "\\frac{d}{dx}‸"},
         {"T paren 0", "\\frac{d}{dx}\\left(\\square\\right)", "\\frac{d}{dx}\\left(▢\\right)"},
         {"A x", "\\frac{d}{dx}\\left(x\\right)", "\\frac{d}{dx}\\left(x‸\\right)"}});
    // The inserted text is parsed, so it comes back normalised, with the sum's body and the last
    // exponent in braces.
    add("taylor key", "",
        {{"L f(x)=\\sum_{n=0}^{\\infty}\\frac{f^{(n)}(a)}{n!}(x-a)^n",
          "f(x)=\\sum_{n=0}^{\\infty}{\\frac{f^{(n)}(a)}{n!}}(x-a)^{n}",
          "f(x)=\\sum_{n=0}^{\\infty}{\\frac{f^{(n)}(a)}{n!}}(x-a)^{n}‸"}});
    add("function key", "",
        {{"A \\sin", "\\sin", "\\sin‸"},
         {"T paren 0", "\\sin\\left(\\square\\right)", "\\sin\\left(▢\\right)"},
         {"A x", "\\sin\\left(x\\right)", "\\sin\\left(x‸\\right)"},
         {">", "\\sin\\left(x\\right)", "\\sin\\left(x\\right)‸"},
         {"BS", "\\sin\\left(x\\right)", "\\sin\\left(x‸\\right)"},
         {"BS", "\\sin\\left(\\square\\right)", "\\sin\\left(▢\\right)"},
         {"BS", "\\sin\\left(\\square\\right)", "\\sin‸\\left(\\square\\right)"},
         {"BS", "\\left(\\square\\right)", "‸\\left(\\square\\right)"},
         {"DEL", "\\square", "▢"}});
    // The blank in \sin x appears only when a letter follows directly. With the caret between
    // them, its own backslash already ends the command name, so no blank is written.
    add("function name before a letter", "",
        {{"A \\sin", "\\sin", "\\sin‸"}, {"A x", "\\sin x", "\\sin x‸"}, {"<", "\\sin x", "\\sin‸x"}});
    // The second superscript follows a script and not an atom, so it is written on an empty base
    // instead of forming x^{2}^{3}.
    add("powers", "",
        {{"A x", "x", "x‸"},
         {"T sup2 -1", "x^{2}", "x^{2}‸"},
         {"T sup 0", "x^{2}{}^{\\square}", "x^{2}{}^{▢}"},
         {"A 3", "x^{2}{}^{3}", "x^{2}{}^{3‸}"}});
    add("leading subscript", "",
        {{"T sub 0", "{}_{\\square}", "{}_{▢}"},
         {"A 1", "{}_{1}", "{}_{1‸}"},
         {">", "{}_{1}", "{}_{1}‸"},
         {"<", "{}_{1}", "{}_{1‸}"}});
    // The braces around ] also enclose the caret while it is in the index, as otherwise the
    // bracket would close the index too early.
    add("bracket typed in a root index", "",
        {{"T nthroot 0", "\\sqrt[\\square]{\\square}", "\\sqrt[▢]{\\square}"},
         {"A ]", "\\sqrt[{]}]{\\square}", "\\sqrt[{]‸}]{\\square}"},
         {">", "\\sqrt[{]}]{\\square}", "\\sqrt[{]}]{▢}"}});
    add("combination key", "",
        {{"T pcC 0", "{}_{\\square}C_{\\square}", "{}_{▢}C_{\\square}"},
         {"A n", "{}_{n}C_{\\square}", "{}_{n‸}C_{\\square}"},
         {">", "{}_{n}C_{\\square}", "{}_{n}C_{▢}"},
         {"A k", "{}_{n}C_{k}", "{}_{n}C_{k‸}"}});
    add("reaction arrow key", "",
        {{"T rxn 0", "\\xrightarrow{\\square}", "\\xrightarrow{▢}"},
         {"A A", "\\xrightarrow{A}", "\\xrightarrow{A‸}"}});
    // DEL removes a matrix row when all of its cells are empty. The second DEL meets the last row,
    // also empty, and takes the whole matrix away.
    add("del removes an empty matrix row", "",
        {{"T m2x2 0", "\\begin{pmatrix}\\square&\\square\\\\\\square&\\square\\end{pmatrix}",
          "\\begin{pmatrix}▢&\\square\\\\\\square&\\square\\end{pmatrix}"},
         {"DEL", "\\begin{pmatrix}\\square&\\square\\end{pmatrix}",
          "\\begin{pmatrix}▢&\\square\\end{pmatrix}"},
         {"DEL", "\\square", "▢"}});
    // The a shares its row with the empty cell, so DEL does nothing here; unlike a fraction, a
    // matrix is not dissolved while the row has content.
    add("del keeps a matrix row with content", "\\begin{pmatrix}a&\\square\\\\c&d\\end{pmatrix}",
        {{"<", "\\begin{pmatrix}a&\\square\\\\c&d\\end{pmatrix}",
          "\\begin{pmatrix}a&\\square\\\\c&d‸\\end{pmatrix}"},
         {"<", "\\begin{pmatrix}a&\\square\\\\c&d\\end{pmatrix}",
          "\\begin{pmatrix}a&\\square\\\\c&‸d\\end{pmatrix}"},
         {"<", "\\begin{pmatrix}a&\\square\\\\c&d\\end{pmatrix}",
          "\\begin{pmatrix}a&\\square\\\\c‸&d\\end{pmatrix}"},
         {"<", "\\begin{pmatrix}a&\\square\\\\c&d\\end{pmatrix}",
          "\\begin{pmatrix}a&\\square\\\\‸c&d\\end{pmatrix}"},
         {"<", "\\begin{pmatrix}a&\\square\\\\c&d\\end{pmatrix}", "\\begin{pmatrix}a&▢\\\\c&d\\end{pmatrix}"},
         {"DEL", "\\begin{pmatrix}a&\\square\\\\c&d\\end{pmatrix}",
          "\\begin{pmatrix}a&▢\\\\c&d\\end{pmatrix}"}});
    // After the last row is gone, the caret moves to the end of the last cell in the row above.
    add("del removes the last matrix row", "\\begin{pmatrix}a&b\\\\\\square&\\square\\end{pmatrix}",
        {{"<", "\\begin{pmatrix}a&b\\\\\\square&\\square\\end{pmatrix}",
          "\\begin{pmatrix}a&b\\\\\\square&▢\\end{pmatrix}"},
         {"DEL", "\\begin{pmatrix}a&b\\end{pmatrix}", "\\begin{pmatrix}a&b‸\\end{pmatrix}"}});
    // With one column each cell is a row of its own, so a single empty cell is enough for DEL to
    // remove it.
    add("one-column matrix loses a cell", "",
        {{"T m3x1 0", "\\begin{pmatrix}\\square\\\\\\square\\\\\\square\\end{pmatrix}",
          "\\begin{pmatrix}▢\\\\\\square\\\\\\square\\end{pmatrix}"},
         {"DEL", "\\begin{pmatrix}\\square\\\\\\square\\end{pmatrix}",
          "\\begin{pmatrix}▢\\\\\\square\\end{pmatrix}"}});
}

void MathControllerTest::keySequences()
{
    QFETCH(QString, initial);
    QFETCH(Steps, steps);
    MathController c(initial);
    for (const QStringList &step : steps) {
        // "open" is no key: it checks the state right after construction, before anything is
        // pressed.
        if (step.at(0) != QLatin1String("open"))
            apply(c, step.at(0));
        const QByteArray where = "after " + step.at(0).toUtf8();
        // The consistency check reports a problem as text, so an empty string means that none was
        // found.
        QVERIFY2(formula_ops::checkController(c).isEmpty(), where);
        QCOMPARE(c.latex(), step.at(1));
        QCOMPARE(c.latexWithCaret(), caretText(step.at(2)));
        // What the editor returns opens again as the same formula.
        QCOMPARE(MathController(c.latex()).latex(), c.latex());
    }
}

void MathControllerTest::emptyFormula_data()
{
    QTest::addColumn<QString>("initial");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("  \t ");
    QTest::newRow("placeholder") << QStringLiteral("\\square");
}

void MathControllerTest::emptyFormula()
{
    QFETCH(QString, initial);
    MathController c(initial);
    QVERIFY(c.isEmpty());
    QCOMPARE(c.caretIndex(), 0);
    // The addresses are compared, since the caret must be in the root row itself and not in some
    // other empty row.
    QCOMPARE(&c.caretRow(), &c.rootRow());
    QCOMPARE(c.latex(), QStringLiteral("\\square"));
    QCOMPARE(c.latexWithCaret(), kCaretSquare);
    // None of these keys has anything to move over or remove, so each must leave the empty formula
    // as it is.
    c.moveLeft();
    c.moveRight();
    c.backspace();
    c.del();
    QVERIFY(c.isEmpty());
}

void MathControllerTest::nestingStopsAtTheBound()
{
    MathController c;
    // The last eleven insertions are refused, because the root row already takes up one of the
    // allowed levels.
    for (int i = 0; i < kMaxFormulaDepth + 10; ++i)
        c.insertTemplate(makeTemplate(QStringLiteral("sqrt"), 1), 0);
    QCOMPARE(c.latex().count(QStringLiteral("\\sqrt{")), kMaxFormulaDepth - 1);
    // The caret stayed in the innermost slot; atoms still go in, structure does not.
    c.insertLatex(QStringLiteral("\\frac{1}{2}"));
    c.insertAtom(QStringLiteral("x"));
    const QString expected = QStringLiteral("\\sqrt{").repeated(kMaxFormulaDepth - 1) + QStringLiteral("x") +
                             QStringLiteral("}").repeated(kMaxFormulaDepth - 1);
    QCOMPARE(c.latex(), expected);
    QCOMPARE(formula_ops::checkRoundTrip(c), QString());

    // A line break would put the whole formula one level deeper.
    for (int i = 0; i < kMaxFormulaDepth; ++i)
        c.moveRight();
    // kMaxFormulaDepth - 1 moves leave all the roots; the one move to spare does nothing at the
    // end of the formula.
    QCOMPARE(&c.caretRow(), &c.rootRow());
    c.newLine();
    QCOMPARE(c.latex(), expected);
    QCOMPARE(formula_ops::checkController(c), QString());
}

void MathControllerTest::lengthStopsAtTheBound()
{
    MathController c;
    const QString longest = QStringLiteral("x").repeated(kMaxFormulaLength - 1) + u'y';
    // All the x characters go in as one atom, and y as a second one. The length limit counts the
    // characters of the text, not the atoms.
    c.insertAtom(longest.chopped(1));
    c.insertAtom(QStringLiteral("y"));
    QCOMPARE(c.latex(), longest);
    c.insertAtom(QStringLiteral("z"));
    c.insertLatex(QStringLiteral("z"));
    c.newLine();
    c.insertTemplate(makeTemplate(QStringLiteral("frac"), 2), 0);
    QCOMPARE(c.latex(), longest);
    // The caret mark makes this text longer than the limit, which applies to the clean LaTeX
    // alone.
    QCOMPARE(c.latexWithCaret(), longest + kCaretMark);
    QCOMPARE(formula_ops::checkController(c), QString());
    QCOMPARE(formula_ops::checkRoundTrip(c), QString());
    // Backspace takes off one whole atom, here the y, so it frees a single character and leaves
    // the x atom whole.
    c.backspace();
    QCOMPARE(c.latex(), longest.chopped(1));
}

void MathControllerTest::backspaceMayNotGrowPastTheBound()
{
    // y…y^{a}x^{b}: removing x gives the second superscript an empty base, one character more.
    MathController c;
    c.insertTemplate(makeTemplate(QStringLiteral("sup"), 1), 0);
    c.insertAtom(QStringLiteral("a"));
    c.moveRight();
    c.insertAtom(QStringLiteral("x"));
    c.insertTemplate(makeTemplate(QStringLiteral("sup"), 1), 0);
    c.insertAtom(QStringLiteral("b"));
    // Six moves reach the start from behind b; the extra ones have no effect there.
    for (int i = 0; i < 10; ++i)
        c.moveLeft();
    QCOMPARE(c.caretIndex(), 0);
    // The rest, ^{a}x^{b}, takes 9 characters, so this atom fills the formula exactly to the
    // limit.
    c.insertAtom(QStringLiteral("y").repeated(kMaxFormulaLength - 9));
    // The moves go in front of a, behind a, out of the first superscript and past x, which leaves
    // the caret between x and its superscript.
    for (int i = 0; i < 4; ++i)
        c.moveRight();
    const QString full = c.latex();
    QCOMPARE(full.size(), kMaxFormulaLength);
    QVERIFY(full.endsWith(QLatin1String("y^{a}x^{b}")));
    const QString caret = c.latexWithCaret();
    QVERIFY(caret.endsWith(QStringLiteral("^{a}x") + kCaretMark + QStringLiteral("^{b}")));
    // Without x the end would read ^{a}{}^{b}, 10 characters in place of 9 and so one over the
    // limit. The key must then change nothing, not even the caret.
    c.backspace();
    QCOMPARE(c.latex(), full);
    QCOMPARE(c.latexWithCaret(), caret);
    QCOMPARE(formula_ops::checkController(c), QString());
    // A removal that shrinks the formula still works there.
    for (int i = 0; i < 4; ++i)
        c.moveLeft();
    // The caret is back behind the long y atom. Removing it adds an empty base of two characters
    // but frees far more, so the edit is accepted.
    c.backspace();
    QCOMPARE(c.latex(), QStringLiteral("{}^{a}x^{b}"));
}

void MathControllerTest::unreadableSnippetBecomesOneAtom()
{
    MathController c(QStringLiteral("a"));
    const QString deep = QStringLiteral("{").repeated(500) + QStringLiteral("x");
    c.insertLatex(deep);
    // The snippet is refused by the parser but not lost: it joins the row as one atom after a, and
    // the caret goes behind it.
    QCOMPARE(c.rootRow().size(), 2);
    QCOMPARE(c.rootRow().at(1)->asAtom()->token, deep);
    QCOMPARE(c.caretIndex(), 2);
}

TOVREL_REGISTER_TEST(MathControllerTest);

#include "math_controller_test.moc"
