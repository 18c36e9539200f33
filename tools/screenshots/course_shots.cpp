// The course wizard: the information step (top and settings), its exit question, the structure
// step with topics, videos and tests, the save-type sheet and the congratulation, against the
// local backend's sample routes.
#include "sample_data.h"
#include "shots.h"
#include "wizard_shots.h"

#include "shell/shell_support.h"

#include "data/content_data_store.h"
#include "screens/courses/create_course_screen.h"
#include "screens/courses/kurs_tarkibi_screen.h"
#include "screens/wizard/wizard_dialogs.h"
#include "screens/wizard/wizard_info.h"
#include "state/course_state.h"
#include "utils/text_controller.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QScrollArea>

#include <cstdio>

namespace {

int renderCourses(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    sample::installLibrary(app.fixture.backend);
    sample::installVideo(app.fixture.backend);
    app.fixture.backend.on(QStringLiteral("POST"), QStringLiteral("/contents"),
                           [](const FakeBackend::Request &r) {
                               nlohmann::ordered_json row = r.json();
                               row["id"] = "course_shot";
                               return FakeBackend::json(201, row);
                           });
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    int failures = 0;
    auto save = [&](const QString &name) { failures += !look.save(app.window.get(), name); };

    auto *info = new CreateCourseScreen;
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

    info->goNext();
    shell::waitUntil([] { return qobject_cast<KursTarkibiScreen *>(Navigator::app()->top()); });
    auto *structure = qobject_cast<KursTarkibiScreen *>(Navigator::app()->top());
    if (!structure) {
        std::printf("FAILED: no structure step for %s\n", qPrintable(look.suffix));
        return failures + 1;
    }
    settle(600);
    save(QStringLiteral("course_structure_empty"));
    WizardTopicEntry &own = structure->addTopic();
    own.name->setText(QStringLiteral("Atom tuzilishi"));
    own.video = shotVideo(QStringLiteral("atom"));
    ContentDataStore::saveTestQuestions(structure->topicKey(own),
                                        {shotQuestion(QStringLiteral("Proton zaryadi?"))});
    WizardTopicEntry &split = structure->addTopic();
    split.name->setText(QStringLiteral("Kimyoviy bog'lar"));
    structure->setHasSubtopics(split.id, true);
    WizardSubtopicEntry &ion = structure->addSubtopic(split.id);
    ion.name->setText(QStringLiteral("Ion bog'"));
    ion.video = shotVideo(QStringLiteral("ion"));
    WizardSubtopicEntry &covalent = structure->addSubtopic(split.id);
    covalent.name->setText(QStringLiteral("Kovalent bog'"));
    structure->addTopic();
    failures += shootWizardEnd(look, app.window.get(), structure, QStringLiteral("course"),
                               QStringLiteral("Saqlangan kursingizni Home sahifasidagi\nJami kontentlar "
                                              "bo'limida ko'rishingiz mumkin!"),
                               CongratsOrbit::Course);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(courses, renderCourses);
