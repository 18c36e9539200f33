/*
 * Runs ApiService's calls for contents, journal classes, content folders and shared tests against
 * a fake backend. Plain request and reply pairs sit in one table, and a data-driven test replays
 * it row by row, comparing the request sent and the text rendered from the result. Behaviour that
 * a single call cannot show has its own tests: callers sharing a request, the copies kept in
 * preferences, and what sign-out removes. Those tests build an ApiFixture each, so backend,
 * preferences and token start fresh, while the push service is a singleton and is reset before
 * each run.
 */
#include "op_case.h"

#include "support/test_main.h"

#include "services/push_service.h"
#include "state/teacher_auth_state.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace {

using ops::Json;
using ops::OpCase;

// The preference keys are spelled out here rather than taken from the service. Tests seed and read
// storage directly through them, so a key renamed on the service side fails here instead of
// silently orphaning stored data.
const QString kContents = QStringLiteral("cache_my_contents");
const QString kJournal = QStringLiteral("cache_journal_classes");
// Holds the time of the last journal fetch as ISO text, not as a number; journalCacheAt lists the
// spellings the reader accepts.
const QString kJournalAt = QStringLiteral("cache_journal_at");

// A row gives the name, the call, the expected method, path and body, then the status and reply to
// serve, and last the expected outcome as text. That outcome is the rendered JSON, "done" for
// calls without a result, "none" for an absent value, or the failure, such as "TypeError". GET and
// DELETE rows leave the body column empty.
const std::vector<OpCase> &contentCases()
{
    // Built once on first use and kept for the whole run, so the returned reference stays valid.
    // Rows are looked up by position, which is why operations_data and operations must both go
    // through this function.
    static const std::vector<OpCase> cases = {
        {"createContent without description and price",
         [](ApiService &api) -> Task<QString> {
             // The named local lives in the coroutine frame until the call has finished, so it
             // stays valid across the suspension even if it is taken by reference. The two
             // arguments left out must leave no "description" or "price" key in the body, not a
             // null.
             const Json data = Json::parse(R"({"name":"Kurs","sections":[]})");
             co_return ops::render(co_await api.createContent(
                 QStringLiteral("Kurs"), QStringLiteral("course"), QStringLiteral("draft"), data));
         },
         "POST", "/contents",
         R"({"title":"Kurs","type":"course","status":"draft","data":{"name":"Kurs","sections":[]}})", 201,
         R"({"id":"r1"})", R"({"id":"r1"})"},
        {"createContent with description and price 0",
         [](ApiService &api) -> Task<QString> {
             // A price of 0 is a real value: the expected body contains "price":0. Whether the key
             // is sent depends on the argument being given, not on it being nonzero. The empty
             // object likewise goes out as "data":{}.
             const Json data = Json::object();
             co_return ops::render(co_await api.createContent(QStringLiteral("T"), QStringLiteral("test"),
                                                              QStringLiteral("published"), data,
                                                              QStringLiteral("izoh"), Json(0)));
         },
         "POST", "/contents",
         R"({"title":"T","type":"test","status":"published","description":"izoh","price":0,"data":{}})", 201,
         R"({"id":"r2"})", R"({"id":"r2"})"},
        {"createContent with a real price",
         [](ApiService &api) -> Task<QString> {
             // The optional arguments are independent: std::nullopt drops only "description",
             // while the price behind it is still sent, as the floating-point 15000.0.
             const Json data = Json::object();
             co_return ops::render(co_await api.createContent(QStringLiteral("L"), QStringLiteral("lesson"),
                                                              QStringLiteral("draft"), data, std::nullopt,
                                                              Json(15000.0)));
         },
         "POST", "/contents", R"({"title":"L","type":"lesson","status":"draft","price":15000.0,"data":{}})",
         201, R"({"id":"r3"})", R"({"id":"r3"})"},
        {"createContent empty reply",
         [](ApiService &api) -> Task<QString> {
             // A created content must come back as an object, so an empty 204 reply fails with
             // TypeError although the status itself means success.
             const Json data = Json::object();
             co_return ops::render(co_await api.createContent(QStringLiteral("L"), QStringLiteral("lesson"),
                                                              QStringLiteral("draft"), data));
         },
         "POST", "/contents", R"({"title":"L","type":"lesson","status":"draft","data":{}})", 204, "",
         "TypeError"},
        {"updateContent sends the map unchanged",
         [](ApiService &api) -> Task<QString> {
             // The fields go out as given, with no key added, dropped or converted. A 0.0 price in
             // the map therefore reaches the server, just as the explicit 0 does in createContent.
             const Json fields = Json::parse(R"({"title":"Yangi","status":"archived","price":0.0})");
             co_return ops::render(co_await api.updateContent(QStringLiteral("r1"), fields));
         },
         "PATCH", "/contents/r1", R"({"title":"Yangi","status":"archived","price":0.0})", 200,
         R"({"id":"r1"})", R"({"id":"r1"})"},
        {"deleteContent", OP_VOID(deleteContent("r1")), "DELETE", "/contents/r1", "", 204, "", "done"},
        {"getMyContents", OP(getMyContents()), "GET", "/contents/my", "", 200,
         R"([{"id":"r1","type":"course"}])", R"([{"id":"r1","type":"course"}])"},
        {"getMyContents not a list", OP(getMyContents()), "GET", "/contents/my", "", 200, "{}", "TypeError"},
        {"createJournalClass", OP(createJournalClass("7-A", "math")), "POST", "/contents",
         R"({"title":"7-A","type":"journal_class","status":"published","data":{"name":"7-A","subject":"math","students":[]}})",
         201, R"({"id":"g1"})", R"({"id":"g1"})"},
        {"updateJournalClass without name",
         [](ApiService &api) -> Task<QString> {
             // The title is derived from the group's "name". With no name it becomes an empty
             // string, still sent, and "data" carries the group as it was, without a "name" key
             // being filled in.
             const Json group = Json::parse(R"({"students":[{"id":"p1"}]})");
             co_return ops::render(co_await api.updateJournalClass(QStringLiteral("g1"), group));
         },
         "PATCH", "/contents/g1", R"({"title":"","data":{"students":[{"id":"p1"}]}})", 200, R"({"id":"g1"})",
         R"({"id":"g1"})"},
        {"updateJournalClass empty reply",
         [](ApiService &api) -> Task<QString> {
             // An empty reply is acceptable for this update and gives "none", unlike
             // createContent, where the same emptiness is a TypeError. Callers must be ready for a
             // successful update that returns nothing.
             const Json group = Json::parse(R"({"name":"7-B","students":[]})");
             co_return ops::render(co_await api.updateJournalClass(QStringLiteral("g1"), group));
         },
         "PATCH", "/contents/g1", R"({"title":"7-B","data":{"name":"7-B","students":[]}})", 200, "", "none"},
        {"updateJournalClass list reply",
         [](ApiService &api) -> Task<QString> {
             // Tolerance ends at the empty reply: a body that is present but is a list instead of
             // an object is a TypeError.
             const Json group = Json::parse(R"({"name":"7-B"})");
             co_return ops::render(co_await api.updateJournalClass(QStringLiteral("g1"), group));
         },
         "PATCH", "/contents/g1", R"({"title":"7-B","data":{"name":"7-B"}})", 200, "[]", "TypeError"},
        {"getJournalClasses", OP(getJournalClasses()), "GET", "/contents/my/journal", "", 200,
         R"([{"id":"g1"}])", R"([{"id":"g1"}])"},
        {"getContentFolders", OP(getContentFolders("kurslar", "published")), "GET",
         "/content-folders?category=kurslar&status=published", "", 200, R"([{"id":"f1"}])",
         R"([{"id":"f1"}])"},
        {"createContentFolder", OP(createContentFolder("Algebra", "testlar", "archived")), "POST",
         "/content-folders", R"({"name":"Algebra","category":"testlar","status":"archived"})", 201,
         R"({"id":"f2"})", R"({"id":"f2"})"},
        {"renameContentFolder", OP_VOID(renameContentFolder("f1", "Geometriya")), "PATCH",
         "/content-folders/f1", R"({"name":"Geometriya"})", 200, "", "done"},
        {"deleteContentFolder", OP_VOID(deleteContentFolder("f1")), "DELETE", "/content-folders/f1", "", 200,
         "", "done"},
        {"moveContentToFolder out of its folder", OP_VOID(moveContentToFolder("c1", std::nullopt)), "POST",
         "/content-folders/move", R"({"contentId":"c1","folderId":null})", 200, "", "done"},
        {"moveContentToFolder into a folder", OP_VOID(moveContentToFolder("c1", QStringLiteral("f1"))),
         "POST", "/content-folders/move", R"({"contentId":"c1","folderId":"f1"})", 200, "", "done"},
        {"reorderPublishedContents",
         [](ApiService &api) -> Task<QString> {
             // The ids are deliberately not in sorted order. The expected body keeps c2 before c1,
             // because the order of the list is the very information this call transmits.
             QStringList ids;
             ids << QStringLiteral("c2") << QStringLiteral("c1");
             co_await api.reorderPublishedContents(ids);
             // The call yields no value, so reaching this line is the success; a failure would
             // leave the coroutine at the co_await above.
             co_return QStringLiteral("done");
         },
         "PATCH", "/contents/reorder/published", R"({"orderedIds":["c2","c1"]})", 200, "", "done"},
        {"shareTest", OP(shareTest("t1", "T42")), "POST", "/teacher/test-share/t1",
         R"({"targetShortCode":"T42"})", 201, R"({"id":"sh1"})", R"({"id":"sh1"})"},
        {"unshareTest", OP_VOID(unshareTest("sh1")), "DELETE", "/teacher/test-share/sh1", "", 200, "",
         "done"},
        {"getSharedTests", OP(getSharedTests()), "GET", "/teacher/test-share/shared-with-me", "", 200,
         R"([{"id":"sh1","data":{}}])", R"([{"id":"sh1","data":{}}])"},
        {"getSharedTests empty body", OP(getSharedTests()), "GET", "/teacher/test-share/shared-with-me", "",
         200, "", "[]"},
        {"getSharedTests item not an object", OP(getSharedTests()), "GET",
         "/teacher/test-share/shared-with-me", "", 200, "[1]", "TypeError"},
    };
    return cases;
}

