/*
 * Checks the security sheet of the profile tab: its session rows, its device rows and its PIN
 * tile. A test starts the whole app with prepared replies, opens the sheet by a click and waits
 * for the section's load to end before it reads rows or presses buttons. Replies held behind gates
 * keep requests in flight, so the state between a click and its answer can be checked too. The
 * counts of recorded requests matter as much as the texts, since they show whether a section
 * reloaded or worked on the list it had.
 */
#include "profil_support.h"

#include "support/test_main.h"

#include "screens/auth/pin_screen.h"
#include "screens/profil/security_sheet.h"
#include "services/api_service.h"
#include "theme/app_theme.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QTimeZone>

#include <memory>

using namespace profiltest;

namespace {

// Builds the time in UTC and converts it to the machine's zone, so the expected text holds
// wherever the tests run. For example, 09:07 UTC on 5 March 2025 becomes "05.03.2025 | 14:07" in a
// zone five hours ahead.
QString localClock(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC)
        .toLocalTime()
        .toString(QStringLiteral("dd.MM.yyyy | HH:mm"));
}

} // namespace

// Each private slot is one test. QTest calls a slot ending in _data first and then runs its
// partner once per row, with a fresh app each time where the partner creates one.
class SecuritySheetTest : public QObject {
    Q_OBJECT
private slots:
    void sessionTime_data()
    {
        // The values are raw JSON text, so the inner quotes decide the type: "kecha" is a JSON
        // string that holds no date, while null and 12 are not strings at all.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("utc") << QByteArray(R"("2025-03-05T09:07:00Z")") << localClock(2025, 3, 5, 9, 7);
        // 09:07 at +05:00 is 04:07 UTC. The quarter second must parse but leaves no trace, as the
        // shown format ends at the minutes.
        QTest::newRow("offset") << QByteArray(R"("2025-03-05T09:07:00.250+05:00")")
                                << localClock(2025, 3, 5, 4, 7);
        // From here on the input is no readable time, which must give an empty text and not an
        // error.
        QTest::newRow("null") << QByteArray("null") << QString();
        QTest::newRow("garbage") << QByteArray(R"("kecha")") << QString();
        QTest::newRow("number") << QByteArray("12") << QString();
    }
    void sessionTime()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, shown);
        QCOMPARE(profile::sessionTime(Json::parse(value.toStdString())), shown);
    }

    void sessionsShowEachPlatform()
    {
        // The four rows differ on purpose: no platform and no time, the current session, an
        // unreadable time, and an unknown platform that is inactive.
        ProfileApp f([](FakeBackend &backend) {
            backend.onJson("GET", "/auth/sessions", 200,
                           Json{{"sessions",
                                 Json::array({Json{{"active", true}},
                                              Json{{"platform", "desktop"},
                                                   {"active", true},
                                                   {"isCurrent", true},
                                                   {"since", "2025-03-05T09:07:00Z"}},
                                              Json{{"platform", "web"}, {"active", true}, {"since", "kecha"}},
                                              Json{{"platform", "tv"}, {"active", false}}})}});
            backend.onJson("POST", "/auth/sessions/revoke", 500, Json{{"message", "band"}});
        });
        QVERIFY(f.profile);
        SecuritySheet *sheet = openSheet(f);
        QVERIFY(sheet);
        SessionsSection *sessions = sheet->sessions();
        QTRY_VERIFY(!sessions->isLoading());
        // A missing platform and the unknown "tv" both fall back to the phone's label.
        QCOMPARE(sessions->labels(),
                 QStringList({"Telefon (APK)", "Kompyuter (Desktop)", "Veb-brauzer", "Telefon (APK)"}));
        // An active row shows its start time, or "Faol" when it has none. A time that is present
        // but unreadable leaves the status blank.
        QCOMPARE(sessions->statuses(), QStringList({"Faol", localClock(2025, 3, 5, 9, 7), "", "Faol emas"}));
        // Only an active session that is not the current one can be ended. The current one gets no
        // end part, the inactive one a dash.
        QCOMPARE(sessions->endParts(), QStringList({"Chiqarish", "", "Chiqarish", "—"}));

        // Ending the phone's session asks first, sends "mobile" and reports the refusal in red.
        QTest::mouseClick(sessions->revokeButton("mobile"), Qt::LeftButton);
        QAbstractButton *confirm = nullptr;
        // The assignment sits inside the retried expression, so the lookup repeats until the
        // dialog is there and confirm then points to its button.
        QTRY_VERIFY((confirm = f.app.window->findChild<QAbstractButton *>("dialogConfirm")));
        QCOMPARE(
            f.app.window->findChild<QLabel *>("dialogText")->text(),
            QStringLiteral("Telefon (APK) qurilmasidagi hisobni chiqarib yuborasizmi? U qurilma darhol Login "
                           "oynasiga qaytadi."));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(f.snack());
        QCOMPARE(f.snack()->text(), QStringLiteral("Chiqarib bo'lmadi. Qaytadan urinib ko'ring"));
        QVERIFY(!isGreen(f.snack()));
        const auto sent = f.requestsTo("POST", "/auth/sessions/revoke");
        QCOMPARE(sent.size(), 1);
        // The row came without a platform, yet the request names "mobile": the fallback applies to
        // what is sent as well as to the label.
        QCOMPARE(sent[0].json(), Json({{"platform", "mobile"}}));
        QCOMPARE(sessions->endParts(), QStringList({"Chiqarish", "", "Chiqarish", "—"}));
        // A refused end keeps the rows and their buttons and does not load the list again, so the
        // first GET stays the only one.
        QCOMPARE(f.requestsTo("GET", "/auth/sessions").size(), 1);
    }

    void sessionEndsAndEachPlatformHasItsRing()
    {
        // One gate per platform lets the test choose which end is answered first.
        HeldReply web;
        HeldReply mobile;
        ProfileApp f([&](FakeBackend &backend) {
            backend.onJson("GET", "/auth/sessions", 200,
                           Json{{"sessions", Json::array({Json{{"platform", "mobile"}, {"active", true}},
                                                          Json{{"platform", "web"}, {"active", true}}})}});
            // The captured copies share their gates with the test's own objects through the shared
            // pointers, so opening a gate below releases the waiting handler.
            backend.on("POST", "/auth/sessions/revoke", [web, mobile](const FakeBackend::Request &request) {
                (request.json().value("platform", "") == "web" ? web : mobile).gate->wait();
                return FakeBackend::json(200, Json::object());
            });
        });
        QVERIFY(f.profile);
        SecuritySheet *sheet = openSheet(f);
        SessionsSection *sessions = sheet->sessions();
        QTRY_VERIFY(!sessions->isLoading());
        // Calling revoke directly skips the confirm dialog, so both ends can be under way at once.
        sessions->revoke("web");
        sessions->revoke("mobile");
        // Checked without a wait: the rings must show as soon as revoke returns.
        QCOMPARE(sessions->endParts(), QStringList({"…", "…"}));
        // Both requests must have arrived before a gate opens, or the order of the answers would
        // not be settled by the gates alone.
        QTRY_COMPARE(f.requestsTo("POST", "/auth/sessions/revoke").size(), 2);
        mobile.gate->open();
        // The web end still runs: its ring stays while the phone's is gone.
        QTRY_COMPARE(f.requestsTo("GET", "/auth/sessions").size(), 2);
        // A successful end loads the list again. The web ring has to survive that reload, so it
        // cannot depend on the old rows. The fake list never changes, which is why the phone's
        // button comes back.
        QTRY_VERIFY(!sessions->isLoading());
        QCOMPARE(sessions->endParts(), QStringList({"Chiqarish", "…"}));
        web.gate->open();
        QTRY_COMPARE(f.requestsTo("GET", "/auth/sessions").size(), 3);
        QTRY_COMPARE(sessions->endParts(), QStringList({"Chiqarish", "Chiqarish"}));
    }

    void failedSessionsLoadRetries_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("refused") << 500 << QByteArray(R"({"message":"x"})");
        // Replies with status 200 can fail too: here the list is an object, and in the next row
        // one entry is a number, which fails the whole load.
        QTest::newRow("no list") << 200 << QByteArray(R"({"sessions":{}})");
        QTest::newRow("row no object") << 200 << QByteArray(R"({"sessions":[1]})");
    }
    void failedSessionsLoadRetries()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ProfileApp f([&](FakeBackend &backend) {
            backend.onText("GET", "/auth/sessions", status, body, "application/json");
        });
        QVERIFY(f.profile);
        SecuritySheet *sheet = openSheet(f);
        SessionsSection *sessions = sheet->sessions();
        QTRY_VERIFY(sessions->hasError());
        // isVisibleTo asks about the button relative to the sheet, so the answer does not depend
        // on whether the sheet itself is on screen.
        QVERIFY(sessions->retryButton()->isVisibleTo(sheet));
        QVERIFY(sessions->labels().isEmpty());
        // Gives the route a good reply while the app runs, so only the retry can bring the row in.
        f.backend().onJson("GET", "/auth/sessions", 200,
                           Json{{"sessions", Json::array({Json{{"platform", "web"}, {"active", false}}})}});
        QTest::mouseClick(sessions->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(sessions->labels(), QStringList({"Veb-brauzer"}));
        QVERIFY(!sessions->hasError());
        QVERIFY(!sessions->retryButton()->isVisibleTo(sheet));
    }

    void devicesAndTwoRemovals()
    {
        HeldReply refused;
        ProfileApp f([&](FakeBackend &backend) {
            backend.onJson(
                "GET", "/push/teacher/my-devices", 200,
                Json::array(
                    {Json{{"id", "a"}, {"platform", "windows"}, {"updatedAt", "2025-03-05T09:07:00Z"}},
                     Json{{"id", "b"}, {"platform", "android"}, {"updatedAt", "bad"}}, Json{{"id", "c"}},
                     Json{{"id", "d"}, {"platform", "ios"}}}));
            // One handler answers for all device ids. It holds and then refuses "b" and accepts
            // the others at once, so the later removal of "d" finishes first.
            backend.onPrefix("DELETE", "/push/teacher/my-devices/",
                             [refused](const FakeBackend::Request &request) {
                                 if (request.route.endsWith("/b")) {
                                     refused.gate->wait();
                                     return FakeBackend::json(500, Json{{"message", "x"}});
                                 }
                                 return FakeBackend::json(200, Json::object());
                             });
        });
        QVERIFY(f.profile);
        SecuritySheet *sheet = openSheet(f);
        DevicesSection *devices = sheet->devices();
        QTRY_VERIFY(!devices->isLoading());
        // Unlike a session, a device without a platform is shown as unknown and not as a phone.
        QCOMPARE(devices->labels(),
                 QStringList({"Windows kompyuter", "Android qurilma", "Noma'lum qurilma", "iOS qurilma"}));
        QCOMPARE(devices->times(), QStringList({localClock(2025, 3, 5, 9, 7), "", "", ""}));
        // The first is this one, whatever its platform: it cannot be removed.
        QVERIFY(!devices->removeButton("a"));

        devices->removeButton("b")->click();
        // The row must leave at the click, before any answer. The plain compare, without a retry,
        // proves it.
        QCOMPARE(devices->ids(), QStringList({"a", "c", "d"}));
        devices->removeButton("d")->click();
        QCOMPARE(devices->ids(), QStringList({"a", "c"}));
        QTRY_COMPARE(f.requestsTo("DELETE", "/push/teacher/my-devices/d").size(), 1);
        QTRY_COMPARE(f.requestsTo("DELETE", "/push/teacher/my-devices/b").size(), 1);
        QTRY_COMPARE(devices->ids(), QStringList({"a", "c"}));
        refused.gate->open();
        // Only the refused one comes back, at its place; the other removal stands.
        QTRY_COMPARE(devices->ids(), QStringList({"a", "b", "c"}));
        // The refusal is silent, and the row returns from memory: the list was requested only
        // once. Restoring a full copy taken before the first click would wrongly bring "d" back as
        // well.
        QVERIFY(!f.snack());
        QCOMPARE(f.requestsTo("GET", "/push/teacher/my-devices").size(), 1);
    }

    void devicesEmptyOrFailed_data()
    {
        QTest::addColumn<int>("status");
        // A failed load must look the same as an empty list, with the same text and no error of
        // its own.
        QTest::newRow("empty") << 200;
        QTest::newRow("failed") << 500;
    }
    void devicesEmptyOrFailed()
    {
        QFETCH(int, status);
        ProfileApp f([&](FakeBackend &backend) {
            backend.onJson("GET", "/push/teacher/my-devices", status, Json::array());
        });
        QVERIFY(f.profile);
        SecuritySheet *sheet = openSheet(f);
        QTRY_VERIFY(!sheet->devices()->isLoading());
        QVERIFY(sheet->devices()->emptyLabel()->isVisibleTo(sheet));
        QCOMPARE(sheet->devices()->emptyLabel()->text(), QStringLiteral("Hali qurilma ro'yxatdan o'tmagan"));
    }

    void pinTileSetsAndChanges_data()
    {
        QTest::addColumn<bool>("hadPin");
        QTest::newRow("setup") << false;
        QTest::newRow("change") << true;
    }
    void pinTileSetsAndChanges()
    {
        QFETCH(bool, hadPin);
        ProfileApp f;
        QVERIFY(f.profile);
        Preferences &preferences = f.app.fixture.preferences;
        // The code is stored before the sheet opens, so the tile starts in the state the row
        // names.
        if (hadPin)
            PinScreen::setPin(preferences, "1111");
        SecuritySheet *sheet = openSheet(f);
        QVERIFY(sheet);
        // With a code set the tile carries one label more. The end of this test finds a separate
        // "Faol" among its labels.
        QCOMPARE(sheet->pinTile()->findChildren<QLabel *>().size(), hadPin ? 3 : 2);
        QTest::mouseClick(sheet->pinTile(), Qt::LeftButton);
        QVERIFY(sheet->isClosed());
        PinScreen *pin = nullptr;
        QTRY_VERIFY((pin = f.app.find<PinScreen>()) && pin->isVisible());
        QCOMPARE(pin->mode(), hadPin ? PinScreenMode::change : PinScreenMode::setup);
        // Removing the code is not offered here.
        QVERIFY(!pin->removeButton());
        // The pointer turns null when the screen is deleted, so the later wait can test it without
        // touching a dead object.
        QPointer<PinScreen> guard(pin);
        // Changing asks for the current code first and then joins the setup path: change, setup,
        // confirm. Each step waits for the mode to switch before typing, so no digit lands in the
        // previous step.
        if (hadPin) {
            typeCode(pin, "1111");
            QTRY_COMPARE(pin->mode(), PinScreenMode::setup);
        }
        typeCode(pin, "2468");
        QTRY_COMPARE(pin->mode(), PinScreenMode::confirm);
        typeCode(pin, "2468");
        QTRY_VERIFY(f.snack());
        QVERIFY(f.snack()->text().endsWith(QStringLiteral("Kirish kodi o'rnatildi")));
        QVERIFY(isGreen(f.snack()));
        // Either outcome counts as gone: the screen is deleted, or the navigator no longer holds
        // it.
        QTRY_VERIFY(!guard || !Navigator::holds(guard));
        QVERIFY(PinScreen::matchesPin(preferences, "2468"));

        // The first sheet closed at the tile click, so a second one is opened to show that the new
        // code reaches its tile.
        SecuritySheet *again = openSheet(f);
        QVERIFY(again && again != sheet);
        QStringList texts;
        for (QLabel *label : again->pinTile()->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("Faol — ilovaga kirish kodi o'rnatilgan")));
        QVERIFY(texts.contains(QStringLiteral("Faol")));
    }

    // Closing the PIN screen early must store no code and report nothing. Both checks wait until
    // the profile is visible again, so a late message has had its chance to appear.
    void pinScreenLeftShowsNothing()
    {
        ProfileApp f;
        QVERIFY(f.profile);
        SecuritySheet *sheet = openSheet(f);
        QTest::mouseClick(sheet->pinTile(), Qt::LeftButton);
        PinScreen *pin = nullptr;
        QTRY_VERIFY((pin = f.app.find<PinScreen>()) && pin->isVisible());
        QPointer<PinScreen> guard(pin);
        QTest::mouseClick(pin->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!guard || !Navigator::holds(guard));
        QTRY_VERIFY(f.profile->isVisible());
        QVERIFY(!f.snack());
        QVERIFY(!PinScreen::getPin(f.app.fixture.preferences));
    }
};

TOVREL_REGISTER_TEST(SecuritySheetTest);
#include "security_sheet_test.moc"
