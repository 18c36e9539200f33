// The standalone-lesson wizard: the information step (top and special mode), its exit question,
// the structure step with topics, videos and tests, the save-type sheet and the congratulation,
// against the local backend's sample routes.
#include "shots.h"
#include "wizard_shots.h"

#include "shell/shell_support.h"

#include "screens/lessons/alohida_dars_screen.h"
#include "screens/lessons/alohida_dars_tarkibi_screen.h"
#include "screens/wizard/wizard_dialogs.h"
#include "screens/wizard/wizard_info.h"
#include "utils/text_controller.h"
#include "widgets/navigator.h"

#include <QLineEdit>

namespace {

int renderLesson(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    if (!startWizardShots(app, look, "lesson_shot"))
        return 1;
    int failures = 0;

    auto *info = new AlohidaDarsScreen;
    failures += shootWizardInfo(
        look, app.window.get(), info, QStringLiteral("lesson"),
        [info] {
            info->nameEdit()->setText(QStringLiteral("Atom tuzilishi"));
            info->description()->setText(QStringLiteral("**Atom** yadrosi va elektron qobiqlari"));
            info->emoji()->select(QStringLiteral("🔬"));
            info->price()->priceEdit()->setText(QStringLiteral("49000"));
            info->setSpecialMode(true);
            info->videoSlider()->setValue(65);
        },
        [info] { return info->videoSlider(); });

    auto *structure = shootWizardNext<AlohidaDarsTarkibiScreen>(look, app.window.get(), info,
                                                                QStringLiteral("lesson"), failures);
    if (!structure)
        return failures;
    // The test sits in an unnamed subtopic; the last topic waits for its name.
    fillShotTopics(structure, {QStringLiteral("Yadro"), QStringLiteral("yadro"), QString(),
                               QStringLiteral("Elektron qobiqlar"), QStringLiteral("Energetik pog'onalar"),
                               QStringLiteral("levels"), QString(), QStringLiteral("Spin nima?")});
    failures += shootWizardEnd(look, app.window.get(), structure, QStringLiteral("lesson"),
                               QStringLiteral("Saqlangan darsingizni Home sahifasidagi\nJami kontentlar "
                                              "bo'limida ko'rishingiz mumkin!"),
                               CongratsOrbit::Lesson);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(lesson, renderLesson);
