#pragma once

#include "services/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct VideoChapter {
    QString time; // "mm:ss" as typed
    QString title;

    static VideoChapter fromJson(const json::Json &object);
    json::Json toJson() const;
    bool operator==(const VideoChapter &) const = default;
};

// Four free-preview ranges in whole seconds.
struct PreviewSegments {
    qint64 start1 = 0, end1 = 0, start2 = 0, end2 = 0, start3 = 0, end3 = 0, start4 = 0, end4 = 0;

    static PreviewSegments fromJson(const json::Json &object);
    json::Json toJson() const;
    bool operator==(const PreviewSegments &) const = default;
};

struct VideoLesson {
    QString id;
    QString youtubeUrl; // or the uploaded file's URL when isUploadedFile
    QString description;
    QString videoDescription;
    QStringList hashtags;
    QList<VideoChapter> chapters;
    std::optional<qint64> durationSeconds;
    std::optional<PreviewSegments> previewSegments;
    bool isUploadedFile = false;
    QString coverImage; // Base64 image bytes

    static VideoLesson fromJson(const json::Json &object);
    json::Json toJson() const;

    QString videoId() const;
    QString thumbnailUrl() const;

    static QString newId();         // a lesson's video, "v_"
    static QString newSolutionId(); // a problem's video solution, "vid_"

    bool operator==(const VideoLesson &) const = default;
};

// The YouTube id of a link, given the short-link host.
QString youtubeVideoId(const QString &link, const QString &shortHost);
