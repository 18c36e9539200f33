/*
 * Sends requests to the base URL with the bearer token and turns replies into JSON or exceptions.
 * The verb helpers call request, which gets the raw reply from send and then runs parse, or
 * parseBody on a worker for large successes. All of them share m_token: loadToken and saveToken
 * set it, and a 401 seen by parse clears it and calls onUnauthorized. Until it is set, requests go
 * out without an Authorization header, so loadToken should finish before the first call that needs
 * one. Multipart uploads go through sendMultipart, which leaves judging the status to its caller.
 */
#include "services/api_service.h"

#include "services/preferences.h"
#include "services/token_vault.h"

#include "async/awaiters.h"
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>

namespace {

// Upper bound in bytes (262144) for the reply's read buffer, and so for what one readyRead has to
// copy.
constexpr qint64 kReplyPieceBytes = 256 * 1024;

// Sent by login and register_. Push registration uses currentPlatformName, a different value, so
// changing one leaves the other as it was.
const QString kAuthPlatform = QStringLiteral("desktop");

// Counts what the multipart writer reads and reports the share of the file's length.
class ProgressFile : public QIODevice {
public:
    ProgressFile(const QString &path, ApiService::Progress progress, QObject *parent)
        : QIODevice(parent), m_file(path), m_progress(std::move(progress))
    {
    }

    // The file is opened first, so the device does not count as open when the file failed. The
    // length is read once here, and both size() and the progress share rely on it.
    bool open(OpenMode mode) override
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        m_length = m_file.size();
        return QIODevice::open(mode);
    }
    // Random access lets the multipart writer learn the size up front and rewind the body if it
    // has to be sent again.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    // The base class and the file each keep a position, and both must move or later reads would
    // return the wrong bytes. The count follows, so progress drops back after a rewind.
    bool seek(qint64 position) override
    {
        if (!QIODevice::seek(position) || !m_file.seek(position))
            return false;
        m_count = position;
        return true;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 read = m_file.read(data, maxSize);
        if (read > 0) {
            // Counts bytes read from the file, not bytes the server confirmed: 524288 of 2097152
            // reports 0.25. The length test avoids a division by zero. End of file and read errors
            // skip the report and are returned unchanged.
            m_count += read;
            if (m_length > 0 && m_progress)
                m_progress(static_cast<double>(m_count) / static_cast<double>(m_length));
        }
        return read;
    }
    // The device is read-only, so a write reports failure.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    ApiService::Progress m_progress;
    qint64 m_length = 0;
    qint64 m_count = 0;
};

// Quotes and line breaks would end the header field early.
QByteArray quotedHeaderValue(const QString &value)
{
    // The percent sign itself is left alone: a"b.pdf becomes "a%22b.pdf" within quotes, and
    // 50%.pdf keeps its name.
    QByteArray bytes = value.toUtf8();
    bytes.replace("\"", "%22").replace("\r", "%0D").replace("\n", "%0A");
    return '"' + bytes + '"';
}

// Finds the charset parameter in any letter case and strips its quotes: text/html; Charset="UTF-8"
// gives utf-8. Without the parameter the result is empty, which decodeBody takes as "choose by
// media type".
QByteArray charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &piece : contentType.split(';')) {
        const QByteArray trimmed = piece.trimmed();
        if (trimmed.toLower().startsWith("charset=")) {
            // 8 is the length of "charset=".
            QByteArray name = trimmed.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
                name = name.mid(1, name.size() - 2);
            return name.toLower();
        }
    }
    return {};
}

} // namespace

const QString ApiService::currentPlatformName = QStringLiteral("windows");

