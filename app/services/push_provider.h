#pragma once

#include "async/task.h"
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// A push message as the messaging client delivers it.
struct PushMessage {
    struct Notification {
        QString title;
        QString body;
    };
    std::optional<Notification> notification;
    QVariantMap data;
};

// The push-messaging client, one call per step of the push start. A step that cannot be done
// throws; the push service then stops there.
class PushProvider {
public:
    using MessageHandler = std::function<void(const PushMessage &)>;

    virtual ~PushProvider() = default;

    virtual Task<> initialize() = 0;
    // For messages received while the application is in the background.
    virtual Task<> setBackgroundHandler(std::function<Task<>(PushMessage)> handler) = 0;
    virtual Task<> requestPermission() = 0;
    virtual void onForegroundMessage(MessageHandler handler) = 0;
    // Messages whose notification the user opened while the application was in the background.
    virtual void onMessageOpenedApp(MessageHandler handler) = 0;
    // The message that launched the application, if any.
    virtual Task<std::optional<PushMessage>> initialMessage() = 0;
    virtual void onTokenRefresh(std::function<void(const QString &)> handler) = 0;
    // The device's current token; none when there is none yet.
    virtual Task<std::optional<QString>> getToken() = 0;
};

// The system's local notifications. The UI layer supplies the real one (the tray), so the core
// stays free of widgets.
class LocalNotifier {
public:
    using TapHandler = std::function<void(const std::optional<QString> &payload)>;

    virtual ~LocalNotifier() = default;

    // Throws when the system offers no notifications.
    virtual Task<> initialize(TapHandler onTap) = 0;
    virtual void show(int id, const QString &title, const QString &body, const QString &payload) = 0;
};

// This build has no push-messaging client: the first step reports it, so the application runs
// without push.
class UnavailablePushProvider : public PushProvider {
public:
    Task<> initialize() override;
    Task<> setBackgroundHandler(std::function<Task<>(PushMessage)> handler) override;
    Task<> requestPermission() override;
    void onForegroundMessage(MessageHandler handler) override;
    void onMessageOpenedApp(MessageHandler handler) override;
    Task<std::optional<PushMessage>> initialMessage() override;
    void onTokenRefresh(std::function<void(const QString &)> handler) override;
    Task<std::optional<QString>> getToken() override;
};
