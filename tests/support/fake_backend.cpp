/*
 * Answers HTTP requests with handlers the test registered and keeps a record of the requests. One
 * catch-all server callback turns the raw request into a Request, lets dispatch() record it and
 * choose the handler, then applies the process-wide reply filter and the delay before it writes
 * the reply. Handlers and the filter run on server threads with neither lock held, so they may
 * block or call back into the backend. Each instance's mutex guards its routes and record; a
 * separate one guards the filter, which all instances share.
 */
#include "fake_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <httplib.h>

#include <mutex>
#include <thread>

namespace {

std::mutex filterMutex;
// The caller holds filterMutex for as long as it uses the returned reference.
FakeBackend::ReplyFilter &replyFilter()
{
    static FakeBackend::ReplyFilter filter;
    return filter;
}

} // namespace

void FakeBackend::setReplyFilter(ReplyFilter filter)
{
    std::lock_guard lock(filterMutex);
    replyFilter() = std::move(filter);
}

struct FakeBackend::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards the three containers below, which the test's thread and the server's threads both
    // use; mutable so that const readers can lock it.
    mutable std::mutex mutex;
    QHash<QString, Handler> routes;
    QList<QPair<QString, Handler>> prefixes;
    QList<Request> received;

    // Asks the exact route first, then the matching prefix routes from the newest to the oldest,
    // until one answers without passOn().
    Response dispatch(const Request &request)
    {
        const QString key = request.method + QLatin1Char(' ') + request.route;
        QList<Handler> candidates;
        {
            std::lock_guard lock(mutex);
            // Recorded before a handler runs, so a request counts as received while its reply is
            // still held or delayed, and also when no route matches.
            received.append(request);
            // An unknown key gives an empty std::function, which tests as false.
            if (const Handler exact = routes.value(key))
                candidates.append(exact);
            for (auto it = prefixes.crbegin(); it != prefixes.crend(); ++it) {
                if (key.startsWith(it->first))
                    candidates.append(it->second);
            }
        }
        // Works on copies after the lock is released: a handler that waits at a gate does not stop
        // other requests from being recorded, and one that calls requests() does not deadlock.
        for (const Handler &handler : candidates) {
            Response response = handler(request);
            if (!response.passed)
                return response;
        }
        return json(404, {{"message", "no route for " + key.toStdString()}});
    }
};

nlohmann::ordered_json FakeBackend::Request::json() const
{
    // Malformed text does not throw; it gives a discarded value, which is_discarded() tells apart.
    return nlohmann::ordered_json::parse(body.toStdString(), nullptr, false);
}