// The preferences are held by reference and must outlive this object, while the vault is owned.
// The network manager has both a QObject parent and a unique_ptr; the member is destroyed before
// the QObject base, which removes it from the child list, so it is deleted once. The redirect
// policy follows redirects but refuses a step from https to http.
ApiService::ApiService(Preferences &preferences, std::unique_ptr<TokenVault> vault, QString baseUrl,
                       QObject *parent)
    : QObject(parent), m_preferences(preferences), m_vault(std::move(vault)), m_baseUrl(std::move(baseUrl)),
      m_network(std::make_unique<QNetworkAccessManager>(this))
{
    // A child, so tests can tell whether a request is still in flight.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// Defined where TokenVault is a complete type, which unique_ptr needs to delete it.
ApiService::~ApiService() = default;

// Replaces whatever token is in memory with what the vault holds.
Task<> ApiService::loadToken()
{
    m_token = co_await m_vault->read();
}

// Memory is set first, so requests started while the vault is still writing already carry the new
// token. The copy must also come before the move, which may empty the parameter.
Task<> ApiService::saveToken(QString token)
{
    m_token = token;
    co_await m_vault->write(std::move(token));
}

Task<> ApiService::clearToken()
{
    // Must stay ahead of the first suspension: parse starts this task without awaiting it and
    // counts on the token being gone at once.
    m_token.reset();
    co_await m_vault->remove();
}

// Escapes one path segment: "a b/c" becomes "a%20b%2Fc". An empty value passes; where that would
// change the route, idSegment is the one to use.
QString ApiService::segment(const QString &value)
{
    // URLs decode %2E again, so a segment of dots would still climb the path.
    if (value == QLatin1String(".") || value == QLatin1String(".."))
        throw ArgumentError(QStringLiteral("path segment \"%1\"").arg(value));
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Without this check an empty id would turn "/live-session/:id/start" into "/live-session//start".
QString ApiService::idSegment(const QString &value)
{
    if (value.isEmpty())
        throw ArgumentError(QStringLiteral("empty id"));
    return segment(value);
}

// Pairs without a value are skipped, but an empty string is kept: a missing "a" and an empty "b"
// give "?b=". With nothing to send the result is empty, so it can be appended to a path without a
// test.
QString ApiService::query(std::initializer_list<std::pair<const char *, std::optional<QString>>> pairs)
{
    QStringList items;
    for (const auto &[key, value] : pairs) {
        if (value)
            items << QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(key))) + QLatin1Char('=') +
                         QString::fromLatin1(QUrl::toPercentEncoding(*value));
    }
    return items.isEmpty() ? QString() : QLatin1Char('?') + items.join(QLatin1Char('&'));
}

