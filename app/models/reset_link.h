#pragma once

#include "services/json.h"

#include <QString>

// The reply of the Telegram password-reset request.
struct ResetLink {
    // Empty when the reply has none.
    QString deepLink;

    // Throws TypeError when the reply is not an object or "deepLink" is neither text nor null.
    static ResetLink fromJson(const json::Json &reply);
};
