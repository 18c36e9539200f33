/*
 * Drives the worksheet screen through its real widgets, with a fake backend behind the network
 * client, a scripted answer in place of the save dialog and a temporary folder as the disk. A test
 * usually prepares the shared generatsiyaSettings(), builds a Harness, opens the screen and
 * presses the generate button. The run then posts the set, downloads one or two PDFs, asks for a
 * path and writes the files. Harness::settled() waits for its end, after which the requests, the
 * files and the snack bar are compared. Settings and backend replies have to be in place before
 * the step that reads them, because the settings outlive a single Harness.
 */
#include "support/test_main.h"

#include "sample_data.h"
#include "support/app_fixture.h"
#include "support/held_reply.h"
#include "support/settled.h"

#include "screens/courses/misollar_generatsiya_qilish_screen.h"
#include "screens/courses/misollar_shared.h"
#include "screens/courses/pdf_table_preview.h"
#include "state/misollar_settings.h"
#include "state/teacher_auth_state.h"
#include "theme/app_theme.h"
#include "utils/pdf_save.h"
#include "widgets/arith_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/providers.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

using Json = nlohmann::ordered_json;
using Screen = MisollarGeneratsiyaQilishScreen;

// Matched whole for the POST that makes a set; with a slash added it is the prefix of the PDF
// downloads.
const QString kSetsRoute = QStringLiteral("/mental-arifmetika/sets");
// The three bodies differ so that the content of a saved file tells which download it came from.
// They start like a PDF because the screen refuses a 200 reply with another body, as the failures
// rows show.
const QByteArray kExercisesPdf = "%PDF-1.4 exercises";
const QByteArray kAnswersPdf = "%PDF-1.4 answers";
const QByteArray kCombinedPdf = "%PDF-1.4 combined";
// Expected for success and failure messages alike, so an error is told apart by its text and not
// by its colour.
const QColor kPlainSnack{0x32, 0x32, 0x32};

// The save-file dialog as the test answers it: what it was asked, and the path it returns.
struct SaveDialog {
    // One entry is added per opening of the dialog, so the size of the list is also the number of
    // times the user was asked.
    struct Asked {
        QString title;
        QString suggested;
    };
    QList<Asked> asked;
    // The name chosen, in the test's folder; none cancels. Without one the proposal is taken.
    std::optional<std::optional<QString>> choice;
    // Set by Harness to its temporary folder; a test may point it elsewhere before the run. It is
    // joined to the name with a slash, so it carries none at its end.
    QString folder;
    // Runs while the dialog is open, e.g. to close the screen.
    std::function<void()> whileOpen;
};

// Plays the dialog without ever suspending in its own body. The strings are taken by value and so
// live in the coroutine's frame, while the dialog is a bare pointer that has to outlive the task.
Task<std::optional<QString>> answerDialog(SaveDialog *dialog, QString title, QString suggested)
{
    SaveDialog::Asked asked;
    asked.title = title;
    asked.suggested = suggested;
    // Recorded before anything else happens, so a dialog that is cancelled, or during which the
    // screen closes, is counted too.
    dialog->asked.append(asked);
    if (dialog->whileOpen)
        dialog->whileOpen();
    // The outer optional is empty when the test made no choice: the proposal is accepted, giving
    // for instance folder + "/Misollar.pdf".
    if (!dialog->choice)
        co_return dialog->folder + QLatin1Char('/') + suggested;
    // The outer optional is set and the inner one empty: the user pressed cancel, and the caller
    // gets no path.
    if (!*dialog->choice)
        co_return std::nullopt;
    // The name is joined as it stands, without adding an extension or checking it, so "Uy ishi",
    // "nul" or a name with a subfolder reaches the screen's own rules.
    co_return dialog->folder + QLatin1Char('/') + **dialog->choice;
}

// Keeps a popped screen from being deleted, so that its waits run into the check of being shown.
struct KeepAlive : QObject {
    // Returning true swallows the event, so a deleteLater() on the watched object has no effect
    // while the filter is installed. Whoever installs it must remove it and delete the object by
    // hand.
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::DeferredDelete; }
};

