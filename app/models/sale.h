#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

// One sale of a paid content, as the sales history lists it.
struct Sale {
    QString id;
    QString contentId;
    QString contentTitle;
    // "course", "lesson", "masala", "test", "live_test" or "book".
    QString contentType;
    double amount = 0;
    std::optional<DateTime> createdAt;
    QString buyerName;

    // Missing fields read as empty; a field of another kind throws TypeError.
    static Sale fromJson(const json::Json &object);
    // The "/sales" reply; throws TypeError for an element that is not an object.
    static QList<Sale> listFromJson(const json::Json &list);

    bool operator==(const Sale &) const = default;
};
