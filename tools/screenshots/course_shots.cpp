// The course wizard: the information step (top and settings), its exit question, the structure
// step with topics, videos and tests, the save-type sheet and the congratulation, against the
// local backend's sample routes.
#include "shots.h"
#include "wizard_shots.h"

#include "shell/shell_support.h"

#include "screens/courses/create_course_screen.h"
#include "screens/courses/kurs_tarkibi_screen.h"
#include "screens/wizard/wizard_dialogs.h"
#include "screens/wizard/wizard_info.h"
#include "state/course_state.h"
#include "utils/text_controller.h"
#include "widgets/navigator.h"

#include <QLineEdit>

namespace {

// Walks through the course wizard from the information step to the congratulation and returns the
// number of failed pictures. The screens and their sample texts are given here, while the shared
// wizard helpers take the pictures. The steps depend on each other: the structure screen is what
// shootWizardNext hands back from the filled information screen, and its topics are filled before
// the ending is shot.
int renderCourses(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    if (!startWizardShots(app, look, "course_shot"))
        return 1;
    int failures = 0;

    auto *info = new CreateCourseScreen;
    // The helper gets two callbacks, one that fills the form and one that returns the video
    // slider. Both hold the bare info pointer, so they may run only while that screen exists.
    failures += shootWizardInfo(
        look, app.window.get(), info, QStringLiteral("course"),
        [info] {
            info->nameEdit()->setText(QStringLiteral("Kimyo DTM kursi"));
            info->description()->setText(QStringLiteral("**Kimyo** fanidan DTM ga tayyorlov"));
            info->emoji()->select(QStringLiteral("🧪"));
            info->price()->priceEdit()->setText(QStringLiteral("299000"));
            info->setMonths(6);
        },
        [info] { return info->videoSlider(); });

    // This helper returns the next screen and not a count, so the running count is passed in as
    // its last argument.
    auto *structure =
        shootWizardNext<KursTarkibiScreen>(look, app.window.get(), info, QStringLiteral("course"), failures);
    // Without a structure screen there is nothing left to fill or shoot; the failures counted so
    // far are still reported.
    if (!structure)
        return failures;
    // The texts go by position, so the empty one at the end has to keep its place.
    fillShotTopics(structure, {QStringLiteral("Atom tuzilishi"), QStringLiteral("atom"),
                               QStringLiteral("Proton zaryadi?"), QStringLiteral("Kimyoviy bog'lar"),
                               QStringLiteral("Ion bog'"), QStringLiteral("ion"),
                               QStringLiteral("Kovalent bog'"), QString()});
    failures += shootWizardEnd(look, app.window.get(), structure, QStringLiteral("course"),
                               QStringLiteral("Saqlangan kursingizni Home sahifasidagi\nJami kontentlar "
                                              "bo'limida ko'rishingiz mumkin!"),
                               CongratsOrbit::Course);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(courses, renderCourses);