// A file that cannot be opened gives "<missing>" instead of an empty array, so a comparison tells
// an absent file from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The auth store under a provider nest, a navigator, the fake backend and a folder to save in.
struct Harness {
    // Builds the window from the outside in: theme, provider nest, navigator, then the stores the
    // nest hands out. The stores are provided before a screen is pushed, so a screen finds them
    // from its first moment.
    explicit Harness(QSize size = QSize(1000, 900))
    {
        window = std::make_unique<QWidget>();
        // The window is given as the parent and the pointer is not kept, since no test needs the
        // theme object.
        new ThemeScope(window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nest = new ProviderNest(window.get());
        navigator = new Navigator(window.get());
        layout->addWidget(navigator);
        // Works on the fixture's api, so the fixture has to be there first and go last; the order
        // of the fields below sees to that.
        auth = std::make_unique<TeacherAuthState>(*fixture.api);
        nest->provide(fixture.api.get());
        nest->provide(auth.get());
        // A blank first route, so that popping the screen under test leaves a page beneath it.
        navigator->push(new QWidget);
        window->resize(size);
        window->show();
        dialog.folder = out.path();
        // The handler is global to pdfsave and captures this Harness, so the Harness must stay
        // where it is and take the handler back in its destructor.
        pdfsave::setSavePathHandler([this](QPointer<QWidget>, QString title, QString suggested) {
            return answerDialog(&dialog, std::move(title), std::move(suggested));
        });
    }
    ~Harness()
    {
        // Taken back first: a handler left behind would point into a destroyed Harness when the
        // next save asks for a path.
        pdfsave::setSavePathHandler({});
        // Fields are destroyed in reverse order, so auth would go before the window. Resetting the
        // window here removes the widgets while the stores they use still exist.
        window.reset();
    }

    // A null name leaves the field as the screen made it, which is how the empty start is checked.
    // A name of blanks is not null and is entered as given.
    Screen *open(const QString &name = QString())
    {
        auto *screen = new Screen;
        navigator->push(screen);
        // A screen that does not show within 5 seconds gives a warning and not a failure; the
        // checks that follow in the test then have to catch it.
        if (!waitFor([screen] { return screen->isVisible(); }, 5000))
            qWarning("screen not shown");
        drainEvents();
        if (!name.isNull())
            screen->nameField()->setText(name);
        return screen;
    }

    // A set "s1" titled as asked, and the three PDFs under any set id.
    void serve(const std::string &title = "1-guruh mashqi")
    {
        // A test that needs another reply registers the same route again after this call, as
        // downloadMatrix does with its own id.
        fixture.backend.onJson(QStringLiteral("POST"), kSetsRoute, 200, Json{{"id", "s1"}, {"title", title}});
        fixture.backend.onPrefix(
            QStringLiteral("GET"), kSetsRoute + QLatin1Char('/'), [](const FakeBackend::Request &r) {
                // The end of the route tells exercises from answers, and the query in the path
                // tells combined from separate. For example ".../s1/pdf-answers?showNumbers=false"
                // does not end in "/pdf" and holds no "combined=true", so it gets the answers
                // body.
                FakeBackend::Response response;
                response.contentType = "application/pdf";
                response.body = r.route.endsWith(QLatin1String("/pdf"))           ? kExercisesPdf
                                : r.path.contains(QLatin1String("combined=true")) ? kCombinedPdf
                                                                                  : kAnswersPdf;
                return response;
            });
    }

    // Paths come with their query and in the order of arrival, so one comparison checks the
    // endpoint, its options and the sequence.
    QStringList gets() const
    {
        QStringList paths;
        for (const FakeBackend::Request &request : fixture.backend.requests())
            if (request.method == QLatin1String("GET"))
                paths << request.path;
        return paths;
    }
    // Counts requests to the sets route itself; a second run started by mistake would make it 2.
    // The bool adds 0 or 1.
    int posts() const
    {
        int count = 0;
        for (const FakeBackend::Request &request : fixture.backend.requests())
            count += request.method == QLatin1String("POST") && request.route == kSetsRoute;
        return count;
    }
    // Lists the top level of the folder, subfolders included, because one test puts a folder where
    // a file should go. The names are sorted and a blank sorts before a dot, so "X - javoblar
    // bilan.pdf" stands before "X.pdf" in the expected lists.
    QStringList savedFiles() const
    {
        QStringList names = QDir(out.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    // Gives nothing when no bar is visible, which differs from a bar with empty text. Bars that
    // are hidden but not yet deleted are passed over.
    std::optional<QString> snack() const
    {
        for (QLabel *bar : window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->text();
        return std::nullopt;
    }
    // Reads the colour from the "background" property of the visible bar. Without such a bar the
    // result is an invalid colour, which does not equal the expected one.
    QColor snackColour() const
    {
        for (QLabel *bar : window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->property("background").value<QColor>();
        return {};
    }
    // A closed layer may still be a child of the window until it is deleted, so the closed ones
    // are skipped. Null means that no dialog is open.
    ModalLayer *openDialog() const
    {
        for (ModalLayer *layer : window->findChildren<ModalLayer *>())
            if (!layer->isClosed())
                return layer;
        return nullptr;
    }
    // Waits until the run has ended: the button is usable again and no request is pending.
    bool settled(Screen *screen) const
    {
        // An idle network is not enough: the save dialog and the writing come after the last
        // download, so the screen's own busy state is awaited as well, for up to 10 seconds.
        return networkIdle(*fixture.api) && waitFor([screen] { return !screen->isBusy(); }, 10000);
    }

    // Declared first and so destroyed last, after the auth store that refers to its api.
    ApiFixture fixture;
    // The folder and all that was saved in it are removed with the Harness, so one run does not
    // find the files of another.
    QTemporaryDir out;
    std::unique_ptr<QWidget> window;
    // Belongs to the window, like the navigator, so both pointers are dead once the window is
    // reset.
    ProviderNest *nest = nullptr;
    Navigator *navigator = nullptr;
    std::unique_ptr<TeacherAuthState> auth;
    // The save handler keeps a pointer to this field; tests fill it in before pressing the button.
    SaveDialog dialog;
};

// Deferred deletes are sent explicitly because processEvents() alone may leave those posted at the
// current loop level waiting. Without this a lookup by name could meet widgets that a rebuild has
// already replaced.
void settleRebuild()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Settles first, so the part found belongs to the latest rebuild. The result is null when the part
// is absent or of another type, and tests use that to check that a section is hidden.
template <typename T = QWidget> T *partOf(Screen *screen, const char *name)
{
    settleRebuild();
    return qobject_cast<T *>(screen->part(QLatin1String(name)));
}

// A failed check here ends this helper and not the calling test, which goes on with the failure
// recorded.
void tap(Screen *screen, const char *name)
{
    auto *button = partOf<QAbstractButton>(screen, name);
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    settleRebuild();
}

// The row is looked up anew for each click, as a press may rebuild the screen and replace it.
void press(Screen *screen, const QString &stepper, bool plus, int times)
{
    for (int i = 0; i < times; ++i) {
        auto *row = partOf<StepperRow>(screen, qPrintable(stepper));
        QVERIFY2(row, qPrintable(stepper));
        QAbstractButton *button =
            plus ? static_cast<QAbstractButton *>(row->plusButton()) : row->minusButton();
        // Demands an enabled button before the click, so a limit reached too early fails here
        // instead of the click being silently lost. From 10 columns, five presses pass and leave
        // 15, where plus is disabled.
        QVERIFY2(button->isEnabled(), qPrintable(stepper));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    settleRebuild();
}

// Starts the run and returns before it has ended; callers wait with settled() or stop it midway
// with a ReplyGate.
void generate(Screen *screen)
{
    tap(screen, "generateButton");
}

QString labelOf(Screen *screen, const char *name)
{
    auto *label = partOf<QLabel>(screen, name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Settings with nothing left from an earlier test: additions and subtractions with one family.
MisollarGeneratsiyaSettings freshSettings()
{
    MisollarGeneratsiyaSettings settings;
    settings.formula.clearFormulas();
    // One family with three units is enough to recognise in the request body, where it appears as
    // "katta_minus":[2,5,9].
    settings.formula.formulaUnits[QStringLiteral("katta_minus")] = {2, 5, 9};
    return settings;
}

} // namespace

// A slot with a _data partner runs once per row of that partner, and init() and cleanup() run
// around each row. Tests build their own Harness, so what passes from one to the next is limited
// to the shared settings that those two reset.
class WorksheetScreenTest : public QObject {
    Q_OBJECT
private slots:
    // The settings are one object for the whole process, so it is overwritten here rather than
    // trusting what an earlier row left.
    void init() { generatsiyaSettings() = freshSettings(); }
    // Puts back default settings, so the family chosen above does not outlive the row.
    void cleanup() { generatsiyaSettings() = MisollarGeneratsiyaSettings(); }

    // Each stepper stops at its limits; raising the columns raises a smaller count with them; the
    // preview follows every press.
    void limits_data()
    {
        // The start count is written to the settings before the screen opens; the other columns
        // describe the presses and the state expected after them.
        QTest::addColumn<int>("startCount");
        QTest::addColumn<QString>("stepper");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("minusOn");
        QTest::addColumn<bool>("plusOn");
        QTest::addColumn<int>("count");
        // The columns start at 10, so five presses give 15, the upper limit: plus goes off while
        // minus stays on. The count of 10 would fall below the columns and rises with them to 15.
        QTest::newRow("columns up to 15, the count with them")
            << 10 << "columnsStepper" << true << 5 << "15 ta" << true << false << 15;
        // The count is lifted to the new number of columns and not by one step: 10 + 1 = 11
        // columns turn a count of 8 into 11.
        QTest::newRow("count 8, columns 11: count 11")
            << 8 << "columnsStepper" << true << 1 << "11 ta" << true << true << 11;
        // A count of 30 is already above 12 columns, so nothing has to be raised.
        QTest::newRow("a larger count stays")
            << 30 << "columnsStepper" << true << 2 << "12 ta" << true << true << 30;
        // Lowering works on the columns alone: 10 - 4 = 6 is the lower limit, and the count stays
        // 10, more than one table row holds.
        QTest::newRow("columns down to 6, count untouched")
            << 10 << "columnsStepper" << false << 4 << "6 ta" << false << true << 10;
        // The font starts at 12, so four presses up reach the limit of 16, and four down in the
        // next row reach 8.
        QTest::newRow("font up to 16") << 10 << "fontStepper" << true << 4 << "16 pt" << true << false << 10;
        QTest::newRow("font down to 8") << 10 << "fontStepper" << false << 4 << "8 pt" << false << true << 10;
        // The rows start at 5: fifteen presses reach 20, and two down in the next row reach 3.
        QTest::newRow("rows up to 20")
            << 10 << "qatorStepper" << true << 15 << "20 qatorli" << true << false << 10;
        QTest::newRow("rows down to 3")
            << 10 << "qatorStepper" << false << 2 << "3 qatorli" << false << true << 10;
    }
    void limits()
    {
        QFETCH(int, startCount);
        QFETCH(QString, stepper);
        QFETCH(bool, plus);
        QFETCH(int, times);
        QFETCH(QString, label);
        QFETCH(bool, minusOn);
        QFETCH(bool, plusOn);
        QFETCH(int, count);
        generatsiyaSettings().chainCount = startCount;
        Harness h;
        Screen *screen = h.open();
        press(screen, stepper, plus, times);
        auto *row = partOf<StepperRow>(screen, qPrintable(stepper));
        QVERIFY(row);
        QCOMPARE(row->label()->text(), label);
        QCOMPARE(row->minusButton()->isEnabled(), minusOn);
        QCOMPARE(row->plusButton()->isEnabled(), plusOn);
        const MisollarGeneratsiyaSettings &settings = generatsiyaSettings();
        QCOMPARE(settings.chainCount, count);
        // The number is checked in the field as well as in the settings, because a count raised by
        // the columns has to show up in a field nobody typed in.
        QCOMPARE(partOf<CountInputRow>(screen, "chainCountRow")->field()->text(), QString::number(count));

        PdfTablePreview *preview = screen->preview();
        QVERIFY(preview);
        // The preview shows at most one table row of chains: a count of 30 with 12 columns shows
        // 12, and a count of 10 with 6 columns shows 6.
        QCOMPARE(preview->columnCount(), std::min(count, settings.pdfColumns));
        QCOMPARE(preview->numberFontSize(), double(settings.pdfFontSize));
        // Header, the chains' rows, "=" and the marks.
        QCOMPARE(preview->rows().size(), settings.formula.qator + 3);
    }

    // A typed count reaches the preview at once and the field keeps the focus and the text.
    void typedCountFollowsInThePreview()
    {
        Harness h;
        Screen *screen = h.open();
        auto *count = partOf<CountInputRow>(screen, "chainCountRow");
        // Focus is given before typing, so that finding it here at the end shows that no rebuild
        // took the field away in between.
        count->field()->setFocus();
        // Two backspaces empty the field, which passes through a blank state before the 3 arrives;
        // neither step may put the old number back.
        QTest::keyClick(count->field(), Qt::Key_Backspace);
        QTest::keyClick(count->field(), Qt::Key_Backspace);
        QTest::keyClicks(count->field(), QStringLiteral("3"));
        settleRebuild();
        QCOMPARE(generatsiyaSettings().chainCount, 3);
        QCOMPARE(screen->preview()->columnCount(), 3);
        // With fewer chains than columns the preview adds a note naming both numbers, here 3
        // against 10.
        QVERIFY(screen->preview()->note().contains(QLatin1String("(3) ustunlar sonidan (10)")));
        QCOMPARE(count->field()->text(), QStringLiteral("3"));
        QVERIFY(count->field()->hasFocus());
        // Its own plus goes on from the value it reported.
        QTest::mouseClick(count->plusButton(), Qt::LeftButton);
        // Two clicks go from 3 over 4 to 5. A button still counting from the number before the
        // typing would end elsewhere.
        QTest::mouseClick(count->plusButton(), Qt::LeftButton);
        QCOMPARE(generatsiyaSettings().chainCount, 5);
    }

    // The answers switch shows and hides its choices, which keep their values; × and ÷ have no
    // rows; every value is found again at the next opening, the name starts empty.
    void sectionsFollowTheSettings()
    {
        Harness h;
        // Held by a guarded pointer, because the screen is popped below and the test waits until
        // it is really gone.
        QPointer<Screen> screen = h.open(QStringLiteral("Birinchi"));
        QCOMPARE(labelOf(screen, "answersTitle"), QStringLiteral("Javoblar PDF ham tayyorlanadi"));
        QVERIFY(partOf(screen, "separateChip"));
        tap(screen, "combinedChip");
        // Both choices are changed while they are visible, so that there is something to keep once
        // the answers are switched off.
        tap(screen, "numbersToggle");
        QVERIFY(generatsiyaSettings().combinedPdf);
        QCOMPARE(labelOf(screen, "numbersText"),
                 QStringLiteral("Javob varag'ida sonlar ham, javob ham ko'rinadi"));
        tap(screen, "answersToggle");
        QCOMPARE(labelOf(screen, "answersTitle"), QStringLiteral("Faqat javobsiz PDF"));
        QCOMPARE(labelOf(screen, "answersText"),
                 QStringLiteral("Faqat o'quvchiga tarqatiladigan javobsiz misollar PDF'i yuklab olinadi"));
        // Hidden here means not built at all: the lookup by name finds no part.
        QVERIFY(!partOf(screen, "combinedChip"));
        QVERIFY(!partOf(screen, "numbersToggle"));
        // The values have to survive the removal of their widgets, since they live in the settings
        // and not in the chips and toggles.
        QVERIFY(generatsiyaSettings().combinedPdf);
        QVERIFY(generatsiyaSettings().showNumbersInAnswerSheet);

        QVERIFY(partOf(screen, "qatorStepper"));
        // Changed behind the open screen's back; the next opening has to read it from the
        // settings.
        generatsiyaSettings().formula.operationType = QStringLiteral("division");
        h.navigator->popScreen(screen);
        // The popped screen is deleted later from the event loop. Waiting for that keeps two
        // screens from existing at the same time.
        QTRY_VERIFY(!screen);

        Screen *again = h.open();
        QVERIFY(again->nameField()->text().isEmpty());
        QVERIFY(!partOf(again, "qatorStepper"));
        // The answers are still off from the first screen. The tap below turns them on, so that
        // the choices are built again and can be read.
        QVERIFY(!partOf<SwipeToggle>(again, "answersToggle")->value());
        tap(again, "answersToggle");
        // The chip tells its state through its accessible description, so the check covers what a
        // screen reader is given too.
        QVERIFY(partOf<QAbstractButton>(again, "combinedChip")->accessibleDescription() ==
                QStringLiteral("selected"));
        QVERIFY(partOf<SwipeToggle>(again, "numbersToggle")->value());
        QCOMPARE(again->previewSettings().operationType, QStringLiteral("division"));
        // A division has two rows, a header, "=" and the marks, 5 in all, although formula.qator
        // was not changed to 2.
        QCOMPARE(again->preview()->rows().size(), 2 + 3);
    }

    // The set request carries the values of the press, keys in their order.
    void setRequest_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("body");
        // The operation is not set for this row: it is what freshSettings() leaves after adding a
        // minus family. The body has 10 + 1 = 11 columns and font 12 - 1 = 11 from the two
        // presses, and a pattern of null.
        QTest::newRow("mixed")
            << "mixed"
            << R"({"title":"7-A mashq","formulaUnits":{"katta_minus":[2,5,9]},"operationType":"mixed","xona":[2,1],"qator":6,"chainCount":12,"tezlik":1.0,"timeLimitSeconds":0,"numberFontSize":72,"showAnswerAtEnd":true,"pdfColumns":11,"pdfFontSize":11,"numberPattern":null,"difficulty":"hard"})";
        // The expected units are those of the two plus families that selectFaqatQoshish() fills
        // in; the minus family is gone.
        QTest::newRow("additions only")
            << "addition"
            << R"({"title":"7-A mashq","formulaUnits":{"kichik_plus":[1,2,3,4],"katta_plus":[1,2,3,4,5,6,7,8,9]},"operationType":"addition","xona":[2,1],"qator":6,"chainCount":12,"tezlik":1.0,"timeLimitSeconds":0,"numberFontSize":72,"showAnswerAtEnd":true,"pdfColumns":11,"pdfFontSize":11,"numberPattern":null,"difficulty":"hard"})";
        // For multiplication the request does not carry the digits and rows set by the test: [2,1]
        // and 6 become [1] and 2, the families are empty and the pattern is sent instead.
        QTest::newRow("multiplication")
            << "multiplication"
            << R"({"title":"7-A mashq","formulaUnits":{},"operationType":"multiplication","xona":[1],"qator":2,"chainCount":12,"tezlik":1.0,"timeLimitSeconds":0,"numberFontSize":72,"showAnswerAtEnd":true,"pdfColumns":11,"pdfFontSize":11,"numberPattern":"2x2","difficulty":"hard"})";
        // As for multiplication, but with the division pattern, which shows that the right one of
        // the two stored patterns is picked.
        QTest::newRow("division")
            << "division"
            << R"({"title":"7-A mashq","formulaUnits":{},"operationType":"division","xona":[1],"qator":2,"chainCount":12,"tezlik":1.0,"timeLimitSeconds":0,"numberFontSize":72,"showAnswerAtEnd":true,"pdfColumns":11,"pdfFontSize":11,"numberPattern":"3/2","difficulty":"hard"})";
    }
    void setRequest()
    {
        QFETCH(QString, operation);
        QFETCH(QString, body);
        MisollarFormulaState &formula = generatsiyaSettings().formula;
        if (operation == QLatin1String("addition")) {
            // Removes the family from freshSettings(), which must not appear in the body for
            // additions.
            formula.clearFormulas();
            formula.selectFaqatQoshish();
        } else if (operation != QLatin1String("mixed"))
            formula.operationType = operation;
        // Set for all four rows, also where the operation has no use for them, so that the
        // expected bodies show which values are left out or replaced.
        formula.xona = {2, 1};
        formula.qator = 6;
        formula.multiplicationPattern = QStringLiteral("2x2");
        formula.divisionPattern = QStringLiteral("3/2");
        formula.difficulty = QStringLiteral("hard");
        generatsiyaSettings().chainCount = 12;
        Harness h;
        h.serve();
        // The outer optional is set and the inner one empty, so the dialog is cancelled: this test
        // is about the request, and no file is wanted.
        h.dialog.choice = std::optional<QString>();
        Screen *screen = h.open(QStringLiteral("  7-A mashq "));
        // The count of 12 is above the 11 columns this press gives, so it is not raised and
        // reaches the request unchanged.
        press(screen, QStringLiteral("columnsStepper"), true, 1);
        press(screen, QStringLiteral("fontStepper"), false, 1);
        generate(screen);
        QVERIFY(h.settled(screen));
        QCOMPARE(h.posts(), 1);
        // The set request is the first one sent, the downloads come after it. The JSON is compared
        // as text, so the order of keys and forms such as 1.0 matter as well as the values.
        QCOMPARE(QString::fromStdString(h.fixture.backend.requests().first().json().dump()), body);
    }

    // A blank name is refused before anything is sent.
    void blankNameIsRefused()
    {
        Harness h;
        h.serve();
        Screen *screen = h.open(QStringLiteral("   "));
        generate(screen);
        QCOMPARE(h.snack(), std::optional<QString>(QStringLiteral("To'plam nomini kiriting")));
        QCOMPARE(h.snackColour(), kPlainSnack);
        // Waiting for the network first means that a request on its way would have arrived and
        // been counted.
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(h.fixture.backend.requestCount(), 0);
        QVERIFY(!screen->isBusy());
    }

    // Which PDFs each choice asks for, which files it writes and what it says.
    void downloadMatrix_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("combined");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<QStringList>("gets");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<QByteArray>>("bodies");
        QTest::addColumn<QString>("ending");
        // The id "7/A set" has to stay one path segment: its slash becomes %2F and its blank %20.
        // Left as it is, the slash would split the id into two segments.
        const QString base = QStringLiteral("/mental-arifmetika/sets/7%2FA%20set/");
        // The combined and numbers choices are on here, yet without answers they have no influence
        // on the request.
        QTest::newRow("exercises only")
            << false << true << true << QStringList{base + "pdf"} << QStringList{"Sonlar 7-A.pdf"}
            << QList<QByteArray>{kExercisesPdf} << "";
        // A combined worksheet is a single download that takes the place of the exercises, so one
        // file under the plain name is saved and the message has no ending.
        QTest::newRow("answers combined, numbers shown")
            << true << true << true << QStringList{base + "pdf-answers?showNumbers=true&combined=true"}
            << QStringList{"Sonlar 7-A.pdf"} << QList<QByteArray>{kCombinedPdf} << "";
        QTest::newRow("answers combined, numbers hidden")
            << true << true << false << QStringList{base + "pdf-answers?showNumbers=false&combined=true"}
            << QStringList{"Sonlar 7-A.pdf"} << QList<QByteArray>{kCombinedPdf} << "";
        // The downloads run exercises first, while the files are listed by name and so answers
        // first. The bodies follow the order of the files.
        QTest::newRow("answers apart")
            << true << false << false << QStringList{base + "pdf", base + "pdf-answers?showNumbers=false"}
            << QStringList{"Sonlar 7-A - javoblar bilan.pdf", "Sonlar 7-A.pdf"}
            << QList<QByteArray>{kAnswersPdf, kExercisesPdf} << " (+ Javoblar PDF)";
    }
    void downloadMatrix()
    {
        QFETCH(bool, answers);
        QFETCH(bool, combined);
        QFETCH(bool, numbers);
        QFETCH(QStringList, gets);
        QFETCH(QStringList, files);
        QFETCH(QList<QByteArray>, bodies);
        QFETCH(QString, ending);
        MisollarGeneratsiyaSettings &settings = generatsiyaSettings();
        settings.addAnswers = answers;
        settings.combinedPdf = combined;
        settings.showNumbersInAnswerSheet = numbers;
        Harness h;
        // Supplies the PDFs for any set id; the reply for the set itself is registered again just
        // below.
        h.serve();
        // The screen hands the id on as it came; the client encodes it.
        h.fixture.backend.onJson(QStringLiteral("POST"), kSetsRoute, 200,
                                 Json{{"id", "7/A set"}, {"title", "Sonlar: 7-A!"}});
        // The typed name differs from the title in the reply on purpose. The file is named after
        // the reply: "Sonlar: 7-A!" loses its colon and exclamation mark and becomes "Sonlar 7-A".
        Screen *screen = h.open(QStringLiteral("Sonlar"));
        generate(screen);
        QVERIFY(h.settled(screen));
        QCOMPARE(h.gets(), gets);
        // One question even when two files are saved: the answers go beside the chosen file
        // without a dialog of their own.
        QCOMPARE(h.dialog.asked.size(), 1);
        QCOMPARE(h.dialog.asked.first().title, QStringLiteral("PDF ni saqlash"));
        QCOMPARE(h.dialog.asked.first().suggested, QStringLiteral("Sonlar 7-A.pdf"));
        QCOMPARE(h.savedFiles(), files);
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(readFile(h.out.filePath(files[i])), bodies[i]);
        // The message gives the path of the chosen file; the second file is mentioned just by the
        // ending.
        QTRY_COMPARE(h.snack(),
                     std::optional<QString>(QStringLiteral("Saqlandi: ") +
                                            h.out.filePath(QStringLiteral("Sonlar 7-A.pdf")) + ending));
        QCOMPARE(h.snackColour(), kPlainSnack);
    }

    // Turning the answers off while the exercises download leaves the answers out.
    void answersAreAskedAgainAfterTheExercises()
    {
        Harness h;
        h.serve();
        // Shared between the test and the reply handler, so it lives as long as either of them
        // needs it.
        auto gate = std::make_shared<ReplyGate>();
        // The prefix also fits "/s1/pdf-answers", so an answers request sent in spite of the
        // switch would be answered and show up in gets().
        h.fixture.backend.onPrefix(QStringLiteral("GET"), kSetsRoute + QStringLiteral("/s1/pdf"),
                                   [gate](const FakeBackend::Request &) {
                                       // Holds the reply back until the test opens the gate, which
                                       // keeps the run at this download for as long as the test
                                       // needs.
                                       gate->wait();
                                       FakeBackend::Response response;
                                       response.body = kExercisesPdf;
                                       return response;
                                   });
        Screen *screen = h.open(QStringLiteral("Mashq"));
        generate(screen);
        // Waits for the request to reach the backend. Switching the answers off sooner could fall
        // before the exercises download and would not test the second look at the setting.
        QVERIFY(waitFor([&h] { return h.gets().size() == 1; }, 10000));
        QVERIFY(screen->isBusy());
        // Everything but the button stays usable meanwhile.
        tap(screen, "answersToggle");
        QVERIFY(!generatsiyaSettings().addAnswers);
        // A press during the run; the single POST counted below shows that it started nothing.
        tap(screen, "generateButton");
        gate->open();
        QVERIFY(h.settled(screen));
        QCOMPARE(h.posts(), 1);
        QCOMPARE(h.gets(), QStringList{kSetsRoute + QStringLiteral("/s1/pdf")});
        QCOMPARE(h.savedFiles(), QStringList{"1-guruh mashqi.pdf"});
        QTRY_COMPARE(h.snack(), std::optional<QString>(QStringLiteral("Saqlandi: ") +
                                                       h.out.filePath(QStringLiteral("1-guruh mashqi.pdf"))));
    }

    // The file-name rule: basic Latin letters and digits, "_", "-" and blanks stay.
    void fileStems_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stem");
        // The apostrophe, colon and number sign vanish without leaving a blank, while "_" and "-"
        // stay.
        QTest::newRow("apostrophes, colon, number sign") << "7-A: qo'shish #1_b"
                                                         << "7-A qoshish 1_b";
        // The Cyrillic word is removed but the blanks on both sides of it remain, hence two blanks
        // before the 2: runs of blanks are not joined.
        QTest::newRow("Uzbek apostrophes and Cyrillic")
            << QStringLiteral("Oʻquvchi gʼalaba Мисол 2") << "Oquvchi galaba  2";
        // Tab and line break turn into one blank each instead of vanishing, which keeps the words
        // apart. The blank at the end is trimmed.
        QTest::newRow("tab and line break become blanks") << "1\tdars\nmashq "
                                                          << "1 dars mashq";
        QTest::newRow("only removed characters") << QStringLiteral("«»:#'’") << "Misollar";
        QTest::newRow("a dot") << "."
                               << "Misollar";
        // Dots and slashes are not among the kept characters, so a title cannot lead out of the
        // chosen folder: "../../etc" leaves "etc".
        QTest::newRow("a path") << "../../etc"
                                << "etc";
        // Windows reserves such names for devices, whatever the case of their letters, so the
        // fallback name is used.
        QTest::newRow("a device name") << "CON"
                                       << "Misollar";
        // The blanks are trimmed before the comparison with the device names; in the other order "
        // nul " would pass and then become "nul".
        QTest::newRow("a device name with blanks") << " nul "
                                                   << "Misollar";
        // The whole stem is compared and not its beginning, so a title that just starts with such
        // a word keeps its name.
        QTest::newRow("a longer name") << "Con 1"
                                       << "Con 1";
        // 260 letters are cut to kMaxStemLength, which leaves room in the file name for the
        // answers' ending and the extension.
        QTest::newRow("very long") << QString(260, QLatin1Char('a'))
                                   << QString(Screen::kMaxStemLength, QLatin1Char('a'));
    }
    void fileStems()
    {
        QFETCH(QString, title);
        QFETCH(QString, stem);
        QCOMPARE(Screen::fileStem(title), stem);
    }

    // A title that keeps nothing gives "Misollar" files, not the hidden ".pdf".
    void emptyStemFallsBack()
    {
        Harness h;
        // Nothing of this title survives the file-name rule. Without the fallback the proposal
        // would be the bare extension.
        h.serve("«:#»");
        Screen *screen = h.open(QStringLiteral("Mashq"));
        generate(screen);
        QVERIFY(h.settled(screen));
        QCOMPARE(h.dialog.asked.first().suggested, QStringLiteral("Misollar.pdf"));
        QCOMPARE(h.savedFiles(), (QStringList{"Misollar - javoblar bilan.pdf", "Misollar.pdf"}));
    }

    // Where the files land for the name chosen in the dialog.
    void chosenNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("companion");
        // The missing extension is added to the chosen name. The answers file takes its name from
        // the set's title and not from "Uy ishi", but goes into the same folder.
        QTest::newRow("no extension") << "Uy ishi"
                                      << "Uy ishi.pdf"
                                      << "1-guruh mashqi - javoblar bilan.pdf";
        // An extension in capitals counts as present, so the name is neither changed nor given a
        // second one.
        QTest::newRow("capital extension") << "Uy ishi.PDF"
                                           << "Uy ishi.PDF"
                                           << "1-guruh mashqi - javoblar bilan.pdf";
        // The later separator wins: a backslash in a folder's name on Linux is part of it.
        QTest::newRow("folder with a backslash") << "a\\b/Uy.pdf"
                                                 << "a\\b/Uy.pdf"
                                                 << "a\\b/1-guruh mashqi - javoblar bilan.pdf";
    }
    void chosenNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, first);
        QFETCH(QString, companion);
        Harness h;
        h.serve();
        // On Linux this makes one folder whose name holds a backslash, and not two nested ones. It
        // has to exist before the screen writes into it.
        QVERIFY(QDir(h.out.path()).mkpath(QStringLiteral("a\\b")));
        h.dialog.choice = chosen;
        Screen *screen = h.open(QStringLiteral("Mashq"));
        generate(screen);
        QVERIFY(h.settled(screen));
        QCOMPARE(readFile(h.out.filePath(first)), kExercisesPdf);
        QCOMPARE(readFile(h.out.filePath(companion)), kAnswersPdf);
        QTRY_COMPARE(h.snack(), std::optional<QString>(QStringLiteral("Saqlandi: ") + h.out.filePath(first) +
                                                       QStringLiteral(" (+ Javoblar PDF)")));
    }

    // An answers file already there is replaced only after "Almashtirish".
    void existingAnswersFileAsks_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replaced") << true;
        QTest::newRow("kept") << false;
    }
    void existingAnswersFileAsks()
    {
        QFETCH(bool, replace);
        Harness h;
        h.serve();
        // The name the screen works out by itself for the answers. The save dialog never asks
        // about this path, so the screen has to ask before replacing the file.
        const QString companion = h.out.filePath(QStringLiteral("1-guruh mashqi - javoblar bilan.pdf"));
        {
            // The block closes the file before the run starts, so the old text is on disk when the
            // screen looks for it.
            QFile old(companion);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old answers");
        }
        Screen *screen = h.open(QStringLiteral("Mashq"));
        generate(screen);
        // The question appears in the middle of the run, after the downloads and the save dialog,
        // so settled() cannot be awaited before it is answered.
        QTRY_VERIFY(h.openDialog());
        ModalLayer *dialog = h.openDialog();
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("Fayl mavjud"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogText"))->text(),
                 QStringLiteral("1-guruh mashqi - javoblar bilan.pdf allaqachon bor. Almashtirilsinmi?"));
        QCOMPARE(dialog->findChild<QAbstractButton *>(QStringLiteral("dialogCancel"))->accessibleName(),
                 QStringLiteral("Bekor qilish"));
        auto *button = dialog->findChild<QAbstractButton *>(replace ? QStringLiteral("dialogConfirm")
                                                                    : QStringLiteral("dialogCancel"));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QVERIFY(h.settled(screen));
        QCOMPARE(readFile(companion), replace ? kAnswersPdf : QByteArray("old answers"));
        // The exercises are saved with either answer, as refusing concerns the second file alone.
        QCOMPARE(readFile(h.out.filePath(QStringLiteral("1-guruh mashqi.pdf"))), kExercisesPdf);
        QTRY_COMPARE(h.snack(),
                     std::optional<QString>(QStringLiteral("Saqlandi: ") +
                                            h.out.filePath(QStringLiteral("1-guruh mashqi.pdf")) +
                                            (replace ? QStringLiteral(" (+ Javoblar PDF)") : QString())));
    }

