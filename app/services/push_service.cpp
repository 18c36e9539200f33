#include "services/push_service.h"

PushService &PushService::instance()
{
    static PushService service;
    return service;
}

QCoro::Task<> PushService::init()
{
    co_return;
}

QCoro::Task<> PushService::registerToken()
{
    if (lastToken && onToken) {
        try {
            co_await onToken(*lastToken);
        } catch (const std::exception &) {
            // A failed registration is retried at the next start.
        }
    }
}
