#pragma once

#include "services/json.h"

#include <QString>

#include <optional>

// The reply that starts a Telegram confirmation of a new teacher's phone.
struct TelegramRegisterStart {
    // The code of this exchange; none when the reply has none.
    std::optional<QString> code;
    std::optional<QString> deepLink;
    // True when the reply does not say.
    bool botEnabled = true;

    // Throws TypeError when the reply is not an object or a value has another JSON kind.
    static TelegramRegisterStart fromJson(const json::Json &reply);
};

// One answer of the confirmation's status. Only the boolean true counts: a text "true" is not
// the backend saying yes.
struct TelegramRegisterStatus {
    bool otpSent = false;
    bool expired = false;

    static TelegramRegisterStatus fromJson(const json::Json &reply);
};
