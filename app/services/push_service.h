#pragma once

#include "services/push_provider.h"

#include "async/task.h"
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The data of the last tapped or opening push message; whoever handles it resets it.
class PushTapData : public QObject {
    Q_OBJECT
public:
    const std::optional<QVariantMap> &value() const { return m_value; }
    // Every map set is told to the listeners, also one equal to the last.
    void setValue(QVariantMap data);
    void reset();

signals:
    void changed();

private:
    std::optional<QVariantMap> m_value;
};

// Push registration and the local notifications of foreground messages. Nothing in here ever
// fails outwards: on a platform without push the application simply runs without it.
class PushService {
public:
    using Sleep = std::function<Task<>(std::chrono::milliseconds)>;

    // Tests make their own with a scripted provider; `sleep` replaces the real waits.
    explicit PushService(std::unique_ptr<PushProvider> provider, Sleep sleep = {});
    ~PushService();

    // The process-wide instance, made on first use with the platform's provider.
    static PushService &instance();

    // The local notifications; the UI layer sets the system tray's before `init` runs. Without
    // one, `init` stops at that step.
    void setLocalNotifier(std::unique_ptr<LocalNotifier> notifier);
    LocalNotifier *localNotifier() const { return m_notifier.get(); }

    // Sends a device token to the backend; set by the root.
    std::function<Task<>(QString)> onToken;
    std::optional<QString> lastToken;
    PushTapData pushTapData;

    // Once per process; ends at the first step that fails.
    Task<> init();
    // Up to five attempts, waiting 3 × n seconds after the n-th failed one.
    Task<> registerToken();

    bool isInitialized() const { return m_initialized; }

private:
    Task<> runSteps();
    void showForeground(const PushMessage &message);
    void onNotificationTapped(const std::optional<QString> &payload);
    void onTokenRenewed(const QString &token);

    std::unique_ptr<PushProvider> m_provider;
    std::unique_ptr<LocalNotifier> m_notifier;
    Sleep m_sleep;
    bool m_initialized = false;
};
