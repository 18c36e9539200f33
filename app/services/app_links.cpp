#include "services/app_links.h"

#include "async/awaiters.h"
#include "services/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace applinks {

namespace {

// A reply body far larger than a few links is not read.
constexpr qint64 kMaxBody = 64 * 1024;

} // namespace

Task<QString> teacherDesktop(QString baseUrl)
{
    // Its own client: no token, no sign-out on a 401.
    auto client = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(QUrl(baseUrl + QStringLiteral("/public/app-links")));
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    request.setRawHeader("Accept", "application/json");
    std::unique_ptr<QNetworkReply> reply(client->get(request));
    co_await async::finished(reply);
    // The status is not examined: a body that holds a link is used.
    const QByteArray body = reply->isOpen() ? reply->read(kMaxBody + 1) : QByteArray();
    if (body.isEmpty() || body.size() > kMaxBody)
        co_return QString();
    try {
        const json::Json object = json::parse(body);
        if (!object.is_object())
            co_return QString();
        const json::Json *value = json::find(object, "teacherDesktop");
        if (!value || value->is_null())
            co_return QString();
        co_return (value->is_string() ? json::qstr(value->get<std::string>()) : json::textForm(*value))
            .trimmed();
    } catch (...) {
        co_return QString();
    }
}

} // namespace applinks
