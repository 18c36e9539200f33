// The lesson structure step: the ready rule, the topics it writes (subtopic tests included), the
// two updates with their bodies, the save after a failure, a store that lost the lesson, and the
// subtopic test's keys in the lesson record.
#include "lesson_support.h"
#include "support/test_main.h"

#include "screens/contents/content_cards.h"
#include "support/settled.h"
#include "widgets/premium_controls.h"

using namespace lessons;
using composer::click;
using courses::sampleQuestion;
using courses::sampleVideo;

namespace {

// Picks a save type in the open sheet.
void choose(LessonApp &app, const QString &status)
{
    // The tile's object name is the prefix plus the status, so "published" presses
    // "save_published". The sheet has to be open already; each caller waits for its layer before
    // coming here.
    courses::clickIn(app, QStringLiteral("saveTypeSheet"), QStringLiteral("save_") + status);
}

} // namespace

// Apart from the round-trip test, which works on plain records, each test starts its own
// CourseBackend and LessonApp and reaches the structure step by creating the free lesson "Atom".
// That lesson is the first creation, hence the id "srv_1" in the routes and store lookups. The
// backend is declared before the app because the app is built on it and must be destroyed first.
class LessonStructureTest : public QObject {
    Q_OBJECT
private slots:
    // The layout word tells the test body what to build, by its beginning ("unnamed", "sub") or
    // its end ("video"). The two numbers are the expected counts; whether the step is ready has no
    // column, as it follows from their sum.
    void readyWithAVideoOrATest_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("videos");
        QTest::addColumn<int>("tests");
        QTest::newRow("nothing") << "" << 0 << 0;
        QTest::newRow("video only") << "own-video" << 1 << 0;
        QTest::newRow("test only") << "own-test" << 0 << 1;
        QTest::newRow("unnamed topic with a video") << "unnamed-video" << 1 << 0;
        // The topic holds a video, but its switch is on and there are no subtopics, so nothing
        // counts and the step stays unready.
        QTest::newRow("own video hidden by the switch") << "hidden-video" << 0 << 0;
        QTest::newRow("subtopic test only") << "sub-test" << 0 << 1;
        // Turning the switch off does not discount what the subtopics hold: the video still counts
        // as one.
        QTest::newRow("subtopic video under a switched-off topic") << "sub-video-off" << 1 << 0;
    }
    void readyWithAVideoOrATest()
    {
        QFETCH(QString, layout);
        QFETCH(int, videos);
        QFETCH(int, tests);
        CourseBackend server;
        LessonApp app(server);
        AlohidaDarsTarkibiScreen *step = app.openStructure(QStringLiteral("Atom"));
        QVERIFY(step);
        WizardTopicEntry &topic = step->addTopic();
        // An empty name does not keep the step from being ready; the "unnamed" row expects its
        // video to count like that of a named topic.
        topic.name->setText(layout.startsWith(QLatin1String("unnamed")) ? QString()
                                                                        : QStringLiteral("Yadro"));
        // This takes "own-video", "unnamed-video" and "hidden-video". The "sub-video-off" layout
        // gets its video on the subtopic further down instead.
        if (layout.endsWith(QLatin1String("video")) && !layout.startsWith(QLatin1String("sub")))
            topic.video = sampleVideo(QStringLiteral("v1"));
        // A test is not part of the entry: it goes to ContentDataStore under the key the step
        // derives for the topic, and the step finds it there.
        if (layout == QLatin1String("own-test"))
            giveTest(step->topicKey(topic), QStringLiteral("Q1"));
        // The switch goes on after the video was set, so the entry still has a video that must not
        // be counted.
        if (layout == QLatin1String("hidden-video"))
            step->setHasSubtopics(topic.id, true);
        if (layout.startsWith(QLatin1String("sub"))) {
            step->setHasSubtopics(topic.id, true);
            WizardSubtopicEntry &sub = step->addSubtopic(topic.id);
            if (layout == QLatin1String("sub-test"))
                giveTest(step->subtopicKey(topic, sub), QStringLiteral("S1"));
            else
                sub.video = sampleVideo(QStringLiteral("v2"));
            // The subtopic needs its video before the switch goes off, otherwise there would be
            // nothing left to count.
            if (layout == QLatin1String("sub-video-off"))
                step->setHasSubtopics(topic.id, false);
        }
        // The videos and tests were put in place directly, past the step's own controls, so the
        // step has to be told to work out its counts and widgets again.
        step->refresh();
        QCOMPARE(step->videoCount(), videos);
        QCOMPARE(step->testCount(), tests);
        // For example "sub-test" gives 0 + 1 and is ready, while "hidden-video" gives 0 + 0 and
        // shows the hint.
        const bool ready = videos + tests > 0;
        // The found pointer is turned into present or absent: both save buttons must exist exactly
        // when the hint does not.
        QCOMPARE(bool(app.child(step, QStringLiteral("saveType"))), ready);
        QCOMPARE(bool(app.child(step, QStringLiteral("saveTypeTop"))), ready);
        QCOMPARE(bool(app.child(step, QStringLiteral("contentHint"))), !ready);
        if (!ready)
            QCOMPARE(app.child<QLabel>(step, QStringLiteral("contentHintText"))->text(),
                     QStringLiteral("Davom etish uchun video yoki test qo'shing"));
    }

    // The lock follows the name field as it changes; no refresh() is called between the edits and
    // the checks.
    void aTopicWaitsForItsNameButASubtopicDoesNot()
    {
        CourseBackend server;
        LessonApp app(server);
        AlohidaDarsTarkibiScreen *step = app.openStructure(QStringLiteral("Atom"));
        QVERIFY(step);
        WizardTopicEntry &topic = step->addTopic();
        TopicCard *card = step->card(topic.id);
        QVERIFY(!card->subtopicSwitch()->isEnabled());
        QVERIFY(!card->ownButtons()->isActive());
        topic.name->setText(QStringLiteral("Yadro"));
        QVERIFY(card->subtopicSwitch()->isEnabled());
        QVERIFY(card->ownButtons()->isActive());
        step->setHasSubtopics(topic.id, true);
        WizardSubtopicEntry &sub = step->addSubtopic(topic.id);
        auto *row = card->subtopicRow(sub.id);
        // No name was given to this subtopic, yet its video and test buttons already work.
        QVERIFY(row->findChild<VideoTestButtons *>(QStringLiteral("subtopicButtons"))->isActive());
        // A name of blanks alone counts as no name, so a topic that was open locks again, together
        // with its button for adding subtopics.
        topic.name->setText(QStringLiteral("  "));
        QVERIFY(!card->subtopicSwitch()->isEnabled());
        QVERIFY(!card->addSubtopicButton()->isEnabled());
    }

    // Reads the result of buildLessonTopics() directly, without a save, for one topic with content
    // of its own and one split into subtopics.
    void everyEntryIsWrittenWithItsTests()
    {
        CourseBackend server;
        LessonApp app(server);
        AlohidaDarsTarkibiScreen *step = app.openStructure(QStringLiteral("Atom"));
        QVERIFY(step);
        WizardTopicEntry &own = step->addTopic();
        own.video = sampleVideo(QStringLiteral("v1"));
        giveTest(step->topicKey(own), QStringLiteral("Q1"), true, false);
        WizardTopicEntry &split = step->addTopic();
        // The blanks around the name are trimmed when the topic is written, so " Elektron " comes
        // out as "Elektron".
        split.name->setText(QStringLiteral(" Elektron "));
        // This video is set before the switch goes on and must be missing from the written topic.
        split.video = sampleVideo(QStringLiteral("hidden"));
        step->setHasSubtopics(split.id, true);
        WizardSubtopicEntry &first = step->addSubtopic(split.id);
        first.video = sampleVideo(QStringLiteral("v2"));
        WizardSubtopicEntry &second = step->addSubtopic(split.id);
        // The shuffle flags are the reverse of the first topic's, so a mix-up of the two flags or
        // of the two keys would show in the checks below.
        giveTest(step->subtopicKey(split, second), QStringLiteral("S1"), false, true);

        const QList<LessonTopic> topics = step->buildLessonTopics();
        QCOMPARE(topics.size(), 2);
        QCOMPARE(topics[0].id, QStringLiteral("topic_1"));
        // A topic without a name is still written, with an empty name, and keeps its place in the
        // list.
        QCOMPARE(topics[0].name, QString());
        QCOMPARE(topics[0].video->id, QStringLiteral("v1"));
        QCOMPARE(topics[0].questions.size(), 1);
        QVERIFY(topics[0].shuffleQuestions && !topics[0].shuffleVariants);
        QCOMPARE(topics[1].name, QStringLiteral("Elektron"));
        QVERIFY(topics[1].hasSubtopics);
        QVERIFY(!topics[1].video);
        QCOMPARE(topics[1].subtopics.size(), 2);
        QCOMPARE(topics[1].subtopics[0].video->id, QStringLiteral("v2"));
        QVERIFY(topics[1].subtopics[0].questions.isEmpty());
        QCOMPARE(topics[1].subtopics[1].questions.first().text, QStringLiteral("S1"));
        QVERIFY(topics[1].subtopics[1].shuffleVariants && !topics[1].subtopics[1].shuffleQuestions);
        QCOMPARE(step->firstVideo()->id, QStringLiteral("v1"));
        // The two are "Q1" of the first topic and "S1" of the second topic's second subtopic.
        QCOMPARE(step->collectLessonTestQuestions().size(), 2);
    }

    // One press of the save button leads to two updates of the same lesson: the topics before the
    // sheet opens, and the status after a tile is chosen. The test reads the recorded bodies after
    // each stage.
    void theSaveWritesTheTopicsThenTheStatus()
    {
        CourseBackend server;
        LessonApp app(server);
        AlohidaDarsTarkibiScreen *step = app.openStructure(QStringLiteral("Atom"));
        QVERIFY(step);
        app.clearRequests();
        WizardTopicEntry &topic = step->addTopic();
        topic.name->setText(QStringLiteral("Yadro"));
        step->setHasSubtopics(topic.id, true);
        WizardSubtopicEntry &sub = step->addSubtopic(topic.id);
        sub.video = sampleVideo(QStringLiteral("v9"));
        giveTest(step->subtopicKey(topic, sub), QStringLiteral("S1"), true, true);
        step->refresh();
        click(app.child(step, QStringLiteral("saveType")));

        // The topics go first, with the status the lesson has.
        QTRY_VERIFY(app.layer(QStringLiteral("saveTypeSheet")));
        // The open sheet marks the end of the first stage, so exactly one update must have been
        // sent by now.
        QList<Json> patches = app.bodies(QStringLiteral("PATCH"), QStringLiteral("/contents/srv_1"));
        QCOMPARE(patches.size(), 1);
        QCOMPARE(courses::text(patches[0]["status"]), QStringLiteral("draft"));
        // This reference and the next point into `patches`, which is assigned anew after the
        // second save; they must not be used beyond that point.
        const Json &written = patches[0]["data"]["topics"][0];
        QCOMPARE(courses::text(written["name"]), QStringLiteral("Yadro"));
        const Json &subJson = written["subtopics"][0];
        QCOMPARE(courses::text(subJson["video"]["id"]), QStringLiteral("v9"));
        QCOMPARE(subJson["questions"].size(), 1u);
        QCOMPARE(subJson["shuffleQuestions"].get<bool>(), true);
        // The first save also fills the stores kept by lesson id, here with the subtopic's video,
        // as the topic has none of its own.
        QCOMPARE(ContentDataStore::lessonVideos().value(QStringLiteral("srv_1")).id, QStringLiteral("v9"));
        QCOMPARE(ContentDataStore::lessonTestQuestions().value(QStringLiteral("srv_1")).size(), 1);
        auto *sheet = app.layer(QStringLiteral("saveTypeSheet"));
        QCOMPARE(app.child<QLabel>(sheet, QStringLiteral("videoCount"))->text(),
                 QStringLiteral("1 ta video"));
        QCOMPARE(app.child<QLabel>(sheet, QStringLiteral("testCount"))->text(), QStringLiteral("1 ta test"));

        // Then the chosen status, over the copy that already holds the topics.
        choose(app, QStringLiteral("published"));
        QTRY_VERIFY(app.layer(QStringLiteral("congratsDialog")));
        patches = app.bodies(QStringLiteral("PATCH"), QStringLiteral("/contents/srv_1"));
        QCOMPARE(patches.size(), 2);
        QCOMPARE(courses::text(patches[1]["status"]), QStringLiteral("published"));
        // The status update carries the topics again, and they must equal those of the first body.
        QVERIFY(patches[1]["data"]["topics"] == patches[0]["data"]["topics"]);
        // The lookup result is dereferenced at once, which relies on the store still holding the
        // lesson after both updates.
        const Lesson stored = *app.lessons()->getLesson(QStringLiteral("srv_1"));
        QCOMPARE(stored.status, QStringLiteral("published"));
        QCOMPARE(stored.totalQuestions(), 1);

        // Continuing closes both wizard steps, which leaves only the main screen on the stack.
        click(app.child(app.layer(QStringLiteral("congratsDialog")), QStringLiteral("congratsContinue")));
        QTRY_COMPARE(Navigator::app()->depth(), 1);
    }

    void aFailedStatusSaveStaysAndSavesTheTopicsAgain()
    {
        CourseBackend server;
        LessonApp app(server);
        AlohidaDarsTarkibiScreen *step = app.openStructure(QStringLiteral("Atom"));
        QVERIFY(step);
        app.clearRequests();
        WizardTopicEntry &topic = step->addTopic();
        topic.video = sampleVideo(QStringLiteral("v1"));
        step->refresh();
        click(app.child(step, QStringLiteral("saveType")));
        QTRY_VERIFY(app.layer(QStringLiteral("saveTypeSheet")));
        // The failure is switched on only once the sheet is open: the topics update has gone
        // through by then, and just the status update gets the 500.
        server.updateStatus = 500;
        choose(app, QStringLiteral("archived"));
        QTRY_VERIFY(app.snack().startsWith(QStringLiteral("Xato: ")));
        QVERIFY(app.snack().contains(QStringLiteral("Saqlab bo'lmadi")));
        QVERIFY(!app.layer(QStringLiteral("congratsDialog")));
        // The step is still on top with its topic, so the user can try again without entering
        // anything twice.
        QCOMPARE(app.top(), step);
        QCOMPARE(step->topics().size(), std::size_t(1));

        server.updateStatus = 200;
        click(app.child(step, QStringLiteral("saveType")));
        QTRY_VERIFY(app.layer(QStringLiteral("saveTypeSheet")));
        // Three updates so far: the topics, the refused status, and the topics again for the
        // second press.
        QCOMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/srv_1")).size(), 3);
        choose(app, QStringLiteral("draft"));
        QTRY_VERIFY(app.layer(QStringLiteral("congratsDialog")));
    }

    // The lesson vanishes from the store while its structure step is still open; the save must
    // then stop with a message before it sends anything.
    void aLessonTheStoreLostIsNotCongratulated()
    {
        CourseBackend server;
        LessonApp app(server);
        AlohidaDarsTarkibiScreen *step = app.openStructure(QStringLiteral("Atom"));
        QVERIFY(step);
        // The route for deletions is set up first, as the call below needs an answer from the
        // server.
        app.backend().onPrefix(
            QStringLiteral("DELETE"), QStringLiteral("/contents/"),
            [](const FakeBackend::Request &) { return FakeBackend::json(200, Json::object()); });
        QVERIFY(!async::waitFor(app.lessons()->deleteLesson(QStringLiteral("srv_1"))));
        app.clearRequests();
        WizardTopicEntry &topic = step->addTopic();
        topic.video = sampleVideo(QStringLiteral("v1"));
        step->refresh();
        click(app.child(step, QStringLiteral("saveType")));
        QTRY_COMPARE(app.snack(), QStringLiteral("Xato: Dars topilmadi"));
        // The checks that nothing happened mean something only after the network has come to rest;
        // a late update would otherwise slip past them.
        QVERIFY(networkIdle(*app.composerApp.app.fixture.api));
        QVERIFY(!app.layer(QStringLiteral("saveTypeSheet")));
        QVERIFY(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).isEmpty());
        QCOMPARE(app.top(), step);
    }

    // Needs no application: it turns records into JSON and back and compares what is left.
    void aSubtopicTestSurvivesTheRecordsRoundTrip()
    {
        LessonSubtopic bare;
        bare.id = QStringLiteral("sub_1");
        // Without a test the subtopic is written as before.
        const json::Json bareJson = bare.toJson();
        QVERIFY(!bareJson.contains("questions"));
        QVERIFY(!bareJson.contains("shuffleQuestions"));

        Lesson lesson;
        LessonTopic topic;
        topic.id = QStringLiteral("topic_1");
        // The copy keeps the id "sub_1" as well; the checks below pick the subtopics by position,
        // so the shared id does not matter.
        LessonSubtopic tested = bare;
        tested.questions = {sampleQuestion(QStringLiteral("S1")), sampleQuestion(QStringLiteral("S2"))};
        tested.shuffleQuestions = true;
        topic.subtopics = {bare, tested};
        topic.questions = {sampleQuestion(QStringLiteral("T1"))};
        lesson.topics = {topic};
        const Lesson reopened = Lesson::fromJson(lesson.toJson());
        QCOMPARE(reopened.topics[0].subtopics[1].questions.size(), 2);
        QVERIFY(reopened.topics[0].subtopics[1].shuffleQuestions);
        // Only the question shuffle was set, so the other flag has to come back as false.
        QVERIFY(!reopened.topics[0].subtopics[1].shuffleVariants);
        // One question of the topic itself plus two of its subtopic make three.
        QCOMPARE(reopened.totalQuestions(), 3);
        // The topic's own questions come before those of its subtopics, which puts "S2" last.
        QCOMPARE(reopened.allQuestions().last().text, QStringLiteral("S2"));
        // The library counts them too.
        QCOMPARE(*library::lessonCard(reopened).summary, QStringLiteral("3 ta savol"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated moc source has to be included here,
// after the class.
TOVREL_REGISTER_TEST(LessonStructureTest);
#include "lesson_structure_test.moc"
