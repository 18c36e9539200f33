// The print job from the composer against the fake backend: the variants PDF read back with
// poppler (one 1785-pixel picture per page, each the planned variant as the page painter draws
// it, the answer-sheet page last), the answer-key PDF's tables and face, the key's upload, the
// failures, the composer closing mid-run, and sharing and saving both documents.
#include "pdf_words.h"
#include "print_support.h"
#include "support/test_main.h"

#include "screens/courses/paper/page_layout.h"
#include "screens/courses/paper/paper_random.h"
#include "screens/courses/paper/variant_plan.h"
#include "screens/courses/paper/variant_print.h"
#include "utils/export_file.h"
#include "utils/pdf_report_writer.h"
#include "utils/pdf_save.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <atomic>

using namespace printtest;
using namespace variantprint;

namespace {

// Shared by the run under test and by the plan the test makes for itself; the two agree only
// because both start from this seed.
constexpr quint32 kSeed = 4242;

// A file that cannot be opened reads as empty bytes, so a missing file shows up as a difference
// from the expected content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture is encoded in memory through a buffer over `bytes`, giving the base64 text that a
// question's image field takes.
QString pngBase64(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// A small test: a picture question, a written answer, a multiple choice of five options.
QList<ImportedQuestion> smallTest()
{
    ImportedQuestion picture =
        choice(QStringLiteral("Rasmdagi shakl nechta burchakli?"), {"3", "4", "5", "6"}, 1);
    picture.imageBase64 = pngBase64(240, 120, QColor(0x33, 0x66, 0x99));
    ImportedQuestion written = choice(QStringLiteral("2 + 2 ni hisoblang"), {}, -1);
    written.writtenAnswer = QStringLiteral("4");
    // Five options make this the widest question of the three; the posted key is later checked for
    // a questionCount of 3 and an optionCount of 5.
    ImportedQuestion multi = choice(QStringLiteral("Tub sonlarni belgilang"), {"2", "4", "5", "9", "11"}, -1);
    multi.multiChoice = true;
    multi.correctIndexes = {0, 2, 4};
    return {picture, written, multi};
}

// Without a "Pages:" line in the output the capture is empty and the result is 0, which matches no
// expected count.
int pdfPages(const QString &file)
{
    const QString info = QString::fromUtf8(paperpdf::run(QStringLiteral("pdfinfo"), {file}));
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(info).captured(1).toInt();
}

// pdfimages -list: the width of every image, page by page.
QList<std::pair<int, int>> imageWidths(const QString &file)
{
    const QStringList lines = QString::fromUtf8(paperpdf::run(QStringLiteral("pdfimages"), {"-list", file}))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<std::pair<int, int>> found;
    // The first two lines are the column titles and the rule under them. In a row the cells are
    // page, number, type and width, so "1 0 image 1785 ..." gives {1, 1785}; rows of another type,
    // such as a soft mask, are left out.
    for (const QString &line : lines.mid(2)) {
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        if (cells.size() > 4 && cells[2] == QLatin1String("image"))
            found.append({cells[0].toInt(), cells[3].toInt()});
    }
    return found;
}

// The mean difference of two pictures over their grey values, 0 to 255, at the size of `a`.
double meanDifference(const QImage &a, const QImage &b)
{
    // Both pictures become one byte per pixel, so a scan line can be read as plain grey values.
    // `b` is stretched to the size of `a` without keeping its proportions, which lets a page read
    // back at low resolution be compared with a larger painted one.
    const QImage left = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage right = b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_Grayscale8);
    double total = 0;
    for (int y = 0; y < left.height(); ++y) {
        const uchar *l = left.constScanLine(y);
        const uchar *r = right.constScanLine(y);
        for (int x = 0; x < left.width(); ++x)
            total += std::abs(int(l[x]) - int(r[x]));
    }
    // The width is made a double before the multiplication, so the pixel count cannot overflow an
    // int. Equal pictures give 0, black against white gives 255.
    return total / (double(left.width()) * left.height());
}

// Seeds the run and keeps the temporary folder and the dialogs of the save step for one test.
struct PrintRun {
    // The lambda builds a new generator at each call, so whoever asks for randomness starts from
    // the beginning of the same sequence. Every test declares this object before its composer, so
    // it is destroyed after it and the overrides outlast the composer.
    PrintRun()
    {
        exportfile::setFolderForTests(folder.path());
        setRandomForTests([] { return RandomSource::seeded(kSeed); });
    }
    // The overrides are global, so each is put back here or the next test would inherit it. The
    // painter and the save handler are set by single tests, but resetting them always is simpler
    // than tracking who did. `folder` is a member and is deleted only after this body, when
    // nothing is directed to it any more.
    ~PrintRun()
    {
        setRandomForTests({});
        setPagePainterForTests({});
        pdfsave::setSavePathHandler({});
        exportfile::setFolderForTests(std::nullopt);
    }
    // Builds the path only; whether the file exists is for the caller to check. The run writes its
    // documents into this subfolder of the temporary folder.
    QString temp(const QString &name) const
    {
        return QDir(folder.path()).filePath(QStringLiteral("tovrel-private/") + name);
    }