    // A target that cannot be written (a folder stands there, as a held file refuses a write even
    // to root) gets the time-stamped name, which the message names.
    void lockedTargetGetsATimeStampedName()
    {
        Harness h;
        h.serve();
        // Leaves a single file to write, so that exactly one new name can appear in the folder.
        generatsiyaSettings().addAnswers = false;
        QVERIFY(QDir(h.out.path()).mkpath(QStringLiteral("1-guruh mashqi.pdf")));
        Screen *screen = h.open(QStringLiteral("Mashq"));
        generate(screen);
        QVERIFY(h.settled(screen));
        const QStringList files = h.savedFiles();
        // The folder standing in the way is counted too: it and the stamped file make two.
        QCOMPARE(files.size(), 2);
        // Both names begin with "1-guruh mashqi"; the blank before the bracket sorts ahead of the
        // dot, so the stamped one comes first.
        const QString stamped = files.first();
        // Anchored at both ends, so the name must be the usual stem, a blank and 13 digits in
        // brackets, and nothing else.
        QVERIFY2(QRegularExpression(QStringLiteral("^1-guruh mashqi \\(\\d{13}\\)\\.pdf$"))
                     .match(stamped)
                     .hasMatch(),
                 qPrintable(stamped));
        QCOMPARE(readFile(h.out.filePath(stamped)), kExercisesPdf);
        QTRY_COMPARE(h.snack(),
                     std::optional<QString>(QStringLiteral("Saqlandi: ") + h.out.filePath(stamped)));
    }

