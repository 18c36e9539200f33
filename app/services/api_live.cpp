/*
 * Runs live sessions, looks up similar problems and uploads videos, documents and book files. The
 * JSON calls go through get and post, which throw on a refusal, and then check the reply's shape.
 * Uploads build a multipart body and use sendMultipart, which returns the raw status, so each one
 * tests it before decoding the reply. That route does not pass through parse, so a 401 on an
 * upload raises an error without clearing the token.
 */
#include "services/api_service.h"

#include <QHttpMultiPart>

namespace {

// The text after the last "." of a file name, in lower case, or the fallback without a ".".
QString extensionOf(const QString &fileName, const QString &fallback)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The last dot counts: "lesson.1.MP4" gives "mp4", while "lesson" gives the fallback.
    return dot < 0 ? fallback : fileName.mid(dot + 1).toLower();
}

// Joins the text and the status, as in "PDF yuklashda xatolik (413)". The text is read as Latin-1,
// and the server's own message is not included.
PlainError uploadFailure(const char *text, int status)
{
    return PlainError(QLatin1String(text) + QStringLiteral(" (%1)").arg(status));
}

// The same 200 to 299 range that parse accepts for JSON calls.
bool succeeded(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

Task<ApiService::Json> ApiService::createLiveSession(QString contentId, QString mode)
{
    // Called for its check alone, as the id goes into the body and not the path. An empty id, "."
    // or ".." throws ArgumentError before anything is sent.
    idSegment(contentId);
    Json body = Json::object();
    body["contentId"] = json::utf8(contentId);
    body["mode"] = json::utf8(mode);
    co_return expectObject(co_await post(QStringLiteral("/live-session"), std::move(body)), "/live-session");
}

// Gives no value for a 404, an unreadable success body, or a reply without a usable id. Other
// refusals and transport errors go on to the caller, who can therefore take an empty result as "no
// session".
Task<std::optional<ApiService::Json>> ApiService::getLiveSessionByContent(QString contentId)
{
    const QString path = QStringLiteral("/live-session/content/") + idSegment(contentId);
    std::optional<Json> reply;
    try {
        reply = co_await get(path);
    } catch (const ApiException &error) {
        // A 404 is the usual "no live session yet"; any other refusal is a real failure, and
        // creating a second session on it would be wrong.
        if (error.statusCode != 404)
            throw;
        co_return std::nullopt;
    } catch (const FormatError &) {
        // Reached when a success reply is not valid JSON. Refusals with a plain text body arrive
        // as ApiException instead, because errorMessage handles their FormatError.
        co_return std::nullopt;
    }
    // The first test covers an empty body, the second a JSON null or a list.
    if (!reply || !reply->is_object())
        co_return std::nullopt;
    const Json *id = json::find(*reply, "id");
    // The type test must come before get_ref, which throws on a value that is not a string. A
    // numeric id such as 7 thus counts as no session.
    if (!id || !id->is_string() || id->get_ref<const std::string &>().empty())
        co_return std::nullopt;
    co_return reply;
}

// Takes the session's id, not the content id that createLiveSession was given.
Task<ApiService::Json> ApiService::startLiveSession(QString sessionId)
{
    co_return expectObject(
        co_await post(QStringLiteral("/live-session/") + idSegment(sessionId) + QStringLiteral("/start"),
                      Json::object()),
        "/live-session/:id/start");
}

Task<ApiService::Json> ApiService::endLiveSession(QString sessionId)
{
    co_return expectObject(
        co_await post(QStringLiteral("/live-session/") + idSegment(sessionId) + QStringLiteral("/end"),
                      Json::object()),
        "/live-session/:id/end");
}

Task<ApiService::Json> ApiService::getLiveMonitorData(QString sessionId)
{
    co_return expectObject(
        co_await get(QStringLiteral("/live-session/") + idSegment(sessionId) + QStringLiteral("/monitor")),
        "/live-session/:id/monitor");
}

Task<ApiService::Json> ApiService::getLiveStudentDetail(QString sessionId, QString studentId)
{
    // The ids are escaped one by one, so a slash inside either can't add a path level.
    const QString path = QStringLiteral("/live-session/") + idSegment(sessionId) +
                         QStringLiteral("/student/") + idSegment(studentId) + QStringLiteral("/detail");
    co_return expectObject(co_await get(path), "/live-session/:id/student/:id/detail");
}

// Looks up by content id like getLiveSessionByContent, but a 404 is thrown here and not turned
// into an empty result.
Task<ApiService::Json> ApiService::getLiveResultsByContent(QString contentId)
{
    co_return expectObject(co_await get(QStringLiteral("/live-session/content/") + idSegment(contentId) +
                                        QStringLiteral("/results")),
                           "/live-session/content/:id/results");
}

Task<ApiService::Json> ApiService::checkSimilarMasala(QString text)
{
    const Json body = json::object({{"text", json::utf8(text)}});
    const Json reply = expectObject(co_await post(QStringLiteral("/teacher/masalalar-search/check"), body),
                                    "/teacher/masalalar-search/check");
    const Json *matches = json::find(reply, "matches");
    // A missing or null "matches" means no hits and becomes an empty array, so callers can loop
    // without a null test. Other values must pass the object list check.
    if (!matches || matches->is_null())
        co_return Json::array();
    co_return expectObjectList(*matches, "matches");
}

Task<ApiService::Json> ApiService::getForeignMasalaContent(QString contentId)
{
    co_return expectObject(
        co_await get(QStringLiteral("/teacher/masalalar-search/content/") + idSegment(contentId)),
        "/teacher/masalalar-search/content/:id");
}

Task<ApiService::Json> ApiService::validateYoutubeUrl(QString youtubeUrl)
{
    const Json body = json::object({{"youtubeUrl", json::utf8(youtubeUrl)}});
    co_return expectObject(co_await post(QStringLiteral("/youtube/validate"), body), "/youtube/validate");
}

Task<ApiService::UploadedVideo> ApiService::uploadVideoFile(QString filePath, Progress progress)
{
    const QString name = fileNameOf(filePath);
    // The unique_ptr frees the parts if a later step throws, for example when the file can't be
    // opened. Once released, they belong to sendMultipart.
    auto parts = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    // The subtype is the file's extension: "a.mov" is sent as "video/mov", and a name without a
    // dot as "video/mp4".
    QHttpPart part = filePart(QStringLiteral("file"), name,
                              QStringLiteral("video/") + extensionOf(name, QStringLiteral("mp4")));
    // setBodyDevice does not take ownership, so the device is made a child of the parts and lives
    // as long as they do.
    part.setBodyDevice(progressFile(filePath, std::move(progress), parts.get()));
    parts->append(part);
    const Reply reply = co_await sendMultipart(QStringLiteral("/upload/video"), parts.release());
    if (!succeeded(reply.status))
        throw uploadFailure("Video yuklashda xatolik", reply.status);
    const Json object = json::requireObject(decodeJson(reply), "/upload/video");
    UploadedVideo video;
    // The url is the one field read as required.
    video.url = json::requiredText(object, "url");
    video.coverUrl = json::nullableText(object, "coverUrl");
    // Tested first so that a reply without a duration leaves the field at its default.
    if (json::isPresent(object, "durationSeconds"))
        video.durationSeconds = json::truncatedNumber(object, "durationSeconds");
    video.videoKey = json::nullableText(object, "videoKey");
    co_return video;
}

Task<QString> ApiService::getCoverAtTime(QString videoKey, int seconds)
{
    // Escaping turns "?" and "/" in the key into %3F and %2F, so the key can't start a query of
    // its own before "?seconds=". The seconds are sent without a range check.
    const QString path = QStringLiteral("/upload/video/cover-at/") + segment(videoKey) +
                         QStringLiteral("?seconds=") + QString::number(seconds);
    const Json reply = expectObject(co_await get(path), "/upload/video/cover-at/:key");
    co_return json::requiredText(reply, "coverUrl");
}

Task<ApiService::Json> ApiService::parseTestDocument(QString filePath, Progress progress)
{
    const QString name = fileNameOf(filePath);
    // The extension is already in lower case, so "Test.DOCX" matches. Any other name, with or
    // without an extension, is declared as PDF.
    const QString mediaType =
        extensionOf(name, QStringLiteral("pdf")) == QLatin1String("docx")
            ? QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")
            : QStringLiteral("application/pdf");
    auto parts = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart part = filePart(QStringLiteral("file"), name, mediaType);
    part.setBodyDevice(progressFile(filePath, std::move(progress), parts.get()));
    parts->append(part);
    const Reply reply =
        co_await sendMultipart(QStringLiteral("/upload/parse-test-document"), parts.release());
    if (!succeeded(reply.status))
        throw uploadFailure("Hujjatni tahlil qilishda xatolik", reply.status);
    co_return json::requireObject(decodeJson(reply), "/upload/parse-test-document");
}

Task<QString> ApiService::uploadBookImage(QByteArray bytes, std::optional<QString> fileName)
{
    // The default name also decides the media type: without a file name the part is sent as
    // "image/jpg".
    const QString name = fileName.value_or(QStringLiteral("cover.jpg"));
    auto parts = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart part = filePart(QStringLiteral("file"), name,
                              QStringLiteral("image/") + extensionOf(name, QStringLiteral("jpg")));
    // The bytes are held by the part itself, so no device has to be kept alive, and no progress is
    // reported.
    part.setBody(bytes);
    parts->append(part);
    const Reply reply = co_await sendMultipart(QStringLiteral("/book/upload-image"), parts.release());
    if (!succeeded(reply.status))
        throw uploadFailure("Rasm yuklashda xatolik", reply.status);
    co_return json::requiredText(json::requireObject(decodeJson(reply), "/book/upload-image"), "imageKey");
}

Task<ApiService::Json> ApiService::uploadBookPdfBytes(QByteArray bytes)
{
    auto parts = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    // Raw bytes carry no file name, so a fixed name and type are declared; the content is not
    // checked to be a PDF.
    QHttpPart part =
        filePart(QStringLiteral("file"), QStringLiteral("book.pdf"), QStringLiteral("application/pdf"));
    part.setBody(bytes);
    parts->append(part);
    const Reply reply = co_await sendMultipart(QStringLiteral("/book/upload-pdf"), parts.release());
    if (!succeeded(reply.status))
        throw uploadFailure("PDF yuklashda xatolik", reply.status);
    co_return json::requireObject(decodeJson(reply), "/book/upload-pdf");
}
