#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

// A pupil who saw a story: the name when the backend gave one, the moment when it reads as one.
struct StoryViewer {
    std::optional<QString> name;
    std::optional<DateTime> viewedAt;

    // The rows of the viewers reply; anything but an object reads as a record with neither.
    static QList<StoryViewer> listFromJson(const json::Json &rows);
    bool operator==(const StoryViewer &) const = default;
};
