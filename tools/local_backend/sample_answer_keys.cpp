/*
 * Keeps printed answer keys and the results of scanned sheets in memory, and serves the routes
 * that create, list, scan and delete them. A key holds the record the client sent and, apart from
 * it, the list of results. Each handler takes the one mutex before it looks up a key and holds it
 * until the reply is built, because the helpers hand out pointers into the shared vector. Grading
 * is simulated: the photo decides only whether a sheet is found, and the score follows from
 * counts.
 */
#include "sample_data.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

// The least photo width taken as readable: 600 pixels pass, 599 do not.
constexpr int kGradableWidth = 600;
// Ends in a slash, so the text after it begins with the key's id and the plain list route does not
// match.
const QString kPrefix = QStringLiteral("/teacher/answer-keys/");

// Every variant gets the same five answers; only the sheet numbers differ.
Json variants(std::initializer_list<int> titles)
{
    Json list = Json::array();
    for (int title : titles)
        list.push_back(Json{{"title", title}, {"answers", Json::array({"A", "C", "B", "D", "A"})}});
    return list;
}

// A null studentId makes a result without a pupil, and the three pupil fields are then left out,
// not set to null. Later code tells the two kinds apart by that. With an id, the name must be
// given too.
Json scan(const char *studentId, const char *studentName, int title, int correct, int gradable)
{
    Json result{{"titleNumber", title}, {"correct", correct}, {"gradable", gradable}};
    if (studentId) {
        result["studentId"] = studentId;
        result["studentName"] = studentName;
        result["guruhId"] = "jc_7a";
    }
    return result;
}

// The results stay outside the record, so listing the keys does not send them along.
struct Key {
    Json record;
    Json results = Json::array();
};

// The keys printed while the backend runs come first, then the two samples: one printed for
// 7-A with three of its pupils, one printed without a group.
struct AnswerKeys {
    // To be held during any use of keys or next, including the use of a pointer that keyOf
    // returned.
    std::mutex mutex;
    std::vector<Key> keys = [] {
        std::vector<Key> list;
        Key group;
        group.record = Json{{"id", "ak_7a_kasrlar"},
                            {"name", "7-A: Kasrlar nazorati"},
                            {"questionCount", 20},
                            {"optionCount", 4},
                            {"studentCount", 3},
                            {"createdAt", "2026-03-12T09:15:00.000Z"},
                            {"guruhId", "jc_7a"},
                            {"studentIds", Json::array({"st_1", "st_2", "st_4"})},
                            {"variants", variants({214, 357, 481})}};
        // Ali's sheet was scanned twice; the later scan is the one that counts.
        group.results = Json::array({scan("st_1", "Ali Valiyev", 214, 15, 20),
                                     scan("st_2", "Malika Karimova", 357, 12, 20),
                                     scan("st_1", "Ali Valiyev", 214, 17, 20)});
        list.push_back(group);
        Key sheets;
        sheets.record = Json{{"id", "ak_algebra"},
                             {"name", "Algebra: tenglamalar"},
                             {"questionCount", 15},
                             {"optionCount", 5},
                             {"studentCount", 4},
                             {"createdAt", "2026-03-10T14:40:00.000+05:00"},
                             {"variants", variants({102, 563, 718, 905})}};
        // Sheets 718, 102 and 563 are scanned and 905 is not, so the next scan of this key is
        // taken for 905.
        sheets.results =
            Json::array({scan(nullptr, nullptr, 718, 11, 15), scan(nullptr, nullptr, 102, 14, 15),
                         scan(nullptr, nullptr, 563, 9, 15)});
        list.push_back(sheets);
        return list;
    }();
    // Numbers the keys created in this run: "ak_new_1", then "ak_new_2".
    int next = 1;
};

// Built with its samples on the first call and shared by every handler from then on.
AnswerKeys &answerKeys()
{
    static AnswerKeys state;
    return state;
}

// The path after the prefix, split at its slashes, each segment decoded: an id may hold any
// character the client encoded.
QStringList segmentsAfterPrefix(const FakeBackend::Request &request)
{
    // The path is split before it is decoded, so an encoded slash stays inside its id:
    // "a%2Fb/scan" gives "a/b" and "scan". Even an empty rest gives one empty segment, so the
    // first one can always be read.
    const QString path = request.path.section(QLatin1Char('?'), 0, 0).mid(int(kPrefix.size()));
    QStringList segments;
    for (const QString &segment : path.split(QLatin1Char('/')))
        segments << QUrl::fromPercentEncoding(segment.toUtf8());
    return segments;
}

