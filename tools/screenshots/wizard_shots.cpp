/*
 * Walks a content wizard from its information step to the closing congratulation and takes the
 * pictures on the way. The pieces work on one shared Navigator and on ContentDataStore, so their
 * order matters: the backend routes are set before the wait for the main screen, the information
 * page stays open for the structure step to follow, and the topics are filled in before the end is
 * pictured. The last piece returns the navigator to its first screen, from where another wizard
 * can start. A failed save is counted and the walk goes on.
 */
#include "wizard_shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "data/content_data_store.h"
#include "models/question.h"
#include "models/video_lesson.h"
#include "screens/wizard/wizard_dialogs.h"
#include "screens/wizard/wizard_info_page.h"
#include "screens/wizard/wizard_structure_page.h"
#include "widgets/navigator.h"

#include "utils/text_controller.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>

bool startWizardShots(shell::ShellApp &app, const ShotVariant &look, const std::string &createdId)
{
    sample::installLibrary(app.fixture.backend);
    sample::installVideo(app.fixture.backend);
    // Plays the server's part in creating a content: the request body comes back with status 201
    // and the id set. The id is written before keepContent(), so the kept row and the reply agree;
    // createdId is copied into the handler because requests come after this function has returned.
    app.fixture.backend.on(QStringLiteral("POST"), QStringLiteral("/contents"),
                           [createdId](const FakeBackend::Request &r) {
                               nlohmann::ordered_json row = r.json();
                               row["id"] = createdId;
                               sample::keepContent(row);
                               return FakeBackend::json(201, row);
                           });
    LocaleController::instance().setLocale(look.language);
    if (app.waitForMain())
        return true;
    std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
    return false;
}

int shootWizardInfo(const ShotVariant &look, QWidget *window, WizardInfoPage *info, const QString &prefix,
                    const std::function<void()> &fill, const std::function<QWidget *()> &lower)
{
    int failures = 0;
    auto save = [&](const QString &name) { failures += !look.save(window, prefix + name); };
    Navigator::app()->push(info);
    settle(1200);
    save(QStringLiteral("_info"));
    fill();
    info->nameEdit()->clearFocus();
    settle(600);
    save(QStringLiteral("_info_filled"));
    // lower() is called after fill(), so it can return a widget that appears with the filling.
    info->scrollArea()->ensureWidgetVisible(lower(), 0, 200);
    settle(300);
    save(QStringLiteral("_info_settings"));
    info->goBack();
    settle(400);
    save(QStringLiteral("_exit_dialog"));
    clickNamed(openLayer(window, QStringLiteral("exitDialog")), QStringLiteral("exitYes"));
    settle(400);
    save(QStringLiteral("_exit_sheet"));
    // Closes the exit layers without leaving the wizard, so the information page is still there
    // for the next step.
    closeLayers(window);
    settle(200);
    return failures;
}

void fillShotTopics(WizardStructurePage *structure, const ShotTopics &topics)
{
    // Questions are stored under the topic's or subtopic's key, not in the entry; an empty text
    // stores nothing and leaves that part without a test.
    auto giveTest = [](const QString &key, const QString &text) {
        if (!text.isEmpty())
            ContentDataStore::saveTestQuestions(key, {shotQuestion(text)});
    };
    // Each topic is finished before the next addTopic(), so no topic reference is used after a
    // later topic is added.
    WizardTopicEntry &own = structure->addTopic();
    own.name->setText(topics.own);
    own.video = shotVideo(topics.ownVideo);
    giveTest(structure->topicKey(own), topics.ownTest);
    WizardTopicEntry &split = structure->addTopic();
    split.name->setText(topics.split);
    structure->setHasSubtopics(split.id, true);
    WizardSubtopicEntry &first = structure->addSubtopic(split.id);
    first.name->setText(topics.firstSub);
    first.video = shotVideo(topics.firstVideo);
    WizardSubtopicEntry &second = structure->addSubtopic(split.id);
    second.name->setText(topics.secondSub);
    giveTest(structure->subtopicKey(split, second), topics.secondTest);
    structure->addTopic();
}

int shootWizardEnd(const ShotVariant &look, QWidget *window, WizardStructurePage *structure,
                   const QString &prefix, const QString &message, CongratsOrbit orbit)
{
    int failures = 0;
    auto save = [&](const QString &name) { failures += !look.save(window, prefix + name); };
    settle(600);
    save(QStringLiteral("_structure"));
    structure->scrollArea()->ensureWidgetVisible(structure->findChild<QWidget *>(QStringLiteral("saveType")),
                                                 0, 40);
    settle(300);
    save(QStringLiteral("_structure_end"));
    structure->goNext();
    settle(800);
    save(QStringLiteral("_save_type_sheet"));
    closeLayers(window);
    settle(200);
    (void)CongratsDialog::show(QPointer<QWidget>(structure), message, orbit);
    settle(1000);
    save(QStringLiteral("_congrats"));
    closeLayers(window);
    Navigator::app()->popToFirst();
    settle(200);
    return failures;
}
