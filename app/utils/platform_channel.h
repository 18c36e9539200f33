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

// Opens a link in an external application, only for the schemes the caller allows. Answers
// whether the system could open it.
Task<bool> launchUrl(QString url, QStringList allowedSchemes);

} // namespace platform
