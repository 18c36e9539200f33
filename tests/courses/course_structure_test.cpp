// The course structure step: the ready rule, the section it builds, the one update with its
// status and date, the congratulation, and hand-over keys that never leak between courses or
// entries.
#include "course_support.h"
#include "support/test_main.h"

#include "data/content_data_store.h"
#include "screens/wizard/hand_over_keys.h"
#include "support/settled.h"
#include "widgets/premium_controls.h"

#include <QCalendarWidget>

using namespace courses;
using composer::click;

namespace {

// Takes the composer's place: one question and the shuffle flags go straight into the static
// ContentDataStore under the hand-over key. The screen is not told, so a test that then looks at
// its widgets has to call refresh() first.
void giveTest(const QString &key, const QString &text, bool shuffleQ = false)
{
    ContentDataStore::saveTestQuestions(key, {sampleQuestion(text)});
    ContentDataStore::saveTestShuffle(key, shuffleQ, false);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data supplies the rows for the
// slot of the same name. Each test builds its own CourseBackend and then a WizardApp on it, in
// that order, so that the app is destroyed before the server it was given. ContentDataStore is
// reached through static calls and belongs to no single test, which is why keys and leftovers
// matter here.
class CourseStructureTest : public QObject {
    Q_OBJECT
private slots:
    // The layout string is more than a label: the test reads its prefix (own or sub) to choose
    // where the content goes and its suffix to choose what is missing. A new row has to keep to
    // that pattern. The two numbers are the counts the screen should report.
    void readyRuleCountsWhatTheSaveWrites_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("videos");
        QTest::addColumn<int>("tests");
        QTest::newRow("named topic with both") << "own" << 1 << 1;
        QTest::newRow("unnamed topic with both") << "own-unnamed" << 0 << 0;
        QTest::newRow("video only") << "own-video" << 1 << 0;
        QTest::newRow("named subtopic with both") << "sub" << 1 << 1;
        QTest::newRow("unnamed subtopic with both") << "sub-unnamed" << 0 << 0;
        // In the two hidden rows the content is complete and named, but the switch points to the
        // other kind of content, so neither the video nor the test may count.
        QTest::newRow("own video and test hidden by the switch") << "own-hidden" << 0 << 0;
        QTest::newRow("subtopic rows hidden by the switch") << "sub-hidden" << 0 << 0;
    }
    void readyRuleCountsWhatTheSaveWrites()
    {
        QFETCH(QString, layout);
        QFETCH(int, videos);
        QFETCH(int, tests);
        CourseBackend server;
        WizardApp app(server);
        const Course course = app.storedCourse(QStringLiteral("Kimyo"));
        KursTarkibiScreen *screen = app.openStructure(course);
        // A structure without topics shows the hint and has no save button at all, rather than a
        // disabled one.
        QVERIFY(app.child(screen, QStringLiteral("contentHint")));
        QVERIFY(!app.child(screen, QStringLiteral("saveType")));

        WizardTopicEntry &topic = screen->addTopic();
        // Two blanks stand for a missing name, so a name made of spaces must count as none. For
        // sub-unnamed the topic itself keeps the name Atom, so the zero counts can come only from
        // the subtopic's empty name.
        topic.name->setText(layout.endsWith(QLatin1String("-unnamed")) &&
                                    layout.startsWith(QLatin1String("own"))
                                ? QStringLiteral("  ")
                                : QStringLiteral("Atom"));
        if (layout.startsWith(QLatin1String("own"))) {
            topic.video = sampleVideo(QStringLiteral("v1"));
            if (layout != QLatin1String("own-video"))
                giveTest(screen->topicKey(topic), QStringLiteral("Savol"));
            // The switch is turned after the video and test are in place, so the counts have to
            // leave out content that was really entered.
            if (layout == QLatin1String("own-hidden"))
                screen->setHasSubtopics(topic.id, true);
        } else {
            screen->setHasSubtopics(topic.id, true);
            WizardSubtopicEntry &sub = screen->addSubtopic(topic.id);
            sub.name->setText(layout == QLatin1String("sub-unnamed") ? QString()
                                                                     : QStringLiteral("Elektron"));
            sub.video = sampleVideo(QStringLiteral("v2"));
            giveTest(screen->subtopicKey(topic, sub), QStringLiteral("Savol"));
            // Turning the switch back hides a named subtopic that has both a video and a test. The
            // topic has no content of its own, so both counts drop to 0.
            if (layout == QLatin1String("sub-hidden"))
                screen->setHasSubtopics(topic.id, false);
        }
        // What the video editor and the composer do when they close.
        screen->refresh();
        QCOMPARE(screen->savedVideoCount(), videos);
        QCOMPARE(screen->savedTestCount(), tests);
        // One of each is needed. The own-video row gives 1 and 0, so it is not ready although its
        // topic is named and has a video.
        const bool ready = videos >= 1 && tests >= 1;
        // Polled, as the button may appear or go only after the event loop has run.
        QTRY_COMPARE(app.child(screen, QStringLiteral("saveType")) != nullptr, ready);
        if (!ready) {
            // Even started from elsewhere, the save is refused instead of congratulated.
            screen->goNext();
            QTRY_COMPARE(app.snack(), QStringLiteral("Kamida 1 ta video va 1 ta test qo'shing"));
            // Checked once the snack is up, when the refusal has already been handled, so a sheet
            // opened by goNext() would not be missed for being late.
            QVERIFY(!app.layer(QStringLiteral("saveTypeSheet")));
        }
    }

    // The name is first typed with key events, as a user would do it, and later cleared through
    // the entry's own field. The buttons have to follow both ways of changing it.
    void topicButtonsFollowTheName()
    {
        CourseBackend server;
        WizardApp app(server);
        KursTarkibiScreen *screen = app.openStructure(app.storedCourse(QStringLiteral("Kimyo")));
        click(app.child(screen, QStringLiteral("addTopic")));
        QCOMPARE(int(screen->topics().size()), 1);
        WizardTopicEntry &topic = *screen->topics().front();
        QCOMPARE(topic.id, QStringLiteral("topic_1"));
        TopicCard *card = screen->card(topic.id);
        QVERIFY(!card->ownButtons()->isActive());
        QTest::keyClicks(card->nameEdit(), QStringLiteral("Atom"));
        QVERIFY(card->ownButtons()->isActive());
        screen->setHasSubtopics(topic.id, true);
        QVERIFY(card->addSubtopicButton()->isEnabled());
        // The switch here needs no name.
        topic.name->setText(QString());
        QVERIFY(!card->addSubtopicButton()->isEnabled());
        QVERIFY(card->subtopicSwitch()->isEnabled());
    }

    // Ids come from counters that do not go back. Topics 1 and 2 exist and topic 1 is removed, so
    // counting the remaining topics would give topic_2 a second time, and two entries would share
    // a hand-over key. The subtopic counter runs across topics: the first subtopic of the second
    // topic is sub_2.
    void idsContinueAfterRemovals()
    {
        CourseBackend server;
        WizardApp app(server);
        KursTarkibiScreen *screen = app.openStructure(app.storedCourse(QStringLiteral("Kimyo")));
        // The ids are copied into strings of their own, because the entry that addTopic() returns
        // is gone after removeTopic().
        const QString first = screen->addTopic().id;
        const QString second = screen->addTopic().id;
        QCOMPARE(screen->addSubtopic(first).id, QStringLiteral("sub_1"));
        QCOMPARE(screen->addSubtopic(second).id, QStringLiteral("sub_2"));
        screen->removeTopic(first);
        QCOMPARE(screen->addTopic().id, QStringLiteral("topic_3"));
        QCOMPARE(screen->topics().front()->id, QStringLiteral("topic_2"));
    }

    void builtSectionAndOneUpdateWithTheStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("withDay");
        QTest::newRow("published") << "published" << false;
        QTest::newRow("scheduled") << "scheduled" << true;
        QTest::newRow("draft") << "draft" << false;
        QTest::newRow("archived") << "archived" << false;
    }
    // Three topics go in: one with its own content, one split into an unnamed and a named
    // subtopic, and one without a name. Two topics must come out, the second with one subtopic, in
    // a single request whatever the status is.
    void builtSectionAndOneUpdateWithTheStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, withDay);
        CourseBackend server;
        WizardApp app(server);
        const Course course = app.storedCourse(QStringLiteral("Kimyo"));
        KursTarkibiScreen *screen = app.openStructure(course);
        WizardTopicEntry &own = screen->addTopic();
        // The blanks around the name must not reach the section: the topic, its subtopic and the
        // test title are all expected as plain Atom.
        own.name->setText(QStringLiteral(" Atom "));
        own.video = sampleVideo(QStringLiteral("v1"));
        // Question shuffling is switched on here so that the check further down sees a value
        // handed over from the store and not just a default.
        giveTest(screen->topicKey(own), QStringLiteral("Proton?"), true);
        WizardTopicEntry &split = screen->addTopic();
        split.name->setText(QStringLiteral("Bog'lar"));
        screen->setHasSubtopics(split.id, true);
        // This subtopic takes the id sub_1 and has a video, yet without a name it is left out, and
        // its video with it.
        WizardSubtopicEntry &unnamed = screen->addSubtopic(split.id);
        unnamed.video = sampleVideo(QStringLiteral("lost"));
        WizardSubtopicEntry &named = screen->addSubtopic(split.id);
        named.name->setText(QStringLiteral("Ion"));
        named.video = sampleVideo(QStringLiteral("v2"));
        screen->addTopic(); // unnamed: left out

        // Requests recorded before the save are subtracted, so the 1 expected below counts only
        // what save() sends.
        const int patchesBefore = app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size();
        // Counted from today, so that the date stays in the future whenever the test runs.
        const QDate day = QDate::currentDate().addDays(3);
        // Waits for the save to finish, so its request is already recorded when the list is read
        // again. The day is passed only for the scheduled row.
        const bool saved =
            async::waitFor(screen->save({status, withDay ? std::optional<QDate>(day) : std::nullopt}));
        QVERIFY(saved);
        const auto patches = app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/") + course.id);
        QCOMPARE(patches.size() - patchesBefore, 1);
        const Json body = patches.last().json();
        // The status is sent twice, beside the data and inside it, and the two must agree.
        QCOMPARE(text(body.at("status")), status);
        const Json data = body.at("data");
        QCOMPARE(text(data.at("status")), status);
        // The chosen day is sent as its midnight, for example 2030-05-04T00:00:00. Only the start
        // of the text is compared, so what may follow the seconds is left open.
        if (withDay)
            QVERIFY(QString::fromStdString(data.at("scheduledAt").get<std::string>())
                        .startsWith(day.toString(Qt::ISODate) + QStringLiteral("T00:00:00")));
        const Json sections = data.at("sections");
        // The whole structure goes into one section, which carries the course's name.
        QCOMPARE(sections.size(), std::size_t(1));
        QCOMPARE(text(sections[0].at("id")), QStringLiteral("main_section"));
        QCOMPARE(text(sections[0].at("name")), QStringLiteral("Kimyo"));
        const Json topics = sections[0].at("topics");
        QCOMPARE(topics.size(), std::size_t(2));
        QCOMPARE(text(topics[0].at("id")), QStringLiteral("topic_1"));
        QCOMPARE(text(topics[0].at("name")), QStringLiteral("Atom"));
        // A topic with its own content is saved as a topic with one subtopic. That subtopic's id
        // is the topic's id with _sub added, and its name is the topic's name.
        const Json ownSub = topics[0].at("subtopics")[0];
        QCOMPARE(text(ownSub.at("id")), QStringLiteral("topic_1_sub"));
        QCOMPARE(text(ownSub.at("name")), QStringLiteral("Atom"));
        QCOMPARE(text(ownSub.at("video").at("id")), QStringLiteral("v1"));
        QCOMPARE(text(ownSub.at("test").at("title")), QStringLiteral("Atom"));
        // Nothing in this test sets a passing score, so 85 has to come from the code that builds
        // the section.
        QCOMPARE(ownSub.at("test").at("passingScore").get<double>(), 85.0);
        QCOMPARE(text(ownSub.at("test").at("shuffleQuestions")), QStringLiteral("true"));
        QCOMPARE(text(ownSub.at("test").at("questions")[0].at("text")), QStringLiteral("Proton?"));
        // The saved test takes the hand-over key as its id.
        QCOMPARE(text(ownSub.at("test").at("id")), screen->topicKey(own));
        const Json splitSubs = topics[1].at("subtopics");
        QCOMPARE(splitSubs.size(), std::size_t(1));
        // Still sub_2 although it is now the only one: leaving out sub_1 does not renumber the
        // rest.
        QCOMPARE(text(splitSubs[0].at("id")), QStringLiteral("sub_2"));
        QCOMPARE(text(splitSubs[0].at("video").at("id")), QStringLiteral("v2"));
        // This subtopic was given no test. A missing field and a null are both accepted as saying
        // so.
        QVERIFY(!splitSubs[0].contains("test") || splitSubs[0].at("test").is_null());
        // The course in the app's own store has to carry the new status too, not only the request.
        QCOMPARE(app.store()->getCourse(course.id)->status, courseStatusFromName(status));
    }

    void sheetChoiceLeadsToTheCongratulationAndHome()
    {
        CourseBackend server;
        WizardApp app(server);
        KursTarkibiScreen *screen = app.openStructure(app.storedCourse(QStringLiteral("Kimyo")));
        WizardTopicEntry &topic = screen->addTopic();
        topic.name->setText(QStringLiteral("Atom"));
        topic.video = sampleVideo(QStringLiteral("v1"));
        giveTest(screen->topicKey(topic), QStringLiteral("Savol"));
        // giveTest() wrote past the screen, so the counts are taken again here; without both a
        // video and a test there is no save button to click.
        screen->refresh();
        click(app.child(screen, QStringLiteral("saveType")));
        ModalLayer *sheet = nullptr;
        // The assignment sits inside the condition so that each poll looks the layer up again and
        // the pointer is set as soon as the sheet exists.
        QTRY_VERIFY((sheet = app.layer(QStringLiteral("saveTypeSheet"))) != nullptr);
        QCOMPARE(app.child<QLabel>(sheet, QStringLiteral("videoCount"))->text(),
                 QStringLiteral("1 ta video"));
        QCOMPARE(app.child<QLabel>(sheet, QStringLiteral("testCount"))->text(), QStringLiteral("1 ta test"));
        clickIn(app, QStringLiteral("saveTypeSheet"), QStringLiteral("save_published"));
        QTRY_VERIFY(app.layer(QStringLiteral("congratsDialog")));
        QVERIFY(!app.layer(QStringLiteral("saveTypeSheet")));
        clickIn(app, QStringLiteral("congratsDialog"), QStringLiteral("congratsContinue"));
        // A depth of 1 means the structure screen has left the stack too, and only the first
        // screen remains.
        QTRY_COMPARE(Navigator::app()->depth(), 1);
    }

    void failedUpdateStaysWithoutCongratulation()
    {
        CourseBackend server;
        WizardApp app(server);
        KursTarkibiScreen *screen = app.openStructure(app.storedCourse(QStringLiteral("Kimyo")));
        WizardTopicEntry &topic = screen->addTopic();
        topic.name->setText(QStringLiteral("Atom"));
        topic.video = sampleVideo(QStringLiteral("v1"));
        giveTest(screen->topicKey(topic), QStringLiteral("Savol"));
        // Set only after the course is stored and opened, so that the failure hits the save and
        // not the preparation.
        server.updateStatus = 500;
        // A refused update comes back as false and not as an exception, and the message reaches
        // the user through the snack.
        QVERIFY(!async::waitFor(screen->save({QStringLiteral("published"), std::nullopt})));
        QTRY_COMPARE(app.snack(), QStringLiteral("Xato: ApiException(500): Saqlab bo'lmadi"));
        QVERIFY(!app.layer(QStringLiteral("congratsDialog")));
        // The screen stays on top with its topic still there, so the user can try again without
        // entering everything anew.
        QCOMPARE(app.top(), screen);
        QCOMPARE(int(screen->topics().size()), 1);
    }

    // Asks the sheet directly, without the screen's ready rule: the screen has no topics, and the
    // 3 and 2 shown in the sheet are simply the numbers passed in.
    void schedulingPickerRangeAndCancel()
    {
        CourseBackend server;
        WizardApp app(server);
        KursTarkibiScreen *screen = app.openStructure(app.storedCourse(QStringLiteral("Kimyo")));
        Q_UNUSED(screen);
        bool done = false;
        std::optional<SaveChoice> choice;
        // The lambda captures nothing on purpose. It is a temporary that ends with this statement,
        // while its coroutine goes on waiting, so captures would dangle. Parameters live in the
        // coroutine frame, and the two references point to locals of the test.
        [](QPointer<QWidget> anchor, bool &done, std::optional<SaveChoice> &choice) -> Task<> {
            choice = co_await SaveTypeSheet::ask(anchor, 3, 2);
            done = true;
        }(QPointer<QWidget>(screen), done, choice);
        ModalLayer *sheet = nullptr;
        QTRY_VERIFY((sheet = app.layer(QStringLiteral("saveTypeSheet"))) != nullptr);
        QCOMPARE(app.child<QLabel>(sheet, QStringLiteral("videoCount"))->text(),
                 QStringLiteral("3 ta video"));
        QCOMPARE(app.child<QLabel>(sheet, QStringLiteral("testCount"))->text(), QStringLiteral("2 ta test"));
        click(app.child(sheet, QStringLiteral("save_scheduled")));
        QCalendarWidget *calendar = nullptr;
        QTRY_VERIFY((calendar = app.composerApp.app.window->findChild<QCalendarWidget *>(
                         QStringLiteral("datePickerCalendar"))) != nullptr);
        const QDate today = QDate::currentDate();
        // Tomorrow is preselected, while the range runs from today up to and including 365 days
        // ahead.
        QCOMPARE(calendar->selectedDate(), today.addDays(1));
        QCOMPARE(calendar->minimumDate(), today);
        QCOMPARE(calendar->maximumDate(), today.addDays(365));
        click(app.composerApp.app.window->findChild<QWidget *>(QStringLiteral("datePickerCancel")));
        QVERIFY(networkIdle(*app.composerApp.app.fixture.api));
        // Cancelling the picker leads back to the sheet and does not answer it: ask() is still
        // waiting, so the same button can be clicked again.
        QVERIFY(app.layer(QStringLiteral("saveTypeSheet")));
        QVERIFY(!done);
        click(app.child(sheet, QStringLiteral("save_scheduled")));
        QCalendarWidget *again = nullptr;
        // Visibility is checked as well, so that a calendar from the cancelled picker that is
        // still in the widget tree is not taken for the new one.
        QTRY_VERIFY((again = app.composerApp.app.window->findChild<QCalendarWidget *>(
                         QStringLiteral("datePickerCalendar"))) != nullptr &&
                    again->isVisible());
        // Ten days ahead lies within the range and differs from the preselected day, so the result
        // shows that the selection was read.
        again->setSelectedDate(today.addDays(10));
        click(app.composerApp.app.window->findChild<QWidget *>(QStringLiteral("datePickerConfirm")));
        QTRY_VERIFY(done);
        QVERIFY(choice);
        QCOMPARE(choice->status, QStringLiteral("scheduled"));
        QCOMPARE(choice->day, std::optional<QDate>(today.addDays(10)));
    }

    void congratulationContinuesByItselfOnce()
    {
        CourseBackend server;
        WizardApp app(server);
        KursTarkibiScreen *screen = app.openStructure(app.storedCourse(QStringLiteral("Kimyo")));
        int continued = 0;
        QElapsedTimer clock;
        // Started before the dialog is shown, so the measured time cannot come out shorter than
        // the dialog's own wait.
        clock.start();
        // The counter goes up each time the wait for the dialog ends. As above, everything is
        // passed as a parameter because the lambda is gone before its coroutine finishes.
        [](QPointer<QWidget> anchor, int &continued) -> Task<> {
            co_await CongratsDialog::show(anchor, QStringLiteral("Matn"), CongratsOrbit::Course);
            ++continued;
        }(QPointer<QWidget>(screen), continued);
        // Looked up without polling: the coroutine runs at once up to its first suspension, and
        // the dialog must be up by then. The QPointer turns null if the dialog is deleted, which
        // the later check relies on.
        QPointer<ModalLayer> dialog = app.layer(QStringLiteral("congratsDialog"));
        QVERIFY(dialog);
        // The extra ten seconds are slack for a slow machine; the lower limit is checked
        // separately below.
        QTRY_COMPARE_WITH_TIMEOUT(continued, 1, CongratsDialog::kAutoContinueMs + 10000);
        // Not before its time (a coarse timer may be 5 % early), and only once.
        QVERIFY(clock.elapsed() >= CongratsDialog::kAutoContinueMs * 95 / 100);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || dialog->isClosed(), 10000);
        // Lets events that are still queued run, so that a second continuation would show in the
        // counter before the last check.
        drainEvents();
        QCOMPARE(continued, 1);
    }

    void orbitsOfTheTwoWizards()
    {
        // Emoji 7 (odd, second half) of the course and emoji 4 of the lesson, at v = 1.
        const CongratsDialog::Orbiter course = CongratsDialog::orbiter(CongratsOrbit::Course, 7, 1);
        // Worked out: 0.5 + 7 / 24 is about 0.792, times 44.2 about 34.99, so x is about 25.01, to
        // the left of the centre at 60.
        QCOMPARE(course.at.x(), 60 - 44.2 * (0.5 + 7 / 24.0));
        // Here 0.3 + 0.7 * 0.75 is 0.825, times 40 is 33, so y is 63.
        QCOMPARE(course.at.y(), 30 + 40 * (0.3 + 0.7 * 3 / 4.0));
        QCOMPARE(course.size, 18.0);
        QCOMPARE(course.opacity, 0.7);
        const CongratsDialog::Orbiter lesson = CongratsDialog::orbiter(CongratsOrbit::Lesson, 4, 1);
        // Here 0.4 + 0.2 is 0.6, times 52 is 31.2, so x is 91.2, on the right of the centre this
        // time. The y below is 30 + 12 = 42.
        QCOMPARE(lesson.at.x(), 60 + 52 * (0.4 + 0.6 * 1 / 3.0));
        QCOMPARE(lesson.at.y(), 30 + 40 * (0.3 + 0.0));
        QCOMPARE(lesson.opacity, 1.0);
    }

    // Three openings in one run: the first course, a second course, then the first again. The
    // second must get another key, the third gets the same key but must find nothing under it.
    void twoCoursesInOneRunShareNoQuestion()
    {
        CourseBackend server;
        WizardApp app(server);
        const Course first = app.storedCourse(QStringLiteral("Kimyo"));
        const Course second = app.storedCourse(QStringLiteral("Fizika"));
        QVERIFY(first.id != second.id);

        KursTarkibiScreen *a = app.openStructure(first);
        WizardTopicEntry &topicA = a->addTopic();
        topicA.name->setText(QStringLiteral("Atom"));
        const QString keyA = a->topicKey(topicA);
        // The composer leaves its questions and its draft under the key, as it does when used.
        TestTuzishScreen *composerA = app.composerApp.open(keyA, {}, TestContext::kurs);
        composerA->addQuestion();
        composer::fill(*composerA->entries().back(), QStringLiteral("Kimyo savoli"));
        // Saved explicitly, so that the store holds the questions as well as the draft the
        // composer leaves behind.
        ContentDataStore::saveTestQuestions(keyA, composerA->buildQuestionList());
        app.composerApp.leave();
        // Shows that the test really was found under this key; without it the zeros expected later
        // would prove little.
        QCOMPARE(a->savedTestCount(), 1);
        Navigator::app()->popToFirst();

        KursTarkibiScreen *b = app.openStructure(second);
        WizardTopicEntry &topicB = b->addTopic();
        topicB.name->setText(QStringLiteral("Atom"));
        // Both topics have the same id, as numbering starts anew on each screen. The key therefore
        // has to depend on the course as well as on the topic.
        QCOMPARE(topicB.id, topicA.id);
        QVERIFY(b->topicKey(topicB) != keyA);
        QCOMPARE(b->savedTestCount(), 0);
        TestTuzishScreen *composerB = app.composerApp.open(b->topicKey(topicB), {}, TestContext::kurs);
        QVERIFY(networkIdle(*app.composerApp.app.fixture.api));
        // A draft taken over from the first course would show up here as an entry with its
        // question text.
        for (const auto &entry : composerB->entries())
            QVERIFY(entry->questionCtrl->text() != QStringLiteral("Kimyo savoli"));
        app.composerApp.leave();
        Navigator::app()->popToFirst();

        // The same course opened again starts its topics empty too: under the same name, so that
        // the count would see a test left under the key.
        KursTarkibiScreen *again = app.openStructure(first);
        WizardTopicEntry &topicAgain = again->addTopic();
        topicAgain.name->setText(QStringLiteral("Atom"));
        // The key is the same as before, so the empty results below can come only from the old
        // content having been cleared. The store, the screen's count and the composer's draft are
        // each checked, as each could keep the test alive.
        QCOMPARE(again->topicKey(topicAgain), keyA);
        QVERIFY(ContentDataStore::testQuestions().value(keyA).isEmpty());
        QCOMPARE(again->savedTestCount(), 0);
        QVERIFY(!TestTuzishScreen::draftFor(keyA));
    }

    void removingAnEntryKeepsTheNextOnesTest_data()
    {
        QTest::addColumn<bool>("subtopics");
        QTest::newRow("first topic removed") << false;
        QTest::newRow("first subtopic removed") << true;
    }
    // Two entries each get their own test and the first is removed. The second moves to the front
    // and must keep its own question, so tests have to be found by id and not by position.
    void removingAnEntryKeepsTheNextOnesTest()
    {
        QFETCH(bool, subtopics);
        CourseBackend server;
        WizardApp app(server);
        KursTarkibiScreen *screen = app.openStructure(app.storedCourse(QStringLiteral("Kimyo")));
        if (!subtopics) {
            WizardTopicEntry &one = screen->addTopic();
            one.name->setText(QStringLiteral("Birinchi"));
            giveTest(screen->topicKey(one), QStringLiteral("Birinchi savol"));
            WizardTopicEntry &two = screen->addTopic();
            two.name->setText(QStringLiteral("Ikkinchi"));
            giveTest(screen->topicKey(two), QStringLiteral("Ikkinchi savol"));
            // Passes a copy of the id: a reference into the entry would dangle once the entry is
            // destroyed during the call.
            screen->removeTopic(QString(one.id));
        } else {
            WizardTopicEntry &topic = screen->addTopic();
            topic.name->setText(QStringLiteral("Mavzu"));
            screen->setHasSubtopics(topic.id, true);
            WizardSubtopicEntry &one = screen->addSubtopic(topic.id);
            one.name->setText(QStringLiteral("Birinchi"));
            giveTest(screen->subtopicKey(topic, one), QStringLiteral("Birinchi savol"));
            WizardSubtopicEntry &two = screen->addSubtopic(topic.id);
            two.name->setText(QStringLiteral("Ikkinchi"));
            giveTest(screen->subtopicKey(topic, two), QStringLiteral("Ikkinchi savol"));
            // The entry goes with its removal: keep its id.
            const QString gone = one.id;
            screen->removeSubtopic(topic.id, gone);
            // The row's widget may go a little later than the entry, hence the polling.
            QTRY_VERIFY(!screen->card(topic.id)->subtopicRow(gone));
        }
        const QList<Topic> built = screen->builtTopics();
        QCOMPARE(built.size(), 1);
        // One set of checks serves both rows, because a topic with its own content is also built
        // as one subtopic under the topic's name.
        QCOMPARE(built[0].subtopics.size(), 1);
        const Subtopic &kept = built[0].subtopics[0];
        QCOMPARE(kept.name, QStringLiteral("Ikkinchi"));
        QVERIFY(kept.test);
        QCOMPARE(kept.test->questions.first().text, QStringLiteral("Ikkinchi savol"));
        QCOMPARE(screen->savedTestCount(), 1);
    }

    void composerDraftCanBeDroppedOrReseeded()
    {
        CourseBackend server;
        WizardApp app(server);
        // No screen or course is needed: the composer, the store and HandOverKeys all work on a
        // plain string key.
        const QString key = QStringLiteral("test_topic_9@seed");
        TestTuzishScreen *composer = app.composerApp.open(key, {}, TestContext::kurs);
        composer->addQuestion();
        composer::fill(*composer->entries().back(), QStringLiteral("Eski"));
        app.composerApp.leave();
        QVERIFY(TestTuzishScreen::draftFor(key));

        CourseTest stored;
        stored.questions = {sampleQuestion(QStringLiteral("Yangi"))};
        stored.shuffleVariants = true;
        // Seeding has to put the stored test in the content store, with its shuffle flag, and
        // leave a draft under the key, although the composer has already left one there.
        HandOverKeys::seed(key, stored);
        const std::optional<DraftSnapshot> draft = TestTuzishScreen::draftFor(key);
        QVERIFY(draft);
        QCOMPARE(draft->questions.size(), 1);
        QVERIFY(ContentDataStore::testShuffleV(key));
        QCOMPARE(ContentDataStore::testQuestions().value(key).first().text, QStringLiteral("Yangi"));

        HandOverKeys::clear(key);
        QVERIFY(!TestTuzishScreen::draftFor(key));
        // Asks for the key itself and not for an empty list, so that clear() has to remove the
        // entry. The shuffle flag then reads as false again.
        QVERIFY(!ContentDataStore::testQuestions().contains(key));
        QVERIFY(!ContentDataStore::testShuffleV(key));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below,
// after the class is known.
TOVREL_REGISTER_TEST(CourseStructureTest);
#include "course_structure_test.moc"
