/*
 * Builds a form for naming an exercise set and choosing its rules, then sends it to the backend
 * and opens the assign screen for the new set. The chosen values live behind pointers in the
 * caller's form, so the controls write straight to them, and they have to outlive the screen. The
 * name field is made once, while the part below it is thrown away and rebuilt from those values
 * whenever a rule changes or a submission begins or ends.
 */
#include "screens/courses/arifmetika_set_form.h"

#include "models/misollar_formula_state.h"
#include "screens/courses/arifmetika_assign_screen.h"
#include "screens/courses/misollar_shared.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/tenths.h"
#include "utils/text_controller.h"
#include "widgets/arith_controls.h"
#include "widgets/field_look.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kNameHeight = 48;

} // namespace

// The base class is constructed before m_form, so form.title is read before the form is moved
// from. The body must use m_form, never form.
ArifmetikaSetFormScreen::ArifmetikaSetFormScreen(Form form, QWidget *parent)
    : PremiumScaffold(form.title, parent), m_form(std::move(form))
{
    setObjectName(m_form.objectName);
    // The save reaches the backend through the nest's client.
    bindStore<ApiService>();
    body()->setSpacing(misollar::kRowGap);
    body()->addWidget(sectionLabel(m_form.nameCaption));
    // Sits outside m_rules, so the typed name survives each rebuild.
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(m_form.nameHint);
    m_name->setAccessibleName(m_form.nameCaption);
    m_name->setMinimumHeight(kNameHeight);
    applyFieldLook(m_name);
    body()->addWidget(m_name);
    body()->addSpacing(misollar::kSectionGap);
    rebuild();
}

QWidget *ArifmetikaSetFormScreen::part(const QString &objectName) const
{
    return cardPart(objectName);
}

// Changes that alter which controls are shown or enabled come through here, so that the new value
// is followed by a rebuild.
void ArifmetikaSetFormScreen::change(const std::function<void()> &apply)
{
    rebuildKeepingFocus(
        apply, [this] { rebuild(); }, m_rules);
}

void ArifmetikaSetFormScreen::rebuild()
{
    // The old column holds the control whose click handler may be running right now, so it goes to
    // retire() and is not deleted on the spot.
    if (m_rules)
        retire(m_rules);
    m_rules = new QWidget;
    auto *column = new QVBoxLayout(m_rules);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(misollar::kRowGap);
    body()->addWidget(m_rules);
    MisollarFormulaState &formula = *m_form.formula;
    QPointer<ArifmetikaSetFormScreen> self(this);

    for (QWidget *widget : buildFormulaBlock(formula, [self](std::function<void()> apply) {
             if (self)
                 self->change(apply);
         }))
        column->addWidget(widget);
    column->addSpacing(misollar::kSectionGap);

    auto *steppers = new QWidget;
    auto *line = new QHBoxLayout(steppers);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(misollar::kChipGap);
    if (!formula.isMultiplyDivide()) {
        // At a limit the stepper gets an empty function for that direction. The handlers need no
        // range check of their own, because each step rebuilds the row and decides this again.
        const int rows = formula.qator;
        StepperRow *qator =
            stepperRow(rows > kMinRows
                           ? std::function<void()>([this] { change([this] { m_form.formula->qator -= 1; }); })
                           : std::function<void()>(),
                       rows < kMaxRows
                           ? std::function<void()>([this] { change([this] { m_form.formula->qator += 1; }); })
                           : std::function<void()>(),
                       QString::number(rows) + QStringLiteral(" qatorli"));
        qator->setObjectName(QStringLiteral("qatorStepper"));
        line->addWidget(misollar::labelled(QStringLiteral("Qator"), qator), 1);
    }
    const double speed = *m_form.tezlik;
    // The 1e-9 margin keeps rounding noise in a double from leaving a step open at the limit: 0.1
    // + 0.2 exceeds 0.3 by about 5.6e-17, which counts here as equal.
    StepperRow *tezlik = stepperRow(
        speed > kMinTezlik + 1e-9 ? std::function<void()>([this] {
            change([this] { *m_form.tezlik = std::max(kMinTezlik, tenths(*m_form.tezlik - kTezlikStep)); });
        })
                                  : std::function<void()>(),
        speed < kMaxTezlik - 1e-9 ? std::function<void()>([this] {
            change([this] { *m_form.tezlik = std::min(kMaxTezlik, tenths(*m_form.tezlik + kTezlikStep)); });
        })
                                  : std::function<void()>(),
        QString::number(speed, 'f', 1) + QStringLiteral(" soniya"));
    tezlik->setObjectName(QStringLiteral("tezlikStepper"));
    line->addWidget(misollar::labelled(QStringLiteral("Tezlik"), tezlik), 1);
    column->addWidget(steppers);
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(sectionLabel(QStringLiteral("Misollar soni")));
    // Created once and owned by the screen, so later rebuilds reuse its text. The count is written
    // without change(), which spares the field a rebuild while the user types.
    if (!m_chainCountCtrl)
        m_chainCountCtrl = new TextController(QString::number(*m_form.chainCount), this);
    CountInputRow *count = countInputRow(
        m_chainCountCtrl, 1,
        [self](int value) {
            if (self)
                *self->m_form.chainCount = value;
        },
        QStringLiteral("ta misol"), *m_form.chainCount);
    count->setObjectName(QStringLiteral("chainCountRow"));
    column->addWidget(count);
    column->addSpacing(misollar::kSectionGap);

    // A null pointer means the form offers no such choice; submit() then sends true.
    if (m_form.showAnswerAtEnd) {
        column->addWidget(sectionLabel(QStringLiteral("Javoblarni ko'rsatish")));
        const bool atEnd = *m_form.showAnswerAtEnd;
        column->addWidget(misollar::answersSwitch(
            atEnd, [this](bool on) { change([this, on] { *m_form.showAnswerAtEnd = on; }); }));
        column->addSpacing(misollar::kSectionGap);
    }

    auto *button = new GradientButton;
    button->setText(m_form.buttonLabel);
    button->setFill(AppAccent::violet);
    button->setBusy(m_submitting);
    auto *main = new HoverScale(button);
    main->setObjectName(QStringLiteral("submitButton"));
    main->setAccessibleName(m_form.buttonLabel);
    main->setTapEnabled(!m_submitting);
    main->onTap = [this] { (void)submit(); };
    column->addWidget(main);
    m_rules->show();
}

