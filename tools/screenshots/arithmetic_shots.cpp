// The arithmetic settings parts: the formula block with mixed steps, additions only and
// multiplication, the count and stepper rows, the difficulty slider, the swipe toggle and the
// printed table's preview, each in the premium page frame; the practice setup, its size preview,
// running flash, moving and worksheet panes, four panes and a pane's report.
#include "shots.h"

#include "support/animation_clock.h"

#include "shell/shell_support.h"

#include "models/misollar_generator.h"
#include "screens/courses/misollar_ishlash_screen.h"
#include "screens/courses/misollar_practice_screen.h"
#include "screens/courses/misollar_shared.h"
#include "screens/courses/pdf_table_preview.h"
#include "state/misollar_settings.h"
#include "theme/animation.h"
#include "utils/text_controller.h"
#include "widgets/arith_controls.h"
#include "widgets/premium_scaffold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A premium page in a window of the look's width, tall enough for its card.
struct Frame {
    // The height is a minimum: the window is taller when the look itself is. The window owns the
    // theme and the page, so they go with the frame. It is not shown here, because callers first
    // fill the page's body.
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
    // The stretch takes up the spare width and keeps the widgets together on the left.
    layout->addStretch(1);
    return row;
}

// A screen alone in a themed window of the look's size.
struct ArithmeticScreen {
    // Takes over the screen, which is deleted with the window at the end of the caller's scope.
    // Unlike Frame it shows the window at once, as the screen arrives complete. Leaving the height
    // at 0 keeps the look's own size.
    ArithmeticScreen(const ShotVariant &look, QWidget *screen, int height = 0)
    {
        auto *theme = new ThemeScope(&window);
        theme->setTheme(look.dark ? AppTheme::darkTheme() : AppTheme::lightTheme(), false);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.resize(look.size.width(), std::max(look.size.height(), height));
        window.show();
    }
    QWidget window;
};

const QList<QList<int>> kChains{{7, -2, 4, -6, 3}, {3, 5, -4, 2, 1}, {8, -5, 6, -3, 2}, {4, 4, -7, 5, -1}};

// Settings for a short run of three exercises with numbers that do not vary between runs.
PracticeSettings practiceOf(const QString &output, int panes)
{
    PracticeSettings settings;
    settings.outputType = output;
    settings.windowCount = panes;
    settings.chainCount = 3;
    // Several panes share the window, so their digits are about half the size.
    settings.numberFontSize = panes > 1 ? 72 : 140;
    // Pane and exercise together pick the chain, wrapping after four. On the first exercise, panes
    // 0 to 3 get chains 0 to 3, so four panes show four different ones.
    settings.source = [](int pane, int exercise) { return kChains[(pane + exercise) % kChains.size()]; };
    return settings;
}