QString ApiService::fileNameOf(const QString &path)
{
    // Either separator may come last, as in C:\docs/a.pdf, which gives a.pdf. With neither, both
    // searches return -1 and the whole text is kept.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

// Built anew for each request, so a token change takes effect with the next one.
QHash<QString, QString> ApiService::headers() const
{
    QHash<QString, QString> result{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    if (m_token)
        result.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *m_token);
    return result;
}

QString ApiService::decodeBody(const Reply &reply)
{
    QByteArray charset = charsetOf(reply.contentType);
    if (charset.isEmpty()) {
        // Without a declared charset, application/json is read as UTF-8 and other types as
        // Latin-1. The type is compared without its parameters.
        const QByteArray mediaType = reply.contentType.split(';').value(0).trimmed().toLower();
        charset = mediaType == "application/json" ? QByteArray("utf-8") : QByteArray("iso-8859-1");
    }
    QStringDecoder decoder(charset.constData());
    // An unknown charset name falls back to UTF-8, so decoding goes on and does not fail.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(reply.body);
}

// Prefers the "message" field: {"message":"Not found"} gives Not found. If the field is missing or
// null, or the body is not JSON, the whole text is returned.
QString ApiService::errorMessage(const Reply &reply)
{
    const QString text = decodeBody(reply);
    try {
        const Json body = json::parse(text);
        if (const Json *message = json::find(body, "message"); message && !message->is_null())
            return json::textForm(*message);
    } catch (const FormatError &) {
        // A body that is not JSON is the message itself.
    }
    return text;
}

// No value means an empty body, which differs from a body holding JSON null. It works from the
// reply alone and touches no member, which lets request run it on a worker.
std::optional<ApiService::Json> ApiService::parseBody(const Reply &reply)
{
    const QString text = decodeBody(reply);
    if (text.isEmpty())
        return std::nullopt;
    return json::parse(text);
}

std::optional<ApiService::Json> ApiService::parse(const Reply &reply)
{
    if (reply.status >= 200 && reply.status <= 299)
        return parseBody(reply);
    const QString message = errorMessage(reply);
    // A 401 without a token, such as a wrong password at sign-in, just throws and signs nobody
    // out.
    if (reply.status == 401 && m_token) {
        // Started, not awaited: every later read already sees no token, so a burst of 401s
        // signs out once.
        clearToken();
        // Runs after the token is gone and before the exception, so the handler already sees the
        // signed-out state.
        if (onUnauthorized)
            onUnauthorized();
    }
    throw ApiException(reply.status, message);
}

// Rejects an empty body and any JSON that is not an object, then moves the checked value out. The
// label appears in the error text.
ApiService::Json ApiService::expectObject(std::optional<Json> value, const char *what)
{
    if (!value)
        throw TypeError(QStringLiteral("type 'Null' is not a subtype of type 'Map<String, dynamic>' (%1)")
                            .arg(QLatin1String(what)));
    json::requireObject(*value, what);
    return std::move(*value);
}

// The list counterpart of expectObject: "[]" passes, an empty body throws.
ApiService::Json ApiService::expectList(std::optional<Json> value, const char *what)
{
    if (!value)
        throw TypeError(QStringLiteral("type 'Null' is not a subtype of type 'List<dynamic>' (%1)")
                            .arg(QLatin1String(what)));
    json::requireList(*value, what);
    return std::move(*value);
}

Task<ApiService::Reply> ApiService::send(QByteArray verb, QString path, std::optional<QByteArray> body,
                                         int transferTimeoutMs)
{
    // The path is already percent-encoded, so it is parsed as encoded text; otherwise the escapes
    // made by segment could be encoded a second time.
    QNetworkRequest request(QUrl::fromEncoded((m_baseUrl + path).toUtf8(), QUrl::TolerantMode));
    // Zero or less sets no limit on this request. The limit concerns time without any data moving,
    // not the total duration.
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    // Kept in a variable because headers() returns a new hash each time, and begin and end must
    // come from the same one.
    const auto fields = headers();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        request.setRawHeader(it.key().toLatin1(), it.value().toUtf8());
    if (body) {
        // Replaces the Content-Type set from headers() just above.
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
        // Writes go ahead of queued background loads (a start sends a dozen GETs at once).
        request.setPriority(QNetworkRequest::HighPriority);
    }
    QNetworkReply *raw = body ? m_network->sendCustomRequest(request, verb, *body)
                              : m_network->sendCustomRequest(request, verb);
    // Deleted later and not at once, since the coroutine may resume inside a signal of this same
    // reply. The deleter also runs when an exception leaves the function.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        raw, [](QNetworkReply *r) { r->deleteLater(); });
    // Taken as it arrives, a bounded piece at a time (the download waits while its buffer is
    // full): copying megabytes out of the reply in one go, or joining them, would hold the loop.
    raw->setReadBufferSize(kReplyPieceBytes);
    // Shared between the signal handler, this coroutine and the worker job, so the pieces live as
    // long as the last of them.
    auto pieces = std::make_shared<QByteArrayList>();
    QObject::connect(raw, &QIODevice::readyRead, raw, [raw, pieces] { pieces->append(raw->readAll()); });
    co_await async::finished(reply.get());
    // Without a status there was no HTTP answer, for instance a refused connection or a timeout. A
    // 404 or 500 does have one and is returned as an ordinary reply for parse to judge.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw TransportError(reply->errorString());
    // Picks up bytes still buffered when the reply finished; without this the end of the body
    // could be lost.
    pieces->append(reply->readAll());
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    qsizetype size = 0;
    for (const QByteArray &piece : *pieces)
        size += piece.size();
    // request compares against the same limit, so a large success is both joined and parsed away
    // from the calling thread.
    if (size < kWorkerReplyBytes)
        co_return Reply{status.toInt(), contentType, pieces->join()};
    // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
    auto job = [pieces] { return pieces->join(); };
    Task<QByteArray> joining = async::onWorker(this, std::move(job));
    QByteArray joined = co_await std::move(joining);
    co_return Reply{status.toInt(), contentType, std::move(joined)};
}

// Takes over the parts. The status is returned unjudged, and a missing one throws TransportError
// as in send.
Task<ApiService::Reply> ApiService::sendMultipart(QString path, QHttpMultiPart *parts)
{
    QNetworkRequest request(QUrl::fromEncoded((m_baseUrl + path).toUtf8(), QUrl::TolerantMode));
    // headers() is not used, because its JSON Content-Type would displace the multipart type and
    // boundary that Qt fills in.
    if (m_token)
        request.setRawHeader("Authorization", (QStringLiteral("Bearer ") + *m_token).toUtf8());
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network->post(request, parts), [](QNetworkReply *r) { r->deleteLater(); });
    // The parts must stay alive while they are being sent; as a child of the reply they are freed
    // with it.
    parts->setParent(reply.get());
    co_await async::finished(reply.get());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw TransportError(reply->errorString());
    co_return Reply{status.toInt(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                    reply->readAll()};
}

// Sets the headers only; the caller adds the body. Directories are cut from the name, so a local
// path does not reach the server.
QHttpPart ApiService::filePart(const QString &field, const QString &fileName, const QString &mediaType)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quotedHeaderValue(field) +
                                                 "; filename=" + quotedHeaderValue(fileNameOf(fileName)));
    part.setRawHeader("Content-Type", mediaType.toUtf8());
    return part;
}

