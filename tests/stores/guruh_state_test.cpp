#include "store_test_util.h"

#include "state/guruh_state.h"
#include "support/test_main.h"

using namespace stores;

namespace {

const char *kPupil =
    R"({"id":"s1","userCode":"U1","firstName":"Ali","lastName":"Valiyev","joinedAt":"2024-01-01T00:00:00.000Z","isOffline":true,"phone":"+99890","telegramUsername":"@ali","fatherPhone":"+99891","fatherTelegramUsername":"@ota","motherPhone":"+99892","motherTelegramUsername":"@ona","activityStats":{"totalSessions":4,"totalMinutes":9,"lastActiveWeekDays":1,"level":"fire"}})";

Json groupRow(const char *id, const char *title, Json data = Json::object())
{
    Json row = J(R"({"type":"journal_class"})");
    row["id"] = id;
    row["title"] = title;
    row["data"] = std::move(data);
    return row;
}

Json twoGroups()
{
    Json first = J(R"({"attendanceDates":["2024-05-02","2024-05-09"],"attendance":{"2024-05-02":{"s1":"B/G"}}})");
    first["students"] = Json::array({J(kPupil)});
    return Json::array({groupRow("g1", "7-A", first), groupRow("g2", "8-B")});
}

// Answers every PATCH of a group with the body's data echoed back.
void echoPatches(FakeBackend &backend, int delayMs = 0)
{
    backend.onPrefix("PATCH", "/contents/", [delayMs](const FakeBackend::Request &request) {
        Json reply = J(R"({"type":"journal_class"})");
        reply["id"] = request.route.mid(int(strlen("/contents/"))).toStdString();
        reply["title"] = request.json()["title"];
        reply["data"] = request.json()["data"];
        FakeBackend::Response response = FakeBackend::json(200, reply);
        response.delayMs = delayMs;
        return response;
    });
}

QStringList names(const GuruhState &state)
{
    QStringList result;
    for (const Guruh &g : state.items())
        result << g.id + QLatin1Char(':') + g.name;
    return result;
}

} // namespace

class GuruhStateTest : public QObject {
    Q_OBJECT
private slots:
    void applyingRows()
    {
        ApiFixture f(kToken);
        Json rows = Json::array({
            J(R"({"id":"a","type":"journal_class","title":"Kimyo","data":"oops"})"),
            J(R"({"id":"b","type":"journal_class","data":{"name":"From data"}})"),
            J(R"({"id":"c","type":"journal_class"})"),
            J(R"({"id":"d","type":"test","title":"T"})"),
            J(R"({"id":5,"type":"journal_class","title":"N"})"),
            J(R"({"id":"e","type":"journal_class","title":"Bad","data":{"students":[{"id":"x"}]}})"),
            J(R"({"id":"f","type":"journal_class","title":"Last"})"),
        });
        f.backend.onJson("GET", "/contents/my/journal", 200, rows);
        GuruhState state(*f.api, QStringLiteral("default"));
        QSignalSpy spy(&state, &GuruhState::changed);
        await(state.load());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(names(state), (QStringList{"a:Kimyo", "b:From data", "c:", "f:Last"}));
        QVERIFY(state.items()[0].students.isEmpty() && state.items()[0].attendance.isEmpty());
        QVERIFY(state.loadedOnce() && !state.hasError());
    }

    void cacheAndFlags()
    {
        ApiFixture f(kToken);
        f.preferences.setString(QStringLiteral("cache_journal_classes"), QStringLiteral("[]"));
        GuruhState cached(*f.api, QStringLiteral("default"));
        QVERIFY(cached.loadedFromCache());
        QVERIFY(!cached.isConfirmedEmpty()); // only the cache so far

        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        await(cached.load());
        GuruhState fromCache(*f.api, QStringLiteral("default")); // the load refreshed the cache
        QCOMPARE(names(fromCache), (QStringList{"g1:7-A", "g2:8-B"}));
        QCOMPARE(fromCache.items()[0].students[0].phone, QStringLiteral("+99890"));

        f.backend.onJson("GET", "/contents/my/journal", 500, J("{}"));
        await(fromCache.load());
        QVERIFY(fromCache.hasError() && !fromCache.loadedOnce());
        QCOMPARE(fromCache.items().size(), 2);

        f.backend.onJson("GET", "/contents/my/journal", 200, Json::array());
        await(fromCache.load());
        QVERIFY(fromCache.isConfirmedEmpty() && !fromCache.hasError());
    }