    QTemporaryDir folder;
};

// A status below 300 answers with an id, any other with a message; refusedUpload looks for that
// message in the snack to see that the server's own words reach the teacher.
void answerKeyRoute(FakeBackend &backend, int status = 201)
{
    backend.on("POST", "/teacher/answer-keys", [status](const FakeBackend::Request &) {
        return status < 300 ? FakeBackend::json(status, {{"id", "key-1"}})
                            : FakeBackend::json(status, {{"message", "Kalit saqlanmadi"}});
    });
}

// Confirms the options with a typed count and a name.
void confirmOptions(Composer &c, int count, const QString &name = QString(), int sheets = 1)
{
    // A failed QVERIFY in here returns from this helper only: the test is recorded as failed but
    // its body goes on with the next step.
    StudentCountDialog *dialog = c.openDialog();
    QVERIFY(dialog);
    // An empty name leaves the field untouched, so the dialog's own default applies.
    if (!name.isEmpty())
        dialog->layer()->findChild<QLineEdit *>(QStringLiteral("printName"))->setText(name);
    typeInto(dialog->layer()->findChild<QLineEdit *>(QStringLiteral("printCount")), QString::number(count));
    dialog->setSheetsPerPage(sheets);
    dialog->layer()->findChild<QAbstractButton *>(QStringLiteral("printOk"))->click();
}

bool waitForReady(Composer &c)
{
    return shell::waitUntil([&] { return c.layer(QStringLiteral("pdfReadyDialog")) != nullptr; }, 120000);
}

// Looks at the route alone, whatever the method or the answer, so a false result means that no
// request at all reached the answer-key address.
bool keyPosted(const Composer &c)
{
    for (const FakeBackend::Request &request : c.app.fixture.backend.requests())
        if (request.route == QLatin1String("/teacher/answer-keys"))
            return true;
    return false;
}

// The open kit dialog titled `title`, or null.
ModalLayer *titledDialog(const Composer &c, const QString &title)
{
    // Closed layers are passed over, so a dialog already dismissed cannot stand in for a later one
    // with the same title; shareWithCompanion waits for "Saqlandi" twice.
    for (ModalLayer *layer : c.app.window->findChildren<ModalLayer *>())
        if (!layer->isClosed())
            if (auto *heading = layer->findChild<QLabel *>(QStringLiteral("dialogTitle"));
                heading && heading->text() == title)
                return layer;
    return nullptr;
}

// The failure text names the layer and the button, for example "pdfReadyDialog/readyClose",
// because the reported line is the same for every caller.
void pressInLayer(Composer &c, const QString &layer, const QString &button)
{
    QAbstractButton *found = c.in<QAbstractButton>(layer, button);
    QVERIFY2(found, qPrintable(layer + QLatin1Char('/') + button));
    found->click();
}

} // namespace

