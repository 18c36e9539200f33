/*
 * Runs the income and promo code stores against a fake backend whose routes each test sets up
 * beforehand. The first tests of each half feed JSON straight to the fromJson readers, fixing
 * which gaps get a default and which throw AppError. The others build a store on an ApiFixture,
 * await its coroutines, then compare the state with the requests sent and the number of changed
 * signals. Routes can be registered again between two awaits, which is how a store that already
 * holds data meets a failing or unreadable reply.
 */
#include "store_test_util.h"

#include "state/daromad_state.h"
#include "state/promo_state.h"
#include "support/test_main.h"

using namespace stores;

namespace {

// A readable row that the tests copy and then spoil in one field, so a failure can only come from
// that field.
const char *kWithdrawal =
    R"({"id":"w1","amount":100000,"cardNumberMasked":"8600 **** 1234","expiryDate":"12/27","phoneNumber":"+99890","createdAt":"2024-05-01T10:00:00Z","status":"completed"})";

// Registers the three routes a finance reload reads. The second withdrawal carries the status
// "refunded", which the reader does not know, so a list of two also shows that such a row is kept.
void serveFinance(FakeBackend &backend, int balanceStatus = 200)
{
    backend.onJson("GET", "/finance/balance", balanceStatus, J(R"({"balance":250000})"));
    Json second = J(kWithdrawal);
    second["id"] = "w2";
    second["status"] = "refunded";
    backend.onJson("GET", "/finance/withdrawals", 200, Json::array({J(kWithdrawal), second}));
    backend.on("GET", "/finance/statistics", [](const FakeBackend::Request &request) {
        // The path still holds the query here, so "?period=week" yields a total of 7 and other
        // periods yield 1. That lets a test tell which reply the store is holding.
        const double amount = request.path.endsWith("week") ? 7 : 1;
        Json reply = J(R"({"data":{"kurslar":150000}})");
        reply["total"] = amount;
        return FakeBackend::json(200, reply);
    });
}

} // namespace

class IncomePromoTest : public QObject {
    Q_OBJECT
private slots:
    void financeStatsReading()
    {
        // The category sums sit inside "data" while the total stands beside it. Categories that
        // are absent read as 0, which the sum over the other five checks in one go.
        const FinanceStats stats = FinanceStats::fromJson(J(R"({"data":{"kurslar":150000},"total":150000})"));
        QCOMPARE(stats.kurslar, 150000.0);
        QCOMPARE(stats.total, 150000.0);
        QCOMPARE(stats.darslar + stats.testlarIshlanishi + stats.jonliTestlar + stats.masalalar +
                     stats.kitoblar,
                 0.0);
        // "data" may be missing altogether, but when it is present it has to be an object with
        // numeric values: a list, or the text "5", throws instead of being converted.
        QCOMPARE(FinanceStats::fromJson(J(R"({"total":12.5})")).total, 12.5);
        QVERIFY_THROWS_EXCEPTION(AppError, FinanceStats::fromJson(J(R"({"data":[1]})")));
        QVERIFY_THROWS_EXCEPTION(AppError, FinanceStats::fromJson(J(R"({"data":{"kurslar":"5"}})")));
    }

    void withdrawalReading()
    {
        Json row = J(kWithdrawal);
        QVERIFY(Withdrawal::fromJson(row).status == WithdrawalStatus::completed);
        // An unknown status falls back to pending and the row survives, whereas a missing card
        // number below rejects the row.
        row["status"] = "refunded";
        QVERIFY(Withdrawal::fromJson(row).status == WithdrawalStatus::pending);
        QCOMPARE(toString(WithdrawalStatus::cancelled), QStringLiteral("WithdrawalStatus.cancelled"));
        row.erase("cardNumberMasked");
        QVERIFY_THROWS_EXCEPTION(AppError, Withdrawal::fromJson(row));
    }

    void reload()
    {
        ApiFixture f(kToken);
        serveFinance(f.backend);
        DaromadState state(*f.api);
        QSignalSpy spy(&state, &DaromadState::changed);
        await(state.reload());
        // One reload emits changed twice, however many routes it reads.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(state.withdrawals().size(), 2);
        QCOMPARE(state.stats().kurslar, 150000.0);
        // No period was chosen, so the store's starting value "today" goes into the query.
        QCOMPARE(requestsTo(f.backend, "GET", "/finance/statistics")[0].path,
                 QStringLiteral("/finance/statistics?period=today"));
    }

