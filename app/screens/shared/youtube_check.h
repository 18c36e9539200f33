#pragma once

#include "async/task.h"
#include <QString>

#include <optional>

class ApiService;
class QWidget;

// Asks the backend whether `link` names a playable YouTube video, under a progress overlay. Gives
// the video's length in seconds (0 when the backend names none), or nothing after showing the
// backend's complaint; nothing at once when the calling screen has gone. Never throws.
Task<std::optional<int>> validateYoutubeBeforeSave(ApiService &api, QWidget *context, QString link);