    // Both writes of a file failing stop the saving with the message about a held file; what was
    // written before stays. The answers' path is beyond the longest path the system takes.
    void failingWritesStopTheSaving()
    {
        Harness h;
        QString deep = h.out.path();
        // Each turn adds a slash and 200 letters, so the loop ends between 3900 and 4100
        // characters. Many folders are needed because a single name is usually limited to 255
        // bytes.
        while (deep.size() < 3900)
            deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
        QVERIFY(QDir().mkpath(deep));
        h.dialog.folder = deep;
        // A short name, so that the first file can still be written at this depth, while the
        // answers' name made from the long title cannot.
        h.dialog.choice = std::optional<QString>(QStringLiteral("a.pdf"));
        h.serve(std::string(190, 't'));
        Screen *screen = h.open(QStringLiteral("Mashq"));
        generate(screen);
        QVERIFY(h.settled(screen));
        // The exercises are written first and are not taken back when the second file fails.
        QCOMPARE(readFile(deep + QStringLiteral("/a.pdf")), kExercisesPdf);
        QCOMPARE(QDir(deep).entryList(QDir::Files), QStringList{"a.pdf"});
        QTRY_COMPARE(h.snack(), std::optional<QString>(Screen::kLockedText));
        QCOMPARE(h.snackColour(), kPlainSnack);
    }

