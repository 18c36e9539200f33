/*
 * Runs ProfilState against a fake backend and a preferences store, from first read to sign-out. A
 * test seeds stored values and canned replies before it makes the state, then calls reload or an
 * update. Results show in three places: the state's getters, the stored keys such as
 * `default_p_firstName`, and the requests the backend recorded. Calls that return an error text
 * are awaited; where a request goes out without being awaited, the test settles the network before
 * it counts requests.
 */
#include "store_test_util.h"

#include "state/profil_state.h"
#include "state/teacher_auth_state.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace stores;

namespace {

// Adds to ApiFixture a factory for the state and a log of the names it reports. Passing
// std::nullopt as the token gives a session that is not signed in. The callback made here captures
// the fixture, so the fixture must outlive the state; the tests declare it first for that reason.
struct ProfilFixture : ApiFixture {
    explicit ProfilFixture(std::optional<QString> token = kToken) : ApiFixture(token) {}

    // Call this after seeding the preferences, since the tests expect stored values to be readable
    // straight after. The key is the prefix of the stored names: `default` leads to
    // `default_p_phone`.
    std::unique_ptr<ProfilState> make(const QString &key = QStringLiteral("default"))
    {
        return std::make_unique<ProfilState>(
            preferences, *api,
            [this](QString first, QString last) {
                names.append({first, last});
            },
            key);
    }

    // First and last names passed to the state's callback, in call order; an empty list means no
    // name change was reported.
    QList<std::pair<QString, QString>> names;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QVERIFY in a helper returns from the helper only, by default, so a failed open marks the
    // test as failed while the caller goes on. QFile closes when the function ends, which puts the
    // bytes on disk before the state looks for them.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class ProfilStateTest : public QObject {
    Q_OBJECT
private slots:
    void readsItsOwnSubjectKey()
    {
        ProfilFixture f;
        f.preferences.setString(QStringLiteral("default_p_firstName"), QStringLiteral("Ali"));
        // Belongs to another subject, so it must not show up as this state's last name, which is
        // expected to be empty below.
        f.preferences.setString(QStringLiteral("matematika_p_lastName"), QStringLiteral("Other"));
        // Switches are stored as the texts `true` and `false`, not as JSON or numbers.
        f.preferences.setString(QStringLiteral("default_p_phoneVisible"), QStringLiteral("false"));
        auto state = f.make();
        QCOMPARE(state->firstName(), QStringLiteral("Ali"));
        QCOMPARE(state->lastName(), QString());
        QVERIFY(!state->phoneVisible());
        QVERIFY(state->telegramVisible()); // missing switch reads true
        QVERIFY(!state->photoUrl());
        QCOMPARE(state->fullName(), QStringLiteral("Ali"));
    }

    // The reply leaves out three fields that are cached, and each falls back in its own way: the
    // first name keeps its cached value, the telegram name becomes empty, and the phone switch
    // returns to true.
    void reloadAppliesWithFallbacks()
    {
        ProfilFixture f;
        f.preferences.setString(QStringLiteral("default_p_firstName"), QStringLiteral("Cached"));
        f.preferences.setString(QStringLiteral("default_p_telegram"), QStringLiteral("@old"));
        f.preferences.setString(QStringLiteral("default_p_phoneVisible"), QStringLiteral("false"));
        f.backend.onJson("GET", "/auth/me", 200,
                         J(R"({"lastName":"Valiyev","profession":"Fizik","telegramLinked":true})"));
        f.backend.onJson("GET", "/contents/my/views-total", 200, J(R"({"total":5})"));
        auto state = f.make();
        QSignalSpy spy(state.get(), &ProfilState::changed);
        await(state->reload());
        QCOMPARE(state->firstName(), QStringLiteral("Cached"));
        QCOMPARE(state->lastName(), QStringLiteral("Valiyev"));
        // An absent telegram name clears the cached `@old`, unlike the absent first name above.
        QCOMPARE(state->telegram(), QString());
        QVERIFY(state->phoneVisible());
        QVERIFY(state->telegramLinked());
        QCOMPARE(f.preferences.getString(QStringLiteral("default_p_profession")), QStringLiteral("Fizik"));
        // The views total may still be under way when reload() finishes, so both requests must
        // arrive before the second signal can be expected.
        QVERIFY(f.backend.waitForRequests(2));
        QTRY_COMPARE(spy.count(), 2); // the reply, then the views total
    }

