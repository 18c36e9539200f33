// Printing a paper test: the print options empty, with a group and with the selection and an
// error; the progress and ready dialogs of a real run; a page of the printed variants and of the
// answer-key document, rasterised from the files the run wrote.
#include "shots.h"

#include "l10n/locale_controller.h"
#include "screens/courses/paper/print_options.h"
#include "screens/courses/paper/test_toplam_yozish_screen.h"
#include "screens/courses/paper/variant_print.h"
#include "shell/shell_support.h"
#include "theme/app_theme.h"
#include "utils/export_file.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds a question with answer options; `correct` is a zero-based index into `options`, which is
// taken by value and moved in. `hasVariants` is left at its default here, so a written question
// cannot come from this helper: printQuestions() builds its own and switches the flag off.
ImportedQuestion choice(const QString &text, QStringList options, int correct, int difficulty)
{
    ImportedQuestion q;
    q.questionText = text;
    q.variants = std::move(options);
    q.correctIndex = correct;
    q.difficulty = difficulty;
    return q;
}

QList<ImportedQuestion> printQuestions()
{
    // `texts` and `options` run in parallel: row i of `options` belongs to text i. The loop below
    // is bounded by `texts` alone, so a text added without its row of options would index past the
    // end of the other list.
    const QStringList texts = {
        QStringLiteral("Suvning kimyoviy formulasi qaysi?"),
        QStringLiteral("Qaysi modda oddiy modda hisoblanadi?"),
        QStringLiteral("Natriy xloridning tarkibidagi elementlarni ko'rsating."),
        QStringLiteral("Kislorodning nisbiy atom massasi nechaga teng?"),
        QStringLiteral("Qaysi jarayon kimyoviy hodisaga misol bo'ladi?"),
        QStringLiteral("Metallarning umumiy xossalaridan birini tanlang."),
        QStringLiteral("Vodorod qaysi guruhda joylashgan?"),
        QStringLiteral("Eritma deb nimaga aytiladi?"),
    };
    const QList<QStringList> options = {
        {"H2O", "CO2", "NaCl", "O2"},
        {"Kislorod", "Suv", "Tuz", "Shakar"},
        {"Na va Cl", "Na va O", "C va Cl", "K va Cl"},
        {"16", "8", "32", "12"},
        {"Qog'ozning yonishi", "Muzning erishi", "Suvning bug'lanishi", "Shishaning sinishi"},
        {"Elektr o'tkazuvchanlik", "Mo'rtlik", "Rangsizlik", "Hidlilik"},
        {"I guruh", "II guruh", "VII guruh", "VIII guruh"},
        {"Bir jinsli aralashma", "Toza modda", "Qattiq jism", "Gaz"},
    };
    QList<ImportedQuestion> list;
    // The right answer is passed as index 0, so each row above has to list its correct option
    // first. Difficulty cycles through 1 to 5: the eight questions get 1, 2, 3, 4, 5, 1, 2, 3.
    for (int i = 0; i < texts.size(); ++i)
        list.append(choice(texts[i], options[i], 0, i % 5 + 1));
    ImportedQuestion written;
    written.questionText = QStringLiteral("1 mol suvning massasini hisoblang (g).");
    written.hasVariants = false;
    written.writtenAnswer = QStringLiteral("18");
    list.append(written);
    return list;
}

// Gives the 24 pupils nothing but ids, p0 to p23, so the group contributes its name and its head
// count to the dialog.
GuruhStudentSelection sampleGroup()
{
    GuruhStudentSelection selection;
    selection.guruhId = QStringLiteral("g1");
    selection.guruhName = QStringLiteral("9-A kimyo");
    for (int i = 0; i < 24; ++i) {
        Subscriber pupil;
        pupil.id = QStringLiteral("p%1").arg(i);
        selection.students.append(pupil);
    }
    return selection;
}

// Rasterises one page at 110 dpi with pdftoppm; `page` counts from 1. `-singlefile` makes the
// output exactly page.png, without a page number added. The picture is loaded into memory before
// the temporary folder is removed on return. If the tool is absent or fails there is no file to
// read, and the null image that results is left to the caller.
QImage pdfPage(const QString &file, int page)
{
    QTemporaryDir dir;
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page),
                       QStringLiteral("-l"), QString::number(page), file,
                       dir.filePath(QStringLiteral("page"))});
    return QImage(dir.filePath(QStringLiteral("page.png")));
}

// Goes through the screen's own save() to bring the dialog up, and lets the event loop run before
// looking for its layer. The result is null when the layer is not there. The dialog is a
// descendant of that layer, so the pointer must not be used once the layers are closed.
StudentCountDialog *openOptions(TestToplamYozishScreen *screen, QWidget *window)
{
    screen->save();
    settle();
    ModalLayer *layer = openLayer(window, QStringLiteral("printOptionsDialog"));
    return layer ? layer->findChild<StudentCountDialog *>() : nullptr;
}