    // A device name chosen in the dialog is refused; a cancelled dialog writes and says nothing.
    void refusedAndCancelledChoices_data()
    {
        // Both columns are optional: an empty choice is a cancelled dialog, and an empty message
        // means that no snack bar may show.
        QTest::addColumn<std::optional<QString>>("choice");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::newRow("device name") << std::optional<QString>(QStringLiteral("nul"))
                                     << std::optional<QString>(
                                            QStringLiteral("Bu nomdagi faylni saqlab bo'lmaydi"));
        // The extension does not hide the device name, and the case of its letters does not
        // matter: "Com1.pdf" is refused like "nul".
        QTest::newRow("device name with extension")
            << std::optional<QString>(QStringLiteral("Com1.pdf"))
            << std::optional<QString>(QStringLiteral("Bu nomdagi faylni saqlab bo'lmaydi"));
        QTest::newRow("cancelled") << std::optional<QString>() << std::optional<QString>();
    }
    void refusedAndCancelledChoices()
    {
        QFETCH(std::optional<QString>, choice);
        QFETCH(std::optional<QString>, message);
        Harness h;
        h.serve();
        h.dialog.choice = choice;
        Screen *screen = h.open(QStringLiteral("Mashq"));
        generate(screen);
        QVERIFY(h.settled(screen));
        QCOMPARE(h.dialog.asked.size(), 1);
        // Also in the refused rows the folder stays empty, so the name is checked before the first
        // write.
        QCOMPARE(h.savedFiles(), QStringList());
        if (message)
            QTRY_COMPARE(h.snack(), message);
        else
            QVERIFY(!h.snack());
    }

