#pragma once

#include "models/date_time.h"
#include "models/subscriber.h"
#include "services/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One journal group: its pupils and their attendance by day. Stored whole as the "data" of a
// "journal_class" contents row.
struct Guruh {
    using Attendance = QMap<QString, QMap<QString, QString>>; // date → pupil id → mark

    QString id;
    QString name;
    DateTime createdAt;
    QList<Subscriber> students;
    QString subject;
    std::optional<QString> color; // "#RRGGBB"; none is the default accent
    QStringList attendanceDates;  // "YYYY-MM-DD", ascending
    Attendance attendance;

    // Throws TypeError when the object cannot be read.
    static Guruh fromJson(const json::Json &object);
    json::Json toJson() const;

    // An omitted argument keeps the field; for `color` an explicit none clears it.
    struct Changes {
        std::optional<QString> name;
        std::optional<QList<Subscriber>> students;
        std::optional<std::optional<QString>> color;
        std::optional<QStringList> attendanceDates;
        std::optional<Attendance> attendance;
    };
    Guruh copyWith(const Changes &changes) const;

    bool hasStudent(const QString &studentId) const;

    bool operator==(const Guruh &) const = default;
};
