/*
 * Checks the attendance export from the text of a single mark up to the finished .xlsx and .pdf.
 * The first tests cover the small functions that parse, show, count and name things; the later
 * ones export sampleExport() and read the files back with the readers helpers. ShareRecorder has
 * to exist before an export starts: it records what would be shared and owns the folder the files
 * land in. An export writes the file first and shares it afterwards, so the closing tests check
 * both steps separately, including bad folders and a screen that has closed.
 */
#include "support/app_fixture.h"
#include "support/test_main.h"

#include "export_recorder.h"
#include "report_readers.h"

#include "utils/davomat_export.h"
#include "utils/export_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

using namespace readers;

namespace {

// The true minus sign U+2212, not the ASCII hyphen it resembles. Typing a hyphen in an expected
// text would make the comparison fail.
const QString kMinus = QStringLiteral("\u2212");
const QString kPlusMinus = QStringLiteral("\u00B1");

// Three days with the marks of the edge cases, a pupil without marks and one with /S.
DavomatExport sampleExport()
{
    DavomatExport input;
    // These strings are the day columns and also the keys into the attendance. firstDay and
    // lastDay go into the file name, and period is the ready text for the title, so the three have
    // to be kept in agreement by hand.
    input.days = {QStringLiteral("2025-03-03"), QStringLiteral("2025-03-05"), QStringLiteral("2025-03-07")};
    input.firstDay = QDate(2025, 3, 1);
    input.lastDay = QDate(2025, 3, 31);
    input.groupName = QStringLiteral("7-B (kechki)");
    input.period = QStringLiteral("01.03.2025 — 31.03.2025");
    input.pupils = {{QStringLiteral("p1"), QStringLiteral("Ali"), QStringLiteral("Valiyev")},
                    {QStringLiteral("p2"), QStringLiteral("Ўктам"), QStringLiteral("Зокиров")},
                    {QStringLiteral("p3"), QStringLiteral("Sevara"), QStringLiteral("Karimova")}};
    // Keyed by pupil id, then by day. p2 has no entry here at all, so the export must cope with a
    // missing key and not just with an empty map.
    input.attendance[QStringLiteral("p1")] = {{QStringLiteral("2025-03-03"), QStringLiteral("B/G")},
                                              {QStringLiteral("2025-03-05"), QStringLiteral("Y/R")},
                                              {QStringLiteral("2025-03-07"), QStringLiteral("B/")},
                                              // outside the export: never counted
                                              {QStringLiteral("2025-02-20"), QStringLiteral("K/G")}};
    input.attendance[QStringLiteral("p3")] = {{QStringLiteral("2025-03-05"), QStringLiteral("/S")}};
    return input;
}

} // namespace