const FakeBackend::Part *FakeBackend::Request::part(const QString &name) const
{
    // With duplicate names the first part wins. The pointer leads into this request's own list and
    // is valid only as long as that list is.
    for (const Part &p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

FakeBackend::Response FakeBackend::json(int status, const nlohmann::ordered_json &body)
{
    return Response{status, QByteArray::fromStdString(body.dump()), "application/json", 0};
}

FakeBackend::FakeBackend(int port) : m_impl(std::make_unique<Impl>())
{
    // Each kept-alive connection holds a worker for five seconds; the app's several network
    // managers open more connections than the default pool has on a small machine, and a request
    // queued behind them would stall a test for that long.
    m_impl->server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // The raw Impl pointer stays valid because the destructor joins the server's thread before
    // Impl is destroyed.
    auto handle = [impl = m_impl.get()](const httplib::Request &raw, httplib::Response &out) {
        Request request;
        request.method = QString::fromStdString(raw.method);
        request.route = QString::fromStdString(raw.path);
        request.path = QString::fromStdString(raw.target.empty() ? raw.path : raw.target);
        for (const auto &[name, value] : raw.headers)
            request.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
        request.body = QByteArray::fromStdString(raw.body);
        for (const auto &[name, file] : raw.files)
            request.parts.append(
                Part{QString::fromStdString(file.name), QString::fromStdString(file.filename),
                     QString::fromStdString(file.content_type), QByteArray::fromStdString(file.content)});
        Response response = impl->dispatch(request);
        // Compared by prefix, so a type with a charset after it is filtered too.
        if (response.contentType.startsWith("application/json")) {
            ReplyFilter filter;
            {
                std::lock_guard lock(filterMutex);
                filter = replyFilter();
            }
            if (filter)
                response.body = filter(response.body);
        }
        // Sleeps on this request's worker thread only; the request is already in the record.
        if (response.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(response.delayMs));
        out.status = response.status;
        out.set_content(response.body.toStdString(), response.contentType.toStdString());
        for (const auto &[name, value] : response.headers)
            out.set_header(name.toStdString(), value.toStdString());
    };
    for (const char *method : {"GET", "POST", "PATCH", "PUT", "DELETE"}) {
        // Matches any path, so the choice of route is left to dispatch() and tests can add routes
        // while the server runs.
        const std::string pattern = ".*";
        if (qstrcmp(method, "GET") == 0)
            m_impl->server.Get(pattern, handle);
        else if (qstrcmp(method, "POST") == 0)
            m_impl->server.Post(pattern, handle);
        else if (qstrcmp(method, "PATCH") == 0)
            m_impl->server.Patch(pattern, handle);
        else if (qstrcmp(method, "PUT") == 0)
            m_impl->server.Put(pattern, handle);
        else
            m_impl->server.Delete(pattern, handle);
    }
    // Both branches end in a port or a negative number: a requested port that is taken gives -1,
    // and port 0 lets the system choose a free one.
    m_impl->port = port > 0 ? (m_impl->server.bind_to_port("127.0.0.1", port) ? port : -1)
                            : m_impl->server.bind_to_any_port("127.0.0.1");
    if (m_impl->port <= 0)
        qFatal("fake backend: cannot listen on 127.0.0.1");
    // listen_after_bind() blocks until stop(), hence the thread of its own.
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->server.listen_after_bind(); });
    // A test may connect as soon as the constructor returns, and a destructor that follows at once
    // finds a running server to stop.
    while (!m_impl->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeBackend::~FakeBackend()
{
    // Stopping ends the listening call, so the join can finish; a handler still waiting holds the
    // join up until it returns.
    m_impl->server.stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

QString FakeBackend::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_impl->port);
}

int FakeBackend::port() const
{
    return m_impl->port;
}

void FakeBackend::on(const QString &method, const QString &route, Handler handler)
{
    std::lock_guard lock(m_impl->mutex);
    // A request already dispatched keeps its copy of the handler that is replaced here.
    m_impl->routes.insert(method + QLatin1Char(' ') + route, std::move(handler));
}

void FakeBackend::onJson(const QString &method, const QString &route, int status,
                         const nlohmann::ordered_json &body)
{
    const Response response = json(status, body);
    on(method, route, [response](const Request &) { return response; });
}

void FakeBackend::onText(const QString &method, const QString &route, int status, const QByteArray &body,
                         const QByteArray &contentType)
{
    const Response response{status, body, contentType, 0};
    on(method, route, [response](const Request &) { return response; });
}

void FakeBackend::onPrefix(const QString &method, const QString &prefix, Handler handler)
{
    std::lock_guard lock(m_impl->mutex);
    // The same prefix may be added repeatedly; the entries are all kept, which is what passOn()
    // relies on.
    m_impl->prefixes.append({method + QLatin1Char(' ') + prefix, std::move(handler)});
}

FakeBackend::Response FakeBackend::passOn()
{
    Response response = json(404, {{"message", "Not found"}});
    // dispatch() looks only at this flag and drops the rest of the reply, whether an exact or a
    // prefix handler gave it.
    response.passed = true;
    return response;
}

QStringList FakeBackend::routes() const
{
    std::lock_guard lock(m_impl->mutex);
    QStringList list = m_impl->routes.keys();
    for (const auto &[prefix, handler] : m_impl->prefixes)
        list.append(prefix + QLatin1Char('*'));
    list.sort();
    // Families that share a prefix would otherwise list it several times.
    list.removeDuplicates();
    return list;
}

QList<FakeBackend::Request> FakeBackend::requests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->received;
}

int FakeBackend::requestCount() const
{
    std::lock_guard lock(m_impl->mutex);
    return static_cast<int>(m_impl->received.size());
}

void FakeBackend::clearRequests()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->received.clear();
}

bool FakeBackend::waitForRequests(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    // Counts what arrived since the last clearRequests(), not since this call.
    while (requestCount() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // A client living in the caller's thread can send nothing unless its events run; the short
        // sleep after it keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}