class PrintJobTest : public QObject {
    Q_OBJECT
private slots:
    void printsVariantsSheetAndKey()
    {
        PrintRun run;
        Composer c([](FakeBackend &backend) { answerKeyRoute(backend); });
        c.import(smallTest());
        // The text block takes part in the layout, so the pages built below for comparison are
        // given the screen's text blocks as well.
        c.screen->addTextBlock(QStringLiteral("I BO'LIM"), 1, 14);
        const QString name = QStringLiteral("Кимё 9-А");
        confirmOptions(c, 3, name);
        // The progress dialog is awaited first, so that the second save below really falls into a
        // run under way.
        QVERIFY(shell::waitUntil([&] { return c.layer(QStringLiteral("pdfProgressDialog")) != nullptr; }));
        QVERIFY(c.screen->isGenerating());
        // One run at a time: Saqlash does nothing meanwhile.
        c.screen->save();
        QVERIFY(!c.layer(QStringLiteral("printOptionsDialog")));
        QVERIFY(waitForReady(c));
        QVERIFY(!c.layer(QStringLiteral("pdfProgressDialog")));

        const QList<QuestionData> questions = c.screen->questions();
        // Repeats the run's planning with an equal generator and count, which gives the same
        // shuffles. This holds only while the run draws nothing else from its generator before
        // planning.
        const std::optional<VariantPlan> plan = planVariants(questions, 3, *RandomSource::seeded(kSeed));
        QVERIFY(plan);
        const QString variantsFile = run.temp(QStringLiteral("test_toplam_3_variant.pdf"));
        const QString keyFile = run.temp(QStringLiteral("test_toplam_3_variant_javoblar.pdf"));
        QVERIFY(QFile::exists(variantsFile) && QFile::exists(keyFile));

        // Variants follow one another in print order, each with all its pages, so the index in
        // this list plus 1 is the page number in the PDF.
        QList<std::pair<int, int>> expectedPages; // variant, page
        for (int v = 0; v < plan->variants.size(); ++v) {
            const PaperPages pages(questions, c.screen->textBlocks(), c.screen->settings(),
                                   paperlayout::kPrintWidth,
                                   PaperPages::Options{PageFlavour::Print, &plan->variants[v], std::nullopt});
            for (int p = 0; p < pages.pageCount(); ++p)
                expectedPages.append({v, p});
        }
        // One more for the answer-sheet page at the end: three variants of one page each would
        // make 4.
        const int pageCount = int(expectedPages.size()) + 1;
        QCOMPARE(pdfPages(variantsFile), pageCount);
        const QList<std::pair<int, int>> images = imageWidths(variantsFile);
        QCOMPARE(images.size(), pageCount);
        // Comparing page number and width together proves that every page holds exactly one
        // picture; two on one page would shift all later pairs.
        for (int i = 0; i < pageCount; ++i)
            QCOMPARE(images[i], (std::pair<int, int>(i + 1, 1785)));

        // Every variant page is the planned variant as the page painter draws it.
        for (int i = 0; i < expectedPages.size(); ++i) {
            const auto [v, p] = expectedPages[i];
            const PaperPages pages(questions, c.screen->textBlocks(), c.screen->settings(),
                                   paperlayout::kPrintWidth,
                                   PaperPages::Options{PageFlavour::Print, &plan->variants[v], std::nullopt});
            const QImage painted = pages.render(p, kPixelsPerUnit);
            // At 72 dpi a pixel is a point. The painted page is the larger one and is scaled down
            // to this size for the comparison, which also evens out single-pixel differences.
            const QImage printed = paperpdf::pageImage(variantsFile, i + 1, 72);
            QVERIFY(!printed.isNull());
            const double difference = meanDifference(printed, painted);
            // The limit is 3 grey levels out of 255 on average: room for resampling and
            // compression, but little for misplaced content.
            QVERIFY2(difference < 3.0,
                     qPrintable(QStringLiteral("page %1 differs by %2").arg(i + 1).arg(difference)));
            // Another variant's page is visibly different: the comparison can tell them apart.
            if (v > 0) {
                // The yardstick is the first page of variant 0, so the pages of variant 0 itself
                // are left out. Without this check a limit too generous to tell two shuffles apart
                // would go unnoticed.
                const PaperPages other(
                    questions, c.screen->textBlocks(), c.screen->settings(), paperlayout::kPrintWidth,
                    PaperPages::Options{PageFlavour::Print, &plan->variants[0], std::nullopt});
                QVERIFY(meanDifference(printed, other.render(0, kPixelsPerUnit)) > difference);
            }
        }

        // The answer-sheet page: three solid markers and the hollow one, 14 mm in from the edges.
        const QImage sheet = paperpdf::pageImage(variantsFile, pageCount, 144);
        // Pixels per millimetre at 144 dpi, about 5.67.
        const double px = 144 / 25.4;
        // A 3 mm square around a marker's centre, 19 mm in from the edges of an A4 page. On the
        // right the centre is at 210 - 19 = 191 mm, so the square starts at 189.5 mm, about pixel
        // 1074, and is 17 pixels wide. Staying well inside the marker keeps its soft edges out of
        // the share.
        const auto markerCentre = [&](bool right, bool bottom) {
            const double x = right ? 210 - 19 : 19;
            const double y = bottom ? 297 - 19 : 19;
            return QRectF((x - 1.5) * px, (y - 1.5) * px, 3 * px, 3 * px);
        };
        QVERIFY(paperpdf::share(sheet, markerCentre(false, false), paperpdf::isDark) > 0.9);
        QVERIFY(paperpdf::share(sheet, markerCentre(true, false), paperpdf::isDark) > 0.9);
        QVERIFY(paperpdf::share(sheet, markerCentre(false, true), paperpdf::isDark) > 0.9);
        // The bottom right marker is the hollow one, so its centre must be white where the other
        // three are dark.
        QVERIFY(paperpdf::share(sheet, markerCentre(true, true), paperpdf::isWhite) > 0.9);

        // The answer-key document: the name, and after each sheet number its letters in order.
        const QList<paperpdf::Word> words = paperpdf::words(keyFile);
        // Poppler splits words at spaces, so the name "Кимё 9-А" is looked for by its first word,
        // expected once for each variant.
        QCOMPARE(paperpdf::wordsNamed(words, QStringLiteral("Кимё")).size(), plan->variants.size());
        for (const PlannedVariant &variant : plan->variants) {
            const QString number = QString::number(variant.sheetNumber);
            // The sheet number has to be unique in the document, because it is the anchor for the
            // letters that follow. This check also guarantees that the unbounded search below ends
            // at a word.
            QCOMPARE(paperpdf::wordsNamed(words, number).size(), 1);
            qsizetype at = 0;
            while (words[at].text != number)
                ++at;
            QStringList letters;
            // value() gives an empty word past the end of the list, so a document with too few
            // letters fails in the comparison below and not by reading out of range.
            for (qsizetype i = at + 1; i < at + 1 + variant.key.answers.size(); ++i)
                letters.append(words.value(i).text);
            QStringList expected;
            // A question without a letter, such as the written one, is printed as "-"; in the
            // posted key the same answer stays an empty string.
            for (const QString &answer : variant.key.answers)
                expected.append(answer.isEmpty() ? QStringLiteral("-") : answer);
            QCOMPARE(letters, expected);
        }
        const QString fonts = QString::fromUtf8(paperpdf::run(QStringLiteral("pdffonts"), {keyFile}));
        // Font names inside a PDF carry no spaces, so they are taken out of the family name before
        // the search.
        QVERIFY2(fonts.contains(QString(reportFontFamily()).remove(QLatin1Char(' '))), qPrintable(fonts));

        // The key: name, counts, the variants in print order, no group.
        QList<FakeBackend::Request> posts;
        for (const FakeBackend::Request &request : c.app.fixture.backend.requests())
            if (request.route == QLatin1String("/teacher/answer-keys"))
                posts.append(request);
        QCOMPARE(posts.size(), 1);
        // The ordered JSON type keeps the fields as inserted, so comparing the dumps also checks
        // their order, and an extra field such as a group would show as a difference.
        nlohmann::ordered_json expected{
            {"name", name.toStdString()}, {"questionCount", 3}, {"optionCount", 5}};
        expected["variants"] = nlohmann::ordered_json::array();
        for (const PlannedVariant &variant : plan->variants) {
            nlohmann::ordered_json answers = nlohmann::ordered_json::array();
            for (const QString &answer : variant.key.answers)
                answers.push_back(answer.toStdString());
            expected["variants"].push_back({{"title", variant.sheetNumber}, {"answers", answers}});
        }
        QCOMPARE(QString::fromStdString(posts.first().json().dump()),
                 QString::fromStdString(expected.dump()));

        pressInLayer(c, QStringLiteral("pdfReadyDialog"), QStringLiteral("readyClose"));
        QVERIFY(shell::waitUntil([&] { return !c.screen->isGenerating(); }));
        // Closing the ready dialog must leave both documents in the temporary folder.
        QVERIFY(QFile::exists(variantsFile) && QFile::exists(keyFile));
    }

