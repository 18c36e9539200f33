#pragma once

#include "models/date_time.h"

#include <QString>

#include <algorithm>
#include <atomic>

// Ids that the client makes until the server's id replaces them: a prefix and the epoch
// milliseconds.
inline QString clientMadeId(const char *prefix, const DateTime &at)
{
    return QLatin1String(prefix) + QString::number(at.millisecondsSinceEpoch());
}

// The next millisecond stamp for a new id: never the same as one handed out before in this run,
// so two ids made in one millisecond (or across a clock step back) stay apart.
inline qint64 nextClientStamp(qint64 now)
{
    static std::atomic<qint64> last{0};
    qint64 previous = last.load();
    qint64 next = 0;
    do {
        next = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

inline QString clientMadeId(const char *prefix)
{
    return clientMadeId(
        prefix, DateTime::fromEpochMilliseconds(nextClientStamp(DateTime::now().millisecondsSinceEpoch())));
}
