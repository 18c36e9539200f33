/*
 * Checks answer keys from letters to printed pages. The first tests compare values in memory:
 * indexes turned into letters, the JSON of a variant, and the cells of its tables. The PDF tests
 * write the encoded bytes to a temporary directory, read words, boxes, page data and fonts back
 * from the file, and compare them with what the keys should print. The expected words are rebuilt
 * from the same tables of 20 questions that the in-memory test pins, so a change to that size
 * touches both.
 */
#include "support/test_main.h"

#include "jurnal/report_readers.h"
#include "pdf_words.h"

#include "screens/courses/paper/answer_key_block.h"
#include "utils/answer_key.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// The QFile closes on return, which flushes the bytes before the caller opens the path. The
// directory is deleted along with dir, so dir must outlive each use of the path.
QString writeFile(QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Gives repeatable answers from a cycle of eight that includes a blank and two double answers. The
// shift moves the starting point, so variants differ: lettersFor(3, 1) is "B", "", "C". A count of
// 0 gives an empty list.
QStringList lettersFor(int count, int shift)
{
    static const QStringList cycle{"A", "B", "", "C", "D", "AC", "E", "BD"};
    QStringList letters;
    for (int i = 0; i < count; ++i)
        letters << cycle[(i + shift) % cycle.size()];
    return letters;
}

// The words of all pages in reading order: page, then line (boxes whose tops lie within 2
// points), then left to right.
QList<paperpdf::Word> readingOrder(QList<paperpdf::Word> words)
{
    std::stable_sort(words.begin(), words.end(), [](const paperpdf::Word &a, const paperpdf::Word &b) {
        if (a.page != b.page)
            return a.page < b.page;
        // Boxes on one line need not share an exact top, so a small difference falls through to
        // the left edge. This relies on separate lines lying more than 2 points apart.
        if (std::abs(a.box.top() - b.box.top()) > 2)
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
    return words;
}

} // namespace

class AnswerKeyTest : public QObject {
    Q_OBJECT

private slots:
    // Indexes count from 0, so 0 is A and 25 is Z. The letters come out in alphabetical order
    // whatever the input order: {9, 0, 4} gives "AEJ". Indexes outside 0 to 25 are left out while
    // the rest are kept.
    void turnsIndexesIntoLetters_data()
    {
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<QString>("letters");
        QTest::newRow("sorted") << QList<int>{2, 0} << "AC";
        QTest::newRow("empty") << QList<int>{} << "";
        QTest::newRow("fourth and second") << QList<int>{3, 1} << "BD";
        QTest::newRow("last letter") << QList<int>{25} << "Z";
        QTest::newRow("past Z dropped") << QList<int>{26, 1} << "B";
        QTest::newRow("negative dropped") << QList<int>{-1} << "";
        QTest::newRow("ten options") << QList<int>{9, 0, 4} << "AEJ";
    }
    void turnsIndexesIntoLetters()
    {
        QFETCH(QList<int>, indexes);
        QFETCH(QString, letters);
        QCOMPARE(answerIndexesToLetters(indexes), letters);
    }

    void writesAVariantAsJson()
    {
        const AnswerKeyVariant key(417, {"B", "", "AC"});
        // The blank answer stays in the array as "", since an answer's position is its question
        // number. The dash for a blank appears in the tables alone.
        QCOMPARE(json::dump(key.toJson()), QStringLiteral(R"({"title":417,"answers":["B","","AC"]})"));
        QCOMPARE(json::dump(AnswerKeyVariant(100, {}).toJson()),
                 QStringLiteral(R"({"title":100,"answers":[]})"));
    }

    // Chunks of 20: "Titul" and the sheet number lead the first; later chunks spread evenly.
    void splitsAKeyIntoTables_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<QList<int>>("tableSizes"); // question columns per table
        // A key without questions still yields one table, which holds just the lead column. The
        // sizes leave that column out, so 21 questions mean 21 cells in the first table and 1 in
        // the second.
        QTest::newRow("none") << 0 << QList<int>{0};
        QTest::newRow("one") << 1 << QList<int>{1};
        QTest::newRow("20") << 20 << QList<int>{20};
        QTest::newRow("21") << 21 << QList<int>{20, 1};
        QTest::newRow("25") << 25 << QList<int>{20, 5};
        QTest::newRow("120") << 120 << QList<int>{20, 20, 20, 20, 20, 20};
    }
    void splitsAKeyIntoTables()
    {
        QFETCH(int, questions);
        QFETCH(QList<int>, tableSizes);
        const AnswerKeyVariant key(583, lettersFor(questions, 0));
        const QList<AnswerKeyTable> tables = answerKeyTables(key);
        QCOMPARE(tables.size(), tableSizes.size());
        // Runs on across the tables and does not restart: with 25 questions the second table
        // begins at 21. It ends one past the last question, hence the number - 1 at the end.
        int number = 1;
        for (qsizetype t = 0; t < tables.size(); ++t) {
            const AnswerKeyTable &table = tables[t];
            const int lead = t == 0 ? 1 : 0;
            QCOMPARE(table.numbers.size(), tableSizes[t] + lead);
            QCOMPARE(table.answers.size(), table.numbers.size());
            if (t == 0) {
                // The outer parentheses keep the commas inside the braces from splitting the
                // macro's arguments.
                QCOMPARE(table.numbers.first(), (AnswerKeyCell{"Titul", true, 1.3}));
                QCOMPARE(table.answers.first(), (AnswerKeyCell{"583", true, 1.3}));
            }
            for (qsizetype c = lead; c < table.numbers.size(); ++c, ++number) {
                QCOMPARE(table.numbers[c], (AnswerKeyCell{QString::number(number), true, 1}));
                const QString letters = key.answers[number - 1];
                QCOMPARE(table.answers[c], (AnswerKeyCell{letters.isEmpty() ? "-" : letters, false, 1}));
            }
        }
        QCOMPARE(number - 1, questions);
    }

    // Four variants of 90 questions do not fit one page: the tables flow on, each table whole on
    // one page, some variant's tables continuing on the next page; every word inside the margins.
    void flowsOverPages()
    {
        QTemporaryDir dir;
        QList<AnswerKeyVariant> keys;
        const QList<int> numbers{731, 104, 999, 256};
        for (int v = 0; v < 4; ++v)
            keys.append(AnswerKeyVariant(numbers[v], lettersFor(90, v)));
        const QString path = writeFile(dir, QStringLiteral("keys.pdf"),
                                       encodeAnswerKeyPdf(QStringLiteral("  9-A kimyo  "), keys));
        const readers::PdfInfo info = readers::pdfInfo(path);
        QVERIFY2(info.pages >= 2, qPrintable(QString::number(info.pages)));
        // A4 in points, at 72 to the inch: 210 mm / 25.4 * 72 is 595.28, and 297 mm gives 841.89.
        QVERIFY(qAbs(info.width - 595.28) < 0.5 && qAbs(info.height - 841.89) < 0.5);

        const QList<paperpdf::Word> words = readingOrder(paperpdf::words(path));
        for (const paperpdf::Word &word : words)
            QVERIFY2(word.box.left() >= 27 && word.box.right() <= 595.28 - 27 && word.box.top() >= 27 &&
                         word.box.bottom() <= 841.89 - 27,
                     qPrintable(QStringLiteral("%1 on page %2 at %3,%4")
                                    .arg(word.text)
                                    .arg(word.page)
                                    .arg(word.box.left())
                                    .arg(word.box.top())));

        // What the pages must read, in order, with the table each word belongs to.
        QStringList expected;
        // Runs parallel to expected, with one table number per word. Each append to expected needs
        // its match here, or the page check below would blame the wrong table.
        QList<int> tableOf;
        int table = 0;
        for (const AnswerKeyVariant &key : keys) {
            expected << "9-A"
                     << "kimyo";
            // The two heading words count towards the variant's first table, so a heading left
            // behind on the previous page is reported as a split.
            tableOf << table << table;
            // 90 questions start tables at 0, 20, 40, 60 and 80, the last with 10 questions. table
            // is not reset between variants, so the numbers run from 0 to 19.
            for (int start = 0; start < 90; start += 20, ++table) {
                const int end = std::min(90, start + 20);
                if (start == 0) {
                    expected << "Titul";
                    tableOf << table;
                }
                for (int i = start; i < end; ++i) {
                    expected << QString::number(i + 1);
                    tableOf << table;
                }
                if (start == 0) {
                    expected << QString::number(key.title);
                    tableOf << table;
                }
                // The answers need a second loop because reading order takes the whole row of
                // numbers before the row below it.
                for (int i = start; i < end; ++i) {
                    expected << (key.answers[i].isEmpty() ? QStringLiteral("-") : key.answers[i]);
                    tableOf << table;
                }
            }
        }
        QStringList read;
        for (const paperpdf::Word &word : words)
            read << word.text;
        // Has to come before the page check: it returns on a mismatch, so past this point words
        // and tableOf have the same length and tableOf[i] is in range.
        QCOMPARE(read, expected);

        QHash<int, QSet<int>> pagesOfTable;
        for (qsizetype i = 0; i < words.size(); ++i)
            pagesOfTable[tableOf[i]].insert(words[i].page);
        for (auto it = pagesOfTable.cbegin(); it != pagesOfTable.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(QStringLiteral("table %1 split").arg(it.key())));
        bool continued = false;
        for (int v = 0; v < 4; ++v) {
            // Five tables per variant, so variant 2 owns tables 10 to 14. Different pages for its
            // first and last table mean it went on to another page. Taking begin() is valid
            // because each set was just shown to hold one page.
            const int firstTable = v * 5;
            if (*pagesOfTable[firstTable].begin() != *pagesOfTable[firstTable + 4].begin())
                continued = true;
        }
        QVERIFY2(continued, "no variant's tables went on to the next page");
    }

    // A Cyrillic name is written in the bundled report face, embedded, and reads back as typed.
    void writesCyrillicNamesInTheReportFace()
    {
        QTemporaryDir dir;
        const QString name = QStringLiteral("9-А синф: кимё — Ўзбекча");
        const QString path = writeFile(
            dir, QStringLiteral("cyrillic.pdf"),
            encodeAnswerKeyPdf(name, {AnswerKeyVariant(123, lettersFor(25, 0)), AnswerKeyVariant(456, {})}));
        const QStringList fonts = readers::pdfFonts(path);
        QVERIFY2(!fonts.isEmpty(), "no fonts: the text was drawn as shapes");
        for (const QString &font : fonts) {
            QVERIFY2(font.contains(QLatin1String("DejaVuSans")), qPrintable(font));
            QVERIFY2(font.endsWith(QLatin1String(" yes")), qPrintable(font + " is not embedded"));
        }
        const QList<paperpdf::Word> words = paperpdf::words(path);
        // Each part of the name must be found twice, once in the heading of each of the two
        // variants, even though the second has no questions.
        for (const QString &part : name.split(QLatin1Char(' ')))
            QVERIFY2(paperpdf::wordsNamed(words, part).size() == 2, qPrintable(part));
        // The 25 questions fill two tables, but "Titul" leads just the first of them. The empty
        // variant's single table adds the second occurrence.
        QCOMPARE(paperpdf::wordsNamed(words, QStringLiteral("Titul")).size(), 2);
        // The variant without questions still shows its sheet number.
        QCOMPARE(paperpdf::wordsNamed(words, QStringLiteral("456")).size(), 1);
    }
};

TOVREL_REGISTER_TEST(AnswerKeyTest);
#include "answer_key_test.moc"
