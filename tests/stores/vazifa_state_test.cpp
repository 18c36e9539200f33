/*
 * Drives the homework store and its record type against a scripted fake backend. A test sets
 * replies by method and route, builds the store, and waits for the list request that the store
 * sends by itself when it has a token. Additions and deletions are then awaited for their result,
 * which is empty on success and an error text on refusal. The ids are compared in list order,
 * because both the position of a new record and the place of a restored one are part of the
 * contract. Replies are set before the store or the call that needs them.
 */
#include "store_test_util.h"

#include "state/vazifa_state.h"
#include "support/test_main.h"

using namespace stores;

namespace {

// Nine fields are filled by default. A null subject leaves the key out, while "" writes an empty
// subject, so the load test can tell the two cases apart.
Json homework(const char *id, const char *subject = nullptr, const char *guruh = "g1")
{
    Json row = J(
        R"({"contentType":"test","contentId":"c1","contentName":"Test 1","deadline":"2024-06-01T18:00:00.000Z","studentIds":["s1","s2"],"studentCount":2,"createdAt":"2024-05-01T10:00:00.000Z"})");
    row["id"] = id;
    row["guruhId"] = guruh;
    if (subject)
        row["subject"] = subject;
    return row;
}

// Keeps the list order, so one comparison checks both which records are present and where they
// stand.
QStringList vazifaStateIds(const VazifaState &state)
{
    QStringList result;
    for (const Vazifa &v : state.items())
        result << v.id;
    return result;
}

} // namespace

