/*
 * Runs ticks on timers owned by the given object and hands out the clock in use; an installed
 * clock is only pointed to, so it must outlive its use.
 */
#include "screens/home/home_clock.h"

#include <QTimer>

namespace {
HomeClock *g_installed = nullptr;
} // namespace

void HomeClock::every(QObject *owner, int milliseconds, std::function<void()> tick)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(milliseconds);
    QObject::connect(timer, &QTimer::timeout, owner, std::move(tick));
    timer->start();
}

HomeClock &HomeClock::current()
{
    static HomeClock system;
    return g_installed ? *g_installed : system;
}

void HomeClock::install(HomeClock *clock)
{
    g_installed = clock;
}
