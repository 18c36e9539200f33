/*
 * Manages mental arithmetic sets, their assignments and olympiads, and the printed books with
 * their templates. Replies come in two kinds: JSON, checked by expectObject or expectObjectList,
 * and PDF bytes, which downloadPdf fetches by GET and postForPdf by POST. Both PDF paths use
 * looksLikePdf, whose size bound can be replaced for tests through the pdfbound functions. The
 * book calls share bookBody, so the page estimate and the book itself are asked for with the same
 * fields.
 */
#include "services/api_service.h"
#include "services/pdf_bound.h"

namespace {

const QString kSets = QStringLiteral("/mental-arifmetika/sets");
const QString kAssignments = QStringLiteral("/mental-arifmetika/assignments/");
const QString kTemplates = QStringLiteral("/mental-arifmetika/book-templates");

// Builds the body shared by the page estimate, the book and its answers. The two optional values
// are left out when absent, so the server can tell "not given" from a given value.
json::Json bookBody(const std::optional<double> &bindingCm, const std::optional<bool> &combinedAnswers,
                    const QString &title, json::Json topics)
{
    json::Json body = json::Json::object();
    body["title"] = json::utf8(title);
    body["topics"] = std::move(topics);
    if (bindingCm)
        body["bindingCm"] = *bindingCm;
    // This tests whether a value was given, not whether it is true: a given false is sent as
    // false. The answers PDF passes nullopt, and its body has no such key.
    if (combinedAnswers)
        body["combinedAnswers"] = *combinedAnswers;
    return body;
}

// Holds the one bound that setForTests writes and forTests reads. It is static inside the
// function, so it is created on first use and starts empty, which leaves kMaxPdfBytes in force.
std::optional<qsizetype> &boundForTests()
{
    static std::optional<qsizetype> bound;
    return bound;
}

// send takes raw bytes where post takes JSON, so the calls that use send directly turn their body
// into UTF-8 here.
QByteArray bytesOf(const json::Json &body)
{
    return json::dump(body).toUtf8();
}

} // namespace

// Creates a set from the caller's choices plus two fixed values, timeLimitSeconds 0 and
// numberFontSize 72. When not given, pdfColumns becomes 10 and pdfFontSize 12, so those keys are
// sent either way.
Task<ApiService::Json> ApiService::createArifmetikaSet(QString title, Json formulaUnits,
                                                       QString operationType, Json xona, int qator,
                                                       int chainCount, double tezlik, bool showAnswerAtEnd,
                                                       std::optional<QString> numberPattern,
                                                       QString difficulty, std::optional<int> pdfColumns,
                                                       std::optional<int> pdfFontSize)
{
    Json body = Json::object();
    body["title"] = json::utf8(title);
    body["formulaUnits"] = std::move(formulaUnits);
    body["operationType"] = json::utf8(operationType);
    body["xona"] = std::move(xona);
    body["qator"] = qator;
    body["chainCount"] = chainCount;
    body["tezlik"] = tezlik;
    body["timeLimitSeconds"] = 0;
    body["numberFontSize"] = 72;
    body["showAnswerAtEnd"] = showAnswerAtEnd;
    body["pdfColumns"] = pdfColumns.value_or(10);
    body["pdfFontSize"] = pdfFontSize.value_or(12);
    // A missing pattern is sent as an explicit null, unlike the optional fields of a book or an
    // assignment, which are left out.
    body["numberPattern"] = numberPattern ? Json(json::utf8(*numberPattern)) : Json(nullptr);
    body["difficulty"] = json::utf8(difficulty);
    co_return expectObject(co_await post(kSets, std::move(body)), "/mental-arifmetika/sets");
}

