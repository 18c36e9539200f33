/*
 * Serves the teacher's library: contents, folders, test shares, buyers, advertisement prices and
 * the pictures the adverts refer to. installLibrary fills one Library object, and the handlers
 * that need it hold it by shared pointer, so edits last while those handlers do. A weak pointer
 * beside it lets keepContent add contents created through another route. The rows come from the
 * content_rows helpers and are then enriched by id. Handlers under shared prefixes pass on what
 * they do not know, so the journal and others can answer.
 */
#include "content_rows.h"
#include "sample_data.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QUrlQuery>

#include <memory>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;
using namespace content_rows;

// These keys tie three places together: the advert rows that store them, the image route that
// accepts them and samplePicture, which chooses the drawing by them.
constexpr const char *kSampleContentCoverKey = "sample-cover-algebra";
constexpr const char *kSampleGalleryKeys[] = {"sample-center-1", "sample-center-2"};

// The library's contents, folders and shares, changed by what the teacher does.
struct Library {
    Json contents = Json::array();
    Json folders = Json::array();
    // Number for the next new folder's id; it must lie above the ids already in folders, so
    // installLibrary raises it past the samples.
    int nextFolder = 1;
};

// The shared fields of a content row, with defaults for a free one. The schedule time and folder
// have no parameter, so sampleContents sets them on the result.
Common with(const char *status, bool isFree = true, double price = 0,
            const char *created = "2025-03-05T10:00:00.000")
{
    Common c;
    c.status = status;
    c.isFree = isFree;
    c.price = price;
    c.createdAt = created;
    return c;
}

// A stored picture of the advertisements, as the book image upload would keep it: a cover with
// a spine and lines for a title, or a building on a sky, as JPEG.
QByteArray samplePicture(const std::string &key)
{
    // Any key but the cover's draws the building, so the caller has to turn unknown keys away
    // first.
    const bool cover = key == kSampleContentCoverKey;
    // QImage leaves its pixels uninitialised, so each branch begins by filling the whole
    // rectangle. Later shapes are painted over earlier ones, which makes the order of the calls
    // part of the picture.
    QImage image(cover ? QSize(300, 400) : QSize(480, 360), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (cover) {
        QLinearGradient fill(0, 0, 300, 400);
        fill.setColorAt(0, QColor(0x7C, 0x3A, 0xED));
        fill.setColorAt(1, QColor(0xEC, 0x48, 0x99));
        painter.fillRect(image.rect(), fill);
        // A darker strip over the left 26 pixels, drawn after the gradient so that it is not
        // covered.
        painter.fillRect(QRect(0, 0, 26, 400), QColor(0x4C, 0x1D, 0x95));
        painter.setBrush(QColor(255, 255, 255, 220));
        painter.drawRoundedRect(QRectF(60, 70, 200, 26), 8, 8);
        painter.drawRoundedRect(QRectF(60, 110, 150, 18), 6, 6);
        painter.setBrush(QColor(0xFB, 0xBF, 0x24));
        painter.drawEllipse(QPointF(160, 270), 60, 60);
    } else {
        // The two building pictures differ only in the colour at the top of the sky, which is
        // enough to tell them apart in a gallery.
        const bool first = key == kSampleGalleryKeys[0];
        QLinearGradient sky(0, 0, 0, 360);
        sky.setColorAt(0, first ? QColor(0x38, 0xBD, 0xF8) : QColor(0xF5, 0x9E, 0x0B));
        sky.setColorAt(1, QColor(0xE0, 0xF2, 0xFE));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(0xB4, 0x53, 0x09));
        painter.drawRect(QRectF(120, 150, 240, 170));
        painter.setBrush(QColor(0x7F, 0x1D, 0x1D));
        // The roof runs from x = 100 to 380, 20 pixels past the wall on each side, and its base at
        // 155 overlaps the wall's top at 150, so no sky shows between them.
        painter.drawPolygon(QPolygonF({QPointF(100, 155), QPointF(240, 70), QPointF(380, 155)}));
        painter.setBrush(QColor(0xFE, 0xF3, 0xC7));
        // Windows start at 140, 196, 252 and 308. The last ends at 338, inside the wall, which
        // ends at 360.
        for (int i = 0; i < 4; ++i)
            painter.drawRect(QRectF(140 + i * 56, 185, 30, 34));
        painter.setBrush(QColor(0x16, 0xA3, 0x4A));
        // The ground starts at 320, where the wall ends (150 + 170), and fills the rest of the 360
        // pixels.
        painter.drawRect(QRectF(0, 320, 480, 40));
    }
    // Painting is finished before the image is encoded, so the file holds all the shapes.
    painter.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, so bytes must be declared first and outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// A picture for an article: a sky over green hills with a sun, as JPEG in Base64.
std::string articlePicture()
{
    QImage image(960, 540, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 540);
    sky.setColorAt(0, QColor(0x6C, 0x63, 0xFF));
    sky.setColorAt(1, QColor(0xBF, 0xDB, 0xFE));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFB, 0xBF, 0x24));
    painter.drawEllipse(QPointF(720, 150), 70, 70);
    painter.setBrush(QColor(0x10, 0xB9, 0x81));
    // The hills are ellipses centred below the 540-pixel edge, so only their tops show. This one
    // reaches up to 620 - 240 = 380, the next to 660 - 260 = 400.
    painter.drawEllipse(QPointF(250, 620), 420, 240);
    painter.setBrush(QColor(0x05, 0x96, 0x69));
    painter.drawEllipse(QPointF(780, 660), 460, 260);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    // Base64 makes the picture text that can sit inside a JSON block; the image route's pictures
    // stay raw bytes.
    return bytes.toBase64().toStdString();
}