class VazifaStateTest : public QObject {
    Q_OBJECT
private slots:
    void readingAndLabels_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("emoji");
        QTest::newRow("kurs") << "kurs"
                              << "Kurs"
                              << "📚";
        QTest::newRow("masala") << "masala"
                                << "Testlar ishlanishi"
                                << "📐";
        QTest::newRow("reklama") << "reklama"
                                 << "Reklama"
                                 << "📣";
        // A type without a label of its own falls back to its raw name and the pin emoji.
        QTest::newRow("kitob") << "kitob"
                               << "kitob"
                               << "📌";
    }
    void readingAndLabels()
    {
        QFETCH(QString, type);
        Json row = homework("h1");
        row["contentType"] = type.toStdString();
        const Vazifa v = Vazifa::fromJson(row);
        QTEST(v.contentTypeLabel(), "label");
        QTEST(v.contentTypeEmoji(), "emoji");
        const Json written = v.toJson();
        // The row read here has nine keys. Writing gives eleven, since unset fields are written
        // too; the note, for example, appears as null and still reads back as an equal record.
        QCOMPARE(written.size(), 11u);
        QVERIFY(written["izoh"].is_null());
        QCOMPARE(Vazifa::fromJson(written), v);
    }

    void strictReading_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("deadline not a date") << "deadline"
                                             << R"("soon")";
        QTest::newRow("count as real") << "studentCount"
                                       << "2.0";
        QTest::newRow("ids missing") << "studentIds"
                                     << "null";
        QTest::newRow("numeric id in ids") << "studentIds"
                                           << "[1]";
        QTest::newRow("numeric note") << "izoh"
                                      << "5";
    }
    void strictReading()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Json row = homework("h1");
        // The column holds JSON text, so "2.0" becomes a real number and is refused where a whole
        // count is expected, and "null" replaces the id list instead of dropping its key.
        row[key.toStdString()] = Json::parse(value.toStdString());
        QVERIFY_THROWS_EXCEPTION(AppError, Vazifa::fromJson(row));
    }

    void loadsOnceWithSubjectFilter()
    {
        ApiFixture f(kToken);
        Json bad = homework("bad");
        bad["deadline"] = "tomorrow";
        // With the filter "matematika", "a" (no subject) and "b" (empty subject) stay, "c" has
        // another subject, "bad" has an unreadable deadline and 7 is not an object. "d" stays
        // although its group differs, which leaves a, b, d.
        f.backend.onJson("GET", "/homework", 200,
                         Json::array({homework("a"), homework("b", ""), homework("c", "tarix"), bad, J("7"),
                                      homework("d", "matematika", "g2")}));
        VazifaState state(*f.api, QStringLiteral("matematika"));
        QSignalSpy spy(&state, &VazifaState::changed);
        // Nothing here asks for a load; the store starts it alone and notifies once for the whole
        // list.
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(vazifaStateIds(state), (QStringList{"a", "b", "d"}));
        QCOMPARE(state.forGuruh(QStringLiteral("g2")).size(), 1);
        QCOMPARE(f.backend.requestCount(), 1);

        ApiFixture signedOut;
        VazifaState idle(*signedOut.api, QStringLiteral("matematika"));
        // Waits first, because a count taken right after construction would be zero even if a
        // request were about to leave.
        QVERIFY(settle(*signedOut.api));
        QCOMPARE(signedOut.backend.requestCount(), 0);
    }

    void addVazifa()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/homework", 200, Json::array({homework("a")}));
        VazifaState state(*f.api, QStringLiteral("default"));
        // The first load must land before the addition, or its reply could mix with the list
        // checked below.
        QTRY_COMPARE(state.items().size(), 1);

        f.backend.onJson("POST", "/homework", 201, J(R"({"id":"srv1"})"));
        Vazifa v = Vazifa::fromJson(homework("v_1"));
        v.izoh = QString();
        QCOMPARE(await(state.addVazifa(v, QStringLiteral("7-A"))), std::nullopt);
        QCOMPARE(vazifaStateIds(state), (QStringList{"srv1", "a"}));
        const Json body = requestsTo(f.backend, "POST", "/homework")[0].json();
        JCOMPARE(body["guruhName"], Json("7-A"));
        QVERIFY(!body.contains("izoh")); // an empty note is not sent

        // A reply without an id still counts as success, and the record keeps the id it was made
        // with, "v_2".
        f.backend.onJson("POST", "/homework", 201, J("{}"));
        QCOMPARE(await(state.addVazifa(Vazifa::fromJson(homework("v_2")), QStringLiteral("7-A"))),
                 std::nullopt);
        QCOMPARE(vazifaStateIds(state), (QStringList{"v_2", "srv1", "a"}));

        f.backend.onJson("POST", "/homework", 400, J(R"({"message":"deadline"})"));
        QSignalSpy spy(&state, &VazifaState::changed);
        QCOMPARE(await(state.addVazifa(Vazifa::fromJson(homework("v_3")), QStringLiteral("7-A"))),
                 std::optional<QString>(QStringLiteral("ApiException(400): deadline")));
        QCOMPARE(vazifaStateIds(state), (QStringList{"v_2", "srv1", "a"}));
        // The list ends as it began but notified twice: the record is shown ahead of the reply and
        // taken out again on refusal.
        QCOMPARE(spy.count(), 2);
    }

    // Two records with equal fields: the reply goes to the one it belongs to.
    void replyFindsItsOwnRecord()
    {
        ApiFixture f(kToken);
        f.backend.on("POST", "/homework", [](const FakeBackend::Request &) {
            FakeBackend::Response response = FakeBackend::json(201, J(R"({"id":"slow"})"));
            response.delayMs = 200;
            return response;
        });
        VazifaState state(*f.api, QStringLiteral("default"));
        QTRY_COMPARE(f.backend.requestCount(), 1); // its own load
        const Vazifa v = Vazifa::fromJson(homework("v_same"));
        auto first = state.addVazifa(v, QStringLiteral("A"));
        // The load and the first POST make two requests. Only once both have arrived may the POST
        // handler be replaced, or the first addition could get the fast reply.
        QVERIFY(f.backend.waitForRequests(2));
        f.backend.onJson("POST", "/homework", 201, J(R"({"id":"fast"})"));
        auto second = state.addVazifa(v, QStringLiteral("A"));
        // The later addition is answered first. The list is then second, first, with equal fields
        // and equal ids, so a search by value could give "fast" to the wrong one; the right result
        // is fast, slow.
        await(std::move(second));
        await(std::move(first));
        QCOMPARE(vazifaStateIds(state), (QStringList{"fast", "slow"}));
    }

    void refusedDeleteRestoresPosition()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/homework", 200, Json::array({homework("a"), homework("b"), homework("c")}));
        f.backend.onPrefix("DELETE", "/homework/", [](const FakeBackend::Request &request) {
            return FakeBackend::json(request.path.endsWith("/b") ? 500 : 200, J(R"({"message":"x"})"));
        });
        VazifaState state(*f.api, QStringLiteral("default"));
        QTRY_COMPARE(state.items().size(), 3);
        // The refused record must return to index 1, between its old neighbours, and not to either
        // end.
        QCOMPARE(await(state.deleteVazifa(QStringLiteral("b"))),
                 std::optional<QString>(QStringLiteral("ApiException(500): x")));
        QCOMPARE(vazifaStateIds(state), (QStringList{"a", "b", "c"}));
        QCOMPARE(await(state.deleteVazifa(QStringLiteral("c"))), std::nullopt);
        QCOMPARE(await(state.deleteVazifa(QStringLiteral("zz"))), std::nullopt); // sent all the same
        QCOMPARE(vazifaStateIds(state), (QStringList{"a", "b"}));
        QCOMPARE(requestsTo(f.backend, "DELETE", "/homework/zz").size(), 1);
    }
};

TOVREL_REGISTER_TEST(VazifaStateTest);
#include "vazifa_state_test.moc"
