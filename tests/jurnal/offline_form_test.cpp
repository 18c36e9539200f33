/*
 * Checks the form that adds or edits an offline pupil, from the typed texts to the request body,
 * the group store and the result the page closes with. PupilHarness supplies the fake backend, the
 * stores and the navigator; where a test needs groups it loads the store itself, as no list tab is
 * open to do so. pushForResult is used where the closing value matters, plain push elsewhere.
 * Fields are reached by index: 0 and 1 are the first and last name, 2 and 3 the pupil's phone and
 * Telegram name, then the same pair for the father and for the mother.
 */
#include "support/test_main.h"

#include "pupils_support.h"

#include "screens/jurnal/oflayn_oquvchi_qoshish_screen.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>

using namespace journal;

namespace {

// The machine's local date in the form the request uses, with month and day padded, such as
// 2026-03-05.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Fills the fields from the first one on and leaves the rest as they are, so two texts set just
// the names. The list must not be longer than fields().
void offlineFormType(OflaynOquvchiQoshishScreen *form, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i)
        form->fields()[i]->setText(texts[i]);
}

// The reply of a created offline pupil, as the backend gives it.
Json createdPupil()
{
    // The tests recognise the created pupil in the group by this id, n1.
    return Json{{"id", "n1"},
                {"userCode", ""},
                {"firstName", "Dilnoza"},
                {"lastName", "Karimova"},
                {"joinedAt", "2026-03-05T00:00:00.000Z"},
                {"isOffline", true}};
}

// The edited pupil: an offline pupil of 7-A whose joined date the backend wrote in UTC.
Subscriber edited()
{
    // 23:30 UTC on 31 December 2019 is already 04:30 on 1 January 2020 at UTC+5, so a form that
    // changed to local time would show and send the wrong day. The date also lies before 2020,
    // where the picker's usual range starts.
    return Subscriber::fromJson(contactPupil("s2", "Bobur", "Aliyev",
                                             Json{{"phone", "+998 90"},
                                                  {"motherTelegramUsername", "ona"},
                                                  {"joinedAt", "2019-12-31T23:30:00.000Z"}}));
}

} // namespace

// The constructor chooses the mode: a group id alone means adding, which sends a POST, while a
// Subscriber as second argument means editing, which sends a PATCH to that pupil's own route.
class OfflineFormTest : public QObject {
    Q_OBJECT
private slots:
    // Add mode sends the trimmed texts, only the contacts that are not empty and today's date,
    // puts the returned pupil into the group and closes with true.
    void add()
    {
        PupilHarness h([](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, pupilGroups());
            backend.onJson("POST", "/teacher/subscribers/offline", 201, createdPupil());
            echoPatches(backend);
        });
        await(h.guruh->load());
        auto *form = new OflaynOquvchiQoshishScreen("g3");
        // The task ends when the form closes, so it is kept here and awaited only after the click
        // on Save.
        Task<QVariant> result = h.navigator->pushForResult(form);
        drainEvents();
        QCOMPARE(form->appBar()->title()->text(), QStringLiteral("Oflayn o'quvchi qo'shish"));
        QCOMPARE(form->tabBar()->tabText(0), QStringLiteral("O'quvchi"));
        QCOMPARE(form->tabBar()->tabText(1), QStringLiteral("Ota-ona"));
        QCOMPARE(form->dateRow()->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        auto *avatar = form->findChild<QLabel *>("offlineAvatar");
        QCOMPARE(avatar->text(), QString::fromUtf8("👤"));
        // Index 6, the mother's phone, holds two blanks. Trimmed to nothing, it has to be left out
        // of the request like the fields that are empty.
        offlineFormType(form, {" dilnoza ", " Karimova", "", " @dil ", "", "", "  ", ""});
        // The avatar shows the first letter after trimming, as a capital: " dilnoza " gives D.
        // With blanks alone there is no letter, and the figure comes back.
        QCOMPARE(avatar->text(), QStringLiteral("D"));
        form->fields()[0]->setText("   ");
        QCOMPARE(avatar->text(), QString::fromUtf8("👤"));
        form->fields()[0]->setText(" dilnoza ");
        click(form->saveButton());
        QVERIFY(form->saveButton()->isBusy());
        QVERIFY(await(std::move(result)).toBool());
        const QList<FakeBackend::Request> posts =
            requestsTo(h.fixture.backend, "POST", "/teacher/subscribers/offline");
        QCOMPARE(posts.size(), 1);
        // The name keeps its lower-case d and the Telegram name its @: trimming is the only change
        // made to the texts, and the capital belongs to the avatar alone.
        Json expected{{"firstName", "dilnoza"}, {"lastName", "Karimova"}, {"telegramUsername", "@dil"}};
        expected["joinedAt"] = today().toStdString();
        PUPILS_COMPARE_JSON(posts[0].json(), expected);
        QCOMPARE(pupilIds(h, "g3"), QStringList{"n1"});
        // Saving takes two requests: the POST creates the pupil, then a PATCH stores the group's
        // list with the pupil in it. The form may close before the PATCH is out, hence the wait.
        QTRY_COMPARE(requestsTo(h.fixture.backend, "PATCH", "/contents/g3").size(), 1);
        QCOMPARE(patchedIds(requestsTo(h.fixture.backend, "PATCH", "/contents/g3")[0]), QStringList{"n1"});
    }