    // A page that cannot be painted ends the run with its error, before any key is sent.
    void failingPage()
    {
        PrintRun run;
        // Atomic because the painter is called from the run's worker thread while the test reads
        // and waits on the main thread.
        std::atomic<int> calls = 0;
        setPagePainterForTests([&calls](const PaperPages &pages, int page) {
            // Only the second call returns a null image, so the failure comes after a page that
            // went well; the run must not keep that first page as a document.
            return ++calls == 2 ? QImage() : pages.render(page, kPixelsPerUnit);
        });
        Composer c([](FakeBackend &backend) { answerKeyRoute(backend); });
        c.import(several(2));
        confirmOptions(c, 3);
        QVERIFY(shell::waitUntil([&] { return !c.screen->isGenerating(); }, 60000));
        QVERIFY(c.snack().startsWith(kFailed));
        QVERIFY(c.snack().contains(QLatin1String("could not be painted")));
        QVERIFY(!c.layer(QStringLiteral("pdfProgressDialog")));
        QVERIFY(!c.layer(QStringLiteral("pdfReadyDialog")));
        // Neither a posted key nor a variants file may remain: a key on the server for papers that
        // were never printed would match nothing.
        QVERIFY(!keyPosted(c));
        QVERIFY(!QFile::exists(run.temp(QStringLiteral("test_toplam_3_variant.pdf"))));
    }

