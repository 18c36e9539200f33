/*
 * Checks how exam papers are laid out, drawn and printed, using questions and text blocks built in
 * memory. Some tests call the layout's functions directly and compare heights, widths or page
 * plans. The others build a PaperPages object and either render a page to an image and look at its
 * pixels, or write the PDF to a temporary folder and read back its words and their positions.
 * Positions from the layout are in its own units and those read from a PDF are in points, so tests
 * that compare the two multiply by kToPoints. A slot whose name ends in _data supplies the rows
 * for the slot of the same name.
 */
#include "support/test_main.h"

#include "pdf_words.h"

#include "formula/readable_math.h"
#include "screens/courses/paper/page_layout.h"
#include "theme/print_fonts.h"

#include <QBuffer>
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

// QTest::addColumn and QFETCH carry values through QVariant, which needs these types declared as
// metatypes. The declarations must come before the first test that uses such a column.
Q_DECLARE_METATYPE(WatermarkMode)
Q_DECLARE_METATYPE(PaperTextBlock)
Q_DECLARE_METATYPE(PlannedPage)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// From the layout's units to the PDF's points: the print page fills the A4 paper.
constexpr double kToPoints = 595.275590551181 / 595.0;

// Joins the two parts with the marks ReadableMath defines, so the result can stand anywhere inside
// a question's text, an option or a block.
QString fraction(const QString &numerator, const QString &denominator)
{
    return ReadableMath::kFractionStart + numerator + ReadableMath::kFractionBar + denominator +
           ReadableMath::kFractionEnd;
}

// The id is derived from the number, so question 3 is "q_3" and a text block can be anchored to it
// by that name.
QuestionData pageLayoutChoice(int number, QStringList options,
                              const QString &text = QStringLiteral("Savol matni"))
{
    QuestionData q;
    q.id = QStringLiteral("q_%1").arg(number);
    q.number = number;
    q.text = text;
    q.variants = std::move(options);
    q.correctIndex = 0;
    // The three picture lists run parallel to the options and must have one entry each, because
    // tests set a picture by writing to the option's index. By default an option has no picture, a
    // ratio of 1 and no set width.
    for (qsizetype i = 0; i < q.variants.size(); ++i) {
        q.variantImages.append(std::nullopt);
        q.variantImageAspects.append(1);
        q.variantImageWidthsMm.append(std::nullopt);
    }
    return q;
}

// Without an answer argument the question has no answer at all, which differs from a blank one;
// drawsWrittenAnswers covers both.
QuestionData pageLayoutWritten(int number, const QString &text, std::optional<QString> answer = std::nullopt)
{
    QuestionData q;
    q.id = QStringLiteral("q_%1").arg(number);
    q.number = number;
    q.isChoice = false;
    q.text = text;
    q.writtenAnswer = std::move(answer);
    return q;
}

// The third argument is the id of the question the block stands in front of. Without it the block
// goes after the questions, as ordersBlocksBeforeTheirQuestions expects.
PaperTextBlock block(const QString &id, const QString &text, std::optional<QString> before = std::nullopt)
{
    return {id, text, std::move(before), 14};
}

// Encodes a plain one-coloured picture in memory. RGB32 has no transparency, so the colour comes
// back unchanged when a test looks for it on the page.
QByteArray png(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Picks words by a fixed rule, so the same count and seed give the same text. The step of 3 shares
// no factor with the ten words, so all ten appear before one repeats. With seed 1 and count 3 the
// indexes are 7, 0 and 3, giving "yig'indisi son kvadrat". Seeds that differ by ten start at the
// same word, and a negative seed would give a negative index.
QString words(int count, int seed)
{
    static const QStringList pool = {QStringLiteral("son"),        QStringLiteral("tenglama"),
                                     QStringLiteral("ildiz"),      QStringLiteral("kvadrat"),
                                     QStringLiteral("uchburchak"), QStringLiteral("a"),
                                     QStringLiteral("hisoblang"),  QStringLiteral("yig'indisi"),
                                     QStringLiteral("x+1"),        QStringLiteral("Toshkent")};
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(pool[(seed * 7 + i * 3) % pool.size()]);
    return out.join(QLatin1Char(' '));
}

// The options keep just the pointer, so the variant must stay alive as long as they are used. Null
// prints the questions as they are given.
PaperPages::Options print(const PlannedVariant *variant = nullptr)
{
    PaperPages::Options options;
    options.flavour = PageFlavour::Print;
    options.variant = variant;
    return options;
}

// The file closes when the function returns, so its contents are on disk before the caller reads
// it. The folder must outlive that reading, because QTemporaryDir deletes it with everything
// inside.
QString writePdf(const PaperPages &pages, QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(pages.toPdf());
    return path;
}

QList<paperpdf::Word> matching(const QList<paperpdf::Word> &all, const QString &pattern)
{
    const QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'));
    QList<paperpdf::Word> found;
    for (const paperpdf::Word &word : all)
        if (re.match(word.text).hasMatch())
            found.append(word);
    return found;
}

// One channel below 235 is enough, so pure red counts as ink through its green and blue. The
// margin above 235 lets very pale pixels pass as white.
bool isInk(QRgb pixel)
{
    return qRed(pixel) < 235 || qGreen(pixel) < 235 || qBlue(pixel) < 235;
}

// Whether any pixel of the rows [top, bottom) between x0 and x1 is not white.
bool hasInk(const QImage &image, int x0, int x1, int top, int bottom)
{
    // Callers compute the ranges from boxes on the page and may pass ones that reach past the
    // image. They are clipped here, and an empty range has no ink.
    x0 = std::max(0, x0);
    x1 = std::min(image.width(), x1);
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
        // Reads each pixel as one 32-bit value, so the image must be in a 32-bit format.
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = x0; x < x1; ++x)
            if (isInk(row[x]))
                return true;
    }
    return false;
}

// A random document: choice questions of short, middle and long options, some with pictures,
// written questions with and without answers, fractions and text blocks.
struct RandomDocument {
    // Numbered from 1 in list order, with ids that match.
    QList<QuestionData> questions;
    // Every block is anchored to a question in the list above, and no question gets more than one.
    QList<PaperTextBlock> blocks;
};

