/*
 * Reads the debt report into rows and selects them by whether a receipt exists and is still valid.
 * A row holds the receipt's end twice, as text for sorting and as a parsed time for the debt test.
 * datedRows and neverPaidRows split the rows between them, while debtors takes the rows without a
 * receipt together with the expired ones.
 */
#include "models/debt_report.h"

#include <algorithm>

DebtReportRow DebtReportRow::fromJson(const json::Json &object)
{
    json::requireObject(object, "debt-report row");
    DebtReportRow row;
    row.guruhStudentId = json::textFormOf(object, "guruhStudentId");
    row.studentName = json::textFormOf(object, "studentName");
    if (json::isPresent(object, "latestValidUntil")) {
        row.latestValidUntil = json::textFormOf(object, "latestValidUntil");
        // Only the parsed copy is trimmed. When parsing fails the text stays set, which is how an
        // unreadable receipt differs from a missing one.
        row.validUntil = DateTime::parse(row.latestValidUntil->trimmed());
    }
    return row;
}

bool DebtReportRow::isDebtor(const DateTime &today) const
{
    if (!latestValidUntil)
        return true;
    // The receipt's last day still counts: "2024-03-15" reads as local midnight, so the debt
    // starts on the 16th.
    return validUntil && validUntil->isBefore(today);
}

DebtReport DebtReport::fromJson(const json::Json &list)
{
    json::requireList(list, "debt-report");
    DebtReport report;
    for (const json::Json &entry : list)
        report.rows.append(DebtReportRow::fromJson(entry));
    return report;
}

QList<DebtReportRow> DebtReport::datedRows() const
{
    QList<DebtReportRow> dated;
    for (const DebtReportRow &row : rows)
        if (row.hasReceipt())
            dated.append(row);
    // Every row here has a text, so the dereferences hold. Text order is date order only while the
    // texts share one format.
    std::stable_sort(dated.begin(), dated.end(), [](const DebtReportRow &a, const DebtReportRow &b) {
        return QString::compare(*a.latestValidUntil, *b.latestValidUntil) > 0;
    });
    return dated;
}

QList<DebtReportRow> DebtReport::neverPaidRows() const
{
    QList<DebtReportRow> never;
    for (const DebtReportRow &row : rows)
        if (!row.hasReceipt())
            never.append(row);
    return never;
}

QList<DebtReportRow> DebtReport::debtors(const DateTime &today) const
{
    QList<DebtReportRow> found;
    for (const DebtReportRow &row : rows)
        if (row.isDebtor(today))
            found.append(row);
    return found;
}

DateTime localMidnightToday()
{
    // One clock reading supplies all three parts, so a midnight passing between the calls cannot
    // mix two days.
    const DateTime now = DateTime::now().toLocal();
    return DateTime::local(now.year(), now.month(), now.day());
}

namespace {

qint64 countOf(const json::Json &object, const char *key)
{
    if (!json::isPresent(object, key))
        return 0;
    const json::Json &value = *json::find(object, key);
    // Fractions and booleans read 0, while a whole number sent as text is accepted.
    if (!value.is_number_integer() && !value.is_string())
        return 0;
    // Read from the text form, so a count too large for 64 bits fails here instead of wrapping.
    bool ok = false;
    const qint64 count = json::textForm(value).trimmed().toLongLong(&ok);
    return ok && count > 0 ? count : 0;
}

} // namespace

WarnDebtorsResult WarnDebtorsResult::fromJson(const json::Json &object)
{
    if (!object.is_object())
        return {};
    return {countOf(object, "parentSent"), countOf(object, "groupSent")};
}