// The caller must hold the mutex. The pointer is good only until a key is added or removed, since
// either may move the vector's elements.
Key *keyOf(const QString &id)
{
    for (Key &key : answerKeys().keys)
        if (key.record.value("id", "") == id.toStdString())
            return &key;
    return nullptr;
}

FakeBackend::Response notFound()
{
    return FakeBackend::json(404, Json{{"message", "Kalit topilmadi"}});
}

// The photo with a green frame, as a JPEG in Base64.
std::string annotated(const QImage &photo)
{
    // Works on a converted copy: the uploaded photo stays as it was, and the painter gets a format
    // it can draw on whatever the upload used.
    QImage marked = photo.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&marked);
    // One hundredth of the width, so a photo 600 wide gets a frame 6 thick and one 2000 wide gets
    // 20.
    const int pen = std::max(4, marked.width() / 100);
    painter.setPen(QPen(QColor(0x22, 0xC5, 0x5E), pen));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on the rectangle's edge, so without moving the edge inwards half of it
    // would fall outside the picture.
    painter.drawRect(marked.rect().adjusted(pen, pen, -pen, -pen));
    // The painter has to finish before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    marked.save(&buffer, "JPEG", 80);
    return bytes.toBase64().toStdString();
}

// Grades an uploaded photo against the key: a picture wide enough to read is taken for a sheet
// of the next variant not scanned yet (the pupil's own in pupil mode).
FakeBackend::Response gradeScan(Key &key, const FakeBackend::Request &request)
{
    const FakeBackend::Part *image = request.part(QStringLiteral("image"));
    const QImage photo = image ? QImage::fromData(image->body) : QImage();
    // A missing part, an undecodable file and a narrow photo end the same way: status 200 with
    // found false, and nothing is stored.
    if (photo.isNull() || photo.width() < kGradableWidth)
        return FakeBackend::json(
            200, Json{{"found", false}, {"message", "Varaq topilmadi: to'rt burchak belgisi ko'rinsin."}});
    // Tells an absent field from an empty one: absent gives no value, while an empty part gives an
    // empty string.
    auto text = [&request](const char *name) -> std::optional<std::string> {
        const FakeBackend::Part *part = request.part(QString::fromLatin1(name));
        if (!part)
            return std::nullopt;
        return part->body.toStdString();
    };
    const Json &printed = key.record.value("variants", Json::array());
    // Used when every variant already has a result, or when the key has none: with 4 results
    // stored the number is 104.
    int title = 100 + int(key.results.size());
    for (const Json &variant : printed) {
        const int candidate = variant.value("title", 0);
        bool scanned = false;
        for (const Json &result : key.results)
            scanned = scanned || result.value("titleNumber", 0) == candidate;
        // The first variant in printed order without a result wins. For the 7-A sample, 214 and
        // 357 are taken, so the next is 481.
        if (!scanned) {
            title = candidate;
            break;
        }
    }
    const int gradable = key.record.value("questionCount", 10);
    // About three quarters, rising slowly with the scans stored so far. With 20 questions and 3
    // results it is (60 + 3) / 4, which integer division makes 15.
    const int correct = (gradable * 3 + int(key.results.size())) / 4;
    Json stored{{"titleNumber", title}, {"correct", correct}, {"gradable", gradable}};
    if (const auto id = text("studentId"))
        stored["studentId"] = *id;
    if (const auto name = text("studentName"))
        stored["studentName"] = *name;
    if (const auto group = text("guruhId"))
        stored["guruhId"] = *group;
    // One result per pupil: a second scan of the same pupil replaces the first.
    if (stored.contains("studentId")) {
        // Rebuilt without the pupil's earlier results, so all of them go, even if there were two.
        // Results without a pupil are not matched and pile up scan by scan.
        Json kept = Json::array();
        for (const Json &result : key.results)
            if (result.value("studentId", "") != stored["studentId"].get<std::string>())
                kept.push_back(result);
        key.results = kept;
    }
    key.results.push_back(stored);
    // The picture and the found flag go into the reply alone, so the stored results stay small.
    Json reply = stored;
    reply["found"] = true;
    reply["annotatedImageBase64"] = annotated(photo);
    return FakeBackend::json(200, reply);
}

} // namespace

