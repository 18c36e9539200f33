/*
 * Exercises the notification store against a fake backend: reading the list, marking as read and
 * deleting. Changes show locally before the backend has agreed, and the tests pin down what a
 * refusal does: a read mark stays, a deleted row returns. Besides the resulting list they count
 * changed signals and requests, because calls with nothing to do differ in whether they notify or
 * send.
 */
#include "store_test_util.h"

#include "state/notification_state.h"
#include "support/test_main.h"

using namespace stores;

namespace {

// Three rows are unread, as a missing isRead means false, and only n3 is read. Three belong to
// "sotuvlar" and n2 alone to "oquvchilar", which is what the category test relies on.
const char *kRows = R"([
  {"id":"n1","cat":"sotuvlar","title":"Sotuv","createdAt":"2024-05-01T10:00:00Z"},
  {"id":"n2","cat":"oquvchilar","createdAt":"2024-05-01T11:00:00Z"},
  {"id":"n3","cat":"sotuvlar","createdAt":"2024-05-01T12:00:00Z","isRead":true},
  {"id":"n4","cat":"sotuvlar","createdAt":"2024-05-01T13:00:00Z","amount":"50000","withdrawStatus":"completed"}
])";

// Packs order and read state into one comparable list: a read row gets a "+", so n3 appears as
// "n3+".
QStringList notificationStateIds(const NotificationState &state)
{
    QStringList result;
    for (const AppNotification &n : state.items())
        result << n.id + (n.isRead ? QStringLiteral("+") : QString());
    return result;
}

} // namespace

