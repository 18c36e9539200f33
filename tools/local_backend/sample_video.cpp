/*
 * Serves a teacher's video pages from made-up data, with installVideo putting the routes on the
 * given backend. Cover pictures take two requests: the cover-at route answers with an address that
 * holds the second, and the sample-frames route reads that second back out of the file name and
 * draws the picture. Nothing is stored between requests, so the same request gets the same answer.
 */
#include "sample_data.h"

#include <QBuffer>
#include <QImage>

namespace sample {

namespace {
using Json = nlohmann::ordered_json;
}

// A frame of a lesson video: a green board with a chalk band whose place follows the time.
QByteArray sampleFrame(int seconds)
{
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(QColor(0x1F, 0x3A, 0x2E));
    // The top edge runs from 40 to 299 for seconds of zero or more, so the 24-pixel band stays
    // inside the 360 rows. At 60 seconds, 420 % 260 is 160 and the band starts at 200.
    const int band = 40 + (seconds * 7) % 260;
    for (int y = band; y < band + 24; ++y)
        for (int x = 60; x < 580; ++x)
            image.setPixelColor(x, y, QColor(0xEE, 0xEE, 0xE0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

Json sampleWatchers()
{
    // The last row has no studentName on purpose of the data: a reader has to cope with a watcher
    // without a name, and with whole and fractional percents.
    return Json::array({{{"studentName", "Aziz Karimov"}, {"watchedPercent", 100}},
                        {{"studentName", "Madina Yusupova"}, {"watchedPercent", 86.4}},
                        {{"studentName", "Jasur Toshmatov"}, {"watchedPercent", 72}},
                        {{"studentName", "Nilufar Rahimova"}, {"watchedPercent", 45.5}},
                        {{"studentName", "Sardor Aliyev"}, {"watchedPercent", 38}},
                        {{"studentName", "Dilnoza Ergasheva"}, {"watchedPercent", 12}},
                        {{"watchedPercent", 5}}});
}

void installVideo(FakeBackend &backend)
{
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/video-progress-teacher/watchers/"),
                     [](const FakeBackend::Request &request) {
                         // The second collection has no watchers yet.
                         if (request.route.endsWith(QStringLiteral("/m2")))
                             return FakeBackend::json(200, Json::array());
                         return FakeBackend::json(200, sampleWatchers());
                     });
    // Any link checks out as a ten-minute video.
    backend.onJson(QStringLiteral("POST"), QStringLiteral("/youtube/validate"), 200,
                   Json{{"durationSeconds", 600}, {"title", "Kvadrat tenglamalar"}});
    // Copied into the handler below, which runs long after this function has returned.
    const QString base = backend.baseUrl();
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/upload/video/cover-at/"),
                     [base](const FakeBackend::Request &request) {
                         // Takes everything after "seconds=", so that parameter has to come last
                         // in the query.
                         const QString seconds = request.path.section(QStringLiteral("seconds="), 1);
                         return FakeBackend::json(
                             200, Json{{"coverUrl", (base + QStringLiteral("/sample-frames/") + seconds +
                                                     QStringLiteral(".jpg"))
                                                        .toStdString()}});
                     });
    backend.onPrefix(
        QStringLiteral("GET"), QStringLiteral("/sample-frames/"), [](const FakeBackend::Request &request) {
            FakeBackend::Response response;
            // "/sample-frames/90.jpg" gives "90.jpg", then "90", then 90. Text that is not a
            // number gives 0, the band's topmost place.
            response.body = sampleFrame(
                request.route.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0).toInt());
            response.contentType = "image/jpeg";
            return response;
        });
}

} // namespace sample