QHttpPart ApiService::textPart(const QString &field, const QString &value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quotedHeaderValue(field));
    // The value goes into the body, where quotes and line breaks need no escaping, unlike the
    // field name.
    part.setBody(value.toUtf8());
    return part;
}

QIODevice *ApiService::progressFile(const QString &path, Progress progress, QObject *parent)
{
    auto *file = new ProgressFile(path, std::move(progress), parent);
    // Opened here so that a missing file fails before any request starts. On failure the object is
    // deleted at once and does not wait for its parent.
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        throw PlainError(QStringLiteral("Cannot open file: ") + path);
    }
    return file;
}

Task<std::optional<ApiService::Json>> ApiService::request(QByteArray verb, QString path,
                                                          std::optional<Json> body, int transferTimeoutMs)
{
    // Stays empty when there is no body, which send takes as a request without content.
    std::optional<QByteArray> bytes;
    // Compact output. Bytes that are not valid UTF-8 are replaced, where the default handler would
    // throw.
    if (body)
        bytes = QByteArray::fromStdString(body->dump(-1, ' ', false, Json::error_handler_t::replace));
    Reply reply = co_await send(std::move(verb), std::move(path), std::move(bytes), transferTimeoutMs);
    // Reading a list of thousands of rows takes longer than a frame.
    if (reply.status >= 200 && reply.status <= 299 && reply.body.size() >= kWorkerReplyBytes) {
        // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
        auto job = [reply = std::move(reply)] { return parseBody(reply); };
        // The reply has been moved into the job, so nothing below this point on this branch may
        // read it.
        Task<std::optional<Json>> parsing = async::onWorker(this, std::move(job));
        co_return co_await std::move(parsing);
    }
    // Handles small successes and refusals of any size. Refusals must stay off the worker, because
    // parse changes m_token and calls onUnauthorized.
    co_return parse(reply);
}

// Hands on the task of request without being a coroutine itself, and leaves the timeout at its
// declared default.
Task<std::optional<ApiService::Json>> ApiService::get(QString path)
{
    return request("GET", std::move(path), std::nullopt);
}

