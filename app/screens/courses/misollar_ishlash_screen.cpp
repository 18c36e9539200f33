/*
 * Builds a settings page whose controls write straight into the shared practice settings, and
 * rebuilds its body from them after each edit made through change(). m_formula is a reference into
 * those same settings, so the formula block, the steppers, the preview and handOver() read one
 * state. A size step also flashes a timed layer over the modal host, filled with panes of freshly
 * generated numbers. That layer is not part of the page body, so removePreview() has to take it
 * away on timeout, on leaving and on destruction. start() copies the state into a PracticeSettings
 * and pushes the practice screen.
 */
#include "screens/courses/misollar_ishlash_screen.h"

#include "models/misollar_generator.h"
#include "screens/courses/misollar_shared.h"
#include "state/misollar_settings.h"
#include "theme/app_theme.h"
#include "utils/tenths.h"
#include "utils/text_controller.h"
#include "widgets/arith_controls.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <random>

namespace {

const QString kSizeCaption =
    QStringLiteral("+ yoki − bosilganda son butun ekranda haqiqiy o'lchamda bir lahzaga chiqadi");

// The first string is the id that is stored in outputType, compared in previewPane() and appended
// to the chip's object name; the second is only the label. A changed id no longer matches a stored
// setting, while a label can change freely.
const std::vector<std::pair<QString, QString>> &misollarIshlashOutputTypes()
{
    static const std::vector<std::pair<QString, QString>> types{
        {QStringLiteral("single_number"), QStringLiteral("Yakka raqamlar")},
        {QStringLiteral("single_example"), QStringLiteral("Yakka misollar")},
        {QStringLiteral("moving_number"), QStringLiteral("Harakatdagi raqamlar")}};
    return types;
}

// Stretch 1 on each part shares the width evenly between them. The holder is created without a
// parent, so the caller has to put it into a layout, which then takes it over.
QWidget *row(const QList<QWidget *> &parts, int spacing = misollar::kChipGap)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *part : parts)
        layout->addWidget(part, 1);
    return holder;
}

