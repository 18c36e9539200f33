/*
 * Builds the form for a worksheet set, has the backend create the set, and saves the PDFs that
 * come back. Controls write into the shared worksheet settings: most changes go through change(),
 * which rebuilds everything under the name field, while a typed count only refreshes the sample. A
 * press runs a chain of coroutines: generate creates the set, downloadPdf fetches one or two
 * files, and saveOrShare asks for a path and writes them. The page may be left during an await, so
 * the code checks that the screen is still shown before it goes on to touch members. Settings stay
 * editable during a run.
 */
#include "screens/courses/misollar_generatsiya_qilish_screen.h"

#include "screens/courses/misollar_shared.h"
#include "screens/courses/pdf_table_preview.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "state/misollar_settings.h"
#include "state/teacher_auth_state.h"
#include "theme/app_theme.h"
#include "utils/export_file.h"
#include "utils/pdf_save.h"
#include "utils/text_controller.h"
#include "widgets/arith_controls.h"
#include "widgets/field_look.h"
#include "widgets/form_controls.h"
#include "widgets/snack_bar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

namespace {

const QString kNameHint = QStringLiteral("Masalan: 1-guruh, 1-dars mashqi");
const QString kGenerate = QStringLiteral("Generatsiya qilish");
// Appended directly to the stem, so it carries its own leading space and the extension: "1-guruh"
// gives "1-guruh - javoblar bilan.pdf".
const QString kAnswersSuffix = QStringLiteral(" - javoblar bilan.pdf");
const QString kAnswersNote = QStringLiteral(" (+ Javoblar PDF)");
const QString kCombinedChip = QStringLiteral("1 ta PDF'ga misollarni oxiriga qo'shish");
const QString kSeparateChip = QStringLiteral("Alohida PDF qilish");
constexpr int kNameFieldHeight = 48;

// Two parts side by side, each as wide as its text asks, or one above the other when the
// window is too narrow for both: a chip's label is never cut.
class FitRow : public QWidget {
public:
    FitRow(QWidget *first, QWidget *second)
    {
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(misollar::kChipGap);
        // The width hints double as stretch factors, so spare width is shared in proportion to the
        // text: hints of 300 and 150 split the row 2 to 1.
        m_layout->addWidget(first, first->sizeHint().width());
        m_layout->addWidget(second, second->sizeHint().width());
        m_parts = {first, second};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The gap counts towards the wanted width, so hints of 300 and 150 need 450 plus the gap;
        // at a width of 400 the parts are stacked. The hints are read again at each resize, unlike
        // the stretch factors, which are fixed in the constructor.
        int wanted = misollar::kChipGap;
        for (QWidget *part : m_parts)
            wanted += part->sizeHint().width();
        const auto direction =
            wanted <= event->size().width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // The direction is set only when it differs, so an ordinary resize does not disturb the
        // layout again from inside its own resize event.
        if (m_layout->direction() != direction)
            m_layout->setDirection(direction);
        QWidget::resizeEvent(event);
    }

private:
    QBoxLayout *m_layout = nullptr;
    QList<QWidget *> m_parts;
};

// Gives each part the same stretch, so the columns come out equally wide whatever their text. The
// holder has no parent yet; the layout the caller adds it to takes it over.
QWidget *sideBySide(const QList<QWidget *> &parts)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(misollar::kChipGap);
    for (QWidget *part : parts)
        layout->addWidget(part, 1);
    return holder;
}

// A caption over its control.
QWidget *captioned(QLabel *caption, QWidget *control)
{
    auto *part = new QWidget;
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(caption);
    column->addWidget(control);
    return part;
}

// Turns an action into an empty function once a limit is reached. With rows at 3 the minus side of
// the row stepper gets no action, so the change lambdas for rows need no clamp of their own.
std::function<void()> unless(bool atLimit, std::function<void()> action)
{
    return atLimit ? std::function<void()>() : std::move(action);
}

// Takes what follows the last separator of either kind: in "C:\work/set.pdf" the slashes are at 2
// and 7, so the name starts at 8. Without a separator both searches give -1, the start becomes 0
// and the whole text is returned.
QString fileNameOf(const QString &path)
{
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
}

// Starts from an explicit array, so an empty list is still sent as an array.
json::Json intArray(const QList<int> &values)
{
    json::Json list = json::Json::array();
    for (int value : values)
        list.push_back(value);
    return list;
}

} // namespace

