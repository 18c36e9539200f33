/*
 * Builds the settings page of one workbook topic as a column of controls that write straight into
 * a topic object shared with whoever opened the screen. Edits that alter labels, limits or which
 * controls appear go through change(), which applies them and builds the whole body again. The
 * exercise count is the exception: its field stores the value and refreshes only the sample table,
 * so typing is not interrupted. rebuild() reads the values from the topic each time, and the one
 * thing carried over between builds is the text controller of the count field.
 */
#include "screens/books/kitob_mavzu_sozlash_screen.h"

#include "screens/courses/misollar_shared.h"
#include "screens/courses/pdf_table_preview.h"
#include "theme/app_theme.h"
#include "utils/text_controller.h"
#include "widgets/arith_controls.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The sample table of a topic as the book prints it; always medium exercises, whatever the topic
// asks of the book.
PdfTableSettings tableSettings(const KitobMavzuSettings &topic)
{
    // The form is taken once, so the operation, pattern, xona and qator shown in the sample come
    // from the same state of the formula.
    const ArifServerForm form = topic.formula.serverForm();
    PdfTableSettings settings;
    settings.formulaUnits = topic.formula.formulaUnitsSnapshot();
    settings.operationType = form.operationType;
    settings.numberPattern = form.numberPattern;
    settings.xona = form.xona;
    settings.qator = form.qator;
    settings.pdfColumns = topic.pdfColumns;
    settings.pdfFontSize = topic.pdfFontSize;
    settings.count = topic.chainCount;
    settings.difficulty = QStringLiteral("medium");
    return settings;
}

// An empty function stands for a step that is not available. With 20 rows, rows < kMaxRows is
// false and the plus side of the stepper receives an empty function instead of an action.
std::function<void()> when(bool enabled, std::function<void()> action)
{
    return enabled ? std::move(action) : std::function<void()>();
}

} // namespace

// The number is the one shown to the user, counted from 1, so 3 gives "3-mavzu sozlamalari". The
// topic must not be null, because rebuild() dereferences it right here in the constructor.
// Ownership is shared, so edits are visible to the opener at once.
KitobMavzuSozlashScreen::KitobMavzuSozlashScreen(std::shared_ptr<KitobMavzuSettings> topic, int number,
                                                 QWidget *parent)
    : PremiumScaffold(QString::number(number) + QStringLiteral("-mavzu sozlamalari"), parent),
      m_topic(std::move(topic))
{
    setObjectName(QStringLiteral("KitobMavzuSozlashScreen"));
    rebuild();
}

// Looks the widget up at the moment of the call. The count field relies on this: every rebuild
// creates a new preview, so a pointer captured earlier could refer to one that is gone.
QWidget *KitobMavzuSozlashScreen::part(const QString &objectName) const
{
    return cardPart(objectName);
}

// The edit and the rebuild travel together because labels, limits and the choice of controls are
// worked out only in rebuild(). An edit made without it would leave the old text and the old
// stepper limits on the page.
void KitobMavzuSozlashScreen::change(const std::function<void()> &apply)
{
    rebuildKeepingFocus(apply, [this] { rebuild(); });
}

void KitobMavzuSozlashScreen::save()
{
    // The mark is set before the pop, since the screen that opened this one reads it when it
    // redraws its rows after the close.
    m_topic->configured = true;
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this);
}