// The full-window layer of the size preview: the page background, a free band at the top and the
// panes below; pointer input passes through to the page.
class PreviewLayer : public QWidget {
public:
    explicit PreviewLayer(QWidget *host) : QWidget(host)
    {
        setObjectName(QStringLiteral("sizePreview"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child widget gets no event when its parent is resized, so the layer watches the host
        // and copies its size in eventFilter().
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
    // Takes ownership of the content by reparenting it, then places it under the top band: in a
    // layer 800 high with a band of 56, the content starts at y 56 and is 744 high. No layout is
    // involved, so eventFilter() has to repeat this placement.
    void hold(QWidget *content)
    {
        content->setParent(this);
        content->setGeometry(rect().adjusted(0, MisollarIshlashScreen::kPreviewTopBand, 0, 0));
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_content = content;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), appColors(this).background);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            // The content is held through a QPointer, so a resize that arrives before hold() or
            // after the content is deleted moves only the layer.
            if (m_content)
                m_content->setGeometry(rect().adjusted(0, MisollarIshlashScreen::kPreviewTopBand, 0, 0));
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_content;
};

} // namespace

const QString MisollarIshlashScreen::kTitle = QStringLiteral("Misollar ishlash");

// Edits made through m_formula need no copying back, but the shared settings object has to outlive
// the screen.
MisollarIshlashScreen::MisollarIshlashScreen(QWidget *parent)
    : PremiumScaffold(kTitle, parent), m_formula(ishlashSettings().formula)
{
    setObjectName(QStringLiteral("MisollarIshlashScreen"));
    rebuild();
}

// The layer is parented to the modal host, not to this screen, and its timed callback does nothing
// once the screen is gone. Without this call a preview open at that moment would stay on display.
MisollarIshlashScreen::~MisollarIshlashScreen()
{
    removePreview();
}

// Being hidden is not enough to drop the preview: while the navigator still holds the screen, the
// layer is left to its timeout.
void MisollarIshlashScreen::hideEvent(QHideEvent *event)
{
    PremiumScaffold::hideEvent(event);
    // Leaving the screen takes the preview with it; the pending removal then finds nothing.
    if (!Navigator::holds(this))
        removePreview();
}

QWidget *MisollarIshlashScreen::part(const QString &objectName) const
{
    return cardPart(objectName);
}

// Edits that alter what the page shows go through here, because limits, captions and the selected
// chips are computed only in rebuild(). The edit and the rebuild are handed over as two steps so
// that focus can be kept while the widgets are replaced.
void MisollarIshlashScreen::change(const std::function<void()> &apply)
{
    rebuildKeepingFocus(apply, [this] { rebuild(); });
}

// The controls are created anew on each call, so a pointer to one must not be kept across it;
// part() finds the current one by name. Only the text controller of the count is carried from one
// rebuild to the next.
void MisollarIshlashScreen::rebuild()
{
    clearBody();
    QVBoxLayout *column = body();
    column->setSpacing(misollar::kRowGap);
    MisollarIshlashSettings &settings = ishlashSettings();
    // The formula block keeps its callback for later, so the callback reaches the screen through a
    // QPointer and does nothing after the screen is deleted.
    QPointer<MisollarIshlashScreen> self(this);

    for (QWidget *widget : buildFormulaBlock(m_formula, [self](std::function<void()> apply) {
             if (self)
                 self->change(apply);
         }))
        column->addWidget(widget);
    column->addSpacing(misollar::kSectionGap);

    QList<QWidget *> steppers;
    // Multiplication and division work on two operands, so the row stepper is left out and the
    // speed stepper has the line to itself; handOver() then sets the row count.
    if (!m_formula.isMultiplyDivide()) {
        const int rows = m_formula.qator;
        // At a limit the matching action is an empty function: no minus at 3 rows, no plus at 20.
        // The limit is checked when the page is built, which stays correct because each step
        // rebuilds the page.
        StepperRow *qator = stepperRow(
            rows > kMinRows ? std::function<void()>([this] { change([this] { m_formula.qator -= 1; }); })
                            : std::function<void()>(),
            rows < kMaxRows ? std::function<void()>([this] { change([this] { m_formula.qator += 1; }); })
                            : std::function<void()>(),
            QString::number(rows) + QStringLiteral(" qatorli"));
        qator->setObjectName(QStringLiteral("qatorStepper"));
        auto *part = new QWidget;
        auto *partColumn = new QVBoxLayout(part);
        partColumn->setContentsMargins(0, 0, 0, 0);
        partColumn->addWidget(subLabel(QStringLiteral("Qator")));
        partColumn->addWidget(qator);
        steppers << part;
    }
    {
        const double speed = settings.tezlik;
        StepperRow *tezlik = stepperRow(
            speed > kMinTezlik ? std::function<void()>([this] {
                // Binary steps of 0.1 drift. A stored 0.10000000000000003 would still compare
                // above the minimum of 0.1 and permit a step to zero, which is why the result
                // passes through tenths() before it is stored.
                change([] { ishlashSettings().tezlik = tenths(ishlashSettings().tezlik - kTezlikStep); });
            })
                               : std::function<void()>(),
            speed < kMaxTezlik ? std::function<void()>([this] {
                change([] { ishlashSettings().tezlik = tenths(ishlashSettings().tezlik + kTezlikStep); });
            })
                               : std::function<void()>(),
            QString::number(speed, 'f', 1) + QStringLiteral(" soniya"));
        tezlik->setObjectName(QStringLiteral("tezlikStepper"));
        auto *part = new QWidget;
        auto *partColumn = new QVBoxLayout(part);
        partColumn->setContentsMargins(0, 0, 0, 0);
        partColumn->addWidget(subLabel(QStringLiteral("Tezlik")));
        partColumn->addWidget(tezlik);
        steppers << part;
    }
    column->addWidget(row(steppers));
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(sectionLabel(QStringLiteral("Misollar soni")));
    // Created once with the screen as its parent and reused by later rebuilds, so the typed text
    // outlives the row around it.
    if (!m_chainCountCtrl)
        m_chainCountCtrl = new TextController(QString::number(settings.chainCount), this);
    // The callback writes the setting directly instead of using change(), so typing a count does
    // not rebuild the page and replace the field in the middle of the input.
    CountInputRow *count = countInputRow(
        m_chainCountCtrl, 1, [](int value) { ishlashSettings().chainCount = value; },
        QStringLiteral("ta misol"), settings.chainCount);
    count->setObjectName(QStringLiteral("chainCountRow"));
    column->addWidget(count);
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(sectionLabel(QStringLiteral("Chiqish turi")));
    column->addWidget(hintLabel(QStringLiteral("Misollar qanday ko'rinishda ko'rsatilsin?")));
    QList<QWidget *> modes;
    for (const auto &[value, label] : misollarIshlashOutputTypes()) {
        // A structured binding cannot be captured by its plain name before C++20, hence the
        // explicit copy. The inner lambda copies the id again, so the edit does not depend on the
        // chip that started it.
        HoverScale *chip = choiceChip(label, settings.outputType == value, [this, value = value] {
            change([value] { ishlashSettings().outputType = value; });
        });
        chip->setObjectName(QStringLiteral("output_") + value);
        modes << chip;
    }
    column->addWidget(row(modes));
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(sectionLabel(QStringLiteral("Oyna soni")));
    column->addWidget(hintLabel(QStringLiteral("Nechta o'quvchi bir vaqtda shu qurilmada mashq qiladi?")));
    QList<QWidget *> windows;
    // The range 1 to 4 is repeated by the clamp in buildPreviewSplit(); the two have to change
    // together.
    for (int count = 1; count <= 4; ++count) {
        HoverScale *chip = choiceChip(QString::number(count), settings.windowCount == count, [this, count] {
            change([count] { ishlashSettings().windowCount = count; });
        });
        chip->setObjectName(QStringLiteral("windows_") + QString::number(count));
        chip->setAccessibleName(QString::number(count) + QStringLiteral(" ta oyna"));
        windows << chip;
    }
    column->addWidget(row(windows));
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(sectionLabel(QStringLiteral("Son o'lchami")));
    const double size = settings.numberFontSize;
    // The size is stored before flashPreview() runs, because the panes read it from the settings.
    // The clamp covers sizes off the 30-step grid: 880 plus 30 gives 910, which is stored as 900.
    const auto resize = [this](double step) {
        change([step] {
            MisollarIshlashSettings &now = ishlashSettings();
            now.numberFontSize = std::clamp(now.numberFontSize + step, kMinSize, kMaxSize);
        });
        flashPreview();
    };
    StepperRow *sizeRow = stepperRow(
        size > kMinSize ? std::function<void()>([resize] { resize(-kSizeStep); }) : std::function<void()>(),
        size < kMaxSize ? std::function<void()>([resize] { resize(kSizeStep); }) : std::function<void()>(),
        QString::number(std::lround(size)) + QStringLiteral(" px"));
    sizeRow->setObjectName(QStringLiteral("sizeStepper"));
    column->addWidget(sizeRow);
    column->addWidget(hintLabel(kSizeCaption));
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(sectionLabel(QStringLiteral("Javoblarni ko'rsatish")));
    {
        const bool atEnd = settings.showAnswerAtEnd;
        column->addWidget(misollar::answersSwitch(
            atEnd, [this](bool on) { change([on] { ishlashSettings().showAnswerAtEnd = on; }); }));
    }
    column->addSpacing(misollar::kSectionGap);

    auto *button = new GradientButton;
    button->setText(QStringLiteral("Boshlash"));
    button->setFill(AppAccent::violet);
    auto *start = new HoverScale(button);
    start->setObjectName(QStringLiteral("startButton"));
    start->setAccessibleName(QStringLiteral("Boshlash"));
    // The local variable start hides the method of the same name, so the call needs the explicit
    // this.
    start->onTap = [this] { this->start(); };
    column->addWidget(start);
}

PracticeSettings MisollarIshlashScreen::handOver() const
{
    const MisollarIshlashSettings &settings = ishlashSettings();
    PracticeSettings out;
    const bool multDiv = m_formula.isMultiplyDivide();
    // For multiplication and division the output type, rows, xona and formula units are replaced
    // in the copy only. The shared settings keep the user's choices, which apply again after a
    // return to addition.
    out.outputType = multDiv ? QStringLiteral("single_number") : settings.outputType;
    out.formulaUnits = multDiv ? FormulaUnitMap() : m_formula.formulaUnitsSnapshot();
    if (multDiv) {
        out.operationType = m_formula.operationType;
        out.numberPattern = m_formula.operationType == QLatin1String("multiplication")
                                ? m_formula.multiplicationPattern
                                : m_formula.divisionPattern;
        // previewPane() passes the same values, {1} and 2, to the generator; they have to stay
        // equal for the preview to match the practice.
        out.xona = {1};
        out.qator = 2;
    } else {
        out.operationType = m_formula.aralash ? QStringLiteral("mixed") : QStringLiteral("addition");
        out.xona = m_formula.xona;
        out.qator = m_formula.qator;
    }
    out.tezlik = settings.tezlik;
    out.numberFontSize = settings.numberFontSize;
    out.showAnswerAtEnd = settings.showAnswerAtEnd;
    out.windowCount = settings.windowCount;
    out.chainCount = settings.chainCount;
    out.difficulty = m_formula.difficulty;
    return out;
}

// With no navigator above the screen, nothing is created or opened.
void MisollarIshlashScreen::start()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new MisollarPracticeScreen(handOver()));
}

