#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Push registration. This build has no push messaging client, so `init` ends at once and no
// device token ever arrives; sign-out and the root still talk to it as to the real one.
class PushService {
public:
    static PushService &instance();

    // Sends a device token to the backend; set by the root.
    std::function<QCoro::Task<>(QString)> onToken;
    std::optional<QString> lastToken;

    QCoro::Task<> init();
    QCoro::Task<> registerToken();
};
