/*
 * Builds JSON rows as the backend would send them and reads back what the client sent, for tests
 * of the stores. A test wraps one of the data builders in row(), serves the result from the fake
 * backend, then looks through the recorded requests by method and route. The JSON type keeps keys
 * in insertion order, so tests can check the order of the keys as well as their values.
 */
#pragma once

#include "support/app_fixture.h"

#include <QSignalSpy>

#include <nlohmann/json.hpp>

namespace stores_test {

using Json = nlohmann::ordered_json;

// The id and type stand outside, the fields of the kind inside data. With no data given, the row
// still has an empty object there, not null.
inline Json row(const char *id, const char *type, Json data = Json::object())
{
    Json r = Json::object();
    r["id"] = id;
    r["type"] = type;
    r["data"] = std::move(data);
    return r;
}

// The data of a standalone test that its strict reader accepts.
inline Json testData(const char *title, const char *subtype = nullptr)
{
    Json d = Json::object();
    // Stays "x" whatever id the row has: row("t1", "test", testData("T")) carries "t1" outside and
    // "x" inside.
    d["id"] = "x";
    d["title"] = title;
    d["status"] = "draft";
    d["price"] = 0;
    d["isFree"] = true;
    d["questionCount"] = 0;
    d["createdAt"] = "2024-05-01T10:00:00.000Z";
    // A null subtype leaves the key out altogether instead of writing a JSON null.
    if (subtype)
        d["subtype"] = subtype;
    return d;
}

inline Json toplamData(const char *name)
{
    Json d = Json::object();
    d["id"] = "x";
    d["name"] = name;
    d["emoji"] = "📘";
    d["description"] = "";
    d["coverImage"] = "";
    d["status"] = "draft";
    d["topicCount"] = 0;
    d["createdAt"] = "2024-05-01T10:00:00.000Z";
    d["topics"] = Json::array();
    // Such a row has the same type as a standalone test, so this key must stay for the two to be
    // told apart.
    d["subtype"] = "toplam";
    return d;
}

inline Json jonliData(const char *title)
{
    Json d = Json::object();
    d["title"] = title;
    // The times are in order: created at 09:00, starts at 10:00, ends at 11:00.
    d["startAt"] = "2024-05-01T10:00:00.000Z";
    d["endAt"] = "2024-05-01T11:00:00.000Z";
    d["createdAt"] = "2024-05-01T09:00:00.000Z";
    return d;
}

inline Json courseData(const char *name)
{
    Json d = Json::object();
    d["id"] = "x";
    d["name"] = name;
    d["imageEmoji"] = "📚";
    d["description"] = "";
    d["hashtags"] = Json::array();
    d["price"] = 0;
    d["isFree"] = true;
    d["duration"] = "1 oy";
    d["status"] = "draft";
    d["isSpecial"] = false;
    d["sections"] = Json::array();
    d["createdAt"] = "2024-05-01T10:00:00.000Z";
    return d;
}

inline int countOf(const FakeBackend &backend, const QString &method, const QString &route)
{
    int n = 0;
    // The route must match in full, so "/contents" doesn't count "/contents/my"; lastOf() matches
    // by prefix instead.
    for (const FakeBackend::Request &request : backend.requests())
        n += request.method == method && request.route == route;
    return n;
}

inline std::optional<FakeBackend::Request> lastOf(const FakeBackend &backend, const QString &method,
                                                  const QString &routePrefix)
{
    // Each match overwrites the one before, so the latest request wins; with no match the result
    // stays empty, and callers must check it before use.
    std::optional<FakeBackend::Request> found;
    for (const FakeBackend::Request &request : backend.requests()) {
        if (request.method == method && request.route.startsWith(routePrefix))
            found = request;
    }
    return found;
}

// The keys of a JSON object, in order.
inline QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace stores_test

// QCOMPARE cannot take JSON values (their conversions confuse its overloads).
#define COMPARE_JSON(actual, expected)                                                                       \
    do {                                                                                                     \
        const nlohmann::ordered_json actualJson_ = (actual);                                                 \
        const nlohmann::ordered_json expectedJson_ = (expected);                                             \
        QVERIFY2(actualJson_ == expectedJson_,                                                               \
                 qPrintable(QStringLiteral("%1 != %2")                                                       \
                                .arg(QString::fromStdString(actualJson_.dump()),                             \
                                     QString::fromStdString(expectedJson_.dump()))));                        \
    } while (false)
