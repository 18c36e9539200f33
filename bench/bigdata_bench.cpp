// A teacher with years of data: how long the event loop is held while a start loads 50,000 rows
// per list from the in-process backend, and how long a start takes to its first frame with a
// 24 MB cache against none. Prints each goal and whether it is met.
//
//   bigdata_bench [--runs N] [--rows N] [--cache-mb N]
//   bigdata_bench --first-frame      (the measured child; reads TOVREL_CONFIG_DIR)
#include "content_rows.h"
#include "fake_backend.h"

#include "services/api_service.h"
#include "services/preferences.h"
#include "services/token_vault.h"
#include "state/article_state.h"
#include "state/course_state.h"
#include "state/guruh_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/notification_state.h"
#include "state/pdf_book_state.h"
#include "state/reklama_state.h"
#include "state/story_state.h"
#include "state/teacher_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"

#include "async/task.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

constexpr qint64 kProbeMs = 5;
constexpr double kBlockGoalMs = 50;
constexpr double kFrameRatioGoal = 1.2;
const QString kSubject = QStringLiteral("default");

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::string pad(int i)
{
    return std::to_string(i);
}

// Rows shaped like the backend's, each kind of content in turn, each with the fields its store
// reads (the tests' row makers), so every library store reads its share.
Json contentRows(int count)
{
    using namespace content_rows;
    Json rows = Json::array();
    Common c;
    c.status = "published";
    for (int i = 0; i < count; ++i) {
        const std::string id = "c" + pad(i);
        const std::string title = "Mavzu " + pad(i);
        rows.push_back(ofKind(i % kKinds, id, title, c, i % 50));
    }
    return rows;
}

Json groupRows(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        Json student = {{"id", "s" + pad(i)},
                        {"firstName", "Ali"},
                        {"lastName", "Valiyev"},
                        {"phone", "+998901234567"},
                        {"joinedAt", "2024-01-01T00:00:00.000Z"}};
        rows.push_back({{"id", "g" + pad(i)},
                        {"type", "journal_class"},
                        {"title", "Guruh " + pad(i)},
                        {"data",
                         {{"students", Json::array({student})},
                          {"attendanceDates", Json::array({"2024-05-02"})},
                          {"attendance", {{"s" + pad(i), {{"2024-05-02", "B"}}}}}}}});
    }
    return rows;
}

Json notificationRows(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"id", "n" + pad(i)},
                        {"cat", i % 2 ? "sotuvlar" : "oquvchilar"},
                        {"title", "Sotuv"},
                        {"body", "Yangi xarid"},
                        {"createdAt", "2024-05-01T10:00:00Z"},
                        {"isRead", i % 3 == 0}});
    return rows;
}

Json subscriberRows(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"id", "u" + pad(i)},
                        {"userCode", "U" + pad(i)},
                        {"firstName", "Ali"},
                        {"lastName", "Valiyev"},
                        {"joinedAt", "2024-01-01T00:00:00.000Z"},
                        {"activityStats",
                         {{"totalSessions", i % 9},
                          {"totalMinutes", 3},
                          {"lastActiveWeekDays", i % 8},
                          {"level", "fire"}}}});
    return rows;
}

// Every store a signed-in start loads, loading in the order the start runs them.
struct Start {
    explicit Start(ApiService &api)
    {
        add<CourseState>(api);
        add<LessonState>(api);
        add<TestState>(api);
        add<TestToplamState>(api);
        add<JonliTestState>(api);
        guruh = std::make_unique<GuruhState>(api, kSubject);
        add<ReklamaState>(api);
        add<ArticleState>(api);
        contents.push_back(std::make_unique<PdfBookState>(api));
        add<StoryState>(api);
        notifications = std::make_unique<NotificationState>(api);
    }
    template <typename Store> void add(ApiService &api)
    {
        contents.push_back(std::make_unique<Store>(api, kSubject));
    }
    std::vector<Task<>> run(ApiService &api)
    {
        std::vector<Task<>> tasks;
        for (size_t i = 0; i < contents.size(); ++i) {
            tasks.push_back(contents[i]->load());
            if (i == 4)
                tasks.push_back(guruh->load());
        }
        tasks.push_back(notifications->reload());
        tasks.push_back(teacher.loadSubscribers(api));
        return tasks;
    }

