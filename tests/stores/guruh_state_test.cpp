/*
 * Runs GuruhState against a fake HTTP backend and compares its list of groups, its flags and
 * signals, and the requests it sends. Many cases load the two sample groups, change one locally
 * and then look at the state, the save's body and the returned value, where an empty optional
 * means success and a text is the error. Registering a route again replaces its answer from then
 * on, so the order of registrations and loads matters. A call whose result is held instead of
 * awaited lets a test look at the state, or start another call, while the save is still running.
 */
#include "store_test_util.h"

#include "state/guruh_state.h"
#include "support/test_main.h"

#include <atomic>
#include <memory>
#include <thread>

using namespace stores;

namespace {

// One pupil with the contact fields filled and activity that differs from the defaults, so a field
// lost on the way through a save shows up in a comparison. It has 13 keys, which writingAndCopy
// relies on.
const char *kPupil =
    R"({"id":"s1","userCode":"U1","firstName":"Ali","lastName":"Valiyev","joinedAt":"2024-01-01T00:00:00.000Z","isOffline":true,"phone":"+99890","telegramUsername":"@ali","fatherPhone":"+99891","fatherTelegramUsername":"@ota","motherPhone":"+99892","motherTelegramUsername":"@ona","activityStats":{"totalSessions":4,"totalMinutes":9,"lastActiveWeekDays":1,"level":"fire"}})";

// Without the last argument the row carries an empty object as its data, not a missing key;
// applyingRows covers rows that have no data at all.
Json groupRow(const char *id, const char *title, Json data = Json::object())
{
    Json row = J(R"({"type":"journal_class"})");
    row["id"] = id;
    row["title"] = title;
    row["data"] = std::move(data);
    return row;
}

// The tests index the loaded list by this order: items()[0] is g1 with pupil s1, two dates and a
// mark on the first of them, items()[1] is g2 with no pupils, marks or color.
Json twoGroups()
{
    Json first =
        J(R"({"attendanceDates":["2024-05-02","2024-05-09"],"attendance":{"s1":{"2024-05-02":"B/G"}}})");
    first["students"] = Json::array({J(kPupil)});
    return Json::array({groupRow("g1", "7-A", first), groupRow("g2", "8-B")});
}

// Answers every PATCH of a group with the body's data echoed back.
void echoPatches(FakeBackend &backend, int delayMs = 0)
{
    // The delay is captured by value because the handler runs long after this function has
    // returned.
    backend.onPrefix("PATCH", "/contents/", [delayMs](const FakeBackend::Request &request) {
        Json reply = J(R"({"type":"journal_class"})");
        // The id comes from the route, so "/contents/g1" answers with "g1" whatever the body
        // holds.
        reply["id"] = request.route.mid(int(strlen("/contents/"))).toStdString();
        reply["title"] = request.json()["title"];
        reply["data"] = request.json()["data"];
        FakeBackend::Response response = FakeBackend::json(200, reply);
        response.delayMs = delayMs;
        return response;
    });
}

// Answers the PATCHes of the groups in `refused` with 500, the others with their data echoed back.
void refusePatchesOf(FakeBackend &backend, QStringList refused)
{
    backend.onPrefix("PATCH", "/contents/", [refused](const FakeBackend::Request &request) {
        const QString id = request.route.mid(int(strlen("/contents/")));
        // The status and this message are what callers get back as "ApiException(500): down".
        if (refused.contains(id))
            return FakeBackend::json(500, J(R"({"message":"down"})"));
        Json reply = J(R"({"type":"journal_class"})");
        reply["id"] = id.toStdString();
        reply["title"] = request.json()["title"];
        reply["data"] = request.json()["data"];
        return FakeBackend::json(200, reply);
    });
}

// The object must hold "students", since indexing a const Json does not create a missing key. An
// id that is not a string throws.
QStringList pupilIds(const Json &group)
{
    QStringList ids;
    for (const Json &pupil : group["students"])
        ids << QString::fromStdString(pupil["id"].get<std::string>());
    return ids;
}

QStringList pupilIds(const Guruh &group)
{
    QStringList ids;
    for (const Subscriber &pupil : group.students)
        ids << pupil.id;
    return ids;
}

// Joins id and name in list order, as in "g1:7-A", so one comparison checks which groups are
// there, what they are called and how they are ordered.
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
        // Rows a, b, c and f stay: data that is not an object counts as empty, and a row without a
        // title takes the name in its data or, failing that, an empty one. Row d has another type,
        // the next has a number as its id, and e holds a pupil with nothing but an id, which drops
        // the whole group. The good row at the end shows that a bad one does not stop the rest.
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
        // One successful load of a new store notifies exactly twice, however many rows it keeps or
        // drops.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(names(state), (QStringList{"a:Kimyo", "b:From data", "c:", "f:Last"}));
        QVERIFY(state.items()[0].students.isEmpty() && state.items()[0].attendance.isEmpty());
        QVERIFY(state.loadedOnce() && !state.hasError());
    }

    // The order of choice is title, then the name in the data, then an empty name; a null counts
    // as missing at both steps. The P in each row is a placeholder that the test swaps for a full
    // pupil.
    void rowNames_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::newRow("null title takes the data's name")
            << R"({"id":"a","type":"journal_class","title":null,"data":{"name":"Data","students":[P]}})"
            << "Data";
        QTest::newRow("null title, null name")
            << R"({"id":"a","type":"journal_class","title":null,"data":{"name":null,"students":[P]}})"
            << "";
        QTest::newRow("no title, null name")
            << R"({"id":"a","type":"journal_class","data":{"name":null,"students":[P]}})"
            << "";
        QTest::newRow("null title, no name")
            << R"({"id":"a","type":"journal_class","title":null,"data":{"students":[P]}})"
            << "";
        QTest::newRow("title wins over the name")
            << R"({"id":"a","type":"journal_class","title":"T","data":{"name":"D","students":[P]}})"
            << "T";
    }

    // A missing name is an empty one: the group and its pupils stay in the list.
    void rowNames()
    {
        QFETCH(QString, row);
        QFETCH(QString, name);
        ApiFixture f(kToken);
        // The match is case-sensitive and inserted text is not searched again, so the capital P in
        // the pupil's own keys, such as fatherPhone, does no harm. A new row must not use a
        // capital P anywhere else.
        row.replace(QStringLiteral("P"), QString::fromUtf8(kPupil));
        f.backend.onJson("GET", "/contents/my/journal", 200, Json::array({Json::parse(row.toStdString())}));
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        QCOMPARE(names(state), QStringList{"a:" + name});
        QCOMPARE(pupilIds(state.items()[0]), QStringList{"s1"});
    }

    void cacheAndFlags()
    {
        ApiFixture f(kToken);
        // A cached empty list is still a cache hit, but it does not prove that the teacher has no
        // groups; that takes an answer from the backend.
        f.preferences.setString(QStringLiteral("cache_journal_classes"), QStringLiteral("[]"));
        GuruhState cached(*f.api, QStringLiteral("default"));
        QVERIFY(cached.loadedFromCache());
        QVERIFY(!cached.isConfirmedEmpty()); // only the cache so far

        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        await(cached.load());
        // Built on the same preferences and not loaded yet, so its groups can only come from what
        // the other store's load wrote.
        GuruhState fromCache(*f.api, QStringLiteral("default")); // the load refreshed the cache
        QCOMPARE(names(fromCache), (QStringList{"g1:7-A", "g2:8-B"}));
        QCOMPARE(fromCache.items()[0].students[0].phone, QStringLiteral("+99890"));

        f.backend.onJson("GET", "/contents/my/journal", 500, J("{}"));
        await(fromCache.load());
        // The failure sets the error and keeps the two cached groups on screen. loadedOnce stays
        // false because this store has had no successful load so far.
        QVERIFY(fromCache.hasError() && !fromCache.loadedOnce());
        QCOMPARE(fromCache.items().size(), 2);

        f.backend.onJson("GET", "/contents/my/journal", 200, Json::array());
        await(fromCache.load());
        // An empty list that arrives with status 200 replaces the cached groups, clears the
        // earlier error and counts as confirmed.
        QVERIFY(fromCache.isConfirmedEmpty() && !fromCache.hasError());
    }

    void loadWithoutTokenDoesNothing()
    {
        ApiFixture f;
        GuruhState state(*f.api, QStringLiteral("default"));
        QSignalSpy spy(&state, &GuruhState::changed);
        // The load still has to finish, or this wait would not end; it just sends no request and
        // emits no signal.
        await(state.load());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.backend.requestCount(), 0);
    }

    void writingAndCopy()
    {
        // The sample data has no id, name, color or creation time of its own, so they are added
        // before parsing the group from one flat object.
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
        // Lists compare in order, so this pins the order of the written keys too. It is not
        // alphabetical and holds only because Json keeps insertion order. The input had no
        // subject, yet the key is written.
        QCOMPARE(keys, (QStringList{"id", "name", "createdAt", "subject", "color", "students",
                                    "attendanceDates", "attendance"}));
        // Twelve of the pupil's 13 keys are written; activityStats is the one a group does not
        // keep.
        QCOMPARE(written["students"][0].size(), 12u);
        JCOMPARE(written["createdAt"], Json("2024-01-02T03:04:05.000Z"));
        QCOMPARE(Guruh::fromJson(written).attendance, g.attendance);

        // A change has three forms: a field left unset keeps the old value, a set one replaces it,
        // and for color a set but empty optional removes it. A removed color is left out of the
        // JSON instead of being written as null.
        Guruh::Changes keep;
        keep.name = QStringLiteral("New");
        QCOMPARE(g.copyWith(keep).color, g.color);
        Guruh::Changes clear;
        clear.color = std::optional<QString>();
        QVERIFY(!g.copyWith(clear).color);
        QVERIFY(!g.copyWith(clear).toJson().contains("color"));
        // A creation time of the wrong type fails the whole group; it is not replaced by a
        // default.
        QVERIFY_THROWS_EXCEPTION(AppError, Guruh::fromJson(J(R"({"id":"x","name":"n","createdAt":5})")));
    }

    void attendanceMarks()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        echoPatches(f.backend);
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        // Forgets the load's request, so that the count below starts at zero and requests()[0] is
        // the save.
        f.backend.clearRequests();
        // An empty mark removes the entry for that date instead of storing an empty text.
        state.setAttendanceMark(QStringLiteral("g1"), QStringLiteral("s1"), QStringLiteral("2024-05-02"),
                                QString());
        // This date is not among the group's dates. The mark is kept all the same, and the date is
        // not added to the list.
        state.setAttendanceMark(QStringLiteral("g1"), QStringLiteral("s1"), QStringLiteral("2024-05-16"),
                                QStringLiteral("Y/"));
        // Setting marks changes only the local state, so a teacher can fill in many cells and send
        // them with one saveAttendance.
        QCOMPARE(f.backend.requestCount(), 0);
        QVERIFY(
            !state.items()[0].attendance.value(QStringLiteral("s1")).contains(QStringLiteral("2024-05-02")));
        QVERIFY(!state.items()[0].attendanceDates.contains(QStringLiteral("2024-05-16")));
        await(state.saveAttendance(QStringLiteral("g1")));
        const Json body = f.backend.requests()[0].json();
        QCOMPARE(f.backend.requests()[0].route, QStringLiteral("/contents/g1"));
        JCOMPARE(body["title"], Json("7-A"));
        // Of the loaded marks, "B/G" on 2024-05-02 was removed and "Y/" on 2024-05-16 added, which
        // leaves one mark for s1.
        JCOMPARE(body["data"]["attendance"], J(R"({"s1":{"2024-05-16":"Y/"}})"));
    }

    // Marks go back in the order they came, new ones after them, not sorted by date or pupil.
    void attendanceKeepsItsOrder()
    {
        ApiFixture f(kToken);
        // The pupils and the dates of s1 are deliberately out of sorted order, so any sorting on
        // the way in or out would change the text compared below.
        Json data =
            J(R"({"attendance":{"s2":{"2024-05-09":"B/"},"s1":{"2024-05-09":"Y/","2024-05-02":"K/G"}}})");
        f.backend.onJson("GET", "/contents/my/journal", 200, Json::array({groupRow("g1", "7-A", data)}));
        echoPatches(f.backend);
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        // A new pupil whose id would sort first, then a new date that would sort first for s1;
        // both must land at the end of their lists.
        state.setAttendanceMark(QStringLiteral("g1"), QStringLiteral("s0"), QStringLiteral("2024-05-09"),
                                QStringLiteral("B/G"));
        state.setAttendanceMark(QStringLiteral("g1"), QStringLiteral("s1"), QStringLiteral("2024-04-01"),
                                QStringLiteral("Y/"));
        QCOMPARE(await(state.saveAttendance(QStringLiteral("g1"))), std::nullopt);
        const Json body = f.backend.requests().last().json();
        // The dumped text is compared because there the order of the keys counts as well as their
        // values.
        QCOMPARE(QString::fromStdString(body["data"]["attendance"].dump()),
                 QStringLiteral(R"({"s2":{"2024-05-09":"B/"},"s1":{"2024-05-09":"Y/","2024-05-02":"K/G",)"
                                R"("2024-04-01":"Y/"},"s0":{"2024-05-09":"B/G"}})"));
        QCOMPARE(state.items()[0].attendance.keys(), (QStringList{"s2", "s1", "s0"}));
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
        // The date is in the list already, and the next call names an unknown group. Neither
        // changes anything, so there must be no signal and no request.
        await(state.addAttendanceDate(QStringLiteral("g1"), QStringLiteral("2024-05-09")));
        await(state.renameGuruh(QStringLiteral("missing"), QStringLiteral("x")));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.backend.requestCount(), 0);
        await(state.addAttendanceDate(QStringLiteral("g1"), QStringLiteral("2024-04-25")));
        // Unlike the marks, dates are kept sorted: 2024-04-25 is added last but comes first. The
        // change goes out by itself, with no call to saveAttendance.
        QCOMPARE(state.items()[0].attendanceDates, (QStringList{"2024-04-25", "2024-05-02", "2024-05-09"}));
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
        // The result is held, not awaited, so the next comparison sees the local rename before the
        // backend's reply has been applied.
        auto renaming = state.renameStudent(QStringLiteral("g1"), QStringLiteral("s1"),
                                            QStringLiteral("Vali"), QStringLiteral("Aliyev"));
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
        // Three entries but two ids: s2 is listed twice and added once. From here on s1 is in both
        // groups.
        await(state.addStudents(QStringLiteral("g2"), {other, expected, other}));
        QCOMPARE(state.items()[1].students.size(), 2);
        // Moving into a group that holds the pupil already takes it out of the source only.
        await(state.moveStudentToGuruh(QStringLiteral("g1"), QStringLiteral("g2"), expected));
        QVERIFY(state.items()[0].students.isEmpty());
        QCOMPARE(state.items()[1].students.size(), 2);

        f.backend.clearRequests();
        // g1 is empty by now and only g2 holds s2, so a single save is sent; a group that does not
        // hold the pupil is not saved. s1 stays in g2.
        await(state.removeStudentFromAll(QStringLiteral("s2")));
        QCOMPARE(state.items()[1].students.size(), 1);
        QCOMPARE(f.backend.requestCount(), 1);
    }

    void failedSaveKeepsLocalChange()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        refusePatchesOf(f.backend, {"g2"});
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        // The error is returned to the caller, but the new color is not rolled back. Moves and
        // deletes behave differently and do put things back.
        QCOMPARE(await(state.setGuruhColor(QStringLiteral("g2"), QStringLiteral("#EF4444"))),
                 std::optional<QString>(QStringLiteral("ApiException(500): down")));
        QCOMPARE(state.items()[1].color, std::optional<QString>(QStringLiteral("#EF4444")));
    }

    // A slow reply to an older save must not undo a newer local change of the group.
    void olderReplyDoesNotUndoNewerChange()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        // The delay keeps the reply to "One" away until the second rename has been made.
        echoPatches(f.backend, 300);
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        auto first = state.renameGuruh(QStringLiteral("g2"), QStringLiteral("One"));
        auto second = state.renameGuruh(QStringLiteral("g2"), QStringLiteral("Two"));
        await(std::move(first));
        // The first reply echoes the name "One". Applying it as it stands would undo the second
        // rename here, before the second save has even been answered.
        QCOMPARE(state.items()[1].name, QStringLiteral("Two"));
        await(std::move(second));
        QCOMPARE(state.items()[1].name, QStringLiteral("Two"));
    }

    // Two loads in flight: the slow first one answers last with an older list, which must not
    // replace the answer of the load started after it.
    void onlyTheLastStartedLoadApplies()
    {
        ApiFixture f(kToken);
        // The handler may run on another thread and outlive a local variable, hence a shared
        // atomic. fetch_add returns the value before adding, so only the first request sees 0.
        auto calls = std::make_shared<std::atomic<int>>(0);
        f.backend.on("GET", "/contents/my/journal", [calls](const FakeBackend::Request &) {
            const bool first = calls->fetch_add(1) == 0;
            FakeBackend::Response response =
                FakeBackend::json(200, first ? Json::array({groupRow("g1", "Old")}) : twoGroups());
            response.delayMs = first ? 400 : 0;
            return response;
        });
        GuruhState state(*f.api, QStringLiteral("default"));
        auto older = state.load();
        // Waits until the first request has arrived; otherwise the second load might be counted as
        // the first and get the slow, old list.
        QVERIFY(f.backend.waitForRequests(1));
        await(state.load());
        QCOMPARE(names(state), (QStringList{"g1:7-A", "g2:8-B"}));
        // The overtaken load still finishes, but its list with "Old" is dropped.
        await(std::move(older));
        QCOMPARE(names(state), (QStringList{"g1:7-A", "g2:8-B"}));
        QVERIFY(state.loadedOnce() && !state.hasError());
    }

    // Created, renamed and deleted while a load was on its way: its reply still knows the old
    // list, and the local changes stay.
    void changesDuringALoadSurviveItsReply()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        echoPatches(f.backend);
        f.backend.onPrefix("DELETE", "/contents/",
                           [](const FakeBackend::Request &) { return FakeBackend::json(200, J("{}")); });
        // The reply carries nothing but the id, so the new group's name has to come from the local
        // call.
        f.backend.onJson("POST", "/contents", 201, J(R"({"id":"new1"})"));
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        // Replaced only after the first load, so that load is quick and the next one is held for
        // 400 ms while the three changes are made.
        f.backend.on("GET", "/contents/my/journal", [](const FakeBackend::Request &) {
            FakeBackend::Response response = FakeBackend::json(200, twoGroups());
            response.delayMs = 400;
            return response;
        });
        auto slow = state.load();
        QVERIFY(await(state.addGuruh(QStringLiteral("9-V"))).ok());
        QCOMPARE(await(state.renameGuruh(QStringLiteral("g1"), QStringLiteral("7-B"))), std::nullopt);
        QCOMPARE(await(state.deleteGuruh(QStringLiteral("g2"))), std::nullopt);
        await(std::move(slow));
        // The late reply lists g1 as 7-A and still has g2, but not the new group. The rename, the
        // deletion and the addition each win over it, and the new group stands first.
        QCOMPARE(names(state), (QStringList{"new1:9-V", "g1:7-B"}));

        // A load started after the changes is the backend's word again.
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        // The fake backend stores nothing and repeats its fixed list, so new1 disappears, g1 is
        // 7-A once more and g2 returns.
        await(state.load());
        QCOMPARE(names(state), (QStringList{"g1:7-A", "g2:8-B"}));
    }

    void everySaveReturnsItsError_data()
    {
        QTest::addColumn<QString>("operation");
        // The name is both the row's label and the selector in the test. One that matches no
        // branch leaves the result empty and so fails the final comparison.
        for (const char *name :
             {"renameGuruh", "setGuruhColor", "addStudents", "removeStudentFromGuruh", "removeStudentFromAll",
              "renameStudent", "addAttendanceDate", "saveAttendance", "moveStudentToGuruh"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // The attendance screen and the others tell the teacher when a change did not reach the backend.
    void everySaveReturnsItsError()
    {
        QFETCH(QString, operation);
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        // Both groups are refused, so a move fails whichever of the two it saves first.
        refusePatchesOf(f.backend, {"g1", "g2"});
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        const QString g1 = QStringLiteral("g1");
        const QString s1 = QStringLiteral("s1");
        const Subscriber pupil = state.items()[0].students[0];
        // A new id is needed here: g1 holds s1 already, and adding it again would change nothing.
        Subscriber other = pupil;
        other.id = QStringLiteral("s9");
        std::optional<QString> result;
        // Each branch makes a real change, except saveAttendance, which sends the group even
        // though no mark was touched.
        if (operation == "renameGuruh")
            result = await(state.renameGuruh(g1, QStringLiteral("X")));
        else if (operation == "setGuruhColor")
            result = await(state.setGuruhColor(g1, QStringLiteral("#EF4444")));
        else if (operation == "addStudents")
            result = await(state.addStudents(g1, {other}));
        else if (operation == "removeStudentFromGuruh")
            result = await(state.removeStudentFromGuruh(g1, s1));
        else if (operation == "removeStudentFromAll")
            result = await(state.removeStudentFromAll(s1));
        else if (operation == "renameStudent")
            result = await(state.renameStudent(g1, s1, QStringLiteral("Vali"), QStringLiteral("Aliyev")));
        else if (operation == "addAttendanceDate")
            result = await(state.addAttendanceDate(g1, QStringLiteral("2024-06-01")));
        else if (operation == "saveAttendance")
            result = await(state.saveAttendance(g1));
        else if (operation == "moveStudentToGuruh")
            result = await(state.moveStudentToGuruh(g1, QStringLiteral("g2"), pupil));
        QCOMPARE(result, std::optional<QString>(QStringLiteral("ApiException(500): down")));
        QVERIFY(f.backend.requestCount() > 1); // the load and at least one save
    }

    // Changes made while a save runs go out together, in one later save of the group's latest
    // state; no two saves of one group are ever in flight at once.
    void savesOfOneGroupGoOneAfterAnother()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        // The first counter holds the saves being handled now, the second the highest value it
        // reached, the third the saves finished so far.
        auto inFlight = std::make_shared<std::atomic<int>>(0);
        auto most = std::make_shared<std::atomic<int>>(0);
        auto count = std::make_shared<std::atomic<int>>(0);
        f.backend.onPrefix("PATCH", "/contents/",
                           [inFlight, most, count](const FakeBackend::Request &request) {
                               const int now = ++*inFlight;
                               int seen = most->load();
                               // Raises the maximum without a lock. When the exchange fails, seen
                               // is reloaded with the current value, and the loop ends once that
                               // is no lower than now.
                               while (now > seen && !most->compare_exchange_weak(seen, now)) {
                               }
                               // Sleeps inside the handler, between counting up and counting down,
                               // so that two overlapping saves would be seen as 2.
                               std::this_thread::sleep_for(std::chrono::milliseconds(250));
                               --*inFlight;
                               if (++*count > 1) // the first save is taken, the later ones refused
                                   return FakeBackend::json(500, J(R"({"message":"busy"})"));
                               Json reply = J(R"({"type":"journal_class","id":"g2"})");
                               reply["title"] = request.json()["title"];
                               reply["data"] = request.json()["data"];
                               return FakeBackend::json(200, reply);
                           });
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        f.backend.clearRequests();
        const QString g2 = QStringLiteral("g2");
        // The first call is sent at once. The other three arrive while it runs, wait for it and
        // then share one request.
        auto first = state.renameGuruh(g2, QStringLiteral("One"));
        auto second = state.setGuruhColor(g2, QStringLiteral("#EF4444"));
        auto third = state.renameGuruh(g2, QStringLiteral("Two"));
        auto marks = state.saveAttendance(g2);
        const std::optional<QString> refused(QStringLiteral("ApiException(500): busy"));
        QCOMPARE(await(std::move(first)), std::nullopt);
        // One refused request answers all three waiting calls, so each caller learns of the
        // failure.
        QCOMPARE(await(std::move(second)), refused);
        QCOMPARE(await(std::move(third)), refused);
        QCOMPARE(await(std::move(marks)), refused);
        QCOMPARE(most->load(), 1);
        const QList<FakeBackend::Request> patches = requestsTo(f.backend, "PATCH", "/contents/g2");
        // Four calls, two requests. The first body was taken before the color was set, so it has
        // "One" and no color; the second has the latest name and color together.
        QCOMPARE(patches.size(), 2);
        JCOMPARE(patches[0].json()["data"]["name"], Json("One"));
        QVERIFY(!patches[0].json()["data"].contains("color"));
        JCOMPARE(patches[1].json()["data"]["name"], Json("Two"));
        JCOMPARE(patches[1].json()["data"]["color"], Json("#EF4444"));
        // The reply to "One" came after the newer changes and did not undo them.
        QCOMPARE(state.items()[1].name, QStringLiteral("Two"));
        QCOMPARE(state.items()[1].color, std::optional<QString>(QStringLiteral("#EF4444")));
    }

    // A store dropped with its set while a save runs still ends the saves waiting behind it.
    void droppedStoreEndsWaitingSaves()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        echoPatches(f.backend, 300);
        // Held by a plain pointer so that the test can delete it in the middle of a save. The
        // fixture with the API outlives it.
        auto *state = new GuruhState(*f.api, QStringLiteral("default"));
        await(state->load());
        auto first = state->renameGuruh(QStringLiteral("g2"), QStringLiteral("One"));
        auto second = state->renameGuruh(QStringLiteral("g2"), QStringLiteral("Two"));
        // At this point the first save has been sent and the second is queued behind it. Neither
        // result has been awaited yet, and both must still arrive.
        delete state;
        // The request already on its way is not cut off; its caller gets the normal result
        // although the store is gone.
        QCOMPARE(await(std::move(first)), std::nullopt);
        QVERIFY(await(std::move(second)).has_value()); // never sent
        QCOMPARE(requestsTo(f.backend, "PATCH", "/contents/g2").size(), 1);
    }

    void moveWhenASaveFails_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QStringList>("routes");
        // The source is saved first, without the pupil. When the target is then refused, the
        // source is saved a second time with the pupil back in it, which makes three requests.
        QTest::newRow("target refused: the source takes the pupil back")
            << "g2" << QStringList{"/contents/g1", "/contents/g2", "/contents/g1"};
        // With the source refused first, the target is never contacted, so one request is the
        // whole exchange.
        QTest::newRow("source refused: nothing moves") << "g1" << QStringList{"/contents/g1"};
    }

    // A failed move never leaves the backend with the pupil in neither group.
    void moveWhenASaveFails()
    {
        QFETCH(QString, refused);
        QFETCH(QStringList, routes);
        ApiFixture f(kToken);
        Json source = J(R"({})");
        Json second = J(kPupil);
        second["id"] = "s2";
        // The moved pupil is the first of two, so putting it back at the end would give s2, s1 and
        // fail the order checks below.
        source["students"] = Json::array({J(kPupil), second});
        f.backend.onJson("GET", "/contents/my/journal", 200,
                         Json::array({groupRow("g1", "7-A", source), groupRow("g2", "8-B")}));
        refusePatchesOf(f.backend, {refused});
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        f.backend.clearRequests();
        QSignalSpy spy(&state, &GuruhState::changed);
        // A copy, because the entry in the list goes away while the pupil is being moved.
        const Subscriber pupil = state.items()[0].students[0];
        const std::optional<QString> moved =
            await(state.moveStudentToGuruh(QStringLiteral("g1"), QStringLiteral("g2"), pupil));
        QCOMPARE(moved, std::optional<QString>(QStringLiteral("ApiException(500): down")));
        QStringList sent;
        for (const FakeBackend::Request &request : f.backend.requests())
            sent << request.route;
        QCOMPARE(sent, routes);
        // What the backend ended with: the source's last accepted save, if any, holds the pupil.
        const QList<FakeBackend::Request> sourceSaves = requestsTo(f.backend, "PATCH", "/contents/g1");
        // Only this case has accepted saves of the source. When g1 itself is refused, the backend
        // still holds what it had.
        if (refused == "g2")
            QCOMPARE(pupilIds(sourceSaves.last().json()["data"]), (QStringList{"s1", "s2"}));
        // And here: back at its place in the source, not in the target.
        QCOMPARE(pupilIds(state.items()[0]), (QStringList{"s1", "s2"}));
        QVERIFY(state.items()[1].students.isEmpty());
        QVERIFY(spy.count() > 0);
    }

    void addGuruh()
    {
        ApiFixture f(kToken);
        f.backend.onJson("POST", "/contents", 201, J(R"({"id":"new1"})"));
        GuruhState state(*f.api, QStringLiteral("matematika"));
        const Outcome<Guruh> made = await(state.addGuruh(QStringLiteral("9-V")));
        QVERIFY(made.ok());
        QCOMPARE(made.value->id, QStringLiteral("new1"));
        // The subject is the one the store was built with, since neither the caller nor the reply
        // gives one.
        QCOMPARE(made.value->subject, QStringLiteral("matematika"));
        QCOMPARE(names(state), QStringList{"new1:9-V"});
        // The whole body is compared, so an extra field fails too. The name is sent twice, as the
        // title and inside the data.
        JCOMPARE(
            f.backend.requests()[0].json(),
            J(R"({"title":"9-V","type":"journal_class","status":"published","data":{"name":"9-V","subject":"matematika","students":[]}})"));

        // The status says created, but a number is no usable id, so the call reports an error and
        // adds no group.
        f.backend.onJson("POST", "/contents", 201, J(R"({"id":7})"));
        const Outcome<Guruh> noId = await(state.addGuruh(QStringLiteral("x")));
        QVERIFY(!noId.ok() && noId.error->startsWith(QStringLiteral("TypeError")));
        f.backend.onJson("POST", "/contents", 400, J(R"({"message":"limit"})"));
        QCOMPARE(await(state.addGuruh(QStringLiteral("y"))).error,
                 std::optional<QString>(QStringLiteral("ApiException(400): limit")));
        // Three calls were made and only the first one left a group behind.
        QCOMPARE(state.items().size(), 1);
    }

    void refusedDeleteIsPutBack()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/contents/my/journal", 200, twoGroups());
        f.backend.onPrefix("DELETE", "/contents/", [](const FakeBackend::Request &request) {
            // One handler serves both deletes and picks the status by the end of the path: g1 is
            // refused, g2 accepted.
            return FakeBackend::json(request.path.endsWith("g1") ? 500 : 200, J(R"({"message":"busy"})"));
        });
        GuruhState state(*f.api, QStringLiteral("default"));
        await(state.load());
        QSignalSpy spy(&state, &GuruhState::changed);
        QCOMPARE(await(state.deleteGuruh(QStringLiteral("g1"))),
                 std::optional<QString>(QStringLiteral("ApiException(500): busy")));
        // The refused group returns to its old place at the front, not to the end of the list.
        QCOMPARE(names(state), (QStringList{"g1:7-A", "g2:8-B"}));
        // Two signals, one for taking the group out and one for putting it back.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(await(state.deleteGuruh(QStringLiteral("g2"))), std::nullopt);
        QCOMPARE(names(state), QStringList{"g1:7-A"});
    }

    void sendNotification()
    {
        ApiFixture f(kToken);
        f.backend.onJson("POST", "/student-messages", 200, J("{}"));
        GuruhState state(*f.api, QStringLiteral("default"));
        // No load has run, so the store does not know g1; the message is sent all the same. The
        // arguments are the group, the text, the pupil's id and the pupil's name.
        QCOMPARE(await(state.sendNotification(QStringLiteral("g1"), QStringLiteral("Salom"),
                                              QStringLiteral("s1"), QStringLiteral("Ali Valiyev"))),
                 std::nullopt);
        JCOMPARE(f.backend.requests()[0].json(),
                 J(R"({"studentId":"s1","studentName":"Ali Valiyev","guruhId":"g1","message":"Salom"})"));
        f.backend.onJson("POST", "/student-messages", 502, J(R"({"message":"bot"})"));
        QCOMPARE(await(state.sendNotification(QStringLiteral("g1"), QStringLiteral("x"), QStringLiteral("s1"),
                                              QStringLiteral("A"))),
                 std::optional<QString>(QStringLiteral("ApiException(502): bot")));
    }
};

// The .moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code in that same file.
TOVREL_REGISTER_TEST(GuruhStateTest);
#include "guruh_state_test.moc"
