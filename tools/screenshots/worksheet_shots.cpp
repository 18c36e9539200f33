// The worksheet generator, whole: answers in a file of their own (the start), answers at the end of
// the one file with the exercise numbers on the answer sheet, no answers at all, and a division
// sheet.
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/courses/misollar_generatsiya_qilish_screen.h"
#include "state/misollar_settings.h"
#include "theme/animation.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The whole card in view: the page is taller than a window.
constexpr int kPageHeight = 2100;

// Shows the screen in a window of its own, without the shell. The layout hands the screen to the
// window, so both go when this object does. The height is the larger of the look's and 2100: a
// look 900 high is shown at 2100, one 2400 high keeps its own.
struct Shown {
    Shown(const ShotVariant &look, QWidget *screen)
    {
        auto *theme = new ThemeScope(&window);
        theme->setTheme(look.dark ? AppTheme::darkTheme() : AppTheme::lightTheme(), false);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.resize(look.size.width(), std::max(look.size.height(), kPageHeight));
        window.show();
    }
    QWidget window;
};

// The cases reach the screen through the shared generatsiyaSettings(), so each one writes its
// options there before its screen is made.
int renderWorksheet(const ShotVariant &look)
{
    // Kept to be put back at the end, as the switch is shared with the sets that run later.
    const bool animated = animationsEnabled();
    setAnimationsEnabled(false);
    int failures = 0;
    struct Case {
        const char *name;
        std::function<void(MisollarGeneratsiyaSettings &)> set;
    };
    const std::vector<Case> cases{
        {"worksheet_separate_answers",
         [](MisollarGeneratsiyaSettings &s) {
             s.formula.formulaUnits[QStringLiteral("katta_plus")] = {3, 6, 9};
         }},
        {"worksheet_combined_answers",
         [](MisollarGeneratsiyaSettings &s) {
             s.combinedPdf = true;
             s.showNumbersInAnswerSheet = true;
             s.formula.xona = {1, 2};
             s.formula.qator = 7;
             s.pdfColumns = 12;
             s.chainCount = 24;
         }},
        {"worksheet_no_answers",
         [](MisollarGeneratsiyaSettings &s) {
             s.addAnswers = false;
             s.chainCount = 6;
             s.pdfFontSize = 15;
         }},
        {"worksheet_division",
         [](MisollarGeneratsiyaSettings &s) {
             s.formula.operationType = QStringLiteral("division");
             s.formula.divisionPattern = QStringLiteral("3/1");
             s.pdfColumns = 8;
         }},
    };
    for (const Case &shot : cases) {
        // Back to the defaults before each case, or combinedPdf from the second would carry over
        // into the third.
        generatsiyaSettings() = MisollarGeneratsiyaSettings();
        shot.set(generatsiyaSettings());
        auto *screen = new MisollarGeneratsiyaQilishScreen;
        screen->nameField()->setText(QStringLiteral("1-guruh, 3-dars mashqi"));
        // Destroyed at the end of each pass, so the screen is gone before the next case resets the
        // settings.
        Shown shown(look, screen);
        settle(80);
        failures += !look.save(&shown.window, QLatin1String(shot.name));
    }
    // Leaves the defaults behind for whatever uses the shared settings next.
    generatsiyaSettings() = MisollarGeneratsiyaSettings();
    setAnimationsEnabled(animated);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(worksheet, renderWorksheet);