    std::vector<std::unique_ptr<ContentState>> contents;
    std::unique_ptr<GuruhState> guruh;
    std::unique_ptr<NotificationState> notifications;
    TeacherState teacher;
};

// The records a library store holds now.
qsizetype readRows(ContentState *store)
{
    if (auto *s = dynamic_cast<CourseState *>(store))
        return s->courses().size();
    if (auto *s = dynamic_cast<LessonState *>(store))
        return s->lessons().size();
    if (auto *s = dynamic_cast<TestState *>(store))
        return s->tests().size();
    if (auto *s = dynamic_cast<TestToplamState *>(store))
        return s->items().size();
    if (auto *s = dynamic_cast<JonliTestState *>(store))
        return s->items().size();
    if (auto *s = dynamic_cast<ReklamaState *>(store))
        return s->items().size();
    if (auto *s = dynamic_cast<ArticleState *>(store))
        return s->items().size();
    if (auto *s = dynamic_cast<PdfBookState *>(store))
        return s->items().size();
    if (auto *s = dynamic_cast<StoryState *>(store))
        return s->stories().size();
    return 0;
}

// False once a run found a store that did not read its rows.
bool readEverything = true;

// The longest the event loop was held, as the lateness of a 5 ms timer, while a start with
// `rows` rows per list loads.
double longestBlockMs(FakeBackend &backend, int rows)
{
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("preferences.ini")));
    ApiService api(preferences, std::make_unique<MemoryTokenVault>(QStringLiteral("tok")), backend.baseUrl());
    async::waitFor(api.loadToken());

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    qint64 worstEnd = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last && now - last - kProbeMs * 1000000 > worst) {
            worst = now - last - kProbeMs * 1000000;
            worstEnd = monotonicNs();
        }
        last = now;
    });
    probe.start(kProbeMs);

    auto start = std::make_unique<Start>(api);
    std::vector<Task<>> tasks = start->run(api);
    const auto done = [&tasks] {
        return std::all_of(tasks.begin(), tasks.end(), [](const Task<> &t) { return t.isDone(); });
    };
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // What the screens would see: every store reads its share of the rows, or the bench measures
    // nothing.
    std::printf("  rows each library store read (of %d content rows):", rows);
    for (const auto &store : start->contents)
        std::printf(" %s %lld", store->metaObject()->className(),
                    static_cast<long long>(readRows(store.get())));
    std::printf("\n");
    bool everyStoreRead = true;
    for (const auto &store : start->contents)
        everyStoreRead = everyStoreRead && readRows(store.get()) >= rows / content_rows::kKinds;
    if (!everyStoreRead)
        std::printf("  NOT every store read its rows: the figures below measure too little\n");
    readEverything = readEverything && everyStoreRead;
    const qsizetype groups = start->guruh->items().size();
    const qsizetype notes = start->notifications->items().size();
    const qsizetype pupils = start->teacher.subscribers().size();
    const bool whole = groups == rows && notes == rows && pupils == rows;
    readEverything = readEverything && whole;
    std::printf("  loaded: %lld groups, %lld notifications, %lld subscribers in %.0f ms%s\n",
                static_cast<long long>(groups), static_cast<long long>(notes), static_cast<long long>(pupils),
                double(clock.elapsed()), whole ? "" : " (NOT every row: the bench's rows are unreadable)");
    // Tearing the start down is part of it too (a subject change does it).
    start.reset();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // For a profile taken with the monotonic clock (perf record -k CLOCK_MONOTONIC): where to look.
    if (qEnvironmentVariableIsSet("TOVREL_BENCH_WHERE"))
        std::printf("  longest block: monotonic %.6f s to %.6f s\n",
                    double(worstEnd - worst) / 1e9 - kProbeMs / 1e3, double(worstEnd) / 1e9);
    return double(worst) / 1e6;
}

// The child: the start-up steps before the first frame (preferences, the stores and their
// caches), then a window; prints the monotonic clock at its first paint.
class FirstFrame : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_done)
            return;
        m_done = true;
        std::printf("%lld\n", static_cast<long long>(monotonicNs()));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool m_done = false;
};

