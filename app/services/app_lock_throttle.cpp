/*
 * Counts wrong app-lock codes and works out how long entry pauses. countFailure writes the count
 * and the pause's end, secondsLeft measures that end against clock, and clearFailures drops both.
 * Nothing here refuses a code: callers ask secondsLeft first.
 */
#include "services/app_lock_throttle.h"

#include "services/preferences.h"

#include <algorithm>

namespace app_lock {

namespace {

const QString kFailuresKey = QStringLiteral("app_pin_failures");
const QString kPausedUntilKey = QStringLiteral("app_pin_paused_until");

// A missing, unreadable or negative entry counts as 0.
qint64 number(const Preferences &preferences, const QString &key)
{
    bool ok = false;
    const qint64 value = preferences.getString(key).value_or(QString()).toLongLong(&ok);
    return ok && value > 0 ? value : 0;
}

} // namespace

int failures(const Preferences &preferences)
{
    return static_cast<int>(std::min<qint64>(number(preferences, kFailuresKey), 1000));
}

qint64 pausedUntil(const Preferences &preferences)
{
    return number(preferences, kPausedUntilKey);
}

int secondsLeft(const Preferences &preferences)
{
    const qint64 until = pausedUntil(preferences);
    const qint64 now = clock();
    if (until <= now)
        return 0;
    // A pause far beyond the longest (a clock set back) is held to the longest.
    const qint64 left = std::min(until - now, kLongestPauseMs);
    // Rounds up, so 1 ms left still shows as 1 second and 1001 ms as 2.
    return static_cast<int>((left + 999) / 1000);
}

void countFailure(Preferences &preferences)
{
    const int count = failures(preferences) + 1;
    preferences.setString(kFailuresKey, QString::number(count));
    if (count < kFreeTries)
        return;
    // The fifth failure gives 0 doublings and 30 s, the sixth 60 s, the twelfth 3840 s, held to
    // 3600. The cap of 20 keeps the shift within 64 bits.
    const int doublings = std::min(count - kFreeTries, 20);
    const qint64 pause = std::min(kFirstPauseMs << doublings, kLongestPauseMs);
    preferences.setString(kPausedUntilKey, QString::number(clock() + pause));
    preferences.sync();
}

void clearFailures(Preferences &preferences)
{
    preferences.remove(kFailuresKey);
    preferences.remove(kPausedUntilKey);
}

} // namespace app_lock
