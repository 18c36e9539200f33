#pragma once

#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

// A pupil who bought one of the teacher's contents, as the buyers list reports it.
struct ContentBuyer {
    // Each value's text form; none when the key is missing or null.
    std::optional<QString> studentName;
    std::optional<QString> studentDisplayId;
    std::optional<QString> soldAt;

    static ContentBuyer fromJson(const json::Json &object);
    // The rows of a reply in the order received; a row that is not an object throws.
    static QList<ContentBuyer> listFromJson(const json::Json &reply);
};
