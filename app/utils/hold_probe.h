// A watchdog for holds of the window: when TOVREL_HOLD_LOG names a file, a thread of its own asks
// the UI thread every 10 ms to answer, and every answer that comes more than 50 ms late is written
// to the file as one line: "hold start=<monotonic clock, ms> length=<ms> page=<class of the page on
// top>". On Linux the time a loaded machine kept the UI thread waiting for a core is not counted.
// Without the variable nothing is started.
#pragma once

#include <QString>

class QWidget;

namespace hold_probe {

inline constexpr int kPingMs = 10;
inline constexpr int kHoldMs = 50;

// Starts the probe when the variable names a file.
void startFromEnvironment(QWidget *view);
// Starts a probe writing to `path` for as long as `view` lives; the page on top is looked up
// under `view`.
void start(QWidget *view, const QString &path);
// How many pings the UI thread has answered since the last start (for tests).
int answeredPings();

} // namespace hold_probe
