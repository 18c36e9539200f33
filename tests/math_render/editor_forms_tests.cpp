// What the formula editor hands the renderer: every form its controller can build must draw.

#include "formula/math_controller.h"
#include "formula/render/math_formula.h"
#include "support/test_main.h"

#include <QImage>
#include <QPainter>

using mathrender::MathFormula;
using mathrender::MathLayout;
using mathrender::MathOptions;
using mathrender::MathStyle;

namespace {

// Text that does not parse is not reported here: it gives an empty layout, so a caller that needs
// a reason has to ask the formula itself. Italic is set apart from the four values of the braces.
MathLayout editorFormsLay(const QString &latex, MathStyle style = MathStyle::Text, qreal size = 20,
                          bool bold = false, bool italic = false)
{
    MathOptions o{style, size, Qt::black, bold};
    o.italic = italic;
    return MathFormula::parse(latex).layout(o);
}

// The canvas is 4 px larger than the layout both ways and the formula is painted at (2, 2), which
// leaves a blank margin around it. The column scans below start in that margin and rely on it to
// find the first ink.
QImage picture(const MathLayout &l)
{
    QImage image(l.size().toSize() + QSize(4, 4), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    l.paint(&p, QPointF(2, 2));
    return image;
}

// A pixel counts as ink below grey 160 of 255, so the faint edge of a smoothed stroke counts as
// paper. The column must lie inside the image; callers test x against the width first.
bool inkInColumn(const QImage &image, int x)
{
    for (int y = 0; y < image.height(); ++y) {
        if (qGray(image.pixel(x, y)) < 160)
            return true;
    }
    return false;
}

// How far the left delimiter reaches above and below the content beside it (ink rows).
QPair<int, int> overhang(const QImage &image)
{
    // One cursor walks right through margin, delimiter and gap, so the order of the three loops
    // matters. The delimiter must be a single run of inked columns; a blank column inside it would
    // end it early.
    int x = 0;
    while (x < image.width() && !inkInColumn(image, x))
        ++x;
    const int delimiterStart = x;
    while (x < image.width() && inkInColumn(image, x))
        ++x;
    const int delimiterEnd = x;
    while (x < image.width() && !inkInColumn(image, x))
        ++x;
    const int contentStart = x;
    const auto extent = [&](int from, int to) {
        // Both start values lie outside the image, so the first ink pixel replaces them. A range
        // without ink returns (height, -1).
        int top = image.height();
        int bottom = -1;
        for (int cx = from; cx < to; ++cx) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(cx, y)) < 160) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return qMakePair(top, bottom);
    };
    const auto delimiter = extent(delimiterStart, delimiterEnd);
    // Twelve columns are enough to meet the content's first and last rows. Scanning on to the
    // right delimiter would measure that one too and hide the overhang.
    const auto content = extent(contentStart, std::min(image.width(), contentStart + 12));
    // Rows count downwards, so the two subtractions run in opposite directions. A delimiter on
    // rows 6 to 40 beside content on rows 10 to 37 gives 4 above and 3 below; a negative number
    // means the content sticks out.
    return {content.first - delimiter.first, delimiter.second - content.second};
}

// The blank columns between the left delimiter's ink and the content's ink.
int roomAfterLeftDelimiter(const QImage &image)
{
    // The same walk as in overhang(), but only the width of the gap is kept. With nothing after
    // the delimiter the count runs to the edge of the image.
    int x = 0;
    while (x < image.width() && !inkInColumn(image, x))
        ++x;
    while (x < image.width() && inkInColumn(image, x))
        ++x;
    const int start = x;
    while (x < image.width() && !inkInColumn(image, x))
        ++x;
    return x - start;
}

} // namespace

