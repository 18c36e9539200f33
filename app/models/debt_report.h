#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One pupil of a group's debt report: until when the latest receipt is valid, if there is one.
struct DebtReportRow {
    QString guruhStudentId;
    QString studentName;
    // The text as the server sent it; none when the pupil has no receipt.
    std::optional<QString> latestValidUntil;
    // That text read as a date and time; none when it cannot be read.
    std::optional<DateTime> validUntil;

    static DebtReportRow fromJson(const json::Json &object);

    bool hasReceipt() const { return latestValidUntil.has_value(); }
    // A receipt that cannot be read is no proof of a debt: only a missing receipt, or one that
    // ended before `today` (local midnight), makes a debtor.
    bool isDebtor(const DateTime &today) const;
    bool isUnreadable() const { return latestValidUntil && !validUntil; }
};

// The rows in the server's order, split the way the report and the warnings use them.
struct DebtReport {
    QList<DebtReportRow> rows;

    // Every entry must be an object; a list that holds anything else is refused.
    static DebtReport fromJson(const json::Json &list);

    // The rows with a receipt, latest text first (plain text order, descending); stable.
    QList<DebtReportRow> datedRows() const;
    // The rows without a receipt, in the server's order.
    QList<DebtReportRow> neverPaidRows() const;
    // The debtors in the server's order.
    QList<DebtReportRow> debtors(const DateTime &today) const;
};

// Midnight at the start of the current local day.
DateTime localMidnightToday();

// What the backend says it sent for a debtor warning. A count that is missing, negative or not
// a number that fits reads 0.
struct WarnDebtorsResult {
    qint64 parentSent = 0;
    qint64 groupSent = 0;

    static WarnDebtorsResult fromJson(const json::Json &object);
};