    // Failures of the set and of the downloads, each with its message; nothing is saved and the
    // button is usable again.
    void failures_data()
    {
        QTest::addColumn<int>("setStatus");
        QTest::addColumn<QByteArray>("setReply");
        QTest::addColumn<int>("pdfStatus");
        QTest::addColumn<QByteArray>("pdfBody");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("gets");
        // An answer other than success from the set route ends the run before any download; the
        // message carries the status and the server's own text.
        QTest::newRow("set refused") << 500 << QByteArray(R"({"message":"Server band"})") << 200
                                     << kExercisesPdf << "Xatolik: ApiException(500): Server band" << 0;
        QTest::newRow("reply without an id")
            << 200 << QByteArray(R"({"title":"x"})") << 200 << kExercisesPdf << "Xatolik: TypeError: " << 0;
        // A number is not turned into the text "7": an id of the wrong type counts as a broken
        // reply, like a missing one.
        QTest::newRow("id that is no text") << 200 << QByteArray(R"({"id":7,"title":"x"})") << 200
                                            << kExercisesPdf << "Xatolik: TypeError: " << 0;
        // The set exists by now, so the message has the prefix of the PDF step, but the id is
        // refused while the path is built and no download is sent. As a segment, ".." would lead
        // up to another route.
        QTest::newRow("id that climbs the path")
            << 200 << QByteArray(R"({"id":"..","title":"x"})") << 200 << kExercisesPdf
            << "PDF xatolik: Invalid argument(s): path segment \"..\"" << 0;
        // A status of 200 is not enough, as a page from a proxy can carry it too: the body has to
        // be a PDF. The answers are not asked for after this failure, so one GET remains.
        QTest::newRow("body that is no PDF")
            << 200 << QByteArray(R"({"id":"s1","title":"x"})") << 200 << QByteArray("<html>proxy</html>")
            << "PDF xatolik: ApiException(200): PDF yuklab olinmadi" << 1;
        // 204 lies in the success range, yet it brings no file and is reported as a failed
        // download.
        QTest::newRow("other 2xx status")
            << 200 << QByteArray(R"({"id":"s1","title":"x"})") << 204 << QByteArray()
            << "PDF xatolik: ApiException(204): PDF yuklab olinmadi" << 1;
        // After the status comes the screen's fixed text and not the "topilmadi" sent by the
        // server, unlike a refused set.
        QTest::newRow("download refused") << 200 << QByteArray(R"({"id":"s1","title":"x"})") << 404
                                          << QByteArray("{\"message\":\"topilmadi\"}")
                                          << "PDF xatolik: ApiException(404): PDF yuklab olinmadi" << 1;
    }
    void failures()
    {
        QFETCH(int, setStatus);
        QFETCH(QByteArray, setReply);
        QFETCH(int, pdfStatus);
        QFETCH(QByteArray, pdfBody);
        QFETCH(QString, message);
        QFETCH(int, gets);
        Harness h;
        h.fixture.backend.onText(QStringLiteral("POST"), kSetsRoute, setStatus, setReply, "application/json");
        h.fixture.backend.onPrefix(QStringLiteral("GET"), kSetsRoute + QLatin1Char('/'),
                                   [pdfStatus, pdfBody](const FakeBackend::Request &) {
                                       FakeBackend::Response response;
                                       response.status = pdfStatus;
                                       response.body = pdfBody;
                                       return response;
                                   });
        Screen *screen = h.open(QStringLiteral("Mashq"));
        generate(screen);
        QVERIFY(h.settled(screen));
        QTRY_VERIFY(h.snack());
        // The start alone is compared, because the rows for a broken reply give just the beginning
        // of their message.
        QVERIFY2(h.snack()->startsWith(message), qPrintable(*h.snack()));
        QCOMPARE(h.snackColour(), kPlainSnack);
        QCOMPARE(h.gets().size(), gets);
        // The dialog belongs after the downloads, so a user is not asked for a place for a file
        // that never came.
        QVERIFY(h.dialog.asked.isEmpty());
        QCOMPARE(h.savedFiles(), QStringList());
        QVERIFY(partOf<QAbstractButton>(screen, "generateButton")->isEnabled());
    }