// Builds the whole document from one generator, so a failing seed can be run again. Each pick
// advances that generator, so adding, removing or moving one changes everything drawn after it for
// all seeds.
RandomDocument randomDocument(quint32 seed)
{
    std::mt19937 random(seed);
    auto pick = [&](int bound) { return int(random() % quint32(bound)); };
    RandomDocument doc;
    // Gives 4 to 17 questions.
    const int count = 4 + pick(14);
    for (int i = 0; i < count; ++i) {
        const int number = i + 1;
        QString text = words(2 + pick(40), pick(100));
        if (pick(3) == 0)
            text += QStringLiteral(" ") + fraction(QStringLiteral("3"), QStringLiteral("x+4")) +
                    QStringLiteral(" = 2");
        // One question in six is written, and about half of those have an answer of 1 to 8 words.
        if (pick(6) == 0) {
            doc.questions.append(pageLayoutWritten(
                number, text, pick(2) ? std::optional(words(1 + pick(8), i)) : std::nullopt));
        } else {
            QStringList options;
            // Gives 2 to 6 options. The length below is the upper limit on words per option: 1 in
            // a third of the questions, 12 in two ninths and 3 in the rest. That way rows of
            // several options and options on their own lines both come up.
            const int n = 2 + pick(5);
            const int length = pick(3) == 0 ? 1 : pick(3) == 0 ? 12 : 3;
            for (int o = 0; o < n; ++o)
                options.append(pick(5) == 0 ? fraction(QString::number(o + 1), QStringLiteral("7"))
                                            : words(1 + pick(length), o + i));
            QuestionData q = pageLayoutChoice(number, options, text);
            q.correctIndex = pick(n);
            if (pick(4) == 0) {
                const int o = pick(n);
                // The ratio is computed from the height of the encoded picture, so the two agree.
                // Heights run from 60 to 179, giving ratios from 2 down to about 0.67.
                q.variantImages[o] = png(QSize(120, 60 + pick(120)), Qt::darkBlue);
                q.variantImageAspects[o] = 120.0 / QImage::fromData(*q.variantImages[o]).height();
                if (pick(2))
                    q.variantImageWidthsMm[o] = 10 + pick(80);
            }
            doc.questions.append(q);
        }
        // A reference to the stored question, so the picture set below reaches the document.
        // Nothing may be appended to the questions while it is in use, since that could move them
        // in memory.
        QuestionData &q = doc.questions.back();
        if (pick(5) == 0) {
            // Heights from 40 to 239 give ratios from 5 down to about 0.84. The set width, when
            // there is one, is 5 to 94 mm and so goes past both limits that sizesImages checks, 10
            // and 85 mm.
            const int h = 40 + pick(200);
            q.imageBytes = png(QSize(200, h), Qt::darkRed);
            q.imageAspect = 200.0 / h;
            if (pick(2))
                q.imageWidthMm = 5 + pick(90);
        }
        if (pick(6) == 0)
            doc.blocks.append(block(QStringLiteral("txt_%1").arg(i), words(2 + pick(12), i), q.id));
    }
    return doc;
}

} // namespace

