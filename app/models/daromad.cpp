/*
 * Reads income statistics and card withdrawals from backend JSON into plain structs, and turns a
 * withdrawal's status into text. Both readers check that they hold an object before they look up
 * its keys. One table of status names serves both directions, printing and matching.
 */
#include "models/daromad.h"

#include "models/record_json.h"

using json::Json;

FinanceStats FinanceStats::fromJson(const Json &reply)
{
    json::requireObject(reply, "statistics");
    FinanceStats stats;
    if (const Json *data = record::present(reply, "data")) {
        json::requireObject(*data, "data");
        // A source the reply leaves out counts as 0, the same as when "data" itself is absent.
        stats.kurslar = json::optionalNumberAsReal(*data, "kurslar").value_or(0);
        stats.darslar = json::optionalNumberAsReal(*data, "darslar").value_or(0);
        stats.testlarIshlanishi = json::optionalNumberAsReal(*data, "testlarIshlanishi").value_or(0);
        stats.jonliTestlar = json::optionalNumberAsReal(*data, "jonliTestlar").value_or(0);
        stats.masalalar = json::optionalNumberAsReal(*data, "masalalar").value_or(0);
        stats.kitoblar = json::optionalNumberAsReal(*data, "kitoblar").value_or(0);
    }
    // Taken from beside "data" as sent, not summed from the sources.
    stats.total = json::optionalNumberAsReal(reply, "total").value_or(0);
    return stats;
}

namespace {
// Must keep the enum's order, because index and enumerator are converted into each other:
// "cancelled" at index 2 is WithdrawalStatus(2).
const char *const kWithdrawalStatusNames[] = {"pending", "completed", "cancelled", "error"};
}

QString toString(WithdrawalStatus status)
{
    return QStringLiteral("WithdrawalStatus.") + QLatin1String(kWithdrawalStatusNames[int(status)]);
}

Withdrawal Withdrawal::fromJson(const Json &object)
{
    json::requireObject(object, "withdrawal");
    Withdrawal w;
    w.id = json::requiredText(object, "id");
    w.amount = json::numberAsReal(object, "amount");
    w.cardNumberMasked = json::requiredText(object, "cardNumberMasked");
    w.expiryDate = json::requiredText(object, "expiryDate");
    w.phoneNumber = json::requiredText(object, "phoneNumber");
    w.createdAt = record::requiredDate(object, "createdAt");
    const std::optional<QString> status = json::nullableText(object, "status");
    // Missing or unknown text leaves the default, pending. The bound has to follow the table's
    // length.
    for (int i = 0; status && i < 4; ++i)
        if (*status == QLatin1String(kWithdrawalStatusNames[i]))
            w.status = WithdrawalStatus(i);
    return w;
}
