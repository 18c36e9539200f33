// A new test from its start: the start screen, its exit dialog and places sheet, the import from
// other contents with a marked test and its question screen, and the document import's result.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "l10n/locale_controller.h"
#include "screens/tests/test_boshlash_screen.h"
#include "screens/tests/test_document_import_screen.h"
#include "screens/tests/test_import_screen.h"
#include "theme/animation.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The start screen stays on the navigator through the whole set; the two import screens are pushed
// above it and removed by name, and it goes last.
int renderNewTest(const ShotVariant &look)
{
    setAnimationsEnabled(false);
    isDarkMode().setValue(look.dark);
    // The sample routes are handed to the constructor instead of being installed afterwards, so
    // that the shell doesn't ask for its contents before they are served.
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt,
                        sample::installTestImport);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    int failures = 0;
    auto *start = new TestBoshlashScreen;
    Navigator::app()->push(start);
    // The pause lasts as long as the screen's own entrance, so a change of that constant carries
    // over to here.
    settle(TestBoshlashScreen::kEntranceMs);
    failures += !look.save(app.window.get(), QStringLiteral("test_start"));
    // The fields are found by object name and used directly, so a field renamed in the screen must
    // be renamed here too.
    start->findChild<QLineEdit *>(QStringLiteral("titleField"))->setText(QStringLiteral("Kimyo DTM 2024"));
    start->findChild<QLineEdit *>(QStringLiteral("priceField"))->setText(QStringLiteral("19000"));
    start->setPromo(true);
    start->setAnswersAtEnd(false);
    // The limit is switched on before its minutes are filled in, so the 30 belongs to a limit in
    // force.
    start->setTimeLimitOn(true);
    start->findChild<QLineEdit *>(QStringLiteral("minutesField"))->setText(QStringLiteral("30"));
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("test_start_filled"));
    start->goBack();
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("test_exit_dialog"));
    // Confirming the exit leads on to the places sheet, which the next picture shows. Without the
    // dialog the click is skipped and the picture is taken all the same.
    if (ModalLayer *dialog = openLayer(app.window.get(), QStringLiteral("testExitDialog")))
        clickNamed(dialog, QStringLiteral("exitYes"));
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("test_exit_places"));
    closeLayers(app.window.get());
    settle();

    // The import with the lessons tab open and one test marked.
    auto *import = new TestImportScreen({ImportSourceType::kurslar, ImportSourceType::darslar});
    Navigator::app()->push(import);
    settle();
    import->setActiveSource(ImportSourceType::darslar);
    settle();
    if (!import->visibleTests().isEmpty()) {
        // The task is still under way while the question screen is open: it is kept in a local
        // variable until the marks are set and confirm() has been called.
        Task<> marking = import->openQuestionSelect(import->visibleTests().first());
        settle();
        // The cast gives null if some other screen is on top, and the question picture is then
        // left out.
        if (auto *select = qobject_cast<QuestionSelectScreen *>(Navigator::app()->top())) {
            // The indexes count from zero, so these are the first and third questions, with the
            // second left as it was.
            select->toggle(0);
            select->toggle(2);
            settle();
            failures += !look.save(app.window.get(), QStringLiteral("test_import_questions"));
            select->confirm();
            settle();
        }
    }
    failures += !look.save(app.window.get(), QStringLiteral("test_import"));
    Navigator::app()->popScreen(import);
    settle();

    // The document import after a reply with a warning.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kimyo.pdf"));
    // The file holds only the opening signature of a PDF, enough to have something to pick; the
    // result shown comes from the fake backend's reply.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("%PDF-1.4");
    file.close();
    // The picker is shared by the whole program, so the one in place is kept and put back at the
    // end. Otherwise a later import would be given a path in a folder that is already deleted.
    const TestDocumentImportScreen::FilePicker saved = TestDocumentImportScreen::filePicker();
    TestDocumentImportScreen::filePicker() = [path](QWidget *) -> Task<std::optional<QString>> {
        co_return path;
    };
    auto *document = new TestDocumentImportScreen;
    Navigator::app()->push(document);
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("test_document"));
    Task<> parsing = document->pickAndParse();
    // The replaced picker has to stay installed during this pause, because its coroutine reads the
    // captured path from the stored lambda.
    settle(600);
    failures += !look.save(app.window.get(), QStringLiteral("test_document_result"));
    TestDocumentImportScreen::filePicker() = saved;
    Navigator::app()->popScreen(document);
    Navigator::app()->popScreen(start);
    settle();
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(newtest, renderNewTest);
