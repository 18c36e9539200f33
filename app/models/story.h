#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QString>

#include <optional>

// A story of the teacher, read from the whole content row.
struct Story {
    QString id;
    QString title;
    QString emoji;
    std::optional<QString> localPath; // a picture on this device; never written
    std::optional<QString> mediaType; // "image" or "video"
    std::optional<QString> imageBase64;
    std::optional<QString> videoUrl;
    std::optional<QString> coverUrl;
    DateTime createdAt;
    qint64 views = 0;
    QString subject;

    // `row` is a content row; its "data" is read when present, else the row itself.
    static Story fromJson(const json::Json &row, const std::optional<QString> &id = std::nullopt,
                          const std::optional<QString> &subjectKey = std::nullopt);
    json::Json toJson() const;
    Story copyWith(const QString &newId, const QString &newSubject) const;

    static QString newId(); // "s_"

    bool operator==(const Story &) const = default;
};
