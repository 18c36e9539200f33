#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

// One payment receipt of a journal pupil. Every value is read in its text form, so numbers and
// texts both work; dates that are missing or unreadable are the moment of reading.
struct JournalPayment {
    std::optional<QString> id;
    QString studentName;
    QString teacherFullName;
    std::optional<QString> subjectName;
    std::optional<QString> groupName;
    std::optional<double> amount;
    DateTime paidDate;
    DateTime validFrom;
    DateTime validUntil;
    std::optional<QString> note;
    std::optional<QString> status;

    static JournalPayment fromJson(const json::Json &object);
    // A reply that is not a list, or holds an entry that is not an object, throws.
    static QList<JournalPayment> listFromJson(const json::Json &list);

    bool isExpired() const { return DateTime::now().isAfter(validUntil); }
};