// A slot ending in _data fills a table, and Qt Test runs the slot of the same name once for each
// row. QFETCH finds a column by its name and type, so both must match the addColumn call.
class EditorFormsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row names a template, its number of slots and the slot to go on nesting in. Slots count
    // from zero, so slot 3 of the 2 by 2 matrix is its last cell.
    void deepestFormsTheControllerBuildsRender_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("attrs"); // key=value pairs, comma-separated
        QTest::newRow("fractions") << "frac" << 2 << 0 << "";
        QTest::newRow("denominators") << "frac" << 2 << 1 << "";
        QTest::newRow("powers") << "sup" << 1 << 0 << "";
        QTest::newRow("subscripts") << "sub" << 1 << 0 << "";
        QTest::newRow("roots") << "sqrt" << 1 << 0 << "";
        QTest::newRow("root indices") << "nthroot" << 2 << 0 << "";
        QTest::newRow("limits") << "lim" << 2 << 1 << "";
        QTest::newRow("parentheses") << "delim" << 1 << 0 << "l=(,r=)";
        QTest::newRow("floors") << "delim" << 1 << 0 << "l=\\lfloor,r=\\rfloor";
        QTest::newRow("vectors") << "accent" << 1 << 0 << "cmd=\\vec";
        QTest::newRow("integrals") << "bigop" << 3 << 2 << "sym=\\int,limits=1";
        QTest::newRow("sums") << "bigop" << 3 << 0 << "sym=\\sum,limits=1";
        QTest::newRow("combinations") << "pc" << 2 << 0 << "op=C";
        QTest::newRow("arrows") << "rxnarrow" << 1 << 0 << "";
        QTest::newRow("matrices") << "matrix" << 4 << 3 << "env=pmatrix,rows=2,cols=2";
    }
    // Nests one kind of template until the controller refuses another, then checks that the
    // deepest text it produced still parses and draws. This ties the editor's depth limit to what
    // the parser accepts: raising only the first would fail here.
    void deepestFormsTheControllerBuildsRender()
    {
        QFETCH(QString, kind);
        QFETCH(int, slotCount);
        QFETCH(int, slot);
        QFETCH(QString, attrs);
        MathAttrs map;
        // The pair is cut at its first equals sign and the rest is the value, so "l=(,r=)" gives l
        // the value ( and r the value ). A value cannot contain a comma.
        for (const QString &pair : attrs.split(',', Qt::SkipEmptyParts))
            map.insert(pair.section('=', 0, 0), pair.section('=', 1));
        MathController c;
        int depth = 0;
        // Five rounds more than the limit, so a controller that never refuses ends with too large
        // a depth instead of looping forever.
        for (int i = 0; i < kMaxFormulaDepth + 5; ++i) {
            c.insertAtom("x");
            // Taken after the atom and before the template, so that an unchanged text can only
            // mean the template was refused.
            const QString before = c.latex();
            c.insertTemplate(makeTemplate(kind, slotCount, map), slot);
            if (c.latex() == before)
                break;
            ++depth;
        }
        c.insertAtom("y");
        // One less than the constant: with a limit of 10 the loop may run 15 times, nine templates
        // go in and the tenth is refused.
        QCOMPARE(depth, kMaxFormulaDepth - 1);
        for (const QString &latex : {c.latex(), c.latexWithCaret()}) {
            const MathFormula f = MathFormula::parse(latex);
            QVERIFY2(f.isValid(), qPrintable(f.errorMessage()));
            QVERIFY(!f.layout(MathOptions{MathStyle::Display, 26, Qt::black, false}).isEmpty());
            QVERIFY(!f.layout(MathOptions{MathStyle::Text, 17, Qt::black, false}).isEmpty());
        }
    }

    // In TeX a prime is itself a superscript, so one typed straight after x^{2} would be a second
    // superscript on the same base. The expected text gives it an empty group as its own base; a
    // bare letter needs none.
    void primeAfterAScriptRendersAndReadsBack_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("latex");
        QTest::newRow("after a power") << "x^{2}"
                                       << "'"
                                       << "x^{2}{}'";
        QTest::newRow("after a subscript") << "f_{1}"
                                           << "'"
                                           << "f_{1}{}'";
        QTest::newRow("two primes") << "x^{2}"
                                    << "''"
                                    << "x^{2}{}''";
        QTest::newRow("on a letter") << "f"
                                     << "'"
                                     << "f'";
    }
    void primeAfterAScriptRendersAndReadsBack()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, latex);
        MathController c(start);
        // Typed one character at a time, as from a keyboard. The second prime has to join the
        // first behind the same empty group, not open another.
        for (const QChar ch : typed)
            c.insertAtom(QString(ch));
        QCOMPARE(c.latex(), latex);
        for (const QString &text : {c.latex(), c.latexWithCaret()}) {
            const MathFormula f = MathFormula::parse(text);
            QVERIFY2(f.isValid(), qPrintable(text + ": " + f.errorMessage()));
        }
        // Reading the expected text into a new controller and writing it out must change nothing,
        // or a formula would drift each time it is opened.
        QCOMPARE(MathController(latex).latex(), latex);
    }

    void piecedDelimitersKeepTheirRoom_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::newRow("parentheses") << "\\left("
                                     << "\\right)";
        QTest::newRow("brackets") << "\\left["
                                  << "\\right]";
        QTest::newRow("braces") << "\\left\\{"
                                << "\\right\\}";
        QTest::newRow("pmatrix") << ""
                                 << "";
    }
    // Grows a column of squares from one row to six and measures the picture each time, so that
    // tall delimiters are held to the spacing of the one-row form.
    void piecedDelimitersKeepTheirRoom()
    {
        QFETCH(QString, open);
        QFETCH(QString, close);
        const auto matrix = [&](int rows) {
            QStringList cells;
            for (int i = 0; i < rows; ++i)
                cells << "\\square";
            // The pmatrix row has no delimiters of its own to pass, because the environment draws
            // them. Both branches produce the same column of cells.
            if (open.isEmpty())
                return "\\begin{pmatrix}" + cells.join("\\\\") + "\\end{pmatrix}";
            return open + "\\begin{matrix}" + cells.join("\\\\") + "\\end{matrix}" + close;
        };
        const int one = roomAfterLeftDelimiter(picture(editorFormsLay(matrix(1), MathStyle::Display, 26)));
        // At least two columns here, because the comparison below allows one less: even then a
        // blank column must remain between delimiter and content.
        QVERIFY(one >= 2);
        const auto [oneAbove, oneBelow] =
            overhang(picture(editorFormsLay(matrix(1), MathStyle::Display, 26)));
        QVERIFY(oneAbove > 0 && oneBelow > 0);
        for (int rows = 2; rows <= 6; ++rows) {
            const QImage image = picture(editorFormsLay(matrix(rows), MathStyle::Display, 26));
            // Pieced or not, the delimiter reaches past the first and the last row.
            const auto [above, below] = overhang(image);
            QVERIFY2(
                above >= 2 && below >= 2,
                qPrintable(QString("%1 rows: %2 px above, %3 px below").arg(rows).arg(above).arg(below)));
            const int room = roomAfterLeftDelimiter(image);
            // One pixel of slack for where the edges fall on the pixel grid. If one row leaves 4
            // blank columns, six rows may leave 3 but not 2.
            QVERIFY2(room >= one - 1,
                     qPrintable(QString("%1 rows: %2 px, one row: %3 px").arg(rows).arg(room).arg(one)));
        }
    }

    // Pins down what the cache tells apart: size, style, bold and italic each give new boxes,
    // while colour does not. A second parse of the same text shares them too, so the match is by
    // text and not by formula object.
    void sameTextLaidOutAgainComesFromTheCache()
    {
        const MathFormula f = MathFormula::parse("\\frac{a}{b}+\\sqrt{x}");
        const MathLayout first = f.layout(MathOptions{MathStyle::Text, 18, Qt::black, false});
        QVERIFY(first.sharesBoxesWith(f.layout(MathOptions{MathStyle::Text, 18, Qt::red, false})));
        QVERIFY(first.sharesBoxesWith(MathFormula::parse("\\frac{a}{b}+\\sqrt{x}")
                                          .layout(MathOptions{MathStyle::Text, 18, Qt::black, false})));
        QVERIFY(!first.sharesBoxesWith(f.layout(MathOptions{MathStyle::Text, 19, Qt::black, false})));
        QVERIFY(!first.sharesBoxesWith(f.layout(MathOptions{MathStyle::Display, 18, Qt::black, false})));
        QVERIFY(!first.sharesBoxesWith(f.layout(MathOptions{MathStyle::Text, 18, Qt::black, true})));
        MathOptions italic{MathStyle::Text, 18, Qt::black, false};
        italic.italic = true;
        QVERIFY(!first.sharesBoxesWith(f.layout(italic)));
        // A cached layout still paints in the colour asked for.
        const QImage red = picture(f.layout(MathOptions{MathStyle::Text, 18, Qt::red, false}));
        // White paper fails on its green value and black ink on its red, so only a pixel really
        // painted red passes. Both loops stop at the first one.
        bool reddish = false;
        for (int y = 0; y < red.height() && !reddish; ++y)
            for (int x = 0; x < red.width() && !reddish; ++x)
                reddish = qRed(red.pixel(x, y)) > 200 && qGreen(red.pixel(x, y)) < 80;
        QVERIFY(reddish);
        // Bounded: many different texts never grow it past its capacity.
        for (int i = 0; i < MathFormula::kLayoutCacheCapacity + 50; ++i)
            MathFormula::parse(QString::number(i)).layout(MathOptions{});
        QVERIFY(MathFormula::layoutCacheSize() <= MathFormula::kLayoutCacheCapacity);
        // Without this a cache that stored nothing would also pass the bound above.
        QVERIFY(MathFormula::layoutCacheSize() > 0);
    }

    void italicSlantsWhatIsUpright_data()
    {
        QTest::addColumn<QString>("latex");
        QTest::addColumn<bool>("changes");
        QTest::newRow("digits") << "123" << true;
        QTest::newRow("text") << "\\text{abc}" << true;
        QTest::newRow("function name") << "\\sin" << true;
        QTest::newRow("letters are italic already") << "x" << false;
    }
    // Compares whole pictures, in regular and in bold. A row with changes set to false demands
    // identical images, so slanting a letter twice would fail.
    void italicSlantsWhatIsUpright()
    {
        QFETCH(QString, latex);
        QFETCH(bool, changes);
        for (const bool bold : {false, true}) {
            const QImage upright = picture(editorFormsLay(latex, MathStyle::Text, 30, bold, false));
            const QImage italic = picture(editorFormsLay(latex, MathStyle::Text, 30, bold, true));
            QCOMPARE(upright != italic, changes);
        }
        // Bold and italic have to combine: if italic replaced the bold font, these two pictures
        // would be equal.
        QVERIFY(picture(editorFormsLay("123", MathStyle::Text, 30, true, true)) !=
                picture(editorFormsLay("123", MathStyle::Text, 30, false, true)));
    }
};

// The .moc file has to be included at the end because a class with Q_OBJECT is defined in this
// source file and not in a header.
TOVREL_REGISTER_TEST(EditorFormsTest);
#include "editor_forms_tests.moc"
