#pragma once

#include "services/errors.h"
#include "services/json.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

namespace model_test {

inline json::Json j(const char *text)
{
    return json::parse(QByteArray(text));
}

inline QString dumped(const json::Json &value)
{
    return json::dump(value);
}

// Local time of these tests: five hours ahead of UTC all year.
inline void useTimeZone(const char *zone = "Asia/Tashkent")
{
    qputenv("TZ", zone);
    tzset();
}

// Runs a reader and tells which failure it raised: "", "type" or "format".
template <typename Read> QString failureOf(Read read)
{
    try {
        read();
    } catch (const TypeError &) {
        return QStringLiteral("type");
    } catch (const FormatError &) {
        return QStringLiteral("format");
    }
    return {};
}

// The keys of an object in order, for checks of what is written.
inline QStringList keysOf(const json::Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace model_test