Task<std::optional<ApiService::Json>> ApiService::post(QString path, Json body)
{
    return request("POST", std::move(path), std::move(body));
}

Task<std::optional<ApiService::Json>> ApiService::patch(QString path, Json body)
{
    return request("PATCH", std::move(path), std::move(body));
}

// Drops the parsed reply, but a refusal still throws.
Task<> ApiService::del(QString path)
{
    co_await request("DELETE", std::move(path), std::nullopt);
}

// Sign-in and registration store the token before they hand back the teacher object.
Task<ApiService::Json> ApiService::signIn(QString path, Json body)
{
    // A refused sign-in throws inside post, so the token in memory and in the vault stays
    // untouched by the lines below.
    const Json reply = expectObject(co_await post(std::move(path), std::move(body)), "sign-in reply");
    const QString token = json::requiredText(reply, "token");
    co_await saveToken(token);
    const Json *teacher = json::find(reply, "teacher");
    // find returns a pointer, so a missing teacher has to be caught before it is dereferenced.
    if (!teacher)
        throw TypeError(
            QStringLiteral("type 'Null' is not a subtype of type 'Map<String, dynamic>' (teacher)"));
    co_return json::requireObject(*teacher, "teacher");
}

Task<ApiService::Json> ApiService::login(QString phone, QString password)
{
    Json body = Json::object();
    body["phone"] = json::utf8(phone);
    body["password"] = json::utf8(password);
    body["platform"] = json::utf8(kAuthPlatform);
    return signIn(QStringLiteral("/auth/login"), std::move(body));
}

// The trailing underscore is needed because register is a C++ keyword.
Task<ApiService::Json> ApiService::register_(QString firstName, QString lastName, QString password,
                                             QString phone, QString telegramCode)
{
    Json body = Json::object();
    body["firstName"] = json::utf8(firstName);
    body["lastName"] = json::utf8(lastName);
    body["phone"] = json::utf8(phone);
    body["password"] = json::utf8(password);
    body["telegramCode"] = json::utf8(telegramCode);
    body["platform"] = json::utf8(kAuthPlatform);
    return signIn(QStringLiteral("/auth/register"), std::move(body));
}

// With a stored token the server no longer accepts, the 401 signs out through parse.
Task<ApiService::Json> ApiService::getMe()
{
    co_return expectObject(co_await get(QStringLiteral("/auth/me")), "/auth/me");
}

Task<> ApiService::updateSubject(QString subjectKey)
{
    const Json body = json::object({{"subject", json::utf8(subjectKey)}});
    co_await patch(QStringLiteral("/auth/subject"), body);
}

Task<ApiService::Json> ApiService::setSpecialization(QString key)
{
    const Json body = json::object({{"key", json::utf8(key)}});
    co_return expectObject(co_await patch(QStringLiteral("/auth/specialization"), body),
                           "/auth/specialization");
}

// Sends the same body as setSpecialization, but as a POST to a different path, so the two calls
// are not interchangeable.
Task<ApiService::Json> ApiService::changeSpecialization(QString key)
{
    const Json body = json::object({{"key", json::utf8(key)}});
    co_return expectObject(co_await post(QStringLiteral("/auth/specialization/change"), body),
                           "/auth/specialization/change");
}

// This token identifies the push target and travels in the body; it is separate from m_token,
// which goes into the header.
Task<> ApiService::registerPushToken(QString token)
{
    Json body = Json::object();
    body["token"] = json::utf8(token);
    body["platform"] = json::utf8(currentPlatformName);
    co_await post(QStringLiteral("/push/teacher/register-token"), std::move(body));
}

// Must be called before clearToken, or the request goes out without an Authorization header.
Task<> ApiService::unregisterPushToken(QString token)
{
    const Json body = json::object({{"token", json::utf8(token)}});
    co_await post(QStringLiteral("/push/teacher/unregister-token"), body);
}