// Picks between the plain PDF and the one with answers. showNumbers and combined count just for
// the latter: with answers, showNumbers false and combined true, the path ends in
// "/pdf-answers?showNumbers=false&combined=true"; without answers it ends in "/pdf" whatever they
// are.
Task<QByteArray> ApiService::downloadArifmetikaSetPdf(QString setId, bool withAnswers, bool showNumbers,
                                                      bool combined)
{
    QString path = kSets + QLatin1Char('/') + segment(setId);
    if (!withAnswers) {
        path += QStringLiteral("/pdf");
    } else {
        path += QStringLiteral("/pdf-answers?showNumbers=") +
                (showNumbers ? QStringLiteral("true") : QStringLiteral("false"));
        if (combined)
            path += QStringLiteral("&combined=true");
    }
    // Not a coroutine itself: it hands back downloadPdf's task. The path and the text are passed
    // by value, so nothing in that task refers to this call's locals.
    return downloadPdf(path, QStringLiteral("PDF yuklab olinmadi"));
}

// Only a 200 carries the document; the server answers other 2xx statuses without one. A body
// that is not a PDF (an error page behind a proxy, say) or past the bound is never saved.
Task<QByteArray> ApiService::downloadPdf(QString path, QString failure)
{
    const Reply reply = co_await send("GET", std::move(path), std::nullopt);
    // A 200 with a wrong body fails too, so the exception can carry status 200; callers cannot
    // take the status alone as a sign of success.
    if (reply.status != 200 || !looksLikePdf(reply.body))
        throw ApiException(reply.status, failure);
    co_return reply.body;
}

// Accepts a body whose size is at most the bound, the bound itself included, and which starts with
// "%PDF". An empty body fails the second test.
bool ApiService::looksLikePdf(const QByteArray &body)
{
    return body.size() <= pdfbound::forTests().value_or(kMaxPdfBytes) && body.startsWith("%PDF");
}

namespace pdfbound {

// Passing nullopt brings the normal bound back. The value stays until it is set again, so a test
// that changes it has to reset it.
void setForTests(std::optional<qsizetype> bytes)
{
    boundForTests() = bytes;
}

std::optional<qsizetype> forTests()
{
    return boundForTests();
}

} // namespace pdfbound

// Sends the body and returns the PDF. Any 2xx will do here, where downloadPdf insists on 200. On a
// refusal the server's own "message" is preferred to the fixed failure text.
Task<QByteArray> ApiService::postForPdf(QString path, Json body, QString failure)
{
    const Reply reply = co_await send("POST", std::move(path), bytesOf(body));
    if (reply.status >= 200 && reply.status <= 299) {
        // A 2xx that is no PDF within the bound is refused like a failure without a message.
        if (!looksLikePdf(reply.body))
            throw ApiException(reply.status, failure);
        co_return reply.body;
    }
    // Starts from the fixed text, which stays when the error has no "message", has a null one or
    // is not JSON. A message that is not a string is turned into text rather than dropped.
    QString message = failure;
    try {
        const Json error = decodeJson(reply);
        if (const Json *text = json::find(error, "message"); text && !text->is_null())
            message = json::textForm(*text);
    } catch (const FormatError &) {
        // A body that is not JSON keeps the fixed text.
    }
    throw ApiException(reply.status, message);
}

// Assigns the sets to a group, to listed students, or to both, as the caller fills the optionals;
// neither is checked here. Fields left as nullopt are not sent.
Task<ApiService::Json> ApiService::createArifmetikaAssignment(QStringList setIds, QString title,
                                                              QString outputType, bool isOlympiad,
                                                              std::optional<QString> groupId,
                                                              std::optional<QStringList> studentIds,
                                                              std::optional<QDateTime> dueAt)
{
    Json body = Json::object();
    if (groupId)
        body["groupId"] = json::utf8(*groupId);
    if (studentIds)
        body["studentIds"] = json::textList(*studentIds);
    body["setIds"] = json::textList(setIds);
    body["title"] = json::utf8(title);
    // The due time goes through isoDateTime, so a local time is sent without a zone mark and any
    // other kind is sent as UTC with a "Z".
    if (dueAt)
        body["dueAt"] = json::utf8(isoDateTime(*dueAt));
    body["outputType"] = json::utf8(outputType);
    body["isOlympiad"] = isOlympiad;
    co_return expectObject(co_await post(QStringLiteral("/mental-arifmetika/assignments"), std::move(body)),
                           "/mental-arifmetika/assignments");
}

