#include "services/preferences.h"
#include "support/test_main.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>

namespace {

// The INI file as the disk has it, read without QSettings, which would show what is in memory.
QByteArray onDisk(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits with the event loop stopped, so nothing the UI thread would do at its next turn can help.
bool waitOnDisk(const QString &path, const std::function<bool(const QByteArray &)> &holds)
{
    const QDeadlineTimer deadline(20000);
    while (!holds(onDisk(path))) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace

class PreferencesFlushTest : public QObject {
    Q_OBJECT
private slots:
    // A change is read back at once and written out by the flush thread, however many come
    // together: signing out removes dozens of keys, and each used to sync the file on the window's
    // thread.
    void changesReachTheDiskWithoutTheWindowsThread()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("preferences.ini"));
        Preferences preferences(path);
        std::atomic<int> flushesHere = 0;
        std::atomic<int> flushes = 0;
        QThread *const window = QThread::currentThread();
        preferences.watchFlushes([&] {
            ++flushes;
            if (QThread::currentThread() == window)
                ++flushesHere;
        });
        for (int i = 0; i < 50; ++i)
            preferences.setString(QStringLiteral("subject%1_firstName").arg(i),
                                  QStringLiteral("Ism %1").arg(i));
        QCOMPARE(preferences.getString(QStringLiteral("subject49_firstName")), QStringLiteral("Ism 49"));
        QVERIFY(
            waitOnDisk(path, [](const QByteArray &text) { return text.contains("subject49_firstName"); }));

        for (int i = 0; i < 50; ++i)
            preferences.remove(QStringLiteral("subject%1_firstName").arg(i));
        QVERIFY(!preferences.contains(QStringLiteral("subject0_firstName")));
        QVERIFY(waitOnDisk(path, [](const QByteArray &text) { return !text.contains("firstName"); }));
        QVERIFY(flushes > 0);
        QCOMPARE(flushesHere.load(), 0);
        preferences.watchFlushes({});
    }

    // What was set just before the preferences close is on disk after, and `sync` still writes
    // before it returns.
    void nothingIsLostAtClose()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("preferences.ini"));
        {
            Preferences preferences(path);
            preferences.setString(QStringLiteral("last"), QStringLiteral("kept"));
        }
        QVERIFY(onDisk(path).contains("last=kept"));

        Preferences again(path);
        QCOMPARE(again.getString(QStringLiteral("last")), QStringLiteral("kept"));
        again.setString(QStringLiteral("attempts"), QStringLiteral("3"));
        again.sync();
        QVERIFY(onDisk(path).contains("attempts=3"));
    }
};

TOVREL_REGISTER_TEST(PreferencesFlushTest);
#include "preferences_flush_test.moc"
