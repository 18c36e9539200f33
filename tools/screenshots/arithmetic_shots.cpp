// The arithmetic settings parts: the formula block with mixed steps, additions only and
// multiplication, the count and stepper rows, the difficulty slider, the swipe toggle and the
// printed table's preview, each in the premium page frame.
#include "shots.h"

#include "shell/shell_support.h"

#include "models/misollar_generator.h"
#include "screens/courses/misollar_shared.h"
#include "screens/courses/pdf_table_preview.h"
#include "theme/animation.h"
#include "utils/text_controller.h"
#include "widgets/arith_controls.h"
#include "widgets/premium_scaffold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A premium page in a window of the look's width, tall enough for its card.
struct Frame {
    Frame(const ShotVariant &look, int height)
    {
        theme = new ThemeScope(&window);
        theme->setTheme(look.dark ? AppTheme::darkTheme() : AppTheme::lightTheme(), false);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new PremiumScaffold(QStringLiteral("Misollar ishlash"));
        layout->addWidget(page);
        window.resize(look.size.width(), std::max(look.size.height(), height));
    }
    QWidget window;
    ThemeScope *theme = nullptr;
    PremiumScaffold *page = nullptr;
};

QWidget *side(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return row;
}

int renderArithmetic(const ShotVariant &look)
{
    if (look.language != QLatin1String("uz"))
        return 0;
    setAnimationsEnabled(false);
    int failures = 0;

    MisollarFormulaState mixed;
    mixed.formulaUnits[QStringLiteral("katta_minus")] = {2, 5, 9};
    mixed.xona = {1, 2};
    MisollarFormulaState additions;
    additions.selectFaqatQoshish();
    additions.formulaUnits[QStringLiteral("mix_plus")] = {6, 7, 8, 9};
    MisollarFormulaState single;
    single.difficulty = QStringLiteral("hard");
    MisollarFormulaState times;
    times.operationType = QStringLiteral("multiplication");
    const std::vector<std::pair<const char *, MisollarFormulaState *>> blocks{
        {"arith_block_mixed", &mixed},
        {"arith_block_additions", &additions},
        {"arith_block_single", &single},
        {"arith_block_multiplication", &times}};
    for (const auto &[name, state] : blocks) {
        Frame frame(look, 1500);
        frame.page->body()->addWidget(new FormulaBlockView(*state));
        frame.window.show();
        settle(80);
        failures += !look.save(&frame.window, QLatin1String(name));
    }

    Frame frame(look, 1250);
    QVBoxLayout *body = frame.page->body();
    body->setSpacing(misollar::kRowGap);
    TextController count(QStringLiteral("12"));
    body->addWidget(sectionLabel(QStringLiteral("Misollar soni")));
    body->addWidget(countInputRow(
        &count, 1, [](int) {}, QStringLiteral("ta misol"), 12));
    TextController most(QStringLiteral("200"));
    body->addWidget(countInputRow(
        &most, 1, [](int) {}, QStringLiteral("ta misol"), 200));
    body->addWidget(sectionLabel(QStringLiteral("Oynalar soni")));
    body->addWidget(stepperRow([] {}, {}, QStringLiteral("4 ta oyna")));
    body->addWidget(subLabel(QStringLiteral("Qiyinlik darajasi")));
    for (const QString &level : DifficultySlider::levels()) {
        auto *slider = new DifficultySlider;
        slider->setValue(level);
        body->addWidget(slider);
    }
    const auto toggle = [](bool value) {
        auto *toggle = new SwipeToggle;
        toggle->setValue(value);
        toggle->setAccessibleName(QStringLiteral("Javoblar qo'shilsin"));
        return toggle;
    };
    const auto refresh = [](std::function<void()> onPressed) {
        auto *button = new HoverIconButton(AppIcon::Refresh, std::move(onPressed));
        button->setAccessibleName(QStringLiteral("Yangilash"));
        return button;
    };
    body->addWidget(side({subLabel(QStringLiteral("Javoblar qo'shilsin")), toggle(true), toggle(false),
                          refresh([] {}), refresh({})}));
    MisollarGenerator generator(2026);
    PdfTableSettings chains;
    chains.formulaUnits = mixed.formulaUnitsSnapshot();
    chains.xona = {1, 2};
    chains.qator = 6;
    chains.count = 4;
    chains.pdfColumns = 8;
    body->addWidget(sectionLabel(QStringLiteral("PDF ko'rinishi")));
    auto *preview = new PdfTablePreview(chains);
    preview->setGenerator(&generator);
    body->addWidget(preview);
    PdfTableSettings division;
    division.operationType = QStringLiteral("division");
    division.numberPattern = QStringLiteral("3/2");
    division.count = 10;
    division.pdfColumns = 8;
    division.pdfFontSize = 14;
    body->addWidget(new PdfTablePreview(division));
    frame.window.show();
    settle(80);
    failures += !look.save(&frame.window, QStringLiteral("arith_controls"));
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(arithmetic, renderArithmetic);
