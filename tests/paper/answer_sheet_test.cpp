/*
 * Checks the answer sheet at three levels: how questions split into columns, where the layout puts
 * the parts, and what a rendered PDF shows. Layout checks work in sheet units, 595 wide and 841.5
 * high, mostly turned into millimetres before they are compared. Print checks encode a page into a
 * temporary PDF, read back its words or its pixels, and compare them with the layout taken from
 * the same page object, mapped through the sheet's transform and the paper scale. The print tests
 * therefore show that drawing follows the layout, while the layout tests pin the numbers
 * themselves.
 */
#include "support/test_main.h"

#include "pdf_words.h"

#include "screens/courses/paper/answer_sheet.h"

#include <QFile>
#include <QTemporaryDir>

#include <numeric>

using namespace answersheet;

namespace {

// Sheet units per millimetre, about 2.8333. One factor serves both axes because 297 mm times it
// gives exactly the sheet's height of 841.5 units.
constexpr double kMm = 595.0 / 210.0;

double mm(double units)
{
    return units / kMm;
}

// The tolerance is absolute, inclusive and in the unit of the two values: millimetres where they
// went through mm(), otherwise sheet units, points or pixels.
bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// The caller owns the directory and must keep it alive while it reads the file. A file that cannot
// be opened is not reported here; it surfaces in the callers, which check that words were found or
// that the image is not null.
QString pdfOf(const AnswerSheetPage &page, QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(encodeAnswerSheetPdf(page));
    // The QFile closes when it leaves scope here, so the bytes are on disk before a caller hands
    // the path to the PDF reader.
    return path;
}

// From the sheet's units to the paper's points: the page fills the A4 paper.
QRectF onPaper(const QRectF &units, const QTransform &sheetToPage = {})
{
    // Both factors come to about 1.00046, since 595.2756 / 595 equals 841.8898 / 841.5. Shapes
    // keep their proportions, and a marker stays square on paper.
    const QTransform paper = QTransform::fromScale(595.275590551181 / 595.0, 841.8897637795275 / 841.5);
    // QTransform products apply the left operand first: a sheet is placed on its page, and then
    // the page is scaled to points. mapRect returns the bounding box, which is exact here because
    // the sheets are at most turned by a quarter.
    return (sheetToPage * paper).mapRect(units);
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, so a
// new case is normally just a new row.
class AnswerSheetTest : public QObject {
    Q_OBJECT

private slots:
    // The column count steps up after 10, 20 and 90 questions. Leading columns take the rounded-up
    // share and the last one the rest: 25 over three columns gives 9, 9 and 7. Past 90 the first
    // three hold 30 each, so 91 leaves a single question in the fourth.
    void splitsQuestionsIntoColumns_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<QList<int>>("columns");
        QTest::newRow("none") << 0 << QList<int>{};
        QTest::newRow("negative") << -4 << QList<int>{};
        QTest::newRow("one") << 1 << QList<int>{1};
        QTest::newRow("7") << 7 << QList<int>{7};
        QTest::newRow("10") << 10 << QList<int>{10};
        QTest::newRow("11") << 11 << QList<int>{6, 5};
        QTest::newRow("20") << 20 << QList<int>{10, 10};
        QTest::newRow("21") << 21 << QList<int>{7, 7, 7};
        QTest::newRow("25") << 25 << QList<int>{9, 9, 7};
        QTest::newRow("30") << 30 << QList<int>{10, 10, 10};
        QTest::newRow("60") << 60 << QList<int>{20, 20, 20};
        QTest::newRow("89") << 89 << QList<int>{30, 30, 29};
        QTest::newRow("90") << 90 << QList<int>{30, 30, 30};
        QTest::newRow("91") << 91 << QList<int>{30, 30, 30, 1};
        QTest::newRow("100") << 100 << QList<int>{30, 30, 30, 10};
        QTest::newRow("120") << 120 << QList<int>{30, 30, 30, 30};
        // Four columns of 30 are the limit, so the last 10 of 130 questions get no row;
        // answerSheetFit reports that number to the caller.
        QTest::newRow("130") << 130 << QList<int>{30, 30, 30, 30};
    }
    void splitsQuestionsIntoColumns()
    {
        QFETCH(int, questions);
        QFETCH(QList<int>, columns);
        QCOMPARE(answerSheetColumns(questions), columns);
    }

    // Past 120 questions or 10 options the sheet has no place to mark them: the caller hears of it.
    void reportsWhatDoesNotFit_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("questionsOff");
        QTest::addColumn<int>("optionsOff");
        QTest::newRow("empty") << 0 << 0 << 0 << 0;
        QTest::newRow("full sheet") << 120 << 10 << 0 << 0;
        QTest::newRow("121 questions") << 121 << 4 << 1 << 0;
        QTest::newRow("130 questions") << 130 << 4 << 10 << 0;
        QTest::newRow("12 options") << 30 << 12 << 0 << 2;
        // The two limits are counted independently: 125 - 120 = 5 questions and 11 - 10 = 1
        // option.
        QTest::newRow("both") << 125 << 11 << 5 << 1;
    }
    void reportsWhatDoesNotFit()
    {
        QFETCH(int, questions);
        QFETCH(int, options);
        QFETCH(int, questionsOff);
        QFETCH(int, optionsOff);
        const AnswerSheetFit fit = answerSheetFit(questions, options);
        QCOMPARE(fit.questionsWithoutRow, questionsOff);
        QCOMPARE(fit.optionsWithoutBubble, optionsOff);
        // fits() has to agree with the two counts, so one overflow of either kind is enough to
        // make it false.
        QCOMPARE(fit.fits(), questionsOff == 0 && optionsOff == 0);
    }

