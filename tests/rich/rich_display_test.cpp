/*
 * Checks how RichTextDisplay turns a stored value, markup or delta, into a document, and how
 * formulas are measured and placed in it. The display tests build a display, give it a width and
 * then read its document, text or line count, because wrapping and the cut to a line limit depend
 * on the width. describe flattens a document into one string, so a row can compare runs, formats
 * and line breaks at once. The last test leaves the display out and paints a bare document, where
 * DrawRecorder catches the rectangle the layout chose.
 */
#include "editor_support.h"

#include "screens/rich/formula_embed.h"
#include "screens/rich/rich_text_display.h"
#include "support/test_main.h"
#include "utils/rich_delta.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The shown runs: «text» with b, i, u for the formats, {latex} for a formula.
QString describe(const QTextDocument *document)
{
    QStringList runs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            runs << QStringLiteral("⏎");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A formula's text in the document is only a placeholder character, so its LaTeX is
            // read from a property of the format. Flags are added in the fixed order b, i, u: a
            // bold and italic b gives «b»bi.
            const QTextCharFormat f = it.fragment().charFormat();
            QString flags;
            if (f.fontWeight() >= QFont::Bold)
                flags += u'b';
            if (f.fontItalic())
                flags += u'i';
            if (f.fontUnderline())
                flags += u'u';
            const QString body = f.objectType() == rich::kFormulaObjectType
                                     ? u'{' + f.property(rich::kFormulaLatexProperty).toString() + u'}'
                                     : u'«' + it.fragment().text() + u'»';
            runs << body + flags;
        }
    }
    return runs.join(QString());
}

TextStyle baseStyle()
{
    // One style serves the displays in this file, so widths and line counts compared between two
    // of them differ by content and not by font.
    TextStyle style;
    style.size = 14;
    style.color = QColor(0x1C1C1E);
    return style;
}

// Draws a formula as the display does and remembers where the layout asked for it.
class DrawRecorder : public rich::FormulaObject {
public:
    DrawRecorder() : rich::FormulaObject(nullptr) {}
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override
    {
        // The content's own height is kept beside the rectangle because the test looks for the
        // middle of the content, which need not be the middle of the rectangle the layout
        // reserved.
        drawn = rect;
        const QTextCharFormat chars = format.toCharFormat();
        contentHeight = face(chars.property(rich::kFormulaLatexProperty).toString(), chars).size().height();
        rich::FormulaObject::drawObject(painter, rect, document, position, format);
    }
    QRectF drawn;
    qreal contentHeight = 0;

protected:
    rich::FormulaFace face(const QString &latex, const QTextCharFormat &) const override
    {
        // The character format is ignored, so the recorder measures formulas at math size 16
        // whatever the text around them has.
        rich::FormulaFace::Look look;
        look.math.fontSize = 16;
        return rich::FormulaFace(latex, look);
    }
};

} // namespace

class RichDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void readings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("plain markup") << "Salom dunyo"
                                      << "«Salom dunyo»";
        QTest::newRow("bold markup") << "**a** b"
                                     << "«a»b« b»";
        QTest::newRow("italic markup") << "*b*"
                                       << "«b»i";
        QTest::newRow("underline markup") << "x __y__"
                                          << "«x »«y»u";
        // Digits on both sides do not stop an asterisk from being a mark, so both signs vanish and
        // the 3 turns italic.
        QTest::newRow("italic between digits") << "2*3*4"
                                               << "«2»«3»i«4»";
        QTest::newRow("unclosed bold") << "a**b"
                                       << "«a**b»";
        QTest::newRow("unclosed underline") << "__x"
                                            << "«__x»";
        QTest::newRow("not JSON though it starts with [") << "[2; 5)"
                                                          << "«[2; 5)»";
        // A valid JSON array is read as a delta even when no item is an operation; the numbers are
        // skipped and nothing is shown. ChemTextField loads the same value as plain text. The row
        // above is not JSON and so is shown as it stands.
        QTest::newRow("array without operations") << "[2, 5]"
                                                  << "";
        QTest::newRow("plain delta") << R"([{"insert":"H₂O\n"}])"
                                     << "«H₂O»";
        QTest::newRow("delta formats")
            << R"([{"insert":"a"},{"insert":"b","attributes":{"bold":true,"italic":true}},{"insert":"c","attributes":{"underline":true}},{"insert":"\n"}])"
            << "«a»«b»bi«c»u";
        QTest::newRow("bold as text is plain")
            << R"([{"insert":"a","attributes":{"bold":"true"}},{"insert":"\n"}])"
            << "«a»";
        // Only one of the two objects is used and they are not merged, so bold from attributes is
        // lost here. A null attrs counts as absent, as the next row shows.
        QTest::newRow("attrs wins over attributes")
            << R"([{"insert":"a","attrs":{"italic":true},"attributes":{"bold":true}},{"insert":"\n"}])"
            << "«a»i";
        QTest::newRow("null attrs falls back")
            << R"([{"insert":"a","attrs":null,"attributes":{"bold":true}},{"insert":"\n"}])"
            << "«a»b";
        QTest::newRow("formula, bold formula")
            << R"([{"insert":"x="},{"insert":{"formula":"\\frac{1}{2}"}},{"insert":{"formula":"y"},"attributes":{"bold":true}},{"insert":"\n"}])"
            << "«x=»{\\frac{1}{2}}{y}b";
        QTest::newRow("formula value as text") << R"([{"insert":{"formula":5}},{"insert":"\n"}])"
                                               << "{5}";
        QTest::newRow("other inserts skipped")
            << R"([{"insert":{"image":"a.png"}},7,{"insert":null},{"insert":"k\n"}])"
            << "«k»";
        // Attributes of the wrong type stop the reading of the whole value, which is then shown as
        // stored, JSON included. An insert of an unknown kind, as in the row above, is only
        // skipped.
        QTest::newRow("attributes not an object shows the value")
            << R"([{"insert":"a","attributes":"bold"}])"
            << R"(«[{"insert":"a","attributes":"bold"}]»)";
        QTest::newRow("lines") << R"([{"insert":"a\nb"},{"insert":"\n","attributes":{"align":"center"}}])"
                               << "«a»⏎«b»";
    }
    void readings()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        RichTextDisplay display(stored, baseStyle());
        display.resize(400, 100);
        QCOMPARE(describe(display.shownDocument()), shown);
        // Every line starts at the start edge, whatever alignment was stored.
        for (QTextBlock b = display.shownDocument()->begin(); b.isValid(); b = b.next())
            QVERIFY(!(b.blockFormat().alignment() & (Qt::AlignHCenter | Qt::AlignRight)));
    }

    // The one-level nesting both Parts agree on: «**a *b* c**».
    void nestedMarkup()
    {
        RichTextDisplay display(QStringLiteral("**one *two* three**"), baseStyle());
        display.resize(400, 100);
        QCOMPARE(describe(display.shownDocument()), QStringLiteral("«one »b«two»bi« three»b"));
    }

    void lineLimit_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("ellipsis");
        const QString words =
            QStringLiteral("Kimyo fanidan savol matni juda uzun bo'lib bir necha qatorga bo'linadi ")
                .repeated(4);
        const QString delta =
            writeDelta({DeltaOp::plain(QStringLiteral("Suv "), true), DeltaOp::plain(QStringLiteral("H₂O ")),
                        DeltaOp::embed(QStringLiteral("\\frac{a}{b}")), DeltaOp::plain(words + u'\n')});
        QTest::newRow("markup, ellipsis") << QString(QStringLiteral("**Suv** ") + words) << true;
        QTest::newRow("delta, ellipsis") << delta << true;
        QTest::newRow("markup, clip") << words << false;
        QTest::newRow("delta, clip") << delta << false;
    }
    void lineLimit()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ellipsis);
        // The display without a limit is the reference: it proves that the text needs more than
        // two lines at this width, without which the checks on the cut would mean nothing.
        RichTextDisplay unlimited(stored, baseStyle());
        unlimited.resize(240, 100);
        QVERIFY(unlimited.shownLines() > 2);
        RichTextDisplay display(stored, baseStyle(), 2,
                                ellipsis ? RichTextDisplay::Overflow::Ellipsis
                                         : RichTextDisplay::Overflow::Clip);
        display.resize(240, 100);
        QCOMPARE(display.shownLines(), 2);
        QCOMPARE(display.shownText().endsWith(u'…'), ellipsis);
        QVERIFY(display.heightForWidth(240) < unlimited.heightForWidth(240));
        QVERIFY(display.heightForWidth(240) > 0);
        if (ellipsis) {
            // The text before the ellipsis is the text as stored, cut: nothing else changed.
            const QString kept = display.shownText().chopped(1);
            QVERIFY2(unlimited.shownText().startsWith(kept), qPrintable(kept));
        }
    }

    void shortTextIsNotCut()
    {
        RichTextDisplay display(QStringLiteral("**qisqa**"), baseStyle(), 2,
                                RichTextDisplay::Overflow::Ellipsis);
        display.resize(240, 100);
        QCOMPARE(display.shownText(), QStringLiteral("qisqa"));
    }

    // A blank formula takes no room in the display; one that does not render shows its source.
    void formulaFallbacks()
    {
        const QString blank =
            QStringLiteral(R"([{"insert":"ab"},{"insert":{"formula":"  "}},{"insert":"\n"}])");
        RichTextDisplay withBlank(blank, baseStyle());
        RichTextDisplay without(QStringLiteral(R"([{"insert":"ab\n"}])"), baseStyle());
        withBlank.resize(400, 100);
        without.resize(400, 100);
        // Two blanks count as a blank formula and must add no width: ab with the formula has to be
        // exactly as wide as ab alone.
        QCOMPARE(withBlank.shownDocument()->idealWidth(), without.shownDocument()->idealWidth());

        rich::FormulaFace::Look look;
        look.math.fontSize = 14;
        look.fallbackFont = QFont(QStringLiteral("monospace"));
        look.fallbackFont.setPixelSize(14);
        // The second group is never closed, so the LaTeX cannot be rendered and the face falls
        // back to its source, which still needs a width above zero.
        const rich::FormulaFace broken(QStringLiteral(R"(\frac{1}{)"), look);
        QVERIFY(broken.isFallback());
        QVERIFY(broken.size().width() > 0);
        const rich::FormulaFace good(QStringLiteral(R"(\frac{1}{2})"), look);
        QVERIFY(!good.isFallback());
        QVERIFY(rich::FormulaFace(QStringLiteral(" "), look).isBlank());
        // With a placeholder text even an empty formula has something to draw and no longer counts
        // as blank. It is set only now because the check above needs a look without it.
        look.blankText = QStringLiteral("formula");
        look.blankFont = look.fallbackFont;
        QVERIFY(!rich::FormulaFace(QString(), look).isBlank());
    }

    // Where the document's layout puts a formula: its content's middle on the middle of the line's
    // letters, for formulas taller than the letters.
    void formulaIsCentredOnItsLine_data()
    {
        QTest::addColumn<QString>("latex");
        QTest::newRow("fraction") << QStringLiteral("\\frac{a}{b}");
        QTest::newRow("matrix") << QStringLiteral("\\begin{pmatrix}1&0\\\\0&1\\end{pmatrix}");
    }
    void formulaIsCentredOnItsLine()
    {
        QFETCH(QString, latex);
        QTextDocument doc;
        // Without a margin the first block starts at 0, so the line's y, which is relative to its
        // block, can be compared with the drawn rectangle, which is in document coordinates.
        doc.setDocumentMargin(0);
        doc.setDefaultFont(AppFonts::poppins(14));
        auto *recorder = new DrawRecorder;
        // The handler has to be in place before the text is laid out, since the layout asks it for
        // the size of each formula.
        rich::FormulaObject::install(recorder, &doc);
        QTextCursor cursor(&doc);
        cursor.insertText(QStringLiteral("Hx "));
        rich::insertFormula(cursor, latex);
        cursor.insertText(QStringLiteral(" y"));
        doc.setTextWidth(600);
        QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // Layout alone does not call drawObject, so the document is painted once to have the
        // rectangle recorded.
        doc.drawContents(&painter);
        painter.end();
        QVERIFY(recorder->drawn.isValid());
        const QTextLine line = doc.begin().layout()->lineAt(0);
        const QFontMetricsF metrics(AppFonts::poppins(14));
        // The baseline is the line's top plus its ascent, and the middle of the letters lies half
        // of ascent minus descent above it: with 15 and 5 that is 5 above. The letters' extent
        // comes from the font's own metrics because a tall formula stretches the line.
        const qreal letterMiddle = line.y() + line.ascent() - (metrics.ascent() - metrics.descent()) / 2;
        const qreal contentMiddle = recorder->drawn.top() + recorder->contentHeight / 2;
        QVERIFY2(std::abs(contentMiddle - letterMiddle) < 1.0,
                 qPrintable(QStringLiteral("%1 vs %2").arg(contentMiddle).arg(letterMiddle)));
    }
};

TOVREL_REGISTER_TEST(RichDisplayTest);
#include "rich_display_test.moc"
