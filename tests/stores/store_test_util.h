#pragma once

#include "support/app_fixture.h"
#include "support/settled.h"

#include <QSignalSpy>
#include <QTest>

namespace stores {

using Json = nlohmann::ordered_json;

inline Json J(const char *text)
{
    return Json::parse(text);
}

inline const QString kToken = QStringLiteral("tok");

// The requests of one method and route, in order.
inline QList<FakeBackend::Request> requestsTo(const FakeBackend &backend, const QString &method,
                                              const QString &route)
{
    QList<FakeBackend::Request> result;
    for (const FakeBackend::Request &request : backend.requests())
        if (request.method == method && request.route == route)
            result.append(request);
    return result;
}

// Lets requests that nothing awaits reach the backend and their replies come back.
inline bool settle(const ApiService &api)
{
    return networkIdle(api);
}

} // namespace stores

// JSON values compared with their text in the failure message.
#define JCOMPARE(actual, expected)                                                                           \
    do {                                                                                                     \
        const stores::Json a_ = (actual);                                                                    \
        const stores::Json e_ = (expected);                                                                  \
        QVERIFY2(a_ == e_, qPrintable(QString::fromStdString(a_.dump() + "  !=  " + e_.dump())));            \
    } while (false)