    // Closed at any wait of a run, the screen downloads, asks, writes and says nothing more.
    void closingStopsTheRun_data()
    {
        // The stage names the wait at which the screen is closed. "pdf" and "pdf-answers" are also
        // the last segments of the routes held back below.
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("gets");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("set request") << "set" << 0 << 0 << QStringList();
        QTest::newRow("exercises") << "pdf" << 1 << 0 << QStringList();
        QTest::newRow("answers") << "pdf-answers" << 2 << 0 << QStringList();
        QTest::newRow("save dialog") << "dialog" << 2 << 1 << QStringList();
        // The exercises are already on disk when the question about the old answers file comes up,
        // so both names are listed; the old file must keep its text.
        QTest::newRow("replace dialog")
            << "replace" << 2 << 1
            << QStringList{"1-guruh mashqi - javoblar bilan.pdf", "1-guruh mashqi.pdf"};
    }
    void closingStopsTheRun()
    {
        QFETCH(QString, stage);
        QFETCH(int, gets);
        QFETCH(int, asked);
        QFETCH(QStringList, files);
        Harness h;
        h.serve();
        auto gate = std::make_shared<ReplyGate>();
        if (stage == QLatin1String("set")) {
            // The held reply is a valid one, so if anything stops the run after the gate opens, it
            // is the closed screen and not an error.
            h.fixture.backend.on(QStringLiteral("POST"), kSetsRoute,
                                 heldReply(gate, 200, Json{{"id", "s1"}, {"title", "1-guruh mashqi"}}));
        } else if (stage.startsWith(QLatin1String("pdf"))) {
            const QString route = kSetsRoute + QStringLiteral("/s1/") + stage;
            h.fixture.backend.onPrefix(QStringLiteral("GET"), route,
                                       [gate, route](const FakeBackend::Request &r) {
                                           // The prefix for "pdf" fits "pdf-answers" as well.
                                           // Comparing the whole route holds back the intended
                                           // download and passes the other one on to the handlers
                                           // from serve().
                                           if (r.route != route)
                                               return FakeBackend::passOn();
                                           gate->wait();
                                           FakeBackend::Response response;
                                           response.body = kAnswersPdf;
                                           return response;
                                       });
        }
        const QString companion = h.out.filePath(QStringLiteral("1-guruh mashqi - javoblar bilan.pdf"));
        if (stage == QLatin1String("replace")) {
            QFile old(companion);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old answers");
        }
        QPointer<Screen> screen = h.open(QStringLiteral("Mashq"));
        // Keeps the popped screen in memory, so the held reply comes back to a screen that exists
        // but is no longer shown, and the run has to stop by its own check.
        KeepAlive keep;
        screen->installEventFilter(&keep);
        const auto close = [&h, screen] { h.navigator->popScreen(screen); };
        // The screen closes while the dialog is being answered, and the dialog still returns a
        // path afterwards. A path in hand must not be enough to write.
        if (stage == QLatin1String("dialog"))
            h.dialog.whileOpen = close;
        generate(screen);
        if (stage == QLatin1String("replace")) {
            QTRY_VERIFY(h.openDialog());
            ModalLayer *dialog = h.openDialog();
            close();
            // If the question survived the closing of the screen, it is confirmed: even a late yes
            // must not replace the old file.
            if (!dialog->isClosed()) {
                auto *confirm = dialog->findChild<QAbstractButton *>(QStringLiteral("dialogConfirm"));
                QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
            }
        } else if (stage != QLatin1String("dialog")) {
            // One POST and the expected GETs have to arrive first: 1 for the set, 2 for the
            // exercises, 3 for the answers. The screen is closed before the gate opens, so the
            // reply finds it closed.
            QVERIFY(h.fixture.backend.waitForRequests(1 + gets));
            close();
            gate->open();
        }
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(h.gets().size(), gets);
        QCOMPARE(h.dialog.asked.size(), asked);
        QCOMPARE(h.savedFiles(), files);
        // Where no files are expected the answers file must not exist; in the replace stage it
        // must still hold the old text.
        QCOMPARE(readFile(companion), files.isEmpty() ? QByteArray("<missing>") : QByteArray("old answers"));
        QVERIFY(!h.snack());
        // Shows that the filter did its work: had the screen been deleted, the checks above would
        // have proved nothing about its waits.
        QVERIFY(screen);
        // The filter lives on the stack and the screen's own deferred delete was swallowed, so the
        // screen is released and deleted by hand here, while the Harness still stands.
        screen->removeEventFilter(&keep);
        delete screen;
    }