const QString MisollarGeneratsiyaQilishScreen::kTitle = QStringLiteral("Misollar generatsiya qilish");
const QString MisollarGeneratsiyaQilishScreen::kFallbackStem = QStringLiteral("Misollar");
const QString MisollarGeneratsiyaQilishScreen::kLockedText =
    QStringLiteral("Fayl boshqa dastur (masalan PDF o'quvchi) tomonidan ochiq — uni yopib, qaytadan urinib "
                   "ko'ring");

// m_settings is a reference to settings that exist outside the screen, so edits made here write
// straight through and are not undone when the page closes.
MisollarGeneratsiyaQilishScreen::MisollarGeneratsiyaQilishScreen(QWidget *parent)
    : PremiumScaffold(kTitle, parent), m_settings(generatsiyaSettings())
{
    setObjectName(QStringLiteral("MisollarGeneratsiyaQilishScreen"));
    // generate() fetches this store again through bound() and gives up without a word if it gets
    // none.
    bindStore<TeacherAuthState>();

    QVBoxLayout *column = body();
    column->setSpacing(misollar::kRowGap);
    // The name is typed into one field for the screen's whole life; everything below it is
    // rebuilt after each change.
    column->addWidget(sectionLabel(QStringLiteral("To'plam nomi")));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(kNameHint);
    m_name->setAccessibleName(QStringLiteral("To'plam nomi"));
    m_name->setMinimumHeight(kNameFieldHeight);
    m_name->setFont(AppFonts::poppins(14, 500));
    applyFieldLook(m_name);
    column->addWidget(m_name);
    column->addSpacing(misollar::kSectionGap);
    m_rebuilt = new QWidget;
    m_rebuilt->setObjectName(QStringLiteral("generatorSettings"));
    auto *rebuilt = new QVBoxLayout(m_rebuilt);
    rebuilt->setContentsMargins(0, 0, 0, 0);
    rebuilt->setSpacing(misollar::kRowGap);
    column->addWidget(m_rebuilt);

    // Connected before the first rebuild; showBusy checks its pointers, so it can run while no
    // button exists yet.
    connect(this, &Page::busyChanged, this, &MisollarGeneratsiyaQilishScreen::showBusy);
    rebuild();
}

// Keeps only ASCII letters, digits, "_" and "-", and turns whitespace into plain spaces: "1-guruh,
// 1-dars" becomes "1-guruh 1-dars". A title written wholly in Cyrillic letters keeps nothing and
// falls back to "Misollar". As only ASCII is left, the length limit in characters is also one in
// bytes.
QString MisollarGeneratsiyaQilishScreen::fileStem(const QString &title)
{
    QString kept;
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
            u == '-')
            kept += c;
        else if (c.isSpace())
            // A tab or a line break cannot stand in a Windows file name.
            kept += QLatin1Char(' ');
    }
    // The first trim stops leading spaces from using up the 200 characters; the second removes a
    // space that the cut may have left at the end.
    kept = kept.trimmed().left(kMaxStemLength).trimmed();
    // Nothing left would give the hidden, nameless ".pdf"; a device name cannot be written.
    if (kept.isEmpty() || pdfsave::isReservedDeviceName(kept))
        return kFallbackStem;
    return kept;
}

QWidget *MisollarGeneratsiyaQilishScreen::part(const QString &objectName) const
{
    return cardPart(objectName);
}

PdfTablePreview *MisollarGeneratsiyaQilishScreen::preview() const
{
    return m_preview;
}

// The operation type and number pattern come from serverForm(), the same conversion generate()
// uses for its request, so the sample follows what will be sent. Anything new that alters the
// printed table has to be copied here too, or the sample will not show it.
PdfTableSettings MisollarGeneratsiyaQilishScreen::previewSettings() const
{
    const MisollarFormulaState &formula = m_settings.formula;
    const ArifServerForm form = formula.serverForm();
    PdfTableSettings settings;
    settings.formulaUnits = formula.formulaUnitsSnapshot();
    settings.operationType = form.operationType;
    settings.numberPattern = form.numberPattern;
    settings.xona = formula.xona;
    settings.qator = formula.qator;
    settings.pdfColumns = m_settings.pdfColumns;
    settings.pdfFontSize = m_settings.pdfFontSize;
    settings.count = m_settings.chainCount;
    settings.difficulty = formula.difficulty;
    return settings;
}