void KitobMavzuSozlashScreen::rebuild()
{
    // Starts from an empty body, so the code below may add widgets without checking for earlier
    // ones. The count controller is a child of the screen and not of the body, which lets it
    // outlive this step.
    clearBody();
    QVBoxLayout *column = body();
    column->setSpacing(misollar::kRowGap);
    KitobMavzuSettings &topic = *m_topic;
    MisollarFormulaState &formula = topic.formula;
    QPointer<KitobMavzuSozlashScreen> self(this);

    for (QWidget *widget : buildFormulaBlock(formula, [self](std::function<void()> apply) {
             if (self)
                 self->change(apply);
         }))
        column->addWidget(widget);
    column->addSpacing(misollar::kSectionGap);

    // Multiply and divide show no row stepper. Nothing here resets formula.qator, so the number is
    // merely out of sight.
    if (!formula.isMultiplyDivide()) {
        column->addWidget(sectionLabel(QStringLiteral("Qator")));
        // The limits are decided for the value at build time. At 3 rows the minus side has no
        // action; one plus makes it 4, and the rebuild that follows gives both sides an action.
        const int rows = formula.qator;
        StepperRow *qator =
            stepperRow(when(rows > kMinRows, [this] { change([this] { m_topic->formula.qator -= 1; }); }),
                       when(rows < kMaxRows, [this] { change([this] { m_topic->formula.qator += 1; }); }),
                       QString::number(rows) + QStringLiteral(" qatorli"));
        qator->setObjectName(QStringLiteral("qatorStepper"));
        column->addWidget(qator);
        column->addSpacing(misollar::kSectionGap);
    }

    column->addWidget(sectionLabel(QStringLiteral("Mavzudagi misollar soni")));
    // Created on the first build only and reused afterwards, so the text in the field is kept
    // while the page around it is rebuilt.
    if (!m_chainCountCtrl)
        m_chainCountCtrl = new TextController(QString::number(topic.chainCount), this);
    CountInputRow *count = countInputRow(
        m_chainCountCtrl, 1,
        [self](int value) {
            if (!self)
                return;
            // Stores the count without change(), so no rebuild happens. If no preview is found,
            // the cast gives null and only the stored value changes.
            self->m_topic->chainCount = value;
            // The table below follows the count without taking the field away from the typist.
            if (auto *preview = qobject_cast<PdfTablePreview *>(self->part(QStringLiteral("tablePreview"))))
                preview->setSettings(tableSettings(*self->m_topic));
        },
        QStringLiteral("ta misol"), topic.chainCount);
    count->setObjectName(QStringLiteral("chainCountRow"));
    column->addWidget(count);
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(sectionLabel(QStringLiteral("Javoblarni qo'shish")));
    column->addWidget(
        misollar::switchRow(
            QStringLiteral("addAnswersToggle"), QStringLiteral("addAnswersToggle"),
            topic.addAnswers ? QStringLiteral("Bu mavzu uchun ham javoblar qo'shiladi")
                             : QStringLiteral("Faqat javobsiz misollar"),
            topic.addAnswers
                ? QStringLiteral("Kitob oxiridagi \"Javoblar\" bo'limida shu mavzuning javoblari ham chiqadi")
                : QStringLiteral("Kitob oxiridagi \"Javoblar\" bo'limida bu mavzu ko'rsatilmaydi"),
            topic.addAnswers, [this](bool on) { change([this, on] { m_topic->addAnswers = on; }); })
            .row);
    // The second switch makes sense only while the topic's answers are printed. Its flag keeps its
    // value while the switch is absent, so turning the answers on again brings back the earlier
    // choice.
    if (topic.addAnswers) {
        column->addWidget(
            misollar::switchRow(
                QStringLiteral("showNumbersToggle"), QStringLiteral("showNumbersToggle"),
                QStringLiteral("Javob bo'limida misollari ham ko'rinsin"),
                topic.showNumbersInAnswerSheet
                    ? QStringLiteral("Javob bo'limida sonlar ham, javob ham ko'rinadi")
                    : QStringLiteral("Javob bo'limida faqat yakuniy javob ko'rinadi (sonlar yashiriladi)"),
                topic.showNumbersInAnswerSheet,
                [this](bool on) { change([this, on] { m_topic->showNumbersInAnswerSheet = on; }); })
                .row);
    }
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(sectionLabel(QStringLiteral("PDF varag'i")));
    {
        const int columns = topic.pdfColumns;
        StepperRow *columnsRow =
            stepperRow(when(columns > kMinColumns, [this] { change([this] { m_topic->pdfColumns -= 1; }); }),
                       when(columns < kMaxColumns,
                            [this] {
                                change([this] {
                                    KitobMavzuSettings &t = *m_topic;
                                    t.pdfColumns += 1;
                                    // The count is raised so that it never falls behind the
                                    // columns on this step: with 8 columns and 8 exercises, plus
                                    // gives 9 columns and 9 exercises. The controller has to be
                                    // set by hand because rebuild() reuses it and does not write
                                    // the new count into it. Reducing the columns leaves the count
                                    // as it is.
                                    if (t.chainCount < t.pdfColumns) {
                                        t.chainCount = t.pdfColumns;
                                        m_chainCountCtrl->setText(QString::number(t.chainCount));
                                    }
                                });
                            }),
                       QString::number(columns) + QStringLiteral(" ta"));
        columnsRow->setObjectName(QStringLiteral("columnsStepper"));
        const int size = topic.pdfFontSize;
        StepperRow *fontRow =
            stepperRow(when(size > kMinFont, [this] { change([this] { m_topic->pdfFontSize -= 1; }); }),
                       when(size < kMaxFont, [this] { change([this] { m_topic->pdfFontSize += 1; }); }),
                       QString::number(size) + QStringLiteral(" pt"));
        fontRow->setObjectName(QStringLiteral("fontStepper"));
        auto *pair = new QWidget;
        auto *line = new QHBoxLayout(pair);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(misollar::kChipGap);
        // Both halves have stretch 1, so the two steppers share the width equally.
        line->addWidget(misollar::labelled(QStringLiteral("Ustunlar soni"), columnsRow), 1);
        line->addWidget(misollar::labelled(QStringLiteral("Shrift o'lchami"), fontRow), 1);
        column->addWidget(pair);
    }
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(hintLabel(QStringLiteral("PDF'da misollar shu jadval ko'rinishida chiqadi:")));
    // Uses the same tableSettings() as the live update in the count field, so a rebuilt table and
    // a refreshed one show the same thing for the same topic.
    auto *preview = new PdfTablePreview(tableSettings(topic));
    preview->setObjectName(QStringLiteral("tablePreview"));
    column->addWidget(preview);
    column->addSpacing(misollar::kSectionGap);

    auto *button = new GradientButton;
    button->setText(QStringLiteral("Saqlash"));
    button->setFill(AppAccent::violet);
    auto *saveButton = new HoverScale(button);
    saveButton->setObjectName(QStringLiteral("saveTopic"));
    saveButton->setAccessibleName(QStringLiteral("Saqlash"));
    saveButton->onTap = [self] {
        if (self)
            self->save();
    };
    column->addWidget(saveButton);
}