    void laysOutTheA4Frame()
    {
        // Only the question count is set; the option count keeps its default, as none of the
        // measures below look at the options.
        AnswerSheet sheet;
        sheet.questionCount = 30;
        const AnswerSheetLayout s = sheet.layout();
        // QCOMPARE leaves the test on failure, so the loop below never indexes a list that is too
        // short.
        QCOMPARE(s.markers.size(), 4);
        // Markers: 10 mm squares whose outer corners lie 14 mm from the two nearest edges.
        const QList<QPointF> corners{{14, 14}, {186, 14}, {14, 273}, {186, 273}};
        // The order is top left, top right, bottom left, bottom right, and the print test relies
        // on it to find the hollow marker at index 3. The far positions are 210 - 14 - 10 = 186
        // and 297 - 14 - 10 = 273 mm.
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(near(mm(s.markers[i].left()), corners[i].x(), 1e-6), qPrintable(QString::number(i)));
            QVERIFY(near(mm(s.markers[i].top()), corners[i].y(), 1e-6));
            QVERIFY(near(mm(s.markers[i].width()), 10, 1e-6));
            QVERIFY(near(mm(s.markers[i].height()), 10, 1e-6));
        }
        QVERIFY(near(mm(s.markerRingWidth), 2.6, 1e-6));
        // Content 27.5 mm from every edge: 155 × 242 mm.
        QVERIFY(near(mm(s.content.left()), 27.5, 1e-6));
        QVERIFY(near(mm(s.content.top()), 27.5, 1e-6));
        QVERIFY(near(mm(s.content.width()), 155, 1e-6));
        QVERIFY(near(mm(s.content.height()), 242, 1e-6));
        // Header, gap and answer area fill the content height: 38.72 + 4.752 + 198.528 = 242 mm. A
        // change to one of them has to be taken from another.
        QVERIFY(near(mm(s.header.height()), 38.72, 1e-4));
        QVERIFY(near(mm(s.answerArea.top() - s.header.bottom()), 4.752, 1e-4));
        QVERIFY(near(mm(s.answerArea.height()), 198.528, 1e-4));
        QCOMPARE(s.answerArea.bottom(), s.content.bottom());
        // The size is 0.16 of the header height: 0.16 × 38.72 = 6.1952 mm. The next line pins the
        // same value in sheet units, 6.1952 × 2.8333 = 17.553.
        QVERIFY(near(mm(s.fontSize), 6.1952, 1e-4));
        QVERIFY(near(s.fontSize, 17.553, 1e-3));
        QVERIFY(near(mm(s.sideSpacer), 10.54, 1e-6));
        QVERIFY(near(mm(s.columnGap), 1.9008, 1e-4));
        // These three set the space left for rows. 198.528 - 13.6294 - 1.1912 leaves a rows box of
        // 183.7074 mm, and taking the inset off at top and bottom gives the 179.2984 mm shared by
        // the rows in the grid test.
        QVERIFY(near(mm(s.geometry.titleHeight), 13.6294, 1e-4));
        QVERIFY(near(mm(s.geometry.titleGap), 1.1912, 1e-4));
        QVERIFY(near(mm(s.geometry.verticalInset), 2.2045, 1e-4));
    }

    // The bubble grid for sheets of several sizes, against the measures of the printed format.
    void laysOutTheBubbleGrid_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<QList<int>>("rows");
        // Width left after the two side spacers, 155 - 2 × 10.54 = 133.92 mm, less 1.9008 + 10.54
        // = 12.4408 mm between neighbours, shared equally. Three columns get (133.92 - 24.8816) /
        // 3 = 36.3461 mm.
        QTest::addColumn<double>("columnMm");
        // The longest column sets the row height for the whole sheet: 179.2984 mm divided by its
        // row count, for example 179.2984 / 20 = 8.965.
        QTest::addColumn<double>("rowMm");
        // The values follow the smaller of 1.4 font sizes and 0.82 row heights. At 45 questions
        // 0.82 × 11.953 = 9.80, so 1.4 × 6.1952 = 8.6733 wins; at 60 questions 0.82 × 8.965 =
        // 7.351 does.
        QTest::addColumn<double>("bubbleMm");
        // Without questions the row height is that of a single row. It stays finite, and the
        // sheet-number bubbles still get their full size.
        QTest::newRow("0") << 0 << QList<int>{} << 0.0 << 179.2984 << 8.6733;
        QTest::newRow("10") << 10 << QList<int>{10} << 133.92 << 17.93 << 8.6733;
        QTest::newRow("11") << 11 << QList<int>{6, 5} << 60.7396 << 179.2984 / 6 << 8.6733;
        QTest::newRow("30") << 30 << QList<int>{10, 10, 10} << 36.3461 << 17.93 << 8.6733;
        QTest::newRow("45") << 45 << QList<int>{15, 15, 15} << 36.3461 << 11.953 << 8.6733;
        QTest::newRow("60") << 60 << QList<int>{20, 20, 20} << 36.3461 << 8.965 << 7.351;
        QTest::newRow("120") << 120 << QList<int>{30, 30, 30, 30} << 24.1494 << 5.977 << 4.901;
        // The same measures as for 120: questions without a row do not squeeze the others.
        QTest::newRow("130") << 130 << QList<int>{30, 30, 30, 30} << 24.1494 << 5.977 << 4.901;
    }
    void laysOutTheBubbleGrid()
    {
        QFETCH(int, questions);
        QFETCH(QList<int>, rows);
        QFETCH(double, columnMm);
        QFETCH(double, rowMm);
        QFETCH(double, bubbleMm);
        AnswerSheet sheet;
        sheet.questionCount = questions;
        sheet.optionCount = 4;
        const AnswerSheetLayout s = sheet.layout();

        // Must come before the loop over columns, which indexes the expected rows by column
        // position.
        QCOMPARE(s.columns.size(), rows.size());
        QVERIFY2(near(mm(s.geometry.rowHeight), rowMm, 1e-3),
                 qPrintable(QString::number(mm(s.geometry.rowHeight))));
        QVERIFY2(near(mm(s.bubbleSize), bubbleMm, 1e-3), qPrintable(QString::number(mm(s.bubbleSize))));
        // The sheet-number bubbles shrink with the answer bubbles: three rows of ten.
        QCOMPARE(s.sheetNumberRows.size(), 3);
        for (const QList<SheetBubble> &row : s.sheetNumberRows) {
            QCOMPARE(row.size(), 10);
            for (int d = 0; d < 10; ++d) {
                QCOMPARE(row[d].label, QString::number(d));
                // The two flags are opposite to those of the answer bubbles checked further down:
                // red digits here, white fill there.
                QVERIFY(row[d].redLabel && !row[d].whiteFill);
                QVERIFY(near(row[d].box.width(), s.bubbleSize, 1e-9));
                QVERIFY(s.header.contains(row[d].box));
            }
        }
        // Ten bubbles and nine gaps of 0.16 bubble make 11.44 bubble widths, at most 11.44 ×
        // 8.6733 = 99.2 mm of the 155 mm content.
        QVERIFY(near(s.sheetNumberBlock.width(), 10 * s.bubbleSize + 9 * 0.16 * s.bubbleSize, 1e-9));

        // An empty sheet ends here, because first() and last() below need at least one column.
        if (rows.isEmpty()) {
            QCOMPARE(s.columnWidth, 0.0);
            return;
        }
        // Spacers, columns and gaps fill the content width exactly.
        QVERIFY(near(mm(s.columnWidth), columnMm, 1e-3));
        QVERIFY(near(s.columns.first().box.left() - s.content.left(), s.sideSpacer, 1e-9));
        QVERIFY(near(s.content.right() - s.columns.last().box.right(), s.sideSpacer, 1e-9));
        // Runs on across the columns without a reset, so a skipped or repeated question number
        // shows up at the column where it happens.
        int expectedNumber = 1;
        for (qsizetype c = 0; c < s.columns.size(); ++c) {
            const AnswerColumnLayout &column = s.columns[c];
            QCOMPARE(column.rowCount, rows[c]);
            QCOMPARE(column.rows.size(), rows[c]);
            QCOMPARE(column.firstNumber, expectedNumber);
            QCOMPARE(column.title.text, QStringLiteral("Kalitlar"));
            QVERIFY(s.answerArea.contains(column.box));
            // Neighbouring columns are separated by the gap and one more side spacer, not by the
            // gap alone.
            if (c > 0)
                QVERIFY(
                    near(column.box.left() - s.columns[c - 1].box.right(), s.columnGap + s.sideSpacer, 1e-9));
            for (const AnswerRowLayout &row : column.rows) {
                // The counter moves on here, once for each row; the firstNumber check of the next
                // column then compares with the advanced value.
                QCOMPARE(row.number, expectedNumber++);
                QCOMPARE(row.numberText.text, QString::number(row.number));
                QVERIFY(column.rowsBox.contains(row.box));
                QCOMPARE(row.bubbles.size(), 4);
                for (int o = 0; o < 4; ++o) {
                    QCOMPARE(row.bubbles[o].label, QString(QChar(u'A' + o)));
                    QVERIFY(row.bubbles[o].whiteFill && !row.bubbles[o].redLabel);
                    QVERIFY(
                        near(row.bubbles[o].box.width(), std::min(s.bubbleSize, row.cells[o].width()), 1e-9));
                    // The cell is widened by a hair because a shrunken bubble is exactly as wide
                    // as its cell, and rounding could put its edge just outside.
                    QVERIFY(row.cells[o].adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(row.bubbles[o].box));
                }
            }
        }
        // After the loops the counter stands one past the last number printed, so 130 questions
        // must end at 120.
        QCOMPARE(expectedNumber - 1, std::min(questions, 120));
        // A shorter column keeps the row height of the longest, leaving room at its bottom.
        const AnswerColumnLayout &last = s.columns.last();
        // The inset below the last row belongs to the box, so it counts as used. With 11 questions
        // the columns hold 6 and 5 rows, and one row height of 29.88 mm stays free in the second.
        const double used = last.rows.last().box.bottom() - last.rowsBox.top() + s.geometry.verticalInset;
        QVERIFY(
            near(last.rowsBox.height() - used, (rows.first() - rows.last()) * s.geometry.rowHeight, 1e-6));
    }

    // Option cells share the row after the number; a bubble wider than its cell shrinks to it.
    void fitsBubblesIntoCells_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("options");
        // States whether the cells are narrower than the sheet's common bubble size; the slot
        // checks this flag against the layout as well as using it.
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("10 questions, 4 options") << 10 << 4 << false;
        // Three gaps of 0.16 × 17.93 mm take 8.6 mm of the 36.35 mm column. That leaves under 7 mm
        // for each of four cells even before the number, less than the bubble's 8.6733 mm.
        QTest::newRow("30 questions, 4 options") << 30 << 4 << true;
        QTest::newRow("30 questions, 10 options") << 30 << 10 << true;
        QTest::newRow("120 questions, 10 options") << 120 << 10 << true;
        QTest::newRow("100 questions, 7 options") << 100 << 7 << true;
        QTest::newRow("100 questions, 2 options") << 100 << 2 << false;
    }
    void fitsBubblesIntoCells()
    {
        QFETCH(int, questions);
        QFETCH(int, options);
        QFETCH(bool, shrinks);
        AnswerSheet sheet;
        sheet.questionCount = questions;
        sheet.optionCount = options;
        const AnswerSheetLayout s = sheet.layout();
        for (const AnswerColumnLayout &column : s.columns) {
            for (const AnswerRowLayout &row : column.rows) {
                QCOMPARE(row.cells.size(), options);
                // The gap between cells follows the row height, not the column width, so it
                // narrows as more questions share the page.
                const double gap = 0.16 * row.box.height();
                // Together with the right edge below and the equal widths and gaps in the loop,
                // this fixes each cell: they fill the row after the number with nothing left over.
                QVERIFY(near(row.cells.first().left(), row.box.left() + s.geometry.numberWidth, 1e-9));
                QVERIFY(near(row.cells.last().right(), row.box.right(), 1e-9));
                for (int o = 0; o < options; ++o) {
                    const QRectF &cell = row.cells[o];
                    QVERIFY(near(cell.width(), row.cells.first().width(), 1e-9));
                    QCOMPARE(cell.height(), row.box.height());
                    if (o > 0)
                        QVERIFY(near(cell.left() - row.cells[o - 1].right(), gap, 1e-9));
                    const QRectF &bubble = row.bubbles[o].box;
                    // Shrinking happens around the centre, so a small bubble still sits in the
                    // middle of its cell on both axes.
                    QVERIFY(near(bubble.center().x(), cell.center().x(), 1e-9));
                    QVERIFY(near(bubble.center().y(), cell.center().y(), 1e-9));
                    const double expected = shrinks ? cell.width() : s.bubbleSize;
                    QVERIFY2(near(bubble.width(), expected, 1e-9),
                             qPrintable(QStringLiteral("%1 vs %2").arg(bubble.width()).arg(expected)));
                    // Ties the table to the layout. Without it a row marked with the wrong flag
                    // could pass when cell and bubble widths are nearly equal.
                    QCOMPARE(cell.width() < s.bubbleSize, shrinks);
                }
            }
        }
    }

    void writesTheHeaderTexts()
    {
        AnswerSheet sheet;
        sheet.questionCount = 30;
        const AnswerSheetLayout s = sheet.layout();
        QCOMPARE(s.sheetNumberLabel.text, QStringLiteral("Titul raqami"));
        QCOMPARE(s.sheetNumberLabel.weight, 700);
        QCOMPARE(s.nameBoxes.size(), 2);
        QCOMPARE(s.nameBoxes[0].label.text, QStringLiteral("Ism va familiya"));
        QCOMPARE(s.nameBoxes[1].label.text, QStringLiteral("Guruh va fan"));
        // With the header at 38.72 mm this gap is 3.0976 mm, and the one to the number block on
        // the next line is 4.6464 mm.
        QVERIFY(near(s.nameBoxes[1].box.top() - s.nameBoxes[0].box.bottom(), 0.08 * s.header.height(), 1e-9));
        QVERIFY(near(s.nameBoxes[0].box.left() - s.sheetNumberBlock.right(), 0.12 * s.header.height(), 1e-9));
        QCOMPARE(s.nameBoxes[0].box.right(), s.header.right());
        for (const NameBoxLayout &box : s.nameBoxes) {
            QVERIFY(near(box.label.fontSize, 0.72 * s.fontSize, 1e-9));
            // In sheet units the font gives 0.09 × 17.553 = 1.58, so the floor of 0.6 does not
            // take effect on this sheet.
            QVERIFY(near(box.borderWidth, std::max(0.09 * s.fontSize, 0.6), 1e-9));
            QCOMPARE(box.field.bottom(), box.box.bottom());
        }
    }

    // Sheets per page: where each sheet lands and where the cutting lines run.
    void composesThePage_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QList<QRectF>>("sheets");
        QTest::addColumn<QList<QRectF>>("lines");
        // A quarter-turned sheet is scaled by 595 / 841.5, so its long side spans the page width
        // and its short side becomes 595 × 595 / 841.5 = 420.707 units.
        const double h = 841.5, a5 = 595.0 * 595.0 / h;
        // Half the page is 420.75 units high, so the turned sheet leaves about 0.043; half of that
        // goes above it and half below.
        const double off = (h / 2 - a5) / 2;
        const QList<QRectF> one{QRectF(0, 0, 595, h)};
        QTest::newRow("one") << 1 << one << QList<QRectF>{};
        // The cutting line is one unit thick and centred on the fold, hence the offset of half a
        // unit.
        QTest::newRow("two") << 2 << QList<QRectF>{QRectF(0, off, 595, a5), QRectF(0, h / 2 + off, 595, a5)}
                             << QList<QRectF>{QRectF(0, h / 2 - 0.5, 595, 1)};
        // Sheets run left to right and then down, and the upright line comes before the level one;
        // both lists are compared in order.
        QTest::newRow("four") << 4
                              << QList<QRectF>{QRectF(0, 0, 297.5, h / 2), QRectF(297.5, 0, 297.5, h / 2),
                                               QRectF(0, h / 2, 297.5, h / 2),
                                               QRectF(297.5, h / 2, 297.5, h / 2)}
                              << QList<QRectF>{QRectF(297.0, 0, 1, h), QRectF(0, h / 2 - 0.5, 595, 1)};
        // Only 2 and 4 share the page in these cases; 3 and 0 fall back to one full sheet without
        // cutting lines.
        QTest::newRow("three is one") << 3 << one << QList<QRectF>{};
        QTest::newRow("zero is one") << 0 << one << QList<QRectF>{};
    }
    void composesThePage()
    {
        QFETCH(int, perPage);
        QFETCH(QList<QRectF>, sheets);
        QFETCH(QList<QRectF>, lines);
        AnswerSheetPage page;
        page.questionCount = 30;
        page.sheetsPerPage = perPage;
        const QList<QTransform> transforms = page.sheetTransforms();
        QCOMPARE(page.sheetCount(), sheets.size());
        // Guards the indexing below, and together with the line above makes sheetCount() and the
        // transforms agree.
        QCOMPARE(transforms.size(), sheets.size());
        const QRectF sheet(0, 0, 595, 841.5);
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            // A mapped rectangle has lost its orientation, so this alone would accept a sheet
            // turned the wrong way; the corner check for two sheets covers that.
            const QRectF got = transforms[i].mapRect(sheet);
            QVERIFY2(near(got.left(), sheets[i].left(), 1e-6) && near(got.top(), sheets[i].top(), 1e-6) &&
                         near(got.width(), sheets[i].width(), 1e-6) &&
                         near(got.height(), sheets[i].height(), 1e-6),
                     qPrintable(QStringLiteral("sheet %1 at %2,%3 %4x%5")
                                    .arg(i)
                                    .arg(got.left())
                                    .arg(got.top())
                                    .arg(got.width())
                                    .arg(got.height())));
        }
        QCOMPARE(page.cuttingLines(), lines);
        if (perPage == 2) {
            // Turned a quarter clockwise: each sheet's top edge lies along the page's right edge.
            const QPointF topLeft = transforms[0].map(QPointF(0, 0));
            const QPointF topRight = transforms[0].map(QPointF(595, 0));
            QVERIFY(near(topLeft.x(), 595, 1e-6) && near(topRight.x(), 595, 1e-6));
            QVERIFY(topRight.y() > topLeft.y());
        }
    }

    // Written as a PDF and read back by poppler: the texts sit where the layout puts them.
    void printsTheHeaderAndNumbers()
    {
        QTemporaryDir dir;
        AnswerSheetPage page;
        page.questionCount = 30;
        page.optionCount = 4;
        const QString path = pdfOf(page, dir, QStringLiteral("sheet.pdf"));
        const QList<paperpdf::Word> words = paperpdf::words(path);
        QVERIFY2(!words.isEmpty(), "no text in the sheet");
        // Taken from the page that was encoded, so the counts behind the expected boxes are those
        // behind the printed ones.
        const AnswerSheetLayout s = page.sheet().layout();

        // Returns an empty string when the word occurs exactly count times with each centre inside
        // the box, otherwise the reason. The box is widened by one point to absorb font metrics.
        const auto allInside = [&](const QString &text, const QRectF &box, int count) {
            const QList<paperpdf::Word> found = paperpdf::wordsNamed(words, text);
            if (found.size() != count)
                return QStringLiteral("%1: %2 found, %3 wanted").arg(text).arg(found.size()).arg(count);
            for (const paperpdf::Word &word : found)
                if (!onPaper(box).adjusted(-1, -1, 1, 1).contains(word.box.center()))
                    return QStringLiteral("%1 outside its box").arg(text);
            return QString();
        };
        // The reader returns single words, so a label is looked for word by word.
        for (const QString &word : {QStringLiteral("Titul"), QStringLiteral("raqami")})
            QVERIFY2(allInside(word, s.sheetNumberLabel.box, 1).isEmpty(),
                     qPrintable(allInside(word, s.sheetNumberLabel.box, 1)));
        for (const QString &word : {QStringLiteral("Ism"), QStringLiteral("familiya")})
            QVERIFY2(allInside(word, s.nameBoxes[0].label.box, 1).isEmpty(), qPrintable(word));
        for (const QString &word : {QStringLiteral("Guruh"), QStringLiteral("fan")})
            QVERIFY2(allInside(word, s.nameBoxes[1].label.box, 1).isEmpty(), qPrintable(word));
        // One heading for each of the three columns that 30 questions fill.
        QCOMPARE(paperpdf::wordsNamed(words, QStringLiteral("Kalitlar")).size(), 3);

        // Every digit of the three sheet-number rows sits in its bubble.
        for (int row = 0; row < 3; ++row)
            for (int digit = 0; digit < 10; ++digit) {
                const QRectF bubble = onPaper(s.sheetNumberRows[row][digit].box);
                // The same digit also appears in the other number rows and, for 1 to 9, as a
                // question number. Only words centred in this bubble count, and there must be
                // exactly one.
                int hits = 0;
                for (const paperpdf::Word &word : paperpdf::wordsNamed(words, QString::number(digit)))
                    hits += bubble.contains(word.box.center());
                QVERIFY2(hits == 1,
                         qPrintable(QStringLiteral("row %1 digit %2: %3").arg(row).arg(digit).arg(hits)));
            }
        // Question numbers end at their box's right inset, on their row.
        for (const AnswerColumnLayout &column : s.columns)
            for (const AnswerRowLayout &row : column.rows) {
                const QRectF box = onPaper(row.numberText.box);
                // One match is enough here, because a small number such as 7 is also printed in
                // the sheet-number bubbles.
                bool found = false;
                for (const paperpdf::Word &word : paperpdf::wordsNamed(words, QString::number(row.number)))
                    found = found || (box.adjusted(-1, -1, 1, 1).contains(word.box.center()) &&
                                      near(word.box.right(), box.right(), 1.5));
                QVERIFY2(found, qPrintable(QString::number(row.number)));
            }
    }

    // The grader finds the sheet by its corner markers: dark squares at their places, the
    // bottom right one hollow, white around them; on every sheet of a shared page too.
    void printsTheCornerMarkers_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("four") << 4;
    }
    void printsTheCornerMarkers()
    {
        QFETCH(int, perPage);
        QTemporaryDir dir;
        AnswerSheetPage page;
        page.questionCount = 30;
        page.sheetsPerPage = perPage;
        const QString path = pdfOf(page, dir, QStringLiteral("markers.pdf"));
        // Two pixels to the point, so the page is about 1190.6 pixels wide and a marker on a
        // full-size sheet about 57.
        const int dpi = 144;
        const QImage image = paperpdf::pageImage(path, 1, dpi);
        QVERIFY(!image.isNull());
        QVERIFY(qAbs(image.width() - 595.2756 * dpi / 72) < 2);
        const QTransform toPixels = QTransform::fromScale(dpi / 72.0, dpi / 72.0);
        const AnswerSheetLayout s = page.sheet().layout();
        for (const QTransform &sheet : page.sheetTransforms()) {
            for (int i = 0; i < 4; ++i) {
                // Goes from sheet units to page, then to points, then to pixels, so one loop
                // serves full-size, turned and quarter-size sheets.
                const QRectF square = toPixels.mapRect(onPaper(s.markers[i], sheet));
                // Scales the ring as the square was scaled, 0.26 of its side: about 14.7 pixels
                // for one sheet on the page and 7.4 for four.
                const double ring = s.markerRingWidth * square.width() / s.markers[i].width();
                const QString where =
                    QStringLiteral("marker %1 at %2,%3").arg(i).arg(square.left()).arg(square.top());
                // Index 3 is the hollow marker. Samples keep one or two pixels away from the
                // edges, where smoothing mixes black and white.
                if (i < 3) {
                    QVERIFY2(paperpdf::share(image, square.adjusted(2, 2, -2, -2), paperpdf::isDark) > 0.97,
                             qPrintable(where));
                } else {
                    QVERIFY2(paperpdf::share(image, square.adjusted(ring + 2, ring + 2, -ring - 2, -ring - 2),
                                             paperpdf::isWhite) > 0.97,
                             qPrintable(where + " hole"));
                    QVERIFY2(paperpdf::share(
                                 image,
                                 QRectF(square.left() + 1, square.top() + 1, ring - 2, square.height() - 2),
                                 paperpdf::isDark) > 0.9,
                             qPrintable(where + " ring"));
                }
                // White margin just outside each marker.
                const QRectF around = square.adjusted(-4, -4, 4, 4);
                for (const QRectF &band : {QRectF(around.left(), around.top(), around.width(), 2),
                                           QRectF(around.left(), around.bottom() - 2, around.width(), 2),
                                           QRectF(around.left(), around.top(), 2, around.height()),
                                           QRectF(around.right() - 2, around.top(), 2, around.height())})
                    QVERIFY2(paperpdf::share(image, band, paperpdf::isWhite) > 0.95,
                             qPrintable(where + " margin"));
            }
        }
        // The white letters of the answer bubbles do not show: the middle of a bubble is white;
        // the sheet-number bubbles show red digits.
        const auto isRed = [](const QColor &c) { return c.red() > 150 && c.green() < 120 && c.blue() < 120; };
        const QTransform first = page.sheetTransforms().first();
        const SheetBubble &answer = s.columns.first().rows.first().bubbles.first();
        const QRectF middle = toPixels.mapRect(onPaper(answer.box, first));
        // Keeps the middle half of the bubble in each direction, so its outline cannot spoil the
        // white share.
        const QRectF inner = middle.adjusted(middle.width() * 0.25, middle.height() * 0.25,
                                             -middle.width() * 0.25, -middle.height() * 0.25);
        QVERIFY(paperpdf::share(image, inner, paperpdf::isWhite) > 0.97);
        // Digit strokes cover little of the bubble, so a red share of five percent is enough to
        // show that the digit was drawn.
        const QRectF digit = toPixels.mapRect(onPaper(s.sheetNumberRows[0][0].box, first));
        QVERIFY(paperpdf::share(image,
                                digit.adjusted(digit.width() * 0.25, digit.height() * 0.2,
                                               -digit.width() * 0.25, -digit.height() * 0.2),
                                isRed) > 0.05);
        // Cutting lines between shared sheets: grey, not black; the darkest pixel across the line.
        for (const QRectF &line : page.cuttingLines()) {
            // Cutting lines are already in page units, so they take the paper scale but no sheet
            // transform.
            const QRectF pixels = toPixels.mapRect(onPaper(line));
            const bool across = line.width() > line.height();
            // Probes 5 percent in from the line's start instead of at its middle, where the two
            // lines of a four-sheet page cross.
            const QPointF probe = pixels.center() + (across ? QPointF(-pixels.width() * 0.45, 0)
                                                            : QPointF(0, -pixels.height() * 0.45));
            int darkest = 255;
            // The line is only about two pixels thick and may fall between pixel rows, so the
            // darkest of nine pixels across it is taken.
            for (int d = -4; d <= 4; ++d) {
                const QPoint at = (probe + (across ? QPointF(0, d) : QPointF(d, 0))).toPoint();
                darkest = std::min(darkest, image.pixelColor(at).red());
            }
            QVERIFY2(darkest > 150 && darkest < 235, qPrintable(QString::number(darkest)));
        }
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
TOVREL_REGISTER_TEST(AnswerSheetTest);
#include "answer_sheet_test.moc"
