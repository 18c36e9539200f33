/*
 * Builds the hosts from an INI file, starting from the struct's defaults and replacing a host only
 * when its trimmed setting is not empty.
 */
#include "services/media_hosts.h"

#include "services/app_config.h"

#include <QSettings>

MediaHosts MediaHosts::load(const QString &settingsFile)
{
    MediaHosts hosts;
    const QSettings settings(settingsFile, QSettings::IniFormat);
    const QString shortHost = settings.value(QStringLiteral("youtube_short_host")).toString().trimmed();
    const QString thumbnailHost =
        settings.value(QStringLiteral("youtube_thumbnail_host")).toString().trimmed();
    if (!shortHost.isEmpty())
        hosts.youtubeShortHost = shortHost;
    if (!thumbnailHost.isEmpty())
        hosts.youtubeThumbnailHost = thumbnailHost;
    return hosts;
}

const MediaHosts &MediaHosts::current()
{
    // Loaded on the first call and kept, so later edits need a restart.
    static const MediaHosts hosts = load(BackendConfig::settingsFilePath());
    return hosts;
}
