// A new test from its start screen: the checks before going on, the saved record, the exit
// dialog and the two imports reached from the start.
#include "composer_support.h"
#include "support/test_main.h"

#include "screens/tests/test_boshlash_screen.h"
#include "screens/tests/test_document_import_screen.h"
#include "screens/tests/test_import_screen.h"
#include "widgets/premium_controls.h"
#include "widgets/promo_card.h"

#include <QLineEdit>

using namespace composer;

namespace {

// Adds the start screen to ComposerApp, with typing by object name and a view of the POSTs sent.
// The inherited constructors let a test hand in a function that sets the backend's replies.
struct StartApp : ComposerApp {
    using ComposerApp::ComposerApp;

    // Pushes a fresh start screen, waits until it is shown and then drains pending events. Tests
    // compare child visibility, and isVisible() in Qt is false for a child of a window that is not
    // shown, so the wait must come first. The raw pointer returned is good only while the screen
    // lives.
    TestBoshlashScreen *openStart()
    {
        start = new TestBoshlashScreen;
        Navigator::app()->push(start);
        shell::waitUntil([this] { return start && start->isVisible(); });
        QCoreApplication::processEvents();
        return start;
    }
    // Finds the field by its object name. A missing field fails the test, but QVERIFY2 returns
    // from this helper only and the caller runs on. setText replaces the whole content and emits
    // textChanged, not textEdited.
    void type(const QString &field, const QString &text)
    {
        auto *edit = start->findChild<QLineEdit *>(field);
        QVERIFY2(edit, qPrintable(field));
        edit->setText(text);
    }
    // Filters the backend's request log anew on each call and keeps the log's order. It looks at
    // requests and not at replies, so a save that the backend refused is counted here as well.
    QList<Json> created() const
    {
        QList<Json> bodies;
        for (const FakeBackend::Request &r : app.fixture.backend.requests())
            if (r.method == QLatin1String("POST") && r.route == QLatin1String("/contents"))
                bodies.append(r.json());
        return bodies;
    }
    // Turns null when the screen is destroyed. The tests read "the screen closed" from this
    // pointer, because the raw pointer from openStart() would dangle by then.
    QPointer<TestBoshlashScreen> start;
};

// Has the signature StartApp's constructor accepts, so tests pass it by name. Each POST to
// /contents then succeeds with the id "srv-1".
void created201(FakeBackend &backend)
{
    backend.onJson("POST", "/contents", 201, Json{{"id", "srv-1"}});
}

} // namespace

