#pragma once

#include "async/task.h"
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class ApiService;
class QWidget;

// Longer than any video a lesson holds; a larger reply is read as this.
inline constexpr qint64 kMaxVideoSeconds = 30LL * 24 * 3600;

// The length the backend gave for a link: "durationSeconds" made whole within 0..kMaxVideoSeconds;
// 0 when it is missing, not a number or not finite.
int youtubeDuration(const nlohmann::ordered_json &reply);

// Asks the backend whether `link` names a playable YouTube video, under a progress overlay. Gives
// the video's length in seconds (0 when the backend names none), or nothing after showing the
// backend's complaint; nothing at once when the calling screen has gone. Never throws.
Task<std::optional<int>> validateYoutubeBeforeSave(ApiService &api, QWidget *context, QString link);
