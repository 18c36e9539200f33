/*
 * Runs the file uploads, the answer sheet scan and the PDF downloads of ApiService against a fake
 * backend, and compares what was sent and what came back with fixed expectations. The larger
 * groups are tables: a data slot turns each row into an index, and the slot of the same name looks
 * the row up again. A test builds an ApiFixture, registers the reply, runs the operation and only
 * then reads the recorded requests, so a reply set after the call would come too late. Results and
 * errors are both turned into text, which lets one comparison cover success and failure.
 */
#include "op_case.h"

#include "support/test_main.h"

#include <QFile>

namespace {

using ops::Json;
using ops::OpCase;

QString renderVideo(const ApiService::UploadedVideo &video)
{
    return video.url + QLatin1Char('|') + video.coverUrl.value_or(QStringLiteral("none")) + QLatin1Char('|') +
           (video.durationSeconds ? QString::number(*video.durationSeconds) : QStringLiteral("none")) +
           QLatin1Char('|') + video.videoKey.value_or(QStringLiteral("none"));
}

// Creates or overwrites the file and returns its path. The folder must already exist. A failure
// ends the whole test program through qFatal, since no row could give a meaningful result without
// its file.
QString writeFile(const QString &folder, const QString &name, const QByteArray &content)
{
    // The name is joined as it stands. A backslash in it is an ordinary character of the file name
    // on Unix systems, and one case below depends on that.
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    // The QFile closes as it goes out of scope here, so the bytes are written out before the
    // caller hands the path to an operation.
    return path;
}

// One expected part of a multipart body. Parts are looked up by name, so the names within one case
// must differ. A plain form field, such as studentId, leaves fileName and contentType empty.
struct Part {
    QString name;
    QString fileName;
    QString contentType;
    QByteArray body;
};

// A multipart operation, given the folder its files are in.
struct UploadCase {
    const char *name;
    // The folder is taken by value: the coroutine keeps its own copy in its frame, so it stays
    // valid while the call is suspended. Cases that send bytes from memory ignore it.
    std::function<Task<QString>(ApiService &, QString folder)> call;
    QString path;
    QList<Part> parts;
    // Sent with status 200 and type application/json, even when it is empty or lacks a field the
    // operation needs.
    QByteArray reply;
    // Either the rendered value or the name of the error, such as "TypeError" for well-formed JSON
    // of the wrong shape and "FormatException" for text that is no JSON.
    QString result;
    QString failure; // for a 413 whose body holds a message
};

const QByteArray kVideo = "\x00\x00\x00\x18"
                          "ftypmp42 fake video bytes";
// The space after \xE0 ends the escape. Without it the f and a of "fake" would be read as further
// hex digits.
const QByteArray kImage = "\xFF\xD8\xFF\xE0 fake jpeg";
const QByteArray kPdf = "%PDF-1.7 fake";

// The table is built once, on the first call, and returned by reference, so the data slot and the
// test slot index the same rows. Rows are filled by position, in the order of the UploadCase
// fields.
const std::vector<UploadCase> &uploadCases()
{
    static const std::vector<UploadCase> cases = {
        {"uploadVideoFile name after the last backslash",
         [](ApiService &api, QString folder) -> Task<QString> {
             // The part must carry only "Dars 1.MOV", the text after the last backslash. Its type
             // comes from the lower-cased extension, which gives video/mov.
             const QString path = writeFile(folder, QStringLiteral("Darslar\\Dars 1.MOV"), kVideo);
             co_return renderVideo(co_await api.uploadVideoFile(path));
         },
         "/upload/video",
         {{"file", "Dars 1.MOV", "video/mov", kVideo}},
         R"({"url":"https://cdn/v.mov","coverUrl":null,"durationSeconds":12.9,"videoKey":"vk1"})",
         "https://cdn/v.mov|none|12|vk1",
         "Exception: Video yuklashda xatolik (413)"},
        {"uploadVideoFile without extension",
         [](ApiService &api, QString folder) -> Task<QString> {
             // With no dot in the name the type falls back to video/mp4. The reply also covers
             // both kinds of missing value: a null duration and an absent videoKey each render as
             // "none".
             const QString path = writeFile(folder, QStringLiteral("klip"), kVideo);
             co_return renderVideo(co_await api.uploadVideoFile(path));
         },
         "/upload/video",
         {{"file", "klip", "video/mp4", kVideo}},
         R"({"url":"u","coverUrl":"c","durationSeconds":null})",
         "u|c|none|none",
         "Exception: Video yuklashda xatolik (413)"},
        {"uploadVideoFile reply without url",
         [](ApiService &api, QString folder) -> Task<QString> {
             // The url is the one field the reply must have. The first case accepts a null cover
             // and the second an absent key, but a missing url is a TypeError despite status 200.
             const QString path = writeFile(folder, QStringLiteral("a.mp4"), kVideo);
             co_return renderVideo(co_await api.uploadVideoFile(path));
         },
         "/upload/video",
         {{"file", "a.mp4", "video/mp4", kVideo}},
         R"({"coverUrl":"c"})",
         "TypeError",
         "Exception: Video yuklashda xatolik (413)"},
        {"parseTestDocument word",
         [](ApiService &api, QString folder) -> Task<QString> {
             // The content starts with %PDF while the name ends in .DOCX, and the word processing
             // type is expected: the extension decides, in either letter case, and the bytes are
             // not looked at.
             const QString path = writeFile(folder, QStringLiteral("Savollar.DOCX"), kPdf);
             co_return ops::render(co_await api.parseTestDocument(path));
         },
         "/upload/parse-test-document",
         {{"file", "Savollar.DOCX", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
           kPdf}},
         R"({"questions":[]})",
         R"({"questions":[]})",
         "Exception: Hujjatni tahlil qilishda xatolik (413)"},
        {"parseTestDocument pdf",
         [](ApiService &api, QString folder) -> Task<QString> {
             // The parsed reply comes back unchanged, so the expected result is the same text as
             // the reply.
             const QString path = writeFile(folder, QStringLiteral("test.pdf"), kPdf);
             co_return ops::render(co_await api.parseTestDocument(path));
         },
         "/upload/parse-test-document",
         {{"file", "test.pdf", "application/pdf", kPdf}},
         R"({"questions":[{"questionText":"1+1"}]})",
         R"({"questions":[{"questionText":"1+1"}]})",
         "Exception: Hujjatni tahlil qilishda xatolik (413)"},
        {"parseTestDocument without extension",
         [](ApiService &api, QString folder) -> Task<QString> {
             // Without an extension a document counts as PDF, where a video would count as mp4.
             // The reply [] is valid JSON but an array, not an object, hence TypeError and not
             // FormatException.
             const QString path = writeFile(folder, QStringLiteral("hujjat"), kPdf);
             co_return ops::render(co_await api.parseTestDocument(path));
         },
         "/upload/parse-test-document",
         {{"file", "hujjat", "application/pdf", kPdf}},
         "[]",
         "TypeError",
         "Exception: Hujjatni tahlil qilishda xatolik (413)"},
        {"uploadBookImage default name",
         [](ApiService &api, QString) -> Task<QString> {
             // The image is passed as bytes, so there is no path to take a name from and the
             // default cover.jpg is sent. Its type is the extension put after "image/", which
             // gives image/jpg rather than image/jpeg.
             co_return ops::render(co_await api.uploadBookImage(kImage));
         },
         "/book/upload-image",
         {{"file", "cover.jpg", "image/jpg", kImage}},
         R"({"imageKey":"img1"})",
         "text:img1",
         "Exception: Rasm yuklashda xatolik (413)"},
        {"uploadBookImage own name",
         [](ApiService &api, QString) -> Task<QString> {
             // A name given by the caller replaces the default and also sets the type: .PNG gives
             // image/png, though the bytes are those of a JPEG.
             co_return ops::render(co_await api.uploadBookImage(kImage, QStringLiteral("Muqova.PNG")));
         },
         "/book/upload-image",
         {{"file", "Muqova.PNG", "image/png", kImage}},
         R"({"imageKey":"img2"})",
         "text:img2",
         "Exception: Rasm yuklashda xatolik (413)"},
        {"uploadBookImage name without extension",
         [](ApiService &api, QString) -> Task<QString> {
             // No extension falls back to image/jpg, and the name is sent without one being added.
             // The reply has "key" where "imageKey" is read, so the result is a TypeError.
             co_return ops::render(co_await api.uploadBookImage(kImage, QStringLiteral("rasm")));
         },
         "/book/upload-image",
         {{"file", "rasm", "image/jpg", kImage}},
         R"({"key":"img3"})",
         "TypeError",
         "Exception: Rasm yuklashda xatolik (413)"},
        {"uploadBookPdfBytes",
         [](ApiService &api, QString) -> Task<QString> {
             // The caller gives no name; the part is called book.pdf. Unlike the image upload, the
             // result is the whole reply object and not a single key from it.
             co_return ops::render(co_await api.uploadBookPdfBytes(kPdf));
         },
         "/book/upload-pdf",
         {{"file", "book.pdf", "application/pdf", kPdf}},
         R"({"pdfKey":"pk","pageCount":3})",
         R"({"pdfKey":"pk","pageCount":3})",
         "Exception: PDF yuklashda xatolik (413)"},
        {"uploadBookPdfBytes empty reply",
         [](ApiService &api, QString) -> Task<QString> {
             // An empty body with status 200 is no JSON at all, so it fails while being parsed,
             // before any field is looked for.
             co_return ops::render(co_await api.uploadBookPdfBytes(kPdf));
         },
         "/book/upload-pdf",
         {{"file", "book.pdf", "application/pdf", kPdf}},
         "",
         "FormatException",
         "Exception: PDF yuklashda xatolik (413)"},
        {"scanAnswerSheet image alone",
         [](ApiService &api, QString folder) -> Task<QString> {
             // The scan names its part "image", not "file", and sends application/octet-stream
             // whatever the extension. With the optional arguments left out no text parts may be
             // sent, which the count of parts checks.
             const QString path = writeFile(folder, QStringLiteral("varaq.jpg"), kImage);
             co_return ops::render(co_await api.scanAnswerSheet(QStringLiteral("k1"), path));
         },
         "/teacher/answer-keys/k1/scan",
         {{"image", "varaq.jpg", "application/octet-stream", kImage}},
         R"({"correct":8})",
         R"({"correct":8})",
         "ApiException(413): rad etildi"},
        {"scanAnswerSheet for a pupil of a group",
         [](ApiService &api, QString folder) -> Task<QString> {
             // The arguments go group, pupil, pupil's name, while the expected parts are guruhId,
             // studentId and studentName. The distinct values g1 and p1 would show the two ids
             // being swapped.
             const QString path = writeFile(folder, QStringLiteral("IMG_1.jpeg"), kImage);
             co_return ops::render(co_await api.scanAnswerSheet(QStringLiteral("k1"), path,
                                                                QStringLiteral("g1"), QStringLiteral("p1"),
                                                                QStringLiteral("Vali Karimov")));
         },
         "/teacher/answer-keys/k1/scan",
         {{"image", "IMG_1.jpeg", "application/octet-stream", kImage},
          {"studentId", "", "", "p1"},
          {"studentName", "", "", "Vali Karimov"},
          {"guruhId", "", "", "g1"}},
         R"({"correct":9})",
         R"({"correct":9})",
         "ApiException(413): rad etildi"},
        {"scanAnswerSheet empty reply",
         [](ApiService &api, QString folder) -> Task<QString> {
             const QString path = writeFile(folder, QStringLiteral("v.jpg"), kImage);
             co_return ops::render(co_await api.scanAnswerSheet(QStringLiteral("k1"), path));
         },
         "/teacher/answer-keys/k1/scan",
         {{"image", "v.jpg", "application/octet-stream", kImage}},
         "",
         "FormatException",
         "ApiException(413): rad etildi"},
    };
    return cases;
}

Json topics()
{
    // One topic with a text and a whole number, so the request bodies below show that 5 stays 5
    // and does not become 5.0, as the margin does.
    return Json::parse(R"([{"name":"Mavzu 1","qator":5}])");
}

const std::vector<OpCase> &pdfCases()
{
    // In the set rows the first flag switches the path to pdf-answers and adds showNumbers;
    // combined appears in the query only when it is true. So true, false, false gives
    // ?showNumbers=false. Set and results downloads accept a 200 alone: 201 and 204 fail with a
    // fixed text, and so does a 200 that brings an HTML page.
    static const std::vector<OpCase> cases = {
        {"downloadArifmetikaSetPdf", OP(downloadArifmetikaSetPdf("set1")), "GET",
         "/mental-arifmetika/sets/set1/pdf", "", 200, "%PDF-1.7 set", "bytes:%PDF-1.7 set",
         "application/pdf"},
        {"downloadArifmetikaSetPdf answers, numbers hidden",
         OP(downloadArifmetikaSetPdf("set1", true, false, false)), "GET",
         "/mental-arifmetika/sets/set1/pdf-answers?showNumbers=false", "", 200, "%PDF a", "bytes:%PDF a",
         "application/pdf"},
        {"downloadArifmetikaSetPdf answers combined", OP(downloadArifmetikaSetPdf("set1", true, true, true)),
         "GET", "/mental-arifmetika/sets/set1/pdf-answers?showNumbers=true&combined=true", "", 200, "%PDF b",
         "bytes:%PDF b", "application/pdf"},
        {"downloadArifmetikaSetPdf 201", OP(downloadArifmetikaSetPdf("set1")), "GET",
         "/mental-arifmetika/sets/set1/pdf", "", 201, "%PDF c", "ApiException(201): PDF yuklab olinmadi",
         "application/pdf"},
        {"downloadArifmetikaSetPdf server message ignored", OP(downloadArifmetikaSetPdf("set1")), "GET",
         "/mental-arifmetika/sets/set1/pdf", "", 500, R"({"message":"x"})",
         "ApiException(500): PDF yuklab olinmadi"},
        {"downloadArifmetikaResultsPdf", OP(downloadArifmetikaResultsPdf("as1")), "GET",
         "/mental-arifmetika/assignments/as1/results-pdf", "", 200, "%PDF r", "bytes:%PDF r",
         "application/pdf"},
        {"downloadArifmetikaResultsPdf, a page that is no PDF", OP(downloadArifmetikaResultsPdf("as1")),
         "GET", "/mental-arifmetika/assignments/as1/results-pdf", "", 200, "<html>proxy</html>",
         "ApiException(200): PDF yuklab olinmadi", "text/html"},
        {"downloadArifmetikaResultsPdf 204", OP(downloadArifmetikaResultsPdf("as1")), "GET",
         "/mental-arifmetika/assignments/as1/results-pdf", "", 204, "",
         "ApiException(204): PDF yuklab olinmadi"},
        {"downloadArifmetikaBookPdf 201 gives the bytes",
         [](ApiService &api) -> Task<QString> {
             // The book download accepts a 201, which the set download above refuses. The local t
             // lives in the coroutine frame, so it lasts through the suspended call however the
             // operation takes it.
             const Json t = topics();
             co_return ops::render(
                 co_await api.downloadArifmetikaBookPdf(1.5, true, QStringLiteral("Kitob"), t));
         },
         "POST", "/mental-arifmetika/book/pdf",
         R"({"title":"Kitob","topics":[{"name":"Mavzu 1","qator":5}],"bindingCm":1.5,"combinedAnswers":true})",
         201, "%PDF k", "bytes:%PDF k", "application/pdf"},
        {"downloadArifmetikaBookPdf whole margin as a real",
         [](ApiService &api) -> Task<QString> {
             // The whole number 2 must go out as 2.0: the margin is a real number in the request
             // even when it has no fraction.
             const Json t = topics();
             co_return ops::render(co_await api.downloadArifmetikaBookPdf(2, false, QStringLiteral("K"), t));
         },
         "POST", "/mental-arifmetika/book/pdf",
         R"({"title":"K","topics":[{"name":"Mavzu 1","qator":5}],"bindingCm":2.0,"combinedAnswers":false})",
         200, "%PDF", "bytes:%PDF", "application/pdf"},
        {"downloadArifmetikaBookPdf server message",
         [](ApiService &api) -> Task<QString> {
             // A margin of nullopt leaves bindingCm out of the body instead of sending null, while
             // an empty topic list is still sent as []. The book download passes on the server's
             // message when there is one.
             const Json t = Json::array();
             co_return ops::render(
                 co_await api.downloadArifmetikaBookPdf(std::nullopt, false, QStringLiteral("K"), t));
         },
         "POST", "/mental-arifmetika/book/pdf", R"({"title":"K","topics":[],"combinedAnswers":false})", 422,
         R"({"message":"Mavzu topilmadi"})", "ApiException(422): Mavzu topilmadi"},
        {"downloadArifmetikaBookPdf null message",
         [](ApiService &api) -> Task<QString> {
             // A message that is present but null counts as none, so the fixed text is used.
             const Json t = Json::array();
             co_return ops::render(
                 co_await api.downloadArifmetikaBookPdf(std::nullopt, false, QStringLiteral("K"), t));
         },
         "POST", "/mental-arifmetika/book/pdf", R"({"title":"K","topics":[],"combinedAnswers":false})", 500,
         R"({"message":null})", "ApiException(500): Kitob yaratilmadi"},
        {"downloadArifmetikaBookPdf html page",
         [](ApiService &api) -> Task<QString> {
             // An error page that is no JSON must also end in the fixed text with its status, not
             // in a FormatException from trying to read a message.
             const Json t = Json::array();
             co_return ops::render(
                 co_await api.downloadArifmetikaBookPdf(std::nullopt, false, QStringLiteral("K"), t));
         },
         "POST", "/mental-arifmetika/book/pdf", R"({"title":"K","topics":[],"combinedAnswers":false})", 502,
         "<html>bad gateway</html>", "ApiException(502): Kitob yaratilmadi", "text/html"},
        {"downloadArifmetikaBookAnswersPdf",
         [](ApiService &api) -> Task<QString> {
             // The answers call takes no combined flag, and its body has no combinedAnswers key.
             const Json t = topics();
             co_return ops::render(
                 co_await api.downloadArifmetikaBookAnswersPdf(0.5, QStringLiteral("Kitob"), t));
         },
         "POST", "/mental-arifmetika/book/answers-pdf",
         R"({"title":"Kitob","topics":[{"name":"Mavzu 1","qator":5}],"bindingCm":0.5})", 200, "%PDF j",
         "bytes:%PDF j", "application/pdf"},
        {"downloadArifmetikaBookAnswersPdf, a 200 that is no PDF",
         [](ApiService &api) -> Task<QString> {
             // Status 200 is not enough here either: a JSON reply in place of a PDF is refused,
             // and the error still carries the 200.
             const Json t = Json::array();
             co_return ops::render(
                 co_await api.downloadArifmetikaBookAnswersPdf(std::nullopt, QStringLiteral("K"), t));
         },
         "POST", "/mental-arifmetika/book/answers-pdf", R"({"title":"K","topics":[]})", 200, R"({"ok":true})",
         "ApiException(200): Javoblar PDF yaratilmadi"},
        {"downloadArifmetikaBookAnswersPdf null message",
         [](ApiService &api) -> Task<QString> {
             // The same null message as for the book, but with the fallback text of the answers.
             const Json t = Json::array();
             co_return ops::render(
                 co_await api.downloadArifmetikaBookAnswersPdf(std::nullopt, QStringLiteral("K"), t));
         },
         "POST", "/mental-arifmetika/book/answers-pdf", R"({"title":"K","topics":[]})", 500,
         R"({"message":null})", "ApiException(500): Javoblar PDF yaratilmadi"},
        {"estimateArifmetikaBookPages",
         [](ApiService &api) -> Task<QString> {
             const Json t = topics();
             co_return ops::render(
                 co_await api.estimateArifmetikaBookPages(1.0, true, QStringLiteral("Kitob"), t));
         },
         "POST", "/mental-arifmetika/book/estimate-pages",
         R"({"title":"Kitob","topics":[{"name":"Mavzu 1","qator":5}],"bindingCm":1.0,"combinedAnswers":true})",
         200, R"({"pages":12})", "12"},
        {"estimateArifmetikaBookPages without margin, real pages",
         [](ApiService &api) -> Task<QString> {
             // 12 is accepted in the case above, but 12.0 is a TypeError: the page count must be
             // written as a whole number in the JSON.
             const Json t = Json::array();
             co_return ops::render(
                 co_await api.estimateArifmetikaBookPages(std::nullopt, false, QStringLiteral("K"), t));
         },
         "POST", "/mental-arifmetika/book/estimate-pages",
         R"({"title":"K","topics":[],"combinedAnswers":false})", 200, R"({"pages":12.0})", "TypeError"},
        {"estimateArifmetikaBookPages refused",
         [](ApiService &api) -> Task<QString> {
             // The server's message "x" is dropped for the fixed text, unlike in the book
             // download, which sends the same kind of body.
             const Json t = Json::array();
             co_return ops::render(
                 co_await api.estimateArifmetikaBookPages(std::nullopt, false, QStringLiteral("K"), t));
         },
         "POST", "/mental-arifmetika/book/estimate-pages",
         R"({"title":"K","topics":[],"combinedAnswers":false})", 400, R"({"message":"x"})",
         "ApiException(400): Sahifalar soni hisoblanmadi"},
    };
    return cases;
}

} // namespace