class DavomatExportTest : public QObject {
    Q_OBJECT

private slots:
    void parsesMarks_data()
    {
        // A mark is a presence code and a task code around the first slash. Blanks are trimmed
        // from the ends of the whole mark, not around the slash.
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("presence");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("exportText");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("both") << "B/G"
                              << "B"
                              << "G"
                              << "B+" << true;
        QTest::newRow("blanks around") << "  B/G  "
                                       << "B"
                                       << "G"
                                       << "B+" << true;
        // Everything after the first slash is the task, so "G/X" is no known code: it adds no sign
        // and has no colour.
        QTest::newRow("second slash") << "B/G/X"
                                      << "B"
                                      << "G/X"
                                      << "B" << false;
        // The blank sits inside the mark and survives, so the presence is "B " and the shown text
        // "B +".
        QTest::newRow("blank inside") << "B /G"
                                      << "B "
                                      << "G"
                                      << "B +" << true;
        QTest::newRow("presence only") << "B/"
                                       << "B"
                                       << ""
                                       << "B" << false;
        QTest::newRow("no slash") << "B"
                                  << "B"
                                  << ""
                                  << "B" << false;
        // Without a presence code the sign stands alone.
        QTest::newRow("task only") << "/G"
                                   << ""
                                   << "G"
                                   << "+" << true;
        // The task codes turn into signs: G gives +, R gives the minus and S gives ±.
        QTest::newRow("absent, not done") << "Y/R"
                                          << "Y"
                                          << "R"
                                          << "Y" + kMinus << true;
        QTest::newRow("late, partly") << "K/S"
                                      << "K"
                                      << "S"
                                      << "K" + kPlusMinus << true;
        // Codes are case-sensitive: "g" is kept as the task but shows no sign.
        QTest::newRow("lower-case task") << "B/g"
                                         << "B"
                                         << "g"
                                         << "B" << false;
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "" << false;
        QTest::newRow("blank") << "   "
                               << ""
                               << ""
                               << "" << false;
    }
    void parsesMarks()
    {
        QFETCH(QString, mark);
        QFETCH(QString, presence);
        QFETCH(QString, task);
        QFETCH(QString, exportText);
        QFETCH(bool, coloured);
        const auto parsed = parseDavomatMark(mark);
        QCOMPARE(parsed.first, presence);
        QCOMPARE(parsed.second, task);
        QCOMPARE(davomatMarkText(mark), exportText);
        // A colour exists for exactly those rows whose task is one of G, R and S.
        QCOMPARE(davomatTaskColor(parsed.second).has_value(), coloured);
        // What the grid writes back reads as the same two codes.
        if (!presence.contains(QLatin1Char('/')) && !task.contains(QLatin1Char('/')) &&
            presence == presence.trimmed() && task == task.trimmed()) {
            // Rows with a slash or outer blanks in a code are left out, as those cannot be relied
            // on to survive. For example "B" and "" build "B/", which splits into the same pair
            // again.
            const auto again = parseDavomatMark(buildDavomatMark(presence, task));
            QCOMPARE(again.first, presence);
            QCOMPARE(again.second, task);
        }
    }

    void buildsMarks()
    {
        // Two empty codes give an empty mark and not a lone slash, so a cleared cell looks like
        // one never filled. With a single code the slash stays, since it tells presence from task.
        QCOMPARE(buildDavomatMark(QString(), QString()), QString());
        QCOMPARE(buildDavomatMark(QStringLiteral("B"), QString()), QStringLiteral("B/"));
        QCOMPARE(buildDavomatMark(QString(), QStringLiteral("G")), QStringLiteral("/G"));
        // The same three colours come back as cell fills in the workbook test: #86EFAC, #FCA5A5
        // and #FDE68A.
        QCOMPARE(*davomatTaskColor(QStringLiteral("G")), QColor(0x86, 0xEF, 0xAC));
        QCOMPARE(*davomatTaskColor(QStringLiteral("R")), QColor(0xFC, 0xA5, 0xA5));
        QCOMPARE(*davomatTaskColor(QStringLiteral("S")), QColor(0xFD, 0xE6, 0x8A));
    }

    void countsMarks_data()
    {
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QList<int>>("counts");
        // The counts stand in the order of the table's last columns: B, Y, K, then the tasks G, R,
        // S. Here B occurs twice, Y once, G once and R once, which gives 2, 1, 0, 1, 1, 0.
        QTest::newRow("the three days") << QStringList{"B/G", "Y/R", "B/"} << QList<int>{2, 1, 0, 1, 1, 0};
        QTest::newRow("task only") << QStringList{"/S"} << QList<int>{0, 0, 0, 0, 0, 1};
        // "B " is not the code B, so the presence is not counted, while the task G after the slash
        // still is.
        QTest::newRow("presence with a blank counts nothing")
            << QStringList{"B /G"} << QList<int>{0, 0, 0, 1, 0, 0};
        QTest::newRow("no marks") << QStringList{"", ""} << QList<int>{0, 0, 0, 0, 0, 0};
        // "b/g" adds nothing; "K/S" adds one to the third and one to the last counter.
        QTest::newRow("lower case is no code") << QStringList{"b/g", "K/S"} << QList<int>{0, 0, 1, 0, 0, 1};
    }
    void countsMarks()
    {
        QFETCH(QStringList, marks);
        QFETCH(QList<int>, counts);
        const DavomatCounts got = countDavomatMarks(marks);
        // Copied into a list so that it can be compared with the expected column.
        QCOMPARE(QList<int>(got.begin(), got.end()), counts);
    }