// Builds the rows in two steps: the helpers make one plain row per content, then the loop puts
// fuller data into those that previews, imports and editors need. The ids are the link between the
// two steps and are also used by the buyers, the sold list and the live test below.
Json sampleContents()
{
    Common scheduled = with("scheduled", false, 45000);
    scheduled.scheduledAt = "2026-01-10T09:00:00.000";
    Common inFolder = with("published", false, 120000, "2025-02-11T08:30:00.000");
    // Has to be the id of a folder made in installLibrary; c2 is the one content that starts
    // inside a folder.
    inFolder.folderId = "f1";
    Json rows = Json::array({
        course("c1", "Algebra asoslari", with("published", false, 150000, "2025-01-15T09:00:00.000"), "3 oy"),
        course("c2", "Geometriya: uchburchaklar", inFolder, "2 oy"),
        course("c3", "Kimyo kursi", with("draft", true), "1 oy"),
        course("c4", "Fizika: mexanika", scheduled, "4 oy"),
        course("c5", "Ingliz tili A1", with("archived", false, 90000, "2024-11-02T12:00:00.000"), "6 oy"),
        lesson("l1", "Kasrlarni qo'shish", with("published", false, 12500)),
        lesson("l2", "Tenglamalar", with("draft", true)),
        lesson("l3", "Foizlar", with("archived", true)),
        toplam("m1", "Olimpiada masalalari", with("published", false, 30000), 5),
        toplam("m2", "Mantiqiy masalalar", with("draft", true), 2),
        test("t1", "Kasrlar bo'yicha test", with("published", false, 8000), 20),
        test("t2", "Algebra yakuniy test", with("draft", true), 3),
        test("t3", "Geometriya testi", with("scheduled", true), 15),
        jonli("j1", "Haftalik jonli test", with("published", true)),
        jonli("j2", "Olimpiadaga tayyorlov", with("draft", false, 5000)),
        article("a1", "Matematikani qanday o'rganish kerak", with("published", true), 3),
        article("a2", "Imtihonga tayyorgarlik", with("draft", true), 0),
        article("a3", "Kasrlar hayotimizda", with("published", true, 0, "2025-03-08T09:30:00.000")),
        article("a4", "Ertangi dars haqida", with("draft", true, 0, "2025-03-09T18:00:00.000")),
        advert("r1", "Yangi kurs: Algebra", with("published"), nullptr, "all", "Chegirma 20%"),
        advert("r2", "Mening kitobim", with("draft"), "kitob", "subscribers",
               "Eng yaxshi masalalar to'plami"),
        advert("r3", "Ilm markazi", with("archived"), "markaz", "all", "Matematika va fizika kurslari"),
        advert("r4", "Zukko xususiy maktabi", with("published", true, 0, "2025-03-07T08:00:00.000"), "maktab",
               "subscribers", "1–11-sinflar, ingliz tili va robototexnika to'garaklari"),
        book("b1", "Algebra masalalari to'plami", with("published", false, 25000), 180),
        book("b2", "Geometriya daftari", with("draft", true), 64),
    });
    // Questions for the import from other contents: a course's stage test and a lesson's topic.
    for (Json &row : rows) {
        // A video with chapters in the course, and one in the lesson's record alone (no hand-over
        // entry exists in a fresh run), for their previews.
        const Json chaptered = {
            {"id", "v_sample1"},
            {"youtubeUrl", "https://youtu.be/dQw4w9WgXcQ"},
            {"description", "Tenglamalarni **bosqichma-bosqich** yechamiz"},
            {"chapters", Json::array({Json{{"time", "00:00"}, {"title", "Kirish"}},
                                      Json{{"time", "02:30"}, {"title", "Birinchi misol"}},
                                      Json{{"time", "1:02:03"}, {"title", "Xulosa"}}})}};
        // The sections go in first because that assignment replaces the whole list; a video set
        // before it would be lost. The video then lands in the first subtopic of the first topic.
        if (row["id"] == "c1") {
            row["data"]["sections"] = importCourseSections();
            row["data"]["sections"][0]["topics"][0]["subtopics"][0]["video"] = chaptered;
        }
        // Same order as for the course, but a lesson's video hangs on the topic itself, with no
        // subtopic level.
        if (row["id"] == "l1") {
            row["data"]["topics"] = importLessonTopics();
            row["data"]["topics"][0]["video"] = chaptered;
        }
        // The helper receives the row's present data and its result replaces it whole.
        if (row["id"] == "j1")
            row["data"] = editableLiveTest(row["data"]);
        // update() merges: keys from the helper win over those already there, and the rest of the
        // test's data stays.
        if (row["id"] == "t1")
            row["data"].update(editableTestFields());
        if (row["id"] == "m1") {
            row["data"]["topics"] = sampleOwnCollectionTopics();
            // Written by hand and not counted from the topics set above, so the two have to be
            // changed together.
            row["data"]["topicCount"] = 3;
            row["data"]["description"] = "Viloyat bosqichi uchun **tanlangan** masalalar";
        }
        if (row["id"] == "c4")
            row["data"]["sections"] = editableCourseSections();
        // The advertisements as their forms store them: a content ad's promo code, a book ad's
        // cover key, a centre's and a school's Telegram link and pictures.
        if (row["id"] == "r1") {
            // The discount repeats the 20% in the advert's text and in the code's own name; all
            // three are separate strings or numbers.
            row["data"]["referalCode"] = "ALGEBRA20";
            row["data"]["discountPercent"] = 20;
            row["data"]["muddatKun"] = 3;
        }
        if (row["id"] == "r2") {
            row["data"]["emoji"] = "📖";
            // Only the key is stored. The client fetches the picture itself from /book/image/ with
            // it.
            row["data"]["bookImagePath"] = kSampleContentCoverKey;
            row["data"]["muddatKun"] = 7;
        }
        // Both adverts get the same two pictures and differ only in their link.
        if (row["id"] == "r3" || row["id"] == "r4") {
            row["data"]["emoji"] = "🏫";
            row["data"]["muddatKun"] = 2;
            row["data"]["telegram"] =
                row["id"] == "r3" ? "https://t.me/ilm_markazi" : "https://t.me/zukko_maktab";
            row["data"]["centerImageKeys"] = Json::array({kSampleGalleryKeys[0], kSampleGalleryKeys[1]});
        }
        // An article with a picture between two paragraphs, and a post of text alone.
        if (row["id"] == "a3")
            row["data"]["blocks"] = Json::array(
                {Json{{"type", "text"},
                      {"value",
                       R"([{"insert":"Kasrlar","attributes":{"bold":true}},)"
                       R"({"insert":" har kuni uchraydi: pizzani bo'lishda, vaqtni o'lchashda.\n"}])"},
                      {"width", 1.0}},
                 Json{{"type", "image"}, {"value", articlePicture()}, {"width", 0.8}},
                 Json{{"type", "text"},
                      {"value", "Bugungi darsda kasrlarni qo'shishni misollar bilan ko'rib chiqamiz."},
                      {"width", 1.0}}});
        // The value here is plain text, while the first block of a3 holds a JSON list of inserts
        // as a string. Both have the type text, so a reader must handle either form.
        if (row["id"] == "a4")
            row["data"]["blocks"] = Json::array({Json{
                {"type", "text"},
                {"value", "Ertaga soat 15:00 da onlayn dars bo'ladi. Daftarlaringizni tayyorlab qo'ying!"},
                {"width", 1.0}}});
    }
    return rows;
}

