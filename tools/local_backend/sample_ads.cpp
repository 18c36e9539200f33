#include "sample_data.h"

#include <atomic>
#include <memory>

namespace sample {

using Json = nlohmann::ordered_json;

void installAds(FakeBackend &backend)
{
    auto images = std::make_shared<std::atomic<int>>(0);
    backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-image"),
               [images](const FakeBackend::Request &request) {
                   if (request.parts.isEmpty())
                       return FakeBackend::json(400, Json{{"message", "Fayl yo'q"}});
                   return FakeBackend::json(200, Json{{"imageKey", "ad-cover-" + std::to_string(++*images)}});
               });
    auto pdfs = std::make_shared<std::atomic<int>>(0);
    backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-pdf"),
               [pdfs](const FakeBackend::Request &request) {
                   if (request.parts.isEmpty())
                       return FakeBackend::json(400, Json{{"message", "Fayl yo'q"}});
                   return FakeBackend::json(200,
                                            Json{{"pdfKey", "ad-sample-" + std::to_string(++*pdfs)},
                                                 {"pageCount", pdfPageCount(request.parts.first().body)}});
               });
}

} // namespace sample
