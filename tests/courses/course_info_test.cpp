// The course information step and its exit dialog: the checks before Next, the creation body,
// the update of a later Next, a double press, and the exit dialog's paths with failing saves.
#include "course_support.h"
#include "support/settled.h"
#include "support/test_main.h"

using namespace courses;
using composer::click;

namespace {

// Pulls the nested "data" object out of a recorded request body. It comes back by value, so
// callers can read fields from it without keeping the parsed body alive.
Json dataOf(const FakeBackend::Request &request)
{
    return request.json().at("data");
}

} // namespace

// Qt Test runs each private slot as a case, and a slot whose name ends in _data supplies the rows
// for its namesake. Every case builds its own CourseBackend and WizardApp, so request counts start
// from zero and ids such as srv_1 are predictable. The cases drive the real widgets, then judge
// the result by the top screen, the snack text and the requests the backend recorded.
class CourseInfoTest : public QObject {
    Q_OBJECT
private slots:
    // An empty message column means that Next must go through. Any other value is the exact snack
    // text that must stop it.
    void nextChecksNameThenPrice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        // The price is valid here, so only the name can cause the message. Three spaces must count
        // as no name.
        QTest::newRow("blank name") << "   " << false << "100 000"
                                    << "Kurs nomini kiriting";
        // Both fields are missing, and the name's message must win. This row fixes the order of
        // the two checks.
        QTest::newRow("name before price") << "" << false << ""
                                           << "Kurs nomini kiriting";
        QTest::newRow("paid without price") << "Kimyo" << false << ""
                                            << "Narxni belgilang";
        // A paid course needs a price above nothing: "0" is refused just like an empty field.
        QTest::newRow("paid at zero") << "Kimyo" << false << "0"
                                      << "Narxni belgilang";
        // The same "0" that stops a paid course passes here, because a free course skips the price
        // check.
        QTest::newRow("free with a price text") << "Kimyo" << true << "0"
                                                << "";
        QTest::newRow("paid with a price") << "Kimyo" << false << "120 000"
                                           << "";
    }
    // Fills the form from one row, presses Next once, and follows either the refused or the
    // accepted path.
    void nextChecksNameThenPrice()
    {
        QFETCH(QString, name);
        QFETCH(bool, free);
        QFETCH(QString, price);
        QFETCH(QString, message);
        CourseBackend server;
        WizardApp app(server);
        CreateCourseScreen *screen = app.openInfo();
        screen->nameEdit()->setText(name);
        screen->price()->priceEdit()->setText(price);
        screen->price()->setFree(free);
        click(app.child(screen, QStringLiteral("goNext")));
        // On the refused path the snack is awaited first. Once it shows, the check has run, so the
        // unchanged top screen and the missing POST mean something.
        if (!message.isEmpty()) {
            QTRY_COMPARE(app.snack(), message);
            QCOMPARE(app.top(), screen);
            QVERIFY(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).isEmpty());
            return;
        }
        // On the accepted path the structure step opens, backed by exactly one creation request.
        QTRY_VERIFY(qobject_cast<KursTarkibiScreen *>(app.top()));
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
    }

    // Fills most of the form, presses Next, and compares the single POST field by field, including
    // values the case never touched.
    void firstNextCreatesTheDraftFromTheForm()
    {
        CourseBackend server;
        WizardApp app(server);
        CreateCourseScreen *screen = app.openInfo();
        // The outer spaces are deliberate: the title is expected in the body as "Kimyo DTM", so
        // the name is trimmed before sending.
        screen->nameEdit()->setText(QStringLiteral("  Kimyo DTM  "));
        screen->description()->setText(QStringLiteral("**Kuchli** kurs"));
        screen->emoji()->select(QStringLiteral("🧪"));
        screen->price()->priceEdit()->setText(QStringLiteral("299000"));
        // The field regroups the digits as they are set, so "299000" reads "299 000". The body
        // must still carry the plain number 299000, not the grouped text.
        QCOMPARE(screen->price()->priceEdit()->text(), QStringLiteral("299 000"));
        // Turned on while paid, kept after free was chosen and back.
        screen->promo()->onChanged(true);
        screen->setMonths(5);
        click(app.child(screen, QStringLiteral("goNext")));
        KursTarkibiScreen *structure = nullptr;
        // The assignment sits inside the polled condition, so the pointer is filled by the same
        // attempt that finds the screen.
        QTRY_VERIFY((structure = qobject_cast<KursTarkibiScreen *>(app.top())) != nullptr);

        const auto posts = app.requests(QStringLiteral("POST"), QStringLiteral("/contents"));
        QCOMPARE(posts.size(), 1);
        const Json body = posts.first().json();
        QCOMPARE(text(body.at("title")), QStringLiteral("Kimyo DTM"));
        QCOMPARE(text(body.at("type")), QStringLiteral("course"));
        QCOMPARE(text(body.at("status")), QStringLiteral("draft"));
        QCOMPARE(text(body.at("description")), QStringLiteral("**Kuchli** kurs"));
        QCOMPARE(body.at("price").get<double>(), 299000.0);
        const Json data = body.at("data");
        QCOMPARE(text(data.at("imageEmoji")), QStringLiteral("🧪"));
        QCOMPARE(text(data.at("duration")), QStringLiteral("5 oy"));
        QCOMPARE(text(data.at("isSpecial")), QStringLiteral("true"));
        QCOMPARE(text(data.at("isFree")), QStringLiteral("false"));
        QCOMPARE(text(data.at("oneTimeReferralEnabled")), QStringLiteral("true"));
        // Neither slider was moved in this case, so 80 and 85 are the form's starting values. A
        // change to those defaults has to be matched here.
        QCOMPARE(data.at("videoPassPercent").get<double>(), 80.0);
        QCOMPARE(data.at("testPassPercent").get<double>(), 85.0);
        QCOMPARE(text(data.at("stage2Enabled")), QStringLiteral("false"));
        QCOMPARE(data.at("stage2PassPercent").get<double>(), 85.0);
        QCOMPARE(text(data.at("stage3Enabled")), QStringLiteral("false"));
        QCOMPARE(text(data.at("sections")), QStringLiteral("[]"));
        // The creation body carries an id made on the client side, starting with "c_". The backend
        // answers with its own id, which must replace it from then on.
        QVERIFY(QString::fromStdString(data.at("id").get<std::string>()).startsWith(QStringLiteral("c_")));
        // The structure step gets the store's copy, with the backend's id.
        QCOMPARE(structure->course().id, QStringLiteral("srv_1"));
        // The screen has to keep the backend's id, since a later Next uses it to update the course
        // instead of creating another.
        QCOMPARE(screen->rememberedId(), std::optional<QString>(QStringLiteral("srv_1")));
    }

    // Creates a course, returns to the form, changes the name, both sliders and the months, and
    // presses Next again. The second press must send a PATCH to the remembered id.
    void laterNextUpdatesWithEveryField()
    {
        CourseBackend server;
        WizardApp app(server);
        CreateCourseScreen *screen = app.openInfo();
        screen->nameEdit()->setText(QStringLiteral("Fizika"));
        screen->price()->setFree(true);
        click(app.child(screen, QStringLiteral("goNext")));
        QTRY_VERIFY(qobject_cast<KursTarkibiScreen *>(app.top()));
        // Popping the structure step must reveal the same form instance. The following edits rely
        // on it still knowing the id from the first Next.
        Navigator::app()->pop();
        QTRY_COMPARE(app.top(), screen);

        screen->nameEdit()->setText(QStringLiteral("Fizika 2"));
        screen->videoSlider()->setValue(60);
        screen->testSlider()->setValue(95);
        screen->setMonths(9);
        click(app.child(screen, QStringLiteral("goNext")));
        QTRY_VERIFY(qobject_cast<KursTarkibiScreen *>(app.top()));

        // Requests add up over the whole case, so one POST here is the one from the first Next.
        // The second press added none.
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        const auto patches = app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/srv_1"));
        QCOMPARE(patches.size(), 1);
        const Json body = patches.first().json();
        QCOMPARE(text(body.at("title")), QStringLiteral("Fizika 2"));
        QCOMPARE(dataOf(patches.first()).at("videoPassPercent").get<double>(), 60.0);
        QCOMPARE(dataOf(patches.first()).at("testPassPercent").get<double>(), 95.0);
        QCOMPARE(text(dataOf(patches.first()).at("duration")), QStringLiteral("9 oy"));
        // The update must reach the local store as well as the backend, or other readers of the
        // store would see the old percentage.
        QCOMPARE(app.store()->getCourse(QStringLiteral("srv_1"))->videoPassPercent, 60.0);
    }

    // Presses Next three times, through both the lower and the top button, while the first
    // creation is still waiting for its answer.
    void aSecondPressWhileCreatingIsIgnored()
    {
        CourseBackend server;
        // The delay keeps the first request open while the other clicks arrive. With an instant
        // answer the presses might not overlap.
        server.delayMs = 400;
        WizardApp app(server);
        CreateCourseScreen *screen = app.openInfo();
        screen->nameEdit()->setText(QStringLiteral("Biologiya"));
        screen->price()->setFree(true);
        click(app.child(screen, QStringLiteral("goNext")));
        click(app.child(screen, QStringLiteral("goNextTop")));
        click(app.child(screen, QStringLiteral("goNext")));
        QTRY_VERIFY(qobject_cast<KursTarkibiScreen *>(app.top()));
        // Waits until no request is running before counting, so that a late second POST could not
        // slip past the check.
        QVERIFY(networkIdle(*app.composerApp.app.fixture.api));
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        // The base screen, the form and one structure step make 3. A depth of 4 would mean the
        // step was pushed twice.
        QCOMPARE(Navigator::app()->depth(), 3);
    }

    // The exit question's draft runs: Next creates no second course, and the back arrow asks
    // nothing again; the page shows that it is busy.
    void aRunningExitSaveTakesNoNextAndNoLeave()
    {
        CourseBackend server;
        // A long delay leaves room to check the busy state and try both buttons before the save is
        // answered.
        server.delayMs = 1500;
        WizardApp app(server);
        // Leaving destroys the form during this case, so a guarded pointer is needed: it turns
        // null instead of dangling, and the check near the end reads it.
        QPointer<CreateCourseScreen> screen = app.openInfo();
        screen->nameEdit()->setText(QStringLiteral("Kimyo"));
        screen->price()->setFree(true);
        screen->goBack();
        clickIn(app, QStringLiteral("exitDialog"), QStringLiteral("exitYes"));
        clickIn(app, QStringLiteral("exitSaveSheet"), QStringLiteral("saveToDraft"));
        // The backend has recorded the request but not yet answered it. From here until the delay
        // ends the save is known to be running.
        QTRY_COMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        QVERIFY(screen->isBusy());
        QVERIFY(app.child(screen, QStringLiteral("pageBusy"))->isVisible());
        click(app.child(screen, QStringLiteral("goNext")));
        screen->goBack();
        // Lets pending events run first, so that a dialog opened by the second goBack would
        // already be there to be found.
        QCoreApplication::processEvents();
        QVERIFY(!app.layer(QStringLiteral("exitDialog")));
        // The running save closes the form by itself once it succeeds, which brings the depth from
        // 2 back to 1.
        QTRY_COMPARE(Navigator::app()->depth(), 1);
        QVERIFY(!screen);
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        QCOMPARE(text(app.requests(QStringLiteral("POST"), QStringLiteral("/contents"))
                          .first()
                          .json()
                          .at("status")),
                 QStringLiteral("draft"));
    }

    // With nothing entered that counts as input, the back arrow must close the form without a
    // question.
    void backWithoutInputLeavesAtOnce()
    {
        CourseBackend server;
        WizardApp app(server);
        CreateCourseScreen *screen = app.openInfo();
        // Months and sliders are no unsaved input.
        screen->setMonths(8);
        screen->videoSlider()->setValue(40);
        QVERIFY(!screen->isDirty());
        screen->goBack();
        // Waits for the form to be gone before looking for the dialog, since the absence of a
        // dialog proves little while leaving is still under way.
        QTRY_VERIFY(!app.info);
        QVERIFY(!app.layer(QStringLiteral("exitDialog")));
    }

    // Each row makes one kind of change on a fresh form, and that alone must be enough to bring up
    // the exit question.
    void unsavedInputAsks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("free") << "free";
        QTest::newRow("emoji") << "emoji";
        QTest::newRow("promo") << "promo";
        QTest::newRow("description") << "description";
        // The value "price" has no branch of its own and falls to the final else below. A new row
        // needs its own branch, or it would silently repeat this one.
        QTest::newRow("price then free") << "price";
    }
    void unsavedInputAsks()
    {
        QFETCH(QString, change);
        CourseBackend server;
        WizardApp app(server);
        CreateCourseScreen *screen = app.openInfo();
        if (change == QLatin1String("free"))
            screen->price()->setFree(true);
        else if (change == QLatin1String("emoji"))
            screen->emoji()->select(QStringLiteral("🎯"));
        else if (change == QLatin1String("promo"))
            screen->promo()->onChanged(true);
        else if (change == QLatin1String("description"))
            screen->description()->setText(QStringLiteral("Izoh"));
        else {
            screen->price()->priceEdit()->setText(QStringLiteral("5000"));
            screen->price()->setFree(true);
            // Choosing free hides the price field with 5000 still typed in it. Going back must ask
            // all the same.
            QVERIFY(!screen->price()->priceEdit()->isVisible());
        }
        screen->goBack();
        QTRY_VERIFY(app.layer(QStringLiteral("exitDialog")));
        QCOMPARE(app.top(), screen);
    }

    // afterNext decides whether the course already exists, and failWith is the status the backend
    // gives to the exit save, with 200 for success. An empty status column marks the rows where
    // nothing may be saved and the form must stay open.
    void exitDialogWaitsForItsSave_data()
    {
        QTest::addColumn<bool>("afterNext");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<int>("failWith");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        QTest::newRow("draft before Next") << false << "saveToDraft" << 200 << "Kimyo"
                                           << "Kurs qoralamaga saqlandi"
                                           << "draft";
        QTest::newRow("archive before Next") << false << "saveToArchive" << 200 << "Kimyo"
                                             << "Kurs arxivga saqlandi"
                                             << "archived";
        QTest::newRow("archive after Next") << true << "saveToArchive" << 200 << "Kimyo"
                                            << "Kurs arxivga saqlandi"
                                            << "archived";
        // The two failing rows expect different texts because creating and updating are separate
        // requests, each with its own error message from the backend.
        QTest::newRow("creation fails") << false << "saveToDraft" << 500 << "Kimyo"
                                        << "ApiException(500): Server band"
                                        << "";
        QTest::newRow("update fails") << true << "saveToDraft" << 500 << "Kimyo"
                                      << "ApiException(500): Saqlab bo'lmadi"
                                      << "";
        // The backend would accept this save. The refusal has to come from the form's own name
        // check, before any request is sent.
        QTest::newRow("empty name") << false << "saveToDraft" << 200 << ""
                                    << "Kurs nomini kiriting"
                                    << "";
    }
    // Optionally creates the course through Next, then edits the form, leaves through the dialog
    // and the save sheet, and checks the outcome the row expects.
    void exitDialogWaitsForItsSave()
    {
        QFETCH(bool, afterNext);
        QFETCH(QString, tile);
        QFETCH(int, failWith);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, status);
        CourseBackend server;
        WizardApp app(server);
        CreateCourseScreen *screen = app.openInfo();
        screen->nameEdit()->setText(QStringLiteral("Kimyo"));
        screen->price()->setFree(true);
        if (afterNext) {
            click(app.child(screen, QStringLiteral("goNext")));
            QTRY_VERIFY(qobject_cast<KursTarkibiScreen *>(app.top()));
            Navigator::app()->pop();
            QTRY_COMPARE(app.top(), screen);
            // Set only after the first Next has succeeded, so the failure hits the exit save and
            // not the preparation.
            server.updateStatus = failWith;
        } else {
            server.createStatus = failWith;
        }
        // The row's name goes in only now, because the Next above needs a valid one to get
        // through.
        screen->nameEdit()->setText(name);
        // When the course was already created, the name is the same text again, so the emoji is
        // the only new edit. It is also looked up in the sent body to show that the save used the
        // latest form.
        screen->emoji()->select(QStringLiteral("🔭"));
        const int postsBefore = app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size();
        screen->goBack();
        clickIn(app, QStringLiteral("exitDialog"), QStringLiteral("exitYes"));
        clickIn(app, QStringLiteral("exitSaveSheet"), tile);
        QTRY_COMPARE(app.snack(), message);
        if (status.isEmpty()) {
            // Not saved: the teacher stays with the form as it was.
            QVERIFY(networkIdle(*app.composerApp.app.fixture.api));
            QCOMPARE(app.top(), screen);
            QCOMPARE(screen->nameEdit()->text(), name);
            if (name.isEmpty())
                QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(),
                         postsBefore);
            return;
        }
        QTRY_COMPARE(Navigator::app()->depth(), 1);
        // A course that exists is updated, and a new one is created. Filtering by method leaves
        // the earlier creation POST out of the count, so one request is right in both cases.
        const QList<FakeBackend::Request> sent =
            afterNext ? app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/srv_1"))
                      : app.requests(QStringLiteral("POST"), QStringLiteral("/contents"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(text(sent.last().json().at("status")), status);
        QCOMPARE(text(dataOf(sent.last()).at("imageEmoji")), QStringLiteral("🔭"));
    }

    // Three ways of not saving: answering no, closing the save sheet, and trying to dismiss the
    // question itself.
    void exitDialogBackingOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("no") << "no";
        QTest::newRow("sheet dismissed") << "dismiss";
        QTest::newRow("tap outside the dialog") << "outside";
    }
    // The ways end differently: "no" leaves the form, a dismissed sheet returns to it, and the
    // question stays open in the last row. All three share the final checks that nothing was sent
    // or announced.
    void exitDialogBackingOut()
    {
        QFETCH(QString, way);
        CourseBackend server;
        WizardApp app(server);
        CreateCourseScreen *screen = app.openInfo();
        screen->nameEdit()->setText(QStringLiteral("Kimyo"));
        screen->goBack();
        ModalLayer *dialog = nullptr;
        QTRY_VERIFY((dialog = app.layer(QStringLiteral("exitDialog"))) != nullptr);
        if (way == QLatin1String("no")) {
            clickIn(app, QStringLiteral("exitDialog"), QStringLiteral("exitNo"));
            QTRY_COMPARE(Navigator::app()->depth(), 1);
        } else if (way == QLatin1String("dismiss")) {
            clickIn(app, QStringLiteral("exitDialog"), QStringLiteral("exitYes"));
            ModalLayer *sheet = nullptr;
            QTRY_VERIFY((sheet = app.layer(QStringLiteral("exitSaveSheet"))) != nullptr);
            // Escape closes the save sheet, and the user lands back on the form rather than
            // leaving it.
            QTest::keyClick(sheet, Qt::Key_Escape);
            QTRY_VERIFY(!app.layer(QStringLiteral("exitSaveSheet")));
            QCOMPARE(app.top(), screen);
        } else {
            // The point (2, 2) lies in the layer's top left corner, away from the dialog's
            // buttons. Neither this click nor Escape may close the question, unlike the sheet
            // above, which Escape does close.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(app.layer(QStringLiteral("exitDialog")));
            QCOMPARE(app.top(), screen);
        }
        // Once the network is idle, an empty request list and an empty snack show that no save was
        // started on any of the three paths.
        QVERIFY(networkIdle(*app.composerApp.app.fixture.api));
        QVERIFY(app.snack().isEmpty());
        QVERIFY(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).isEmpty());
    }
};

// The class and its Q_OBJECT live in this source file, so the generated moc code has to be
// included below, after the class definition.
TOVREL_REGISTER_TEST(CourseInfoTest);
#include "course_info_test.moc"