    // Fields are applied one after another, so a number where the phone text should be stops the
    // work halfway. What was read before it stays in memory, but nothing is stored and no signal
    // is sent.
    void reloadStopsAtMistypedField()
    {
        ProfilFixture f;
        f.backend.onJson("GET", "/auth/me", 200,
                         J(R"({"firstName":"New","profession":"Fizik","phone":998901112233})"));
        // A failing views total keeps this route from adding a signal of its own, so the count of
        // 0 below covers the broken profile reply as well as the total.
        f.backend.onJson("GET", "/contents/my/views-total", 500, J("{}"));
        auto state = f.make();
        QSignalSpy spy(state.get(), &ProfilState::changed);
        await(state->reload());
        QCOMPARE(state->firstName(), QStringLiteral("New"));
        QCOMPARE(state->profession(), QStringLiteral("Fizik"));
        QVERIFY(!f.preferences.contains(QStringLiteral("default_p_firstName")));
        QVERIFY(settle(*f.api));
        QCOMPARE(spy.count(), 0);
    }

    void reloadWithoutTokenSendsNothing()
    {
        ProfilFixture f(std::nullopt);
        auto state = f.make();
        await(state->reload());
        // Without this wait, a request sent but not awaited could arrive after the count and go
        // unnoticed.
        QVERIFY(settle(*f.api));
        QCOMPARE(f.backend.requestCount(), 0);
    }