int firstFrameChild()
{
    std::unique_ptr<Preferences> preferences = Preferences::open();
    // Nobody listens there: the loads fail, as a start without a network does.
    ApiService api(*preferences, std::make_unique<MemoryTokenVault>(QStringLiteral("tok")),
                   QStringLiteral("http://127.0.0.1:9"));
    async::waitFor(api.loadToken());
    Start start(api);
    std::vector<Task<>> tasks = start.run(api);
    FirstFrame window;
    window.resize(1280, 800);
    window.show();
    return qApp->exec();
}

// Spawn to first frame, in ms, of a child over the folder.
double firstFrameMs(const QString &program, const QString &folder)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOVREL_CONFIG_DIR"), folder);
    if (!env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    const qint64 before = monotonicNs();
    child.start(program, {QStringLiteral("--first-frame")});
    child.waitForFinished(60000);
    const qint64 at = child.readAllStandardOutput().trimmed().toLongLong();
    return at > 0 ? double(at - before) / 1e6 : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--first-frame")))
        return firstFrameChild();
    const auto option = [&args](const char *name, int fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    };
    const int runs = option("--runs", 3);
    const int rows = option("--rows", 50000);
    const int cacheMb = option("--cache-mb", 24);

    std::printf("Start with %d rows per list (contents, journal groups, notifications, subscribers)\n", rows);
    FakeBackend backend;
    // Served with a charset so the test server sends it as it is: it would otherwise compress
    // each reply with brotli at its slowest setting, which times the server, not the window.
    const auto serve = [&backend](const char *route, const Json &list) {
        backend.onText(QStringLiteral("GET"), QLatin1String(route), 200,
                       QByteArray::fromStdString(list.dump()), "application/json; charset=utf-8");
    };
    serve("/contents/my", contentRows(rows));
    serve("/contents/my/journal", groupRows(rows));
    serve("/notifications", notificationRows(rows));
    serve("/teacher/subscribers", subscriberRows(rows));
    std::vector<double> blocks;
    for (int i = 0; i < runs; ++i) {
        blocks.push_back(longestBlockMs(backend, rows));
        std::printf("  run %d: longest block of the event loop %.1f ms\n", i + 1, blocks.back());
    }
    const double worstBlock = *std::max_element(blocks.begin(), blocks.end());
    std::printf(
        "Goal: the event loop is never held more than %.0f ms: %s (worst %.1f ms, median %.1f ms)%s\n",
        kBlockGoalMs, worstBlock <= kBlockGoalMs && readEverything ? "MET" : "NOT MET", worstBlock,
        median(blocks), readEverything ? "" : " - not every store read its rows");

    // The big cache, written as a start that loaded big lists leaves it: half contents, half journal.
    QTemporaryDir empty;
    QTemporaryDir cached;
    {
        Preferences preferences(cached.filePath(QStringLiteral("preferences.ini")),
                                cached.filePath(QStringLiteral("cache")));
        const qsizetype half = qsizetype(cacheMb) * 1024 * 1024 / 2;
        int count = 1000;
        std::string contents = contentRows(count).dump();
        count = int(qint64(count) * half / qint64(contents.size())) + 1;
        contents = contentRows(count).dump();
        std::string journal = groupRows(1000).dump();
        journal = groupRows(int(qint64(1000) * half / qint64(journal.size())) + 1).dump();
        preferences.setString(QStringLiteral("cache_my_contents"), QString::fromStdString(contents));
        preferences.setString(QStringLiteral("cache_journal_classes"), QString::fromStdString(journal));
        std::printf("First frame with a %.1f MB cache (%d content rows) against none\n",
                    double(contents.size() + journal.size()) / 1024 / 1024, count);
    }
    const QString program = QCoreApplication::applicationFilePath();
    std::vector<double> without;
    std::vector<double> with;
    for (int i = 0; i < runs + 2; ++i) {
        without.push_back(firstFrameMs(program, empty.path()));
        with.push_back(firstFrameMs(program, cached.path()));
        std::printf("  run %d: %.0f ms without, %.0f ms with\n", i + 1, without.back(), with.back());
    }
    const double ratio = median(with) / median(without);
    std::printf("Goal: the first frame with the big cache within %.1fx of none: %s (median %.0f ms against "
                "%.0f ms, %.2fx)\n",
                kFrameRatioGoal, ratio <= kFrameRatioGoal ? "MET" : "NOT MET", median(with), median(without),
                ratio);
    return 0;
}
