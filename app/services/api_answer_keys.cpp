/*
 * Stores answer keys on the server, sends photographed sheets to be scanned against them and reads
 * or deletes the results. Most routes hang off kAnswerKeys, with the key's id and then the scan or
 * result part appended. Plain calls go through post, get and del, but a scan builds a multipart
 * form and judges the reply's status itself. Lists pass through objectItems, so callers receive
 * arrays made up of objects.
 */
#include "services/api_service.h"

#include <QFile>
#include <QHttpMultiPart>

namespace {

const QString kAnswerKeys = QStringLiteral("/teacher/answer-keys");

// Every saved key and scan result is an object.
json::Json objectItems(json::Json list, const char *what)
{
    // The list is checked in place and then returned unchanged; the first item that is not an
    // object refuses all of it.
    for (const json::Json &item : json::requireList(list, what))
        json::requireObject(item, what);
    return list;
}

} // namespace

// Returns the id the server gave the new key, which the delete, scan and result calls take as
// keyId. A reply without that id is an error even though the key may have been stored.
Task<QString> ApiService::uploadAnswerKey(QString name, int questionCount, int optionCount, Json variants,
                                          std::optional<QString> guruhId,
                                          std::optional<QStringList> studentIds)
{
    Json body = Json::object();
    body["name"] = json::utf8(name);
    body["questionCount"] = questionCount;
    body["optionCount"] = optionCount;
    body["variants"] = std::move(variants);
    if (guruhId)
        body["guruhId"] = json::utf8(*guruhId);
    // Presence decides, not length: nullopt leaves "studentIds" out, while an empty list is sent
    // as [].
    if (studentIds) {
        Json ids = Json::array();
        for (const QString &id : *studentIds)
            ids.push_back(json::utf8(id));
        body["studentIds"] = std::move(ids);
    }
    const Json reply = expectObject(co_await post(kAnswerKeys, std::move(body)), "/teacher/answer-keys");
    co_return json::requiredText(reply, "id");
}

Task<ApiService::Json> ApiService::fetchAnswerKeys()
{
    co_return objectItems(expectList(co_await get(kAnswerKeys), "/teacher/answer-keys"),
                          "/teacher/answer-keys");
}

Task<> ApiService::deleteAnswerKey(QString keyId)
{
    co_await del(kAnswerKeys + QLatin1Char('/') + segment(keyId));
}

// The image is read before anything is sent, so a path that cannot be opened fails with PlainError
// and no request is made. The student and group are separate text parts and are left out when not
// given.
Task<ApiService::Json> ApiService::scanAnswerSheet(QString keyId, QString imagePath,
                                                   std::optional<QString> guruhId,
                                                   std::optional<QString> studentId,
                                                   std::optional<QString> studentName)
{
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly))
        throw PlainError(QStringLiteral("Cannot open file: ") + imagePath);
    // The unique_ptr owns the form while it is being filled, so an exception on the way frees it.
    // The release below hands it over to sendMultipart.
    auto parts = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart image =
        filePart(QStringLiteral("image"), fileNameOf(imagePath), QStringLiteral("application/octet-stream"));
    // The whole image is copied into the part, so the file can be closed before the upload starts.
    image.setBody(file.readAll());
    file.close();
    parts->append(image);
    if (studentId)
        parts->append(textPart(QStringLiteral("studentId"), *studentId));
    if (studentName)
        parts->append(textPart(QStringLiteral("studentName"), *studentName));
    if (guruhId)
        parts->append(textPart(QStringLiteral("guruhId"), *guruhId));
    const Reply reply = co_await sendMultipart(
        kAnswerKeys + QLatin1Char('/') + segment(keyId) + QStringLiteral("/scan"), parts.release());
    // Read here rather than through parse: a refused sheet must not sign the teacher out.
    if (reply.status < 200 || reply.status > 299)
        throw ApiException(reply.status, errorMessage(reply));
    // Reached with a 2xx status alone; a body that is not a JSON object is still refused.
    co_return json::requireObject(decodeJson(reply), "/teacher/answer-keys/:id/scan");
}

Task<ApiService::Json> ApiService::getScanResults(QString keyId)
{
    const QString path = kAnswerKeys + QLatin1Char('/') + segment(keyId) + QStringLiteral("/scan-results");
    co_return objectItems(expectList(co_await get(path), "/teacher/answer-keys/:id/scan-results"),
                          "/teacher/answer-keys/:id/scan-results");
}

Task<> ApiService::deleteScanResult(QString keyId, QString resultId)
{
    co_await del(kAnswerKeys + QLatin1Char('/') + segment(keyId) + QStringLiteral("/scan-results/") +
                 segment(resultId));
}
