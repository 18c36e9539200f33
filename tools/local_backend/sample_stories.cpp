/*
 * Supplies the story feed, its viewers, cover pictures, video uploads and a canned assistant.
 * installStories builds the story rows once, with the backend's base URL written into their links,
 * hands them to keepContent and registers the handlers. Those links lead back to the
 * /sample-stories/ handler, which paints covers on request with the same drawing code that makes
 * the embedded pictures. Between requests the handlers here change just two counters, one for
 * uploads and one for assistant turns.
 */
#include "sample_data.h"

#include <QBuffer>
#include <QImage>
#include <QUrlQuery>

#include <atomic>
#include <memory>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

// A story picture: a sky of the given colours with a sun and hills, drawn pixel by pixel (the
// backend has no fonts to draw text with).
QImage storyPicture(QColor top, QColor bottom, int variant, QSize size = QSize(540, 675))
{
    // RGB32 stores each pixel as one 32-bit QRgb, which the scanLine casts below rely on; a format
    // with another pixel size would break them.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const double t = double(y) / size.height();
        const QColor row = QColor::fromRgbF(top.redF() + (bottom.redF() - top.redF()) * t,
                                            top.greenF() + (bottom.greenF() - top.greenF()) * t,
                                            top.blueF() + (bottom.blueF() - top.blueF()) * t);
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = row.rgb();
    }
    // The operators * and % bind equally and run left to right, so the offset is (40 * variant) %
    // 50. Variants 0, 1, 2 and 3 put the sun at 30, 70, 60 and 50 percent of the width; for 540
    // pixels variant 1 gives x = 378.
    const QPoint sun(size.width() * (30 + 40 * variant % 50) / 100, size.height() / 4);
    const int radius = size.width() / 8;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int dx = x - sun.x();
            const int dy = y - sun.y();
            if (dx * dx + dy * dy < radius * radius)
                line[x] = qRgb(0xFF, 0xE0, 0x82);
            // The ridge swings between 66 and 78 percent of the height, about 445 to 526 in a
            // 675-pixel picture, and each variant shifts the wave by 90 pixels. The hill is tested
            // after the sun, so it would cover the sun where they met. The green value 0x8B + 8 *
            // variant fits a byte up to variant 14.
            const double hill = size.height() * (0.72 + 0.06 * std::sin((x + 90 * variant) / 70.0));
            if (y > hill)
                line[x] = qRgb(0x22, 0x8B + 8 * variant, 0x55);
        }
    }
    return image;
}

// The buffer writes straight into bytes, so the encoded picture needs no file. 82 is the JPEG
// quality on a scale of 0 to 100.
QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 82);
    return bytes;
}

std::string base64Picture(QColor top, QColor bottom, int variant)
{
    return jpeg(storyPicture(top, bottom, variant)).toBase64().toStdString();
}

// data is taken by value and completed here, so id and title stand both in the row and inside its
// data. An emoji the caller gave is kept; otherwise the key is an empty string rather than absent.
Json storyRow(const std::string &id, const std::string &title, Json data)
{
    data["id"] = id;
    data["title"] = title;
    if (!data.contains("emoji"))
        data["emoji"] = "";
    Json row{{"id", id}, {"title", title}, {"type", "story"}, {"status", "published"}, {"data", data}};
    // The backend's row carries the moment it was made.
    row["createdAt"] = data.value("createdAt", std::string());
    return row;
}

} // namespace

// The rows differ in what they offer to show: st_1 and st_5 embed a picture, st_2 has a video with
// a cover, st_4 a video without one, and st_3 only an emoji.
Json sampleStories(const QString &base)
{
    const std::string origin = base.toStdString();
    return Json::array({
        storyRow("st_1", "Bahorgi olimpiada g'oliblari",
                 {{"mediaType", "image"},
                  {"imageBase64", base64Picture(QColor(0x6C, 0x63, 0xFF), QColor(0xF9, 0xA8, 0xD4), 0)},
                  {"createdAt", "2026-03-05T09:07:00"},
                  {"views", 148}}),
        storyRow("st_2", "Kvadrat tenglamalar: 3 daqiqada",
                 {{"mediaType", "video"},
                  {"videoUrl", origin + "/sample-stories/lesson.mp4"},
                  {"coverUrl", origin + "/sample-stories/cover-1.jpg"},
                  {"createdAt", "2026-03-04T18:30:00"},
                  {"views", 1234}}),
        storyRow(
            "st_3", "Ertaga dars yo'q",
            {{"mediaType", "image"}, {"emoji", "📢"}, {"createdAt", "2026-03-04T08:00:00"}, {"views", 64}}),
        storyRow("st_4", "Yangi kurs anonsi",
                 {{"mediaType", "video"},
                  {"videoUrl", origin + "/sample-stories/anons.mp4"},
                  {"createdAt", "2026-03-03T12:15:00"},
                  {"views", 250}}),
        storyRow("st_5", "Sinfimiz",
                 {{"mediaType", "image"},
                  {"imageBase64", base64Picture(QColor(0x06, 0xB6, 0xD4), QColor(0xA7, 0xF3, 0xD0), 2)},
                  {"createdAt", "2026-03-02T16:45:00"},
                  {"views", 100}}),
    });
}

