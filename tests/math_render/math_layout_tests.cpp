/*
 * Checks the formula renderer by numbers instead of pictures: a text is parsed, laid out, and its
 * width, ascent and descent are compared with those of a related, often simpler, text. Taking the
 * difference of two layouts cancels the glyphs they share and leaves the space or growth under
 * test. Tests of bad, hostile and random input look at the parsed formula itself, for its error
 * message, its error position and the empty layout that follows, and some also at the time taken.
 * The class has no fields, so its tests pass nothing to each other.
 */
#include "formula/render/math_formula.h"
#include "key_faces.h"
#include "support/test_main.h"

#include <QElapsedTimer>

using mathrender::MathFormula;
using mathrender::MathLayout;
using mathrender::MathOptions;
using mathrender::MathStyle;

namespace {

// The size behind the default layouts. Limits given in em are multiplied by it, so a layout
// compared with such a limit must use this size.
constexpr qreal kSize = 20;

// Text that does not parse only logs a warning and goes on with an empty layout. A size check that
// then fails has its cause in the log.
MathLayout mathLayoutLay(const QString &latex, MathStyle style = MathStyle::Text, qreal size = kSize)
{
    const MathFormula f = MathFormula::parse(latex);
    if (!f.isValid())
        qWarning() << "not valid:" << latex << f.errorMessage();
    return f.layout(MathOptions{style, size, Qt::black, false});
}

// Descent is counted as a positive distance below the baseline, so the two parts add up to the
// full height.
qreal height(const MathLayout &l)
{
    return l.ascent() + l.descent();
}

} // namespace

class MathLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void fractionIsTallerThanItsParts_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("display") << int(MathStyle::Display);
        QTest::newRow("text") << int(MathStyle::Text);
    }
    // The numerator alone serves as the measure. The fraction must reach further than it both
    // above and below the baseline, in both styles.
    void fractionIsTallerThanItsParts()
    {
        QFETCH(int, style);
        const auto st = MathStyle(style);
        const MathLayout num = mathLayoutLay("a", st);
        const MathLayout frac = mathLayoutLay("\\frac{a}{b}", st);
        QVERIFY(frac.ascent() > num.ascent());
        QVERIFY(frac.descent() > num.descent());
        // Numerator above the bar, denominator below: more than two letters high.
        QVERIFY(height(frac) > 1.5 * height(num));
        // A taller numerator lifts the fraction's top, not its bottom.
        const MathLayout tall = mathLayoutLay("\\frac{\\frac{a}{c}}{b}", st);
        QVERIFY(tall.ascent() > frac.ascent());
    }

    // The last column holds the limit whose width is measured on its own. For \lim it repeats the
    // whole expression under the operator.
    void limitsStackInDisplayAndSitAtTheSideInline_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("withLimits");
        QTest::addColumn<QString>("script");
        QTest::newRow("sum") << "\\sum"
                             << "\\sum_{i=0}^{10}"
                             << "i=0";
        QTest::newRow("prod") << "\\prod"
                              << "\\prod_{k=1}^{n}"
                              << "k=1";
        QTest::newRow("lim") << "\\lim"
                             << "\\lim_{{x} \\to {0}}"
                             << "{x} \\to {0}";
    }
    void limitsStackInDisplayAndSitAtTheSideInline()
    {
        QFETCH(QString, op);
        QFETCH(QString, withLimits);
        QFETCH(QString, script);
        // Measured in script style, because limits are set smaller than the operator; at full size
        // the thresholds below would be too high.
        const qreal scriptWidth = mathLayoutLay("\\scriptstyle " + script).width();
        // With a width of zero the inline check below would pass without proving anything.
        QVERIFY(scriptWidth > 0);

        // Growth is the width with limits minus the width of the bare operator. With a script 20
        // px wide, limits at the side must add at least 18 px, while stacked ones must add less
        // than 18 because they lie over and under the operator.
        const qreal displayGrowth = mathLayoutLay(withLimits, MathStyle::Display).width() -
                                    mathLayoutLay(op, MathStyle::Display).width();
        const qreal inlineGrowth =
            mathLayoutLay(withLimits, MathStyle::Text).width() - mathLayoutLay(op, MathStyle::Text).width();
        // Beside the operator the limits add their width; stacked they share it.
        QVERIFY2(inlineGrowth >= 0.9 * scriptWidth, qPrintable(QString::number(inlineGrowth)));
        QVERIFY2(displayGrowth < 0.9 * scriptWidth, qPrintable(QString::number(displayGrowth)));
        // Stacked below, the lower limit makes the display form deeper than the operator.
        QVERIFY(mathLayoutLay(withLimits, MathStyle::Display).descent() >
                mathLayoutLay(op, MathStyle::Display).descent() +
                    0.5 * mathLayoutLay("\\scriptstyle x").ascent());
    }

    // The last column is a limit that the growth at the side must make room for. The first three
    // rows use 10, the wider of their two limits.
    void integralLimitsSitAtTheSideInDisplayToo_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("withLimits");
        QTest::addColumn<QString>("script");
        QTest::newRow("int") << "\\int"
                             << "\\int_{0}^{10}"
                             << "10";
        QTest::newRow("iint") << "\\iint"
                              << "\\iint_{D}^{10}"
                              << "10";
        QTest::newRow("iiint") << "\\iiint"
                               << "\\iiint_{V}^{10}"
                               << "10";
        QTest::newRow("oint") << "\\oint"
                              << "\\oint_{C}^{D}"
                              << "C";
    }
    void integralLimitsSitAtTheSideInDisplayToo()
    {
        QFETCH(QString, op);
        QFETCH(QString, withLimits);
        QFETCH(QString, script);
        const qreal scriptWidth = mathLayoutLay("\\scriptstyle " + script).width();
        // Runs in both styles: integrals differ from sums in that display style does not stack
        // their limits.
        for (const MathStyle st : {MathStyle::Display, MathStyle::Text}) {
            const qreal growth = mathLayoutLay(withLimits, st).width() - mathLayoutLay(op, st).width();
            QVERIFY2(growth >= 0.9 * scriptWidth, qPrintable(QString::number(growth)));
            // At the side the lower limit hangs beside the sign, not below it.
            QVERIFY(mathLayoutLay(withLimits, st).descent() <
                    mathLayoutLay(op, st).descent() + 0.5 * mathLayoutLay("\\scriptstyle x").ascent());
        }
        // \limits still stacks them.
        const QString stacked = QString(withLimits).replace(op, op + "\\limits");
        // The command was inserted into a copy, so \int_{0}^{10} became \int\limits_{0}^{10} and
        // the plain form is still there to compare with. Stacking shows as extra depth.
        QVERIFY(mathLayoutLay(stacked, MathStyle::Display).descent() >
                mathLayoutLay(withLimits, MathStyle::Display).descent());
    }

    // An integral keeps its limits at the side anyway, so this checks that the explicit command is
    // accepted before the scripts and leaves them there.
    void nolimitsPutsDisplayLimitsAtTheSide()
    {
        const qreal scriptWidth = mathLayoutLay("\\scriptstyle 10").width();
        const qreal growth = mathLayoutLay("\\int\\nolimits_{0}^{10}", MathStyle::Display).width() -
                             mathLayoutLay("\\int", MathStyle::Display).width();
        QVERIFY(growth >= 0.9 * scriptWidth);
    }

    // Rows are forms that display style sets larger or more openly than text style. A plain letter
    // has the same height in both and would fail the strict comparison.
    void inlineIsSmallerThanDisplay_data()
    {
        QTest::addColumn<QString>("latex");
        QTest::newRow("fraction") << "\\frac{1}{2}";
        QTest::newRow("sum") << "\\sum_{n=1}^{N} a_n";
        QTest::newRow("integral") << "\\int_0^1 x\\,dx";
        QTest::newRow("binomial") << "\\binom{n}{k}";
        QTest::newRow("root") << "\\sqrt{\\frac{a}{b}}";
    }
    void inlineIsSmallerThanDisplay()
    {
        QFETCH(QString, latex);
        const MathLayout display = mathLayoutLay(latex, MathStyle::Display);
        const MathLayout text = mathLayoutLay(latex, MathStyle::Text);
        // An empty layout has no height and would count as smaller, so it is ruled out first.
        QVERIFY(!text.isEmpty());
        QVERIFY2(height(text) < height(display),
                 qPrintable(QString("%1 vs %2").arg(height(text)).arg(height(display))));
    }

    // The formula mixes a fraction, a script and a root, so bars, shifts and gaps have to scale as
    // well as glyphs. From 16 to 32 each ratio must lie between 1.98 and 2.02, which leaves a
    // little room for rounding.
    void sizeScalesWithTheFontSize()
    {
        const MathLayout small = mathLayoutLay("\\frac{x^2+1}{\\sqrt{y}}", MathStyle::Display, 16);
        const MathLayout big = mathLayoutLay("\\frac{x^2+1}{\\sqrt{y}}", MathStyle::Display, 32);
        QVERIFY(qAbs(big.width() / small.width() - 2.0) < 0.02);
        QVERIFY(qAbs(height(big) / height(small) - 2.0) < 0.02);
    }

    void delimitersGrowWithTheirContent_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("parentheses") << "("
                                     << ")";
        QTest::newRow("brackets") << "["
                                  << "]";
        QTest::newRow("braces") << "\\{"
                                << "\\}";
        QTest::newRow("bars") << "|"
                              << "|";
        QTest::newRow("floor") << "\\lfloor"
                               << "\\rfloor";
        QTest::newRow("ceiling") << "\\lceil"
                                 << "\\rceil";
        QTest::newRow("double bars") << "\\|"
                                     << "\\|";
    }
    void delimitersGrowWithTheirContent()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        // The space after the left delimiter ends its command name: without it \lfloor and x would
        // read as the unknown command \lfloorx. TeX ignores the space in the layout.
        const auto wrap = [&](const QString &body) {
            return mathLayoutLay("\\left" + left + " " + body + "\\right" + right + " ", MathStyle::Display);
        };
        const MathLayout small = wrap("x");
        // Six rows, meant to be taller than a delimiter made of one glyph can be.
        const QString towerBody = "\\begin{matrix}a\\\\b\\\\c\\\\d\\\\e\\\\f\\end{matrix}";
        const MathLayout tower = mathLayoutLay(towerBody, MathStyle::Display);
        const MathLayout wrapped = wrap(towerBody);
        const MathLayout medium = wrap("\\frac{\\frac{a}{b}}{\\frac{c}{d}}");
        QVERIFY(height(medium) > 1.5 * height(small));
        // Past the largest glyph the delimiter is built from pieces and still covers the body.
        QVERIFY2(height(wrapped) >= 0.9 * height(tower),
                 qPrintable(QString("%1 vs %2").arg(height(wrapped)).arg(height(tower))));
        // The body alone can't account for this width, so the delimiters must take up room of
        // their own.
        QVERIFY(wrapped.width() > tower.width());
    }

    // The same fraction with no delimiter, with a dot and a bar, and with two bars, which must
    // come out in that order of width. Being narrower than the two-bar form shows that the dot
    // takes less room than a drawn bar.
    void emptyDelimiterTakesOnlyASmallSpace()
    {
        const MathLayout body = mathLayoutLay("\\frac{a}{b}", MathStyle::Display);
        const MathLayout one = mathLayoutLay("\\left.\\frac{a}{b}\\right|", MathStyle::Display);
        const MathLayout bar = mathLayoutLay("\\left|\\frac{a}{b}\\right|", MathStyle::Display);
        QVERIFY(one.width() < bar.width());
        QVERIFY(one.width() > body.width());
    }

    void spacingFollowsTheAtomClasses_data()
    {
        QTest::addColumn<QString>("spaced");
        QTest::addColumn<QString>("plain");
        // TeX measures these spaces in eighteenths of an em: 3 for thin, 4 for medium, 5 for
        // thick. A relation has a thick space on both sides, so 2 * 5 / 18 * 0.95 is about 0.53
        // em, or 10.6 px at size 20. The factor 0.95 is the tolerance.
        QTest::addColumn<double>("minimumGapEm");
        // Braces make the symbol an ordinary atom; only the spacing differs.
        QTest::newRow("relation") << "a=b"
                                  << "a{=}b" << 2 * 5.0 / 18 * 0.95;
        QTest::newRow("binary") << "a+b"
                                << "a{+}b" << 2 * 4.0 / 18 * 0.95;
        QTest::newRow("arrow relation") << "a\\to b"
                                        << "a{\\to}b" << 2 * 5.0 / 18 * 0.95;
        // A function name and a comma get one thin space, on the right only, so there is no factor
        // of two: about 0.16 em, or 3.2 px at size 20.
        QTest::newRow("function name") << "\\sin x"
                                       << "\\text{sin}x" << 3.0 / 18 * 0.95;
        QTest::newRow("punctuation") << "a,b"
                                     << "a{,}b" << 3.0 / 18 * 0.95;
    }
    void spacingFollowsTheAtomClasses()
    {
        QFETCH(QString, spaced);
        QFETCH(QString, plain);
        QFETCH(double, minimumGapEm);
        // Both texts have the same glyphs, so the difference in width is the spacing alone.
        const qreal gap = mathLayoutLay(spaced).width() - mathLayoutLay(plain).width();
        QVERIFY2(gap >= minimumGapEm * kSize, qPrintable(QString::number(gap / kSize)));
    }

    // Checks the order of the spaces instead of their sizes: thick around a relation, medium
    // around a binary operator, none between ordinary atoms.
    void relationGetsMoreRoomThanABinaryOperator()
    {
        const qreal rel = mathLayoutLay("a=b").width() - mathLayoutLay("a{=}b").width();
        const qreal bin = mathLayoutLay("a+b").width() - mathLayoutLay("a{+}b").width();
        const qreal ord = mathLayoutLay("ab").width() - mathLayoutLay("a{}b").width();
        QVERIFY(rel > bin);
        QVERIFY(bin > ord);
        // An empty group between two letters is an ordinary atom without width, so the two layouts
        // must be equally wide, not just close.
        QCOMPARE(ord, 0.0);
    }

    // Each pair writes the same symbols twice, the second time with braces that force an ordinary
    // atom. Equal widths mean the first form lost its spacing by itself.
    void spacingDropsWhereTeXDropsIt_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // A leading sign binds nothing on its left, so it is spaced as an ordinary symbol.
        QTest::newRow("unary minus") << "-b"
                                     << "{-}b";
        // The equals sign keeps its own spaces in both texts; only the minus differs. After a
        // relation it has no left operand and so is a sign, not an operator.
        QTest::newRow("minus after a relation") << "a=-b"
                                                << "a={-}b";
        // Scripts have no medium or thick spaces.
        QTest::newRow("relation in a superscript") << "x^{a=b}"
                                                   << "x^{a{=}b}";
    }
    void spacingDropsWhereTeXDropsIt()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Equal except for rounding, since widths may be added up in a different order.
        QVERIFY(qAbs(mathLayoutLay(first).width() - mathLayoutLay(second).width()) < 1e-6);
    }

    // Compares each script form with the bare letter: a superscript has to raise the top, a
    // subscript has to lower the bottom, and the two together have to do both.
    void scriptsSitAboveAndBelowTheBaseline()
    {
        const MathLayout x = mathLayoutLay("x");
        const MathLayout sup = mathLayoutLay("x^{2}");
        const MathLayout sub = mathLayoutLay("x_{2}");
        const MathLayout both = mathLayoutLay("x_{1}^{2}");
        QVERIFY(sup.ascent() > x.ascent());
        QVERIFY(sub.descent() > x.descent());
        QVERIFY(both.ascent() > x.ascent() && both.descent() > x.descent());
        // The scripts share one column instead of following each other.
        QVERIFY(both.width() < mathLayoutLay("x_{1}{}^{2}").width());
        // The empty base carries a script on its own.
        const MathLayout alone = mathLayoutLay("{}^{2}");
        QVERIFY(alone.width() > 0 && alone.ascent() > 0);
    }

    void rootsEncloseTheirRadicand()
    {
        const MathLayout x = mathLayoutLay("x", MathStyle::Display);
        const MathLayout root = mathLayoutLay("\\sqrt{x}", MathStyle::Display);
        // The sign in front of the radicand has to take at least half an em, 10 px at size 20.
        QVERIFY(root.width() > x.width() + 0.5 * kSize);
        QVERIFY(root.ascent() > x.ascent());
        const MathLayout cube = mathLayoutLay("\\sqrt[3]{x}", MathStyle::Display);
        // Equality is allowed because a small index can sit in the space over the sign's left part
        // without widening it.
        QVERIFY(cube.width() >= root.width());
        const MathLayout tall = mathLayoutLay("\\sqrt{\\frac{a}{b}}", MathStyle::Display);
        // The bar and its gap come on top of the fraction, so even a radicand that is already tall
        // must grow.
        QVERIFY(height(tall) > height(mathLayoutLay("\\frac{a}{b}", MathStyle::Display)));
    }

    // The second column is what stands under the addition. The reaction arrow has no body, so it
    // is compared with the plain arrow.
    void accentsAndArrowsAddHeight_data()
    {
        QTest::addColumn<QString>("latex");
        QTest::addColumn<QString>("body");
        QTest::newRow("vec") << "\\vec{a}"
                             << "a";
        QTest::newRow("vec over two letters") << "\\vec{AB}"
                                              << "AB";
        QTest::newRow("bar") << "\\bar{x}"
                             << "x";
        QTest::newRow("overline") << "\\overline{AB}"
                                  << "AB";
        QTest::newRow("reaction arrow") << "\\xrightarrow{t}"
                                        << "\\to";
    }
    // Only the ascent is compared, because accents and arrow labels are placed above.
    void accentsAndArrowsAddHeight()
    {
        QFETCH(QString, latex);
        QFETCH(QString, body);
        QVERIFY(mathLayoutLay(latex).ascent() > mathLayoutLay(body).ascent());
    }

    void reactionArrowStretchesWithItsLabel()
    {
        const MathLayout shortLabel = mathLayoutLay("\\xrightarrow{t}");
        const MathLayout longLabel = mathLayoutLay("\\xrightarrow{\\text{temperature}}");
        // The long label has ten letters more than the short one, but only the width of eight is
        // demanded, less a tenth. An arrow may already be longer than a one-letter label, and then
        // part of the growth does not show.
        QVERIFY(longLabel.width() >
                shortLabel.width() + mathLayoutLay("\\scriptstyle\\text{mperatur}").width() * 0.9);
    }

    void matricesAndCasesGrowWithTheirRows()
    {
        const MathLayout two = mathLayoutLay("\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}");
        const MathLayout three = mathLayoutLay("\\begin{pmatrix}a&b\\\\c&d\\\\e&f\\end{pmatrix}");
        const MathLayout wide = mathLayoutLay("\\begin{pmatrix}a&b&c\\\\d&e&f\\end{pmatrix}");
        // Going from two rows to three would give 1.5 times the height if only the rows counted;
        // 1.3 leaves room for parts that do not grow with them.
        QVERIFY(height(three) > height(two) * 1.3);
        QVERIFY(wide.width() > two.width());
        const MathLayout lines = mathLayoutLay("\\begin{cases}a+b\\\\c\\end{cases}");
        // Two rows need nearly twice the height of one line. The first row is the same text as
        // that line, so both sides use the same letters.
        QVERIFY(height(lines) > 1.8 * height(mathLayoutLay("a+b")));
        // Rows of different lengths and a missing last cell still lay out.
        QVERIFY(!mathLayoutLay("\\begin{pmatrix}a&b\\\\c\\end{pmatrix}").isEmpty());
    }

    void writerFormsAreUnderstood_data()
    {
        QTest::addColumn<QString>("latex");
        // In the source each backslash is doubled, so six in a row before "square" are a row break
        // followed by \square. The two \xrightarrow forms differ in meaning: with braces the label
        // is AB, without them it is A, and B follows the arrow.
        const char *forms[] = {
            "\\square",
            "\\textcolor{6C63FF}{\\square}",
            "x^{2}\\textcolor{CC2233}{\\rule{0.06em}{0.9em}}",
            "\\frac{\\textcolor{6C63FF}{\\square}}{\\square}",
            "x_{1}{}^{2}",
            "\\textcolor{CC2233}{\\rule{0.06em}{0.9em}}{}^{2}",
            "\\begin{pmatrix}a&\\square\\\\\\square&\\square\\end{pmatrix}",
            "\\begin{cases}a\\\\b\\end{cases}",
            "\\begin{cases}a+b\\\\\\square\\end{cases}",
            "\\int{x}",
            "\\int_{0}^{1}{x}",
            "\\lim_{{x} \\to {0}}",
            "{}_{n}C_{k}",
            "{}_{n}P_{k}",
            "\\left\\lfloor x\\right\\rfloor ",
            "\\left\\lceil x\\right\\rceil ",
            "\\left(x\\right)",
            "\\left\\{x\\right\\}",
            "\\left[x\\right]",
            "\\left|x\\right|",
            "\\left.x\\right|",
            "\\pi x",
            "\\sqrt[3]{x}",
            "\\binom{n}{k}",
            "\\vec{a}+\\overline{AB}-\\bar{x}",
            "\\xrightarrow{AB}",
            "\\xrightarrow AB",
            "\\sin\\left(x\\right)",
            "\\gcd\\left(a,b\\right)",
            "\\operatorname{lcm}\\left(a,b\\right)",
            "a\\bmod b",
            "\\frac{d}{dx}\\left(x\\right)",
            "f(x)=\\sum_{n=0}^{\\infty}\\frac{f^{(n)}(a)}{n!}(x-a)^n",
            "f(x)=\\sum_{n=0}^{\\infty}\\frac{f^{(n)}(0)}{n!}x^n",
            "\\sigma ^{2}",
            "a\\,b\\;c\\!d\\quad e\\qquad f\\ g",
            "\\alpha\\beta\\gamma\\Delta\\Omega\\infty\\le\\ge\\ne\\approx\\times\\div\\pm\\%",
            "\\text{Taylor}",
            "\\text{tezlik: } v=\\frac{s}{t}",
            "\u0416\u0436+\u040E\u045E\u049A\u049B",
            "H\u2082O+\u2082\u00B2",
            "\u028A\u01B1\u01B5\u01B6\u2116\u2248\u2260\u221E\u0399",
            "\\textcolor{#10B981}{x}",
            "f'(x)+f''(x)^{2}",
        };
        // The formula also serves as the row's name, so a failure shows the text itself. Decoding
        // as UTF-8 matters for the entries with characters outside ASCII.
        for (const char *f : forms)
            QTest::newRow(f) << QString::fromUtf8(f);
    }
    // Parses once and lays out in both styles, since a formula is independent of style and size
    // until layout() is called.
    void writerFormsAreUnderstood()
    {
        QFETCH(QString, latex);
        const MathFormula f = MathFormula::parse(latex);
        QVERIFY2(f.isValid(), qPrintable(f.errorMessage()));
        for (MathStyle style : {MathStyle::Display, MathStyle::Text}) {
            const MathLayout l = f.layout(MathOptions{style, kSize, Qt::black, false});
            QVERIFY(!l.isEmpty());
            // An upper bound of 200 em, 4000 px here, catches a width that has run away without
            // fixing an exact value for any form.
            QVERIFY(l.width() > 0 && l.width() < 200 * kSize);
        }
    }

    // Rows come from the keyboard's own list, so a new key is tested without a change here.
    void everyKeyFaceRenders_data()
    {
        QTest::addColumn<QString>("face");
        for (const QString &face : formulaKeyFaces())
            QTest::newRow(qPrintable(face)) << face;
    }
    void everyKeyFaceRenders()
    {
        QFETCH(QString, face);
        const MathFormula f = MathFormula::parse(face);
        QVERIFY2(f.isValid(), qPrintable(f.errorMessage()));
        const MathLayout l = f.layout(MathOptions{MathStyle::Text, 17, Qt::black, false});
        // More than one pixel each way, so a layout that exists but draws next to nothing fails
        // too.
        QVERIFY(l.width() > 1 && l.ascent() + l.descent() > 1);
    }

    // One mistake in each row. Some are well formed but refused for their meaning: \alpha is a
    // known command but no delimiter, and the huge rule has a valid unit with a size that is out
    // of range.
    void invalidInputIsAnError_data()
    {
        QTest::addColumn<QString>("latex");
        QTest::newRow("unclosed group") << "\\frac{a}{b";
        QTest::newRow("stray closing brace") << "a}b";
        QTest::newRow("unknown command") << "\\foo x";
        QTest::newRow("script without argument") << "x^";
        QTest::newRow("double superscript") << "x^2^3";
        QTest::newRow("left without right") << "\\left( x";
        QTest::newRow("right without left") << "x\\right)";
        QTest::newRow("unknown delimiter") << "\\left\\alpha x\\right)";
        QTest::newRow("ampersand outside a matrix") << "a&b";
        QTest::newRow("line break outside a matrix") << "a\\\\b";
        QTest::newRow("unclosed environment") << "\\begin{pmatrix}a&b";
        QTest::newRow("mismatched environment") << "\\begin{pmatrix}a\\end{cases}";
        QTest::newRow("unknown environment") << "\\begin{foo}a\\end{foo}";
        QTest::newRow("bad colour") << "\\textcolor{zzz}{x}";
        QTest::newRow("bad rule size") << "\\rule{1q}{2em}";
        QTest::newRow("huge rule") << "\\rule{100000em}{1em}";
        QTest::newRow("unclosed root index") << "\\sqrt[3{x}";
        QTest::newRow("dollar") << "$x$";
        QTest::newRow("lone backslash") << "x\\";
        QTest::newRow("command in text") << "\\text{a\\frac{1}{2}}";
    }
    void invalidInputIsAnError()
    {
        QFETCH(QString, latex);
        const MathFormula f = MathFormula::parse(latex);
        QVERIFY(!f.isValid());
        QVERIFY(!f.errorMessage().isEmpty());
        // The end of the text is a valid position too, since some mistakes only show when the
        // input runs out: for "x^" anything from 0 to 2 passes.
        QVERIFY(f.errorPosition() >= 0 && f.errorPosition() <= latex.size());
        // Laying out a failed formula is allowed and gives an empty layout, so callers may do it
        // without asking isValid() first.
        QVERIFY(f.layout(MathOptions{}).isEmpty());
    }

    // Each row repeats one construct far past what an editor needs, so that a parser calling
    // itself for every level would go too deep. The message column tells which limit has to stop
    // it.
    void hostileInputIsRejectedQuickly_data()
    {
        QTest::addColumn<QString>("latex");
        QTest::addColumn<QString>("message");
        // 5000 pairs make 10001 characters, so the length limit has to answer before the nesting
        // is looked at. The next row has 200 pairs in 401 characters and must get as far as the
        // nesting limit.
        QTest::newRow("braces") << QString("{").repeated(5000) + "x" + QString("}").repeated(5000)
                                << "too long";
        QTest::newRow("nested braces")
            << QString("{").repeated(200) + "x" + QString("}").repeated(200) << "nested";
        QTest::newRow("nested fractions")
            << QString("\\frac{").repeated(300) + "x" + QString("}{y}").repeated(300) << "nested";
        QTest::newRow("nested scripts")
            << QString("x^{").repeated(300) + QString("}").repeated(300) << "nested";
        // The longest of the rows that must fail on nesting: 300 * 6 + 1 + 300 * 7 = 3901
        // characters. A length limit below that would change the message and fail this row.
        QTest::newRow("nested delimiters")
            << QString("\\left(").repeated(300) + "x" + QString("\\right)").repeated(300) << "nested";
        QTest::newRow("nested roots")
            << QString("\\sqrt{").repeated(300) + "x" + QString("}").repeated(300) << "nested";
        // No braces here: each \not applies to what follows it, so the chain goes one level deeper
        // with every command and has to count as nesting.
        QTest::newRow("chained negations") << QString("\\not").repeated(500) + "="
                                           << "nested";
        QTest::newRow("unclosed everything") << QString("\\frac{\\sqrt[").repeated(400) << "";
        QTest::newRow("long") << QString("x+").repeated(10000) << "too long";
    }
    void hostileInputIsRejectedQuickly()
    {
        QFETCH(QString, latex);
        QFETCH(QString, message);
        // Started before the parse, so the two seconds cover parsing and the layout of the failed
        // formula.
        QElapsedTimer timer;
        timer.start();
        const MathFormula f = MathFormula::parse(latex);
        QVERIFY(!f.isValid());
        QVERIFY2(f.errorMessage().contains(message), qPrintable(f.errorMessage()));
        QVERIFY(f.layout(MathOptions{}).isEmpty());
        QVERIFY(timer.elapsed() < 2000);
    }

    // Strings known tokens together at random, which gives broken and odd orders that the
    // hand-written rows do not list. What is checked holds for any text: finite sizes if it
    // parses, a message if it does not.
    void randomTokenSoupNeverCrashesOrHangs()
    {
        const QStringList tokens = {
            "\\frac",
            "{",
            "}",
            "^",
            "_",
            "\\left(",
            "\\right)",
            "\\left.",
            "\\right|",
            "&",
            "\\\\",
            "\\begin{pmatrix}",
            "\\end{pmatrix}",
            "\\begin{cases}",
            "\\end{cases}",
            "x",
            "2",
            "+",
            "=",
            "\\sqrt",
            "[",
            "]",
            "\\sum",
            "\\int",
            "\\lim",
            "\\to",
            "\\textcolor{CC2233}",
            "\\rule{0.06em}{0.9em}",
            "\\square",
            "{}",
            "\\vec",
            "\\xrightarrow",
            "\\text{a b}",
            "\\operatorname{lcm}",
            "\\limits",
            "'",
            " ",
            "\\not",
            "\\color{red}",
            "\\displaystyle",
            "\\binom",
            "%",
            "\\",
            "\u0416",
        };
        // A fixed seed gives the same texts in every run, so a failure can be repeated.
        quint32 seed = 12345;
        const auto next = [&seed] {
            // The unsigned 32-bit arithmetic is meant to wrap around. The low bits of such a
            // generator repeat after a short cycle, so they are shifted out before the remainder
            // is taken.
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        QElapsedTimer timer;
        timer.start();
        int valid = 0;
        for (int i = 0; i < 3000; ++i) {
            QString latex;
            // From 0 to 39 tokens, so empty input is tried too. Tokens are joined without a
            // separator, and neighbours can merge: \to followed by x reads as \tox.
            const int length = int(next() % 40);
            for (int k = 0; k < length; ++k)
                latex += tokens.at(int(next() % tokens.size()));
            const MathFormula f = MathFormula::parse(latex);
            // Done for failed formulas as well, which must get through layout without a crash.
            const MathLayout l = f.layout(MathOptions{MathStyle::Display, kSize, Qt::black, false});
            if (f.isValid()) {
                ++valid;
                QVERIFY(qIsFinite(l.width()) && qIsFinite(l.ascent()) && qIsFinite(l.descent()));
            } else {
                QVERIFY(!f.errorMessage().isEmpty());
            }
        }
        // Makes sure that some texts did parse; otherwise the check for finite sizes would never
        // have run.
        QVERIFY(valid > 0);
        QVERIFY(timer.elapsed() < 20000);
    }

    // The other side of the limits on hostile input: twelve nested fractions and a flat text of
    // 3001 characters must still be accepted. Tightening the parser's limits too far fails here.
    void reasonableNestingStillRenders()
    {
        // Each of the twelve closing braces ends one denominator, so the x stands in the innermost
        // fraction.
        const QString latex = QString("\\frac{1}{1+").repeated(12) + "x" + QString("}").repeated(12);
        const MathLayout l = mathLayoutLay(latex, MathStyle::Display);
        QVERIFY(!l.isEmpty());
        const QString long_ = QString("x+").repeated(1500) + "y";
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!mathLayoutLay(long_).isEmpty());
        QVERIFY(timer.elapsed() < 2000);
    }

    // One parsed formula is laid out twice, because weight belongs to the options and not to the
    // text. Letters and digits are both in it, and their total must be wider in bold.
    void boldIsWider()
    {
        const MathFormula f = MathFormula::parse("abc+123");
        const qreal normal = f.layout(MathOptions{MathStyle::Text, kSize, Qt::black, false}).width();
        const qreal bold = f.layout(MathOptions{MathStyle::Text, kSize, Qt::black, true}).width();
        QVERIFY(bold > normal);
    }
};

TOVREL_REGISTER_TEST(MathLayoutTest);
#include "math_layout_tests.moc"
