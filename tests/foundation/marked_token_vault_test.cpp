/*
 * Checks that MarkedTokenVault asks the keychain only when a mark in the preferences says that a
 * token was saved. A Keychain struct and a preferences file outlast the Run objects, each of which
 * stands for one start of the program and loads the token as it is built. The tests then compare
 * the restored token and the number of look-ups, from a first sign-in to the start after a
 * sign-out.
 */
#include "support/app_fixture.h"
#include "support/test_main.h"

#include "services/marked_token_vault.h"
#include "services/push_service.h"
#include "state/teacher_auth_state.h"

#include <QFile>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

// Serves as the teacher in the login reply and as the whole reply of /auth/me.
Json markedTokenVaultTeacherJson()
{
    return Json{{"id", "t1"},
                {"shortCode", 1042},
                {"firstName", "Ali"},
                {"lastName", "Valiyev"},
                {"phone", "+998901112233"}};
}

// The keychain's stand-in: keeps its secret across the runs of one test and counts look-ups.
struct Keychain {
    std::optional<QString> secret;
    int reads = 0;
    bool acceptsWrites = true;
};

// Holds only a reference, so the secret survives when a run destroys its vault; the Keychain must
// outlive every run that uses it.
class KeychainVault : public TokenVault {
public:
    explicit KeychainVault(Keychain &keychain) : m_keychain(keychain) {}
    Task<std::optional<QString>> read() override
    {
        ++m_keychain.reads;
        co_return m_keychain.secret;
    }
    Task<bool> write(QString token) override
    {
        // A refused write reports false and leaves the earlier secret as it was.
        if (!m_keychain.acceptsWrites)
            co_return false;
        m_keychain.secret = std::move(token);
        co_return true;
    }
    Task<bool> remove() override
    {
        m_keychain.secret.reset();
        co_return true;
    }

private:
    Keychain &m_keychain;
};

// One run of the program: its preferences read from the file, its client, its token loaded.
struct Run {
    // preferences is declared before api, so it is ready when the vault and the service are built
    // on it and goes away after them.
    Run(const QString &preferencesFile, Keychain &keychain, const QString &baseUrl)
        : preferences(preferencesFile),
          api(preferences,
              std::make_unique<MarkedTokenVault>(preferences, std::make_unique<KeychainVault>(keychain)),
              baseUrl)
    {
        await(api.loadToken());
    }
    Preferences preferences;
    ApiService api;
};

} // namespace

class MarkedTokenVaultTest : public QObject {
    Q_OBJECT
private slots:
    // PushService is shared by the whole process, so its last token would otherwise carry over
    // from one test or row to the next.
    void init() { PushService::instance().lastToken.reset(); }

    void startAsksKeychainOnlyWhenMarked_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("secret"); // empty: the keychain holds none
        QTest::addColumn<QString>("token");  // what the start restores; empty: none
        QTest::addColumn<int>("reads");
        QTest::newRow("never saved") << false << ""
                                     << "" << 0;
        QTest::newRow("saved") << true << "tok"
                               << "tok" << 1;
        // The mark alone cannot restore anything: the keychain is asked once, holds nothing, and
        // the run starts without a token.
        QTest::newRow("mark left, keychain emptied") << true << ""
                                                     << "" << 1;
        // Without the mark the secret is not even looked for, which shows as 0 reads and no token.
        QTest::newRow("secret without a mark") << false << "tok"
                                               << "" << 0;
    }

    void startAsksKeychainOnlyWhenMarked()
    {
        QFETCH(bool, marked);
        QFETCH(QString, secret);
        QFETCH(QString, token);
        QFETCH(int, reads);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("preferences.ini"));
        // The temporary is gone at the end of the statement, before Run opens the same file.
        if (marked)
            Preferences(file).setString(MarkedTokenVault::markKey, QStringLiteral("1"));
        Keychain keychain;
        if (!secret.isEmpty())
            keychain.secret = secret;
        // No server is needed, as restoring the token sends no request.
        Run run(file, keychain, QStringLiteral("http://127.0.0.1:1"));
        QCOMPARE(run.api.token().value_or(QString()), token);
        QCOMPARE(keychain.reads, reads);
    }

    void signInIsRestoredByTheNextStart()
    {
        FakeBackend backend;
        backend.onJson("POST", "/auth/login", 200,
                       {{"token", "secret-tok"}, {"teacher", markedTokenVaultTeacherJson()}});
        backend.onJson("GET", "/auth/me", 200, markedTokenVaultTeacherJson());
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("preferences.ini"));
        Keychain keychain;
        {
            Run first(file, keychain, backend.baseUrl());
            TeacherAuthState auth(first.api);
            // An empty result means that the login gave no error.
            QCOMPARE(await(auth.login(QStringLiteral("+998901112233"), QStringLiteral("pw"))), std::nullopt);
        }
        QCOMPARE(keychain.secret, std::optional<QString>("secret-tok"));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // The file holds the mark, but the token itself must not appear in it.
        QVERIFY2(text.contains(MarkedTokenVault::markKey.toUtf8()), text.constData());
        QVERIFY2(!text.contains("secret-tok"), text.constData());

        {
            Run second(file, keychain, backend.baseUrl());
            // The first run found no mark and read nothing, so this one look-up belongs to the
            // second start.
            QCOMPARE(keychain.reads, 1);
            TeacherAuthState auth(second.api);
            // The state begins loading when it is built; once that ends, the teacher is there
            // without a new login, fetched with the restored token.
            QTRY_VERIFY(!auth.isLoading());
            QVERIFY(auth.teacher());
            QCOMPARE(backend.requests().last().header("Authorization"), QStringLiteral("Bearer secret-tok"));
            await(auth.logout());
        }
        Run third(file, keychain, backend.baseUrl());
        QCOMPARE(third.api.token(), std::nullopt);
        QCOMPARE(keychain.reads, 1); // the sign-out took the mark away with the secret
    }

    void tokenTheKeychainRefusedLeavesNoMark()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("preferences.ini"));
        Keychain keychain;
        keychain.acceptsWrites = false;
        {
            Run first(file, keychain, QStringLiteral("http://127.0.0.1:1"));
            await(first.api.saveToken(QStringLiteral("tok")));
            QCOMPARE(first.api.token(), std::optional<QString>("tok")); // for this run only
        }
        // A mark without a stored secret would make each later start ask the keychain in vain, so
        // a refused write must leave none.
        QVERIFY(!Preferences(file).contains(MarkedTokenVault::markKey));
        Run second(file, keychain, QStringLiteral("http://127.0.0.1:1"));
        QCOMPARE(keychain.reads, 0);
    }
};

TOVREL_REGISTER_TEST(MarkedTokenVaultTest);
#include "marked_token_vault_test.moc"
