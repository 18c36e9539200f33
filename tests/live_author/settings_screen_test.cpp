// The live-test settings driven as a teacher would: pickers, validation, retakes, the range
// editors, and the saves of a new and an edited live test.
#include "live_author_support.h"
#include "support/test_main.h"

#include "data/content_data_store.h"
#include "screens/courses/jonli_test_sozlamalari_screen.h"

using namespace live_author;
using Screen = JonliTestSozlamalarScreen;

namespace {

// Opens the settings for a test that does not exist yet: no record is passed, so the id, the count
// of 2 and the title come from the arguments.
Screen *openNew(LiveApp &app, const QString &id, std::optional<QString> title = QStringLiteral("Jonli"))
{
    return app.push(new Screen(id, 2, std::nullopt, std::move(title)));
}

// A saved live test as the store would hand it to the settings.
JonliTest savedTest(Json extra = {})
{
    // `extra` is merged first, so it can set the likes of startAt or maxAttempts. The id, status,
    // schedule and questions below are written afterwards and win.
    Json data = liveRow("j1", "Haftalik", "scheduled", std::move(extra)).at("data");
    data["id"] = "j1";
    data["status"] = "scheduled";
    data["scheduledAt"] = "2025-03-04T00:00:00.000";
    data["questions"] = Json::array({questionJson("q1", "Bir"), questionJson("q2", "Ikki")});
    return JonliTest::fromJson(data);
}

// Finds the first widget of that name that is really on screen, or null. Names repeat, for example
// one "dan" field per range row, and findChildren() also returns hidden widgets. The tests use
// null to show that something is not displayed.
QWidget *visible(QWidget *in, const QString &name)
{
    for (QWidget *w : in->findChildren<QWidget *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Returns the matches in the order findChildren() gives them. The test that removes a range takes
// the first as the top row.
QList<QWidget *> allVisible(QWidget *in, const QString &name)
{
    QList<QWidget *> out;
    for (QWidget *w : in->findChildren<QWidget *>(name))
        if (w->isVisible())
            out << w;
    return out;
}

// Reads the state the button shows, kept in its "active" property. A missing button or property
// counts as not active.
bool saveActive(Screen *screen)
{
    QWidget *save = visible(screen, QStringLiteral("saveButton"));
    return save && save->property("active").toBool();
}

} // namespace

// Works on the real screen, partly by tapping and partly by writing its public fields and calling
// refresh(). Most saves are judged by the request the fake backend recorded, not by the look of
// the screen. Widgets inside the cards are looked up again after a change instead of being kept.
class LiveSettingsScreenTest : public QObject {
    Q_OBJECT
private slots:
    void startTimePastElevenTurnsTheWindowInvalidUntilTheEndMoves()
    {
        LiveApp app;
        Screen *screen = openNew(app, QStringLiteral("jt_1"));
        const QDate day = screen->startDate;
        // Late in the evening the first window may end tomorrow. Putting the end on the start day
        // makes the steps below the same at any hour.
        screen->endDate = day;
        screen->refresh();
        QVERIFY(!visible(screen, QStringLiteral("errorBox")));
        tap(visible(screen, QStringLiteral("startTime")));
        answerTimePicker(app.app, QTime(23, 15));
        QCOMPARE(screen->startTime, QTime(23, 15));
        // Choosing a start moves the end time to one hour later, 23:15 to 0:15, but leaves the end
        // date alone. On the same day the end now lies before the start, so the window is invalid.
        QCOMPARE(screen->endTime, QTime(0, 15));
        QCOMPARE(screen->endDate, day);
        QTRY_VERIFY(visible(screen, QStringLiteral("errorBox")));
        QVERIFY(!saveActive(screen));
        QVERIFY(!visible(screen, QStringLiteral("durationPill")));
        tap(visible(screen, QStringLiteral("endDate")));
        // With the end on the next day the span is 23:15 to 0:15, the one hour the pill shows
        // below.
        answerDatePicker(app.app, day.addDays(1));
        QTRY_VERIFY(!visible(screen, QStringLiteral("errorBox")));
        QVERIFY(saveActive(screen));
        auto *pill = visible(screen, QStringLiteral("durationPill"));
        QVERIFY(pill);
        QCOMPARE(pill->findChild<QLabel *>(QStringLiteral("lineText"))->text(),
                 QStringLiteral("Davomiyligi: 1 soat"));
        // A cancelled picker changes nothing.
        tap(visible(screen, QStringLiteral("endTime")));
        answerTimePicker(app.app, std::nullopt);
        QCOMPARE(screen->endTime, QTime(0, 15));
    }

    void windowInvalidFromTheStartShowsNoMessageUntilSaved()
    {
        LiveApp app;
        Screen *screen = openNew(app, QStringLiteral("jt_2"));
        // Set through the fields and not a picker, which gives a window that is invalid without
        // the user having touched it. The button is then inactive, but the message waits for an
        // attempt to save.
        screen->startTime = QTime(23, 30);
        screen->endTime = QTime(0, 30);
        screen->endDate = screen->startDate;
        screen->refresh();
        QVERIFY(!saveActive(screen));
        QVERIFY(!visible(screen, QStringLiteral("errorBox")));
        // Called directly, because showSaveTuri() has to check the window itself and not rely on
        // the button's state. It must stop before the sheet opens and before anything is sent.
        screen->showSaveTuri();
        QTRY_VERIFY(visible(screen, QStringLiteral("errorBox")));
        QVERIFY(!app.app.layer(QStringLiteral("saveTypeSheet")));
        QCOMPARE(app.app.count("POST", "/contents"), 0);
    }

    void savesAreRefusedWithTheirMessages()
    {
        LiveApp app;
        // A title made of blanks counts as no title.
        Screen *untitled = openNew(app, QStringLiteral("jt_3"), QStringLiteral("   "));
        untitled->showSaveTuri();
        QTRY_COMPARE(app.app.snack(), QStringLiteral("Jonli test nomi topilmadi"));
        app.app.clearSnacks();
        Screen *paid = openNew(app, QStringLiteral("jt_4"));
        tap(visible(paid, QStringLiteral("paidCard")));
        QVERIFY(!paid->isFree);
        // No price has been typed yet; an empty field is refused just like the 0 typed below.
        paid->showSaveTuri();
        QTRY_COMPARE(app.app.snack(), QStringLiteral("Narxni belgilang"));
        // The same message is expected again. Left in place, the old one would satisfy the next
        // check at once.
        app.app.clearSnacks();
        type(paid->priceEdit(), QStringLiteral("0"));
        paid->showSaveTuri();
        QTRY_COMPARE(app.app.snack(), QStringLiteral("Narxni belgilang"));
        QVERIFY(!app.app.layer(QStringLiteral("saveTypeSheet")));
        QCOMPARE(app.app.count("POST", "/contents"), 0);
    }

    // Each row gives a save type's status, which is also the object name of its option in the
    // sheet, and the label that ends the success message.
    void newTestIsCreatedForEachSaveType_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::newRow("publish") << QStringLiteral("published") << QStringLiteral("Nashr etilganlar");
        QTest::newRow("schedule") << QStringLiteral("scheduled") << QStringLiteral("Rejalashtirilganlar");
        QTest::newRow("draft") << QStringLiteral("draft") << QStringLiteral("Qoralamalar");
        QTest::newRow("archive") << QStringLiteral("archived") << QStringLiteral("Arxiv");
    }
    void newTestIsCreatedForEachSaveType()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        LiveApp app(Json::array(), [](FakeBackend &backend) {
            backend.onJson("POST", "/contents", 201, Json{{"id", "srv-live"}});
        });
        const QString id = JonliTest::newId();
        // The settings are given only an id, so the questions to be sent must be in
        // ContentDataStore under that id before saving.
        ContentDataStore::testQuestions().insert(id, {Question::fromJson(questionJson("q1", "Bir"))});
        Screen *screen = openNew(app, id, QStringLiteral("  Chorak yakuni  "));
        // Paid, with a promo, then free again: the price is kept in the field but 0 is saved.
        tap(visible(screen, QStringLiteral("paidCard")));
        type(screen->priceEdit(), QStringLiteral("15000"));
        screen->oneTimePromo = true;
        tap(visible(screen, QStringLiteral("freeCard")));
        // The field groups the digits by thousands as they are typed, and turning the test free
        // does not clear it.
        QCOMPARE(screen->priceEdit()->text(), QStringLiteral("15 000"));
        // The screen closes on success while the store is still needed below. A QPointer turns
        // null if the store is deleted, which makes the later check on it meaningful.
        QPointer<JonliTestState> store = screen->bound<JonliTestState>();
        tap(visible(screen, QStringLiteral("startMode_triggered")));
        tap(visible(screen, QStringLiteral("audienceSubscribers")));
        screen->comment()->setText(QStringLiteral("  Izoh matni "));
        tap(visible(screen, QStringLiteral("saveButton")));
        ModalLayer *sheet = nullptr;
        QTRY_VERIFY((sheet = app.app.layer(QStringLiteral("saveTypeSheet"))));
        tap(sheet->findChild<QWidget *>(status));
        const QDate chosen = QDate::currentDate().addDays(3);
        // Only the scheduled type asks for a date before it sends the request.
        if (status == QLatin1String("scheduled"))
            answerDatePicker(app.app, chosen);
        QTRY_COMPARE(app.app.count("POST", "/contents"), 1);
        // The settings were the only screen pushed, so a depth of 1 means they closed and only the
        // root page is left.
        QTRY_COMPARE(Navigator::app()->depth(), 1);
        QTRY_COMPARE(app.app.snack(), checked(QStringLiteral("Jonli test saqlandi: ") + label));
        const Json body = app.bodies("POST", "/contents").first();
        JSON_COMPARE(body.at("type"), Json("live_test"));
        JSON_COMPARE(body.at("status"), Json(status.toStdString()));
        const Json data = body.at("data");
        JSON_COMPARE(data.at("title"), Json("Chorak yakuni"));
        JSON_COMPARE(data.at("emoji"), Json("🎯"));
        QCOMPARE(data.at("questions").size(), std::size_t(1));
        // The count is the 2 passed to the constructor, while the question list has the single
        // entry found in the store. The two values come from different places.
        JSON_COMPARE(data.at("questionCount"), Json(2));
        JSON_COMPARE(data.at("isFree"), Json(true));
        // The 15000 left in the field must not be sent for a free test. The text comparison also
        // requires 0.0, not an integer 0.
        JSON_COMPARE(data.at("price"), Json(0.0));
        // Unlike the price, the promo flag is sent as set even though the test is free again.
        JSON_COMPARE(data.at("oneTimeReferralEnabled"), Json(true));
        JSON_COMPARE(data.at("startMode"), Json("triggered"));
        JSON_COMPARE(data.at("forSubscribersOnly"), Json(true));
        JSON_COMPARE(data.at("comment"), Json("Izoh matni"));
        // Retakes were not turned on, which is saved as a single attempt.
        JSON_COMPARE(data.at("maxAttempts"), Json(1));
        if (status == QLatin1String("scheduled")) {
            // The chosen day at midnight, local time, whatever the start.
            const DateTime at =
                DateTime::parse(QString::fromStdString(data.at("scheduledAt").get<std::string>()))->toLocal();
            QCOMPARE(QDate(at.year(), at.month(), at.day()), chosen);
            QCOMPARE(at.hour(), 0);
            QCOMPARE(at.minute(), 0);
        } else {
            // For the other save types the key is sent with null rather than left out.
            QVERIFY(data.at("scheduledAt").is_null());
        }
        // The server's id took the client's place in the store.
        QVERIFY(store);
        QTRY_VERIFY(!store->items().isEmpty());
        // The draft was made under a client id; after the 201 answer the record in the store has
        // to carry the id the server returned.
        QCOMPARE(store->items().first().id, QStringLiteral("srv-live"));
    }