    void reloadWithFailedBalanceChangesNothing()
    {
        ApiFixture f(kToken);
        serveFinance(f.backend);
        DaromadState state(*f.api);
        await(state.reload());
        // The withdrawals reply is made unreadable as well. Had the store applied it in spite of
        // the failed balance, the list would have shrunk from 2 to 0 rows, because reading stops
        // at the bad first row.
        Json bad = J(kWithdrawal);
        bad["amount"] = "lots";
        f.backend.onJson("GET", "/finance/withdrawals", 200, Json::array({bad}));
        f.backend.onJson("GET", "/finance/balance", 500, J("{}"));
        QSignalSpy spy(&state, &DaromadState::changed);
        await(state.reload());
        // The failed reload notifies as often as a successful one, so a listener cannot take
        // changed as a sign of new data.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(state.withdrawals().size(), 2);
        QCOMPARE(state.stats().total, 1.0);
    }

    void unreadableWithdrawalKeepsRowsBeforeAndStats()
    {
        ApiFixture f(kToken);
        serveFinance(f.backend);
        DaromadState state(*f.api);
        Json bad = J(kWithdrawal);
        // With the bad row in the middle, the row before it is kept and the good one after it is
        // not, giving a size of 1. The statistics route would have answered with a total of 1, yet
        // the stats stay at their defaults. Promo codes behave differently: there a bad row is
        // skipped.
        bad.erase("createdAt");
        f.backend.onJson("GET", "/finance/withdrawals", 200,
                         Json::array({J(kWithdrawal), bad, J(kWithdrawal)}));
        await(state.reload());
        QCOMPARE(state.withdrawals().size(), 1);
        QCOMPARE(state.stats(), FinanceStats());
    }

    void loadStats()
    {
        ApiFixture f(kToken);
        serveFinance(f.backend);
        DaromadState state(*f.api);
        await(state.loadStats(QStringLiteral("week")));
        QCOMPARE(state.stats().total, 7.0);
        f.backend.onJson("GET", "/finance/statistics", 500, J("{}"));
        QSignalSpy spy(&state, &DaromadState::changed);
        // The period moves to "month" although the request fails, while the figures remain those
        // of "week": total is still 7. The single changed signal announces the new period.
        await(state.loadStats(QStringLiteral("month")));
        QCOMPARE(state.period(), QStringLiteral("month"));
        QCOMPARE(state.stats().total, 7.0);
        QCOMPARE(spy.count(), 1);

        // A fixture without a token stands for a signed-out user. Both calls return before
        // touching anything, so the period stays "today" instead of becoming "year" and no request
        // leaves.
        ApiFixture signedOut;
        DaromadState idle(*signedOut.api);
        await(idle.loadStats(QStringLiteral("year")));
        await(idle.reload());
        QCOMPARE(idle.period(), QStringLiteral("today"));
        QCOMPARE(signedOut.backend.requestCount(), 0);
    }

    void promoReading()
    {
        // Fractions are cut off, not rounded: 15.9 becomes 15. Left-out fields get defaults,
        // namely target "all", an active status and no usages. The label translates the types it
        // knows and passes "olimpiada" through unchanged.
        const PromoCode code = PromoCode::fromJson(J(
            R"({"id":"p1","code":"ABC","discountPercent":15.9,"contentTypes":["kurs","jonli","olimpiada"],"createdAt":"2024-05-01T10:00:00Z"})"));
        QCOMPARE(code.discountPercent, 15);
        QCOMPARE(code.targetType, QStringLiteral("all"));
        QVERIFY(code.isActive());
        QVERIFY(code.usages.isEmpty());
        QCOMPARE(code.contentTypesLabel(), QStringLiteral("Kurslar, Jonli testlar, olimpiada"));
        // contentTypes has no default, so a code without it is rejected.
        QVERIFY_THROWS_EXCEPTION(
            AppError,
            PromoCode::fromJson(
                J(R"({"id":"p1","code":"ABC","discountPercent":15,"createdAt":"2024-05-01T10:00:00Z"})")));
        // The usage here has a number as its userId. A usage with no userId at all is accepted in
        // promoStore below.
        QVERIFY_THROWS_EXCEPTION(
            AppError,
            PromoCode::fromJson(J(
                R"({"id":"p1","code":"ABC","discountPercent":15,"contentTypes":[],"createdAt":"2024-05-01T10:00:00Z","usages":[{"userId":5,"usedAt":"2024-05-01T10:00:00Z"}]})")));
    }

