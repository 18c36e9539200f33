// The token on Windows rests in the Credential Manager: a token written at sign-in by one process
// is read by the next one and is gone after sign-out. Each step that must outlive its process
// runs in a child process of its own (this program with --vault).
//
// token_vault_win_tests --vault read FILE    writes the stored token to FILE; exit 3 when none
// token_vault_win_tests --vault write TOKEN
#include "async/task.h"
#include "services/api_service.h"
#include "services/preferences.h"
#include "services/token_vault.h"
#include "state/teacher_auth_state.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kService = QStringLiteral("tovrel_teacher_test");
constexpr int kNoToken = 3;

int vaultCommand(const QStringList &arguments)
{
    KeychainTokenVault vault(kService);
    const QString command = arguments.value(2);
    if (command == QLatin1String("write"))
        return async::waitFor(vault.write(arguments.value(3))) ? 0 : 1;
    if (command == QLatin1String("read")) {
        const std::optional<QString> token = async::waitFor(vault.read());
        if (!token)
            return kNoToken;
        QFile out(arguments.value(3));
        return out.open(QIODevice::WriteOnly) && out.write(token->toUtf8()) >= 0 ? 0 : 1;
    }
    return 2;
}

// Runs one vault command in a new process; the exit code and what it read.
std::pair<int, QString> inChild(const QStringList &command)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("token"));
    QStringList arguments{QStringLiteral("--vault")};
    arguments << command;
    if (command.value(0) == QLatin1String("read"))
        arguments << file;
    const int code = QProcess::execute(QCoreApplication::applicationFilePath(), arguments);
    QFile read(file);
    const QString text = read.open(QIODevice::ReadOnly) ? QString::fromUtf8(read.readAll()) : QString();
    return {code, text};
}

} // namespace

class TokenVaultWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { (void)async::waitFor(KeychainTokenVault(kService).remove()); }

    void tokenOutlivesItsProcess_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("jwt") << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl");
        QTest::newRow("non-ASCII") << QStringLiteral("tok-Oʻzbek-тест-😀");
        QTest::newRow("long") << QString(2000, QLatin1Char('t'));
    }

    void tokenOutlivesItsProcess()
    {
        QFETCH(QString, token);
        QCOMPARE(inChild({QStringLiteral("read")}).first, kNoToken);
        QCOMPARE(inChild({QStringLiteral("write"), token}).first, 0);
        // Exit code and text apart, so that a failure shows what the child read.
        const auto [code, read] = inChild({QStringLiteral("read")});
        QCOMPARE(code, 0);
        QCOMPARE(read, token);
        // Written again: the new token replaces the old one.
        QCOMPARE(inChild({QStringLiteral("write"), QStringLiteral("second")}).first, 0);
        const auto [codeAgain, readAgain] = inChild({QStringLiteral("read")});
        QCOMPARE(codeAgain, 0);
        QCOMPARE(readAgain, QStringLiteral("second"));
    }

    void removingTwiceIsFine()
    {
        KeychainTokenVault vault(kService);
        QVERIFY(async::waitFor(vault.write(QStringLiteral("x"))));
        QVERIFY(async::waitFor(vault.remove()));
        QVERIFY(async::waitFor(vault.remove()));
        QCOMPARE(async::waitFor(vault.read()), std::nullopt);
    }

    void tooLongTokenIsRefusedNotCut()
    {
        KeychainTokenVault vault(kService);
        QVERIFY(!async::waitFor(vault.write(QString(6000, QLatin1Char('t')))));
        QCOMPARE(async::waitFor(vault.read()), std::nullopt);
    }

    // Against the local backend (TOVREL_BACKEND_URL): the sign-in stores the token, the next
    // process finds it, the sign-out removes it.
    void signInStoresAndSignOutRemoves()
    {
        const QString backend = qEnvironmentVariable("TOVREL_BACKEND_URL");
        QVERIFY2(!backend.isEmpty(), "TOVREL_BACKEND_URL names the local backend");
        QTemporaryDir config;
        Preferences preferences(config.filePath(QStringLiteral("preferences.ini")));
        ApiService api(preferences, std::make_unique<KeychainTokenVault>(kService), backend);
        async::waitFor(api.loadToken());
        TeacherAuthState auth(api);
        QTRY_VERIFY(!auth.isLoading());

        QCOMPARE(async::waitFor(auth.login(QStringLiteral("+998901234567"), QStringLiteral("ustoz123"))),
                 std::nullopt);
        const auto [found, stored] = inChild({QStringLiteral("read")});
        QCOMPARE(found, 0);
        QVERIFY(!stored.isEmpty());
        QCOMPARE(api.token(), std::optional<QString>(stored));

        async::waitFor(auth.logout());
        QCOMPARE(inChild({QStringLiteral("read")}).first, kNoToken);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--vault"))
        return vaultCommand(arguments);
    TokenVaultWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "token_vault_win_test.moc"