    void headsDays_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("header");
        // Only a real date is shortened to day and month. Other text, even one shaped like a date
        // with month 13, is shown unchanged so that no column loses its heading.
        QTest::newRow("date") << "2025-03-07"
                              << "07.03";
        QTest::newRow("word") << "dars"
                              << "dars";
        QTest::newRow("bad month") << "2025-13-01"
                                   << "2025-13-01";
    }
    void headsDays()
    {
        QFETCH(QString, day);
        QFETCH(QString, header);
        QCOMPARE(fmtDavomatDateHeader(day), header);
    }

    void namesFiles_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("name");
        const QDate march1(2025, 3, 1), march31(2025, 3, 31);
        // The group name keeps ASCII letters, digits, blanks, hyphens and underscores; the
        // brackets go. The dates keep names of different periods apart.
        QTest::newRow("example") << "7-B (kechki)" << march1 << march31 << ".xlsx"
                                 << "davomat_7-B kechki_2025-03-01_2025-03-31.xlsx";
        // Nothing of the name is left, not even the blank between the words, so two underscores
        // meet. The name is still usable thanks to the dates.
        QTest::newRow("only non-ASCII") << "Кимё гуруҳи" << march1 << march31 << ".pdf"
                                        << "davomat__2025-03-01_2025-03-31.pdf";
        // Years are padded to four digits, so 999 becomes 0999. The order of the two dates is not
        // checked here.
        QTest::newRow("padded dates") << "A" << QDate(2025, 3, 7) << QDate(999, 1, 5) << ".pdf"
                                      << "davomat_A_2025-03-07_0999-01-05.pdf";
        // Tab and line break turn into blanks instead of vanishing, otherwise the words would run
        // together.
        QTest::newRow("tab and line break are blanks") << "7\tB\nkech" << march1 << march31 << ".xlsx"
                                                       << "davomat_7 B kech_2025-03-01_2025-03-31.xlsx";
        // Dots and slashes are dropped, so a group name cannot lead out of the export folder.
        QTest::newRow("path signs go") << "../../etc/passwd" << march1 << march31 << ".xlsx"
                                       << "davomat_etcpasswd_2025-03-01_2025-03-31.xlsx";
        // The limit applies to the group part alone; prefix, dates and extension are added in
        // full.
        QTest::newRow("long name is capped")
            << QString(200, QLatin1Char('a')) << march1 << march31 << ".pdf"
            << "davomat_" + QString(exportfile::kMaxNameLength, QLatin1Char('a')) +
                   "_2025-03-01_2025-03-31.pdf";
        // Outer blanks are trimmed but the leading underscore belongs to the name, hence the
        // double one after the prefix.
        QTest::newRow("blanks at the ends") << "  _Fizika - 9  " << march1 << march31 << ".pdf"
                                            << "davomat__Fizika - 9_2025-03-01_2025-03-31.pdf";
    }
    void namesFiles()
    {
        QFETCH(QString, group);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, extension);
        QFETCH(QString, name);
        QCOMPARE(davomatFileName(group, first, last, extension), name);
    }

    void writesTheWorkbook()
    {
        // Created before the export so that the share call is caught and the file goes to the
        // recorder's temporary folder.
        ShareRecorder recorder;
        QWidget screen;
        await(shareDavomatExcel(&screen, sampleExport()));
        // Must hold before the first entry is read below.
        QCOMPARE(recorder.shared.size(), 1);
        const QString path = recorder.shared[0].first;
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("davomat_7-B kechki_2025-03-01_2025-03-31.xlsx"));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(recorder.folder.path()).absoluteFilePath());
        // The text shared with the file carries the period, not the group.
        QCOMPARE(recorder.shared[0].second, QStringLiteral("Davomat — 01.03.2025 — 31.03.2025"));

        // The file is unzipped and parsed again, so the checks see what a reader of the workbook
        // would get and not what the writer meant.
        const Workbook book = readWorkbook(path);
        QVERIFY2(book.ok, "the workbook does not unzip and parse");
        QCOMPARE(book.sheets, QStringList{QStringLiteral("Davomat")});
        // 3 days + 8 columns: A … K.
        QCOMPARE(book.merges, QStringList{QStringLiteral("A1:K1")});
        QCOMPARE(book.text("A1"), QStringLiteral("7-B (kechki) — 01.03.2025 — 31.03.2025"));
        QVERIFY(book.styleOf("A1").bold);
        QCOMPARE(book.styleOf("A1").size, 13.0);
        QVERIFY(!book.styleOf("A1").thinBorder);

        // Number, name, one column per day, then the six counters.
        const QStringList header{"№", "Ism Familiya", "03.03",      "05.03",         "07.03", "B", "Y",
                                 "K", "V+",           "V" + kMinus, "V" + kPlusMinus};
        const QString columns = QStringLiteral("ABCDEFGHIJK");
        // The header is row 2, under the merged title. Index 0 is A2 and index 10 is K2; the
        // column string needs at least as many letters as there are headings.
        for (int c = 0; c < header.size(); ++c) {
            const QString ref = columns[c] + QStringLiteral("2");
            QCOMPARE(book.text(ref), header[c]);
            QVERIFY2(book.styleOf(ref).bold, qPrintable(ref));
            QCOMPARE(book.styleOf(ref).fill, QStringLiteral("#EEF2FF"));
            QVERIFY(book.styleOf(ref).thinBorder);
        }
        struct Expect {
            // Kind is "n" for a number and "s" for text, so a counter written as text would fail
            // even though it looks the same. An empty fill means the cell has no colour.
            const char *ref;
            const char *kind;
            QString text;
            QString fill;
        };
        // Pupils start in row 3. Ali's marks B/G, Y/R and B/ give B+, Y− and a plain B in C3 to
        // E3, then the counters 2, 1, 0, 1, 1, 0 in F3 to K3. Had his K/G of 20 February been
        // counted, H3 would be 1 and I3 would be 2.
        const QList<Expect> body{
            {"A3", "n", "1", ""},
            {"B3", "s", "Ali Valiyev", ""},
            {"C3", "s", "B+", "#86EFAC"},
            {"D3", "s", "Y" + kMinus, "#FCA5A5"},
            {"E3", "s", "B", ""},
            {"F3", "n", "2", ""},
            {"G3", "n", "1", ""},
            {"H3", "n", "0", ""},
            {"I3", "n", "1", ""},
            {"J3", "n", "1", ""},
            {"K3", "n", "0", ""},
            // A pupil without marks: every cell written, empty texts and zeros.
            {"A4", "n", "2", ""},
            {"B4", "s", "Ўктам Зокиров", ""},
            {"C4", "s", "", ""},
            {"E4", "s", "", ""},
            {"F4", "n", "0", ""},
            {"K4", "n", "0", ""},
            {"D5", "s", kPlusMinus, "#FDE68A"},
            {"K5", "n", "1", ""},
            {"I5", "n", "0", ""},
        };
        for (const Expect &e : body) {
            const QString ref = QString::fromLatin1(e.ref);
            // Existence comes first: a cell that was never written would also read as an empty
            // text, and C4 must be written although it is empty.
            QVERIFY2(book.cells.contains(ref), e.ref);
            QCOMPARE(book.cells[ref].kind, QString::fromLatin1(e.kind));
            QCOMPARE(book.text(ref), e.text);
            QCOMPARE(book.styleOf(ref).fill, e.fill);
            QVERIFY2(!book.styleOf(ref).bold, e.ref);
            QVERIFY2(book.styleOf(ref).thinBorder, e.ref);
        }
        // Three pupils fill rows 3 to 5, so anything in row 6 would be an extra line such as
        // totals.
        QVERIFY(!book.cells.contains(QStringLiteral("A6")));
    }

    void workbookEdges()
    {
        ShareRecorder recorder;
        QWidget screen;
        DavomatExport one = sampleExport();
        one.days = {QStringLiteral("2025-03-05")};
        one.pupils.clear();
        await(shareDavomatExcel(&screen, one));
        // value(0) gives an empty path when nothing was shared, so the test fails at the next
        // check instead of reading outside the list.
        const Workbook book = readWorkbook(recorder.shared.value(0).first);
        QVERIFY(book.ok);
        QCOMPARE(book.merges, QStringList{QStringLiteral("A1:I1")});
        QCOMPARE(book.text("I2"), "V" + kPlusMinus);
        // No pupils: the title and header rows only.
        for (const QString &ref : book.cells.keys())
            QVERIFY2(ref.endsWith(QLatin1Char('1')) || ref.endsWith(QLatin1Char('2')), qPrintable(ref));
    }

    void writesThePdf()
    {
        ShareRecorder recorder;
        QWidget screen;
        await(shareDavomatPdf(&screen, sampleExport()));
        QCOMPARE(recorder.shared.size(), 1);
        const QString path = recorder.shared[0].first;
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("davomat_7-B kechki_2025-03-01_2025-03-31.pdf"));
        const PdfInfo info = pdfInfo(path);
        QCOMPARE(info.pages, 1);
        // A4 landscape; the PDF writer rounds the page to whole points (842 × 595).
        QVERIFY2(qAbs(info.width - 841.89) < 0.5 && qAbs(info.height - 595.28) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(info.width).arg(info.height)));
        const QStringList fonts = pdfFonts(path);
        // An empty list would pass the loop below without checking anything, so it is ruled out
        // first.
        QVERIFY2(!fonts.isEmpty(), "no fonts: the text was drawn as shapes");
        for (const QString &font : fonts) {
            // Both the family and the embedding matter: the Cyrillic names and the signs have to
            // show on a machine that lacks the font. The helper ends each entry with " yes" when
            // the font is embedded.
            QVERIFY2(font.contains(QLatin1String("DejaVuSans")), qPrintable(font));
            QVERIFY2(font.endsWith(QLatin1String(" yes")), qPrintable(font + " is not embedded"));
        }
        const QString text = pdfPageText(path, 1);
        QVERIFY2(text.contains(QStringLiteral("7-B (kechki) — 01.03.2025 — 31.03.2025")), qPrintable(text));
        // Covers what a missing glyph would spoil first: the minus, the ± and the Cyrillic
        // letters, next to plain text.
        for (const QString &needle :
             {QStringLiteral("Ism Familiya"), QStringLiteral("V") + kMinus, QStringLiteral("V") + kPlusMinus,
              QStringLiteral("Y") + kMinus, QStringLiteral("Ўктам Зокиров")})
            QVERIFY2(text.contains(needle), qPrintable(needle));
        // The rows keep the order of the input.
        QVERIFY(text.indexOf(QLatin1String("Ali Valiyev")) < text.indexOf(QStringLiteral("Ўктам")));
        QVERIFY(text.indexOf(QStringLiteral("Ўктам")) < text.indexOf(QLatin1String("Sevara Karimova")));

        // Colours: the header row on its tint, the day cells without mark colours.
        const QImage page = pdfPageImage(path, 1);
        // One pixel per point, so the rectangles below can be read as positions on the page in
        // points.
        QCOMPARE(page.size(), QSize(842, 595));
        // Counts pixels whose three channel differences add up to less than 12, which allows for
        // rounding when the page is rendered. For #EEF2FF, that is 238, 242, 255, a pixel of 235,
        // 240, 252 differs by 3 + 2 + 3 = 8 and counts.
        const auto countNear = [&page](const QColor &want, const QRect &area) {
            int hits = 0;
            // bottom() and right() of a QRect are the last row and column inside it, so the loops
            // include them: 40 rows from 40 end at 79.
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = page.pixelColor(x, y);
                    if (qAbs(c.red() - want.red()) + qAbs(c.green() - want.green()) +
                            qAbs(c.blue() - want.blue()) <
                        12)
                        ++hits;
                }
            return hits;
        };
        // The area has 16000 pixels and more than 500 must carry the tint. The low limit leaves
        // room for text, lines and a header row that does not fill the area.
        QVERIFY(countNear(QColor(0xEE, 0xF2, 0xFF), QRect(24, 40, 400, 40)) > 500);
        // The PDF shows the marks as text alone, unlike the workbook. The whole page is searched,
        // so one coloured cell would be enough to fail.
        QCOMPARE(countNear(QColor(0x86, 0xEF, 0xAC), page.rect()), 0);
        QCOMPARE(countNear(QColor(0xFC, 0xA5, 0xA5), page.rect()), 0);
    }

    void wideMonthContinuesOnAnotherPage()
    {
        ShareRecorder recorder;
        QWidget screen;
        DavomatExport input = sampleExport();
        // All 31 days replace the three of the sample, and Ali gets K/S on each of them,
        // overwriting his earlier marks.
        input.days.clear();
        for (int day = 1; day <= 31; ++day) {
            const QString text = QDate(2025, 3, day).toString(Qt::ISODate);
            input.days << text;
            input.attendance[QStringLiteral("p1")][text] = QStringLiteral("K/S");
        }
        // Long names push the table past the shrink floor.
        input.pupils[0].lastName = QStringLiteral("Valiyev-Abdurahmonov Baxtiyorovich");
        await(shareDavomatPdf(&screen, input));
        const QString path = recorder.shared.value(0).first;
        const PdfInfo info = pdfInfo(path);
        // The number of pages is left open, as it follows from the text widths; at least two shows
        // that the table was split.
        QVERIFY2(info.pages >= 2, qPrintable(QString::number(info.pages)));
        QString first = pdfPageText(path, 1), last = pdfPageText(path, info.pages);
        // Each page must be readable by itself, so title, name column and pupils are repeated on
        // all of them.
        for (int p = 1; p <= info.pages; ++p) {
            const QString text = pdfPageText(path, p);
            QVERIFY2(text.contains(QStringLiteral("7-B (kechki) — 01.03.2025")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Ism Familiya")), qPrintable(text));
            QVERIFY(text.indexOf(QLatin1String("Ali")) < text.indexOf(QLatin1String("Sevara")));
            QVERIFY(text.contains(QLatin1String("Sevara Karimova")));
        }
        // The days run on from page to page and the counters come at the very end, so the first
        // page has no V± heading and the last has both 31.03 and V±.
        QVERIFY(first.contains(QLatin1String("01.03")));
        QVERIFY(!first.contains(QStringLiteral("V") + kPlusMinus));
        QVERIFY(last.contains(QLatin1String("31.03")));
        QVERIFY(last.contains(QStringLiteral("V") + kPlusMinus));
        // 31 K± marks: in Ali's row the counters read 31 under K and V±, 0 under the others.
        const QList<PdfWord> words = pdfWords(path, info.pages);
        // Returns the first word with exactly this text. The word must be on the page, because the
        // search result is used without a check.
        const auto wordOf = [&words](const QString &text) {
            return *std::find_if(words.begin(), words.end(),
                                 [&text](const PdfWord &w) { return w.text == text; });
        };
        // Ali's row reaches from the top of his name to the top of the next pupil's. The tops are
        // enough, as the rows follow each other directly.
        const double rowTop = wordOf(QStringLiteral("Ali")).yMin;
        const double nextTop = wordOf(QStringLiteral("Ўктам")).yMin;
        const QStringList counters{"B", "Y", "K", "V+", "V" + kMinus, "V" + kPlusMinus};
        QStringList read;
        for (const QString &counter : counters) {
            const double column = wordOf(counter).centreX();
            // A value no cell can hold, so an empty counter is visible in the failure message.
            QString cell = QStringLiteral("<none>");
            // A word belongs to the cell when its top lies in Ali's row, with one point of slack,
            // and its centre is less than 3 points from the centre of the column's heading.
            for (const PdfWord &w : words)
                if (w.yMin > rowTop - 1 && w.yMin < nextTop - 1 && qAbs(w.centreX() - column) < 3)
                    cell = w.text;
            read << cell;
        }
        // The stray mark of 20 February lies outside the exported days and must not raise K or V+.
        QCOMPARE(read, (QStringList{"0", "0", "31", "0", "0", "31"}));
    }

    // Five pupils over a month of school days take one page: the columns are measured with the
    // metrics of the PDF they are drawn on.
    void aMonthOfFivePupilsFitsOnePage_data()
    {
        QTest::addColumn<int>("days");
        // Two lengths, so that the fit does not hang on one lucky width.
        QTest::newRow("20 days") << 20;
        QTest::newRow("22 days") << 22;
    }
    void aMonthOfFivePupilsFitsOnePage()
    {
        QFETCH(int, days);
        ShareRecorder recorder;
        QWidget screen;
        DavomatExport input = sampleExport();
        // Adds to the sample's three pupils to make five.
        input.pupils.append({QStringLiteral("p4"), QStringLiteral("Jasur"), QStringLiteral("Toshmatov")});
        input.pupils.append({QStringLiteral("p5"), QStringLiteral("Madina"), QStringLiteral("Rahimova")});
        input.days.clear();
        // Starts on a Monday and skips Sundays, giving six days a week: 20 days end on 25 March
        // and 22 days on 27 March. The loop stops by the number of days collected, not by the
        // date.
        for (QDate day(2025, 3, 3); input.days.size() < days; day = day.addDays(1))
            if (day.dayOfWeek() != Qt::Sunday)
                input.days << day.toString(Qt::ISODate);
        // p4 has a mark on every day, so the widths are measured with full cells, while p5 stays
        // without marks.
        for (const QString &day : input.days)
            input.attendance[QStringLiteral("p4")][day] = QStringLiteral("B/G");
        // A title that fits the page when measured as drawn.
        input.groupName = QStringLiteral("9-B sinf kimyo to'garagi (chuqurlashtirilgan)");
        await(shareDavomatPdf(&screen, input));
        const QString path = recorder.shared.value(0).first;
        // Columns measured too wide would push the table onto a second page.
        QCOMPARE(pdfInfo(path).pages, 1);
        const QString text = pdfPageText(path, 1);
        // The title must be there in full, neither cut nor broken.
        QVERIFY2(text.contains(input.groupName + QStringLiteral(" — 01.03.2025 — 31.03.2025")),
                 qPrintable(text));
        QVERIFY(text.contains(QLatin1String("03.03")));
        // First day, last day and last counter are all on the page, so no column was lost at the
        // right edge.
        QVERIFY(text.contains(fmtDavomatDateHeader(input.days.last())));
        QVERIFY(text.contains(QStringLiteral("V") + kPlusMinus));
        QVERIFY(text.contains(QLatin1String("Madina Rahimova")));
    }

    // A column as wide as its contents is the drawn text and its padding: between two day
    // headers lie the two half paddings (4 points each side) and the rounding.
    void columnsFollowTheDrawnText()
    {
        ShareRecorder recorder;
        QWidget screen;
        DavomatExport input = sampleExport();
        await(shareDavomatPdf(&screen, input));
        const QString path = recorder.shared.value(0).first;
        const QList<PdfWord> words = pdfWords(path, 1);
        // The headings in the order they stand on the page, left to right: three days, then the
        // first three counters.
        QStringList headers;
        for (const QString &day : input.days)
            headers << fmtDavomatDateHeader(day);
        headers << "B"
                << "Y"
                << "K";
        QList<PdfWord> row;
        // Takes the first word that matches each heading. The break matters: Ali's mark for 07.03
        // is also drawn as "B" further down and would otherwise be added as a second entry.
        for (const QString &header : headers)
            for (const PdfWord &w : words)
                if (w.text == header) {
                    row << w;
                    break;
                }
        // A heading that was not found would pair up columns that are not neighbours and spoil the
        // gaps below.
        QCOMPARE(row.size(), headers.size());
        // Six headings give five gaps. Written as i + 1 < size so that the right neighbour exists
        // in every round.
        for (qsizetype i = 0; i + 1 < row.size(); ++i) {
            const double width = row[i].xMax - row[i].xMin;
            QVERIFY2(width > 3, qPrintable(row[i].text));
            // Half the padding of each neighbour, 4 + 4 = 8 points, lies between the two texts.
            // The limits leave from 0.5 to 2.5 points for rounding; a wider gap means the columns
            // were measured with other metrics than those drawn.
            const double gap = row[i + 1].xMin - row[i].xMax;
            QVERIFY2(gap > 8.5 && gap < 10.5, qPrintable(QStringLiteral("%1 to %2: %3 points between")
                                                             .arg(row[i].text, row[i + 1].text)
                                                             .arg(gap)));
        }
    }

    void refusesBadFolders_data()
    {
        // FILE and READONLY are markers, not paths: the test turns them into real entries of its
        // temporary directory, which does not exist yet when the rows are made.
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty") << QString();
        QTest::newRow("missing") << QStringLiteral("/nonexistent/tovrel/exports");
        QTest::newRow("a file") << QStringLiteral("FILE");
        QTest::newRow("read-only") << QStringLiteral("READONLY");
    }
    void refusesBadFolders()
    {
        QFETCH(QString, folder);
        QTemporaryDir dir;
        if (folder == QLatin1String("FILE")) {
            folder = dir.filePath(QStringLiteral("plain"));
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (folder == QLatin1String("READONLY")) {
            folder = dir.filePath(QStringLiteral("locked"));
            QVERIFY(QDir().mkpath(folder));
            // Read and enter but not write, so the folder exists and looks normal until a file is
            // created in it.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            // Some accounts, such as root, may write regardless of the permission bits; the case
            // cannot be set up there and is skipped.
            if (QFileInfo(folder).isWritable())
                QSKIP("running with rights that ignore folder permissions");
        }
        // The writer is tried alone first, then through the whole PDF export, which must pass the
        // same error on to its caller.
        QVERIFY_THROWS_EXCEPTION(
            ExportError, exportfile::write(folder, QStringLiteral("davomat_x.pdf"), QByteArray("data")));
        ShareRecorder recorder;
        // Comes after the recorder, because exports would otherwise go to the recorder's own
        // folder.
        exportfile::setFolderForTests(folder);
        QWidget screen;
        QVERIFY_THROWS_EXCEPTION(ExportError, await(shareDavomatPdf(&screen, sampleExport())));
        // A file that could not be written must not be offered for sharing.
        QVERIFY(recorder.shared.isEmpty());
        // Gives the owner write access back before the temporary directory is removed. For the row
        // with the missing folder the call has no effect.
        if (!folder.isEmpty())
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void replacesAtomicallyForTheUserOnly()
    {
        QTemporaryDir dir;
        const QString name = QStringLiteral("davomat_a_2025-03-01_2025-03-31.xlsx");
        // An earlier export of the same name, longer than the new one and readable by group and
        // others. Each of these would show if the old file were reused.
        QFile old(dir.filePath(name));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older, longer export");
        old.close();
        QFile::setPermissions(old.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ReadGroup);
        const QString path = exportfile::write(dir.path(), name, QByteArray("new"));
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        // Writing over the old file without cutting it would leave the rest of the longer text
        // behind "new".
        QCOMPARE(back.readAll(), QByteArray("new"));
        // No helper file may stay next to the result.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
        // None of the four group and other bits may be set, so the old file's wider permissions
        // were not taken over. The owner's bits are left out of the comparison.
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                  QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        // The name must be a plain file name; this one would place the file in the parent folder.
        QVERIFY_THROWS_EXCEPTION(ExportError, exportfile::write(dir.path(), QStringLiteral("../x"), "a"));
    }

    void closedScreenWritesWithoutSharing()
    {
        ShareRecorder recorder;
        // QPointer turns null when its widget is deleted, which is how the export learns that the
        // screen has closed.
        QPointer<QWidget> gone;
        {
            auto *screen = new QWidget;
            gone = screen;
            delete screen;
        }
        // The pointer is already null here, so this covers a screen closed before the export
        // begins.
        await(shareDavomatExcel(gone, sampleExport()));
        QVERIFY(recorder.shared.isEmpty());
        // Without a screen there is nothing to share from, but the file is written all the same.
        QVERIFY(
            QFile::exists(QDir(recorder.folder.path())
                              .filePath(QStringLiteral("davomat_7-B kechki_2025-03-01_2025-03-31.xlsx"))));
    }
};

TOVREL_REGISTER_TEST(DavomatExportTest);
#include "davomat_export_test.moc"
