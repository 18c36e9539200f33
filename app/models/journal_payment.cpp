/*
 * Turns a payments reply into receipts, reading values through their text form so that differing
 * kinds of JSON value are accepted. Two helpers settle what unusable input becomes: a date falls
 * back to the present moment, an amount to no value.
 */
#include "models/journal_payment.h"

#include "models/record_json.h"

#include <cmath>

namespace {

// Both a missing text and one that does not parse fall through to the last line. For validUntil
// this means that a receipt without a usable end date counts as expired as soon as the clock moves
// on.
DateTime dateOf(const json::Json &object, const char *key)
{
    if (const std::optional<QString> text = json::nullableTextForm(object, key))
        if (const std::optional<DateTime> date = DateTime::parse(text->trimmed()))
            return *date;
    return DateTime::now();
}

// Gives no value instead of 0, so that an unknown amount cannot be mistaken for a payment of zero.
std::optional<double> amountOf(const json::Json &object)
{
    const std::optional<QString> text = json::nullableTextForm(object, "amount");
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

JournalPayment JournalPayment::fromJson(const json::Json &object)
{
    record::requireRecord(object, "payment");
    JournalPayment payment;
    payment.id = json::nullableTextForm(object, "id");
    payment.studentName = json::nullableTextForm(object, "studentName").value_or(QString());
    payment.teacherFullName = json::nullableTextForm(object, "teacherFullName").value_or(QString());
    payment.subjectName = json::nullableTextForm(object, "subjectName");
    payment.groupName = json::nullableTextForm(object, "groupName");
    payment.amount = amountOf(object);
    payment.paidDate = dateOf(object, "paidDate");
    payment.validFrom = dateOf(object, "validFrom");
    payment.validUntil = dateOf(object, "validUntil");
    payment.note = json::nullableTextForm(object, "note");
    payment.status = json::nullableTextForm(object, "status");
    return payment;
}

QList<JournalPayment> JournalPayment::listFromJson(const json::Json &list)
{
    json::requireList(list, "payments");
    QList<JournalPayment> payments;
    for (const json::Json &entry : list)
        payments.append(fromJson(entry));
    return payments;
}
