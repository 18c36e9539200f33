/*
 * Takes in the pictures and PDFs of advertisements and gives back keys for them. A picture is kept
 * in memory under its key, so the image route can return the same bytes while the backend runs. A
 * PDF is not kept: its upload yields only a numbered key and a page count. The state belongs to
 * the handlers through shared pointers, so it lives as long as they do.
 */
#include "sample_data.h"

#include <QHash>

#include <atomic>
#include <memory>
#include <mutex>

namespace sample {

using Json = nlohmann::ordered_json;

namespace {

// The pictures uploaded while the backend runs, by key; the handlers run on the server's thread.
struct StoredImages {
    // Guards both the counter and the map, so a key and its picture are always added together.
    std::mutex mutex;
    int next = 0;
    QHash<QString, std::pair<QByteArray, QByteArray>> bytes; // key to body and content type
};

} // namespace

void installAds(FakeBackend &backend)
{
    auto images = std::make_shared<StoredImages>();
    backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-image"),
               [images](const FakeBackend::Request &request) {
                   const FakeBackend::Part *file = request.part(QStringLiteral("file"));
                   // An absent part and an empty file are refused alike, before a number is used
                   // up.
                   if (!file || file->body.isEmpty())
                       return FakeBackend::json(400, Json{{"message", "Fayl yo'q"}});
                   const std::lock_guard lock(images->mutex);
                   // Counted up before use, so the first key is "ad-image-1".
                   const std::string key = "ad-image-" + std::to_string(++images->next);
                   // The PNG signature decides the type, not what the client declared; anything
                   // else is served as JPEG.
                   const QByteArray type = file->body.startsWith("\x89PNG") ? "image/png" : "image/jpeg";
                   images->bytes.insert(QString::fromStdString(key), {file->body, type});
                   return FakeBackend::json(200, Json{{"imageKey", key}});
               });
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/book/image/"),
                     [images](const FakeBackend::Request &request) {
                         // The key is the last segment: "/book/image/ad-image-1" gives
                         // "ad-image-1".
                         const QString key = request.route.section(QLatin1Char('/'), -1);
                         const std::lock_guard lock(images->mutex);
                         const auto found = images->bytes.constFind(key);
                         // An unknown key is left to the other handlers, so this route does not
                         // hide pictures served elsewhere.
                         if (found == images->bytes.constEnd())
                             return FakeBackend::passOn();
                         FakeBackend::Response reply;
                         // Copied while the lock is held, since an upload may move the map's
                         // entries and leave the iterator invalid.
                         reply.body = found->first;
                         reply.contentType = found->second;
                         return reply;
                     });
    // A counter is all the state there is here, so an atomic does without a mutex.
    auto pdfs = std::make_shared<std::atomic<int>>(0);
    backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-pdf"),
               [pdfs](const FakeBackend::Request &request) {
                   if (request.parts.isEmpty())
                       return FakeBackend::json(400, Json{{"message", "Fayl yo'q"}});
                   // Pages are counted in the first part, whatever its name.
                   return FakeBackend::json(200,
                                            Json{{"pdfKey", "ad-sample-" + std::to_string(++*pdfs)},
                                                 {"pageCount", pdfPageCount(request.parts.first().body)}});
               });
}

} // namespace sample