void installAnswerKeys(FakeBackend &backend)
{
    backend.on(QStringLiteral("POST"), QStringLiteral("/teacher/answer-keys"),
               [](const FakeBackend::Request &request) {
                   Json body = request.json();
                   // The variants are the one field a key must have. The studentCount below may be
                   // taken from their number.
                   if (!body.is_object() || !body.contains("variants"))
                       return FakeBackend::json(400, Json{{"message", "Kalit to'liq emas"}});
                   std::lock_guard lock(answerKeys().mutex);
                   Key key;
                   key.record = body;
                   // The id and the creation time are set here and replace any the client sent.
                   key.record["id"] = "ak_new_" + std::to_string(answerKeys().next++);
                   key.record["createdAt"] =
                       QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
                   const Json ids = body.value("studentIds", Json::array());
                   // Without named pupils each variant counts as one sheet, so 4 variants and no
                   // ids give 4.
                   key.record["studentCount"] = ids.empty() ? body["variants"].size() : ids.size();
                   // Made before the key is moved into the list, because its record cannot be
                   // relied on after that.
                   const Json reply{{"id", key.record["id"]}};
                   // Put in front, so the newest key is listed first.
                   answerKeys().keys.insert(answerKeys().keys.begin(), std::move(key));
                   return FakeBackend::json(201, reply);
               });
    backend.on(QStringLiteral("GET"), QStringLiteral("/teacher/answer-keys"),
               [](const FakeBackend::Request &) {
                   std::lock_guard lock(answerKeys().mutex);
                   Json list = Json::array();
                   for (const Key &key : answerKeys().keys)
                       list.push_back(key.record);
                   return FakeBackend::json(200, list);
               });
    backend.onPrefix(QStringLiteral("GET"), kPrefix, [](const FakeBackend::Request &request) {
        const QStringList at = segmentsAfterPrefix(request);
        // Only the exact form id/scan-results is answered here; any other path goes on to the next
        // handler.
        if (at.size() != 2 || at[1] != QLatin1String("scan-results"))
            return FakeBackend::passOn();
        std::lock_guard lock(answerKeys().mutex);
        Key *key = keyOf(at[0]);
        return key ? FakeBackend::json(200, key->results) : notFound();
    });
    backend.onPrefix(QStringLiteral("POST"), kPrefix, [](const FakeBackend::Request &request) {
        const QStringList at = segmentsAfterPrefix(request);
        if (at.size() != 2 || at[1] != QLatin1String("scan"))
            return FakeBackend::passOn();
        // Held through the whole grading, including the encoding of the picture, since gradeScan
        // changes the key it was given.
        std::lock_guard lock(answerKeys().mutex);
        Key *key = keyOf(at[0]);
        return key ? gradeScan(*key, request) : notFound();
    });
    backend.onPrefix(QStringLiteral("DELETE"), kPrefix, [](const FakeBackend::Request &request) {
        const QStringList at = segmentsAfterPrefix(request);
        std::lock_guard lock(answerKeys().mutex);
        // An id alone deletes the key together with its results. The size before and after tells
        // whether there was such a key.
        if (at.size() == 1) {
            auto &keys = answerKeys().keys;
            const auto before = keys.size();
            std::erase_if(
                keys, [&at](const Key &key) { return key.record.value("id", "") == at[0].toStdString(); });
            return keys.size() < before ? FakeBackend::json(200, Json{{"success", true}}) : notFound();
        }
        if (at.size() != 3 || at[1] != QLatin1String("scan-results"))
            return FakeBackend::passOn();
        Key *key = keyOf(at[0]);
        if (!key)
            return notFound();
        // A pupil's id or a sheet number names the results it removes.
        const std::string named = at[2].toStdString();
        Json kept = Json::array();
        for (const Json &result : key->results) {
            const bool byPupil = result.value("studentId", "") == named;
            // A sheet number matches only results without a pupil. In the samples, "718" removes
            // that sheet, "st_1" removes both of Ali's scans, and "214" removes nothing, because
            // that sheet belongs to a pupil.
            const bool bySheet = result.contains("titleNumber") &&
                                 std::to_string(result.value("titleNumber", 0)) == named &&
                                 !result.contains("studentId");
            if (!byPupil && !bySheet)
                kept.push_back(result);
        }
        // An unchanged length means the name matched nothing, which is answered with 404 and
        // leaves the results as they were.
        if (kept.size() == key->results.size())
            return FakeBackend::json(404, Json{{"message", "Natija topilmadi"}});
        key->results = kept;
        return FakeBackend::json(200, Json{{"success", true}});
    });
}

} // namespace sample