    // Edit mode sends every field, a cleared one as an empty text, and the joined date as the
    // backend gave it; then the groups are reloaded and the form closes with true.
    void edit()
    {
        PupilHarness h([](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, pupilGroups());
            backend.onJson("PATCH", "/teacher/subscribers/offline/s2", 200, J(R"({"id":"s2"})"));
        });
        await(h.guruh->load());
        // The load above is already among the recorded requests, so the check at the end asks for
        // exactly one more than this.
        const int loads = requestsTo(h.fixture.backend, "GET", "/contents/my/journal").size();
        auto *form = new OflaynOquvchiQoshishScreen("g1", edited());
        Task<QVariant> result = h.navigator->pushForResult(form);
        drainEvents();
        QCOMPARE(form->appBar()->title()->text(), QStringLiteral("Tahrirlash"));
        QCOMPARE(form->fields()[2]->text(), QStringLiteral("+998 90"));
        QCOMPARE(form->fields()[7]->text(), QStringLiteral("ona"));
        QCOMPARE(form->dateRow()->text(), QStringLiteral("31.12.2019"));
        // Leaving a cleared phone out, as add mode does, would not tell the backend that the
        // number is gone. It has to travel as an empty text.
        form->fields()[2]->clear();
        click(form->saveButton());
        QVERIFY(await(std::move(result)).toBool());
        const QList<FakeBackend::Request> patches =
            requestsTo(h.fixture.backend, "PATCH", "/teacher/subscribers/offline/s2");
        QCOMPARE(patches.size(), 1);
        PUPILS_COMPARE_JSON(patches[0].json(), J(R"({"firstName":"Bobur","lastName":"Aliyev","phone":"",
            "telegramUsername":"","fatherPhone":"","fatherTelegramUsername":"","motherPhone":"",
            "motherTelegramUsername":"ona","joinedAt":"2019-12-31"})"));
        QCOMPARE(requestsTo(h.fixture.backend, "GET", "/contents/my/journal").size(), loads + 1);
    }

    // A blank first or last name is refused on either tab: the first tab shows, nothing is sent.
    void validation_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("blank first name") << "   "
                                          << "Karimova";
        QTest::newRow("blank last name") << "Dilnoza"
                                         << " ";
    }
    void validation()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        // No groups are loaded, as a refused form must not get as far as the store.
        PupilHarness h;
        auto *form = h.push(new OflaynOquvchiQoshishScreen("g1"));
        offlineFormType(form, {first, last});
        // Saves from the parents' tab, so finding index 0 afterwards shows that the form itself
        // went back to the names.
        form->tabBar()->setCurrentIndex(1);
        click(form->saveButton());
        QCOMPARE(form->tabBar()->currentIndex(), 0);
        QCOMPARE(snack(h)->text, QStringLiteral("O'quvchining ismi va familiyasini kiriting"));
        QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        QVERIFY(!form->isSaving());
        // Gives a request sent by mistake the time to be recorded before the POSTs are counted.
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(requestsTo(h.fixture.backend, "POST", "/teacher/subscribers/offline").size(), 0);
    }

    // The backend refusing, or a reply that is no pupil: the red snack, the texts kept, no pupil
    // in the group, and the form can save again.
    void failure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("refused") << 500 << QByteArray(R"({"message":"down"})");
        // A 201 is not enough for success: the body has to be an object with an id, or there is no
        // pupil to put into the group.
        QTest::newRow("a list") << 201 << QByteArray("[]");
        QTest::newRow("no id") << 201 << QByteArray(R"({"firstName":"D","lastName":"K"})");
    }
    void failure()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        PupilHarness h([&](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, pupilGroups());
            backend.onText("POST", "/teacher/subscribers/offline", status, reply);
        });
        await(h.guruh->load());
        auto *form = h.push(new OflaynOquvchiQoshishScreen("g3"));
        offlineFormType(form, {"Dilnoza", "Karimova"});
        click(form->saveButton());
        QTRY_VERIFY(!form->isSaving());
        // All three rows give the same general text. The backend's own message, "down" in the
        // first row, is not shown here, unlike on the group list.
        QCOMPARE(snack(h)->text, QStringLiteral("Saqlashda xatolik yuz berdi"));
        QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        QCOMPARE(h.top(), form);
        QVERIFY(form->saveButton()->isEnabled() && !form->saveButton()->isBusy());
        QCOMPARE(form->fields()[0]->text(), QStringLiteral("Dilnoza"));
        QVERIFY(pupilIds(h, "g3").isEmpty());
    }

    // Closed while its request runs: a created pupil still joins the group (the store outlives
    // the form), an edit still reloads the groups; the page under it stays on top.
    void closedMidRequest_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("adding") << false;
        QTest::newRow("editing") << true;
    }
    void closedMidRequest()
    {
        QFETCH(bool, editing);
        PupilHarness h([](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, pupilGroups());
            echoPatches(backend);
            backend.on("POST", "/teacher/subscribers/offline", [](const FakeBackend::Request &) {
                FakeBackend::Response response = FakeBackend::json(201, createdPupil());
                // Keeps the request running for 150 ms, long enough for goBack() to close the form
                // before the reply.
                response.delayMs = 150;
                return response;
            });
            backend.on("PATCH", "/teacher/subscribers/offline/s2", [](const FakeBackend::Request &) {
                FakeBackend::Response response = FakeBackend::json(200, J(R"({"id":"s2"})"));
                response.delayMs = 150;
                return response;
            });
        });
        await(h.guruh->load());
        const int loads = requestsTo(h.fixture.backend, "GET", "/contents/my/journal").size();
        QWidget *under = h.top();
        auto *form = h.push(editing ? new OflaynOquvchiQoshishScreen("g1", edited())
                                    : new OflaynOquvchiQoshishScreen("g3"));
        offlineFormType(form, {"Dilnoza", "Karimova"});
        click(form->saveButton());
        // The form is not used after this line, as its page has left the navigator and may be
        // deleted.
        form->goBack();
        QCOMPARE(h.top(), under);
        if (editing) {
            QTRY_COMPARE(requestsTo(h.fixture.backend, "GET", "/contents/my/journal").size(), loads + 1);
        } else {
            QTRY_COMPARE(pupilIds(h, "g3"), QStringList{"n1"});
            QTRY_COMPARE(requestsTo(h.fixture.backend, "PATCH", "/contents/g3").size(), 1);
        }
        // Checked once more when all replies are in: a late one must neither pop the page below
        // nor put a snack on it.
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(h.top(), under);
        QVERIFY(!snack(h));
    }

    void isoDate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sent");
        // The date parts are taken as the stored text gives them, so the day does not depend on
        // the zone of the machine.
        QTest::newRow("UTC parts kept") << "2019-12-31T23:30:00.000Z"
                                        << "2019-12-31";
        QTest::newRow("local") << "2026-03-05T00:10:00.000"
                               << "2026-03-05";
        // The year 987 needs its leading zero, as the ISO form has four digits for the year.
        QTest::newRow("year padded") << "0987-01-02T00:00:00.000Z"
                                     << "0987-01-02";
    }
    void isoDate()
    {
        QFETCH(QString, stored);
        QFETCH(QString, sent);
        // The result of parse() is dereferenced without a check, so every row has to hold a text
        // that parses.
        QCOMPARE(OflaynOquvchiQoshishScreen::isoDate(*DateTime::parse(stored)), sent);
    }

    // The picker's range holds the date it opens with, so OK never moves a date outside
    // 2020 to 2100.
    void pickerRange_data()
    {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // The usual range runs from 1 January 2020 to 1 January 2100. A date outside stretches
        // only the end it passes: 2019-12-31 moves the start, 2101-02-03 the end. QCalendarWidget
        // forces its selection into the range, so an unstretched one would turn 31.12.2019 into
        // 01.01.2020.
        QTest::newRow("inside") << QDate(2024, 5, 6) << QDate(2020, 1, 1) << QDate(2100, 1, 1);
        QTest::newRow("before 2020") << QDate(2019, 12, 31) << QDate(2019, 12, 31) << QDate(2100, 1, 1);
        QTest::newRow("after 2100") << QDate(2101, 2, 3) << QDate(2020, 1, 1) << QDate(2101, 2, 3);
    }
    void pickerRange()
    {
        QFETCH(QDate, initial);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const auto [from, to] = OflaynOquvchiQoshishScreen::joinedAtRange(initial);
        QCOMPARE(from, first);
        QCOMPARE(to, last);
    }

    // OK on an untouched picker keeps an early date; a chosen day replaces it; Cancel keeps it.
    void pickJoinedAt()
    {
        PupilHarness h;
        auto *form = h.push(new OflaynOquvchiQoshishScreen("g1", edited()));
        // Keeps the whole value and not just the day shown in the row, so OK on an untouched
        // picker has to leave all of it as it was.
        const DateTime before = form->joinedAt();
        click(form->dateRow());
        // A QPointer turns null when its layer is deleted, so the waits below can accept a picker
        // that is closed or already gone.
        QPointer<ModalLayer> picker = layer(h, "DatePicker");
        QVERIFY(picker);
        QCOMPARE(labelText(picker, "datePickerHelp"), QStringLiteral("Darsga kelgan kunni tanlang"));
        auto *calendar = picker->findChild<QCalendarWidget *>("datePickerCalendar");
        QCOMPARE(calendar->selectedDate(), QDate(2019, 12, 31));
        click(inLayer(picker, "datePickerConfirm"));
        QTRY_VERIFY(!picker || picker->isClosed());
        QCOMPARE(form->joinedAt(), before);
        QCOMPARE(form->dateRow()->text(), QStringLiteral("31.12.2019"));

        click(form->dateRow());
        picker = layer(h, "DatePicker");
        // This changes the calendar alone. The form keeps its date until the picker is confirmed,
        // which the Cancel that follows puts to the test.
        picker->findChild<QCalendarWidget *>("datePickerCalendar")->setSelectedDate(QDate(2024, 9, 2));
        click(inLayer(picker, "datePickerCancel"));
        QTRY_VERIFY(!picker || picker->isClosed());
        QCOMPARE(form->dateRow()->text(), QStringLiteral("31.12.2019"));

        click(form->dateRow());
        picker = layer(h, "DatePicker");
        picker->findChild<QCalendarWidget *>("datePickerCalendar")->setSelectedDate(QDate(2024, 9, 2));
        click(inLayer(picker, "datePickerConfirm"));
        QTRY_COMPARE(form->dateRow()->text(), QStringLiteral("02.09.2024"));
        QCOMPARE(OflaynOquvchiQoshishScreen::isoDate(form->joinedAt()), QStringLiteral("2024-09-02"));
    }
};

TOVREL_REGISTER_TEST(OfflineFormTest);
#include "offline_form_test.moc"
