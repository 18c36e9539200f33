// The lesson information step and its exit question: the checks before Next, the draft it
// creates, a repeated or doubled Next, the status save it hands on, and the exit question's paths.
#include "lesson_support.h"
#include "support/test_main.h"

#include "support/settled.h"
#include "widgets/premium_controls.h"

using namespace lessons;
using composer::click;

// Drives the single-lesson form through its real screen against a fake backend, then checks what
// reached the network, the lesson store and the navigation stack. Qt Test runs the private slots
// as tests, and a slot ending in _data supplies the rows for its namesake. Each test builds its
// own CourseBackend first and a LessonApp on top of it, so no lesson or request carries over;
// delays and failure codes are set on the backend before the app starts. Screens change and
// replies arrive through the event loop, so such results are polled with the QTRY macros, and
// requests are counted only after the awaited outcome has shown.
class LessonInfoTest : public QObject {
    Q_OBJECT
private slots:
    void nextReportsTheFirstFailingRuleAndSendsNothing()
    {
        CourseBackend server;
        LessonApp app(server);
        AlohidaDarsScreen *screen = app.openLesson();
        struct Attempt {
            const char *name;
            const char *price;
            const char *message;
        };
        // The rows fix the order of the rules. With both fields empty the name message wins, so
        // the name is checked before the price. Spaces alone count as no name even beside a valid
        // price, and a price of 0 is refused like an empty one.
        const Attempt attempts[] = {
            {"", "", "Dars nomini kiriting"},
            {"   ", "49 000", "Dars nomini kiriting"},
            {"Atom", "", "Narxni belgilang"},
            {"Atom", "0", "Narxni belgilang"},
        };
        for (const Attempt &attempt : attempts) {
            // Neighbouring rows expect the same text, so a message left from the previous attempt
            // would satisfy the comparison before the new click had any effect.
            app.composerApp.clearSnacks();
            screen->nameEdit()->setText(QString::fromUtf8(attempt.name));
            screen->price()->priceEdit()->setText(QString::fromUtf8(attempt.price));
            click(app.child(screen, QStringLiteral("goNext")));
            QTRY_COMPARE(app.snack(), QString::fromUtf8(attempt.message));
            QCOMPARE(app.top(), screen);
        }
        // Checked once for all four attempts: a refused Next must not create a lesson.
        QVERIFY(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).isEmpty());