    void promoStore()
    {
        ApiFixture f(kToken);
        // One code for each of the three lists. Code "a" has no status and counts as active by
        // default.
        f.backend.onJson("GET", "/promo/codes", 200, J(R"([
          {"id":"a","code":"A","discountPercent":10,"contentTypes":["kurs"],"createdAt":"2024-05-01T10:00:00Z"},
          {"id":"b","code":"B","discountPercent":10,"contentTypes":["kurs"],"createdAt":"2024-05-01T10:00:00Z","status":"used","usages":[{"userName":"Ali","usedAt":"2024-05-02T10:00:00Z"}]},
          {"id":"c","code":"C","discountPercent":10,"contentTypes":["kurs"],"createdAt":"2024-05-01T10:00:00Z","status":"expired"}])"));
        f.backend.onPrefix("PATCH", "/promo/codes/",
                           [](const FakeBackend::Request &) { return FakeBackend::json(500, J("{}")); });
        // Only "b" is refused, so a single handler serves both the restored and the successful
        // delete.
        f.backend.onPrefix("DELETE", "/promo/codes/", [](const FakeBackend::Request &request) {
            return FakeBackend::json(request.path.endsWith("/b") ? 403 : 200, J(R"({"message":"used"})"));
        });
        PromoState state(*f.api);
        await(state.reload());
        QCOMPARE(state.activeItems().size(), 1);
        QCOMPARE(state.usedItems()[0].usages[0].userName, QStringLiteral("Ali"));
        QCOMPARE(state.expiredItems().size(), 1);

        // Refused: cancelled at once, then back as it was, with the backend's error.
        QSignalSpy changes(&state, &PromoState::changed);
        // The returned optional holds the error text, and nullopt means success. A reply without a
        // "message" shows its raw body, here {}, while the refused delete further down shows the
        // message "used".
        QCOMPARE(await(state.cancel(QStringLiteral("a"))),
                 std::optional<QString>(QStringLiteral("ApiException(500): {}")));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(state.items()[0].status, QStringLiteral("active"));
        QCOMPARE(state.activeItems().size(), 1);
        // An id that is not in the list is still sent to the backend, and its refusal comes back
        // to the caller.
        QVERIFY(await(state.cancel(QStringLiteral("nope"))).has_value());
        const auto patches = requestsTo(f.backend, "PATCH", "/promo/codes/nope");
        QCOMPARE(patches.size(), 1);
        JCOMPARE(patches[0].json(), J(R"({"status":"cancelled"})"));
        // Registering the same method and prefix again replaces the refusing handler, so the same
        // cancel now succeeds.
        f.backend.onPrefix("PATCH", "/promo/codes/",
                           [](const FakeBackend::Request &) { return FakeBackend::json(200, J("{}")); });
        QCOMPARE(await(state.cancel(QStringLiteral("a"))), std::nullopt);
        QCOMPARE(state.items()[0].status, QStringLiteral("cancelled"));
        QVERIFY(state.activeItems().isEmpty());

        QCOMPARE(await(state.delete_(QStringLiteral("b"))),
                 std::optional<QString>(QStringLiteral("ApiException(403): used")));
        QCOMPARE(state.items()[1].id, QStringLiteral("b")); // back at its place
        QCOMPARE(await(state.delete_(QStringLiteral("c"))), std::nullopt);
        // "a" and "b" remain: a cancelled code leaves activeItems but stays in items, and only the
        // accepted delete shortens the list.
        QCOMPARE(state.items().size(), 2);
    }

    // An unreadable row is left out like in the content stores; the rows after it still show.
    void promoBadRowIsSkipped()
    {
        ApiFixture f(kToken);
        // Only the discount of "b" is spoiled, being text instead of a number.
        f.backend.onJson("GET", "/promo/codes", 200, J(R"([
          {"id":"a","code":"A","discountPercent":10,"contentTypes":["kurs"],"createdAt":"2024-05-01T10:00:00Z"},
          {"id":"b","code":"B","discountPercent":"10","contentTypes":["kurs"],"createdAt":"2024-05-01T10:00:00Z"},
          {"id":"c","code":"C","discountPercent":20,"contentTypes":["kurs"],"createdAt":"2024-05-01T10:00:00Z"}])"));
        PromoState state(*f.api);
        QSignalSpy spy(&state, &PromoState::changed);
        await(state.reload());
        QStringList ids;
        for (const PromoCode &code : state.items())
            ids << code.id;
        QCOMPARE(ids, (QStringList{"a", "c"}));
        // A promo reload notifies once, unlike the finance reload with its two signals.
        QCOMPARE(spy.count(), 1);

        // A reply whose only row is unreadable still counts as a successful load: it replaces the
        // two old codes with an empty list.
        f.backend.onJson("GET", "/promo/codes", 200, J(R"([{"id":"x"}])"));
        await(state.reload());
        QVERIFY(state.items().isEmpty());
        QCOMPARE(spy.count(), 2);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included here, after the
// class definition.
TOVREL_REGISTER_TEST(IncomePromoTest);
#include "income_promo_test.moc"