Task<ApiService::Json> ApiService::getArifmetikaAssignments()
{
    co_return expectObjectList(co_await get(QStringLiteral("/mental-arifmetika/assignments")),
                               "/mental-arifmetika/assignments");
}

Task<> ApiService::deleteArifmetikaAssignment(QString id)
{
    co_await del(kAssignments + segment(id));
}

Task<ApiService::Json> ApiService::startArifmetikaOlympiad(QString id)
{
    co_return expectObject(
        co_await post(kAssignments + segment(id) + QStringLiteral("/start"), Json::object()),
        "/mental-arifmetika/assignments/:id/start");
}

Task<ApiService::Json> ApiService::finishArifmetikaOlympiad(QString id)
{
    co_return expectObject(
        co_await post(kAssignments + segment(id) + QStringLiteral("/finish"), Json::object()),
        "/mental-arifmetika/assignments/:id/finish");
}

Task<ApiService::Json> ApiService::getArifmetikaMonitor(QString id)
{
    co_return expectObject(co_await get(kAssignments + segment(id) + QStringLiteral("/monitor")),
                           "/mental-arifmetika/assignments/:id/monitor");
}

Task<QByteArray> ApiService::downloadArifmetikaResultsPdf(QString id)
{
    return downloadPdf(kAssignments + segment(id) + QStringLiteral("/results-pdf"),
                       QStringLiteral("PDF yuklab olinmadi"));
}

// Asks how many pages the book would have without making it. A refusal is reported with the fixed
// text, and the server's own message is not read, unlike in postForPdf.
Task<qint64> ApiService::estimateArifmetikaBookPages(std::optional<double> bindingCm, bool combinedAnswers,
                                                     QString title, Json topics)
{
    const Json body = bookBody(bindingCm, combinedAnswers, title, std::move(topics));
    // Uses send so that the status can be judged here and the fixed text put in the exception.
    const Reply reply =
        co_await send("POST", QStringLiteral("/mental-arifmetika/book/estimate-pages"), bytesOf(body));
    if (reply.status < 200 || reply.status > 299)
        throw ApiException(reply.status, QStringLiteral("Sahifalar soni hisoblanmadi"));
    const Json object = json::requireObject(decodeJson(reply), "/mental-arifmetika/book/estimate-pages");
    co_return json::strictInt(object, "pages");
}

Task<QByteArray> ApiService::downloadArifmetikaBookPdf(std::optional<double> bindingCm, bool combinedAnswers,
                                                       QString title, Json topics)
{
    return postForPdf(QStringLiteral("/mental-arifmetika/book/pdf"),
                      bookBody(bindingCm, combinedAnswers, title, std::move(topics)),
                      QStringLiteral("Kitob yaratilmadi"));
}

Task<QByteArray> ApiService::downloadArifmetikaBookAnswersPdf(std::optional<double> bindingCm, QString title,
                                                              Json topics)
{
    return postForPdf(QStringLiteral("/mental-arifmetika/book/answers-pdf"),
                      bookBody(bindingCm, std::nullopt, title, std::move(topics)),
                      QStringLiteral("Javoblar PDF yaratilmadi"));
}

Task<ApiService::Json> ApiService::getArifmetikaBookTemplates()
{
    co_return expectObjectList(co_await get(kTemplates), "/mental-arifmetika/book-templates");
}

Task<ApiService::Json> ApiService::getArifmetikaBookTemplate(QString id)
{
    co_return expectObject(co_await get(kTemplates + QLatin1Char('/') + segment(id)),
                           "/mental-arifmetika/book-templates/:id");
}

Task<ApiService::Json> ApiService::saveArifmetikaBookTemplate(QString name, Json payload)
{
    Json body = Json::object();
    body["name"] = json::utf8(name);
    body["payload"] = std::move(payload);
    co_return expectObject(co_await post(kTemplates, std::move(body)), "/mental-arifmetika/book-templates");
}

Task<> ApiService::deleteArifmetikaBookTemplate(QString id)
{
    co_await del(kTemplates + QLatin1Char('/') + segment(id));
}
