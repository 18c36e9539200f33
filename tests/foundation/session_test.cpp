/*
 * Checks the sign-in state kept by TeacherAuthState against scripted HTTP replies: restoring a
 * stored token, logging in, registering, choosing a specialization and signing out. Building the
 * state with a token at hand starts the restore by itself, so /auth/me is scripted first and the
 * tests wait for the loading to end or the teacher to appear before they go on. The teacher in
 * memory, the token in the vault and the signals are checked together, because they have to change
 * in step. PushService is shared by the whole process and is reset around the tests that could see
 * it.
 */
#include "support/app_fixture.h"
#include "support/test_main.h"

#include "services/push_service.h"
#include "state/teacher_auth_state.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

// The short code is a number here although the teacher keeps it as text: the login test expects
// "1042".
Json sessionTeacherJson()
{
    return Json{{"id", "t1"},
                {"shortCode", 1042},
                {"firstName", "Ali"},
                {"lastName", "Valiyev"},
                {"phone", "+998901112233"}};
}

} // namespace

class SessionTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before every test function and every data row. A device token left by
    // an earlier one would add an unregister request to a later logout.
    void init() { PushService::instance().lastToken.reset(); }

    void startWithoutTokenSendsNothing()
    {
        ApiFixture f;
        TeacherAuthState auth(*f.api);
        // Without a token there is nothing to wait for, so loading must be over as soon as the
        // constructor returns.
        QVERIFY(!auth.isLoading());
        QVERIFY(!auth.teacher());
        QCOMPARE(f.backend.requestCount(), 0);
    }

    void restore_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn");
        // Only a readable teacher keeps the session. A server error or a 200 reply with a broken
        // teacher costs the user the token just as a 401 does.
        QTest::newRow("accepted") << 200 << QByteArray::fromStdString(sessionTeacherJson().dump()) << true;
        QTest::newRow("rejected 401") << 401 << QByteArray(R"({"message":"bad"})") << false;
        QTest::newRow("server error") << 500 << QByteArray("oops") << false;
        QTest::newRow("unreadable teacher") << 200 << QByteArray(R"({"id":5})") << false;
    }

    void restore()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        ApiFixture f(QStringLiteral("tok"));
        // Sent as raw text because not every body is valid JSON, "oops" for one.
        f.backend.onText("GET", "/auth/me", status, body, "application/json");
        // Stands for data cached for the signed-in teacher: it must survive a good restore and be
        // wiped with a failed one.
        f.preferences.setString("cache_my_contents", "[]");
        TeacherAuthState auth(*f.api);
        QVERIFY(auth.isLoading());
        // Connecting after the constructor is early enough, as the reply cannot be handled before
        // the event loop runs in the wait below.
        QSignalSpy spy(&auth, &TeacherAuthState::signedOut);
        QTRY_VERIFY(!auth.isLoading());
        QCOMPARE(bool(auth.teacher()), signedIn);
        QCOMPARE(bool(f.api->token()), signedIn);
        QCOMPARE(bool(f.vault->stored()), signedIn);
        QCOMPARE(f.preferences.contains("cache_my_contents"), signedIn);
        QCOMPARE(spy.count(), 0); // a failed restore shows no notice
        // The first request must already carry the stored token.
        QCOMPARE(f.backend.requests().first().header("Authorization"), QStringLiteral("Bearer tok"));
    }

    void restoreWhileBackendUnreachable()
    {
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("p.ini"));
        auto vault = std::make_unique<MemoryTokenVault>(QStringLiteral("tok"));
        // The vault moves into the API object in the next statement; the plain pointer stays
        // usable as long as that object keeps it.
        auto *memory = vault.get();
        // No server is expected on port 1 of the local machine, so the connection fails without
        // leaving it.
        ApiService api(preferences, std::move(vault), QStringLiteral("http://127.0.0.1:1"));
        // The token has to be loaded before the state is built, otherwise there would be nothing
        // to restore.
        await(api.loadToken());
        TeacherAuthState auth(api);
        QTRY_VERIFY(!auth.isLoading());
        QVERIFY(!auth.teacher());
        // Being offline at start also drops the token; the user has to sign in again.
        QVERIFY(!memory->stored());
    }

    void errorTexts_data()
    {
        // BASE stands for the address of the test backend, which is known only when the fixture
        // runs; the test body fills it in.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // For a 401 at login the server's message "x" is dropped in favour of a fixed text. The
        // next row shows the general case, where the message follows "Server xatosi: ".
        QTest::newRow("login 401") << "login" << 401 << QByteArray(R"({"message":"x"})")
                                   << "Telefon raqam yoki parol noto'g'ri";
        QTest::newRow("login 500") << "login" << 500 << QByteArray(R"({"message":"Baza ishlamayapti"})")
                                   << "Server xatosi: Baza ishlamayapti";
        // A 200 reply that cannot be used is reported like a failed connection, with the address
        // shown.
        QTest::newRow("login without token") << "login" << 200 << QByteArray(R"({"teacher":{}})")
                                             << "Serverga ulanib bo'lmadi. Backend URL: BASE";
        // The fixed texts belong to one operation and one status: 409 has its own text here but
        // not for a specialization, and 401 has one at login but not here.
        QTest::newRow("register 409") << "register" << 409 << QByteArray(R"({"message":"dup"})")
                                      << "Bu telefon allaqachon ro'yxatdan o'tgan";
        QTest::newRow("register 401") << "register" << 401 << QByteArray(R"({"message":"Kod eskirgan"})")
                                      << "Server xatosi: Kod eskirgan";
        QTest::newRow("set specialization 409")
            << "set" << 409 << QByteArray(R"({"message":"taken"})") << "Server xatosi: taken";
        QTest::newRow("change specialization 403")
            << "change" << 403 << QByteArray(R"({"message":"no"})") << "Server xatosi: no";
        QTest::newRow("change specialization bad teacher") << "change" << 200 << QByteArray(R"({"id":"t"})")
                                                           << "Serverga ulanib bo'lmadi. Backend URL: BASE";
    }

    void errorTexts()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Choosing or changing a specialization needs a signed-in teacher, so these rows start
        // with a token; login and register start without one.
        ApiFixture f(operation == QLatin1String("set") || operation == QLatin1String("change")
                         ? std::optional<QString>(QStringLiteral("tok"))
                         : std::nullopt);
        f.backend.onJson("GET", "/auth/me", 200, sessionTeacherJson());
        const QString route = operation == QLatin1String("login")      ? "/auth/login"
                              : operation == QLatin1String("register") ? "/auth/register"
                              : operation == QLatin1String("set")      ? "/auth/specialization"
                                                                       : "/auth/specialization/change";
        // Setting the first specialization is a PATCH; the other three operations are POST
        // requests. The verb must match or the scripted reply is not found.
        const QString verb = operation == QLatin1String("set") ? "PATCH" : "POST";
        f.backend.onText(verb, route, status, body, "application/json");
        TeacherAuthState auth(*f.api);
        // The restore must finish first. Otherwise the snapshot below would miss the teacher and
        // the spy would count the restore's own signal.
        QTRY_VERIFY(!auth.isLoading());
        const auto before = auth.teacher();
        QSignalSpy changed(&auth, &TeacherAuthState::changed);
        std::optional<QString> error;
        if (operation == QLatin1String("login"))
            error = await(auth.login("+998901112233", "secret"));
        else if (operation == QLatin1String("register"))
            error = await(auth.register_("Ali", "Valiyev", "secret", "+998901112233", "code"));
        else if (operation == QLatin1String("set"))
            error = await(auth.setSpecialization("matematika"));
        else
            error = await(auth.changeSpecialization("fizika"));
        // Works on a copy because replace() changes the string in place. Rows without BASE pass
        // through unchanged.
        QCOMPARE(error, std::optional<QString>(QString(expected).replace("BASE", f.backend.baseUrl())));
        // A failed operation must leave the teacher as it was and stay silent.
        QCOMPARE(auth.teacher(), before);
        QCOMPARE(changed.count(), 0);
    }

    void loginStoresTokenAndTeacher()
    {
        ApiFixture f;
        f.backend.onJson("POST", "/auth/login", 200, {{"token", "new"}, {"teacher", sessionTeacherJson()}});
        TeacherAuthState auth(*f.api);
        QSignalSpy changed(&auth, &TeacherAuthState::changed);
        QCOMPARE(await(auth.login("+998901112233", "pw")), std::nullopt);
        QCOMPARE(auth.teacher()->shortCode, QStringLiteral("1042"));
        // The reply has neither warnings nor a specialization: they read as 0 and as an empty key
        // instead of making the teacher unreadable.
        QCOMPARE(auth.teacher()->warnings, 0);
        QVERIFY(auth.teacher()->specializationKey.isEmpty());
        QCOMPARE(f.vault->stored(), std::optional<QString>("new"));
        // Token and teacher arrive together, so listeners hear of one change and not two.
        QCOMPARE(changed.count(), 1);
        // Compared byte by byte, so the order of the fields is part of the check as well.
        QCOMPARE(f.backend.requests().last().body,
                 QByteArray(R"({"phone":"+998901112233","password":"pw","platform":"desktop"})"));
    }

    void tokenStaysWhenTeacherIsMissing()
    {
        ApiFixture f;
        // The reply has a token but no teacher, which splits the login in two: the token is
        // stored, then reading the teacher fails.
        f.backend.onJson("POST", "/auth/login", 200, {{"token", "kept"}});
        TeacherAuthState auth(*f.api);
        const auto error = await(auth.login("p", "w"));
        QVERIFY(error && error->startsWith(QLatin1String("Serverga ulanib bo'lmadi")));
        // The caller gets an error, yet the token stays in the vault.
        QCOMPARE(f.vault->stored(), std::optional<QString>("kept"));
        QVERIFY(!auth.teacher());
    }

    void teacherReading_data()
    {
        // For unreadable rows the warnings column is just a filler, since the test never reaches
        // that comparison.
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("warnings");
        // A fraction is cut, not rounded: 2.7 gives 2. Null counts as 0, but the text "2" makes
        // the whole teacher unreadable.
        QTest::newRow("warnings truncated")
            << QByteArray(R"({"id":"a","firstName":"b","lastName":"c","phone":"d","warnings":2.7})") << true
            << qint64(2);
        QTest::newRow("warnings null")
            << QByteArray(R"({"id":"a","firstName":"b","lastName":"c","phone":"d","warnings":null})") << true
            << qint64(0);
        QTest::newRow("warnings text")
            << QByteArray(R"({"id":"a","firstName":"b","lastName":"c","phone":"d","warnings":"2"})") << false
            << qint64(0);
        QTest::newRow("id number") << QByteArray(R"({"id":1,"firstName":"b","lastName":"c","phone":"d"})")
                                   << false << qint64(0);
        QTest::newRow("phone missing")
            << QByteArray(R"({"id":"a","firstName":"b","lastName":"c"})") << false << qint64(0);
    }

    void teacherReading()
    {
        QFETCH(QByteArray, object);
        QFETCH(bool, readable);
        QFETCH(qint64, warnings);
        // Both ways out are checked: a row marked unreadable that parses fails inside the try, and
        // a readable row that throws fails in the catch. Other exception types are not caught and
        // fail the test too.
        try {
            const TeacherUser user = TeacherUser::fromJson(json::parse(object));
            QVERIFY(readable);
            QCOMPARE(user.warnings, warnings);
        } catch (const TypeError &) {
            QVERIFY(!readable);
        }
    }

    void logoutUnregistersPushTokenOnlyWhenHeld()
    {
        for (bool held : {false, true}) {
            ApiFixture f(QStringLiteral("tok"));
            f.backend.onJson("GET", "/auth/me", 200, sessionTeacherJson());
            // The server refuses to unregister on purpose: the logout must still complete.
            f.backend.onJson("POST", "/push/teacher/unregister-token", 500, {{"message", "ignored"}});
            if (held)
                PushService::instance().lastToken = QStringLiteral("device-1");
            TeacherAuthState auth(*f.api);
            QTRY_VERIFY(auth.teacher());
            // Connected after the restore, so it records the logout alone.
            QSignalSpy out(&auth, &TeacherAuthState::signedOut);
            await(auth.logout());
            QVERIFY(!auth.teacher());
            QVERIFY(!f.vault->stored());
            QCOMPARE(out.count(), 1);
            // The signal's argument tells a forced sign-out (true) from one the user asked for
            // (false).
            QCOMPARE(out.first().first().toBool(), false);
            int unregistered = 0;
            for (const auto &request : f.backend.requests())
                unregistered += request.route == QLatin1String("/push/teacher/unregister-token");
            // Without a device token there is nothing to unregister, so no request may be sent.
            QCOMPARE(unregistered, held ? 1 : 0);
            // init() does not run between the rounds of this loop, so the token is cleared by
            // hand.
            PushService::instance().lastToken.reset();
        }
    }

    void forcedSignOutOnce()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("GET", "/auth/me", 200, sessionTeacherJson());
        TeacherAuthState auth(*f.api);
        QTRY_VERIFY(auth.teacher());
        QSignalSpy out(&auth, &TeacherAuthState::signedOut);
        f.backend.onJson("GET", "/auth/me", 401, {{"message", "blocked"}});
        // Both calls are started before either is waited for, so two 401 replies arrive for the
        // same session.
        auto a = f.api->getMe();
        auto b = f.api->getMe();
        failureOf(std::move(a));
        failureOf(std::move(b));
        QVERIFY(!auth.teacher());
        // The first 401 ends the session; the second finds nobody signed in and must not announce
        // it again.
        QCOMPARE(out.count(), 1);
        QCOMPARE(out.first().first().toBool(), true);
    }

    void updateLocalName()
    {
        ApiFixture f;
        TeacherAuthState auth(*f.api);
        QSignalSpy changed(&auth, &TeacherAuthState::changed);
        // With nobody signed in there is no name to change, so the call does nothing and sends no
        // signal.
        auth.updateLocalName("A", "B");
        QCOMPARE(changed.count(), 0);

        f.backend.onJson("POST", "/auth/login", 200, {{"token", "t"}, {"teacher", sessionTeacherJson()}});
        await(auth.login("p", "w"));
        auth.updateLocalName("Vali", "Aliyev");
        QCOMPARE(auth.teacher()->firstName, QStringLiteral("Vali"));
        QCOMPARE(auth.teacher()->lastName, QStringLiteral("Aliyev"));
        QCOMPARE(auth.teacher()->id, QStringLiteral("t1"));
        // One change from the login and one from the rename. The call before the login added none.
        QCOMPARE(changed.count(), 2);
    }
};

TOVREL_REGISTER_TEST(SessionTest);
#include "session_test.moc"