// Runs from the tap to the reply. A missing client, a submission under way, an empty name or a
// refused busy hold each end it before anything is sent.
Task<> ArifmetikaSetFormScreen::submit()
{
    QPointer<ArifmetikaSetFormScreen> self(this);
    ApiService *api = bound<ApiService>();
    if (!api || m_submitting)
        co_return;
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        showSnackBar(this, m_form.emptyName, SnackKind::Info, kSnackMs);
        co_return;
    }
    BusyHold hold = holdBusy();
    if (!hold)
        co_return;
    m_submitting = true;
    // Redraws the button from m_submitting, now busy and untappable.
    rebuild();
    const ArifServerForm form = m_form.formula->serverForm();
    const bool showAnswerAtEnd = m_form.showAnswerAtEnd ? *m_form.showAnswerAtEnd : true;
    json::Json xona = json::Json::array();
    for (int digits : form.xona)
        xona.push_back(digits);
    // The outcome leaves the try block in one of these two: a reply that can't be read throws
    // before set is assigned, and so ends up as a failure too.
    std::optional<std::pair<QString, QString>> set;
    std::optional<QString> failure;
    try {
        const json::Json reply = co_await api->createArifmetikaSet(
            name, form.formulaUnits.toJson(), form.operationType, std::move(xona), form.qator,
            *m_form.chainCount, *m_form.tezlik, showAnswerAtEnd, form.numberPattern, form.difficulty);
        set = std::make_pair(json::textFormOf(reply, "id"), json::textFormOf(reply, "title"));
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // The screen may have gone during the await, so no member is touched between the reply and
    // this check.
    if (!isStillShown(self))
        co_return;
    if (failure)
        showSnackBar(this, QStringLiteral("Xatolik: ") + *failure, SnackKind::Info, kSnackMs);
    // The hold and the flag are cleared before the rebuild so that the new button can be tapped
    // again. After a failure the form keeps its values for another try.
    hold.release();
    m_submitting = false;
    rebuild();
    if (set) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new ArifmetikaAssignScreen(set->first, set->second, m_form.isOlympiad));
    }
}