    void loadWithoutTokenDoesNothing()
    {
        ApiFixture f;
        GuruhState state(*f.api, QStringLiteral("default"));
        QSignalSpy spy(&state, &GuruhState::changed);
        await(state.load());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.backend.requestCount(), 0);
    }

    void writingAndCopy()
    {
        Json data = twoGroups()[0]["data"];
        data["id"] = "g1";
        data["name"] = "7-A";
        data["color"] = "#10B981";
        data["createdAt"] = "2024-01-02T03:04:05.000Z";
        const Guruh g = Guruh::fromJson(data);
        const Json written = g.toJson();
        QStringList keys;
        for (auto it = written.begin(); it != written.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"id", "name", "createdAt", "subject", "color", "students", "attendanceDates",
                                    "attendance"}));
        QCOMPARE(written["students"][0].size(), 12u);
        JCOMPARE(written["createdAt"], Json("2024-01-02T03:04:05.000Z"));
        QCOMPARE(Guruh::fromJson(written).attendance, g.attendance);

        Guruh::Changes keep;
        keep.name = QStringLiteral("New");
        QCOMPARE(g.copyWith(keep).color, g.color);
        Guruh::Changes clear;
        clear.color = std::optional<QString>();
        QVERIFY(!g.copyWith(clear).color);
        QVERIFY(!g.copyWith(clear).toJson().contains("color"));
        QVERIFY_THROWS_EXCEPTION(AppError, Guruh::fromJson(J(R"({"id":"x","name":"n","createdAt":5})")));
    }

    void attendanceMarks()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        echoPatches(f.backend);
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        f.backend.clearRequests();
        state.setAttendanceMark(QStringLiteral("g1"), QStringLiteral("2024-05-02"), QStringLiteral("s1"), QString());
        state.setAttendanceMark(QStringLiteral("g1"), QStringLiteral("2024-05-16"), QStringLiteral("s1"),
                                QStringLiteral("Y/"));
        QCOMPARE(f.backend.requestCount(), 0);
        QVERIFY(state.items()[0].attendance.value(QStringLiteral("2024-05-02")).isEmpty());
        QVERIFY(!state.items()[0].attendanceDates.contains(QStringLiteral("2024-05-16")));
        await(state.saveAttendance(QStringLiteral("g1")));
        const Json body = f.backend.requests()[0].json();
        QCOMPARE(f.backend.requests()[0].route, QStringLiteral("/contents/g1"));
        JCOMPARE(body["title"], Json("7-A"));
        JCOMPARE(body["data"]["attendance"], J(R"({"2024-05-02":{},"2024-05-16":{"s1":"Y/"}})"));
    }

    void attendanceDates()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        echoPatches(f.backend);
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        f.backend.clearRequests();
        QSignalSpy spy(&state, &GuruhState::changed);
        await(state.addAttendanceDate(QStringLiteral("g1"), QStringLiteral("2024-05-09")));
        await(state.renameGuruh(QStringLiteral("missing"), QStringLiteral("x")));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.backend.requestCount(), 0);
        await(state.addAttendanceDate(QStringLiteral("g1"), QStringLiteral("2024-04-25")));
        QCOMPARE(state.items()[0].attendanceDates,
                 (QStringList{"2024-04-25", "2024-05-02", "2024-05-09"}));
        QCOMPARE(f.backend.requestCount(), 1);
    }

    void pupilChanges()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        echoPatches(f.backend);
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        const Subscriber before = state.items()[0].students[0];
        auto renaming = state.renameStudent(QStringLiteral("g1"), QStringLiteral("s1"), QStringLiteral("Vali"),
                                            QStringLiteral("Aliyev"));
        Subscriber expected = before;
        expected.firstName = QStringLiteral("Vali");
        expected.lastName = QStringLiteral("Aliyev");
        QCOMPARE(state.items()[0].students[0], expected); // every other field kept
        await(std::move(renaming));
        // The saved copy comes back without purchases and activity, which a group does not keep.
        expected.activityStats = ActivityStats();
        QCOMPARE(state.items()[0].students[0], expected);

        Subscriber other = expected;
        other.id = QStringLiteral("s2");
        await(state.addStudents(QStringLiteral("g2"), {other, expected, other}));
        QCOMPARE(state.items()[1].students.size(), 2);
        // Moving into a group that holds the pupil already takes it out of the source only.
        await(state.moveStudentToGuruh(QStringLiteral("g1"), QStringLiteral("g2"), expected));
        QVERIFY(state.items()[0].students.isEmpty());
        QCOMPARE(state.items()[1].students.size(), 2);

        f.backend.clearRequests();
        await(state.removeStudentFromAll(QStringLiteral("s2")));
        QCOMPARE(state.items()[1].students.size(), 1);
        QCOMPARE(f.backend.requestCount(), 1);
    }

    void failedSaveKeepsLocalChange()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        f.backend.onPrefix("PATCH", "/contents/", [](const FakeBackend::Request &) {
            return FakeBackend::json(500, J("{}"));
        });
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        await(state.setGuruhColor(QStringLiteral("g2"), QStringLiteral("#EF4444")));
        QCOMPARE(state.items()[1].color, std::optional<QString>(QStringLiteral("#EF4444")));
    }

    // A slow reply to an older save must not undo a newer local change of the group.
    void olderReplyDoesNotUndoNewerChange()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        echoPatches(f.backend, 300);
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        auto first = state.renameGuruh(QStringLiteral("g2"), QStringLiteral("One"));
        auto second = state.renameGuruh(QStringLiteral("g2"), QStringLiteral("Two"));
        await(std::move(first));
        QCOMPARE(state.items()[1].name, QStringLiteral("Two"));
        await(std::move(second));
        QCOMPARE(state.items()[1].name, QStringLiteral("Two"));
    }

    void addGuruh()
    {
        ApiFixture f(kToken);
        f.backend.onJson("POST", "/contents", 201, J(R"({"id":"new1"})"));
        GuruhState state(*f.api, QStringLiteral("matematika"));
        const Outcome<Guruh> made = await(state.addGuruh(QStringLiteral("9-V")));
        QVERIFY(made.ok());
        QCOMPARE(made.value->id, QStringLiteral("new1"));
        QCOMPARE(made.value->subject, QStringLiteral("matematika"));
        QCOMPARE(names(state), QStringList{"new1:9-V"});
        JCOMPARE(f.backend.requests()[0].json(), J(R"({"title":"9-V","type":"journal_class","status":"published","data":{"name":"9-V","subject":"matematika","students":[]}})"));

        f.backend.onJson("POST", "/contents", 201, J(R"({"id":7})"));
        const Outcome<Guruh> noId = await(state.addGuruh(QStringLiteral("x")));
        QVERIFY(!noId.ok() && noId.error->startsWith(QStringLiteral("TypeError")));
        f.backend.onJson("POST", "/contents", 400, J(R"({"message":"limit"})"));
        QCOMPARE(await(state.addGuruh(QStringLiteral("y"))).error,
                 std::optional<QString>(QStringLiteral("ApiException(400): limit")));
        QCOMPARE(state.items().size(), 1);
    }

    void refusedDeleteIsPutBack()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        f.backend.onPrefix("DELETE", "/contents/", [](const FakeBackend::Request &request) {
            return FakeBackend::json(request.path.endsWith("g1") ? 500 : 200, J(R"({"message":"busy"})"));
        });
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        QSignalSpy spy(&state, &GuruhState::changed);
        QCOMPARE(await(state.deleteGuruh(QStringLiteral("g1"))),
                 std::optional<QString>(QStringLiteral("ApiException(500): busy")));
        QCOMPARE(names(state), (QStringList{"g1:7-A", "g2:8-B"}));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(await(state.deleteGuruh(QStringLiteral("g2"))), std::nullopt);
        QCOMPARE(names(state), QStringList{"g1:7-A"});
    }

    void sendNotification()
    {
        ApiFixture f(kToken);
        f.backend.onJson("POST", "/student-messages", 200, J("{}"));
        GuruhState state(*f.api, QStringLiteral("default"));
        QCOMPARE(await(state.sendNotification(QStringLiteral("g1"), QStringLiteral("Salom"), QStringLiteral("s1"),
                                              QStringLiteral("Ali Valiyev"))),
                 std::nullopt);
        JCOMPARE(f.backend.requests()[0].json(), J(R"({"studentId":"s1","studentName":"Ali Valiyev","guruhId":"g1","message":"Salom"})"));
        f.backend.onJson("POST", "/student-messages", 502, J(R"({"message":"bot"})"));
        QCOMPARE(await(state.sendNotification(QStringLiteral("g1"), QStringLiteral("x"), QStringLiteral("s1"),
                                              QStringLiteral("A"))),
                 std::optional<QString>(QStringLiteral("ApiException(502): bot")));
    }
};

TOVREL_REGISTER_TEST(GuruhStateTest);
#include "guruh_state_test.moc"
