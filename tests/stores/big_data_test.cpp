#include "store_test_util.h"

#include "state/guruh_state.h"
#include "state/lesson_state.h"
#include "state/notification_state.h"
#include "state/row_reader.h"
#include "support/content_rows.h"
#include "support/hold_meter.h"
#include "support/test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

using namespace stores;

namespace {

const QString kJournalKey = QStringLiteral("cache_journal_classes");
const QString kContentsKey = QStringLiteral("cache_my_contents");

Json groupRows(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        Json row = J(R"({"type":"journal_class","data":{"students":[],"attendanceDates":[]}})");
        row["id"] = "g" + std::to_string(i);
        row["title"] = "Guruh " + std::to_string(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Groups with `days` marked days of `pupils` pupils each: few rows, yet megabytes of text.
Json markedGroupRows(int count, int days, int pupils)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        Json attendance = Json::object();
        Json dates = Json::array();
        for (int d = 0; d < days; ++d) {
            const std::string date = "2024-" + std::to_string(1 + d / 28 % 12) + "-" +
                                     std::to_string(1 + d % 28) + "-" + std::to_string(d);
            Json marks = Json::object();
            for (int p = 0; p < pupils; ++p)
                marks["pupil" + std::to_string(p)] = p % 3 == 0 ? "Y" : "B";
            attendance[date] = std::move(marks);
            dates.push_back(date);
        }
        Json row = Json::object();
        row["id"] = "g" + std::to_string(i);
        row["type"] = "journal_class";
        row["title"] = "Guruh " + std::to_string(i);
        row["data"] =
            Json{{"students", Json::array()}, {"attendanceDates", dates}, {"attendance", attendance}};
        rows.push_back(std::move(row));
    }
    return rows;
}

Json notificationRows(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        Json row = J(R"({"cat":"sotuvlar","title":"Sotuv","createdAt":"2024-05-01T10:00:00Z"})");
        row["id"] = "n" + std::to_string(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

Json lessonRows(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(content_rows::lesson("l" + std::to_string(i), "Dars " + std::to_string(i)));
    return rows;
}

QStringList groupNames(const GuruhState &state)
{
    QStringList result;
    for (const Guruh &g : state.items())
        result << g.id + QLatin1Char(':') + g.name;
    return result;
}

} // namespace

class BigDataTest : public QObject {
    Q_OBJECT
private slots:
    // Values past the limit live in files of their own; the INI file that every start reads whole
    // stays small, and every reader sees the same values as before.
    void bigValuesStayOutOfThePreferencesFile()
    {
        ApiFixture f(kToken);
        const QString big =
            QString(Preferences::kFileValueLength + 1, QLatin1Char('x')) + QStringLiteral("ё");
        f.preferences.setString(QStringLiteral("app_locale"), QStringLiteral("uz"));
        f.preferences.setString(kContentsKey, big);
        f.preferences.setString(QStringLiteral("../escape"), big);
        f.preferences.sync();

        QVERIFY(QFileInfo(f.preferences.filePath()).size() < 1024);
        QCOMPARE(f.preferences.getString(kContentsKey), big);
        QCOMPARE(Preferences(f.preferences.filePath()).getString(kContentsKey), big);
        QVERIFY(f.preferences.contains(kContentsKey));
        QVERIFY(f.preferences.keys().contains(kContentsKey));
        QVERIFY(f.preferences.keys().contains(QStringLiteral("../escape")));
        // Every value file sits inside the cache folder.
        const QFileInfoList files = QDir(f.preferences.cacheFolder()).entryInfoList(QDir::Files);
        QCOMPARE(files.size(), 2);
        QVERIFY(!QFile::exists(f.folder.filePath(QStringLiteral("escape.value"))));
        QVERIFY(!QFile::exists(f.preferences.cacheFolder() + QStringLiteral("/../escape.value")));

        // Shrinking it takes it back into the INI file and drops its file.
        f.preferences.setString(kContentsKey, QStringLiteral("[]"));
        QCOMPARE(f.preferences.getString(kContentsKey), QStringLiteral("[]"));
        QVERIFY(!f.preferences.valueFile(kContentsKey));
        // The file is deleted on the flush thread, soon after.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(f.preferences.cacheFolder()).entryList(QDir::Files).size(), 1, 20000);
    }

    // A crash or a full disk can leave a file cut short: it reads as no cache, never as a
    // shorter list.
    void cacheFileCutShortReadsAsNone_data()
    {
        QTest::addColumn<int>("keep"); // per mille of the file kept
        QTest::newRow("half") << 500;
        QTest::newRow("all but one byte") << -1;
        QTest::newRow("header only") << 0;
    }
    void cacheFileCutShortReadsAsNone()
    {
        QFETCH(int, keep);
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, groupRows(600));
        await(f.api->getJournalClasses());
        const std::optional<QString> file = f.preferences.valueFile(kJournalKey);
        QVERIFY(file);
        QVERIFY(f.api->getJournalFromCache());

        QFile cut(*file);
        QVERIFY(cut.open(QIODevice::ReadWrite));
        const qint64 size = cut.size();
        const qint64 header = cut.readLine().size();
        cut.resize(keep < 0 ? size - 1 : keep == 0 ? header : size * keep / 1000);
        cut.close();

        QVERIFY(!f.preferences.getString(kJournalKey));
        QVERIFY(!f.api->getJournalFromCache());
        QVERIFY(!await(f.api->readJournalCache()));
        GuruhState state(*f.api, QStringLiteral("default"));
        QSignalSpy changed(&state, &GuruhState::changed);
        QVERIFY(settle(*f.api));
        QVERIFY(state.items().isEmpty() && !state.loadedFromCache());
        QCOMPARE(changed.count(), 0);
    }

    // A big value an older build left in the INI file moves to its file at the first read.
    void oldBigValueMovesOutOfTheIniFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("preferences.ini"));
        const std::string rows = groupRows(400).dump();
        {
            QSettings old(path, QSettings::IniFormat);
            old.setValue(kJournalKey, QString::fromStdString(rows));
            old.setValue(QStringLiteral("selected_subject"), QStringLiteral("matematika"));
        }
        QVERIFY(QFileInfo(path).size() > Preferences::kFileValueLength);