        // Free, the price text left in the field is neither checked nor sent.
        screen->price()->setFree(true);
        // The last row left the name "Atom" and the price "0" in the form. That price was refused
        // a moment ago, so getting through now depends on the free switch alone.
        click(app.child(screen, QStringLiteral("goNext")));
        QTRY_VERIFY(qobject_cast<AlohidaDarsTarkibiScreen *>(app.top()));
        const QList<Json> posts = app.bodies(QStringLiteral("POST"), QStringLiteral("/contents"));
        QCOMPARE(posts.size(), 1);
        // A free lesson has no price at the top level of the body, while the nested data still
        // carries 0 together with the isFree flag.
        QVERIFY(!posts[0].contains("price"));
        QCOMPARE(posts[0]["data"]["price"].get<double>(), 0.0);
        QCOMPARE(posts[0]["data"]["isFree"].get<bool>(), true);
    }

    void firstNextCreatesTheDraftAndBindsTheStructureToIt()
    {
        CourseBackend server;
        LessonApp app(server);
        AlohidaDarsScreen *screen = app.openLesson();
        // The outer spaces are deliberate: the title expected in the request below has none.
        screen->nameEdit()->setText(QStringLiteral("  Atom tuzilishi  "));
        screen->description()->setText(QStringLiteral("**Yadro** va elektronlar"));
        screen->emoji()->select(QStringLiteral("🧪"));
        screen->price()->priceEdit()->setText(QStringLiteral("49000"));
        // The field groups the digits as they are set, so the text on display differs from the
        // number sent. The body must carry 49000, not the grouped text.
        QCOMPARE(screen->price()->priceEdit()->text(), QStringLiteral("49 000"));
        // Calls the switch's change handler directly instead of clicking it; the result is read
        // back below as oneTimeReferralEnabled.
        screen->promo()->onChanged(true);
        // Off, the mode still carries the slider's value.
        screen->videoSlider()->setValue(37);
        click(app.child(screen, QStringLiteral("goNext")));
        AlohidaDarsTarkibiScreen *step = nullptr;
        // The cast is repeated on each poll, so step stays null until the structure step is on
        // top. On a timeout the macro returns from the test, so step is not used while null below.
        QTRY_VERIFY((step = qobject_cast<AlohidaDarsTarkibiScreen *>(app.top())) != nullptr);

        const QList<Json> posts = app.bodies(QStringLiteral("POST"), QStringLiteral("/contents"));
        QCOMPARE(posts.size(), 1);
        const Json &body = posts[0];
        QCOMPARE(courses::text(body["title"]), QStringLiteral("Atom tuzilishi"));
        QCOMPARE(courses::text(body["type"]), QStringLiteral("lesson"));
        QCOMPARE(courses::text(body["status"]), QStringLiteral("draft"));
        QCOMPARE(body["price"].get<double>(), 49000.0);
        // The description belongs under data only; a second copy at the top level would fail here.
        QVERIFY(!body.contains("description"));
        const Json &data = body["data"];
        QCOMPARE(courses::text(data["description"]), QStringLiteral("**Yadro** va elektronlar"));
        QCOMPARE(courses::text(data["emoji"]), QStringLiteral("🧪"));
        QCOMPARE(data["isFree"].get<bool>(), false);
        QCOMPARE(data["oneTimeReferralEnabled"].get<bool>(), true);
        QCOMPARE(data["isSpecialModeEnabled"].get<bool>(), false);
        // The 37 set above snaps to the nearest step of five: 37 / 5 = 7.4, rounded to 7, gives
        // 35. It is sent although special mode is off.
        QCOMPARE(data["videoRequiredPercent"].get<qint64>(), 35);
        QVERIFY(data["topics"].empty());

        // The step works on the lesson the backend created, as the store holds it.
        QCOMPARE(step->lessonId(), QStringLiteral("srv_1"));
        // The form remembers the id as well, which lets a later Next or exit save change this
        // lesson instead of creating another.
        QCOMPARE(*screen->createdId(), QStringLiteral("srv_1"));
        QVERIFY(app.lessons()->getLesson(QStringLiteral("srv_1")));
        // The badge on the structure step shows the trimmed name, not the text typed into the
        // form.
        auto *badgeName = app.child<QLabel>(step, QStringLiteral("contentBadgeName"));
        QVERIFY(badgeName);
        QCOMPARE(badgeName->text(), QStringLiteral("Atom tuzilishi"));
    }

    void specialModeOffersOnlyStepsOfFive()
    {
        CourseBackend server;
        LessonApp app(server);
        AlohidaDarsScreen *screen = app.openLesson();
        QVERIFY(!screen->videoSlider()->isVisible());
        screen->specialSwitch()->onChanged(true);
        QTRY_VERIFY(screen->videoSlider()->isVisible());
        // Values round to the nearest five and do not go below 10. So 3 would round to 5 but is
        // raised to 10, 12.4 falls to 10, 13 rises to 15, and 101 ends at 100. The badge must show
        // the snapped value, not the one given.
        for (const auto &[given, shown] :
             {std::pair{3.0, 10.0}, {12.4, 10.0}, {13.0, 15.0}, {101.0, 100.0}}) {
            screen->videoSlider()->setValue(given);
            QCOMPARE(screen->videoSlider()->value(), shown);
            QCOMPARE(screen->videoSlider()->badge()->text(), QStringLiteral("%1%").arg(int(shown)));
        }
        // The lesson is built from the live controls, so it carries the 100 left by the last pair
        // above.
        QCOMPARE(screen->buildLesson().isSpecialModeEnabled, true);
        QCOMPARE(screen->buildLesson().videoRequiredPercent, 100);
    }

    void aRepeatedNextUpdatesTheLessonCreatedFirst()
    {
        CourseBackend server;
        LessonApp app(server);
        AlohidaDarsScreen *screen = app.openLesson();
        screen->nameEdit()->setText(QStringLiteral("Atom"));
        screen->price()->setFree(true);
        click(app.child(screen, QStringLiteral("goNext")));
        AlohidaDarsTarkibiScreen *first = nullptr;
        QTRY_VERIFY((first = qobject_cast<AlohidaDarsTarkibiScreen *>(app.top())) != nullptr);
        // Going back uncovers the same form object, with its fields and the created id still in
        // place.
        first->goBack();
        QTRY_COMPARE(app.top(), screen);

        // The new name makes the second request recognisable: the patch must carry the current
        // form, not the values of the first Next.
        screen->nameEdit()->setText(QStringLiteral("Atom tuzilishi"));
        click(app.child(screen, QStringLiteral("goNext")));
        AlohidaDarsTarkibiScreen *second = nullptr;
        QTRY_VERIFY((second = qobject_cast<AlohidaDarsTarkibiScreen *>(app.top())) != nullptr);
        // This counts both rounds, so the single creation is the one from the first Next.
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        const auto patches = app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/"));
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches[0].route, QStringLiteral("/contents/srv_1"));
        QCOMPARE(courses::text(patches[0].json()["title"]), QStringLiteral("Atom tuzilishi"));
        QCOMPARE(second->lessonId(), QStringLiteral("srv_1"));
        // The update must replace the stored lesson; an entry added beside it would make two.
        QCOMPARE(app.lessons()->lessons().size(), 1);
    }

    void nextIsIgnoredWhileItsRequestRuns()
    {
        CourseBackend server;
        // Holds the reply back long enough for the test to observe the running state and press
        // again before the creation finishes.
        server.delayMs = 400;
        LessonApp app(server);
        AlohidaDarsScreen *screen = app.openLesson();
        screen->nameEdit()->setText(QStringLiteral("Atom"));
        screen->price()->setFree(true);
        click(app.child(screen, QStringLiteral("goNext")));
        QTRY_VERIFY(screen->isGoing());
        // The bottom button turns into a spinner; both buttons do nothing meanwhile.
        QVERIFY(app.child(screen, QStringLiteral("nextSpinner")));
        click(app.child(screen, QStringLiteral("goNextTop")));
        // Calling goNext directly bypasses the buttons, so the repeat has to be refused by the
        // method itself and not just by a disabled control.
        screen->goNext();
        QTRY_VERIFY(qobject_cast<AlohidaDarsTarkibiScreen *>(app.top()));
        // Waits for the network to settle before counting, so that a second creation still under
        // way is not missed.
        QVERIFY(networkIdle(*app.composerApp.app.fixture.api));
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        // The depth is the base screen, the form and one structure step. A doubled Next that
        // pushed its step twice would give 4.
        QCOMPARE(Navigator::app()->depth(), 3);
    }

    // Next's creation runs: the back arrow asks nothing and the exit save cannot start a second
    // lesson beside it.
    void aRunningNextTakesNoExitSave()
    {
        CourseBackend server;
        // Longer than in the previous test because the whole exit path has to fit inside the
        // running request, yet well within the default five-second limit of the QTRY macros.
        server.delayMs = 1500;
        LessonApp app(server);
        AlohidaDarsScreen *screen = app.openLesson();
        screen->nameEdit()->setText(QStringLiteral("Atom"));
        screen->price()->setFree(true);
        click(app.child(screen, QStringLiteral("goNext")));
        // Waits until the creation has reached the backend, so that going back happens during the
        // request and not before it.
        QTRY_COMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        QVERIFY(screen->isBusy());
        screen->goBack();
        // Lets a dialog that is opened through the event loop appear before the check below looks
        // for it.
        QCoreApplication::processEvents();
        // Should a dialog open after all, the test follows it through to the draft save, so a
        // second creation would show up in the POST count below.
        if (ModalLayer *dialog = app.layer(QStringLiteral("exitDialog"))) {
            click(app.child(dialog, QStringLiteral("exitYes")));
            ModalLayer *sheet = nullptr;
            QTRY_VERIFY((sheet = app.layer(QStringLiteral("exitSaveSheet"))) != nullptr);
            click(app.child(sheet, QStringLiteral("saveToDraft")));
        }
        // Going back must not cancel the running Next: its reply still opens the structure step.
        QTRY_VERIFY(qobject_cast<AlohidaDarsTarkibiScreen *>(app.top()));
        QVERIFY(!screen->isBusy());
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        QCOMPARE(Navigator::app()->depth(), 3);
    }

    void aFailedCreationKeepsTheForm()
    {
        CourseBackend server;
        server.createStatus = 500;
        LessonApp app(server);
        AlohidaDarsScreen *screen = app.openLesson();
        screen->nameEdit()->setText(QStringLiteral("Atom"));
        screen->price()->setFree(true);
        click(app.child(screen, QStringLiteral("goNext")));
        // The message is a fixed prefix followed by the backend's own error text, so the two parts
        // are checked separately.
        QTRY_VERIFY(app.snack().startsWith(QStringLiteral("Xato: ")));
        QVERIFY(app.snack().contains(QStringLiteral("Server band")));
        QCOMPARE(app.top(), screen);
        // The running state has to end on failure too, or the form would go on ignoring Next.
        QVERIFY(!screen->isGoing());
        QCOMPARE(screen->nameEdit()->text(), QStringLiteral("Atom"));
        // No id may be kept from a failed creation, since there is no lesson that a later save
        // could change.
        QVERIFY(!screen->createdId());
    }

    void theStatusSaveKeepsOrDropsTheDate()
    {
        CourseBackend server;
        LessonApp app(server);
        AlohidaDarsScreen *screen = app.openLesson();
        LessonState *store = app.lessons();
        Lesson lesson = screen->buildLesson();
        // The form is still empty, so the name and the date are set on the built lesson itself and
        // it goes straight into the store, without Next.
        lesson.name = QStringLiteral("Rejali");
        lesson.scheduledAt = DateTime::local(2027, 3, 1);
        // The awaited result is empty on success, hence the negation here and on the saves below.
        QVERIFY(!async::waitFor(store->addLesson(lesson)));
        const QString id = *store->lastAddedId();
        LessonStatusSave save = screen->statusSaveFor(id, *store->getLesson(id));

        // Both saves pass no date, so the status alone decides: "scheduled" keeps the date already
        // stored, while "published" clears it.
        QVERIFY(!async::waitFor(save(QStringLiteral("scheduled"), std::nullopt)));
        QCOMPARE(store->getLesson(id)->scheduledAt, lesson.scheduledAt);
        QVERIFY(!async::waitFor(save(QStringLiteral("published"), std::nullopt)));
        QVERIFY(!store->getLesson(id)->scheduledAt);
        QCOMPARE(store->getLesson(id)->status, QStringLiteral("published"));
        // Each save sends its own patch, so the last one belongs to "published". Its date must go
        // out as null, which clears it on the backend as well as in the store.
        const auto patches = app.bodies(QStringLiteral("PATCH"), QStringLiteral("/contents/"));
        QCOMPARE(courses::text(patches.last()["status"]), QStringLiteral("published"));
        QVERIFY(patches.last()["data"]["scheduledAt"].is_null());
    }

    // The exit question.
    void onlyUnsavedInputAsksBeforeLeaving_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asks");
        // An empty change matches none of the branches in the test, so the form is left exactly as
        // it opened.
        QTest::newRow("fresh form") << "" << false;
        QTest::newRow("description only") << "description" << true;
        // Turning special mode on does not count as input worth asking about, unlike the free and
        // promo switches below.
        QTest::newRow("special mode only") << "special" << false;
        QTest::newRow("name") << "name" << true;
        QTest::newRow("price text") << "price" << true;
        QTest::newRow("emoji") << "emoji" << true;
        QTest::newRow("free") << "free" << true;
        QTest::newRow("promo") << "promo" << true;
    }
    void onlyUnsavedInputAsksBeforeLeaving()
    {
        QFETCH(QString, change);
        QFETCH(bool, asks);
        CourseBackend server;
        LessonApp app(server);
        AlohidaDarsScreen *screen = app.openLesson();
        if (change == QLatin1String("description"))
            screen->description()->setText(QStringLiteral("Qisqacha"));
        else if (change == QLatin1String("special"))
            screen->setSpecialMode(true);
        else if (change == QLatin1String("name"))
            screen->nameEdit()->setText(QStringLiteral("A"));
        else if (change == QLatin1String("price"))
            screen->price()->priceEdit()->setText(QStringLiteral("5"));
        else if (change == QLatin1String("emoji"))
            screen->emoji()->select(QStringLiteral("📘"));
        else if (change == QLatin1String("free"))
            screen->price()->setFree(true);
        else if (change == QLatin1String("promo"))
            screen->promo()->onChanged(true);
        screen->goBack();
        if (!asks) {
            // app.lesson is a guarded pointer that turns null when the screen is destroyed, so
            // this waits for the form to be really gone. The screen pointer must not be used after
            // it.
            QTRY_VERIFY(!app.lesson);
            return;
        }
        QTRY_VERIFY(app.layer(QStringLiteral("exitDialog")));
        // The dialog is a layer over the form and not a screen of its own, so the form is still
        // the top one.
        QCOMPARE(app.top(), screen);
    }

    // The stays column tells whether the form survives the path. An empty message means that no
    // snack is checked for that row.
    void exitQuestionPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("message");
        QTest::newRow("no leaves without saving") << "no" << false << "";
        QTest::newRow("esc keeps the step") << "esc" << true << "";
        QTest::newRow("yes then dismissed sheet") << "dismiss" << true << "";
        QTest::newRow("archive") << "archive" << false << "Alohida dars arxivga saqlandi";
        QTest::newRow("draft") << "draft" << false << "Alohida dars qoralamaga saqlandi";
        QTest::newRow("failing save") << "fail" << true << "Xato: ";
    }
    void exitQuestionPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, stays);
        QFETCH(QString, message);
        CourseBackend server;
        // Set before the app starts; it makes the one creation sent by the exit save fail.
        if (path == QLatin1String("fail"))
            server.createStatus = 500;
        LessonApp app(server);
        AlohidaDarsScreen *screen = app.openLesson();
        // Unnamed but free: kept as "Nomsiz dars".
        screen->price()->setFree(true);
        // Being free is already a change that counts as unsaved, so the question appears although
        // the name is empty.
        screen->goBack();
        ModalLayer *dialog = nullptr;
        QTRY_VERIFY((dialog = app.layer(QStringLiteral("exitDialog"))) != nullptr);
        if (path == QLatin1String("no")) {
            click(app.child(dialog, QStringLiteral("exitNo")));
        } else if (path == QLatin1String("esc")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            // Yes does not save by itself: it opens a second sheet where the target is chosen, and
            // dismissing that sheet must save nothing.
            click(app.child(dialog, QStringLiteral("exitYes")));
            ModalLayer *sheet = nullptr;
            QTRY_VERIFY((sheet = app.layer(QStringLiteral("exitSaveSheet"))) != nullptr);
            if (path == QLatin1String("dismiss"))
                QTest::keyClick(sheet, Qt::Key_Escape);
            else
                click(app.child(sheet, path == QLatin1String("draft") ? QStringLiteral("saveToDraft")
                                                                      : QStringLiteral("saveToArchive")));
        }
        // Only the start is compared, because the failure message goes on with the backend's error
        // text.
        if (!message.isEmpty())
            QTRY_VERIFY(app.snack().startsWith(message));
        if (stays) {
            QTRY_VERIFY(!app.layer(QStringLiteral("exitDialog")));
            // A request still running could yet close the form, so the top screen is compared only
            // after the network has settled.
            QVERIFY(networkIdle(*app.composerApp.app.fixture.api));
            QCOMPARE(app.top(), screen);
        } else {
            QTRY_VERIFY(!app.lesson);
            // Only the base screen remains, so leaving removed the form and nothing else.
            QCOMPARE(Navigator::app()->depth(), 1);
        }
        const QList<Json> posts = app.bodies(QStringLiteral("POST"), QStringLiteral("/contents"));
        // The failing path is listed too, because the request is recorded even though the backend
        // answers 500. It presses the archive button, so its expected status is "archived"; only
        // "draft" expects "draft".
        if (path == QLatin1String("archive") || path == QLatin1String("draft") ||
            path == QLatin1String("fail")) {
            QCOMPARE(posts.size(), 1);
            QCOMPARE(courses::text(posts[0]["title"]), QStringLiteral("Nomsiz dars"));
            QCOMPARE(courses::text(posts[0]["status"]),
                     path == QLatin1String("draft") ? QStringLiteral("draft") : QStringLiteral("archived"));
        } else {
            QVERIFY(posts.isEmpty());
        }
    }

    void theExitSaveChangesTheLessonNextCreated()
    {
        CourseBackend server;
        LessonApp app(server);
        // The helper walks through the form and Next, so the lesson already exists on the backend
        // as srv_1 when the structure step opens.
        AlohidaDarsTarkibiScreen *step = app.openStructure(QStringLiteral("Atom"));
        QVERIFY(step);
        step->goBack();
        QTRY_COMPARE(app.top(), app.lesson.data());
        // The question is asked even though Next has already created the lesson.
        app.lesson->goBack();
        ModalLayer *dialog = nullptr;
        QTRY_VERIFY((dialog = app.layer(QStringLiteral("exitDialog"))) != nullptr);
        click(app.child(dialog, QStringLiteral("exitYes")));
        ModalLayer *sheet = nullptr;
        QTRY_VERIFY((sheet = app.layer(QStringLiteral("exitSaveSheet"))) != nullptr);
        click(app.child(sheet, QStringLiteral("saveToArchive")));
        QTRY_VERIFY(!app.lesson);
        // The only creation is the one made by Next. The exit save must arrive as a patch to the
        // same id, with just the chosen status deciding where the lesson ends up.
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        const auto patches = app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/"));
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches[0].route, QStringLiteral("/contents/srv_1"));
        QCOMPARE(courses::text(patches[0].json()["status"]), QStringLiteral("archived"));
    }
};

// Registers the class with the shared test runner. The moc file included after it is needed
// because a Q_OBJECT class is defined in a source file and not in a header.
TOVREL_REGISTER_TEST(LessonInfoTest);
#include "lesson_info_test.moc"
