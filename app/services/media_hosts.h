#pragma once

#include <QString>

// The video hosts that YouTube links are recognised by and thumbnails come from. Read once from
// settings.ini beside the preferences ("youtube_short_host", "youtube_thumbnail_host").
struct MediaHosts {
    QString youtubeShortHost = QStringLiteral("youtu.be");
    QString youtubeThumbnailHost = QStringLiteral("img.youtube.com");

    static const MediaHosts &current();
    static MediaHosts load(const QString &settingsFile);
};