    // A refused key is reported, and both documents are still offered.
    void refusedUpload()
    {
        PrintRun run;
        Composer c([](FakeBackend &backend) { answerKeyRoute(backend, 400); });
        c.import(several(2));
        confirmOptions(c, 1);
        // The ready dialog has to come although the upload was answered with 400, since the
        // documents do not depend on the server.
        QVERIFY(waitForReady(c));
        QVERIFY(c.snack().startsWith(kUploadFailed));
        QVERIFY(c.snack().contains(QLatin1String("Kalit saqlanmadi")));
        pressInLayer(c, QStringLiteral("pdfReadyDialog"), QStringLiteral("readyClose"));
        QVERIFY(shell::waitUntil([&] { return !c.screen->isGenerating(); }));
    }

    // The composer closing while a variant is painted: that page is dropped, nothing is sent,
    // no ready dialog and no message; the progress dialog goes.
    void composerClosedMidRun()
    {
        PrintRun run;
        std::atomic<int> calls = 0;
        // Captured by reference because the painter is installed before the composer exists; it is
        // filled in below, before the run starts.
        QPointer<TestToplamYozishScreen> screen;
        setPagePainterForTests([&](const PaperPages &pages, int page) {
            // The second page closes the screen from inside the painter. The blocking call holds
            // the worker until the main thread has popped the screen, so the page is certain to be
            // finished after the closing. It would deadlock if the painter ran on the main thread.
            if (++calls == 2)
                QMetaObject::invokeMethod(
                    qApp, [&screen] { Navigator::app()->popScreen(screen); }, Qt::BlockingQueuedConnection);
            return pages.render(page, kPixelsPerUnit);
        });
        Composer c([](FakeBackend &backend) { answerKeyRoute(backend); });
        screen = c.screen;
        c.import(several(2));
        confirmOptions(c, 4);
        // Both conditions are needed: before the run starts there is no progress dialog either, so
        // its absence alone would end the wait too early.
        QVERIFY(shell::waitUntil([&] { return calls >= 2 && !c.layer(QStringLiteral("pdfProgressDialog")); },
                                 60000));
        // The progress dialog closes as the run ends: nothing after it happened.
        QVERIFY(!c.layer(QStringLiteral("pdfReadyDialog")));
        // Four variants need at least four pages, so a count of exactly 2 shows that painting
        // stopped with the page that was under way.
        QCOMPARE(calls.load(), 2);
        QVERIFY(c.snack().isEmpty());
        QVERIFY(!keyPosted(c));
        QVERIFY(!QFile::exists(run.temp(QStringLiteral("test_toplam_4_variant.pdf"))));
    }

