#pragma once

#include "async/task.h"

#include <QString>

#include <chrono>

// The backend's public app links, asked without a token by a client of its own.
namespace applinks {

// The connection's time-out; tests shorten it.
inline std::chrono::milliseconds timeout{6000};

// The trimmed text of `teacherDesktop` under GET baseUrl + "/public/app-links"; "" on any failure
// (no connection, time-out, a body that is no JSON object, a blank value). The reply's status is
// not looked at: a body with a link is used.
Task<QString> teacherDesktop(QString baseUrl);

} // namespace applinks
