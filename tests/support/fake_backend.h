#pragma once

#include <QByteArray>
#include <QList>
#include <QMultiMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

// An HTTP backend on 127.0.0.1 at a free port, serving per-test routes from its own threads and
// recording every request it receives.
class FakeBackend {
public:
    struct Part {
        QString name;
        QString fileName;
        QString contentType;
        QByteArray body;
    };

    struct Request {
        QString method;
        QString path;                        // with the query, as sent
        QString route;                       // without the query
        QMultiMap<QString, QString> headers; // names in lower case
        QByteArray body;
        QList<Part> parts; // multipart requests
        QString header(const QString &name) const { return headers.value(name.toLower()); }
        bool hasHeader(const QString &name) const { return headers.contains(name.toLower()); }
        nlohmann::ordered_json json() const;
        const Part *part(const QString &name) const;
    };

    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int delayMs = 0;
        // Further headers, e.g. the Location of a redirect.
        QList<std::pair<QByteArray, QByteArray>> headers = {};
        // Set by passOn(): the handler does not hold what was asked for.
        bool passed = false;
    };

    using Handler = std::function<Response(const Request &)>;

    explicit FakeBackend(int port = 0);
    ~FakeBackend();
    FakeBackend(const FakeBackend &) = delete;
    FakeBackend &operator=(const FakeBackend &) = delete;

    QString baseUrl() const;
    int port() const;

    // Routes match the method and the path without its query; a later route replaces an earlier one.
    void on(const QString &method, const QString &route, Handler handler);
    void onJson(const QString &method, const QString &route, int status, const nlohmann::ordered_json &body);
    void onText(const QString &method, const QString &route, int status, const QByteArray &body,
                const QByteArray &contentType = "text/plain");
    // Routes whose path starts with a prefix, for ids at the end. The prefix route added last is
    // asked first; one that answers passOn() hands the request to the one added before it.
    void onPrefix(const QString &method, const QString &prefix, Handler handler);
    // What a handler answers for a request it does not hold, so that several families of sample
    // data can serve ids under one prefix; a request nobody holds gets 404.
    static Response passOn();
    // "METHOD /route" of every exact route and "METHOD /prefix*" of every prefix route.
    QStringList routes() const;

    QList<Request> requests() const;
    int requestCount() const;
    void clearRequests();
    // Waits in the caller's event loop until `count` requests arrived.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

    static Response json(int status, const nlohmann::ordered_json &body);

    // Rewrites the body of every JSON reply of every backend in the process (none by default),
    // e.g. to make each name look like markup.
    using ReplyFilter = std::function<QByteArray(const QByteArray &body)>;
    static void setReplyFilter(ReplyFilter filter);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
