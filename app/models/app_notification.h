#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QString>

#include <optional>

// One notification of the teacher; `cat` is "sotuvlar", "oquvchilar", "vazifalar",
// "reytinglar" or "tizim".
struct AppNotification {
    QString id;
    QString cat = QStringLiteral("tizim");
    QString emoji = QStringLiteral("🔔");
    QString title;
    QString subtitle;
    DateTime createdAt;
    bool isRead = false;
    std::optional<QString> amount;
    std::optional<QString> withdrawStatus;
    std::optional<QString> withdrawReason;

    static AppNotification fromJson(const json::Json &object);

    bool operator==(const AppNotification &) const = default;
};