    // A refused creation must not close the settings, or the teacher's choices would be lost. The
    // sheet's draft option is used, as it needs no date.
    void failedCreationKeepsTheScreenAndItsSettings()
    {
        LiveApp app(Json::array(), [](FakeBackend &backend) {
            backend.onJson("POST", "/contents", 500, Json{{"message", "Bazaga yozilmadi"}});
        });
        Screen *screen = openNew(app, QStringLiteral("jt_5"));
        screen->retakeEnabled = true;
        screen->attempts = 5;
        screen->refresh();
        tap(visible(screen, QStringLiteral("saveButton")));
        ModalLayer *sheet = nullptr;
        QTRY_VERIFY((sheet = app.app.layer(QStringLiteral("saveTypeSheet"))));
        tap(sheet->findChild<QWidget *>(QStringLiteral("draft")));
        QTRY_VERIFY(app.app.snack().startsWith(QStringLiteral("Xato: ")));
        QVERIFY(app.app.snack().contains(QStringLiteral("Bazaga yozilmadi")));
        QCOMPARE(app.app.top<Screen>(), screen);
        QCOMPARE(screen->attempts, 5);
        // With retakes on, the chosen number goes out as it is; the 5 reached the server before
        // the request was refused.
        JSON_COMPARE(app.bodies("POST", "/contents").first().at("data").at("maxAttempts"), Json(5));
    }

