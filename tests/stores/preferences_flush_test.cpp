#include "services/preferences.h"
#include "support/test_main.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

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

// Names in the cache folder other than the values themselves.
QStringList strayFiles(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".value")); });
    return names;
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

    // While the INI file cannot be written (another program holds its lock, or a busy disk takes
    // long to sync it), reads and changes on the window's thread still answer at once; the
    // changes reach the disk once it can be written.
    void theWindowNeverWaitsForTheFileToBeWritten()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("preferences.ini"));
        Preferences preferences(path);
        QLockFile held(path + QStringLiteral(".lock"));
        QVERIFY(held.lock());
        // Let go after a while in any case, so that a window that does wait ends the test.
        std::mutex mutex;
        std::condition_variable measured;
        bool done = false;
        std::thread releaser([&] {
            std::unique_lock lock(mutex);
            measured.wait_for(lock, std::chrono::seconds(3), [&] { return done; });
            held.unlock();
        });
        qint64 longest = 0;
        QElapsedTimer window;
        window.start();
        for (int i = 0; window.elapsed() < 300; ++i) {
            QElapsedTimer one;
            one.start();
            preferences.setString(QStringLiteral("attempt"), QString::number(i));
            QCOMPARE(preferences.getString(QStringLiteral("attempt")), QString::number(i));
            longest = std::max(longest, one.elapsed());
        }
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        measured.notify_one();
        releaser.join();
        QVERIFY2(longest < 1000, qPrintable(QStringLiteral("a change waited %1 ms").arg(longest)));
        const QString last = QStringLiteral("attempt=") + *preferences.getString(QStringLiteral("attempt"));
        QVERIFY(waitOnDisk(path, [&](const QByteArray &text) { return text.contains(last.toUtf8()); }));
    }

    // Values kept in files of their own are replaced and removed without a trace left beside
    // them, and what a run that stopped early left behind goes at the next start.
    void valueFilesLeaveNothingBehind()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("preferences.ini"));
        const QString cache = folder.filePath(QStringLiteral("cache"));
        const QString big(Preferences::kFileValueLength + 1, QLatin1Char('a'));
        const QString bigger(Preferences::kFileValueLength + 2, QLatin1Char('b'));
        QDir().mkpath(cache);
        QFile left(cache + QStringLiteral("/old_list.value.gone-7"));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        {
            Preferences preferences(path, cache);
            preferences.setString(QStringLiteral("list"), big);
            preferences.setString(QStringLiteral("list"), bigger);
            QCOMPARE(preferences.getString(QStringLiteral("list")), bigger);
            preferences.setString(QStringLiteral("gone"), big);
            preferences.remove(QStringLiteral("gone"));
            QVERIFY(!preferences.contains(QStringLiteral("gone")));
            QCOMPARE(preferences.getString(QStringLiteral("gone")), std::nullopt);
            // A small value where a file was: the file goes, the INI file holds it.
            preferences.setString(QStringLiteral("small"), big);
            preferences.setString(QStringLiteral("small"), QStringLiteral("x"));
            QCOMPARE(preferences.getString(QStringLiteral("small")), QStringLiteral("x"));
            QStringList keys = preferences.keys();
            keys.sort();
            QCOMPARE(keys, QStringList({QStringLiteral("list"), QStringLiteral("small")}));
        }
        QCOMPARE(strayFiles(cache), QStringList());
        QCOMPARE(QDir(cache).entryList(QDir::Files), QStringList({QStringLiteral("list.value")}));
        Preferences again(path, cache);
        QCOMPARE(again.getString(QStringLiteral("list")), bigger);
        QCOMPARE(again.getString(QStringLiteral("small")), QStringLiteral("x"));
    }
};

TOVREL_REGISTER_TEST(PreferencesFlushTest);
#include "preferences_flush_test.moc"