// The pointer is cleared first, so preview() is null at once and a second call does nothing.
// Deletion is deferred because this can run inside the callback of a wait owned by the layer, and
// deleting the layer there would destroy the wait while it is still emitting.
void MisollarIshlashScreen::removePreview()
{
    if (QWidget *shown = m_preview.data()) {
        m_preview = nullptr;
        shown->hide();
        shown->deleteLater();
    }
}

void MisollarIshlashScreen::flashPreview()
{
    removePreview();
    QWidget *host = ModalLayer::hostFor(this);
    auto *layer = new PreviewLayer(host);
    layer->hold(buildPreviewSplit());
    layer->show();
    layer->raise();
    m_preview = layer;
    QPointer<MisollarIshlashScreen> self(this);
    QPointer<QWidget> mine(layer);
    // The wait belongs to the layer and dies with it, but deleteLater() leaves a gap in which an
    // old wait could still fire, so the layer's identity is checked too. With taps at 0 and 500
    // ms, the first layer goes at 500 and the second at 1900.
    practice::after(layer, kPreviewMs, [self, mine] {
        if (self && mine && self->m_preview == mine)
            self->removePreview();
    });
}

QWidget *MisollarIshlashScreen::buildPreviewSplit() const
{
    auto *split = new PracticeSplit;
    QList<QWidget *> panes;
    const int count = std::clamp(ishlashSettings().windowCount, 1, 4);
    // Each pane asks the generator separately, so neighbouring panes can show different numbers.
    for (int i = 0; i < count; ++i) {
        QWidget *pane = previewPane();
        setThemeRole(pane, ThemeRole::Page);
        pane->setObjectName(QStringLiteral("previewPane_") + QString::number(i));
        panes << pane;
    }
    split->setPanes(panes);
    return split;
}