    // `stored` is the saved number of attempts, `selected` the chip that is marked once retakes
    // are on, and `saved` the number sent back by a save without changes.
    void retakeChipsAndStoredAttempts_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("retakes");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("saved");
        // A single attempt has no chip of its own, so turning retakes on offers 2. With retakes
        // off again, 1 is saved.
        QTest::newRow("one attempt") << 1 << false << QStringLiteral("attempts_2") << 1;
        QTest::newRow("unlimited") << 0 << true << QStringLiteral("attempts_0") << 0;
        // No chip stands for 4, so none is marked, but the number must survive opening and saving.
        QTest::newRow("four, no chip") << 4 << true << QString() << 4;
        QTest::newRow("ten") << 10 << true << QStringLiteral("attempts_10") << 10;
    }
    void retakeChipsAndStoredAttempts()
    {
        QFETCH(int, stored);
        QFETCH(bool, retakes);
        QFETCH(QString, selected);
        QFETCH(int, saved);
        LiveApp app(Json::array({liveRow("j1", "Haftalik", "scheduled")}), [](FakeBackend &backend) {
            backend.onJson("PATCH", "/contents/j1", 200, Json{{"id", "j1"}});
        });
        JonliTest test = savedTest({{"retakeEnabled", retakes}, {"maxAttempts", stored}});
        // Passing a record opens the settings for editing. The title is left empty because it
        // comes from the record.
        Screen *screen = app.push(new Screen(test.id, int(test.questionCount), test, std::nullopt));
        QCOMPARE(screen->retakeEnabled, retakes);
        // The chips show while retakes are on; the one matching the count is selected.
        screen->retakeEnabled = true;
        screen->refresh();
        // Counts the marked chips as well as checking their name, since a loop that found no chip
        // would otherwise pass without a check.
        int chosen = 0;
        for (jonli::HoverChip *chip : screen->findChildren<jonli::HoverChip *>())
            if (chip->isVisible() && chip->isSelected()) {
                ++chosen;
                QCOMPARE(chip->objectName(), selected);
            }
        QCOMPARE(chosen, selected.isEmpty() ? 0 : 1);
        // Turning retakes on was only for looking at the chips. The stored setting is put back so
        // that the save shows what an untouched test sends.
        screen->retakeEnabled = retakes;
        screen->refresh();
        tap(visible(screen, QStringLiteral("saveButton")));
        QTRY_COMPARE(app.app.count("PATCH", "/contents/j1"), 1);
        JSON_COMPARE(app.bodies("PATCH", "/contents/j1").first().at("data").at("maxAttempts"), Json(saved));
    }

    // Checks the range rows for shuffling and the points card: how many rows there may be, which
    // characters the fields take, and that hidden values are kept.
    void rangeEditorsKeepTheirLimits()
    {
        LiveApp app;
        Screen *screen = openNew(app, QStringLiteral("jt_6"));
        QWidget *card = visible(screen, QStringLiteral("questionShuffle"));
        tap(card->findChild<QWidget *>(QStringLiteral("shuffleSwitch")));
        QVERIFY(screen->shuffleQuestions);
        // The tile is looked up inside the question card, so that a widget of the same name
        // elsewhere on the screen is not tapped instead.
        tap(visible(visible(screen, QStringLiteral("questionShuffle")), QStringLiteral("mode2")));
        QCOMPARE(screen->shuffleQMode, 2);
        card = visible(screen, QStringLiteral("questionShuffle"));
        // A lone range cannot be removed.
        QVERIFY(!visible(card, QStringLiteral("removeRange")));
        // Typed key by key: the "x" is dropped, and the field's text reaches the row's state as
        // "12".
        type(qobject_cast<QLineEdit *>(visible(card, QStringLiteral("dan"))), QStringLiteral("1x2"));
        QCOMPARE(screen->shuffleQRanges.first().from, QStringLiteral("12"));
        // One row is there from the start, so the loop begins at 1 and taps one time fewer than
        // the limit.
        for (int i = 1; i < jonli::kMostRanges; ++i)
            tap(visible(visible(screen, QStringLiteral("questionShuffle")), QStringLiteral("addRange")));
        QCOMPARE(screen->shuffleQRanges.size(), jonli::kMostRanges);
        card = visible(screen, QStringLiteral("questionShuffle"));
        // At the limit the add button disappears, so no further row can be asked for.
        QVERIFY(!visible(card, QStringLiteral("addRange")));
        QCOMPARE(allVisible(card, QStringLiteral("removeRange")).size(), jonli::kMostRanges);
        tap(allVisible(card, QStringLiteral("removeRange")).first());
        QCOMPARE(screen->shuffleQRanges.size(), jonli::kMostRanges - 1);
        // The first row went; the texts of the others stay with them.
        QVERIFY(screen->shuffleQRanges.first().from.isEmpty());
        QVERIFY(visible(visible(screen, QStringLiteral("questionShuffle")), QStringLiteral("addRange")));
        // Off hides the tiles and ranges; on brings back the same mode and rows.
        tap(visible(screen, QStringLiteral("questionShuffle"))
                ->findChild<QWidget *>(QStringLiteral("shuffleSwitch")));
        QVERIFY(!visible(visible(screen, QStringLiteral("questionShuffle")), QStringLiteral("mode2")));
        tap(visible(screen, QStringLiteral("questionShuffle"))
                ->findChild<QWidget *>(QStringLiteral("shuffleSwitch")));
        // The rows come back with the count they had before switching off, one below the limit
        // after the removal.
        QCOMPARE(allVisible(visible(screen, QStringLiteral("questionShuffle")), QStringLiteral("dan")).size(),
                 jonli::kMostRanges - 1);

        // Points: mode 1 shows only the amount, mode 2 only the ranges, each keeping its texts.
        tap(visible(screen, QStringLiteral("ballMode1")));
        QWidget *ball = visible(screen, QStringLiteral("ballCard"));
        QVERIFY(visible(ball, QStringLiteral("singleBall")));
        QVERIFY(!visible(ball, QStringLiteral("ball")));
        type(qobject_cast<QLineEdit *>(visible(ball, QStringLiteral("singleBall"))), QStringLiteral("1,5"));
        QCOMPARE(screen->singleBall, QStringLiteral("1.5"));
        tap(visible(screen, QStringLiteral("ballMode2")));
        ball = visible(screen, QStringLiteral("ballCard"));
        QVERIFY(!visible(ball, QStringLiteral("singleBall")));
        type(qobject_cast<QLineEdit *>(visible(ball, QStringLiteral("ball"))), QStringLiteral("2,a5"));
        // The comma becomes a point and the letter is dropped, so "2,a5" is stored as "2.5".
        QCOMPARE(screen->ballRanges.first().ball, QStringLiteral("2.5"));
        tap(visible(screen, QStringLiteral("ballMode0")));
        ball = visible(screen, QStringLiteral("ballCard"));
        QVERIFY(!visible(ball, QStringLiteral("singleBall")) && !visible(ball, QStringLiteral("ball")));
        tap(visible(screen, QStringLiteral("ballMode1")));
        // The amount was typed before mode 2 and mode 0 hid its field, and it has to be there
        // again on return.
        QCOMPARE(qobject_cast<QLineEdit *>(visible(screen, QStringLiteral("singleBall")))->text(),
                 QStringLiteral("1.5"));
    }

    // Goes through a full round: defaults of an older record, a save, and a new screen opened from
    // the record the store then holds.
    void whatIsSetIsSavedAndShownAgain()
    {
        LiveApp app(Json::array({liveRow("j1", "Haftalik", "scheduled")}), [](FakeBackend &backend) {
            backend.onJson("PATCH", "/contents/j1", 200, Json{{"id", "j1"}});
        });
        JonliTest test = savedTest();
        Screen *screen = app.push(new Screen(test.id, 2, test, std::nullopt));
        QPointer<JonliTestState> store = screen->bound<JonliTestState>();
        // The record is read back from the store at the end, so the list must have loaded before
        // the edit is saved.
        QTRY_VERIFY(store && !store->items().isEmpty());
        // A test saved without them shows the defaults.
        QCOMPARE(screen->shuffleQMode, 1);
        QCOMPARE(screen->shuffleQRanges.size(), 1);
        QVERIFY(screen->singleBall.isEmpty());
        screen->shuffleQuestions = true;
        screen->shuffleQMode = 2;
        // The second row has no upper bound. It may stand in the form, but it is left out of the
        // request, which carries only 1 to 5.
        screen->shuffleQRanges = {{QStringLiteral("1"), QStringLiteral("5"), {}},
                                  {QStringLiteral("6"), QString(), {}}};
        screen->shuffleVariants = true;
        screen->ballMode = 1;
        // Mode 1 with an empty amount is allowed and is saved as 1.0.
        screen->singleBall.clear();
        screen->refresh();
        // An edit is sent straight from the button, with no sheet for the save type, since the
        // test keeps the status it has.
        tap(visible(screen, QStringLiteral("saveButton")));
        QTRY_COMPARE(app.app.count("PATCH", "/contents/j1"), 1);
        // A null result means that no settings screen is on top any more, so the edit has closed
        // it.
        QTRY_VERIFY(!app.app.top<Screen>());
        QTRY_COMPARE(app.app.snack(), checked(QStringLiteral("Jonli test tahrirlandi")));
        const Json data = app.bodies("PATCH", "/contents/j1").first().at("data");
        JSON_COMPARE(data.at("shuffleQMode"), Json(2));
        JSON_COMPARE(data.at("shuffleQRanges"), Json::array({Json{{"from", 1}, {"to", 5}}}));
        JSON_COMPARE(data.at("shuffleVMode"), Json(1));
        // Mode 1 was left for the variants, and their ranges stay out of the request, as the
        // points ranges do below.
        QVERIFY(!data.contains("shuffleVRanges"));
        JSON_COMPARE(data.at("singleBall"), Json(1.0));
        QVERIFY(!data.contains("ballRanges"));
        // The edit keeps status, schedule, title and questions.
        JSON_COMPARE(data.at("status"), Json("scheduled"));
        // Reading the sent date and writing it again must give the same text, so another save
        // would not alter its form.
        JSON_COMPARE(data.at("scheduledAt"), JonliTest::fromJson(data).toJson().at("scheduledAt"));
        QVERIFY(!data.at("scheduledAt").is_null());
        JSON_COMPARE(data.at("title"), Json("Haftalik"));
        QCOMPARE(data.at("questions").size(), std::size_t(2));

        // Opened again from the stored record, the screen shows what was saved.
        QVERIFY(store);
        const JonliTest stored = store->items().first();
        Screen *again = app.push(new Screen(stored.id, 2, stored, std::nullopt));
        QCOMPARE(again->shuffleQMode, 2);
        // Only the complete range was stored, so the half-filled second row does not come back.
        QCOMPARE(again->shuffleQRanges.size(), 1);
        QCOMPARE(again->shuffleQRanges.first().to, QStringLiteral("5"));
        // The empty field was saved as 1.0 and is shown as "1", without a decimal part.
        QCOMPARE(again->singleBall, QStringLiteral("1"));
    }

    // A refused edit leaves the settings open with the server's message, and no sheet for the save
    // type appears, as it would for a new test.
    void failedEditStaysWithTheStoresText()
    {
        LiveApp app(Json::array({liveRow("j1", "Haftalik", "scheduled")}), [](FakeBackend &backend) {
            backend.onJson("PATCH", "/contents/j1", 500, Json{{"message", "Saqlanmadi"}});
        });
        JonliTest test = savedTest();
        Screen *screen = app.push(new Screen(test.id, 2, test, std::nullopt));
        tap(visible(screen, QStringLiteral("saveButton")));
        QTRY_VERIFY(app.app.snack().startsWith(QStringLiteral("Xato: ")));
        QVERIFY(app.app.snack().contains(QStringLiteral("Saqlanmadi")));
        QCOMPARE(app.app.top<Screen>(), screen);
        QVERIFY(!app.app.layer(QStringLiteral("saveTypeSheet")));
    }

    // The dates lie on either side of the default years 2020 to 2030. Opening a picker must show
    // them as they are, and confirming without a change must not move them.
    void datesOutsideTheDefaultYearsOpenUnchanged()
    {
        LiveApp app;
        JonliTest test =
            savedTest({{"startAt", "2019-06-01T08:00:00.000"}, {"endAt", "2031-06-01T09:00:00.000"}});
        Screen *screen = app.push(new Screen(test.id, 2, test, std::nullopt));
        QCOMPARE(screen->startDate, QDate(2019, 6, 1));
        tap(visible(screen, QStringLiteral("startDate")));
        ModalLayer *picker = nullptr;
        QTRY_VERIFY((picker = app.app.layer(QStringLiteral("DatePicker"))));
        auto *calendar = picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
        // A calendar whose range began in 2020 could not keep 2019 selected, and confirming would
        // then write the wrong date into the form.
        QCOMPARE(calendar->selectedDate(), QDate(2019, 6, 1));
        click(picker->findChild<QAbstractButton *>(QStringLiteral("datePickerConfirm")));
        QTRY_VERIFY(!app.app.layer(QStringLiteral("DatePicker")));
        QCOMPARE(screen->startDate, QDate(2019, 6, 1));
        tap(visible(screen, QStringLiteral("endDate")));
        QTRY_VERIFY((picker = app.app.layer(QStringLiteral("DatePicker"))));
        QCOMPARE(picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"))->selectedDate(),
                 QDate(2031, 6, 1));
        // The start was confirmed and the end is cancelled, so both ways of closing the picker are
        // shown to keep the date.
        click(picker->findChild<QAbstractButton *>(QStringLiteral("datePickerCancel")));
        QTRY_VERIFY(!app.app.layer(QStringLiteral("DatePicker")));
        QCOMPARE(screen->endDate, QDate(2031, 6, 1));
    }
};

TOVREL_REGISTER_TEST(LiveSettingsScreenTest);
#include "settings_screen_test.moc"