// The steppers, switches, chips and the formula block change settings through here, so that a
// write is always paired with a rebuild. Captions, limits and hidden sections are computed only in
// rebuild(), and a setting written directly would leave them stale.
void MisollarGeneratsiyaQilishScreen::change(const std::function<void()> &apply)
{
    rebuildKeepingFocus(
        apply, [this] { rebuild(); }, m_rebuilt);
}

// Deliberately goes round change(): a rebuild would replace the very row that is being typed into.
void MisollarGeneratsiyaQilishScreen::countChanged(int value)
{
    m_settings.chainCount = value;
    if (m_countRow)
        m_countRow->setValue(value);
    // The typed field stays as it is; only the sample follows.
    if (m_preview)
        m_preview->setSettings(previewSettings());
}

// Runs inside change(), which redraws the page afterwards. The count is pulled up so that the set
// can fill at least one full row: with 9 columns and 9 exercises a step gives 10 and 10, while a
// count of 30 stays. Lowering the columns leaves the count alone.
void MisollarGeneratsiyaQilishScreen::raiseColumns()
{
    m_settings.pdfColumns = std::min(m_settings.pdfColumns + 1, kMaxColumns);
    if (m_settings.chainCount < m_settings.pdfColumns) {
        m_settings.chainCount = m_settings.pdfColumns;
        // The controller outlives the rebuilds and keeps its own text, so the new count must be
        // written to it as well as to the settings.
        m_chainCountCtrl->setText(QString::number(m_settings.chainCount));
    }
}

void MisollarGeneratsiyaQilishScreen::rebuild()
{
    // The cast relies on the constructor having given m_rebuilt a QVBoxLayout; a different layout
    // there must be changed here too.
    auto *column = static_cast<QVBoxLayout *>(m_rebuilt->layout());
    clearLayout(column);
    MisollarFormulaState &formula = m_settings.formula;
    QPointer<MisollarGeneratsiyaQilishScreen> self(this);

    // The block gets the formula by reference and hands each edit back as a function, which runs
    // through change(). The guarded pointer makes a late callback do nothing once the screen is
    // gone.
    for (QWidget *widget : buildFormulaBlock(formula, [self](std::function<void()> apply) {
             if (self)
                 self->change(apply);
         }))
        column->addWidget(widget);
    column->addSpacing(misollar::kSectionGap);

    // Multiplication and division have no row stepper. The stored row count is left untouched, so
    // it is back when another kind is chosen.
    if (!formula.isMultiplyDivide()) {
        const int rows = formula.qator;
        StepperRow *qator = stepperRow(
            unless(rows <= kMinRows, [this] { change([this] { m_settings.formula.qator -= 1; }); }),
            unless(rows >= kMaxRows, [this] { change([this] { m_settings.formula.qator += 1; }); }),
            QString::number(rows) + QStringLiteral(" qatorli"));
        qator->setObjectName(QStringLiteral("qatorStepper"));
        column->addWidget(sectionLabel(QStringLiteral("Qator")));
        column->addWidget(qator);
        column->addSpacing(misollar::kSectionGap);
    }

    column->addWidget(sectionLabel(QStringLiteral("To'plamdagi misollar soni")));
    // Created once and owned by the screen, not by the rebuilt part, so the typed text survives
    // each rebuild. Only its first text comes from the settings.
    if (!m_chainCountCtrl)
        m_chainCountCtrl = new TextController(QString::number(m_settings.chainCount), this);
    CountInputRow *count = countInputRow(
        m_chainCountCtrl, 1,
        [self](int value) {
            if (self)
                self->countChanged(value);
        },
        QStringLiteral("ta misol"), m_settings.chainCount);
    count->setObjectName(QStringLiteral("chainCountRow"));
    m_countRow = count;
    column->addWidget(count);
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(answersSection());
    column->addSpacing(misollar::kSectionGap);
    column->addWidget(sheetSection());
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(subLabel(QStringLiteral("PDF'da misollar shu jadval ko'rinishida chiqadi:")));
    auto *preview = new PdfTablePreview(previewSettings());
    preview->setObjectName(QStringLiteral("pdfPreview"));
    // Held through a QPointer, as is the count row, because the next rebuild replaces the widget;
    // countChanged tests both before use.
    m_preview = preview;
    column->addWidget(preview);
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(generateButton());
}