Json folderJson(const char *id, const char *name, const char *category, const char *status)
{
    return Json{{"id", id}, {"name", name}, {"category", category}, {"status", status}};
}

// A negative count gives a past time: -600 is ten minutes ago. The result is UTC and ends in Z.
std::string isoFromNow(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs).toStdString();
}

QString lastSegment(const FakeBackend::Request &request)
{
    // Index -1 counts from the end, so /contents/c1 gives c1 and a longer route such as
    // /content-purchase/buyers/c1 does too.
    return request.route.section(QLatin1Char('/'), -1);
}

} // namespace

// Buyers exist for c1 and l1. The third buyer of c1 has a null name and no sale time, so a list
// has to cope with both. The dates are fixed text.
Json sampleBuyers(const std::string &contentId)
{
    if (contentId == "c1")
        return Json::array({Json{{"id", "p1"},
                                 {"studentName", "Dilnoza Rahimova"},
                                 {"studentDisplayId", "482913"},
                                 {"soldAt", "2026-12-14T09:12:00.000Z"}},
                            Json{{"id", "p2"},
                                 {"studentName", "Jasur Aliyev"},
                                 {"studentDisplayId", "551207"},
                                 {"soldAt", "2026-12-10T16:40:00.000Z"}},
                            Json{{"id", "p3"}, {"studentName", nullptr}, {"studentDisplayId", "730118"}},
                            Json{{"id", "p4"},
                                 {"studentName", "Madina Yusupova"},
                                 {"studentDisplayId", "614552"},
                                 {"soldAt", "2026-11-28T07:05:00.000Z"}}});
    if (contentId == "l1")
        return Json::array({Json{{"id", "p5"},
                                 {"studentName", "Sardor Karimov"},
                                 {"studentDisplayId", "390045"},
                                 {"soldAt", "2026-12-01T12:30:00.000Z"}}});
    // An empty array, not an error, for any other id; b1 is in the sold list below and still gets
    // this.
    return Json::array();
}

