// The standalone-lesson wizard: the information step (top and special mode), its exit question,
// the structure step with topics, videos and tests, the save-type sheet and the congratulation,
// against the local backend's sample routes.
#include "sample_data.h"
#include "shots.h"
#include "wizard_shots.h"

#include "shell/shell_support.h"

#include "data/content_data_store.h"
#include "models/question.h"
#include "models/video_lesson.h"
#include "screens/lessons/alohida_dars_screen.h"
#include "screens/lessons/alohida_dars_tarkibi_screen.h"
#include "screens/wizard/wizard_dialogs.h"
#include "screens/wizard/wizard_info.h"
#include "utils/text_controller.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QScrollArea>

#include <cstdio>

namespace {

int renderLesson(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    sample::installLibrary(app.fixture.backend);
    sample::installVideo(app.fixture.backend);
    // A created lesson joins the library, whose routes answer its updates.
    app.fixture.backend.on(QStringLiteral("POST"), QStringLiteral("/contents"), [](const FakeBackend::Request &r) {
        nlohmann::ordered_json row = r.json();
        row["id"] = "lesson_shot";
        sample::keepContent(row);
        return FakeBackend::json(201, row);
    });
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    int failures = 0;
    auto save = [&](const QString &name) { failures += !look.save(app.window.get(), name); };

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

    info->goNext();
    shell::waitUntil([] { return qobject_cast<AlohidaDarsTarkibiScreen *>(Navigator::app()->top()); });
    auto *structure = qobject_cast<AlohidaDarsTarkibiScreen *>(Navigator::app()->top());
    if (!structure) {
        std::printf("FAILED: no lesson structure step for %s\n", qPrintable(look.suffix));
        return failures + 1;
    }
    settle(600);
    save(QStringLiteral("lesson_structure_empty"));
    WizardTopicEntry &own = structure->addTopic();
    own.name->setText(QStringLiteral("Yadro"));
    own.video = shotVideo(QStringLiteral("yadro"));
    WizardTopicEntry &split = structure->addTopic();
    split.name->setText(QStringLiteral("Elektron qobiqlar"));
    structure->setHasSubtopics(split.id, true);
    WizardSubtopicEntry &levels = structure->addSubtopic(split.id);
    levels.name->setText(QStringLiteral("Energetik pog'onalar"));
    levels.video = shotVideo(QStringLiteral("levels"));
    WizardSubtopicEntry &spin = structure->addSubtopic(split.id);
    ContentDataStore::saveTestQuestions(structure->subtopicKey(split, spin),
                                        {shotQuestion(QStringLiteral("Spin nima?"))});
    // A new topic waits for its name.
    structure->addTopic();
    failures += shootWizardEnd(look, app.window.get(), structure, QStringLiteral("lesson"),
                               QStringLiteral("Saqlangan darsingizni Home sahifasidagi\nJami kontentlar "
                                              "bo'limida ko'rishingiz mumkin!"),
                               CongratsOrbit::Lesson);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(lesson, renderLesson);