// Takes the practice pictures on a clock moved by hand, so that each shows a chosen moment of the
// run. Shared settings and the time source are changed on the way and put back at the end.
int renderPractice(const ShotVariant &look)
{
    int failures = 0;
    TestAnimationClock clock;
    // The test clock counts from its own start: one endless run keeps the driver from stopping
    // and starting again, which would jump the practice waits ahead.
    QObject keeperOwner;
    practice::every(&keeperOwner, 1000000, [] {});
    // The function keeps a reference to the local clock, so it must be taken out again before this
    // function returns.
    practice::setTimeSource([&clock] { return clock.elapsed(); });
    // The settings are shared by the program; starting from defaults keeps earlier changes out of
    // the pictures.
    ishlashSettings() = MisollarIshlashSettings();
    ishlashSettings().formula.formulaUnits[QStringLiteral("katta_minus")] = {2, 5, 9};
    {
        // 1650 pixels leave room for the long setup page, which would need scrolling at the look's
        // usual height.
        ArithmeticScreen setup(look, new MisollarIshlashScreen, 1650);
        settle(80);
        failures += !look.save(&setup.window, QStringLiteral("practice_setup"));
    }
    {
        // Set before the screen is built, so that it starts with two panes, and put back to one
        // after the picture.
        ishlashSettings().windowCount = 2;
        auto *screen = new MisollarIshlashScreen;
        ArithmeticScreen setup(look, screen);
        settle(40);
        // The preview is started after the window has settled, and the picture follows shortly
        // after it.
        screen->flashPreview();
        settle(80);
        failures += !look.save(&setup.window, QStringLiteral("practice_size_preview"));
        ishlashSettings().windowCount = 1;
    }
    // Picture name, output type, number of panes, and how far the clock is moved before the
    // picture. The worksheet needs no time to pass and has 0.
    const std::vector<std::tuple<const char *, QString, int, int>> running{
        {"practice_flash", QStringLiteral("single_number"), 1, 2500},
        {"practice_moving", QStringLiteral("moving_number"), 2, 2600},
        {"practice_worksheet", QStringLiteral("single_example"), 1, 0},
        {"practice_four_panes", QStringLiteral("single_number"), 4, 1500}};
    for (const auto &[name, output, panes, runMs] : running) {
        auto *screen = new MisollarPracticeScreen(practiceOf(output, panes));
        ArithmeticScreen shown(look, screen);
        settle(40);
        clock.advance(runMs);
        // Other kinds of pane give null here, so the digit is tapped on the worksheet alone.
        if (auto *worksheet = qobject_cast<MisollarWorksheetPlayerScreen *>(screen->paneContent(0)))
            worksheet->tapDigit(QStringLiteral("1"));
        settle(80);
        failures += !look.save(&shown.window, QLatin1String(name));
    }
    {
        PracticeSettings settings = practiceOf(QStringLiteral("single_number"), 1);
        settings.operationType = QStringLiteral("multiplication");
        settings.numberPattern = QStringLiteral("1x2");
        settings.qator = 2;
        // Multiplies 7 by 12, 13 and 14 in turn, which makes the right answers 84, 91 and 98.
        settings.source = [](int, int exercise) { return QList<int>{7, 12 + exercise}; };
        auto *screen = new MisollarPracticeScreen(settings);
        ArithmeticScreen shown(look, screen);
        settle(40);
        for (int exercise = 0; exercise < settings.chainCount; ++exercise) {
            // Asked for afresh in each round, since the pane's content may change between
            // exercises. The loop ends early when it is no longer a typed-answer player.
            auto *player = qobject_cast<TypedAnswerPlayer *>(screen->paneContent(0));
            if (!player)
                break;
            // Moves on by 1000, 2000 and 3000 in the three rounds, so the answers do not take
            // equal time.
            clock.advance(1000 + 1000 * exercise);
            if (exercise == 0) {
                // Typed but not yet entered, so the picture shows a filled field; 84 is 7 times
                // 12. The text is set again below before Return is pressed.
                player->entry()->field()->setText(QStringLiteral("84"));
                settle(40);
                failures += !look.save(&shown.window, QStringLiteral("practice_flash_answer"));
            }
            // The second answer is wrong on purpose, 80 where 7 times 13 is 91, so the report has
            // a mistake to show beside two right answers.
            player->entry()->field()->setText(exercise == 1 ? QStringLiteral("80")
                                                            : QString::number(player->sum()));
            QTest::keyClick(player->entry()->field(), Qt::Key_Return);
            // Gives the player time to act on the answer before the next round asks for the pane's
            // content.
            clock.advance(600);
        }
        settle(80);
        failures += !look.save(&shown.window, QStringLiteral("practice_report"));
    }
    ishlashSettings() = MisollarIshlashSettings();
    // The installed function refers to the clock, which is destroyed on return; left in place, it
    // would read a dead object.
    practice::setTimeSource({});
    return failures;
}

int renderArithmetic(const ShotVariant &look)
{
    // These pictures are taken in one language. For others nothing is drawn and no failure is
    // counted.
    if (look.language != QLatin1String("uz"))
        return 0;
    // With animations off, a short wait is enough for the controls to reach their final look.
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
    // The list points to the states above, and each view is built on a reference to one, so the
    // states have to outlive the frames.
    const std::vector<std::pair<const char *, MisollarFormulaState *>> blocks{
        {"arith_block_mixed", &mixed},
        {"arith_block_additions", &additions},
        {"arith_block_single", &single},
        {"arith_block_multiplication", &times}};
    // Each block gets a window of its own, closed at the end of the round. The view is added
    // before the window is shown, so the first layout already includes it.
    for (const auto &[name, state] : blocks) {
        Frame frame(look, 1500);
        frame.page->body()->addWidget(new FormulaBlockView(*state));
        frame.window.show();
        settle(80);
        failures += !look.save(&frame.window, QLatin1String(name));
    }

    // The remaining controls share this one tall window and a single picture.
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
    // The first handler is set and the second is empty, which puts both cases of the stepper in
    // one row.
    body->addWidget(stepperRow([] {}, {}, QStringLiteral("4 ta oyna")));
    body->addWidget(subLabel(QStringLiteral("Qiyinlik darajasi")));
    // Takes the levels from the slider itself, so a level added there gets its own row here.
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
    // Pairs each control with its counterpart: the toggle on and off, and the refresh button with
    // and without a handler.
    body->addWidget(side({subLabel(QStringLiteral("Javoblar qo'shilsin")), toggle(true), toggle(false),
                          refresh([] {}), refresh({})}));
    MisollarGenerator generator(2026);
    PdfTableSettings chains;
    // Uses the units of the mixed block above, 2, 5 and 9 under katta_minus, so the table and the
    // block picture agree.
    chains.formulaUnits = mixed.formulaUnitsSnapshot();
    chains.xona = {1, 2};
    chains.qator = 6;
    // Four exercises leave half of the eight columns unused, while the division table below has
    // ten for eight columns, so both a short and an overfull row are tried.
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
    // Runs last and adds its failures to the same count.
    failures += renderPractice(look);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(arithmetic, renderArithmetic);