// Qt Test finds the private slots through the meta-object. It calls a _data slot first and then
// runs its partner once per row. The class has no fields, so each test builds its own documents.
class PageLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Away from Windows the pages are set in the bundled face of Times New Roman's metrics.
    void printsInTheTimesMetricFace()
    {
        const QString family = printfonts::family();
        QCOMPARE(family, QStringLiteral("Times New Roman"));
#if !defined(Q_OS_WIN)
        // QFontInfo reports the face that is really used, while QFont just repeats the name it was
        // asked for. The requested family alone would not show which face stands in for it.
        QVERIFY2(QFontInfo(QFont(family)).family().contains(QLatin1String("Liberation Serif")),
                 qPrintable(QFontInfo(QFont(family)).family()));
#endif
    }

    void ordersBlocksBeforeTheirQuestions_data()
    {
        QTest::addColumn<QStringList>("questionIds");
        QTest::addColumn<QList<PaperTextBlock>>("blocks");
        QTest::addColumn<QStringList>("flow");
        const QList<PaperTextBlock> beforeThird = {
            block(QStringLiteral("txt_0"), QStringLiteral("B"), QStringLiteral("q_3"))};
        QTest::newRow("anchored") << QStringList{QStringLiteral("q_1"), QStringLiteral("q_2"),
                                                 QStringLiteral("q_3")}
                                  << beforeThird
                                  << QStringList{QStringLiteral("q_1"), QStringLiteral("q_2"),
                                                 QStringLiteral("txt_0"), QStringLiteral("q_3")};
        // The block names its question by id and not by position. With q_1 gone, q_3 is second in
        // the list and the block still stands before it.
        QTest::newRow("an earlier question deleted")
            << QStringList{QStringLiteral("q_2"), QStringLiteral("q_3")} << beforeThird
            << QStringList{QStringLiteral("q_2"), QStringLiteral("txt_0"), QStringLiteral("q_3")};
        // The anchor q_3 is no longer there, so the block is kept and moves to the end of the
        // flow.
        QTest::newRow("its question deleted")
            << QStringList{QStringLiteral("q_1"), QStringLiteral("q_2")} << beforeThird
            << QStringList{QStringLiteral("q_1"), QStringLiteral("q_2"), QStringLiteral("txt_0")};
        // txt_1 and txt_3 share the anchor q_2 and stand before it in list order. txt_0 has no
        // anchor and txt_2 names a question that is not there, so both follow the last question,
        // again in list order.
        QTest::newRow("unanchored in the order added, after anchored ones")
            << QStringList{QStringLiteral("q_1"), QStringLiteral("q_2")}
            << QList<PaperTextBlock>{block(QStringLiteral("txt_0"), QStringLiteral("x")),
                                     block(QStringLiteral("txt_1"), QStringLiteral("y"),
                                           QStringLiteral("q_2")),
                                     block(QStringLiteral("txt_2"), QStringLiteral("z"),
                                           QStringLiteral("q_9")),
                                     block(QStringLiteral("txt_3"), QStringLiteral("w"),
                                           QStringLiteral("q_2"))}
            << QStringList{QStringLiteral("q_1"), QStringLiteral("txt_1"), QStringLiteral("txt_3"),
                           QStringLiteral("q_2"), QStringLiteral("txt_0"), QStringLiteral("txt_2")};
    }
    void ordersBlocksBeforeTheirQuestions()
    {
        QFETCH(QStringList, questionIds);
        QFETCH(QList<PaperTextBlock>, blocks);
        QFETCH(QStringList, flow);
        QList<QuestionData> questions;
        for (const QString &id : questionIds) {
            // The number follows the position while the id is replaced by the one from the row, so
            // the two can disagree, as they do once a question is deleted.
            questions.append(pageLayoutChoice(int(questions.size()) + 1, {QStringLiteral("a")}));
            questions.back().id = id;
        }
        QStringList got;
        // An item holds either a question or a text block. Both are reduced to their ids, so one
        // list shows the whole order.
        for (const PaperItem &item : buildRenderItems(questions, blocks)) {
            if (const auto *q = std::get_if<QuestionData>(&item))
                got.append(q->id);
            else
                got.append(std::get<PaperTextBlock>(item).id);
        }
        QCOMPARE(got, flow);
    }

    void paginates_data()
    {
        // Item heights, in flow order. A planned page lists the item indexes of its left column
        // and then those of its right.
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<QList<PlannedPage>>("plan");
        // Column height 100, gap 10.
        QTest::newRow("empty document") << QList<double>{} << QList<PlannedPage>{PlannedPage{}};
        // 45 + 10 + 45 is exactly 100, so a column may be filled to its full height. The 100 then
        // fills the right column, and the 30 has to open a new page.
        QTest::newRow("exactly full columns")
            << QList<double>{45, 45, 100, 30} << QList<PlannedPage>{{{0, 1}, {2}}, {{3}, {}}};
        // 60 + 10 + 50 is 120, so the second item moves to the right column. 50 + 10 + 95 is too
        // much there, so the third opens page two. Items are never moved ahead or held back to
        // fill space better.
        QTest::newRow("left full: right, though a new page's left would hold it")
            << QList<double>{60, 50, 95} << QList<PlannedPage>{{{0}, {1}}, {{2}, {}}};
        // On the second page 60 + 10 + 20 is 90, so the last item joins the left column.
        QTest::newRow("right full: a new page opens its left column")
            << QList<double>{60, 60, 60, 20} << QList<PlannedPage>{{{0}, {1}}, {{2, 3}, {}}};
        // The 250 fits nowhere, so it takes the next empty column, here the right one, and runs
        // over. Nothing may follow it there, so the two 20s go to a new page, and the 300 gets
        // that page's right column to itself.
        QTest::newRow("taller than a column, alone; the rest goes on")
            << QList<double>{20, 250, 20, 20, 300} << QList<PlannedPage>{{{0}, {1}}, {{2, 3}, {4}}};
        // The first column is still empty, so the tall item takes it at once and no blank column
        // or page comes before it.
        QTest::newRow("tall first item") << QList<double>{250, 20} << QList<PlannedPage>{{{0}, {1}}};
    }
    void paginates()
    {
        QFETCH(QList<double>, heights);
        QFETCH(QList<PlannedPage>, plan);
        QCOMPARE(buildPlan(heights, 100, 10), plan);
    }

    // The option rows of the question as the PDF shows them: labels on one line or not.
    void choosesOptionColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QList<int>>("rows"); // option row of each label
        const QStringList shortFour = {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("16"),
                                       QStringLiteral("8")};
        const QStringList halfFour = {QStringLiteral("Samarqand"), QStringLiteral("Buxoro"),
                                      QStringLiteral("Andijon"), QStringLiteral("Namangan")};
        QTest::newRow("four short: one row of four") << 595.0 << shortFour << false << QList<int>{0, 0, 0, 0};
        QTest::newRow("four of half width: two of two")
            << 595.0 << halfFour << false << QList<int>{0, 0, 1, 1};
        // One long option decides for the whole question: the other three would fit at half width
        // but get a line each as well.
        QTest::newRow("one too long: one each")
            << 595.0
            << QStringList{QStringLiteral("Samarqand"),
                           QStringLiteral("Buxoro viloyati markazi va tarixiy shahri"),
                           QStringLiteral("Andijon"), QStringLiteral("Namangan")}
            << false << QList<int>{0, 1, 2, 3};
        // The number of columns does not need to divide the number of options; the last row just
        // stays partly empty.
        QTest::newRow("six short: four and two")
            << 595.0 << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}
            << false << QList<int>{0, 0, 0, 0, 1, 1};
        // Uses the same four options as the first row, so the picture alone causes the change from
        // four a row to two.
        QTest::newRow("a picture: at most two") << 595.0 << shortFour << true << QList<int>{0, 0, 1, 1};
        // The 18-unit gaps do not grow with the page, so the wider preview fits four a row.
        QTest::newRow("print: two of two") << 595.0
                                           << QStringList{QStringLiteral("1250"), QStringLiteral("3400"),
                                                          QStringLiteral("7000"), QStringLiteral("9999")}
                                           << false << QList<int>{0, 0, 1, 1};
        QTest::newRow("preview at 850: one row of four")
            << 850.0
            << QStringList{QStringLiteral("1250"), QStringLiteral("3400"), QStringLiteral("7000"),
                           QStringLiteral("9999")}
            << false << QList<int>{0, 0, 0, 0};
    }
    // Works out the rows from the printed page. It finds each label in the PDF, groups labels of
    // about the same height into rows and compares the row numbers with the expected ones.
    void choosesOptionColumns()
    {
        QFETCH(double, width);
        QFETCH(QStringList, options);
        QFETCH(bool, image);
        QFETCH(QList<int>, rows);
        QuestionData q = pageLayoutChoice(1, options);
        if (image)
            q.variantImages[1] = png(QSize(40, 40), Qt::blue);
        QTemporaryDir dir;
        const PaperPages pages({q}, {}, PaperLayoutSettings(), width, print());
        const QList<paperpdf::Word> all = paperpdf::words(writePdf(pages, dir, QStringLiteral("o.pdf")));
        QList<double> tops;
        for (int i = 0; i < options.size(); ++i) {
            // Labels are capital letters from A (code 65) with a bracket, so option 2 is "C)".
            // Each must be found exactly once, or the heights below would not match the options.
            const QList<paperpdf::Word> label =
                paperpdf::wordsNamed(all, QString(QChar(65 + i)) + QLatin1Char(')'));
            QCOMPARE(label.size(), 1);
            tops.append(label.first().box.top());
        }
        // The labels are taken in option order, and one that lies more than 2 points below the
        // last known row starts a new row. Tops of 40, 40, 55 and 55 give the rows 40 and 55,
        // hence the numbers 0, 0, 1, 1.
        QList<double> rowTops;
        for (const double top : tops)
            if (rowTops.isEmpty() || top > rowTops.back() + 2)
                rowTops.append(top);
        QList<int> got;
        for (const double top : tops)
            got.append(int(std::find_if(rowTops.begin(), rowTops.end(),
                                        [&](double t) { return std::abs(t - top) <= 2; }) -
                           rowTops.begin()));
        QCOMPARE(got, rows);
        // A second row keeps the cells' width: its first label stands under the first row's first.
        if (rows.contains(1) && rows.count(0) > 1) {
            // The number of cells in row 0 gives the letter that opens row 1: two cells lead to
            // "C)", four to "E)". With a single column there is nothing to compare.
            const auto a = paperpdf::wordsNamed(all, QStringLiteral("A)")).first().box.left();
            const auto c =
                paperpdf::wordsNamed(all, QString(QChar(char16_t(65 + rows.count(0)))) + QLatin1Char(')'))
                    .first()
                    .box.left();
            QVERIFY(std::abs(a - c) < 1);
        }
    }

    void sizesImages_data()
    {
        QTest::addColumn<double>("aspect");
        QTest::addColumn<std::optional<double>>("widthMm");
        QTest::addColumn<double>("body");
        QTest::addColumn<double>("heightMm");
        QTest::addColumn<double>("widthOutMm");
        // 205 units are about 72.35 mm at 595 units to 210 mm. With ratio 2 the full width gives a
        // height of about 36.2 mm, under the 45 mm limit. A square would be 72.35 mm high, so
        // there the height limit decides.
        const double body = 205.0 / (595.0 / 210); // mm
        QTest::newRow("wide: the body's width")
            << 2.0 << std::optional<double>() << 205.0 << body / 2 << body;
        QTest::newRow("square: 45 mm high") << 1.0 << std::optional<double>() << 205.0 << 45.0 << 45.0;
        QTest::newRow("ratio 0 counts as square") << 0.0 << std::optional<double>() << 205.0 << 45.0 << 45.0;
        QTest::newRow("negative ratio counts as square")
            << -3.0 << std::optional<double>() << 205.0 << 45.0 << 45.0;
        QTest::newRow("unreadable size counts as square")
            << std::numeric_limits<double>::quiet_NaN() << std::optional<double>() << 205.0 << 45.0 << 45.0;
        QTest::newRow("set width below 10 mm") << 1.0 << std::optional<double>(4) << 205.0 << 10.0 << 10.0;
        QTest::newRow("set width 30 mm") << 1.5 << std::optional<double>(30) << 205.0 << 20.0 << 30.0;
        // This body is 400 units, about 141 mm, so that the 85 mm limit is what holds the picture
        // back and not the column.
        QTest::newRow("set width above 85 mm")
            << 4.0 << std::optional<double>(120) << 400.0 << 85.0 / 4 << 85.0;
        QTest::newRow("set width above the body")
            << 4.0 << std::optional<double>(85) << 205.0 << body / 4 << body;
        // 50 mm wide at ratio 0.1 would be 500 mm high. The height is cut to 120 mm and the width
        // follows it down to 12 mm, even though that is less than the width that was set.
        QTest::newRow("set width, 120 mm high at most")
            << 0.1 << std::optional<double>(50) << 205.0 << 120.0 << 12.0;
        QTest::newRow("set width, ratio 0") << 0.0 << std::optional<double>(30) << 205.0 << 30.0 << 30.0;
    }
    void sizesImages()
    {
        QFETCH(double, aspect);
        QFETCH(std::optional<double>, widthMm);
        QFETCH(double, body);
        QFETCH(double, heightMm);
        QFETCH(double, widthOutMm);
        // Units per millimetre for a page 595 units wide. The results are divided by it, so the
        // rows can state sizes in millimetres.
        const double k = 595.0 / 210;
        QuestionData q = pageLayoutChoice(1, {});
        // The picture's own size plays no part: it is square in every row, while the expected size
        // follows the ratio stored in the question.
        q.imageBytes = png(QSize(10, 10), Qt::red);
        q.imageAspect = aspect;
        q.imageWidthMm = widthMm;
        const ImageSize size = questionImageSize(q, body, k);
        QVERIFY2(std::abs(size.height / k - heightMm) < 1e-6, qPrintable(QString::number(size.height / k)));
        QVERIFY2(std::abs(size.width / k - widthOutMm) < 1e-6, qPrintable(QString::number(size.width / k)));
        // Without picture bytes the size is the default one, although the ratio and the width are
        // still set.
        q.imageBytes.reset();
        QCOMPARE(questionImageSize(q, body, k), ImageSize());
    }

    // An option picture set to 85 mm in the print column is held to the options area minus the
    // label, and its cell takes the whole area.
    void widensAnOptionCellForItsPicture()
    {
        const PageGeometry g = PageGeometry::of(PaperLayoutSettings(), 595);
        QuestionData q = pageLayoutChoice(
            1, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
        q.variantImages[1] = png(QSize(40, 20), Qt::blue);
        q.variantImageAspects[1] = 2;
        // 85 mm are about 241 units, more than the options area, so the limit on the width has to
        // act.
        q.variantImageWidthsMm[1] = 85;
        const double a = g.columnWidth - paperlayout::kOptionsIndent;
        const QList<VariantSlot> cells = computeVariantSlots(q, a, g.f, g.k);
        QCOMPARE(cells.size(), 4);
        const double label = 1.3 * g.f;
        // What is left of the area once the label's 1.3 f is taken off. The fixed number in the
        // next check catches a change of the geometry itself, which would shift both sides of this
        // one alike.
        QVERIFY(std::abs(cells[1].imageWidth - (a - label)) < 1e-9);
        QVERIFY(std::abs(cells[1].imageWidth - 189.07) < 0.01);
        QCOMPARE(cells[1].slotWidth, a);
        // The other cells keep half the area less the 18-unit gap. The picture widens its own cell
        // and leaves theirs alone.
        QCOMPARE(cells[0].slotWidth, (a - 18) / 2);
        QCOMPARE(cells[0].imageWidth, 0.0);
    }

    // Pictures come as image bytes or as their base64 text; anything else leaves an empty box of
    // the same size.
    void drawsPicturesOrEmptyBoxes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("drawn");
        const QByteArray red = png(QSize(60, 30), Qt::red);
        QTest::newRow("bytes") << red << true;
        QTest::newRow("base64") << red.toBase64() << true;
        QTest::newRow("garbage") << QByteArray("not a picture at all") << false;
        QTest::newRow("bad base64") << QByteArray("iVBORw0KGgo!!==") << false;
    }
    void drawsPicturesOrEmptyBoxes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, drawn);
        // With no text and no options, the picture is all that gives the item height besides the
        // question's number.
        QuestionData q = pageLayoutChoice(1, {}, QString());
        q.imageBytes = bytes;
        q.imageAspect = 2;
        const PaperPages pages({q}, {}, PaperLayoutSettings(), 595, print());
        const PageGeometry &g = pages.geometry();
        const double body = g.columnWidth - 1.8 * g.f;
        // Ratio 2 makes the picture half as high as it is wide. The item is never lower than one
        // line of 1.2 f, which the number needs.
        QCOMPARE(pages.itemHeight(0), std::max(body / 2, 1.2 * g.f));
        const QImage image = pages.render(0, 1);
        // The picture starts below the 20 mm top margin and to the right of the left margin plus
        // the 1.8 f kept for the number.
        const QRectF box(g.units(20) + 1.8 * g.f, g.units(20), body, body / 2);
        // The box is drawn in by 2 units on each side, so soft edges or an outline do not lower
        // the share.
        const double redShare = paperpdf::share(image, box.adjusted(2, 2, -2, -2), [](const QColor &c) {
            return c.red() > 200 && c.green() < 60;
        });
        QCOMPARE(redShare > 0.95, drawn);
        if (!drawn)
            QVERIFY(paperpdf::share(image, box.adjusted(2, 2, -2, -2), paperpdf::isWhite) > 0.99);
    }

    // A picture a worker decoded and handed over is drawn from there: the layout, which runs
    // again at every change of the composer, does not decode it on the window's thread. These
    // bytes decode to nothing, so only the handed-over picture can be drawn.
    void drawsAHandedOverPictureWithoutDecoding()
    {
        const QByteArray bytes("bytes that only the worker could read");
        QImage red(60, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        // The picture is filed under its bytes, and the question below carries the same bytes,
        // which is how the layout finds it. This has to be done before the pages are built and
        // drawn.
        paperlayout::rememberPicture(bytes, red);
        QuestionData q = pageLayoutChoice(1, {}, QString());
        q.imageBytes = bytes;
        q.imageAspect = 2;
        const PaperPages pages({q}, {}, PaperLayoutSettings(), 595, print());
        const PageGeometry &g = pages.geometry();
        const double body = g.columnWidth - 1.8 * g.f;
        const QRectF box(g.units(20) + 1.8 * g.f, g.units(20), body, body / 2);
        const double redShare =
            paperpdf::share(pages.render(0, 1), box.adjusted(2, 2, -2, -2),
                            [](const QColor &c) { return c.red() > 200 && c.green() < 60; });
        QVERIFY(redShare > 0.95);
    }

    // A printed variant read back: pages, the flow order of the questions and blocks, the sheet
    // number on every page, page numbers from two pages on, fractions drawn stacked.
    void writesVariantPages()
    {
        QList<QuestionData> questions;
        // The texts are 10 to 40 words long, in steps of five, so that the questions differ in
        // height and spill onto a second page.
        for (int i = 1; i <= 18; ++i)
            questions.append(
                pageLayoutChoice(i,
                                 {QStringLiteral("Samarqand"), QStringLiteral("Buxoro"),
                                  QStringLiteral("Xiva"), fraction(QStringLiteral("1"), QStringLiteral("2"))},
                                 words(10 + i % 7 * 5, i)));
        questions.append(pageLayoutWritten(19, QStringLiteral("Yozing")));
        // The first block is anchored to q_1, which the variant below moves to the last place, yet
        // it is expected at the very top. Blocks keep the place they have among the original
        // questions, and the variant's questions fill the places in between.
        const QList<PaperTextBlock> blocks = {
            block(QStringLiteral("txt_0"), QStringLiteral("Birinchi"), QStringLiteral("q_1")),
            block(QStringLiteral("txt_1"), QStringLiteral("Oxirgi"))};
        // The variant shows the questions in another order, renumbered.
        PlannedVariant variant;
        // A number that occurs nowhere else in the document, so each match in the PDF is the sheet
        // number.
        variant.sheetNumber = 417;
        // Reverses the order: the written question 19 becomes number 1 and question 1 becomes
        // number 19. The copies are renumbered, and the original list keeps its own numbers.
        for (int p = 0; p < questions.size(); ++p) {
            variant.questions.append(questions[questions.size() - 1 - p]);
            variant.questions.back().number = p + 1;
        }
        const PaperPages pages(questions, blocks, PaperLayoutSettings(), 595, print(&variant));
        QVERIFY(pages.pageCount() >= 2);
        QTemporaryDir dir;
        const QString file = writePdf(pages, dir, QStringLiteral("v.pdf"));
        const QList<paperpdf::Word> all = paperpdf::words(file);
        QCOMPARE(all.last().page, pages.pageCount());

        // Reading order: page, then column, then top to bottom.
        auto readingKey = [](const paperpdf::Word &w) {
            // Tuples compare from left to right and false sorts before true, so a page's left
            // column comes before its right one, and within a column the higher word comes first.
            return std::tuple(w.page, w.box.center().x() > 595 * kToPoints / 2, w.box.top());
        };
        QList<paperpdf::Word> flow = matching(all, QStringLiteral("\\d+\\.|Birinchi|Oxirgi"));
        std::sort(flow.begin(), flow.end(),
                  [&](const auto &a, const auto &b) { return readingKey(a) < readingKey(b); });
        QStringList read;
        for (const paperpdf::Word &w : flow)
            read.append(w.text);
        QStringList expected{QStringLiteral("Birinchi")};
        for (int i = 1; i <= 19; ++i)
            expected.append(QStringLiteral("%1.").arg(i));
        expected.append(QStringLiteral("Oxirgi"));
        QCOMPARE(read, expected);

        const QList<paperpdf::Word> sheet = paperpdf::wordsNamed(all, QStringLiteral("417"));
        // One per page, and the loop then checks that they come in page order at the same height,
        // centred on the sheet. 297.6 points is half the width of A4.
        QCOMPARE(sheet.size(), pages.pageCount());
        for (int i = 0; i < sheet.size(); ++i) {
            QCOMPARE(sheet[i].page, i + 1);
            QVERIFY2(std::abs(sheet[i].box.top() - 15.867 * kToPoints) < 2.5,
                     qPrintable(QString::number(sheet[i].box.top())));
            QVERIFY(std::abs(sheet[i].box.center().x() - 297.6) < 2);
        }
        for (int page = 1; page <= pages.pageCount(); ++page) {
            QList<paperpdf::Word> numbers;
            // The same digits also turn up in the fractions, so only words in the foot of the
            // page, below 800 points, are counted.
            for (const paperpdf::Word &w : paperpdf::wordsNamed(all, QString::number(page)))
                if (w.page == page && w.box.top() > 800)
                    numbers.append(w);
            QCOMPARE(numbers.size(), 1);
            // The number's lower edge stands 8 mm above the end of the page, at about 819 points.
            QVERIFY(std::abs(numbers.first().box.bottom() - (841.5 - 8 * 595.0 / 210) * kToPoints) < 2.5);
            QVERIFY(std::abs(numbers.first().box.center().x() - 297.6) < 2);
        }
        // Nothing drawn into the bottom margin but the page number.
        for (const paperpdf::Word &w : all)
            if (w.box.bottom() > (841.5 - 20 * 595.0 / 210) * kToPoints)
                QVERIFY2(w.text == QString::number(w.page), qPrintable(w.text));
        // The fraction's parts stand one above the other.
        const auto one = matching(all, QStringLiteral("1"));
        const auto two = matching(all, QStringLiteral("2"));
        // One pair is enough: a 2 on the same page as a 1, centred under it within 1.5 points and
        // 4 to 16 points lower. Side by side, the two would share neither the centre nor the step
        // down.
        QVERIFY(std::any_of(one.begin(), one.end(), [&](const auto &n) {
            return std::any_of(two.begin(), two.end(), [&](const auto &d) {
                return d.page == n.page && std::abs(d.box.center().x() - n.box.center().x()) < 1.5 &&
                       d.box.top() > n.box.top() + 4 && d.box.top() < n.box.top() + 16;
            });
        }));
    }

    void numbersOnlyFromTwoPages()
    {
        QTemporaryDir dir;
        const PaperPages one({pageLayoutChoice(1, {QStringLiteral("a")})}, {}, PaperLayoutSettings(), 595,
                             print());
        QCOMPARE(one.pageCount(), 1);
        const auto words = paperpdf::words(writePdf(one, dir, QStringLiteral("one.pdf")));
        // The question's own number is printed as "1." with its dot, so a bare "1" could be
        // nothing but a page number.
        QVERIFY(paperpdf::wordsNamed(words, QStringLiteral("1")).isEmpty());
        // An empty document still gets one page, which shows a hint. The word is looked up with
        // the quotation mark that is printed against it.
        const PaperPages empty({}, {}, PaperLayoutSettings(), 595, print());
        QCOMPARE(empty.pageCount(), 1);
        const auto hint = paperpdf::words(writePdf(empty, dir, QStringLiteral("empty.pdf")));
        QVERIFY(!paperpdf::wordsNamed(hint, QStringLiteral("\"Test")).isEmpty());
    }

    void drawsTheWatermark_data()
    {
        QTest::addColumn<WatermarkMode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        // The spaces around the text are trimmed before it is drawn. A text of spaces alone, as in
        // the last row, falls back to the teacher's name.
        QTest::newRow("single") << WatermarkMode::Single << QStringLiteral("  NUSXA  ") << 1 << 1;
        QTest::newRow("multiple") << WatermarkMode::Multiple << QStringLiteral("NUSXA") << 20 << 70;
        QTest::newRow("blank: the teacher's name")
            << WatermarkMode::Single << QStringLiteral("   ") << 1 << 1;
    }
    void drawsTheWatermark()
    {
        QFETCH(WatermarkMode, mode);
        QFETCH(QString, text);
        QFETCH(int, least);
        QFETCH(int, most);
        PaperLayoutSettings settings;
        settings.watermarkEnabled = true;
        settings.watermarkMode = mode;
        settings.watermarkText = text;
        settings.teacherName = QStringLiteral("Karimova");
        const QString expected = text.trimmed().isEmpty() ? settings.teacherName : text.trimmed();
        QTemporaryDir dir;
        const PaperPages pages({pageLayoutChoice(1, {QStringLiteral("a")})}, {}, settings, 595, print());
        const QString file = writePdf(pages, dir, QStringLiteral("w.pdf"));
        // Turned text reads back letter by letter: count the mark's first letter.
        int copies = 0;
        // Counts words made up entirely of the mark's letters, so it works whether a copy is read
        // whole or in pieces. The first letter occurs once in NUSXA and once in Karimova, so each
        // copy adds one. The option "a" passes the filter for Karimova but has no K and adds
        // nothing.
        for (const paperpdf::Word &w : paperpdf::words(file))
            if (std::all_of(w.text.begin(), w.text.end(), [&](QChar c) { return expected.contains(c); }))
                copies += int(w.text.count(expected.front()));
        QVERIFY2(copies >= least && copies <= most, qPrintable(QString::number(copies)));
        // Faint grey across the middle, never dark.
        const QImage page = paperpdf::pageImage(file, 1, 36);
        // The single short question stands at the top of the page, so this middle part holds
        // nothing but the watermark.
        const QRectF middle(page.width() * 0.3, page.height() * 0.4, page.width() * 0.4, page.height() * 0.2);
        const double grey = paperpdf::share(page, middle, [](const QColor &c) {
            return c.red() < 250 && c.red() > 180 && c.red() == c.green() && c.green() == c.blue();
        });
        QVERIFY2(grey > 0.01, qPrintable(QString::number(grey)));
        QCOMPARE(paperpdf::share(page, middle, paperpdf::isDark), 0.0);

        // The same page without the mark must be fully white there, which shows that the grey
        // above came from the mark.
        settings.watermarkEnabled = false;
        const PaperPages plain({pageLayoutChoice(1, {QStringLiteral("a")})}, {}, settings, 595, print());
        const QImage plainPage = paperpdf::pageImage(writePdf(plain, dir, QStringLiteral("p.pdf")), 1, 36);
        QCOMPARE(paperpdf::share(plainPage, middle, paperpdf::isWhite), 1.0);
    }

    // Written answers: the answer box with the answers shown, else three lines, also for a blank
    // answer.
    void drawsWrittenAnswers_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("box");
        QTest::newRow("shown") << true << std::optional<QString>(QStringLiteral("42")) << true;
        QTest::newRow("hidden") << false << std::optional<QString>(QStringLiteral("42")) << false;
        QTest::newRow("shown, blank") << true << std::optional<QString>(QStringLiteral("  ")) << false;
        QTest::newRow("shown, none") << true << std::optional<QString>() << false;
    }
    void drawsWrittenAnswers()
    {
        QFETCH(bool, show);
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, box);
        PaperLayoutSettings settings;
        settings.showAnswers = show;
        const PaperPages pages({pageLayoutWritten(1, QStringLiteral("Hisoblang"), answer)}, {}, settings, 595,
                               print());
        const PageGeometry &g = pages.geometry();
        QTemporaryDir dir;
        const QString file = writePdf(pages, dir, QStringLiteral("a.pdf"));
        const auto all = paperpdf::words(file);
        QCOMPARE(!paperpdf::wordsNamed(all, QStringLiteral("Javob:")).isEmpty(), box);
        const double top = g.units(20);
        const double height = pages.itemHeight(0);
        const QImage page = paperpdf::pageImage(file, 1, 144);
        // At 144 dots per inch a point is two pixels, so this is the number of pixels per layout
        // unit.
        const double px = 2 * kToPoints;
        // The three grey rules end the item: at its bottom and 1.4 f and 2.8 f above.
        int rules = 0;
        // From one rule to the next is 1.4 f plus one unit, so the lines are counted up from the
        // item's lower end and the length of the text above does not matter.
        for (const double y : {height - 0.5, height - 1.5 - 1.4 * g.f, height - 2.5 - 2.8 * g.f}) {
            // A strip one pixel high and 100 units long, starting 30 units inside the left margin.
            // A rule counts when more than nine tenths of the strip is grey, which letters
            // crossing it would not reach.
            const QRectF band((g.units(20) + 30) * px, std::floor((top + y) * px), 100 * px, 1);
            rules += paperpdf::share(page, band, [](const QColor &c) {
                         return c.red() < 200 && std::abs(c.red() - c.green()) < 12;
                     }) > 0.9;
        }
        // The box takes the place of the lines: either all three are there or none.
        QCOMPARE(rules, box ? 0 : 3);
    }

    // A measure narrower than 10 units is taken as 10; a word wider than the measure is cut, so
    // the text grows downwards instead of running past its column.
    void measuresNarrowWidthsAtTen()
    {
        const QString text = QStringLiteral("Uchburchak tomonlari");
        for (const double narrow : {-5.0, 0.0, 3.0, 9.99})
            QCOMPARE(wrappedHeight(text, narrow, 12), wrappedHeight(text, 10, 12));
        // At a measure of 10 both words have to be broken into pieces, giving more than four
        // lines, while at 500 they fit on one.
        QVERIFY(wrappedHeight(text, 10, 12) > 4 * wrappedHeight(text, 500, 12));
        // One plain line is 1.2 times the font size, here 14.4, and an empty text takes no height
        // at all.
        QCOMPARE(wrappedHeight(text, 500, 12), 1.2 * 12);
        QCOMPARE(wrappedHeight(QString(), 500, 12), 0.0);
        // A fraction makes its line taller than the plain line.
        QVERIFY(wrappedHeight(QStringLiteral("x = ") + fraction(QStringLiteral("1"), QStringLiteral("2")),
                              500, 12) > 1.2 * 12);
    }

    // An item taller than a page stands alone in its column and is reported by number.
    void reportsQuestionsTallerThanAPage()
    {
        const QList<QuestionData> questions = {pageLayoutChoice(1, {QStringLiteral("a")}),
                                               pageLayoutWritten(2, words(900, 3)),
                                               pageLayoutChoice(3, {QStringLiteral("b")})};
        const PaperPages pages(questions, {}, PaperLayoutSettings(), 595, print());
        QCOMPARE(pages.oversizedQuestions(), QList<int>{2});
        // The plan holds item indexes, which count from 0, while the report gives question
        // numbers: item 1 is question 2. It fills the right column alone, so question 3 is not on
        // this page.
        QCOMPARE(pages.plan().first(), (PlannedPage{{0}, {1}}));
        QVERIFY(oversizedQuestionsWarning(pages.oversizedQuestions()).contains(QLatin1String(": 2")));
        // On screen the page grows to hold it; in print it stays A4.
        const PaperPages screen(questions, {}, PaperLayoutSettings(), 595);
        // Pages built without print options are the on-screen kind. 841.5 is the height of an A4
        // page 595 units wide.
        QVERIFY(screen.pageSize(0).height() > 841.5 + 100);
        QCOMPARE(pages.pageSize(0), QSizeF(595, 841.5));
    }

    // Over many documents and widths: no item crosses the bottom margin, every drawn item lies
    // inside its planned box, and reaches down to the box's last line.
    void drawnItemsStayInTheirBoxes_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<quint32>("seed");
        for (const double width : {595.0, 850.0, 400.0})
            for (quint32 seed = 1; seed <= 12; ++seed)
                QTest::addRow("W %d, document %u", int(width), seed) << width << seed;
    }
    void drawnItemsStayInTheirBoxes()
    {
        QFETCH(double, width);
        QFETCH(quint32, seed);
        // Gives each row its own document. The factor 7919 is larger than the differences between
        // the widths, so no two rows share a seed; width 595 with seed 1 gives 8514.
        const RandomDocument doc = randomDocument(seed * 7919 + quint32(width));
        PaperLayoutSettings settings;
        // Page numbers stand in the bottom margin, below the last box, where the check for stray
        // ink would find them.
        settings.pageNumbers = false;
        // Odd seeds hide the answers and even ones show them, so both the lines and the answer box
        // are measured. The font sizes run from 10 to 14 points.
        settings.showAnswers = seed % 2 == 0;
        settings.fontSizePt = 10 + seed % 5;
        const PaperPages pages(doc.questions, doc.blocks, settings, width, print());
        const PageGeometry &g = pages.geometry();
        constexpr double kPx = 2;
        const double bottomMargin = g.height - g.units(settings.marginBottomMm);
        for (int page = 0; page < pages.pageCount(); ++page) {
            const QImage image = pages.render(page, kPx);
            const QList<PaperPages::Placed> placed = pages.placed(page);
            QList<double> columns;
            // Items of one column share exactly the same left edge, so the distinct left edges are
            // the columns in use on this page.
            for (const PaperPages::Placed &p : placed)
                if (!columns.contains(p.box.left()))
                    columns.append(p.box.left());
            for (const double left : columns) {
                QList<QRectF> boxes;
                for (const PaperPages::Placed &p : placed)
                    if (p.box.left() == left)
                        boxes.append(p.box);
                // An item taller than a column stands by itself and may cross the margin, since a
                // printed page does not grow. With two or more boxes in the column, none of them
                // may.
                const bool alone = boxes.size() == 1;
                const int x0 = int(left * kPx);
                const int x1 = int((left + g.columnWidth) * kPx);
                for (qsizetype i = 0; i < boxes.size(); ++i) {
                    const QRectF &box = boxes[i];
                    QVERIFY2(box.bottom() <= bottomMargin + 1e-6 || alone,
                             qPrintable(QStringLiteral("page %1 item at %2").arg(page).arg(box.top())));
                    // White from this box's bottom to the next one's top (or the page's end).
                    const double next = i + 1 < boxes.size() ? boxes[i + 1].top() : g.height;
                    // One pixel is left out at each end for soft edges. Boxes have to come from
                    // top to bottom here, since the next one in the list marks the end of the gap;
                    // after the last, the gap runs to the end of the page.
                    QVERIFY2(
                        !hasInk(image, x0, x1, int(std::ceil(box.bottom() * kPx)) + 1, int(next * kPx) - 1),
                        qPrintable(QStringLiteral("ink below the box at %1 on page %2")
                                       .arg(box.bottom())
                                       .arg(page)));
                    // Ink in the box's last stretch: the estimate is not taller than the drawing.
                    const double band =
                        0.6 * std::max(settings.fontSizePt, 14.0) * paperlayout::kMmPerPoint * g.k;
                    // The stretch is 0.6 of a 14-point line, about 8 units at width 595, because
                    // the font sizes used here never exceed 14. If the layout reserved more height
                    // than it draws, this stretch would be empty.
                    QVERIFY2(hasInk(image, x0, x1, int((box.bottom() - band) * kPx),
                                    int(std::ceil(box.bottom() * kPx))),
                             qPrintable(QStringLiteral("no ink near the bottom %1 on page %2")
                                            .arg(box.bottom())
                                            .arg(page)));
                }
            }
        }
    }

    // The preview's frame: rounded, bordered, shadowed; the printed page is plain white to its
    // corners.
    void framesOnlyTheScreenPage()
    {
        const QList<QuestionData> questions = {pageLayoutChoice(1, {QStringLiteral("a")})};
        const PaperPages screen(questions, {}, PaperLayoutSettings(), 595);
        const PaperPages printed(questions, {}, PaperLayoutSettings(), 595, print());
        const QImage onScreen = screen.render(0, 1);
        const QMarginsF around = PaperPages::shadowMargins();
        // The screen image is larger than the page by the room for the shadow on all four sides.
        // The half unit in 841.5 is rounded up, here and for the printed page, which comes to 842
        // pixels.
        QCOMPARE(onScreen.size(), QSize(int(595 + around.left() + around.right()),
                                        int(std::ceil(841.5 + around.top() + around.bottom()))));
        // The pixel at the page's own corner. Rounding cuts it off, so it is not white, while ten
        // pixels further in the paper is.
        const QPoint corner(int(around.left()), int(around.top()));
        QVERIFY(QColor(onScreen.pixel(corner)) != QColor(Qt::white));
        const QColor inside = onScreen.pixel(corner + QPoint(10, 10));
        QCOMPARE(inside, QColor(Qt::white));
        // A point 3 pixels below the page's lower edge, near the middle. It must be darker than
        // the background close to the image's corner, which the shadow reaches less.
        const QColor shadow = onScreen.pixel(int(around.left()) + 300, int(around.top() + 841.5 + 3));
        const QColor background = onScreen.pixel(2, 2);
        QVERIFY(shadow.lightness() < background.lightness());
        const QImage plain = printed.render(0, 1);
        QCOMPARE(plain.size(), QSize(595, 842));
        QCOMPARE(QColor(plain.pixel(0, 0)), QColor(Qt::white));
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated .moc has to be included
// after it, or the meta-object code would be missing at link time.
TOVREL_REGISTER_TEST(PageLayoutTest);
#include "page_layout_test.moc"
