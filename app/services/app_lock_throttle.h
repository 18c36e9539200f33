#pragma once

#include <QDateTime>

#include <functional>

class Preferences;

// Wrong codes at the app lock: from the fifth in a row, each one starts a pause that doubles,
// during which no code is taken. The count and the pause's end rest beside the code, so a restart
// does not reset them; the right code clears both.
namespace app_lock {

inline constexpr int kFreeTries = 5;
inline constexpr qint64 kFirstPauseMs = 30 * 1000;
inline constexpr qint64 kLongestPauseMs = 60 * 60 * 1000;

// Milliseconds since the epoch; tests step it.
inline std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };

int failures(const Preferences &preferences);
// The pause's end, or 0 when none was started.
qint64 pausedUntil(const Preferences &preferences);
// Whole seconds left of the pause now, rounded up; 0 when codes are taken.
int secondsLeft(const Preferences &preferences);
// Counts one wrong code and starts the pause it earns.
void countFailure(Preferences &preferences);
void clearFailures(Preferences &preferences);

} // namespace app_lock
