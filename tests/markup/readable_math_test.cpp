/*
 * Checks how LaTeX becomes a one-line readable form and how that form is split, measured and
 * drawn. The conversion rows run source text through latexToReadable, which marks a fraction with
 * three marker characters: start, bar and end. The later tests begin from such marked strings,
 * built by hand, and follow them through span building, width measuring and the MathText view. The
 * measuring tests depend on a Times-compatible face, which one test checks by itself.
 */
#include "support/test_main.h"

#include "formula/readable_math.h"
#include "screens/rich/math_text.h"

#include <QFontInfo>

namespace {

// The markers written as E1, E2 and E3, so that the rows read like the readable form.
QString shown(QString readable)
{
    // The parameter is a copy, so the in-place replaces leave the caller's string alone.
    return readable.replace(ReadableMath::kFractionStart, QStringLiteral("E1"))
        .replace(ReadableMath::kFractionBar, QStringLiteral("E2"))
        .replace(ReadableMath::kFractionEnd, QStringLiteral("E3"));
}

// The inverse of shown: "E11E22E3" becomes start, 1, bar, 2, end. Any E1, E2 or E3 in a test
// string turns into a marker, so these pairs cannot be used as plain text.
QString marked(QString shownForm)
{
    return shownForm.replace(QStringLiteral("E1"), ReadableMath::kFractionStart)
        .replace(QStringLiteral("E2"), ReadableMath::kFractionBar)
        .replace(QStringLiteral("E3"), ReadableMath::kFractionEnd);
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data runs before its namesake and
// fills the table that QFETCH reads.
class ReadableMathTest : public QObject {
    Q_OBJECT
private slots:
    void latexToReadable_data()
    {
        // Both columns are QString, and Qt Test reads the plain literals streamed into them as
        // UTF-8, so signs such as √ can stand directly in the rows.
        QTest::addColumn<QString>("latex");
        QTest::addColumn<QString>("readable");
        // The plain rows.
        QTest::newRow("fraction") << "\\frac{1}{2}"
                                  << "E11E22E3";
        // Blanks at the edges of both parts go, so they add no width to the drawn fraction.
        QTest::newRow("fraction parts trimmed") << "\\frac{ a+b }{ c }"
                                                << "E1a+bE2cE3";
        QTest::newRow("braced scripts") << "x^{2}+y_{1}"
                                        << "x²+y₁";
        QTest::newRow("bare superscript") << "x^2"
                                          << "x²";
        // Without braces a script covers one character: the 1 is raised and the 0 stays on the
        // line. The next row needs braces to raise both.
        QTest::newRow("bare superscript takes one") << "x^10"
                                                    << "x¹0";
        QTest::newRow("braced superscript") << "x^{10}"
                                            << "x¹⁰";
        // A letter without a raised form falls back to the plain letter, and the caret and braces
        // still go.
        QTest::newRow("no superscript q") << "x^{q}"
                                          << "xq";
        QTest::newRow("negative exponent") << "e^{-x}"
                                           << "e⁻ˣ";
        QTest::newRow("bare subscript") << "H_2O"
                                        << "H₂O";
        QTest::newRow("root") << "\\sqrt{x+1}"
                              << "√(x+1)";
        // A root is not a fraction part, so the fraction under it keeps its markers. Inside
        // another fraction the same root gets 1/2 instead.
        QTest::newRow("fraction under a root") << "\\sqrt{\\frac{1}{2}}"
                                               << "√(E11E22E3)";
        // The sizing words go, but the blanks inside the brackets stay.
        QTest::newRow("left and right") << "\\left( x \\right)"
                                        << "( x )";
        QTest::newRow("less or equal") << "a \\leq b"
                                       << "a ≤ b";
        QTest::newRow("times and divide") << "a \\times b \\div c"
                                          << "a × b ÷ c";
        // The thin space leaves nothing behind, unlike the backslash-blank in the spacing row,
        // which leaves a real blank.
        QTest::newRow("thin space") << "a\\,b"
                                    << "ab";
        QTest::newRow("function name") << "\\sin x"
                                       << "sin x";
        QTest::newRow("text") << "\\text{kg}"
                              << "kg";
        QTest::newRow("accent") << "\\vec{a}"
                                << "a";
        QTest::newRow("group") << "{a}"
                               << "a";
        // Long and short names stand side by side here: taking \ge out of \geq first would leave a
        // stray q after the sign.
        QTest::newRow("symbol rows") << "\\pi\\cdot\\pm\\mp\\le\\geq\\ge\\neq\\approx\\infty"
                                     << "π·±∓≤≥≥≠≈∞";
        QTest::newRow("greek rows") << "\\alpha\\beta\\gamma\\delta\\theta\\lambda\\mu\\sigma\\phi\\omega"
                                    << "αβγδθλμσφω";
        // These names differ from the Greek row above just by their first letter, so matching has
        // to respect case.
        QTest::newRow("capital greek") << "\\Delta\\Sigma\\Omega\\Gamma"
                                       << "ΔΣΩΓ";
        QTest::newRow("spacing") << "a\\!b\\ c"
                                 << "ab c";
        // A fraction around a root is resolved after the root.
        QTest::newRow("root inside a fraction") << "\\frac{\\sqrt{2}}{2}"
                                                << "E1√(2)E22E3";
        QTest::newRow("script inside a fraction") << "\\frac{x^{2}}{2}"
                                                  << "E1x²E22E3";
        // No marker inside a part: an inner fraction is a/b.
        QTest::newRow("fraction in a numerator") << "\\frac{\\frac{1}{2}}{3}"
                                                 << "E11/2E23E3";
        // The outer fraction alone keeps markers; each inner one is written with a slash, giving
        // a/b over c/d.
        QTest::newRow("fraction in both parts") << "\\frac{\\frac{a}{b}}{\\frac{c}{d}}"
                                                << "E1a/bE2c/dE3";
        // The slash form has to reach through the root too: a marker left in the numerator would
        // end the outer fraction's part too early.
        QTest::newRow("root of a fraction in a fraction") << "\\frac{\\sqrt{\\frac{1}{2}}}{3}"
                                                          << "E1√(1/2)E23E3";
        // An exponent holding a fraction cannot be raised, so the caret stays and brackets show
        // where the exponent ends.
        QTest::newRow("fraction in an exponent") << "x^{\\frac{1}{2}}"
                                                 << "x^(1/2)";
        // Symbols before scripts: the exponent is π, not the letters of its name.
        QTest::newRow("symbol in an exponent") << "e^{\\pi}"
                                               << "eπ";
        // The alpha stays on the line as itself, without the underscore.
        QTest::newRow("symbol in a subscript") << "a_{\\alpha}"
                                               << "aα";
        // What the formula writer makes beyond the rows above.
        QTest::newRow("sum with limits") << "\\sum_{n=1}^{n}{n}"
                                         << "∑ₙ₌₁ⁿn";
        // The upper limit ∞ has no raised form, so both limits move together into brackets, while
        // the row above keeps 1 and n as scripts.
        QTest::newRow("sum to infinity") << "\\sum_{n=0}^{\\infty}{a}"
                                         << "∑(n=0…∞)a";
        QTest::newRow("product") << "\\prod_{i=1}^{n}{i}"
                                 << "∏ᵢ₌₁ⁿi";
        QTest::newRow("integral with limits") << "\\int_{0}^{1}{x}"
                                              << "∫₀¹x";
        // The body follows the sign at once, and one, two and three integrals must not be taken
        // for each other.
        QTest::newRow("integrals without limits") << "\\int{x}\\iint{y}\\iiint{z}\\oint{t}"
                                                  << "∫x∬y∭z∮t";
        // Here the inner braces and the blanks around the arrow go. In the next row, outside a
        // limit, the blank after the arrow stays.
        QTest::newRow("limit") << "\\lim_{{x} \\to {0}}"
                               << "lim(x→0)";
        QTest::newRow("arrow") << "a\\to b"
                               << "a→ b";
        // The text over the arrow follows it in brackets. In the next row the placeholder square
        // counts as no text, so the brackets go as well.
        QTest::newRow("reaction arrow") << "A\\xrightarrow{t}B"
                                        << "A→(t)B";
        QTest::newRow("empty reaction arrow") << "A\\xrightarrow{\\square}B"
                                              << "A→B";
        QTest::newRow("floor") << "\\left\\lfloor x\\right\\rfloor "
                               << "⌊x⌋";
        QTest::newRow("ceiling") << "\\left\\lceil x\\right\\rceil "
                                 << "⌈x⌉";
        // Escaped braces are signs to show, so they must outlive the step that drops grouping
        // braces, as in the row for {a}.
        QTest::newRow("braces kept") << "\\left\\{x\\right\\}"
                                     << "{x}";
        // The source has a blank on one side alone; the result has one on each side and none
        // doubled.
        QTest::newRow("modulo") << "a\\bmod b"
                                << "a mod b";
        QTest::newRow("percent") << "50\\%"
                                 << "50%";
        QTest::newRow("cube root") << "\\sqrt[3]{x}"
                                   << "∛(x)";
        // Index 3 has a root sign of its own; another index is written before the plain sign,
        // raised where it can be.
        QTest::newRow("n-th root") << "\\sqrt[n]{x}"
                                   << "ⁿ√(x)";
        // The braces keep the first ] from closing the index. It has no raised form and so stands
        // plain before the root.
        QTest::newRow("guarded root index") << "\\sqrt[{]}]{x}"
                                            << "]√(x)";
        QTest::newRow("cases") << "\\begin{cases}x+y=1\\\\x-y=3\\end{cases}"
                               << "{x+y=1; x-y=3}";
        // Cells are joined by a comma and rows by a semicolon. The source has three backslashes in
        // a row: two end the row and the third begins \square, which stays visible here.
        QTest::newRow("matrix") << "\\begin{pmatrix}a&\\square\\\\\\square&\\square\\end{pmatrix}"
                                << "(a, □; □, □)";
        QTest::newRow("binomial") << "\\binom{n}{k}"
                                  << "C(n, k)";
        // The empty group merely carries the leading subscript and leaves nothing in the result.
        QTest::newRow("combinations") << "{}_{n}C_{k}"
                                      << "ₙCₖ";
        QTest::newRow("gcd and lcm") << "\\gcd(a,b)\\operatorname{lcm}(a,b)"
                                     << "gcd(a,b)lcm(a,b)";
        QTest::newRow("other greek") << "\\epsilon\\eta\\kappa\\nu\\rho\\tau"
                                     << "εηκνρτ";
        QTest::newRow("markers in the input are dropped") << "a\uE001b\uE002c"
                                                          << "abc";
    }

    void latexToReadable()
    {
        QFETCH(QString, latex);
        QFETCH(QString, readable);
        // The leading :: is needed: inside this class the bare name means the test slot, not the
        // converter.
        QCOMPARE(shown(::latexToReadable(latex)), readable);
    }

    void piecesAndMeasuringHelpers()
    {
        QCOMPARE(buildMathSpans(QString(), {}).size(), 0);
        const QList<MathSpan> plain = buildMathSpans(QStringLiteral("a+b"), {});
        QCOMPARE(plain.size(), 1);
        QCOMPARE(plain[0].piece.text, QStringLiteral("a+b"));
        // Splits into "x=", the fraction 1 over 2, "+" and "E1y". The last start has no bar or
        // end, so it stays in a text span with its marker.
        const QList<MathSpan> spans = buildMathSpans(marked(QStringLiteral("x=E11E22E3+E1y")), {});
        QCOMPARE(spans.size(), 4);
        QCOMPARE(spans[0].piece.text, QStringLiteral("x="));
        QVERIFY(spans[1].piece.fraction);
        QCOMPARE(spans[1].piece.numerator, QStringLiteral("1"));
        QCOMPARE(spans[1].piece.denominator, QStringLiteral("2"));
        QCOMPARE(spans[2].piece.text, QStringLiteral("+"));
        QCOMPARE(shown(spans[3].piece.text), QStringLiteral("E1y"));

        const QString text = marked(QStringLiteral("aE11E22E3b"));
        QCOMPARE(stripFractionsForMeasure(text), QStringLiteral("a1/2b"));
        // An unfinished fraction is left untouched, marker included.
        QCOMPARE(stripFractionsForMeasure(marked(QStringLiteral("aE11"))), marked(QStringLiteral("aE11")));
        QCOMPARE(countFractions(text), 1);
        // Two starts without a single end still count as two.
        QCOMPARE(countFractions(marked(QStringLiteral("E1E1aE2"))), 2);
        QCOMPARE(measureInlineWidth(QString(), 20), 0.0);
    }

    // The printed layouts measure in Times; the machine has a face with its metrics.
    void measuresInAFaceWithTimesMetrics()
    {
        QFont times(QStringLiteral("Times New Roman"));
        times.setItalic(true);
        // QFontInfo tells which face the system really chose, which may differ from the family
        // asked for.
        const QString family = QFontInfo(times).family();
        QVERIFY2(family == QLatin1String("Times New Roman") || family == QLatin1String("Liberation Serif"),
                 qPrintable(family));
        // Wider text measures wider, in proportion to the size.
        const double small = measureInlineWidth(QStringLiteral("mmmm"), 10);
        const double large = measureInlineWidth(QStringLiteral("mmmm"), 20);
        QVERIFY(small > 0);
        // Doubling the size has to double the width almost exactly, which leaves no room for
        // rounding to whole pixels.
        QVERIFY(qAbs(large - 2 * small) < 0.01);
        QVERIFY(measureInlineWidth(QStringLiteral("iiii"), 20) < large);
    }

    // What is measured is what is drawn: in the measuring face a fraction is its wider part at 0.72
    // of the size plus 4.
    void measuredWidthMatchesTheDrawnLine()
    {
        MathStyle style;
        style.font = QFont(QStringLiteral("Times New Roman"));
        style.font.setItalic(true);
        // Hinting can shift glyph advances to the pixel grid, and the drawn line would then drift
        // from the measured one.
        style.font.setHintingPreference(QFont::PreferNoHinting);
        style.size = 25; // parts at exactly 18 px
        const QString text = marked(QStringLiteral("x = E1a+bE2cE3 + E11E2100E3"));
        MathText view(text, style);
        QVERIFY(qAbs(view.sizeHint().width() - measureInlineWidth(text, 25)) <= 2);
        // The text without its two fractions keeps the blanks on both sides, hence two in a row.
        // Subtracting its width leaves the fractions alone.
        const double withoutFractions = measureInlineWidth(QStringLiteral("x =  + "), 25);
        const double fractions = measureInlineWidth(text, 25) - withoutFractions;
        // The wider parts are a+b over c and 100 under 1, so both the numerator and the
        // denominator get to decide a width.
        const double expected = measureInlineWidth(QStringLiteral("a+b"), 18) + 4 +
                                measureInlineWidth(QStringLiteral("100"), 18) + 4;
        QVERIFY(qAbs(fractions - expected) < 0.01);
    }

    void fractionsSitOnTheMiddleOfTheirLine()
    {
        MathStyle style;
        style.font = QFont(QStringLiteral("Times New Roman"));
        // No size: fractions are drawn for 14 px text.
        MathText view(marked(QStringLiteral("y = E1x+1E22E3 va E1aE2bE3 tamom")), style, std::nullopt, false);
        // The height for 400 px is asked first, so that the view has the room its own layout needs
        // at that width.
        view.resize(400, view.heightForWidth(400));
        const QList<QRectF> boxes = view.fractionBoxes();
        QCOMPARE(boxes.size(), 2);
        // Both fractions are held to the first line's middle, so the text must fit on one line at
        // this width.
        const double middle = view.lineMiddles().first();
        for (const QRectF &box : boxes)
            QVERIFY(qAbs(box.center().y() - middle) < 0.01);
        // The parts are 0.72 * 14 = 10.08 px; two lines of 1.05 times that plus 3 give a box
        // 24.168 px high.
        QVERIFY(qAbs(boxes[0].height() - (2 * 1.05 * 0.72 * 14 + 3)) < 0.01);
        // Wrapped narrow, with two lines and an ellipsis, the text ends in one.
        MathText narrow(marked(QStringLiteral("bir ikki uch to'rt besh olti yetti sakkiz")), style, 2, true);
        // At 80 px the eight words need more room than two lines offer, so the limit decides the
        // line count.
        narrow.resize(80, narrow.heightForWidth(80));
        QCOMPARE(narrow.lineMiddles().size(), 2);
    }
};

// Because Q_OBJECT stands in a .cpp file, the generated moc code has to be included after the
// class.
TOVREL_REGISTER_TEST(ReadableMathTest);
#include "readable_math_test.moc"