    // "Uzatish": the copy where the teacher chose, the answer key beside it; an answer key
    // already there is replaced only when the teacher agrees.
    void shareWithCompanion()
    {
        PrintRun run;
        QTemporaryDir target;
        const QString keyThere =
            QDir(target.path()).filePath(QStringLiteral("test_toplam_1_variant_javoblar.pdf"));
        // An answer key with known bytes is put in place before the run, so the test can tell a
        // kept file from a replaced one.
        QFile old(keyThere);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old key");
        old.close();
        Composer c([](FakeBackend &backend) { answerKeyRoute(backend); });
        c.import(several(2));
        confirmOptions(c, 1);
        QVERIFY(waitForReady(c));
        pressInLayer(c, QStringLiteral("pdfReadyDialog"), QStringLiteral("readyShare"));
        QFileDialog *dialog = nullptr;
        QVERIFY(shell::waitUntil([&] {
            dialog = c.app.window->findChild<QFileDialog *>(QStringLiteral("saveDialog"));
            return dialog && dialog->isVisible();
        }));
        const QString copy = QDir(target.path()).filePath(QStringLiteral("mening_testim.pdf"));
        dialog->selectFile(copy);
        // QFileDialog makes accept() protected while QDialog has it public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
        // "Fayl mavjud" for the answer key already there: kept.
        ModalLayer *replace = nullptr;
        QVERIFY(shell::waitUntil(
            [&] { return (replace = titledDialog(c, QStringLiteral("Fayl mavjud"))) != nullptr; }));
        QCOMPARE(replace->findChild<QLabel *>(QStringLiteral("dialogText"))->text(),
                 QStringLiteral("test_toplam_1_variant_javoblar.pdf allaqachon bor. Almashtirilsinmi?"));
        // Declining concerns the answer key alone; the variants copy is still written and the
        // "Saqlandi" dialog still follows.
        replace->findChild<QAbstractButton *>(QStringLiteral("dialogCancel"))->click();
        ModalLayer *saved = nullptr;
        QVERIFY(shell::waitUntil(
            [&] { return (saved = titledDialog(c, QStringLiteral("Saqlandi"))) != nullptr; }));
        QCOMPARE(QGuiApplication::clipboard()->text(), shareText(1));
        // Compared byte for byte with the run's own file, so the copy must be complete and
        // unchanged under its new name.
        QCOMPARE(readFile(copy), readFile(run.temp(QStringLiteral("test_toplam_1_variant.pdf"))));
        QCOMPARE(readFile(keyThere), QByteArray("old key"));
        saved->findChild<QAbstractButton *>(QStringLiteral("dialogCancel"))->click();
        QVERIFY(shell::waitUntil([&] { return !c.screen->isGenerating(); }));

        // Again into a folder without one: both files land there.
        QTemporaryDir fresh;
        const QString second = QDir(fresh.path()).filePath(QStringLiteral("ikkinchi.pdf"));
        // Calls the share step directly with the documents left by the first run. The task is held
        // and not awaited yet, because the dialogs it opens still have to be answered by the lines
        // below.
        Task<> shared = exportfile::share(QPointer<QWidget>(c.screen.data()),
                                          run.temp(QStringLiteral("test_toplam_1_variant.pdf")), shareText(1),
                                          {run.temp(QStringLiteral("test_toplam_1_variant_javoblar.pdf"))});
        QVERIFY(shell::waitUntil([&] {
            dialog = c.app.window->findChild<QFileDialog *>(QStringLiteral("saveDialog"));
            return dialog && dialog->isVisible();
        }));
        dialog->selectFile(second);
        static_cast<QDialog *>(dialog)->accept();
        QVERIFY(shell::waitUntil(
            [&] { return (saved = titledDialog(c, QStringLiteral("Saqlandi"))) != nullptr; }));
        saved->findChild<QAbstractButton *>(QStringLiteral("dialogCancel"))->click();
        await(std::move(shared));
        // The fresh folder had no answer key, so no question comes in between, and the key lands
        // under its own name although the variants were saved as "ikkinchi.pdf".
        QCOMPARE(readFile(QDir(fresh.path()).filePath(QStringLiteral("test_toplam_1_variant_javoblar.pdf"))),
                 readFile(run.temp(QStringLiteral("test_toplam_1_variant_javoblar.pdf"))));
    }