QWidget *MisollarIshlashScreen::previewPane() const
{
    const MisollarIshlashSettings &settings = ishlashSettings();
    const double size = settings.numberFontSize;
    auto *pane = new QWidget;
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    // A failure to generate becomes a message inside the pane, so the preview still appears and no
    // exception passes through the Qt event handler that asked for it.
    try {
        MisollarGenerator &generator = MisollarGenerator::shared();
        if (m_formula.isMultiplyDivide()) {
            const bool times = m_formula.operationType == QLatin1String("multiplication");
            const QList<int> operands = generator.generatePreviewNumbers(
                FormulaUnitMap(), m_formula.operationType, 2, {1}, m_formula.difficulty,
                times ? m_formula.multiplicationPattern : m_formula.divisionPattern);
            // Both operands are read by index below, so a shorter list takes the error path.
            if (operands.size() < 2)
                throw ArifStateError(arif::kUnexpected);
            auto *view = new PracticeNumberView(size);
            view->setText(practice::numberText(operands[0]) +
                          (times ? QStringLiteral(" × ") : QStringLiteral(" ÷ ")) +
                          practice::numberText(operands[1]));
            column->addWidget(view);
            return pane;
        }
        const QList<int> numbers = generator.generatePreviewNumbers(
            m_formula.formulaUnitsSnapshot(),
            m_formula.aralash ? QStringLiteral("mixed") : QStringLiteral("addition"), m_formula.qator,
            m_formula.xona, m_formula.difficulty);
        if (numbers.isEmpty())
            throw ArifStateError(arif::kUnexpected);
        // Only this type shows the whole list. The others, moving numbers included, fall through
        // to one number at full size.
        if (settings.outputType == QLatin1String("single_example")) {
            auto *scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            setThemeRole(scroll, ThemeRole::Transparent);
            setThemeRole(scroll->viewport(), ThemeRole::Transparent);
            auto *list = new QWidget;
            setThemeRole(list, ThemeRole::Transparent);
            auto *lines = new QVBoxLayout(list);
            lines->setContentsMargins(24, 12, 24, 12);
            for (int number : numbers) {
                // Lines use 45 percent of the chosen size, so that several fit: 300 becomes 135.
                QLabel *line = makeLabel(practice::numberText(number), size * kPreviewColumnShare, 700,
                                         TextTone::Primary);
                line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                lines->addWidget(line);
            }
            // Spare height goes below the last line, which keeps a short column at the top.
            lines->addStretch(1);
            scroll->setWidget(list);
            column->addWidget(scroll);
            return pane;
        }
        std::mt19937 pick(std::random_device{}());
        // Both bounds of the distribution are inclusive, hence size minus one; the empty check
        // above keeps the range valid.
        const int at = std::uniform_int_distribution<int>(0, int(numbers.size()) - 1)(pick);
        auto *view = new PracticeNumberView(size);
        view->setText(practice::numberText(numbers[at]));
        column->addWidget(view);
    } catch (const std::exception &error) {
        // A null what() gives an empty message, and the application's own errors supply text()
        // instead. The first "Bad state: " is then cut out, so "Bad state: x" is shown as "x".
        QString text = error.what() ? QString::fromUtf8(error.what()) : QString();
        if (const auto *own = dynamic_cast<const AppError *>(&error))
            text = own->text();
        static const QString kBadState = QStringLiteral("Bad state: ");
        if (const qsizetype at = text.indexOf(kBadState); at >= 0)
            text.remove(at, kBadState.size());
        QLabel *message = makeLabel(text, kPreviewErrorSize, 600, TextTone::Primary);
        message->setObjectName(QStringLiteral("previewError"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        column->addWidget(message);
    }
    return pane;
}
