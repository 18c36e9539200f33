#pragma once

#include "models/date_time.h"

#include <QObject>

#include <functional>

// The time the home badges read and the repeating ticks they run on. The process has one on the
// system clock; a test puts in its own, moves the time and fires the ticks by hand.
class HomeClock {
public:
    virtual ~HomeClock() = default;

    virtual DateTime now() const { return DateTime::now(); }
    // Runs `tick` every `milliseconds` for as long as `owner` lives.
    virtual void every(QObject *owner, int milliseconds, std::function<void()> tick);

    static HomeClock &current();
    // Null puts the system clock back.
    static void install(HomeClock *clock);
};