    void saveStep_data()
    {
        QTest::addColumn<QString>("chosen");
        // `chosen` is what the save dialog returns and `written` the file name expected on disk;
        // an empty `written` marks a name that is refused.
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("keyThere");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("snack");

        // The extension is recognised whatever its case, so "Kimyo.PDF" does not become
        // "Kimyo.PDF.pdf"; the next row shows a missing one being added.
        QTest::newRow(".PDF kept") << "Kimyo.PDF"
                                   << "Kimyo.PDF" << false << false << " (+ Javoblar PDF)";
        QTest::newRow("no extension") << "Kimyo"
                                      << "Kimyo.pdf" << false << false << " (+ Javoblar PDF)";
        QTest::newRow("key there, replaced") << "Kimyo.pdf"
                                             << "Kimyo.pdf" << true << true << " (+ Javoblar PDF)";
        // The snack mentions the answer key only when it was written, so declining the replacement
        // leaves the ending empty.
        QTest::newRow("key there, kept") << "Kimyo.pdf"
                                         << "Kimyo.pdf" << true << false << "";
        // Windows reserves "con" as a device name even with an extension, so nothing is saved and
        // the reason is shown instead.
        QTest::newRow("device name") << "con.pdf"
                                     << "" << false << false << pdfsave::kReservedNameText;
    }
    void saveStep()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(bool, keyThere);
        QFETCH(bool, replace);
        QFETCH(QString, snack);

        PrintRun run;
        QTemporaryDir target;
        // The key keeps the name of the test and not the one chosen for the variants: saving as
        // "Kimyo.pdf" still puts this file beside it.
        const QString keyBeside =
            QDir(target.path()).filePath(QStringLiteral("test_toplam_1_variant_javoblar.pdf"));
        if (keyThere) {
            QFile old(keyBeside);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old key");
        }
        QStringList asked;
        // Takes the place of the system's save dialog: it notes the title and the suggested name
        // and answers at once with the row's choice.
        pdfsave::setSavePathHandler(
            [&](QPointer<QWidget>, QString title, QString suggested) -> Task<std::optional<QString>> {
                asked << title << suggested;
                co_return QDir(target.path()).filePath(chosen);
            });
        Composer c([](FakeBackend &backend) { answerKeyRoute(backend); });
        c.import(several(2));
        confirmOptions(c, 1);
        QVERIFY(waitForReady(c));
        pressInLayer(c, QStringLiteral("pdfReadyDialog"), QStringLiteral("readySave"));
        // The question appears only when a key is already in the folder; waiting for it in the
        // other rows would time out.
        if (keyThere) {
            ModalLayer *dialog = nullptr;
            QVERIFY(shell::waitUntil(
                [&] { return (dialog = titledDialog(c, QStringLiteral("Fayl mavjud"))) != nullptr; }));
            dialog
                ->findChild<QAbstractButton *>(replace ? QStringLiteral("dialogConfirm")
                                                       : QStringLiteral("dialogCancel"))
                ->click();
        }
        QVERIFY(shell::waitUntil([&] { return !c.screen->isGenerating(); }));
        // Exactly one title and one suggestion: the path is asked for once, also when the name is
        // then refused.
        QCOMPARE(asked, (QStringList{kSaveTitle, QStringLiteral("test_toplam_1_variant.pdf")}));
        const QByteArray keyBytes = readFile(run.temp(QStringLiteral("test_toplam_1_variant_javoblar.pdf")));
        // A refused name must leave the folder empty, so the answer key may not be written on its
        // own either.
        if (written.isEmpty()) {
            QCOMPARE(c.snack(), snack);
            QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList());
            return;
        }
        const QString path = QDir(target.path()).filePath(written);
        QCOMPARE(readFile(path), readFile(run.temp(QStringLiteral("test_toplam_1_variant.pdf"))));
        // The old bytes are expected in one case only, a key already there and the replacement
        // declined; in the others the run's own key is.
        QCOMPARE(readFile(keyBeside), !keyThere || replace ? keyBytes : QByteArray("old key"));
        QCOMPARE(c.snack(), QStringLiteral("Saqlandi: ") + path + snack);
    }
};

TOVREL_REGISTER_TEST(PrintJobTest);
#include "print_job_test.moc"