        Preferences preferences(path);
        QCOMPARE(preferences.getString(kJournalKey), QString::fromStdString(rows));
        // The INI file is written again on the flush thread.
        QTRY_VERIFY(QFileInfo(path).size() < 1024);
        QVERIFY(preferences.valueFile(kJournalKey));
        QCOMPARE(Preferences(path).getString(kJournalKey), QString::fromStdString(rows));
        QCOMPARE(Preferences(path).getString(QStringLiteral("selected_subject")),
                 QStringLiteral("matematika"));
    }

    // Sign-out drops the cache files as it drops the keys.
    void signOutRemovesTheCacheFiles()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, groupRows(600));
        f.backend.onJson("GET", "/contents/my", 200, lessonRows(600));
        await(f.api->getJournalClasses());
        await(f.api->getMyContents());
        QVERIFY(f.preferences.valueFile(kJournalKey) && f.preferences.valueFile(kContentsKey));
        QCOMPARE(QDir(f.preferences.cacheFolder()).entryList(QDir::Files).size(), 2);

        f.api->clearLocalCaches();
        QVERIFY(
            QDir(f.preferences.cacheFolder()).entryList({QStringLiteral("*.value")}, QDir::Files).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(QDir(f.preferences.cacheFolder()).entryList(QDir::Files).isEmpty(), 20000);
        QVERIFY(!f.api->getJournalFromCache() && !f.api->getContentsFromCache());
        QVERIFY(!f.preferences.contains(QStringLiteral("cache_journal_at")));
    }

    // A big journal cache is read after the store is made, and applied with one notification and
    // the same flags as a small one applied at construction.
    void bigJournalCacheArrivesWithOneNotification()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, groupRows(3000));
        await(f.api->getJournalClasses());
        QVERIFY(f.preferences.valueFile(kJournalKey));

        GuruhState state(*f.api, QStringLiteral("default"));
        QSignalSpy changed(&state, &GuruhState::changed);
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(state.loadedFromCache());
        QVERIFY(!state.loadedOnce() && !state.hasError());
        QCOMPARE(state.items().size(), 3000);
        QCOMPARE(state.items().last().name, QStringLiteral("Guruh 2999"));
        QVERIFY(settle(*f.api));
        QCOMPARE(changed.count(), 1);
    }

    // A load that ends before the big cache is read has the last word.
    void loadBeforeTheBigCacheWins()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, groupRows(20000));
        await(f.api->getJournalClasses());
        // The next reply is small and quick; the cache file stays the big one.
        f.backend.onJson("GET", "/contents/my/journal", 200, groupRows(2));
        GuruhState state(*f.api, QStringLiteral("default"));
        QTimer::singleShot(0, &state, [&state] { state.load(); });
        QTRY_VERIFY(state.loadedOnce());
        QVERIFY(settle(*f.api));
        QCOMPARE(groupNames(state), (QStringList{"g0:Guruh 0", "g1:Guruh 1"}));
    }

    // A big cache that is read only after a load brought the groups is let go of off the loop's
    // thread: the store keeps the load's groups and never applies the cache.
    void aBigCacheReadTooLateLeavesTheLoop()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, markedGroupRows(60, 400, 25));
        await(f.api->getJournalClasses());
        QVERIFY(f.preferences.valueFile(kJournalKey));
        f.backend.onJson("GET", "/contents/my/journal", 200, groupRows(2));
        GuruhState state(*f.api, QStringLiteral("default"));
        QTimer::singleShot(0, &state, [&state] { state.load(); });
        const qint64 worst = longestHoldWhile([&] { return state.loadedOnce() && settle(*f.api); });
        QVERIFY(state.loadedOnce());
        QVERIFY(!state.loadedFromCache());
        QCOMPARE(groupNames(state), (QStringList{"g0:Guruh 0", "g1:Guruh 1"}));
        // Taking the cache's journal apart on the loop's thread holds it for about 100 ms.
        QVERIFY2(worst < 50, qPrintable(QStringLiteral("the loop was held for %1 ms").arg(worst)));
    }

    // A big value written on a worker lands only when no later change of its key came first, so a
    // sign-out or a newer list is never undone by a write that was still running.
    void laterChangesWinOverAWriteStillRunning_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("removed, as at sign-out") << "remove" << std::optional<QString>();
        QTest::newRow("small value set") << "small" << std::optional<QString>(QStringLiteral("[]"));
        QTest::newRow("newer big write done first") << "newer" << std::optional<QString>(QStringLiteral("B"));
    }
    void laterChangesWinOverAWriteStillRunning()
    {
        QFETCH(QString, then);
        QFETCH(std::optional<QString>, expected);
        ApiFixture f(kToken);
        const QByteArray older(Preferences::kFileValueLength + 10, 'A');
        const QByteArray newer(Preferences::kFileValueLength + 10, 'B');
        const ValueFileWrite stale = f.preferences.writeLater(kContentsKey);
        if (then == QLatin1String("remove"))
            f.preferences.remove(kContentsKey);
        else if (then == QLatin1String("small"))
            f.preferences.setString(kContentsKey, QStringLiteral("[]"));
        else
            QVERIFY(f.preferences.writeLater(kContentsKey)(newer));
        QVERIFY(!stale(older));

        f.preferences.sync();
        std::optional<QString> value = Preferences(f.preferences.filePath()).getString(kContentsKey);
        if (value && value->startsWith(QLatin1Char('B')))
            value = QStringLiteral("B");
        QCOMPARE(value, expected);
        QCOMPARE(QDir(f.preferences.cacheFolder()).entryList(QDir::Files).size(), then == "newer" ? 1 : 0);
    }

    // The journal merges a big reply with what changed here on a worker: a mark set before the
    // reply came and one set while it is read and merged both stay.
    void marksSetDuringABigLoadStay()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, groupRows(3000));
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        state.setAttendanceMark(QStringLiteral("g5"), QStringLiteral("s1"), QStringLiteral("2024-05-02"),
                                QStringLiteral("B"));
        Task<> loading = state.load();
        bool marked = false;
        QTimer during;
        during.setInterval(1);
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (marked || f.backend.requestCount() < 2)
                return;
            state.setAttendanceMark(QStringLiteral("g7"), QStringLiteral("s2"), QStringLiteral("2024-05-03"),
                                    QStringLiteral("Y"));
            marked = true;
        });
        during.start();
        QTRY_VERIFY_WITH_TIMEOUT(loading.isDone() && marked, 30000);
        QCOMPARE(state.items().size(), 3000);
        const auto mark = [&state](const char *group, const char *pupil, const char *date) {
            return state.find(QLatin1String(group))
                ->attendance.value(QLatin1String(pupil))
                .value(QLatin1String(date));
        };
        QCOMPARE(mark("g5", "s1", "2024-05-02"), QStringLiteral("B"));
        QCOMPARE(mark("g7", "s2", "2024-05-03"), QStringLiteral("Y"));
        QVERIFY(state.find(QStringLiteral("g7"))->attendanceDates.contains(QStringLiteral("2024-05-03")));
    }

    // What decides is the weight of a list, not its rows: forty groups with their marks are read,
    // and their cache is turned into text, written and synced, on a worker; a light list is still
    // read at once on the loop's thread and kept in the INI file.
    void heavyListsUnderTheRowCountLeaveTheLoop_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("heavy");
        QTest::newRow("forty groups with sixty marked days") << 60 << true;
        QTest::newRow("forty groups without marks") << 0 << false;
    }
    void heavyListsUnderTheRowCountLeaveTheLoop()
    {
        QFETCH(int, days);
        QFETCH(bool, heavy);
        constexpr int kGroups = 40;
        ApiFixture f(kToken);
        const Json rows = markedGroupRows(kGroups, days, 25);
        QCOMPARE(records::isHeavy(rows), heavy);

        std::atomic<QThread *> readOn = nullptr;
        auto reader = [&readOn](const Json &list) {
            readOn = QThread::currentThread();
            return int(list.size());
        };
        QCOMPARE(await(records::read(rows, reader)), kGroups);
        QCOMPARE(readOn.load() != QThread::currentThread(), heavy);

        std::atomic<QThread *> writtenOn = nullptr;
        f.preferences.watchWrites([&writtenOn](const QString &) { writtenOn = QThread::currentThread(); });
        f.backend.onJson("GET", "/contents/my/journal", 200, rows);
        await(f.api->getJournalClasses());
        if (heavy) {
            QTRY_VERIFY(writtenOn.load());
            QVERIFY(writtenOn.load() != QThread::currentThread());
            QVERIFY(f.preferences.valueFile(kJournalKey));
        } else {
            QVERIFY(!writtenOn.load());
            QVERIFY(!f.preferences.valueFile(kJournalKey));
        }
        f.preferences.watchWrites({});

        // The store ends with every group and every mark either way.
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        QCOMPARE(state.items().size(), kGroups);
        QCOMPARE(state.items().last().attendanceDates.size(), days);
        if (heavy)
            QCOMPARE(state.items().last().attendance.size(), days);
    }

    // A load overtaken by a later one lets go of what it brought without the loop's thread.
    void anOvertakenHeavyLoadLeavesTheLoop()
    {
        ApiFixture f(kToken);
        const QByteArray heavy = QByteArray::fromStdString(markedGroupRows(40, 240, 25).dump());
        const QByteArray light = QByteArray::fromStdString(groupRows(2).dump());
        auto served = std::make_shared<std::atomic<int>>(0);
        f.backend.on("GET", "/contents/my/journal", [heavy, light, served](const FakeBackend::Request &) {
            FakeBackend::Response response;
            // The first reply comes once the second load has started.
            response.body = (*served)++ == 0 ? heavy : light;
            response.delayMs = response.body == heavy ? 300 : 0;
            return response;
        });
        GuruhState state(*f.api, QStringLiteral("default"));
        Task<> first = state.load();
        QTRY_COMPARE(f.backend.requestCount(), 1);
        Task<> second = state.load();
        const qint64 worst = longestHoldWhile([&] { return first.isDone() && second.isDone(); });
        QVERIFY(first.isDone() && second.isDone());
        QCOMPARE(groupNames(state), (QStringList{"g0:Guruh 0", "g1:Guruh 1"}));
        // Taking this journal apart on the loop's thread holds it for about 100 ms of its CPU time.
        QVERIFY2(worst < 50, qPrintable(QStringLiteral("the loop was held for %1 ms").arg(worst)));
    }

    // Big replies are read and turned into records off the event loop's thread: a timer keeps
    // firing on time while they load, and the stores end with every row.
    void bigRepliesLeaveTheLoopAnswering()
    {
        constexpr int kRows = 10000;
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, groupRows(kRows));
        f.backend.onJson("GET", "/notifications", 200, notificationRows(kRows));
        f.backend.onJson("GET", "/contents/my", 200, lessonRows(kRows));
        GuruhState groups(*f.api, QStringLiteral("default"));
        NotificationState notifications(*f.api);
        LessonState lessons(*f.api, QStringLiteral("default"));
        QSignalSpy groupsChanged(&groups, &GuruhState::changed);
        QSignalSpy notificationsChanged(&notifications, &NotificationState::changed);
        Task<> a = groups.load();
        Task<> b = notifications.reload();
        Task<> c = lessons.load();
        const qint64 worst = longestHoldWhile([&] { return a.isDone() && b.isDone() && c.isDone(); });
        QVERIFY(a.isDone() && b.isDone() && c.isDone());
        QCOMPARE(groups.items().size(), kRows);
        QCOMPARE(notifications.items().size(), kRows);
        QCOMPARE(notifications.items().last().id, QStringLiteral("n9999"));
        QCOMPARE(lessons.lessons().size(), kRows);
        QCOMPARE(groupsChanged.count(), 2);
        QCOMPARE(notificationsChanged.count(), 2);
        // Reading any one of these lists on the loop's thread takes seconds in this build.
        QVERIFY2(worst < 250, qPrintable(QStringLiteral("the loop was held for %1 ms").arg(worst)));

        // The contents cache that reply left is a file, and the INI file stayed small.
        QVERIFY(f.preferences.valueFile(kContentsKey));
        QVERIFY(QFileInfo(f.preferences.filePath()).size() < 1024);
    }

    // A reply is taken out of the network a bounded piece at a time and joined on a worker: every
    // byte arrives, in order, whether the body fits one piece, ends on a piece's edge or spans many.
    void repliesReadInPiecesArriveWhole_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("one small piece") << 2000;
        QTest::newRow("a piece's edge") << 256 * 1024;
        QTest::newRow("many pieces") << 24 * 1024 * 1024;
    }
    void repliesReadInPiecesArriveWhole()
    {
        QFETCH(int, bytes);
        ApiFixture f(kToken);
        // Rows of one size, numbered, until the body has the size asked for.
        const std::string row = R"({"id":"u0000000","firstName":"Ali","lastName":"Valiyev"})";
        const int count = std::max(1, bytes / int(row.size() + 1));
        Json rows = Json::array();
        for (int i = 0; i < count; ++i)
            rows.push_back({{"id", "u" + std::to_string(i)}, {"firstName", "Ali"}, {"lastName", "Valiyev"}});
        // Sent as it is: the test server would compress a bare "application/json" body.
        f.backend.onText("GET", "/teacher/subscribers", 200, QByteArray::fromStdString(rows.dump()),
                         "application/json; charset=utf-8");
        Task<Json> reading = f.api->getSubscribers();
        const qint64 worst = longestHoldWhile([&] { return reading.isDone(); });
        QVERIFY(reading.isDone());
        const Json read = async::waitFor(std::move(reading));
        QCOMPARE(read.size(), rows.size());
        QVERIFY(read == rows);
        QVERIFY2(worst < 250, qPrintable(QStringLiteral("the loop was held for %1 ms").arg(worst)));
    }
};

TOVREL_REGISTER_TEST(BigDataTest);
#include "big_data_test.moc"
