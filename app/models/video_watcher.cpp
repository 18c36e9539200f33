/*
 * Turns a reply's list of watchers into values, one fromJson call per row; a row that throws ends
 * the whole read, so no partial list is returned.
 */
#include "models/video_watcher.h"

#include "models/record_json.h"

VideoWatcher VideoWatcher::fromJson(const json::Json &object)
{
    record::requireRecord(object, "watcher");
    VideoWatcher watcher;
    watcher.studentName = json::textFormOf(object, "studentName", QStringLiteral("Noma'lum"));
    // The lower bound is negative too, so -5 stays -5.
    watcher.watchedPercent =
        json::clampedWhole(object, "watchedPercent", -kPercentLimit, kPercentLimit).value_or(0);
    return watcher;
}

QList<VideoWatcher> VideoWatcher::listFromJson(const json::Json &reply)
{
    QList<VideoWatcher> watchers;
    for (const json::Json &row : json::requireList(reply, "watchers"))
        watchers << fromJson(row);
    return watchers;
}
