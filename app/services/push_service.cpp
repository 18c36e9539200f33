#include "services/push_service.h"

#include "async/awaiters.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <stdexcept>

void PushTapData::setValue(QVariantMap data)
{
    m_value = std::move(data);
    emit changed();
}

void PushTapData::reset()
{
    if (!m_value)
        return;
    m_value.reset();
    emit changed();
}

namespace {

Task<> realSleep(std::chrono::milliseconds span)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(span);
    co_await async::timeout(timer);
}

// Nothing to do in the background: the notification itself is shown by the system.
Task<> backgroundHandler(PushMessage)
{
    co_return;
}

} // namespace

PushService::PushService(std::unique_ptr<PushProvider> provider, Sleep sleep)
    : m_provider(std::move(provider)), m_sleep(sleep ? std::move(sleep) : Sleep(realSleep))
{
}

PushService::~PushService() = default;

PushService &PushService::instance()
{
    static PushService service(std::make_unique<UnavailablePushProvider>());
    return service;
}

void PushService::setLocalNotifier(std::unique_ptr<LocalNotifier> notifier)
{
    m_notifier = std::move(notifier);
}

Task<> PushService::init()
{
    // Set before the first step, so a failed start is never tried again.
    if (m_initialized)
        co_return;
    m_initialized = true;
    try {
        co_await runSteps();
    } catch (...) {
        // Without push the application runs on as it is.
    }
}

Task<> PushService::runSteps()
{
    co_await m_provider->initialize();
    co_await m_provider->setBackgroundHandler(backgroundHandler);
    if (!m_notifier)
        throw std::runtime_error("no local notifications");
    co_await m_notifier->initialize(
        [this](const std::optional<QString> &payload) { onNotificationTapped(payload); });
    co_await m_provider->requestPermission();
    m_provider->onForegroundMessage([this](const PushMessage &message) { showForeground(message); });
    m_provider->onMessageOpenedApp(
        [this](const PushMessage &message) { pushTapData.setValue(message.data); });
    if (std::optional<PushMessage> initial = co_await m_provider->initialMessage())
        pushTapData.setValue(initial->data);
    m_provider->onTokenRefresh([this](const QString &token) { onTokenRenewed(token); });
}

void PushService::showForeground(const PushMessage &message)
{
    if (!message.notification || !m_notifier)
        return;
    const PushMessage::Notification &part = *message.notification;
    const QString payload = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(message.data)).toJson(QJsonDocument::Compact));
    // The same title and body replace their own notification instead of piling up.
    const int id = int(qHash(part.title + QChar(0) + part.body) & 0x7fffffff);
    try {
        m_notifier->show(id, part.title, part.body, payload);
    } catch (...) {
        // A notification that cannot be shown is simply not shown.
    }
}

void PushService::onNotificationTapped(const std::optional<QString> &payload)
{
    if (!payload || payload->isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    pushTapData.setValue(document.object().toVariantMap());
}

void PushService::onTokenRenewed(const QString &token)
{
    lastToken = token;
    if (!onToken)
        return;
    [](std::function<Task<>(QString)> deliver, QString value) -> Task<> {
        try {
            co_await deliver(std::move(value));
        } catch (...) {
            // The next renewal or start registers it again.
        }
    }(onToken, token);
}

Task<> PushService::registerToken()
{
    for (int attempt = 1; attempt <= 5; ++attempt) {
        bool delivered = false;
        try {
            const std::optional<QString> token = co_await m_provider->getToken();
            if (token) {
                lastToken = *token;
                if (onToken) {
                    // A copy: the root may set another callback while this one runs.
                    const std::function<Task<>(QString)> deliver = onToken;
                    co_await deliver(*token);
                }
                delivered = true;
            }
        } catch (...) {
            // Counts as a failed attempt, like a missing token.
        }
        if (delivered)
            co_return;
        co_await m_sleep(std::chrono::seconds(3 * attempt));
    }
}