// The section is made anew from the settings on each rebuild, so its texts can simply be chosen by
// the current flags.
QWidget *MisollarGeneratsiyaQilishScreen::answersSection()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(misollar::kRowGap);
    column->addWidget(sectionLabel(QStringLiteral("Javoblarni qo'shish")));
    const bool answers = m_settings.addAnswers;
    column->addWidget(
        misollar::switchRow(
            QStringLiteral("answers"), QStringLiteral("answersToggle"),
            answers ? QStringLiteral("Javoblar PDF ham tayyorlanadi") : QStringLiteral("Faqat javobsiz PDF"),
            answers
                ? QStringLiteral("Misollar PDF'idan tashqari javoblar ko'rsatilgan PDF ham yuklab olinadi")
                : QStringLiteral("Faqat o'quvchiga tarqatiladigan javobsiz misollar PDF'i yuklab olinadi"),
            answers, [this](bool on) { change([this, on] { m_settings.addAnswers = on; }); })
            .row);
    // With answers off, the layout chips and the numbers switch are not built at all. Their
    // settings keep their values and count again when answers are turned back on.
    if (!answers)
        return section;

    // One flag drives both chips, so exactly one of them is selected.
    const bool combined = m_settings.combinedPdf;
    HoverScale *together =
        choiceChip(kCombinedChip, combined, [this] { change([this] { m_settings.combinedPdf = true; }); });
    together->setObjectName(QStringLiteral("combinedChip"));
    HoverScale *apart =
        choiceChip(kSeparateChip, !combined, [this] { change([this] { m_settings.combinedPdf = false; }); });
    apart->setObjectName(QStringLiteral("separateChip"));
    column->addWidget(new FitRow(together, apart));

    const bool numbers = m_settings.showNumbersInAnswerSheet;
    column->addWidget(
        misollar::switchRow(
            QStringLiteral("numbers"), QStringLiteral("numbersToggle"),
            QStringLiteral("Javob varog'ida misollari ham ko'rinsin"),
            numbers ? QStringLiteral("Javob varag'ida sonlar ham, javob ham ko'rinadi")
                    : QStringLiteral("Javob varag'ida faqat yakuniy javob ko'rinadi (sonlar yashiriladi)"),
            numbers, [this](bool on) { change([this, on] { m_settings.showNumbersInAnswerSheet = on; }); })
            .row);
    return section;
}

QWidget *MisollarGeneratsiyaQilishScreen::sheetSection()
{
    // The columns and font size are captured as they stand at this rebuild, to choose which
    // stepper sides get an action. The actions themselves read the settings afresh when they run
    // and clamp the result, so the ranges 6 to 15 and 8 to 16 hold even if an action runs late.
    const int columns = m_settings.pdfColumns;
    StepperRow *columnStepper =
        stepperRow(unless(columns <= kMinColumns,
                          [this] {
                              change([this] {
                                  m_settings.pdfColumns = std::max(m_settings.pdfColumns - 1, kMinColumns);
                              });
                          }),
                   unless(columns >= kMaxColumns, [this] { change([this] { raiseColumns(); }); }),
                   QString::number(columns) + QStringLiteral(" ta"));
    columnStepper->setObjectName(QStringLiteral("columnsStepper"));
    const int font = m_settings.pdfFontSize;
    StepperRow *fontStepper =
        stepperRow(unless(font <= kMinFontSize,
                          [this] {
                              change([this] {
                                  m_settings.pdfFontSize = std::max(m_settings.pdfFontSize - 1, kMinFontSize);
                              });
                          }),
                   unless(font >= kMaxFontSize,
                          [this] {
                              change([this] {
                                  m_settings.pdfFontSize = std::min(m_settings.pdfFontSize + 1, kMaxFontSize);
                              });
                          }),
                   QString::number(font) + QStringLiteral(" pt"));
    fontStepper->setObjectName(QStringLiteral("fontStepper"));

    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(misollar::kRowGap);
    column->addWidget(sectionLabel(QStringLiteral("PDF varag'i")));
    column->addWidget(sideBySide({captioned(subLabel(QStringLiteral("Ustunlar soni")), columnStepper),
                                  captioned(subLabel(QStringLiteral("Shrift o'lchami")), fontStepper)}));
    return section;
}

