#pragma once

#include "services/errors.h"

#include "async/task.h"
#include <QString>
#include <QVariant>

#include "tovrel_engine.h"

// Calls into the native plug-ins over the engine's named channels.
class PlatformChannelError : public AppError {
public:
    using AppError::AppError;
    QString text() const override { return QStringLiteral("PlatformException: ") + message(); }
};

namespace platform {

void setEngine(TovrelEngineRef engine);
TovrelEngineRef engine();

// Arguments and result travel as JSON; a handler's error throws PlatformChannelError.
Task<QVariant> invoke(QString channel, QString method, QVariant arguments = {});

// The schemes a link from the backend may have; every screen opens links through this one list.
const QStringList &linkSchemes();

// Opens a link in an external application when its scheme is in `linkSchemes()`. Answers whether
// the system could open it; a link of another scheme, or one that does not parse, opens nothing
// and answers false. An error of the launcher itself throws PlatformChannelError, which callers
// tell apart from a plain refusal.
Task<bool> launchUrl(QString url);

// Hands a text and its subject to the system's share sheet; where there is none, the desktop
// plug-in puts the text on the clipboard. An error of the channel throws PlatformChannelError.
Task<> share(QString text, QString subject);

// An SMS address the app composes from a stored number: "sms" or "smsto" and the number with its
// leading "+" and digits only. Any other scheme, or a number without digits, opens nothing and
// answers false; launcher errors throw as for launchUrl.
Task<bool> launchSms(QString scheme, QString number);
// The number as an SMS address holds it: a leading "+" (after blanks) and the digits, nothing else.
QString smsNumber(const QString &number);

} // namespace platform
