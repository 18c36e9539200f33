#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// A homework assignment: one content given to pupils of a journal group with a deadline.
struct Vazifa {
    QString id;
    QString guruhId;
    QString contentType; // "kurs", "dars", "test", "jonli", "masala", "maqola", "reklama", "kitob"
    QString contentId;
    QString contentName;
    DateTime deadline;
    QStringList studentIds;
    qint64 studentCount = 0;
    std::optional<QString> izoh;
    DateTime createdAt;
    QString subject;

    // Strict: a missing or mistyped required key throws TypeError, a bad date FormatError.
    static Vazifa fromJson(const json::Json &object);
    json::Json toJson() const;
    Vazifa withId(const QString &newId) const;

    static QString newId(); // "v_"

    QString contentTypeLabel() const;
    QString contentTypeEmoji() const;

    bool operator==(const Vazifa &) const = default;
};