// The face shows the label and busy look, and the HoverScale around it takes the tap, so both are
// remembered for showBusy.
QWidget *MisollarGeneratsiyaQilishScreen::generateButton()
{
    auto *button = new GradientButton;
    button->setText(kGenerate);
    button->setFill(AppAccent::violet);
    auto *tap = new HoverScale(button);
    tap->setObjectName(QStringLiteral("generateButton"));
    tap->setAccessibleName(kGenerate);
    QPointer<MisollarGeneratsiyaQilishScreen> self(this);
    tap->onTap = [self] {
        if (self)
            self->generate();
    };
    m_generate = tap;
    m_generateFace = button;
    // A change made during a run rebuilds the button; without this call the new one would look
    // idle and accept a press.
    showBusy();
    return tap;
}

// Only the button changes: a count being typed meanwhile keeps its field and focus.
void MisollarGeneratsiyaQilishScreen::showBusy()
{
    const bool busy = isBusy();
    if (m_generateFace) {
        m_generateFace->setBusy(busy);
        m_generateFace->setEnabled(!busy);
    }
    if (m_generate) {
        m_generate->setTapEnabled(!busy);
        m_generate->setEnabled(!busy);
    }
}

void MisollarGeneratsiyaQilishScreen::notify(const QString &text)
{
    showSnackBar(this, text, SnackKind::Info, kSnackMs);
}