// Each data row builds its own StartApp, so the counts of created records start from zero.
// Screens, snacks and saves arrive through the event loop, which is why results are awaited with
// the QTRY macros before plain comparisons follow.
class NewTestFlowTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init() before each test function and each data row. The shuffle store is reached
    // without an instance and so outlives a row's StartApp; without the clearing, entries left by
    // one row could reach the next.
    void init() { ContentDataStore::testShuffle().clear(); }

    // The first failing check speaks, in the order title, price, time limit; none opens the composer.
    void checksBeforeGoingOn_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("limit");
        QTest::addColumn<QString>("minutes");
        // The exact snack text expected. An empty message marks a row that passes the checks and
        // must reach the composer.
        QTest::addColumn<QString>("message");
        // Title, price and minutes are all missing here, so the row proves that the title is
        // checked before the other two.
        QTest::newRow("blank title first") << "   " << false << "" << true << ""
                                           << "Test mavzusini kiriting";
        // Price and minutes are both missing, and the price message wins.
        QTest::newRow("paid without price") << "Kimyo" << false << "" << true << ""
                                            << "Narxni belgilang";
        // Zero is refused for a paid test just like an empty price. The time limit is off, so no
        // other check can answer.
        QTest::newRow("paid at zero") << "Kimyo" << false << "0" << false << ""
                                      << "Narxni belgilang";
        QTest::newRow("limit without minutes") << "Kimyo" << false << "19000" << true << ""
                                               << "Vaqt chegarasini daqiqada kiriting";
        // Words in the minutes field get the same message as an empty field. The test is free so
        // that the empty price does not stop it earlier.
        QTest::newRow("limit with words") << "Kimyo" << true << "" << true << "yarim soat"
                                          << "Vaqt chegarasini daqiqada kiriting";
        // The price is empty in this row: a free test goes on without one.
        QTest::newRow("free ignores the price typed") << "Kimyo" << true << "" << false << ""
                                                      << "";
        QTest::newRow("limit of 30") << "Kimyo" << false << "5000" << true << "30"
                                     << "";
    }
    void checksBeforeGoingOn()
    {
        QFETCH(QString, title);
        QFETCH(bool, free);
        QFETCH(QString, price);
        QFETCH(bool, limit);
        QFETCH(QString, minutes);
        QFETCH(QString, message);
        StartApp app;
        TestBoshlashScreen *start = app.openStart();
        app.type(QStringLiteral("titleField"), title);
        app.type(QStringLiteral("priceField"), price);
        start->setFree(free);
        start->setTimeLimitOn(limit);
        app.type(QStringLiteral("minutesField"), minutes);
        // The minutes field shows exactly when the limit is switched on. Its text was set either
        // way, since setText works on a hidden field too.
        QCOMPARE(start->findChild<QLineEdit *>(QStringLiteral("minutesField"))->isVisible(), limit);
        click(app.child(start, QStringLiteral("composeButton")));
        // A refused row ends here: the message has appeared and the start screen is still on top.
        if (!message.isEmpty()) {
            QTRY_COMPARE(app.snack(), message);
            QCOMPARE(Navigator::app()->top(), start);
            return;
        }
        QTRY_VERIFY(app.top<TestTuzishScreen>());
    }

    // What the start screen chose reaches the created test, with the composer's questions.
    void savedTestCarriesTheStartChoices_data()
    {
        // The expected column holds just those keys of the record's data that vary with the start
        // choices. Values that are the same in each row are checked one by one in the test body.
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("promo");
        QTest::addColumn<bool>("atEnd");
        // Empty leaves the time limit switch untouched, and the stored limit is then null.
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expected");
        // The price is typed with a space between the thousands: "19 000" must be stored as the
        // number 19000.
        QTest::newRow("paid with promo")
            << false << "19 000" << true << true << ""
            << "published"
            << R"({"price":19000.0,"isFree":false,"oneTimeReferralEnabled":true,"timeLimitMinutes":null,"showAnswerAtEnd":true})";
        // The promo switched on before going free stays on; the typed price is not used.
        QTest::newRow("free after promo")
            << true << "25 000" << true << true << ""
            << "draft"
            << R"({"price":0.0,"isFree":true,"oneTimeReferralEnabled":true,"timeLimitMinutes":null,"showAnswerAtEnd":true})";
        // The switches are the other way round from the first row: no promo, answers not kept for
        // the end, and a limit of 30 stored as a number.
        QTest::newRow("answers after each, 30 minutes")
            << false << "5 000" << false << false << "30"
            << "archived"
            << R"({"price":5000.0,"isFree":false,"oneTimeReferralEnabled":false,"timeLimitMinutes":30,"showAnswerAtEnd":false})";
    }
    void savedTestCarriesTheStartChoices()
    {
        QFETCH(bool, free);
        QFETCH(QString, price);
        QFETCH(bool, promo);
        QFETCH(bool, atEnd);
        QFETCH(QString, minutes);
        QFETCH(QString, status);
        QFETCH(QString, expected);
        StartApp app(created201);
        TestBoshlashScreen *start = app.openStart();
        // The blanks around the title must be gone in the saved record, while those between its
        // words stay.
        app.type(QStringLiteral("titleField"), QStringLiteral("  Kimyo DTM 2024 "));
        app.type(QStringLiteral("priceField"), price);
        // The promo is set before the free switch on purpose. The "free after promo" row depends
        // on this order; swapped, it would test switching the promo on in a test that is already
        // free.
        start->setPromo(promo);
        start->setFree(free);
        start->setAnswersAtEnd(atEnd);
        if (!minutes.isEmpty()) {
            start->setTimeLimitOn(true);
            app.type(QStringLiteral("minutesField"), minutes);
        }
        // This goes on by the goNext button, while the checks above use composeButton. Both lead
        // to the composer.
        click(app.child(start, QStringLiteral("goNext")));
        TestTuzishScreen *composer = nullptr;
        // The assignment sits inside the macro because QTRY_VERIFY evaluates its expression again
        // until it holds. The pointer is null while another kind of screen is on top and is set
        // once the composer is there.
        QTRY_VERIFY((composer = app.top<TestTuzishScreen>()));
        // A newly opened composer brings one entry of its own. It is awaited, since front() on an
        // empty list would be undefined.
        QTRY_COMPARE(int(composer->entries().size()), 1);
        fill(*composer->entries().front(), QStringLiteral("Suv"));
        click(app.child(composer, QStringLiteral("goNext")));
        TestSozlamalariScreen *settings = nullptr;
        QTRY_VERIFY((settings = app.top<TestSozlamalariScreen>()));
        // saveTest is asynchronous; waitFor runs it to its end and hands back its success. No day
        // is given, so scheduledAt is expected to be null below.
        QVERIFY(async::waitFor(settings->saveTest(status, std::nullopt)));
        // Exactly one POST: a save that ran twice would show up as two records.
        QCOMPARE(app.created().size(), 1);
        const Json body = app.created().first();
        const Json &data = body["data"];
        QCOMPARE(js(body["status"]), js(Json(status.toStdString())));
        QCOMPARE(js(body["title"]), js(Json("Kimyo DTM 2024")));
        const Json want = Json::parse(expected.toStdString());
        // Goes through the expected keys only, so further keys in the stored data do not fail the
        // row.
        for (auto it = want.begin(); it != want.end(); ++it)
            QCOMPARE(js(data[it.key()]), js(it.value()));
        // The price beside title and status is present for a paid test and absent for a free one.
        // Inside data it is present in both cases, as 0.0 when free.
        QCOMPARE(body.contains("price"), !free);
        // The id inside data starts with "test_" and so is not the "srv-1" the backend answers
        // with.
        QVERIFY(QString::fromStdString(data["id"].get<std::string>()).startsWith(QStringLiteral("test_")));
        // The code stays empty even in the rows where the one-time referral is enabled.
        QCOMPARE(js(data["oneTimeReferralCode"]), js(Json("")));
        QCOMPARE(js(data["scheduledAt"]), js(Json(nullptr)));
        QCOMPARE(js(data["questionCount"]), js(Json(1)));
        QCOMPARE(js(data["questions"][0]["text"]), js(Json("Suv")));
        QCOMPARE(js(data["subtype"]), js(Json("item")));
        QCOMPARE(js(data["shuffleQMode"]), js(Json(1)));
        QCOMPARE(js(data["ballMode"]), js(Json(0)));
    }

    // Takes the same path as the saved test above, but free, so that no price is needed, and with
    // a day handed to saveTest.
    void scheduledDayIsStored()
    {
        StartApp app(created201);
        TestBoshlashScreen *start = app.openStart();
        app.type(QStringLiteral("titleField"), QStringLiteral("Biologiya"));
        start->setFree(true);
        click(app.child(start, QStringLiteral("goNext")));
        TestTuzishScreen *composer = nullptr;
        QTRY_VERIFY((composer = app.top<TestTuzishScreen>()));
        QTRY_COMPARE(int(composer->entries().size()), 1);
        fill(*composer->entries().front(), QStringLiteral("Hujayra"));
        click(app.child(composer, QStringLiteral("goNext")));
        TestSozlamalariScreen *settings = nullptr;
        QTRY_VERIFY((settings = app.top<TestSozlamalariScreen>()));
        // Counted from today so that the day lies ahead whenever the test runs.
        const QDate day = QDate::currentDate().addDays(3);
        QVERIFY(async::waitFor(settings->saveTest(QStringLiteral("scheduled"), day)));
        const Json data = app.created().first()["data"];
        // The day is stored as midnight in ISO form: 5 March 2030 would begin
        // "2030-03-05T00:00:00". startsWith leaves open what may follow the seconds.
        QVERIFY(QString::fromStdString(data["scheduledAt"].get<std::string>())
                    .startsWith(day.toString(Qt::ISODate) + QStringLiteral("T00:00:00")));
    }

    // Leaving with something entered asks first; what is stored and what is said follows the answer.
    void exitDialogPaths_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("answer"); // "no", "dismiss", or the place tile
        // Empty means that nothing may be sent to the backend.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("closed");
        // "No" to keeping the input still leaves: the screen closes with no record and no snack.
        QTest::newRow("no") << "Kimyo"
                            << ""
                            << "no"
                            << ""
                            << ""
                            << "" << true;
        // Closing the sheet of places gives up on leaving: the start screen stays and nothing is
        // stored.
        QTest::newRow("sheet dismissed") << "Kimyo"
                                         << ""
                                         << "dismiss"
                                         << ""
                                         << ""
                                         << "" << false;
        QTest::newRow("draft") << "Kimyo"
                               << ""
                               << "placeDraft"
                               << "draft"
                               << "Kimyo"
                               << "Test qoralamaga saqlandi" << true;
        QTest::newRow("archive, untitled") << "  "
                                           << "12 000"
                                           << "placeArchive"
                                           << "archived"
                                           << "Nomsiz test"
                                           << "Test arxivga saqlandi" << true;
    }
    void exitDialogPaths()
    {
        QFETCH(QString, title);
        QFETCH(QString, price);
        QFETCH(QString, answer);
        QFETCH(QString, status);
        QFETCH(QString, storedTitle);
        QFETCH(QString, snack);
        QFETCH(bool, closed);
        StartApp app(created201);
        TestBoshlashScreen *start = app.openStart();
        app.type(QStringLiteral("titleField"), title);
        app.type(QStringLiteral("priceField"), price);
        start->goBack();
        ModalLayer *dialog = nullptr;
        QTRY_VERIFY((dialog = app.layer(QStringLiteral("testExitDialog"))));
        // A tap beside the dialog does not answer it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!dialog->isClosed());
        if (answer == QLatin1String("no")) {
            click(dialog->findChild<QAbstractButton *>(QStringLiteral("exitNo")));
        } else {
            click(dialog->findChild<QAbstractButton *>(QStringLiteral("exitYes")));
            ModalLayer *sheet = nullptr;
            QTRY_VERIFY((sheet = app.layer(QStringLiteral("testExitPlaces"))));
            // Any other answer is the object name of the tile to click, so a new row can name
            // another tile without a change here.
            if (answer == QLatin1String("dismiss"))
                sheet->close();
            else
                click(sheet->findChild<QAbstractButton *>(answer));
        }
        // The two outcomes need different waits. A closing screen is seen by its pointer turning
        // null; a staying one has no such sign, so the sheet's disappearance is awaited instead.
        if (closed)
            QTRY_VERIFY(!app.start);
        else
            QTRY_VERIFY(!app.layer(QStringLiteral("testExitPlaces")));
        // Gives a late close the chance to happen before the state of the screen is compared.
        QCoreApplication::processEvents();
        QCOMPARE(bool(app.start), !closed);
        QCOMPARE(app.snack().isEmpty(), snack.isEmpty());
        if (!snack.isEmpty())
            QVERIFY2(app.snack().endsWith(snack), qPrintable(app.snack()));
        const QList<Json> created = app.created();
        // The rows without a status must have sent nothing, and the rest exactly one record.
        QCOMPARE(created.size(), status.isEmpty() ? 0 : 1);
        if (status.isEmpty())
            return;
        QCOMPARE(js(created.first()["status"]), js(Json(status.toStdString())));
        QCOMPARE(js(created.first()["title"]), js(Json(storedTitle.toStdString())));
        // With no composer opened, the record holds a count of zero and an empty array, not null
        // or a missing key.
        QCOMPARE(js(created.first()["data"]["questionCount"]), js(Json(0)));
        QCOMPARE(js(created.first()["data"]["questions"]), js(Json::array()));
    }

    // The exit dialog's draft runs: Next opens no composer, whose save would store a published
    // copy beside the draft.
    void aRunningDraftTakesNoNext()
    {
        // The reply is held back for 1.5 seconds, which leaves a window in which the draft has
        // been sent but not answered.
        StartApp app([](FakeBackend &backend) {
            backend.on("POST", "/contents", [](const FakeBackend::Request &) {
                FakeBackend::Response response = FakeBackend::json(201, Json{{"id", "srv-1"}});
                response.delayMs = 1500;
                return response;
            });
        });
        TestBoshlashScreen *start = app.openStart();
        app.type(QStringLiteral("titleField"), QStringLiteral("Kimyo"));
        start->setFree(true);
        start->goBack();
        ModalLayer *dialog = nullptr;
        QTRY_VERIFY((dialog = app.layer(QStringLiteral("testExitDialog"))));
        click(dialog->findChild<QAbstractButton *>(QStringLiteral("exitYes")));
        ModalLayer *sheet = nullptr;
        QTRY_VERIFY((sheet = app.layer(QStringLiteral("testExitPlaces"))));
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("placeDraft")));
        // Waits for the request to reach the backend. From here until the delayed reply the save
        // is running, and the click on composeButton must fall within that time.
        QTRY_COMPARE(app.created().size(), 1);
        QVERIFY(start->isBusy());
        click(app.child(start, QStringLiteral("composeButton")));
        // Lets a composer that was wrongly opened appear before the top screen is compared.
        QCoreApplication::processEvents();
        QCOMPARE(Navigator::app()->top(), static_cast<QWidget *>(start));
        // Once the reply is in, the screen closes by itself. The checks after it show that the
        // click was dropped and not merely put off.
        QTRY_VERIFY(!app.start);
        QVERIFY(!app.top<TestTuzishScreen>());
        QCOMPARE(app.created().size(), 1);
        QCOMPARE(js(app.created().first()["status"]), js(Json("draft")));
    }

    // Blanks alone count as nothing entered: the screen closes without asking.
    void blankTitleLeavesWithoutAsking()
    {
        StartApp app;
        TestBoshlashScreen *start = app.openStart();
        app.type(QStringLiteral("titleField"), QStringLiteral("   "));
        // Compare the "archive, untitled" row above, where the same kind of title with a price
        // does count as input.
        QVERIFY(!start->hasData());
        start->goBack();
        QTRY_VERIFY(!app.start);
        QVERIFY(!app.layer(QStringLiteral("testExitDialog")));
    }

    // A draft the store refused is not reported as kept, and the teacher stays with the input.
    void failedDraftKeepsTheScreen()
    {
        // The refusal carries a message of its own, which must reach the teacher behind the "Xato:
        // " prefix.
        StartApp app([](FakeBackend &backend) {
            backend.onJson("POST", "/contents", 500, Json{{"message", "Bazaga yozilmadi"}});
        });
        TestBoshlashScreen *start = app.openStart();
        app.type(QStringLiteral("titleField"), QStringLiteral("Fizika"));
        start->goBack();
        ModalLayer *dialog = nullptr;
        QTRY_VERIFY((dialog = app.layer(QStringLiteral("testExitDialog"))));
        click(dialog->findChild<QAbstractButton *>(QStringLiteral("exitYes")));
        ModalLayer *sheet = nullptr;
        QTRY_VERIFY((sheet = app.layer(QStringLiteral("testExitPlaces"))));
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("placeDraft")));
        QTRY_VERIFY(app.snack().startsWith(QStringLiteral("Xato: ")));
        QVERIFY(app.snack().contains(QStringLiteral("Bazaga yozilmadi")));
        // The screen must outlive the failed save with its title untouched, so that saving can be
        // tried again.
        QVERIFY(app.start);
        QCOMPARE(Navigator::app()->top(), start);
        QCOMPARE(start->findChild<QLineEdit *>(QStringLiteral("titleField"))->text(),
                 QStringLiteral("Fizika"));
    }

    // The import from other contents: closed without a choice nothing happens; a choice opens the
    // composer with the questions and says so.
    void importFromContentsOpensTheComposer()
    {
        StartApp app;
        TestBoshlashScreen *start = app.openStart();
        app.type(QStringLiteral("titleField"), QStringLiteral("Kimyo"));
        start->setFree(true);
        click(app.child(start, QStringLiteral("importButton")));
        TestImportScreen *import = nullptr;
        QTRY_VERIFY((import = app.top<TestImportScreen>()));
        QCOMPARE(import->activeSource(), ImportSourceType::kurslar);
        import->goBack();
        QTRY_COMPARE(Navigator::app()->top(), start);
        QVERIFY(!app.top<TestTuzishScreen>());

        // The second visit makes a new import screen, so the pointer is fetched again and the old
        // one is not reused.
        click(app.child(start, QStringLiteral("importButton")));
        QTRY_VERIFY((import = app.top<TestImportScreen>()));
        import->setActiveSource(ImportSourceType::darslar);
        // The task stays in a local variable while the test drives the question screen it opened.
        // It is not awaited here: it needs the confirm() below, and waiting first would block the
        // test.
        Task<> marking = import->openQuestionSelect(import->visibleTests().first());
        QuestionSelectScreen *select = nullptr;
        QTRY_VERIFY((select = app.top<QuestionSelectScreen>()));
        // Picks the first and third question, leaving a gap, so that a mix-up of position and
        // selection would show in the texts compared below.
        select->toggle(0);
        select->toggle(2);
        select->confirm();
        // The choice travels back to the import screen asynchronously; importing before it has
        // arrived would miss the two questions.
        QTRY_COMPARE(import->totalSelected(), 2);
        import->importSelected();
        TestTuzishScreen *composer = nullptr;
        QTRY_VERIFY((composer = app.top<TestTuzishScreen>()));
        // Exactly two: the blank entry a composer otherwise starts with is not kept beside the
        // imported ones.
        QTRY_COMPARE(int(composer->entries().size()), 2);
        QCOMPARE(composer->entries().at(0)->questionCtrl->text(),
                 QStringLiteral("Suvning kimyoviy formulasi qanday?"));
        QCOMPARE(composer->entries().at(1)->questionCtrl->text(), QStringLiteral("Atom nima?"));
        QVERIFY2(app.snack().endsWith(QStringLiteral("Test savollari import qilindi")),
                 qPrintable(app.snack()));
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc output is included at the very end, where the
// class is fully defined.
TOVREL_REGISTER_TEST(NewTestFlowTest);
#include "new_test_flow_test.moc"
