#pragma once

#include "support/app_fixture.h"

#include <QTest>

#include <functional>
#include <vector>

namespace ops {

using Json = nlohmann::ordered_json;

// Results in one comparable text form.
inline QString render(const Json &value)
{
    return json::dump(value);
}
inline QString render(const std::optional<Json> &value)
{
    return value ? json::dump(*value) : QStringLiteral("none");
}
inline QString render(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString render(qint64 value)
{
    return QString::number(value);
}
inline QString render(const QString &value)
{
    return QStringLiteral("text:") + value;
}
inline QString render(const QStringList &value)
{
    return QStringLiteral("texts:") + value.join(QLatin1Char('|'));
}
inline QString render(const QByteArray &value)
{
    return QStringLiteral("bytes:") + QString::fromLatin1(value);
}

using Call = std::function<Task<QString>(ApiService &)>;

// One backend operation: how to call it, the request it must send, a reply and what the call
// makes of it.
struct OpCase {
    const char *name;
    Call call;
    const char *method;
    QString path;    // with the query, as the server receives it
    QByteArray body; // exact request body; empty for none
    int status;
    QByteArray reply;
    QString result; // rendered result, or the error text ("TypeError" matches any type error)
    QByteArray replyType = "application/json";
};

// The reply every JSON operation turns into ApiException with the server's message.
inline const QByteArray kRefusal = R"({"message":"rad etildi"})";
inline const QString kRefusalText = QStringLiteral("ApiException(400): rad etildi");

inline QString routeOf(const QString &path)
{
    return path.section(QLatin1Char('?'), 0, 0);
}

inline QString outcome(Task<QString> &&task)
{
    try {
        return await(std::move(task));
    } catch (const AppError &error) {
        return error.text();
    }
}

inline bool matches(const QString &actual, const QString &expected)
{
    if (expected == QLatin1String("TypeError") || expected == QLatin1String("FormatException"))
        return actual.startsWith(expected + QStringLiteral(": "));
    return actual == expected;
}

inline void addRows(const std::vector<OpCase> &cases)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(cases.size()); ++i)
        QTest::newRow(cases[size_t(i)].name) << i;
}

// Sends the case's call to a fake backend that answers with the case's reply, then checks the
// request that arrived and the result.
inline void checkCase(const OpCase &c)
{
    ApiFixture f(QStringLiteral("tok"));
    f.backend.onText(QString::fromLatin1(c.method), routeOf(c.path), c.status, c.reply, c.replyType);
    const QString result = outcome(c.call(*f.api));
    QVERIFY2(matches(result, c.result), qPrintable(QStringLiteral("got %1, want %2").arg(result, c.result)));
    const auto requests = f.backend.requests();
    QCOMPARE(requests.size(), 1);
    const FakeBackend::Request &request = requests.first();
    QCOMPARE(request.method, QString::fromLatin1(c.method));
    QCOMPARE(request.path, c.path);
    QCOMPARE(request.header(QStringLiteral("Authorization")), QStringLiteral("Bearer tok"));
    QCOMPARE(QString::fromUtf8(request.body), QString::fromUtf8(c.body));
    QCOMPARE(request.header(QStringLiteral("Content-Type")),
             c.body.isEmpty() ? QStringLiteral("application/json")
                              : QStringLiteral("application/json; charset=utf-8"));
}

// The same request refused by the server reaches the caller as ApiException with its message.
inline void checkRefusal(const OpCase &c, const QString &expected = kRefusalText)
{
    ApiFixture f(QStringLiteral("tok"));
    f.backend.onText(QString::fromLatin1(c.method), routeOf(c.path), 400, kRefusal, "application/json");
    const QString result = outcome(c.call(*f.api));
    QCOMPARE(result, expected);
}

} // namespace ops

// A call whose result is rendered; the expression must not hold braced lists (build them first).
#define OP(expr) [](ApiService &api) -> Task<QString> { co_return ops::render(co_await api.expr); }
#define OP_VOID(expr)                                                                                        \
    [](ApiService &api) -> Task<QString> {                                                                   \
        co_await api.expr;                                                                                   \
        co_return QStringLiteral("done");                                                                    \
    }