// Checks the title and the store before taking the busy hold, so those exits have nothing to
// release. The hold then spans creation, downloads, the save dialog and the writing.
Task<> MisollarGeneratsiyaQilishScreen::generate()
{
    const QString title = m_name->text().trimmed();
    if (title.isEmpty()) {
        notify(QStringLiteral("To'plam nomini kiriting"));
        co_return;
    }
    auto *auth = bound<TeacherAuthState>();
    if (!auth)
        co_return;
    // The back arrow may leave meanwhile: the run then stops at its next look at the screen.
    BusyHold hold = holdBusy(WhileBusy::MayLeave);
    if (!hold)
        co_return;
    // Both pointers become null if their object is destroyed during an await. The members of this
    // screen may be used after an await only once isStillShown(self) has passed.
    QPointer<MisollarGeneratsiyaQilishScreen> self(this);
    QPointer<ApiService> api(&auth->api);
    // The set carries the values of the press; the downloads read theirs as they go.
    const ArifServerForm form = m_settings.formula.serverForm();
    std::optional<QString> failure;
    QString id;
    QString setTitle;
    try {
        // Named: this compiler destroys temporaries of a co_await expression twice.
        json::Json units = form.formulaUnits.toJson();
        json::Json xona = intArray(form.xona);
        Task<json::Json> request = api->createArifmetikaSet(
            title, std::move(units), form.operationType, std::move(xona), form.qator, m_settings.chainCount,
            1.0, true, form.numberPattern, form.difficulty, m_settings.pdfColumns, m_settings.pdfFontSize);
        // From here on the edits made on the page no longer affect the set being created; they
        // reach only the choices that downloadPdf reads for itself.
        const json::Json reply = co_await request;
        if (!isStillShown(self))
            co_return;
        // Both reads stay inside the try, so an exception from either is reported in the same way
        // as a failed request.
        id = json::requiredText(reply, "id");
        setTitle = json::requiredText(reply, "title");
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Needed in addition to the check inside the try: an exception thrown by the await skips that
    // one and arrives here with the screen possibly gone.
    if (!isStillShown(self))
        co_return;
    if (failure)
        notify(QStringLiteral("Xatolik: ") + *failure);
    else {
        // The files are named after the title in the reply, not the text in the field, which may
        // have been edited since. downloadPdf turns its own failures into messages, so control
        // normally comes back here and the hold is released.
        Task<> downloading = downloadPdf(api, id, setTitle);
        co_await downloading;
    }
    if (!isStillShown(self))
        co_return;
    hold.release();
}

// The parameters are taken by value because a coroutine goes on after its first suspension; its
// copies live in its own frame and do not depend on the caller's variables.
Task<> MisollarGeneratsiyaQilishScreen::downloadPdf(QPointer<ApiService> api, QString id, QString title)
{
    QPointer<MisollarGeneratsiyaQilishScreen> self(this);
    const QString stem = fileStem(title);
    std::optional<QString> failure;
    try {
        QList<NamedPdf> files;
        QString suffix;
        if (!api)
            co_return;
        // The choice between one joint file and separate files is made here, before the first
        // download. Switching to the joint form while the exercises are being fetched no longer
        // changes this run.
        if (m_settings.addAnswers && m_settings.combinedPdf) {
            Task<QByteArray> download =
                api->downloadArifmetikaSetPdf(id, true, m_settings.showNumbersInAnswerSheet, true);
            QByteArray both = co_await download;
            if (!isStillShown(self) || !api)
                co_return;
            files.append({std::move(both), stem + QStringLiteral(".pdf")});
        } else {
            Task<QByteArray> download = api->downloadArifmetikaSetPdf(id);
            QByteArray exercises = co_await download;
            // The service is tested again along with the screen, because the answers request below
            // calls it once more.
            if (!isStillShown(self) || !api)
                co_return;
            files.append({std::move(exercises), stem + QStringLiteral(".pdf")});
            // Asked again now: the teacher may have turned the answers off meanwhile.
            if (m_settings.addAnswers) {
                Task<QByteArray> download =
                    api->downloadArifmetikaSetPdf(id, true, m_settings.showNumbersInAnswerSheet, false);
                QByteArray answers = co_await download;
                if (!isStillShown(self))
                    co_return;
                files.append({std::move(answers), stem + kAnswersSuffix});
                // Set only once the answers file is in the list, so the final message never
                // mentions a file that was not downloaded.
                suffix = kAnswersNote;
            }
        }
        // Nothing is written until all the downloads are in. If the answers request fails, the
        // exercises already fetched are not saved either.
        Task<> saving = saveOrShare(std::move(files), suffix);
        co_await saving;
    } catch (const ExportError &) {
        failure = kLockedText;
    } catch (...) {
        failure = QStringLiteral("PDF xatolik: ") + errorText(std::current_exception());
    }
    if (failure && isStillShown(self))
        notify(*failure);
}

// The first file goes to the path the teacher picks and the others are placed next to it. An
// exception from writing is not caught here but passes to downloadPdf, which reports it.
Task<> MisollarGeneratsiyaQilishScreen::saveOrShare(QList<NamedPdf> files, QString snackbarSuffix)
{
    if (files.isEmpty())
        co_return;
    QPointer<MisollarGeneratsiyaQilishScreen> self(this);
    const QPointer<QWidget> anchor(this);
    Task<std::optional<QString>> asking =
        pdfsave::askSavePath(anchor, QStringLiteral("PDF ni saqlash"), files.first().fileName);
    const std::optional<QString> chosen = co_await asking;
    // No chosen path means the dialog was dismissed: the run ends without a message and nothing is
    // written.
    if (!chosen || !isStillShown(self))
        co_return;
    // The ending is settled first, so that the device name test, the replace question and the
    // write all concern the same final path.
    const QString path = pdfsave::withPdfSuffix(*chosen);
    if (pdfsave::isReservedDeviceName(path)) {
        notify(pdfsave::kReservedNameText);
        co_return;
    }
    // The dialog asked about the name it returned, not about the one with the ending added.
    if (path != *chosen && pdfsave::exists(path)) {
        Task<bool> confirming = pdfsave::confirmReplace(this, fileNameOf(path));
        const bool replace = co_await confirming;
        // Refusing to replace the first file ends the whole save, as nothing has been written yet.
        // In the loop below a refusal skips just that one file.
        if (!replace || !isStillShown(self))
            co_return;
    }
    Task<QString> writing = pdfsave::writeSafely(files.first().bytes, path);
    const QString written = co_await writing;
    bool allWritten = true;
    // Starts at 1 because the first file is already written. If the teacher saved it as "abc.pdf",
    // the answers still go into that folder as "1-guruh - javoblar bilan.pdf", for a stem of
    // "1-guruh".
    for (qsizetype i = 1; i < files.size(); ++i) {
        if (!isStillShown(self))
            co_return;
        // Beside the first file, under its own name, whatever the teacher called the first.
        const QString target = pdfsave::besidePath(path, files[i].fileName);
        if (pdfsave::exists(target)) {
            Task<bool> confirming = pdfsave::confirmReplace(this, files[i].fileName);
            const bool replace = co_await confirming;
            if (!isStillShown(self))
                co_return;
            if (!replace) {
                // A skipped file drops the suffix from the closing message, which then names the
                // first file alone.
                allWritten = false;
                continue;
            }
        }
        Task<QString> next = pdfsave::writeSafely(files[i].bytes, target);
        co_await next;
    }
    // Reports the path or name that writeSafely returned for the first file, not the one asked
    // for, so the message follows what the write itself gave back.
    if (isStillShown(self))
        notify(QStringLiteral("Saqlandi: ") + written + (allWritten ? snackbarSuffix : QString()));
}