    // The rows are set against a stored `Ali` and `Valiyev`. An empty text means "leave as it is",
    // so an empty first name with the same last name changes nothing, while `Vali` with an empty
    // last name is a change and must be sent.
    void updateProfileNames_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("sent");
        QTest::newRow("empty first, same last") << ""
                                                << "Valiyev" << false;
        QTest::newRow("new first") << "Vali"
                                   << "" << true;
        QTest::newRow("same names") << "Ali"
                                    << "Valiyev" << false;
    }
    void updateProfileNames()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, sent);
        ProfilFixture f;
        f.preferences.setString(QStringLiteral("default_p_firstName"), QStringLiteral("Ali"));
        f.preferences.setString(QStringLiteral("default_p_lastName"), QStringLiteral("Valiyev"));
        f.backend.onJson("PATCH", "/auth/profile", 200, J("{}"));
        auto state = f.make();
        QSignalSpy spy(state.get(), &ProfilState::changed);
        state->updateProfile(false, first, last);
        // The signal comes before any reply and also when the names are the same, so it is checked
        // without waiting, and for each row.
        QCOMPARE(spy.count(), 1);
        QVERIFY(settle(*f.api));
        const auto patches = requestsTo(f.backend, "PATCH", "/auth/profile");
        QCOMPARE(patches.size(), sent ? 1 : 0);
        QCOMPARE(f.names.size(), sent ? 1 : 0);
        if (sent) {
            // Only the first name was given, yet the body carries both: the empty last name is
            // filled in from the stored one.
            JCOMPARE(patches[0].json(), J(R"({"firstName":"Vali","lastName":"Valiyev"})"));
            QCOMPARE(f.names[0], std::make_pair(QStringLiteral("Vali"), QStringLiteral("Valiyev")));
        }
    }

    // A local photo is read only from the program's photo folder, sent as a JPEG data URI and
    // removed once the backend has it.
    void updateProfilePhoto()
    {
        ProfilFixture f;
        f.backend.onJson("PATCH", "/auth/photo", 200, J("{}"));
        auto state = f.make();
        QVERIFY(QDir().mkpath(ProfilState::photoFolder()));
        const QString path = ProfilState::photoFolder() + QStringLiteral("/me.jpg");
        // Seven bytes that are no real JPEG. They become twelve base64 characters, the last two
        // being padding, and the URI still says image/jpeg, so the type does not depend on the
        // content.
        writeFile(path, "PNGDATA");
        QCOMPARE(await(state->updateProfile(false, {}, {}, path)), std::nullopt);
        QCOMPARE(state->photoUrl(),
                 std::optional<QString>(QStringLiteral("data:image/jpeg;base64,UE5HREFUQQ==")));
        JCOMPARE(f.backend.requests()[0].json()["photoBase64"], Json("data:image/jpeg;base64,UE5HREFUQQ=="));
        QVERIFY(!QFile::exists(path));

        const QString missing = ProfilState::photoFolder() + QStringLiteral("/missing.jpg");
        // The returned optional holds an error text, so a plain QVERIFY on it means "this failed".
        // The path is taken over as the photo all the same.
        QVERIFY(await(state->updateProfile(false, {}, {}, missing)));
        QCOMPARE(state->photoUrl(), std::optional<QString>(missing));

        // A file elsewhere is never read, nor sent.
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("secret.jpg"));
        writeFile(outside, "SECRET");
        QVERIFY(await(state->updateProfile(false, {}, {}, outside)));
        QCOMPARE(state->photoUrl(), std::optional<QString>(outside));
        // Still the one upload from the start: neither the missing file nor the one outside the
        // folder led to a request.
        QCOMPARE(f.backend.requests().size(), 1);

        // With true as the first argument the photo is removed: the backend is told by an empty
        // `photoBase64`, and both the URL and the stored path go.
        QCOMPARE(await(state->updateProfile(true, {}, {})), std::nullopt);
        QVERIFY(!state->photoUrl());
        QVERIFY(!f.preferences.contains(QStringLiteral("default_p_photoPath")));
        JCOMPARE(f.backend.requests()[1].json(), J(R"({"photoBase64":""})"));
    }

    // The counterpart of a good upload, which swaps the path for a data URI and deletes the file.
    // When the backend refuses, the state, the preferences and the disk all keep the photo, and
    // the error text joins the status with the reply's message.
    void failedUploadKeepsThePath()
    {
        ProfilFixture f;
        f.backend.onJson("PATCH", "/auth/photo", 500, J(R"({"message":"no"})"));
        auto state = f.make();
        QVERIFY(QDir().mkpath(ProfilState::photoFolder()));
        const QString path = ProfilState::photoFolder() + QStringLiteral("/me.jpg");
        writeFile(path, "x");
        QCOMPARE(await(state->updateProfile(false, {}, {}, path)),
                 std::optional<QString>(QStringLiteral("ApiException(500): no")));
        QCOMPARE(state->photoUrl(), std::optional<QString>(path));
        QCOMPARE(f.preferences.getString(QStringLiteral("default_p_photoPath")), path);
        QVERIFY(QFile::exists(path));
        // A refused upload leaves the file in the photo folder, so the test has to clear it away
        // itself.
        QFile::remove(path);
    }

    // Edits are kept locally whatever the backend answers. The caller learns of the refusal from
    // the returned error text, and nothing is rolled back in memory or in the preferences.
    void contactAndBioStayWhenRefused()
    {
        ProfilFixture f;
        f.backend.onJson("PATCH", "/auth/contact", 500, J("{}"));
        f.backend.onJson("PATCH", "/auth/profile", 500, J("{}"));
        auto state = f.make();
        ProfilState::Contact contact;
        contact.phone = QStringLiteral("+99890");
        contact.telegramVisible = false;
        QVERIFY(await(state->updateContact(contact)));
        ProfilState::Bio bio;
        bio.profession = QStringLiteral("Fizik");
        QVERIFY(await(state->updateBio(bio)));
        QCOMPARE(state->phone(), QStringLiteral("+99890"));
        QVERIFY(!state->telegramVisible());
        QCOMPARE(f.preferences.getString(QStringLiteral("default_p_telegramVisible")),
                 QStringLiteral("false"));
        QCOMPARE(state->profession(), QStringLiteral("Fizik"));
        const auto profile = requestsTo(f.backend, "PATCH", "/auth/profile");
        QCOMPARE(profile.size(), 1);
        // Saving a bio sends all five fields, with unset ones as empty strings, so a caller that
        // fills in just one also sends the others as blank.
        JCOMPARE(
            profile[0].json(),
            J(R"({"profession":"Fizik","achievements":"","education":"","workplace":"","additionalInfo":""})"));
        // Two fields were set above, but the contact is sent whole as well. The `u` is there
        // because QCOMPARE wants the same type on both sides and size() is unsigned.
        QCOMPARE(requestsTo(f.backend, "PATCH", "/auth/contact")[0].json().size(), 6u);
    }

    void telegram()
    {
        ProfilFixture f;
        f.backend.onJson("GET", "/telegram/teacher/status", 200, J(R"({"linked":true})"));
        f.backend.onJson("POST", "/telegram/teacher/link", 200, J("{\"deepLink\":\"https://t.me/x\"}"));
        f.backend.onJson("POST", "/telegram/teacher/unlink", 500, J(R"({"message":"busy"})"));
        auto state = f.make();
        await(state->refreshTelegramStatus());
        QVERIFY(state->telegramLinked());
        const auto link = await(state->requestTelegramLink());
        QVERIFY(link.ok());
        JCOMPARE((*link.value)["deepLink"], Json("https://t.me/x"));
        // A refused unlink must leave the flag true, as the account is still linked on the
        // backend.
        QCOMPARE(await(state->unlinkTelegram()),
                 std::optional<QString>(QStringLiteral("ApiException(500): busy")));
        QVERIFY(state->telegramLinked());
        // Setting the same route again replaces its reply, so the next unlink succeeds.
        f.backend.onJson("POST", "/telegram/teacher/unlink", 200, J("{}"));
        QCOMPARE(await(state->unlinkTelegram()), std::nullopt);
        QVERIFY(!state->telegramLinked());
    }

    // The next teacher on this machine must not see the previous one's profile.
    void signOutRemovesStoredProfiles()
    {
        ProfilFixture f;
        f.backend.onJson("POST", "/auth/login", 200,
                         J(R"({"token":"t2","teacher":{"id":"t1","firstName":"A","lastName":"B"}})"));
        f.backend.onJson("GET", "/auth/me", 200,
                         J(R"({"id":"t1","firstName":"Ali","lastName":"Valiyev","phone":"+99890"})"));
        f.backend.onJson("GET", "/contents/my/views-total", 200, J(R"({"total":1})"));
        // Stored under another subject than the state made below, so sign-out has to clear by the
        // `_p_` part of the key and not by one state's prefix.
        f.preferences.setString(QStringLiteral("matematika_p_phone"), QStringLiteral("+99891"));
        f.preferences.setString(QStringLiteral("app_locale"), QStringLiteral("uz"));
        TeacherAuthState auth(*f.api);
        // Lets the session finish its own loading first, so that it does not overlap with the
        // reload and the sign-out.
        QTRY_VERIFY(!auth.isLoading());
        auto state = f.make();
        await(state->reload());
        QCOMPARE(f.preferences.getString(QStringLiteral("default_p_firstName")), QStringLiteral("Ali"));
        await(auth.logout());
        QVERIFY(!auth.teacher());
        for (const QString &key : f.preferences.keys())
            QVERIFY2(!key.contains(QStringLiteral("_p_")), qPrintable(key));
        QCOMPARE(f.preferences.getString(QStringLiteral("app_locale")), QStringLiteral("uz"));
        // A store of the previous session writes nothing any more.
        state->updateProfile(false, QStringLiteral("Late"), {});
        // The state made before sign-out is still alive, and its late update must not bring the
        // removed key back for the next session.
        QVERIFY(!f.preferences.contains(QStringLiteral("default_p_firstName")));
        QCOMPARE(f.make()->firstName(), QString());
    }
};

// The moc output is included after this because a Q_OBJECT class defined in a .cpp file needs its
// meta-object code compiled with it; without that the program does not link.
TOVREL_REGISTER_TEST(ProfilStateTest);
#include "profil_state_test.moc"