namespace {
// Returns a reference so that installLibrary can set the pointer. It is weak because the handlers
// own the library: this static must not keep it alive once they are gone.
std::weak_ptr<Library> &keptLibrary()
{
    static std::weak_ptr<Library> library;
    return library;
}
} // namespace

// Puts a new row at the front of the current library. The journal's POST handler calls it for
// contents that are not journal classes and has already set the id. With no library installed, or
// one already released, the row is dropped without an error.
void keepContent(const Json &row)
{
    if (const std::shared_ptr<Library> library = keptLibrary().lock())
        library->contents.insert(library->contents.begin(), row);
}

void installLibrary(FakeBackend &backend)
{
    // The handlers below copy this pointer, and those copies keep the library alive after the
    // function returns.
    auto library = std::make_shared<Library>();
    // A second install points this at its own library, so new contents go to the latest one.
    keptLibrary() = library;
    library->contents = sampleContents();
    library->folders = Json::array({folderJson("f1", "Geometriya", "kurslar", "published"),
                                    folderJson("f2", "Tayyorlov", "kurslar", "published"),
                                    folderJson("f3", "Eski kurslar", "kurslar", "archived")});
    // f1 to f3 are taken, so the first folder the teacher makes is f4.
    library->nextFolder = 4;

    backend.on(QStringLiteral("GET"), QStringLiteral("/contents/my"),
               [library](const FakeBackend::Request &) {
                   // The weekly live test runs from ten minutes ago for an hour whenever the list is asked
                   // for, so the dashboard's badge and the live-now list always have one.
                   Json rows = library->contents;
                   // The times go into the copy, so the stored row is not changed. Asked at 12:00
                   // UTC, the test runs from 11:50 to 12:50. Because this happens on each request,
                   // it also covers whatever a PATCH stored in these four fields of j1.
                   for (Json &row : rows) {
                       if (row["id"] == "j1") {
                           row["data"]["startAt"] = isoFromNow(-10 * 60);
                           row["data"]["endAt"] = isoFromNow(50 * 60);
                           // It waits for the teacher's start and scores points, so the monitor
                           // shows its start banner and the leaderboard its points.
                           row["data"]["startMode"] = "triggered";
                           row["data"]["ballMode"] = 1;
                       }
                   }
                   return FakeBackend::json(200, rows);
               });
    backend.onPrefix(QStringLiteral("PATCH"), QStringLiteral("/contents/"),
                     [library](const FakeBackend::Request &request) {
                         const Json body = request.json();
                         // This route shares the prefix, so it has to be caught before the last
                         // segment, published, is read as an id.
                         if (request.route == QLatin1String("/contents/reorder/published")) {
                             // The published rows take the order given, each in the place of a published row.
                             Json ordered = Json::array();
                             // Collects copies in the order of the ids and skips ids it does not
                             // find. Copies are needed because the loop after this overwrites the
                             // rows they come from.
                             for (const Json &id : body.value("orderedIds", Json::array()))
                                 for (const Json &row : library->contents)
                                     if (row["id"] == id)
                                         ordered.push_back(row);
                             std::size_t next = 0;
                             // Each row whose id was listed gives up its place to the next one in
                             // the new order; the rest stay put. With rows c1, c3, c2 and the
                             // order c2, c1 the result is c2, c3, c1. Places are chosen by the
                             // listed ids, not by the status.
                             for (Json &row : library->contents) {
                                 // Looked up before the assignment below, since after it the row
                                 // holds another content's id.
                                 const bool moved =
                                     std::any_of(ordered.begin(), ordered.end(),
                                                 [&row](const Json &o) { return o["id"] == row["id"]; });
                                 if (moved && next < ordered.size())
                                     row = ordered[next++];
                             }
                             return FakeBackend::json(200, Json::object());
                         }
                         const std::string id = lastSegment(request).toStdString();
                         for (Json &row : library->contents) {
                             if (row["id"] != id)
                                 continue;
                             // The data object is merged one level deep: a key that is sent
                             // replaces the old value whole, so a new sections list takes the
                             // place of the old, and keys not sent stay. Other fields are set on
                             // the row itself.
                             for (auto &[key, value] : body.items()) {
                                 if (key == "data" && value.is_object())
                                     row["data"].update(value);
                                 else
                                     row[key] = value;
                             }
                             // The status is kept on the row and again inside data. Running after
                             // the merge, this makes the row's status win over one sent within
                             // data.
                             if (body.contains("status"))
                                 row["data"]["status"] = body["status"];
                             return FakeBackend::json(200, row);
                         }
                         // Journal classes are contents too, held by the journal's sample data.
                         return FakeBackend::passOn();
                     });
    backend.onPrefix(QStringLiteral("DELETE"), QStringLiteral("/contents/"),
                     [library](const FakeBackend::Request &request) {
                         const std::string id = lastSegment(request).toStdString();
                         Json kept = Json::array();
                         for (const Json &row : library->contents)
                             if (row["id"] != id)
                                 kept.push_back(row);
                         // Equal sizes mean nothing was removed, so the id is not the library's
                         // and another handler gets its turn. Answering 200 here would leave a
                         // journal class undeleted.
                         if (kept.size() == library->contents.size())
                             return FakeBackend::passOn();
                         library->contents = kept;
                         return FakeBackend::json(200, Json::object());
                     });

    backend.on(QStringLiteral("GET"), QStringLiteral("/content-folders"),
               [library](const FakeBackend::Request &request) {
                   // The path still carries the query string, while the route used elsewhere does
                   // not.
                   const QUrlQuery query(request.path.section(QLatin1Char('?'), 1));
                   Json list = Json::array();
                   // Both values must match: category=kurslar with status=archived gives f3 alone.
                   for (const Json &folder : library->folders)
                       if (folder["category"] ==
                               query.queryItemValue(QStringLiteral("category")).toStdString() &&
                           folder["status"] == query.queryItemValue(QStringLiteral("status")).toStdString())
                           list.push_back(folder);
                   return FakeBackend::json(200, list);
               });
    backend.on(QStringLiteral("POST"), QStringLiteral("/content-folders"),
               [library](const FakeBackend::Request &request) {
                   Json folder = request.json();
                   // Sets the id over any that was sent. The counter only rises, so the id of a
                   // deleted folder is not given out again. Category and status are stored as they
                   // came, and the list above filters by them.
                   folder["id"] = "f" + std::to_string(library->nextFolder++);
                   library->folders.push_back(folder);
                   return FakeBackend::json(201, folder);
               });
    backend.on(QStringLiteral("POST"), QStringLiteral("/content-folders/move"),
               [library](const FakeBackend::Request &request) {
                   const Json body = request.json();
                   // A body without the fields moves nothing; it must not stop the backend.
                   if (!body.is_object())
                       return FakeBackend::json(400, Json{{"message", "Expected an object"}});
                   // A missing contentId becomes null, which equals no row's id. A missing or null
                   // folderId takes the content out of its folder. Whether the folder exists is
                   // not checked.
                   for (Json &row : library->contents)
                       if (row["id"] == body.value("contentId", Json()))
                           row["folderId"] = body.value("folderId", Json());
                   return FakeBackend::json(200, Json::object());
               });
    backend.onPrefix(QStringLiteral("PATCH"), QStringLiteral("/content-folders/"),
                     [library](const FakeBackend::Request &request) {
                         const std::string id = lastSegment(request).toStdString();
                         // Only the name is taken from the body, and a body without one leaves the
                         // name empty. An unknown id changes nothing and still gets 200.
                         for (Json &folder : library->folders)
                             if (folder["id"] == id)
                                 folder["name"] = request.json().value("name", "");
                         return FakeBackend::json(200, Json::object());
                     });
    backend.onPrefix(QStringLiteral("DELETE"), QStringLiteral("/content-folders/"),
                     [library](const FakeBackend::Request &request) {
                         const std::string id = lastSegment(request).toStdString();
                         Json kept = Json::array();
                         for (const Json &folder : library->folders)
                             if (folder["id"] != id)
                                 kept.push_back(folder);
                         library->folders = kept;
                         // The contents outlive their folder: after f1 is deleted, c2 has a null
                         // folderId and no longer points to a folder that is gone.
                         for (Json &row : library->contents)
                             if (row["folderId"] == id)
                                 row["folderId"] = nullptr;
                         return FakeBackend::json(200, Json::object());
                     });

    // The second entry lacks the status, date and data and has a null owner, so the list has to
    // show a share with hardly any details. The first takes its data from a full test row.
    backend.onJson(
        QStringLiteral("GET"), QStringLiteral("/teacher/test-share/shared-with-me"), 200,
        Json::array({Json{{"id", "s1"},
                          {"title", "Trigonometriya testi"},
                          {"status", "published"},
                          {"ownerName", "Dilnoza Rahimova"},
                          {"sharedAt", "2025-03-01T14:20:00.000"},
                          {"data", test("s1", "Trigonometriya testi", with("published"), 10)["data"]}},
                     Json{{"id", "s2"}, {"title", "Logarifmlar"}, {"ownerName", nullptr}}}));
    // One fixed code finds a teacher and any other gets 400 with a sentence to show. Nothing is
    // recorded, so the list of shares does not change.
    backend.onPrefix(QStringLiteral("POST"), QStringLiteral("/teacher/test-share/"),
                     [](const FakeBackend::Request &request) {
                         const QString code =
                             QString::fromStdString(request.json().value("targetShortCode", ""));
                         if (code != QLatin1String("1234567"))
                             return FakeBackend::json(400, Json{{"message", "Bunday ID li ustoz topilmadi"}});
                         return FakeBackend::json(200, Json{{"teacherName", "Bekzod Tursunov"}});
                     });
    backend.onPrefix(QStringLiteral("DELETE"), QStringLiteral("/teacher/test-share/"),
                     [](const FakeBackend::Request &) { return FakeBackend::json(200, Json::object()); });
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/content-purchase/buyers/"),
                     [](const FakeBackend::Request &request) {
                         return FakeBackend::json(200, sampleBuyers(lastSegment(request).toStdString()));
                     });
    // Fixed ids of the sample rows; a sale made through the route below does not add to them.
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/content-purchase/sold-content-ids"), 200,
                   Json::array({"c1", "l1", "b1"}));
    // The pupil with the short code 123456 exists; any other code is refused with a sentence.
    backend.on(QStringLiteral("POST"), QStringLiteral("/content-purchase/sell"),
               [](const FakeBackend::Request &request) {
                   const Json body = request.json();
                   // A body that is no object, or one without the code, gives null and so falls
                   // into the refusal below.
                   const Json code = body.is_object() ? body.value("studentShortCode", Json()) : Json();
                   // Compared as JSON, so the code must come as a string; the number 123456 is
                   // refused as well.
                   if (code != "123456")
                       return FakeBackend::json(400, Json{{"message", "Bunday ID li o'quvchi topilmadi"}});
                   return FakeBackend::json(200, Json{{"ok", true}});
               });
    // The stored pictures of the sample advertisements; pictures uploaded in this run are the
    // upload's own.
    backend.onPrefix(
        QStringLiteral("GET"), QStringLiteral("/book/image/"), [](const FakeBackend::Request &request) {
            const std::string key = lastSegment(request).toStdString();
            // Has to stand before the drawing, since samplePicture would return a building for a
            // key it does not know.
            if (key != kSampleContentCoverKey && key != kSampleGalleryKeys[0] && key != kSampleGalleryKeys[1])
                return FakeBackend::passOn();
            FakeBackend::Response reply;
            // Drawn anew for each request and not cached; the same key gives the same picture.
            reply.body = samplePicture(key);
            reply.contentType = "image/jpeg";
            return reply;
        });
    // A price is found by type and duration together: seven days cost 50000 for boost, 25000 for
    // book and 40000 for center. The boost rows come as 7, 3 and 30 days, so the reply is not
    // sorted by duration.
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/ad/pricing"), 200,
                   Json::array({Json{{"adType", "boost"}, {"durationDays", 7}, {"price", 50000}},
                                Json{{"adType", "boost"}, {"durationDays", 3}, {"price", 25000}},
                                Json{{"adType", "boost"}, {"durationDays", 30}, {"price", 150000}},
                                Json{{"adType", "book"}, {"durationDays", 1}, {"price", 5000}},
                                Json{{"adType", "book"}, {"durationDays", 3}, {"price", 12000}},
                                Json{{"adType", "book"}, {"durationDays", 7}, {"price", 25000}},
                                Json{{"adType", "center"}, {"durationDays", 7}, {"price", 40000}},
                                Json{{"adType", "center"}, {"durationDays", 30}, {"price", 120000}}}));
    // The content id in the route is not read: each content gets the same four results.
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/live-session/content/"),
                     [](const FakeBackend::Request &request) {
                         // Live sessions themselves are the live peer's.
                         if (!request.route.endsWith(QLatin1String("/results")))
                             return FakeBackend::passOn();
                         // Results stand in order of completion, not of rank. Two pupils have 18
                         // correct answers, in 540 and 480 seconds, so a ranking by correct
                         // answers alone leaves a tie that only the time can settle.
                         return FakeBackend::json(
                             200,
                             Json{{"questionCount", 20},
                                  {"results", Json::array({Json{{"fullName", "Ali Valiyev"},
                                                                {"completedAt", "2025-03-04T10:15:00.000"},
                                                                {"correctCount", 18},
                                                                {"totalTimeSeconds", 540}},
                                                           Json{{"fullName", "Madina Karimova"},
                                                                {"completedAt", "2025-03-04T11:02:00.000"},
                                                                {"correctCount", 13},
                                                                {"totalTimeSeconds", 610}},
                                                           Json{{"fullName", "Sardor Aliyev"},
                                                                {"completedAt", "2025-03-05T09:40:00.000"},
                                                                {"correctCount", 9},
                                                                {"totalTimeSeconds", 125}},
                                                           Json{{"fullName", "Zarina Sobirova"},
                                                                {"completedAt", "2025-03-05T12:00:00.000"},
                                                                {"correctCount", 18},
                                                                {"totalTimeSeconds", 480}}})}});
                     });
}

} // namespace sample
