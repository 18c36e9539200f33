#pragma once

#include "services/json.h"

#include <QList>
#include <QString>

// A pupil who watched a content's videos, and how much of them, as the backend reports it.
struct VideoWatcher {
    // Percentages are kept as given, within this range.
    static constexpr qint64 kPercentLimit = 1'000'000;

    QString studentName;
    // Cut toward zero, not limited to 0..100; a missing or unreadable value is 0.
    qint64 watchedPercent = 0;

    static VideoWatcher fromJson(const json::Json &object);
    // The rows of a reply in the order received; a reply that is not a list of objects throws.
    static QList<VideoWatcher> listFromJson(const json::Json &reply);
};