// Qt Test calls the slot ending in _data first and then runs its partner once for each row. Each
// run builds its own fixture, so requests, files and the token do not carry over between rows.
class ApiMediaTest : public QObject {
    Q_OBJECT
private slots:
    void uploads_data()
    {
        // Only the index travels through the test data, so UploadCase need not be known to Qt's
        // meta-type system.
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(uploadCases().size()); ++i)
            QTest::newRow(uploadCases()[size_t(i)].name) << i;
    }
    // Runs the case twice, for a 200 and for a 413. Each pass has its own scope and fixture, so
    // the count of one request holds and the file is written into a fresh folder.
    void uploads()
    {
        QFETCH(int, index);
        const UploadCase &c = uploadCases()[size_t(index)];
        {
            ApiFixture f(QStringLiteral("tok"));
            f.backend.onText("POST", c.path, 200, c.reply, "application/json");
            const QString result = ops::outcome(c.call(*f.api, f.folder.path()));
            QVERIFY2(ops::matches(result, c.result), qPrintable(result));
            const auto requests = f.backend.requests();
            QCOMPARE(requests.size(), 1);
            const FakeBackend::Request &request = requests.first();
            QCOMPARE(request.method, QStringLiteral("POST"));
            QCOMPARE(request.path, c.path);
            QCOMPARE(request.header("Authorization"), QStringLiteral("Bearer tok"));
            // The boundary is chosen by the sender, so only the text before it can be compared.
            QVERIFY2(
                request.header("Content-Type").startsWith(QStringLiteral("multipart/form-data; boundary=")),
                qPrintable(request.header("Content-Type")));
            // With the counts equal and each wanted name found below, no unexpected part can slip
            // in.
            QCOMPARE(request.parts.size(), c.parts.size());
            for (const Part &want : c.parts) {
                const FakeBackend::Part *got = request.part(want.name);
                // The lookup gives a pointer; this check leaves the test on null, before the
                // comparisons below use it.
                QVERIFY2(got, qPrintable(want.name));
                QCOMPARE(got->fileName, want.fileName);
                QCOMPARE(got->contentType, want.contentType);
                QCOMPARE(got->body, want.body);
            }
        }
        {
            // The fixed texts of the uploads never carry the server's message; a 413 is no sign-out.
            ApiFixture f(QStringLiteral("tok"));
            f.backend.onText("POST", c.path, 413, ops::kRefusal, "application/json");
            QCOMPARE(ops::outcome(c.call(*f.api, f.folder.path())), c.failure);
        }
    }

    // Operations that read their own replies never run the 401 rule.
    void directOperationsKeepTheTokenOn401_data()
    {
        // The number picks the operation in the switch of the test slot, so the two must change
        // together. Only the scan's error carries the server's word "expired"; the other three use
        // their own texts.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("failure");
        QTest::newRow("uploadBookImage") << 0 << "Exception: Rasm yuklashda xatolik (401)";
        QTest::newRow("scanAnswerSheet") << 1 << "ApiException(401): expired";
        QTest::newRow("downloadArifmetikaSetPdf") << 2 << "ApiException(401): PDF yuklab olinmadi";
        QTest::newRow("estimateArifmetikaBookPages") << 3 << "ApiException(401): Sahifalar soni hisoblanmadi";
    }
    void directOperationsKeepTheTokenOn401()
    {
        QFETCH(int, which);
        QFETCH(QString, failure);
        ApiFixture f(QStringLiteral("tok"));
        int calls = 0;
        f.api->onUnauthorized = [&calls] { ++calls; };
        // The prefix "/" answers a POST to whatever path, so the operations need no routes of
        // their own. The GET handler below serves the PDF download.
        f.backend.onPrefix("POST", "/", [](const FakeBackend::Request &) {
            return FakeBackend::json(401, {{"message", "expired"}});
        });
        f.backend.onPrefix("GET", "/", [](const FakeBackend::Request &) {
            return FakeBackend::json(401, {{"message", "expired"}});
        });
        const QString image = writeFile(f.folder.path(), QStringLiteral("v.jpg"), kImage);
        std::optional<QString> error;
        switch (which) {
        case 0:
            error = failureOf(f.api->uploadBookImage(kImage));
            break;
        case 1:
            error = failureOf(f.api->scanAnswerSheet(QStringLiteral("k1"), image));
            break;
        case 2:
            error = failureOf(f.api->downloadArifmetikaSetPdf(QStringLiteral("s1")));
            break;
        default:
            error = failureOf(
                f.api->estimateArifmetikaBookPages(std::nullopt, false, QStringLiteral("K"), Json::array()));
        }
        // If the operation did not fail, the missing error becomes an empty string, which matches
        // no expected text, so an unexpected success fails the test.
        QCOMPARE(error.value_or(QString()), failure);
        // A sign-out would show in one of three places: the token in memory, the stored one, or
        // the callback. All three are checked.
        QCOMPARE(f.api->token().value_or(QString()), QStringLiteral("tok"));
        QVERIFY(f.vault->stored());
        QCOMPARE(calls, 0);
    }

    // The streamed uploads report the share of the file read so far, ending at 1.
    void streamedUploadsReportProgress_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("size");
        QTest::newRow("video") << true << 700 * 1024;
        // The extra 7 bytes make the size 307207, an odd number, so a reader working in blocks of
        // even size must handle a shorter last one.
        QTest::newRow("document") << false << 300 * 1024 + 7;
        QTest::newRow("empty document") << false << 0;
    }
    void streamedUploadsReportProgress()
    {
        QFETCH(bool, video);
        QFETCH(int, size);
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("POST", "/upload/video", 200, {{"url", "u"}});
        f.backend.onJson("POST", "/upload/parse-test-document", 200, {{"questions", Json::array()}});
        // The pattern repeats every 251 bytes (0, 31, 62 and so on), which does not divide the
        // usual block sizes, so a lost, repeated or swapped block shows up when the bodies are
        // compared.
        QByteArray content(size, '\0');
        for (int i = 0; i < size; ++i)
            content[i] = char(i * 31 % 251);
        const QString path = writeFile(
            f.folder.path(), video ? QStringLiteral("big.mp4") : QStringLiteral("big.pdf"), content);
        QList<double> shares;
        const auto record = [&shares](double share) { shares << share; };
        if (video)
            await(f.api->uploadVideoFile(path, record));
        else
            await(f.api->parseTestDocument(path, record));
        const QList<FakeBackend::Request> requests = f.backend.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().parts.size(), 1);
        QCOMPARE(requests.first().parts.first().body, content);
        // An empty file has no share to report, as that would divide by zero, so the callback must
        // stay silent. The upload itself still takes place, with one empty part, as checked above.
        if (size == 0) {
            QVERIFY(shares.isEmpty());
            return;
        }
        QVERIFY(!shares.isEmpty());
        // No report of 0 is allowed at the start, and the shares may repeat but never fall.
        for (int i = 0; i < shares.size(); ++i) {
            QVERIFY(shares[i] > 0.0 && shares[i] <= 1.0);
            if (i > 0)
                QVERIFY(shares[i] >= shares[i - 1]);
        }
        QCOMPARE(shares.last(), 1.0);
    }

    // A file that cannot be opened must fail the call before anything is sent. No replies are
    // registered, and the request count of zero shows that the backend was not reached.
    void unreadableFileFails()
    {
        ApiFixture f(QStringLiteral("tok"));
        QVERIFY(failureOf(f.api->uploadVideoFile(f.folder.filePath(QStringLiteral("missing.mp4")))));
        QVERIFY(failureOf(
            f.api->scanAnswerSheet(QStringLiteral("k1"), f.folder.filePath(QStringLiteral("missing.jpg")))));
        QCOMPARE(f.backend.requestCount(), 0);
    }

    // Hands the second table to the shared helpers, which use the same scheme of one index per row
    // as the uploads.
    void pdfs_data() { ops::addRows(pdfCases()); }
    void pdfs()
    {
        QFETCH(int, index);
        ops::checkCase(pdfCases()[size_t(index)]);
    }

    // Reply texts are read in the character set the reply names.
    void charsets_data()
    {
        // Bytes are written as hex escapes to fix the encoding whatever the source file's own. In
        // these literals the letter after an escape must not be a hex digit, or it would join the
        // escape.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("result");
        QTest::newRow("json is utf-8 by default")
            << 200 << QByteArray("{\"deepLink\":\"O\xCA\xBBzbek\"}") << QByteArray("application/json")
            << QString::fromUtf8("{\"deepLink\":\"O\xCA\xBBzbek\"}");
        // The single byte E9 is é in ISO-8859-1, so it is expected as C3 A9 in UTF-8. Read as
        // UTF-8 it would be malformed.
        QTest::newRow("json with a named charset") << 200 << QByteArray("{\"deepLink\":\"caf\xE9\"}")
                                                   << QByteArray("application/json; charset=ISO-8859-1")
                                                   << QString::fromUtf8("{\"deepLink\":\"caf\xC3\xA9\"}");
        // With no charset named, C3 and A9 are read as two characters, Ã and ©, and so the
        // expected text has four bytes in UTF-8. The next row sends the same bytes with utf-8
        // named and gets a single é.
        QTest::newRow("other text is iso-8859-1 by default")
            << 500 << QByteArray("caf\xC3\xA9") << QByteArray("text/plain")
            << QString::fromUtf8("ApiException(500): caf\xC3\x83\xC2\xA9");
        QTest::newRow("other text with utf-8 named")
            << 500 << QByteArray("caf\xC3\xA9") << QByteArray("text/plain; charset=utf-8")
            << QString::fromUtf8("ApiException(500): caf\xC3\xA9");
        QTest::newRow("json error message")
            << 409 << QByteArray("{\"message\":\"Ro\xCA\xBByxatda bor\"}") << QByteArray("application/json")
            << QString::fromUtf8("ApiException(409): Ro\xCA\xBByxatda bor");
    }
    // Registers the same reply for two operations that read it in separate code, and expects one
    // result from both, so the two readers cannot drift apart.
    void charsets()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, result);
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onText("GET", "/telegram/reset-link/teacher", status, body, contentType);
        f.backend.onText("POST", "/teacher/answer-keys/k1/scan", status, body, contentType);
        QCOMPARE(ops::outcome([](ApiService &api) -> Task<QString> {
                     co_return ops::render(co_await api.getTelegramResetLink());
                 }(*f.api)),
                 result);
        // The sheet scan reads its reply itself, with the same rule.
        const QString image = writeFile(f.folder.path(), QStringLiteral("v.jpg"), kImage);
        // The path is a parameter and not a capture, so the coroutine holds its own copy.
        QCOMPARE(ops::outcome([](ApiService &api, QString path) -> Task<QString> {
                     co_return ops::render(co_await api.scanAnswerSheet(QStringLiteral("k1"), path));
                 }(*f.api, image)),
                 result);
    }
};

// The class is declared in a .cpp file, so the moc output included below is needed for its slots
// to be found and the program to link.
TOVREL_REGISTER_TEST(ApiMediaTest);

#include "media_test.moc"
