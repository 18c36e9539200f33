#include "services/push_provider.h"

#include <stdexcept>

namespace {

[[noreturn]] void unavailable()
{
    throw std::runtime_error("push messaging is not available on this platform");
}

} // namespace

QCoro::Task<> UnavailablePushProvider::initialize()
{
    unavailable();
    co_return;
}

QCoro::Task<> UnavailablePushProvider::setBackgroundHandler(std::function<QCoro::Task<>(PushMessage)>)
{
    unavailable();
    co_return;
}

QCoro::Task<> UnavailablePushProvider::requestPermission()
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

QCoro::Task<std::optional<PushMessage>> UnavailablePushProvider::initialMessage()
{
    unavailable();
    co_return std::nullopt;
}

void UnavailablePushProvider::onTokenRefresh(std::function<void(const QString &)>)
{
    unavailable();
}

QCoro::Task<std::optional<QString>> UnavailablePushProvider::getToken()
{
    co_return std::nullopt;
}
