/*
 * Turns each sound call into a message on the audio channel and drops the returned task, so
 * callers see neither result nor error.
 */
#include "utils/sound_channel.h"

#include "utils/platform_channel.h"

#include <QVariantMap>

namespace sounds {

namespace {

// Parameters are taken by value so the coroutine's frame owns its copies.
Task<> send(QString method, QVariantMap arguments)
{
    try {
        co_await platform::invoke(kChannel, method, arguments);
    } catch (const std::exception &) {
        // Silence: a sound is never worth a message.
    }
}

} // namespace

void play(const QString &asset, double rate)
{
    (void)send(QStringLiteral("play"), {{QStringLiteral("asset"), asset}, {QStringLiteral("rate"), rate}});
}

void click()
{
    (void)send(QStringLiteral("click"), {});
}

void stop()
{
    (void)send(QStringLiteral("stop"), {});
}

} // namespace sounds
