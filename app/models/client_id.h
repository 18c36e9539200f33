#pragma once

#include "models/date_time.h"

#include <QString>

// Ids that the client makes until the server's id replaces them: a prefix and the epoch
// milliseconds.
inline QString clientMadeId(const char *prefix, const DateTime &at = DateTime::now())
{
    return QLatin1String(prefix) + QString::number(at.millisecondsSinceEpoch());
}