class NotificationStateTest : public QObject {
    Q_OBJECT
private slots:
    void reloadReadsRows()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/notifications", 200, J(kRows));
        NotificationState state(*f.api);
        QSignalSpy spy(&state, &NotificationState::changed);
        QList<bool> loading;
        // QSignalSpy counts emissions but does not keep the store's state at that moment. This
        // slot samples isLoading during each one, showing that the first signal comes with loading
        // on and the second with it off.
        connect(&state, &NotificationState::changed, this, [&] { loading << state.isLoading(); });
        await(state.reload());
        QCOMPARE(loading, (QList<bool>{true, false}));
        QCOMPARE(notificationStateIds(state), (QStringList{"n1", "n2", "n3+", "n4"}));
        QCOMPARE(state.items()[1].cat, QStringLiteral("oquvchilar"));
        // n2 brings no emoji and gets the bell as its default.
        QCOMPARE(state.items()[1].emoji, QStringLiteral("🔔"));
        QCOMPARE(state.items()[3].amount, std::optional<QString>(QStringLiteral("50000")));
        QCOMPARE(state.unreadCount(), 3);
    }

    // Qt Test pairs this function with the test of the same name without "_data" and runs that
    // test once per row.
    void unreadableRowEndsTheList_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::newRow("no createdAt") << R"({"id":"x"})";
        QTest::newRow("createdAt not a date") << R"({"id":"x","createdAt":"yesterday"})";
        // An amount has to be text, as in n4; a number makes the row unreadable.
        QTest::newRow("numeric amount") << R"({"id":"x","createdAt":"2024-05-01T10:00:00Z","amount":5})";
    }
    void unreadableRowEndsTheList()
    {
        QFETCH(QString, bad);
        ApiFixture f(kToken);
        Json rows = J(kRows);
        // The bad row goes in at index 1, between n1 and n2. Reading stops there, so only n1 is
        // left and the good rows n2 to n4 are lost with it.
        rows.insert(rows.begin() + 1, Json::parse(bad.toStdString()));
        f.backend.onJson("GET", "/notifications", 200, rows);
        NotificationState state(*f.api);
        await(state.reload());
        QCOMPARE(notificationStateIds(state), QStringList{"n1"});
        QCOMPARE(state.items()[0].cat, QStringLiteral("sotuvlar"));
    }

    void failedReloadKeepsList()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/notifications", 200, J(kRows));
        NotificationState state(*f.api);
        await(state.reload());
        // A failed request differs from an unreadable row: the four rows loaded earlier stay, and
        // the loading flag still has to be cleared.
        f.backend.onJson("GET", "/notifications", 500, J("{}"));
        await(state.reload());
        QCOMPARE(state.items().size(), 4);
        QVERIFY(!state.isLoading());
    }

    void reloadWithoutToken()
    {
        ApiFixture f;
        NotificationState state(*f.api);
        QSignalSpy spy(&state, &NotificationState::changed);
        // Without a token the reload ends before the loading flag is raised, hence neither a
        // signal nor a request.
        await(state.reload());
        QVERIFY(!state.isLoading());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.backend.requestCount(), 0);
    }

    void markRead()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/notifications", 200, J(kRows));
        f.backend.onPrefix("PATCH", "/notifications/",
                           [](const FakeBackend::Request &) { return FakeBackend::json(500, J("{}")); });
        NotificationState state(*f.api);
        await(state.reload());
        // Forgets the GET made by reload, so that the counts and index 0 below refer to markRead
        // alone.
        f.backend.clearRequests();
        QSignalSpy spy(&state, &NotificationState::changed);
        // A row that is already read and an id that is not in the list both end early, with
        // nothing notified and nothing sent.
        await(state.markRead(QStringLiteral("n3"))); // read already
        await(state.markRead(QStringLiteral("nope")));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.backend.requestCount(), 0);
        await(state.markRead(QStringLiteral("n1"))); // refused: stays read here
        QCOMPARE(spy.count(), 1);
        QCOMPARE(f.backend.requests()[0].path, QStringLiteral("/notifications/n1/read"));
        QVERIFY(state.items()[0].isRead);
    }

    // The backend's read-all would mark every category; one category is marked one by one.
    void markAllReadOfOneCategory()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/notifications", 200, J(kRows));
        f.backend.onPrefix("PATCH", "/notifications/",
                           [](const FakeBackend::Request &) { return FakeBackend::json(200, J("{}")); });
        NotificationState state(*f.api);
        await(state.reload());
        f.backend.clearRequests();
        QSignalSpy spy(&state, &NotificationState::changed);
        // n1 and n4 change, n2 is in another category, and n3 is read already and so gets no
        // request. The two changes share one signal.
        await(state.markAllRead(QStringLiteral("sotuvlar")));
        QCOMPARE(notificationStateIds(state), (QStringList{"n1+", "n2", "n3+", "n4+"}));
        QCOMPARE(spy.count(), 1);
        QStringList paths;
        for (const auto &request : f.backend.requests())
            paths << request.path;
        QCOMPARE(paths, (QStringList{"/notifications/n1/read", "/notifications/n4/read"}));

        f.backend.clearRequests();
        // "all" is a special value, not a category: one read-all request replaces the requests per
        // row. Only n2 was still unread.
        await(state.markAllRead(QStringLiteral("all")));
        QCOMPARE(notificationStateIds(state), (QStringList{"n1+", "n2+", "n3+", "n4+"}));
        await(state.markAllRead(QStringLiteral("all"))); // nothing left: no notification, still sent
        QCOMPARE(spy.count(), 2);
        QCOMPARE(requestsTo(f.backend, "PATCH", "/notifications/read-all").size(), 2);
        // Both requests were read-all ones, so no row was sent on its own as well.
        QCOMPARE(f.backend.requestCount(), 2);
    }

    void refusedDeleteIsPutBack()
    {
        ApiFixture f(kToken);
        f.backend.onJson("GET", "/notifications", 200, J(kRows));
        // Refuses n2 only. Other ids succeed, including "gone", which is not in the list.
        f.backend.onPrefix("DELETE", "/notifications/", [](const FakeBackend::Request &request) {
            return FakeBackend::json(request.path.endsWith("n2") ? 500 : 200, J(R"({"message":"no"})"));
        });
        NotificationState state(*f.api);
        await(state.reload());
        QSignalSpy spy(&state, &NotificationState::changed);
        QCOMPARE(await(state.delete_(QStringLiteral("n2"))),
                 std::optional<QString>(QStringLiteral("ApiException(500): no")));
        // The row returns to its old index between n1 and n3 instead of being appended.
        QCOMPARE(notificationStateIds(state), (QStringList{"n1", "n2", "n3+", "n4"}));
        // One signal for taking the row out and one for putting it back.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(await(state.delete_(QStringLiteral("n3"))), std::nullopt);
        QCOMPARE(notificationStateIds(state), (QStringList{"n1", "n2", "n4"}));
        QCOMPARE(await(state.delete_(QStringLiteral("gone"))), std::nullopt); // notifies all the same
        // The refused delete gave two signals, and the two accepted ones add one each, which makes
        // 4.
        QCOMPARE(spy.count(), 4);
    }
};

TOVREL_REGISTER_TEST(NotificationStateTest);
#include "notification_state_test.moc"