    // Against the local backend's worksheets: real PDFs, the answers with and without numbers.
    void localBackendWorksheetsAreSaved_data()
    {
        // There is no column for the answers themselves, since freshSettings() leaves them
        // switched on; the rows differ in how they are delivered.
        QTest::addColumn<bool>("combined");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("apart") << false << false
                               << QStringList{"Kun mashqi - javoblar bilan.pdf", "Kun mashqi.pdf"};
        QTest::newRow("combined") << true << true << QStringList{"Kun mashqi.pdf"};
    }
    void localBackendWorksheetsAreSaved()
    {
        QFETCH(bool, combined);
        QFETCH(bool, numbers);
        QFETCH(QStringList, files);
        generatsiyaSettings().combinedPdf = combined;
        generatsiyaSettings().showNumbersInAnswerSheet = numbers;
        Harness h;
        // Takes the place of serve(), so the replies of the sample worksheet are used and the
        // files are named after its title.
        sample::installWorksheet(h.fixture.backend);
        Screen *screen = h.open(QStringLiteral("Kun mashqi"));
        generate(screen);
        QVERIFY(h.settled(screen));
        QCOMPARE(h.savedFiles(), files);
        QString text;
        for (const QString &file : files) {
            QProcess reader;
            // Needs the pdftotext program on the machine; the "-" makes it print the text instead
            // of writing a file.
            reader.start(QStringLiteral("pdftotext"), {h.out.filePath(file), QStringLiteral("-")});
            // Also false when the program could not be started, so a machine without it fails here
            // and not at the comparison of the text.
            QVERIFY(reader.waitForFinished(30000));
            QCOMPARE(reader.exitCode(), 0);
            text += QString::fromUtf8(reader.readAllStandardOutput());
        }
        // The text of all saved files is joined before the search, so one check fits both rows:
        // the two headings may stand in separate files or in a single one.
        QVERIFY2(text.contains(QLatin1String("Misollar")) && text.contains(QLatin1String("Javoblar")),
                 qPrintable(text));
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so its generated meta-object code has to be
// included here, after the class.
TOVREL_REGISTER_TEST(WorksheetScreenTest);
#include "worksheet_screen_test.moc"