// Returns the number of pictures that could not be made, 0 meaning success. Exports are sent to
// `temp` before the application starts; `temp` is declared before `app`, so the folder outlives
// the application that writes into it.
int renderPaperPrint(const ShotVariant &look)
{
    int failures = 0;
    QTemporaryDir temp;
    exportfile::setFolderForTests(temp.path());
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt,
                        [](FakeBackend &backend) {
                            backend.onJson(QStringLiteral("POST"), QStringLiteral("/teacher/answer-keys"),
                                           201, {{"id", "key-1"}});
                        });
    isDarkMode().setValue(look.dark);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        // The folder override is process-wide, so this early exit has to lift it just as the
        // normal end does; otherwise later exports would go to a folder that is deleted on return.
        exportfile::setFolderForTests(std::nullopt);
        return 1;
    }
    QPointer<TestToplamYozishScreen> screen = new TestToplamYozishScreen;
    Navigator::app()->push(screen);
    settle(300);
    // This function is not a coroutine, so waitFor() drives the import to its end here; the text
    // block and the dialogs that follow need the questions already in place.
    async::waitFor(screen->importQuestions(printQuestions()));
    screen->addTextBlock(QStringLiteral("9-sinf kimyo — nazorat ishi"), 1, 14);
    settle();

    if (StudentCountDialog *dialog = openOptions(screen, app.window.get())) {
        // save() reports success as true, so the negation adds one for a picture that failed. The
        // dialog stays open over the three pictures and keeps its state: the group and the two
        // sheets per page are still set when the error is provoked.
        failures += !look.save(app.window.get(), QStringLiteral("paper_print_options"));
        dialog->chooseGroup(sampleGroup());
        dialog->setSheetsPerPage(2);
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("paper_print_options_group"));
        dialog->setSmartOn(true);
        // The count field is searched for only after setSmartOn(true), and from the dialog's layer
        // rather than from the dialog.
        if (auto *count = dialog->layer()->findChild<QLineEdit *>(QStringLiteral("smartCount")))
            count->setText(QStringLiteral("6"));
        dialog->submit();
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("paper_print_options_error"));
    } else {
        ++failures;
    }
    closeLayers(app.window.get());
    settle();

    {
        // The block limits the dialog's life: its destructor runs before the next settle(), so it
        // is gone by the time the real run below shows dialogs of its own.
        variantprint::ProgressDialog progress(screen);
        progress.setText(variantprint::variantProgress(3, 30));
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("paper_print_progress"));
    }
    settle();

    PdfSettings settings;
    settings.studentCount = 3;
    settings.name = QStringLiteral("9-A, kimyo (Кимё)");
    // The run is started and its task kept, not waited for, because the ready dialog has to be
    // pictured while the run is still going. The task is collected further down, after the layers
    // are closed.
    Task<> job = generateVariantsPdf(
        QPointer<Page>(screen.data()),
        variantprint::PrintSource{screen->questions(), screen->textBlocks(), screen->settings()}, settings);
    // Allows the run up to two minutes. On a timeout `ready` is false and the `||` below skips the
    // picture, so a missing dialog counts as one failure.
    const bool ready = shell::waitUntil(
        [&] { return openLayer(app.window.get(), QStringLiteral("pdfReadyDialog")) != nullptr; }, 120000);
    settle(600);
    failures += !ready || !look.save(app.window.get(), QStringLiteral("paper_print_ready"));
    closeLayers(app.window.get());
    async::waitFor(std::move(job));

    const bool pages = !look.dark && look.language == QLatin1String("uz") && look.size.width() >= 1000;
    if (pages) {
        // The files are found by name, not returned by the run. The 3 given to variantsFileName()
        // has to equal settings.studentCount, and the answer key's name is derived from the name
        // of the variants file. Both must be read while `temp` still exists.
        const QString folder = QDir(temp.path()).filePath(QStringLiteral("tovrel-private"));
        failures += !savePicture(look, pdfPage(QDir(folder).filePath(variantprint::variantsFileName(3)), 1),
                                 QStringLiteral("paper_print_variant_page"));
        failures += !savePicture(
            look,
            pdfPage(QDir(folder).filePath(variantprint::answerKeyFileName(variantprint::variantsFileName(3))),
                    1),
            QStringLiteral("paper_print_answer_key"));
    }
    Navigator::app()->pop();
    settle();
    exportfile::setFolderForTests(std::nullopt);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(paper_print, renderPaperPrint);
