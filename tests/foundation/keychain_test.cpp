/*
 * Checks that KeychainTokenVault keeps a token after the process that wrote it has ended, and that
 * removing it leaves nothing to read.
 */
#include "support/test_main.h"

#include "services/token_vault.h"

#include "async/task.h"
#include <QTest>

// Run twice by run_with_keyring.sh, as two processes: the second must read what the first wrote.
class KeychainTest : public QObject {
    Q_OBJECT
private slots:
    void write()
    {
        KeychainTokenVault vault(QStringLiteral("tovrel_teacher_test"));
        QVERIFY(async::waitFor(vault.write(QStringLiteral("secret-token-1"))));
        QCOMPARE(async::waitFor(vault.read()), std::optional<QString>("secret-token-1"));
    }

    void readAfterRestart()
    {
        // Only the phase named read goes on, so the first process leaves the token in place for
        // the second.
        if (qEnvironmentVariable("TOVREL_KEYCHAIN_PHASE") != QLatin1String("read"))
            QSKIP("runs in the second process");
        // The name must match the one used in write, or the token would not be found.
        KeychainTokenVault vault(QStringLiteral("tovrel_teacher_test"));
        QCOMPARE(async::waitFor(vault.read()), std::optional<QString>("secret-token-1"));
        QVERIFY(async::waitFor(vault.remove()));
        QCOMPARE(async::waitFor(vault.read()), std::nullopt);
        QVERIFY(async::waitFor(vault.remove())); // removing nothing is fine
    }
};

TOVREL_REGISTER_TEST(KeychainTest);
#include "keychain_test.moc"