// One viewer has an empty name, and another has no name key and a viewedAt that is not a
// timestamp.
Json sampleStoryViewers()
{
    return Json::array({{{"name", "Dilnoza Karimova"}, {"viewedAt", "2026-03-05T09:12:00"}},
                        {{"name", "Jasur Aliyev"}, {"viewedAt", "2026-03-05T10:03:00"}},
                        {{"name", "Madina Rahimova"}, {"viewedAt", "2026-03-05T11:40:00"}},
                        {{"name", ""}, {"viewedAt", "2026-03-05T12:01:00"}},
                        {{"viewedAt", "kecha"}},
                        {{"name", "Sardor Tursunov"}, {"viewedAt", "2026-03-06T07:55:00"}}});
}

QByteArray sampleStoryCover(int variant)
{
    return jpeg(storyPicture(QColor(0x1F, 0x29, 0x37), QColor(0x6C, 0x63, 0xFF), variant, QSize(720, 405)));
}

Json sampleAssistantReply(const std::string &message, int turn)
{
    Json reply;
    reply["sessionId"] = "sess_local_1";
    // The checks run in order and mind case: a message with both story and kontent gets the story
    // reply, and STORY in capitals does not match.
    if (message.find("Story") != std::string::npos || message.find("story") != std::string::npos) {
        reply["reply"] = "Tayyor! **Yangi Story** yaratdim va nashr qildim.\n\n"
                         "- Sarlavha: *Bugungi dars*\n- Ko'rinadi: barcha obunachilarga\n\n"
                         "Story lentasi keyingi yangilanishda ko'rinadi.";
        reply["actions"] = Json::array({"Story yaratildi: Bugungi dars", "Story nashr qilindi"});
        return reply;
    }
    if (message.find("kontent") != std::string::npos) {
        reply["reply"] =
            "Sizda **4 ta kurs**, **3 ta test** va **2 ta maqola** bor:\n\n"
            "1. Algebra asoslari — nashr qilingan\n2. Geometriya: uchburchaklar — nashr qilingan\n"
            "3. Kasrlar bo'yicha test — nashr qilingan\n4. Kimyo kursi — qoralama\n\n"
            "Qaysi birini TOP'ga chiqaray?";
        reply["actions"] = Json::array();
        return reply;
    }
    reply["reply"] =
        "**TOP'ga chiqarish** kontentingizni o'quvchilar ro'yxatining boshida ko'rsatadi.\n\n"
        "1. Kontentni tanlang\n2. Muddatni belgilang (1, 3 yoki 7 kun)\n3. To'lovni tasdiqlang\n\n"
        "Xohlasangiz, hozir birini tanlab beraman (savol " +
        std::to_string(turn) + ").";
    reply["actions"] = Json::array({"Narxlar tekshirildi"});
    return reply;
}

void installStories(FakeBackend &backend)
{
    const QString base = backend.baseUrl();
    const Json rows = sampleStories(base);
    // Ahead of the library's rows, in their own order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        keepContent(*it);
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/contents/"),
                     [](const FakeBackend::Request &request) {
                         // Other /contents/ routes get passOn() rather than a 404, because this
                         // handler answers only for the viewers.
                         if (!request.route.endsWith(QStringLiteral("/viewers")))
                             return FakeBackend::passOn();
                         // The picture of the class has not been seen yet.
                         if (request.route.contains(QStringLiteral("/st_5/")))
                             return FakeBackend::json(200, Json::array());
                         return FakeBackend::json(200, sampleStoryViewers());
                     });
    backend.onPrefix(
        QStringLiteral("GET"), QStringLiteral("/sample-stories/"), [](const FakeBackend::Request &request) {
            FakeBackend::Response response;
            if (!request.route.endsWith(QStringLiteral(".jpg"))) {
                // No real video is served: the viewer keeps the cover.
                response.status = 404;
                response.body = "no video";
                response.contentType = "text/plain";
                return response;
            }
            // cover-2, the one the upload reply names, gets variant 3; every other .jpg gets
            // variant 1, whatever its name.
            response.body = sampleStoryCover(request.route.contains(QStringLiteral("cover-2")) ? 3 : 1);
            response.contentType = "image/jpeg";
            return response;
        });
    // The handler outlives this function, so the counter is owned through a shared_ptr it copies.
    // Being atomic, it gives uploads that overlap different numbers; the first is uploaded-1.
    auto uploads = std::make_shared<std::atomic<int>>(0);
    backend.on(
        QStringLiteral("POST"), QStringLiteral("/upload/video"),
        [base, uploads](const FakeBackend::Request &) {
            const int n = ++*uploads;
            return FakeBackend::json(
                200,
                Json{{"url", (base + QStringLiteral("/sample-stories/uploaded-%1.mp4").arg(n)).toStdString()},
                     {"coverUrl", (base + QStringLiteral("/sample-stories/cover-2.jpg")).toStdString()},
                     {"durationSeconds", 42},
                     {"videoKey", "uploaded-" + std::to_string(n)}});
        });
    auto turns = std::make_shared<std::atomic<int>>(0);
    backend.on(QStringLiteral("POST"), QStringLiteral("/teacher/assistant/chat"),
               [turns](const FakeBackend::Request &request) {
                   const Json body = request.json();
                   // value() throws on JSON that is not an object, so such a body counts as an
                   // empty message and gets the default reply.
                   const std::string message = body.is_object() ? body.value("message", std::string()) : "";
                   // A message that names 503 shows the refusal of an assistant not set up.
                   if (message.find("503") != std::string::npos)
                       return FakeBackend::json(503, Json{{"message", "Assistant is not configured"}});
                   // The 503 refusal returns earlier and uses up no turn, while story and kontent
                   // replies do, though they do not show the number.
                   return FakeBackend::json(200, sampleAssistantReply(message, ++*turns));
               });
}

} // namespace sample
