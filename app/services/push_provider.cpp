/*
 * Answers for push messaging where there is none: the setup steps throw one shared error, while
 * asking for a token yields none.
 */
#include "services/push_provider.h"

#include <stdexcept>

namespace {

[[noreturn]] void unavailable()
{
    throw std::runtime_error("push messaging is not available on this platform");
}

} // namespace

Task<> UnavailablePushProvider::initialize()
{
    unavailable();
    // Never reached, but it makes the body a coroutine, so the throw goes through the task's
    // promise.
    co_return;
}

Task<> UnavailablePushProvider::setBackgroundHandler(std::function<Task<>(PushMessage)>)
{
    unavailable();
    co_return;
}

Task<> UnavailablePushProvider::requestPermission()
{
    unavailable();
    co_return;
}

void UnavailablePushProvider::onForegroundMessage(MessageHandler)
{
    unavailable();
}

void UnavailablePushProvider::onMessageOpenedApp(MessageHandler)
{
    unavailable();
}

Task<std::optional<PushMessage>> UnavailablePushProvider::initialMessage()
{
    unavailable();
    co_return std::nullopt;
}

void UnavailablePushProvider::onTokenRefresh(std::function<void(const QString &)>)
{
    unavailable();
}

Task<std::optional<QString>> UnavailablePushProvider::getToken()
{
    // `registerToken` counts this as a failed attempt and waits before the next.
    co_return std::nullopt;
}