// Teacher part of the login reply in signOutRemovesTheCaches. The short code is a number here, and
// the phone is the one that test logs in with.
Json teacherJson()
{
    return Json{{"id", "t1"},
                {"shortCode", 1042},
                {"firstName", "Ali"},
                {"lastName", "Valiyev"},
                {"phone", "+998901112233"}};
}

} // namespace

// Qt Test pairs each slot with the one of the same name plus "_data" and runs it once per row
// added there. A check that fails inside a helper returns from the helper only, so slots that call
// helpers have to ask whether the row has failed already.
class ApiContentsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each data row. The singleton
    // outlives the fixtures, so a push token remembered during one test would otherwise carry over
    // into the next.
    void init() { PushService::instance().lastToken.reset(); }

    void operations_data() { ops::addRows(contentCases()); }
    void operations()
    {
        QFETCH(int, index);
        ops::checkCase(contentCases()[size_t(index)]);
        // A failed comparison inside checkCase does not leave this function. Stopping here keeps a
        // broken row from reporting a second, misleading failure from the refusal check.
        if (QTest::currentTestFailed())
            return;
        ops::checkRefusal(contentCases()[size_t(index)]);
    }

    // Nine stores loading together cause one request, and all of them get its list.
    void concurrentCallersShareOneRequest()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.on("GET", "/contents/my", [](const FakeBackend::Request &) {
            FakeBackend::Response response =
                FakeBackend::json(200, Json::parse(R"([{"id":"r1"},{"id":"r2"}])"));
            // Holds the reply back for 50 ms so that it is still outstanding while the nine calls
            // below are made.
            response.delayMs = 50;
            return response;
        });
        // The nine calls are made before the first one is awaited. Awaiting inside the first loop
        // would run them one after another, and there would be nothing to share.
        std::vector<Task<Json>> calls;
        for (int i = 0; i < 9; ++i)
            calls.push_back(f.api->getMyContents());
        for (auto &call : calls)
            QCOMPARE(json::dump(await(std::move(call))), QStringLiteral(R"([{"id":"r1"},{"id":"r2"}])"));
        // Nine results, one request: the later callers joined the one already running instead of
        // reading the cache or sending their own.
        QCOMPARE(f.backend.requestCount(), 1);
        QCOMPARE(f.preferences.getString(kContents).value_or(QString()),
                 QStringLiteral(R"([{"id":"r1"},{"id":"r2"}])"));

        // Sharing ends with the reply. A later call goes to the server again, raising the count to
        // 2, although the cache now holds a list; the cache is not a shortcut for the request.
        QCOMPARE(json::dump(await(f.api->getMyContents())), QStringLiteral(R"([{"id":"r1"},{"id":"r2"}])"));
        QCOMPARE(f.backend.requestCount(), 2);
    }

    // A failing shared request fails every waiter, keeps the old cache and is not reused.
    void failingSharedRequestFailsEveryWaiter_data()
    {
        // The rows fail at three different stages: the HTTP status, the shape of valid JSON, and
        // the JSON parsing itself. A 200 status alone must not count as success.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::newRow("server error")
            << 500 << QByteArray(R"({"message":"boom"})") << "ApiException(500): boom";
        QTest::newRow("not a list") << 200 << QByteArray(R"({"id":"r1"})") << "TypeError";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << "FormatException";
    }
    void failingSharedRequestFailsEveryWaiter()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        ApiFixture f(QStringLiteral("tok"));
        // Puts a recognisable old list in place, so that a failed fetch that overwrote or cleared
        // the cache would show below.
        f.preferences.setString(kContents, QStringLiteral(R"([{"id":"old"}])"));
        f.backend.on("GET", "/contents/my", [status, body](const FakeBackend::Request &) {
            return FakeBackend::Response{status, body, "application/json", 50};
        });
        std::vector<Task<Json>> calls;
        for (int i = 0; i < 9; ++i)
            calls.push_back(f.api->getMyContents());
        for (auto &call : calls) {
            // failureOf gives the error as text, or nothing if the call succeeded. The presence
            // check has to come before the dereference that follows.
            const std::optional<QString> error = failureOf(std::move(call));
            QVERIFY(error);
            QVERIFY2(ops::matches(*error, failure), qPrintable(*error));
        }
        QCOMPARE(f.backend.requestCount(), 1);
        QCOMPARE(f.preferences.getString(kContents).value_or(QString()), QStringLiteral(R"([{"id":"old"}])"));

        // Serves a good list on the same route. If the failed request were still held as the
        // shared one, the next call would return its error and the count would stay at 1.
        f.backend.onJson("GET", "/contents/my", 200, Json::parse(R"([{"id":"new"}])"));
        QCOMPARE(json::dump(await(f.api->getMyContents())), QStringLiteral(R"([{"id":"new"}])"));
        QCOMPARE(f.backend.requestCount(), 2);
        QCOMPARE(f.preferences.getString(kContents).value_or(QString()), QStringLiteral(R"([{"id":"new"}])"));
    }

    // A burst of waiters refused with 401 signs out once.
    void sharedRequestUnauthorizedSignsOutOnce()
    {
        ApiFixture f(QStringLiteral("tok"));
        int calls = 0;
        // Counts how often the service reports a refused token; nine callers get the same refusal,
        // yet the counter must end at 1.
        f.api->onUnauthorized = [&calls] { ++calls; };
        f.backend.on("GET", "/contents/my", [](const FakeBackend::Request &) {
            return FakeBackend::Response{401, R"({"message":"expired"})", "application/json", 20};
        });
        std::vector<Task<Json>> tasks;
        for (int i = 0; i < 9; ++i)
            tasks.push_back(f.api->getMyContents());
        // Each caller still learns of the refusal itself. Only the sign-out is done once, not the
        // reporting of the error.
        for (auto &task : tasks)
            QCOMPARE(failureOf(std::move(task)).value_or(QString()),
                     QStringLiteral("ApiException(401): expired"));
        QCOMPARE(calls, 1);
        QVERIFY(!f.api->token());
    }

    // Gives five stored states for each of the two keys, ten rows in all. Only a JSON list can be
    // read back; an absent, empty, broken or wrongly shaped value gives "none" rather than an
    // error.
    void cacheReaders_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored"); // "-" for absent
        QTest::addColumn<QString>("read");
        for (const QString &key : {kContents, kJournal}) {
            // Row names carry the key, since the same five states are added once per key and would
            // otherwise bear equal names.
            const QByteArray prefix = key.toLatin1() + ": ";
            QTest::newRow((prefix + "absent").constData()) << key << "-"
                                                           << "none";
            QTest::newRow((prefix + "list").constData())
                << key << R"([{"id":"r1","title":"Malumot, vergul"}])"
                << R"([{"id":"r1","title":"Malumot, vergul"}])";
            QTest::newRow((prefix + "object").constData()) << key << R"({"id":"r1"})"
                                                           << "none";
            QTest::newRow((prefix + "not json").constData()) << key << "[{broken"
                                                             << "none";
            QTest::newRow((prefix + "empty").constData()) << key << ""
                                                          << "none";
        }
    }
    void cacheReaders()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, read);
        // Built without a token: the caches can be read before anyone has signed in.
        ApiFixture f;
        // "-" means the key is not written at all. The empty string cannot play that part, because
        // a stored empty text is a row of its own.
        if (stored != QLatin1String("-"))
            f.preferences.setString(key, stored);
        const auto value = key == kContents ? f.api->getContentsFromCache() : f.api->getJournalFromCache();
        QCOMPARE(ops::render(value), read);
        QCOMPARE(f.backend.requestCount(), 0);
    }

    // An invalid QDateTime in the "read" column means that no time is expected.
    void journalCacheAt_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("read");
        QTest::newRow("absent") << "-" << QDateTime();
        QTest::newRow("milliseconds")
            << "2024-05-01T10:20:30.123" << QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 123));
        // QDateTime resolves to milliseconds, so of .123456 only .123 remains; the extra digits
        // must not make the whole text unreadable.
        QTest::newRow("microseconds")
            << "2024-05-01T10:20:30.123456" << QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 123));
        QTest::newRow("space separator")
            << "2024-05-01 10:20:30" << QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30));
        QTest::newRow("not a date") << "yesterday" << QDateTime();
    }
    void journalCacheAt()
    {
        QFETCH(QString, stored);
        QFETCH(QDateTime, read);
        ApiFixture f;
        if (stored != QLatin1String("-"))
            f.preferences.setString(kJournalAt, stored);
        const std::optional<QDateTime> at = f.api->getJournalCacheAt();
        // Compares presence first: a value must be returned exactly when the row expects a valid
        // time. Only then is the optional dereferenced.
        QCOMPARE(at.has_value(), read.isValid());
        if (at)
            QCOMPARE(*at, read);
    }

    // A successful journal fetch replaces both caches; a failed one touches neither.
    void journalFetchWritesBothCaches()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("GET", "/contents/my/journal", 200,
                         Json::parse(R"([{"id":"g1","data":{"students":[]}}])"));
        // One millisecond of slack for the lower bound. If the clock shows .123, the bound is
        // .122, so a stamp taken in that same millisecond still passes.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        QCOMPARE(json::dump(await(f.api->getJournalClasses())),
                 QStringLiteral(R"([{"id":"g1","data":{"students":[]}}])"));
        QCOMPARE(ops::render(f.api->getJournalFromCache()),
                 QStringLiteral(R"([{"id":"g1","data":{"students":[]}}])"));
        const QString atText = f.preferences.getString(kJournalAt).value_or(QString());
        // Expects local time without "Z" or an offset, with "T" as separator and a fraction of at
        // least one digit.
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d+$)"))
                     .match(atText)
                     .hasMatch(),
                 qPrintable(atText));
        const std::optional<QDateTime> at = f.api->getJournalCacheAt();
        QVERIFY(at);
        QVERIFY(*at >= before && *at <= QDateTime::currentDateTime());

        // Neither an empty body nor an object is a journal list. The empty one fails here, whereas
        // getSharedTests turns it into an empty list.
        for (const QByteArray &body : {QByteArray(), QByteArray("{}")}) {
            f.backend.onText("GET", "/contents/my/journal", 200, body, "application/json");
            QVERIFY(failureOf(f.api->getJournalClasses())
                        .value_or(QString())
                        .startsWith(QStringLiteral("TypeError")));
            // Comparing with the exact text saved earlier detects even a rewrite with a fresh
            // time, which would make old data look newly fetched.
            QCOMPARE(f.preferences.getString(kJournalAt).value_or(QString()), atText);
            QCOMPARE(ops::render(f.api->getJournalFromCache()),
                     QStringLiteral(R"([{"id":"g1","data":{"students":[]}}])"));
        }
        f.backend.onJson("GET", "/contents/my/journal", 503, {{"message", "down"}});
        QCOMPARE(failureOf(f.api->getJournalClasses()).value_or(QString()),
                 QStringLiteral("ApiException(503): down"));
        QCOMPARE(f.preferences.getString(kJournalAt).value_or(QString()), atText);
    }

    // Whoever signs in next on this machine must not see the previous teacher's contents or the
    // pupils' and parents' phone numbers.
    void signOutRemovesTheCaches_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("sign-out") << false;
        QTest::newRow("refused token") << true;
    }
    void signOutRemovesTheCaches()
    {
        QFETCH(bool, forced);
        ApiFixture f;
        f.backend.onJson("POST", "/auth/login", 200, {{"token", "t9"}, {"teacher", teacherJson()}});
        f.backend.onJson("GET", "/contents/my", 200, Json::parse(R"([{"id":"r1","type":"course"}])"));
        f.backend.onJson("GET", "/contents/my/journal", 200,
                         Json::parse(R"([{"id":"g1","data":{"students":[{"phone":"+998901234567"}]}}])"));
        // The refusal used by the forced row. It comes from a call that has nothing to do with
        // contents or the journal, so the clearing must hang on the 401 itself.
        f.backend.onJson("GET", "/notifications", 401, {{"message", "blocked"}});
        TeacherAuthState auth(*f.api);
        // The state object starts out loading, so the login waits until that has finished.
        QTRY_VERIFY(!auth.isLoading());
        // login returns something only on failure, hence the negation: an empty result is the
        // success.
        QVERIFY(!await(auth.login(QStringLiteral("+998901112233"), QStringLiteral("pw"))));
        QVERIFY(auth.teacher());
        await(f.api->getMyContents());
        await(f.api->getJournalClasses());
        // Proves that the caches were filled. Without these checks the absence tested after
        // sign-out could be met by caches that never held anything.
        QVERIFY(f.api->getContentsFromCache());
        QVERIFY(f.api->getJournalFromCache());
        QVERIFY(f.api->getJournalCacheAt());

        // Attached after the login, so the count covers only what the sign-out below emits.
        QSignalSpy signedOut(&auth, &TeacherAuthState::signedOut);
        if (forced)
            QVERIFY(failureOf(f.api->getNotifications()));
        else
            await(auth.logout());
        QCOMPARE(signedOut.count(), 1);
        // The signal's argument tells the two ways apart: true for a refused token, false for a
        // logout the teacher asked for.
        QCOMPARE(signedOut.first().first().toBool(), forced);
        QVERIFY(!auth.teacher());
        QVERIFY(!f.api->getContentsFromCache());
        QVERIFY(!f.api->getJournalFromCache());
        QVERIFY(!f.api->getJournalCacheAt());
        // Looks at the keys themselves, because the readers also return nothing for a blank or
        // broken value, and data left behind could hide that way.
        for (const QString &key : {kContents, kJournal, kJournalAt})
            QVERIFY2(!f.preferences.contains(key), qPrintable(key));
        // Also on disk once the flush thread has written the file.
        f.preferences.sync();
        // A second object on the same path reads the file afresh, so it shows what a restart of
        // the program would find.
        Preferences reopened(f.preferences.filePath());
        for (const QString &key : {kContents, kJournal, kJournalAt})
            QVERIFY2(!reopened.contains(key), qPrintable(key));
    }

    // A contents reply still in flight at sign-out is neither cached nor handed to the next teacher.
    void contentsInFlightAtSignOut()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.on("GET", "/contents/my", [](const FakeBackend::Request &request) {
            // The bearer token tells which teacher is asking, so each gets a different list and a
            // mix-up becomes visible in the result.
            const bool first =
                request.header(QStringLiteral("Authorization")) == QStringLiteral("Bearer tok");
            FakeBackend::Response response = FakeBackend::json(
                200, first ? Json::parse(R"([{"id":"first"}])") : Json::parse(R"([{"id":"next"}])"));
            // The first teacher's reply takes 150 ms and the second's none, so the old list
            // arrives after the new one has been received and cached.
            response.delayMs = first ? 150 : 0;
            return response;
        });
        Task<Json> inFlight = f.api->getMyContents();
        // Waits until the request has reached the backend with the old token. Clearing the token
        // earlier could change what is sent and remove the overlap being tested.
        QVERIFY(f.backend.waitForRequests(1));
        f.api->clearLocalCaches();
        await(f.api->clearToken());
        await(f.api->saveToken(QStringLiteral("other")));
        // The new teacher's call must not join the request still running; a second request with
        // the new token answers it.
        QCOMPARE(json::dump(await(f.api->getMyContents())), QStringLiteral(R"([{"id":"next"}])"));
        // The original caller still receives its own list. Only the cache and later callers are
        // kept apart from it.
        QCOMPARE(json::dump(await(std::move(inFlight))), QStringLiteral(R"([{"id":"first"}])"));
        QCOMPARE(f.backend.requestCount(), 2);
        // Checked after the late reply has been delivered, so a write from it would have replaced
        // "next" by now.
        QCOMPARE(f.preferences.getString(kContents).value_or(QString()),
                 QStringLiteral(R"([{"id":"next"}])"));
    }
};

TOVREL_REGISTER_TEST(ApiContentsTest);

#include "contents_test.moc"
