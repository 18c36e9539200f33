/*
 * Runs the local backend as a child process and checks it over loopback HTTP with the requests the
 * app's screens send. Apart from the first step of the route test, which only lists the routes, a
 * test starts its own process, takes the address from its standard output, logs in through Client
 * and sends its requests with the token it got. What one request changes is what later ones see,
 * so the order of calls matters inside a test, while nothing carries over to the next. Answers are
 * mostly collected first, the process is stopped, and only then are they checked.
 */
#include "support/test_main.h"

#include <QBuffer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Qt Test runs each private slot as a test of its own. The slots share no members: process, client
// and token are locals, so a slot can be run alone or moved without changing the others.
class LocalBackendTest : public QObject {
    Q_OBJECT
private slots:
    void everyRouteAnswers();
    void journalChangesAreKept();
    void profileChangesAreKept();
    void liveRoutesAnswerThroughThePeer();
    void abandonedRepliesLeaveThePeerFree();
    void answerKeysAreKeptAndSheetsGraded();
};

namespace {

// One request a screen sends; "{code}" is the sign-up code the backend handed out.
struct Call {
    // Sent as written and compared as the first word of a route line, so it has to be in capitals.
    const char *method;
    // May carry a query, which goes out with the request but is cut off before the path is matched
    // against a route.
    const char *path;
    // Null for a request without a body; everyRouteAnswers then sends an empty byte array.
    const char *body = nullptr;
};

// A request of every route the sample data serves, with ids it holds.
const Call kCalls[] = {
    {"POST", "/mental-arifmetika/book/estimate-pages",
     R"({"title":"K","topics":[{"name":"a"}],"combinedAnswers":true})"},
    {"POST", "/mental-arifmetika/book/pdf",
     R"({"title":"K","topics":[{"name":"a"}],"combinedAnswers":true})"},
    {"POST", "/mental-arifmetika/book/answers-pdf", R"({"title":"K","topics":[{"name":"a"}]})"},
    {"GET", "/mental-arifmetika/book-templates"},
    {"GET", "/mental-arifmetika/book-templates/tpl1"},
    {"POST", "/mental-arifmetika/book-templates",
     R"({"name":"Yangi","payload":{"title":"Yangi","topics":[]}})"},
    {"DELETE", "/mental-arifmetika/book-templates/tpl2"},
    {"POST", "/auth/login", R"({"phone":"+998901234567","password":"ustoz123"})"},
    {"POST", "/auth/register", R"({"phone":"+998907777777","password":"yangi123","firstName":"Yangi"})"},
    {"GET", "/auth/me"},
    {"PATCH", "/auth/subject", R"({"subject":"matematika"})"},
    {"PATCH", "/auth/specialization", R"({"specialization":"matematika"})"},
    {"POST", "/auth/specialization/change", R"({"specialization":"fizika"})"},
    {"POST", "/push/teacher/register-token", R"({"token":"t"})"},
    {"POST", "/push/teacher/unregister-token", R"({"token":"t"})"},
    {"PATCH", "/auth/profile", R"({"profession":"Fizik"})"},
    {"PATCH", "/auth/contact",
     R"({"phone":"+998901234567","telegram":"","channel":"","instagram":"","phoneVisible":true,"telegramVisible":true})"},
    {"PATCH", "/auth/photo", R"({"photoBase64":""})"},
    {"GET", "/teacher/warnings"},
    {"GET", "/auth/sessions"},
    {"POST", "/auth/sessions/revoke", R"({"platform":"mobile"})"},
    {"GET", "/push/teacher/my-devices"},
    {"DELETE", "/push/teacher/my-devices/dev-phone"},
    {"POST", "/telegram/teacher/link", "{}"},
    {"GET", "/telegram/teacher/status"},
    {"POST", "/telegram/teacher/unlink", "{}"},
    {"GET", "/public/app-links"},
    {"POST", "/attendance-telegram/notify", R"({"guruhId":"jc_7a","dates":["2026-03-02"]})"},
    {"GET", "/attendance-archives/group/jc_7a"},
    {"POST", "/teacher/masalalar-search/check", R"({"text":"karbonat"})"},
    {"GET", "/teacher/masalalar-search/content/m1"},
    {"GET", "/teacher/announcements"},
    {"GET", "/teacher/subscribers"},
    {"GET", "/teacher/subscribers/sub_1/detail"},
    {"GET", "/mental-arifmetika/assignments"},
    {"POST", "/mental-arifmetika/sets", R"({"title":"Bahor","chainCount":5})"},
    {"GET", "/mental-arifmetika/sets/set1"},
    {"POST", "/mental-arifmetika/assignments", R"({"setIds":["set1"],"title":"Bahor","isOlympiad":true})"},
    {"GET", "/mental-arifmetika/assignments/ma2/monitor"},
    {"POST", "/mental-arifmetika/assignments/ma1/start", "{}"},
    {"POST", "/mental-arifmetika/assignments/ma1/finish", "{}"},
    {"GET", "/mental-arifmetika/assignments/ma1/results-pdf"},
    {"DELETE", "/mental-arifmetika/assignments/ma1"},
    {"POST", "/mental-arifmetika/sets",
     R"({"title":"1-guruh","formulaUnits":{},"operationType":"addition","xona":[1],"qator":5,"chainCount":10})"},
    {"GET", "/mental-arifmetika/sets/ws_1/pdf"},
    {"GET", "/mental-arifmetika/sets/ws_1/pdf-answers?showNumbers=false"},
    {"GET", "/notifications"},
    {"PATCH", "/notifications/read-all"},
    {"PATCH", "/notifications/n1/read"},
    {"DELETE", "/notifications/n2"},
    {"GET", "/contents/my/journal"},
    {"POST", "/contents", R"({"type":"journal_class","title":"10-A","data":{"students":[]}})"},
    {"PATCH", "/contents/jc_7a", R"({"title":"7-A sinf","data":{"students":[],"attendanceDates":[]}})"},
    {"PATCH", "/contents/c1", R"({"status":"draft"})"},
    {"PATCH", "/contents/reorder/published", R"({"orderedIds":["c1"]})"},
    {"DELETE", "/contents/jc_ol"},
    {"DELETE", "/contents/t1"},
    {"GET", "/homework"},
    {"POST", "/homework", R"({"guruhId":"jc_7a","contentId":"t1","studentIds":[]})"},
    {"GET", "/homework/hw_1/stats"},
    {"DELETE", "/homework/hw_2"},
    {"GET", "/contents/my"},
    {"GET", "/content-folders?section=kurslar"},
    {"POST", "/content-folders", R"({"name":"Yangi","section":"kurslar"})"},
    {"POST", "/content-folders/move", R"({"contentId":"c1","folderId":"f1"})"},
    {"PATCH", "/content-folders/f1", R"({"name":"Geometriya 2"})"},
    {"DELETE", "/content-folders/f3"},
    {"GET", "/teacher/test-share/shared-with-me"},
    {"POST", "/teacher/test-share/t1", R"({"targetShortCode":"1234567"})"},
    {"DELETE", "/teacher/test-share/t1"},
    {"GET", "/content-purchase/buyers/c1"},
    {"GET", "/content-purchase/sold-content-ids"},
    {"POST", "/content-purchase/sell", R"({"contentId":"c1","studentShortCode":"123456"})"},
    {"GET", "/teacher/ad/pricing"},
    {"GET", "/live-session/content/t1/results"},
    {"GET", "/sales"},
    {"GET", "/promo/codes"},
    {"GET", "/finance/statistics?period=month"},
    {"GET", "/finance/balance"},
    {"GET", "/finance/withdrawals"},
    {"GET", "/telegram/reset-link/teacher"},
    {"POST", "/journal-payments",
     R"({"guruhId":"jc_7a","guruhStudentId":"p1","amount":100000,"paidAt":"2026-03-01"})"},
    {"GET", "/journal-payments/group/jc_7a"},
    {"GET", "/journal-payments/group/jc_7a/debt-report"},
    {"PATCH", "/journal-payments/group/jc_7a/auto-reminder", R"({"enabled":true})"},
    {"POST", "/journal-payments/group/jc_7a/warn-debtors", R"({"guruhStudentIds":[],"sendToParent":false})"},
    {"GET", "/attendance-telegram/group-status/jc_7a"},
    {"GET", "/attendance-telegram/parent-status/jc_7a"},
    {"POST", "/attendance-telegram/parent-link-code", R"({"guruhId":"jc_7a","guruhStudentId":"p1"})"},
    {"POST", "/attendance-telegram/parent-info", R"({"guruhId":"jc_7a","guruhStudentId":"p1"})"},
    {"POST", "/teacher/subscribers/offline", R"({"firstName":"Dilnoza","lastName":"Karimova"})"},
    {"PATCH", "/teacher/subscribers/offline/off_1", R"({"firstName":"Dilnoza"})"},
    {"POST", "/student-messages", R"({"studentId":"p1","message":"Salom"})"},
    {"POST", "/telegram/register/init", R"({"phone":"+998907777777"})"},
    {"GET", "/telegram/register/status/{code}"},
    {"POST", "/telegram/register/verify", R"({"phone":"+998907777777","code":"000000"})"},
    {"GET", "/teacher/groups/jc_7a/statistics"},
    {"POST", "/teacher/assignments/hw_1/students/p1/warn", R"({})"},
    {"POST", "/test-results", R"({"groupId":"jc_7a","subjects":[],"results":[]})"},
    {"POST", "/upload/parse-test-document"},
    {"GET", "/video-progress-teacher/watchers/v1"},
    {"POST", "/youtube/validate", R"({"url":"https://youtu.be/abc"})"},
    {"GET", "/upload/video/cover-at/v1?seconds=3"},
    {"GET", "/sample-frames/3.jpg"},
    {"GET", "/contents/st_1/viewers"},
    {"GET", "/sample-stories/cover-1.jpg"},
    {"POST", "/upload/video", R"({})"},
    {"POST", "/book/upload-image", R"({})"},
    {"GET", "/book/image/sample-cover-algebra"},
    {"POST", "/book/upload-pdf", R"({})"},
    {"POST", "/teacher/assistant/chat", R"({"message":"Yangi Story yaratib, nashr qil"})"},
    {"POST", "/teacher/answer-keys",
     R"({"name":"Yangi","questionCount":5,"optionCount":4,"variants":[{"title":101,"answers":["A"]}]})"},
    {"GET", "/teacher/answer-keys"},
    {"GET", "/teacher/answer-keys/ak_7a_kasrlar/scan-results"},
    {"DELETE", "/teacher/answer-keys/ak_algebra/scan-results/718"},
    {"POST", "/teacher/answer-keys/ak_algebra/scan", "{}"},
    {"DELETE", "/teacher/answer-keys/ak_algebra"},
};

// Whether `call` is served by the route "METHOD /path" or the prefix route "METHOD /prefix*".
bool serves(const QString &route, const QString &method, const QString &path)
{
    // Routes carry no query, so "/finance/statistics?period=month" has to become "GET
    // /finance/statistics" before it is compared.
    const QString line = method + QLatin1Char(' ') + path.section(QLatin1Char('?'), 0, 0);
    if (route.endsWith(QLatin1Char('*')))
        return line.startsWith(route.chopped(1));
    // Without a star the whole line must be equal; a longer path below the route does not count as
    // covering it.
    return line == route;
}

// What a test keeps of an answer. The status is 0 when no HTTP status arrived, as after a failed
// connection or a timeout. The json is filled only when the body is a JSON object; for an array, a
// picture or a PDF it is empty and the body has to be read instead.
struct Reply {
    int status = 0;
    QJsonObject json;
    QByteArray body;
};

// A blocking HTTP client: send and scan return only when the answer is complete or 20 s have
// passed, so a test reads as a plain sequence of steps. The token is set by the test after its
// login and then goes with each later request.
class Client {
public:
    explicit Client(QString base) : m_base(std::move(base)) {}

    // Starts the request and spins a local event loop until the reply finishes, because
    // QNetworkAccessManager works only while events are processed.
    Reply send(const QString &method, const QString &path, const QByteArray &body = {})
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // The login itself goes out without this header, since the token is still empty then.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        // sendCustomRequest takes the method as text, so a single call serves GET, POST, DELETE
        // and also PATCH, for which the manager has no function of its own.
        QNetworkReply *reply = m_network.sendCustomRequest(request, method.toLatin1(), body);
        QEventLoop loop;
        // Connected before the loop runs; the network events that lead to finished are handled
        // inside exec, so the signal is not missed.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Ends the wait when the backend hangs. The loop is the timer's context object, so a shot
        // still pending when the loop is destroyed is dropped with it.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        Reply out;
        // The attribute is an invalid QVariant when no response header came, and toInt makes that
        // 0.
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        // Text that is not JSON gives a null document, and object() of that or of an array is an
        // empty object, so no separate error path is needed.
        out.json = QJsonDocument::fromJson(out.body).object();
        // The body has been copied out by now. The reply is freed later by the event loop, as Qt
        // asks for objects whose signals may still be in progress.
        reply->deleteLater();
        return out;
    }

    // A photo upload as the scanner sends it, with the pupil's fields when given.
    Reply scan(const QString &path, const QByteArray &image, const QString &studentId = {})
    {
        // On the heap because the request reads its parts while it is being sent, after post has
        // returned.
        auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file;
        // The backend finds the picture by the field name "image"; the file name is the same for
        // every upload, whatever format the bytes have.
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"image\"; filename=\"sheet.jpg\""));
        // The type stays neutral, so a PNG and a plain text arrive under the same header and only
        // the bytes tell them apart.
        file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        file.setBody(image);
        parts->append(file);
        // Without a pupil the field is left out altogether instead of being sent empty.
        if (!studentId.isEmpty()) {
            QHttpPart id;
            id.setHeader(QNetworkRequest::ContentDispositionHeader,
                         QStringLiteral("form-data; name=\"studentId\""));
            id.setBody(studentId.toUtf8());
            parts->append(id);
        }
        // No content type is set here: for a multipart post Qt writes the header itself, with the
        // boundary that separates the parts. A fixed type would lose that boundary.
        QNetworkRequest request(QUrl(m_base + path));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply *reply = m_network.post(request, parts);
        // Hands ownership to the reply, so the parts live as long as the upload and are freed
        // together with it by deleteLater.
        parts->setParent(reply);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The same 20 s bound as in send; a scan that never answers comes back with status 0 and
        // fails the test's status check.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        Reply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.json = QJsonDocument::fromJson(out.body).object();
        reply->deleteLater();
        return out;
    }

    // Public because the tests fill it from the login answer; it stays empty until then.
    QString token;

private:
    QString m_base;
    QNetworkAccessManager m_network;
};

// The local backend as scripts/run --local starts it; answers its address once it listens.
QString start(QProcess &backend, const QStringList &arguments)
{
    // The macro holds the path of the backend program as a string literal, so it comes from the
    // build and not from the search path.
    backend.setProgram(QStringLiteral(TOVREL_LOCAL_BACKEND));
    backend.setArguments(arguments);
    // The backend's error output goes straight to the test's own, where it can be read beside a
    // failure. Standard output stays captured, as the address is read from it.
    backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    backend.start();
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    // The heavy data takes the Debug build 17 s to make on a quiet machine, over 30 s beside the
    // rest of the suite; the bound only says when to give up.
    while (!said.contains('\n') && clock.elapsed() < 120000 && backend.state() != QProcess::NotRunning) {
        // Waits in slices of 200 ms so that the loop condition looks again at the clock and at
        // whether the process has ended. The output is appended because a line may arrive in
        // pieces, and the loop goes on until the newline shows that the address is whole.
        backend.waitForReadyRead(200);
        said += backend.readAllStandardOutput();
    }
    // Text before the address is skipped, so the line may begin with any words.
    const qsizetype at = said.indexOf("http://");
    // Reached when the process ended early, ran out of time or printed no address. The empty
    // answer is the only sign of failure, so callers must check it before they build a Client.
    if (at < 0)
        return {};
    // Takes the text up to the first space; trimmed removes the line end when the address is the
    // last word on its line.
    return QString::fromUtf8(said.mid(at)).section(QLatin1Char(' '), 0, 0).trimmed();
}

// A loopback port free at the moment, for the live peer, which needs a port of its own; 0 if none.
int freePort()
{
    // Listening without a port number lets the system choose a free one. The probe closes when the
    // function returns, which it must, or the backend could not bind the same port.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// Asks the process to end and kills it if it has not done so within 5 s. The second wait collects
// the killed process, so the QProcess is not destroyed while still running.
void stop(QProcess &backend)
{
    backend.terminate();
    if (!backend.waitForFinished(5000)) {
        backend.kill();
        backend.waitForFinished(5000);
    }
}

} // namespace

// Every route the sample data serves answers one request a screen would send; none says
// 404, so no family of sample data hides another's records.
void LocalBackendTest::everyRouteAnswers()
{
    // A separate short run that prints one route per line and exits, so the list comes from the
    // program itself and not from a copy kept here.
    QProcess list;
    list.start(QStringLiteral(TOVREL_LOCAL_BACKEND), {QStringLiteral("--routes")});
    QVERIFY(list.waitForFinished(30000));
    const QStringList routes =
        QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Guards the loop below: an empty or cut-off list would otherwise pass it without checking
    // anything.
    QVERIFY(routes.size() > 40);
    // The table keeps up with the sample data: a route without a request in it fails here.
    for (const QString &route : routes) {
        // One matching request is enough. Requests in the table that match no listed route are not
        // reported here.
        bool covered = false;
        for (const Call &call : kCalls)
            covered = covered || serves(route, QLatin1String(call.method), QLatin1String(call.path));
        // Stops at the first uncovered route and prints it, which is the line to add a request
        // for.
        QVERIFY2(covered, qPrintable(QStringLiteral("no request for ") + route));
    }

    // The table runs against a fresh process, started after the coverage check so that a gap in
    // the table shows up without waiting for the backend.
    QProcess backend;
    const QString base = start(backend, {QStringLiteral("0")});
    QVERIFY2(!base.isEmpty(), "the local backend did not start");
    Client client(base);
    // A login of its own, because the one in the table comes after requests that already need the
    // token, and its answer is not read for one.
    const Reply login = client.send(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                                    R"({"phone":"+998901234567","password":"ustoz123"})");
    QCOMPARE(login.status, 200);
    client.token = login.json.value(QStringLiteral("token")).toString();
    QVERIFY(!client.token.isEmpty());
    // Empty until "/telegram/register/init" is answered, so that entry must stay before the
    // "{code}" path in the table.
    QString code;
    // Failures are gathered instead of stopping at the first, so one run shows each route that is
    // not served.
    QStringList missing;
    // The order of the table is part of the test, as all requests hit one process. For example,
    // ma1 is started, finished and asked for its results before it is deleted, and ak_algebra is
    // scanned before its own deletion.
    for (const Call &call : kCalls) {
        QString path = QLatin1String(call.path);
        path.replace(QLatin1String("{code}"), code);
        const Reply reply =
            client.send(QLatin1String(call.method), path, call.body ? QByteArray(call.body) : QByteArray());
        if (path == QLatin1String("/telegram/register/init"))
            code = reply.json.value(QStringLiteral("code")).toString();
        // Only a missing record or no answer at all counts. Another error status still shows that
        // the route is served, which lets the table send very small bodies such as "{}".
        if (reply.status == 404 || reply.status == 0)
            missing << QStringLiteral("%1 %2: %3 %4")
                           .arg(QLatin1String(call.method), path)
                           .arg(reply.status)
                           .arg(QString::fromUtf8(reply.body.left(120)));
    }
    // Stopped before the check, because a failing QVERIFY2 leaves the function at once.
    stop(backend);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

// A class's pupils and attendance sent to the backend come back with the next list.
void LocalBackendTest::journalChangesAreKept()
{
    QProcess backend;
    const QString base = start(backend, {QStringLiteral("0")});
    QVERIFY(!base.isEmpty());
    Client client(base);
    const Reply login = client.send(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                                    R"({"phone":"+998901234567","password":"ustoz123"})");
    client.token = login.json.value(QStringLiteral("token")).toString();
    // Sends a pupil and a date made up for this test, so that finding them later shows the change
    // was stored.
    const Reply saved = client.send(
        QStringLiteral("PATCH"), QStringLiteral("/contents/jc_7a"),
        R"({"title":"7-A sinf","data":{"students":[{"id":"new1","firstName":"Yangi","lastName":"O'quvchi"}],"attendanceDates":["2026-03-02"]}})");
    QCOMPARE(saved.status, 200);
    // A second request on purpose: the answer to the PATCH could merely repeat what was sent,
    // while the list has to come from what the backend kept.
    const Reply journal = client.send(QStringLiteral("GET"), QStringLiteral("/contents/my/journal"));
    stop(backend);
    // Searches the raw text, so the class's place in the list does not matter. The quotes are part
    // of the search, so a longer id such as "new12" would not match.
    QVERIFY(journal.body.contains("\"new1\""));
    QVERIFY(journal.body.contains("\"2026-03-02\""));
}

// The profile's texts come back with /auth/me; the marked name is refused and changes nothing.
void LocalBackendTest::profileChangesAreKept()
{
    QProcess backend;
    const QString base = start(backend, {QStringLiteral("0")});
    QVERIFY(!base.isEmpty());
    Client client(base);
    const Reply login = client.send(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                                    R"({"phone":"+998901234567","password":"ustoz123"})");
    client.token = login.json.value(QStringLiteral("token")).toString();
    // Sent before the accepted changes, so the profile read at the end would show any trace it
    // left.
    const Reply refused = client.send(QStringLiteral("PATCH"), QStringLiteral("/auth/profile"),
                                      R"({"firstName":"Taqiqlangan","lastName":"Karimova"})");
    // Carries the profession alone, so the first name read later can't have been put back by this
    // request.
    const Reply bio =
        client.send(QStringLiteral("PATCH"), QStringLiteral("/auth/profile"), R"({"profession":"Fizik"})");
    const Reply contact = client.send(
        QStringLiteral("PATCH"), QStringLiteral("/auth/contact"),
        R"({"phone":"+99890","telegram":"https://t.me/ali","channel":"","instagram":"","phoneVisible":false,"telegramVisible":true})");
    // Read after all three changes, so one answer shows both what was kept and what was refused.
    const Reply me = client.send(QStringLiteral("GET"), QStringLiteral("/auth/me"));
    const Reply warnings = client.send(QStringLiteral("GET"), QStringLiteral("/teacher/warnings"));
    stop(backend);
    QCOMPARE(refused.status, 422);
    QCOMPARE(bio.status, 200);
    QCOMPARE(contact.status, 200);
    // Still the name from before the refused request, not "Taqiqlangan".
    QCOMPARE(me.json.value(QStringLiteral("firstName")).toString(), QStringLiteral("Dilnoza"));
    QCOMPARE(me.json.value(QStringLiteral("profession")).toString(), QStringLiteral("Fizik"));
    QCOMPARE(me.json.value(QStringLiteral("telegram")).toString(), QStringLiteral("https://t.me/ali"));
    // The default is true, so an answer without the field fails instead of passing as false.
    QCOMPARE(me.json.value(QStringLiteral("phoneVisible")).toBool(true), false);
    // The count in the profile has to agree with the length of the list at "/teacher/warnings",
    // checked next.
    QCOMPARE(me.json.value(QStringLiteral("warnings")).toInt(), 2);
    // That answer is an array, which Reply::json can't hold, so the body is parsed again.
    QCOMPARE(QJsonDocument::fromJson(warnings.body).array().size(), 2);
}

// With the live peer in front, a live test's session and any content's results are served.
void LocalBackendTest::liveRoutesAnswerThroughThePeer()
{
    // The live peer needs node, so the test is skipped, not failed, on a machine without it.
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        QSKIP("node is not installed");
    const int port = freePort();
    QVERIFY(port > 0);
    QProcess backend;
    // A real port number in place of the 0 the other tests pass; this is what puts the live peer
    // in front.
    const QString base = start(backend, {QString::number(port)});
    QVERIFY2(!base.isEmpty(), "the local backend did not start");
    Client client(base);
    const Reply login = client.send(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                                    R"({"phone":"+998901234567","password":"ustoz123"})");
    QCOMPARE(login.status, 200);
    client.token = login.json.value(QStringLiteral("token")).toString();
    // The session route is asked for only here. The table of everyRouteAnswers has the results
    // route but no request for a session.
    const Reply session = client.send(QStringLiteral("GET"), QStringLiteral("/live-session/content/j1"));
    const Reply results =
        client.send(QStringLiteral("GET"), QStringLiteral("/live-session/content/t1/results"));
    stop(backend);
    QCOMPARE(session.status, 200);
    QVERIFY(!session.json.value(QStringLiteral("id")).toString().isEmpty());
    QCOMPARE(results.status, 200);
    // Only the presence of the field is checked, so a test that nobody has taken yet passes with
    // an empty list.
    QVERIFY(results.json.contains(QStringLiteral("results")));
}

// Programs stopped while a big list downloads (the hold benchmark's starts) must not use up the
// backend behind the peer: each reply left unread there held one of its threads.
void LocalBackendTest::abandonedRepliesLeaveThePeerFree()
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        QSKIP("node is not installed");
    const int port = freePort();
    QVERIFY(port > 0);
    QProcess backend;
    // The heavy data makes the list too big to fit in the socket buffers, so an unread reply
    // really blocks its writer.
    const QString base = start(backend, {QString::number(port), QStringLiteral("--heavy")});
    QVERIFY2(!base.isEmpty(), "the local backend did not start");
    // More than the backend has threads; each list is larger than what the sockets between
    // them buffer. The backend's blocked writes give up after 5 s; a free thread answers at once.
    qint64 slowest = 0;
    // The connections come one after another; a thread still held by an earlier one shows as a
    // late start of a later list.
    for (int i = 0; i < 80; ++i) {
        // A bare socket, because Client would read the whole reply, and this test has to leave
        // after the first bytes.
        QTcpSocket client;
        QElapsedTimer clock;
        clock.start();
        client.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        QVERIFY(client.waitForConnected(5000));
        client.write("GET /teacher/subscribers HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // Returns as soon as anything arrives. The 20 s bound is well above the 5 s of a blocked
        // write, so a slow start is measured below and not cut off here.
        QVERIFY2(client.waitForReadyRead(20000), "the list did not start to arrive");
        // The time runs from before the connection, so waiting to be accepted counts too.
        slowest = std::max(slowest, clock.elapsed());
        // Closes at once and drops what was not read, like a program that is stopped;
        // disconnectFromHost would be a more orderly end.
        client.abort();
    }
    stop(backend);
    // The limit lies between the two cases: a list that had to wait out a blocked write of 5000 ms
    // goes over 3000, one served by a free thread stays far below.
    QVERIFY2(slowest < 3000, qPrintable(QStringLiteral("a list waited %1 ms to start").arg(slowest)));
}

namespace {

// Makes a blank page in memory, encoded in the given format. The fill is needed because a new
// QImage holds uninitialised pixels, and the white is what the test later looks for in the middle
// of the marked picture.
QByteArray picture(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// For routes that answer with a bare array; a body that is not one gives an empty list.
QJsonArray listAt(Client &client, const QString &path)
{
    return QJsonDocument::fromJson(client.send(QStringLiteral("GET"), path).body).array();
}

} // namespace

// A printed key is listed before the samples; a wide photo is graded with a framed JPEG and
// stored for the pupil it names, a small picture or a text is not found; both deletions hold.
void LocalBackendTest::answerKeysAreKeptAndSheetsGraded()
{
    QProcess backend;
    const QString base = start(backend, {QStringLiteral("0")});
    QVERIFY(!base.isEmpty());
    Client client(base);
    client.token = client
                       .send(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                             R"({"phone":"+998901234567","password":"ustoz123"})")
                       .json.value(QStringLiteral("token"))
                       .toString();
    // The values return in the checks below: 8 questions, title 345 and one pupil, st_5.
    const Reply created = client.send(
        QStringLiteral("POST"), QStringLiteral("/teacher/answer-keys"),
        R"({"name":"Chop etilgan","questionCount":8,"optionCount":4,"variants":[{"title":345,"answers":["A"]}],"guruhId":"jc_9b","studentIds":["st_5"]})");
    const QString id = created.json.value(QStringLiteral("id")).toString();
    // Read before any scan or deletion, so it shows the list just after the key was made.
    const QJsonArray keys = listAt(client, QStringLiteral("/teacher/answer-keys"));
    const QString scanPath = QStringLiteral("/teacher/answer-keys/") + id + QStringLiteral("/scan");
    // The only one of the three scans that names a pupil and is large enough to be graded.
    const Reply graded = client.scan(scanPath, picture(800, 1100, "PNG"), QStringLiteral("st_5"));
    const Reply small = client.scan(scanPath, picture(300, 400, "PNG"));
    const Reply text = client.scan(scanPath, QByteArray("not a picture"));
    // Read after all three scans, so it also shows whether the two that were not found left a
    // record.
    const QJsonArray stored =
        listAt(client, QStringLiteral("/teacher/answer-keys/") + id + QStringLiteral("/scan-results"));
    // A result is addressed by its pupil's id below the key, so the key itself must still exist at
    // this point.
    const Reply removedResult =
        client.send(QStringLiteral("DELETE"),
                    QStringLiteral("/teacher/answer-keys/") + id + QStringLiteral("/scan-results/st_5"));
    const QJsonArray afterResult =
        listAt(client, QStringLiteral("/teacher/answer-keys/") + id + QStringLiteral("/scan-results"));
    const Reply removedKey =
        client.send(QStringLiteral("DELETE"), QStringLiteral("/teacher/answer-keys/") + id);
    const QJsonArray afterKey = listAt(client, QStringLiteral("/teacher/answer-keys"));
    // From here on only collected answers are looked at, so a failed check leaves no backend
    // running.
    stop(backend);

    QCOMPARE(created.status, 201);
    QVERIFY(!id.isEmpty());
    // The new key and two samples; after its deletion the last check expects 2.
    QCOMPARE(keys.size(), 3);
    QCOMPARE(keys[0].toObject().value(QStringLiteral("id")).toString(), id);
    // One, from the single entry in the studentIds that were sent.
    QCOMPARE(keys[0].toObject().value(QStringLiteral("studentCount")).toInt(), 1);
    QVERIFY(!keys[0].toObject().value(QStringLiteral("createdAt")).toString().isEmpty());
    // The samples differ on purpose of the check: the first belongs to a class, the second has no
    // guruhId field at all.
    QVERIFY(keys[1].toObject().contains(QStringLiteral("guruhId")));
    QVERIFY(!keys[2].toObject().contains(QStringLiteral("guruhId")));

    QCOMPARE(graded.status, 200);
    QCOMPARE(graded.json.value(QStringLiteral("found")).toBool(), true);
    QCOMPARE(graded.json.value(QStringLiteral("titleNumber")).toInt(), 345);
    // Equals the questionCount of 8, although the variant that was sent lists a single answer.
    QCOMPARE(graded.json.value(QStringLiteral("gradable")).toInt(), 8);
    QCOMPARE(graded.json.value(QStringLiteral("studentId")).toString(), QStringLiteral("st_5"));
    const QImage marked =
        QImage::fromData(QByteArray::fromBase64(
                             graded.json.value(QStringLiteral("annotatedImageBase64")).toString().toLatin1()),
                         "JPEG");
    // Also guards the pixel checks: a picture that failed to decode has size 0 by 0 and stops the
    // test here.
    QCOMPARE(marked.size(), QSize(800, 1100));
    // A point 5 pixels from the left edge at half of the height of 1100, where the frame must run.
    const QColor frame = marked.pixelColor(5, 550);
    // Bounds instead of an exact colour, since JPEG changes pixel values slightly.
    QVERIFY2(frame.green() > 150 && frame.red() < 100, qPrintable(frame.name()));
    // The centre of the page is still nearly white, so the green is a frame and not a fill.
    QVERIFY(marked.pixelColor(400, 550).lightness() > 240);
    for (const Reply &refused : {small, text}) {
        // A picture without a readable sheet is a normal answer with found set to false and a
        // message, not an HTTP error.
        QCOMPARE(refused.status, 200);
        // The default of true makes a missing field fail.
        QCOMPARE(refused.json.value(QStringLiteral("found")).toBool(true), false);
        QVERIFY(!refused.json.value(QStringLiteral("message")).toString().isEmpty());
    }
    // Three scans but one record: only the graded sheet was stored.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].toObject().value(QStringLiteral("studentId")).toString(), QStringLiteral("st_5"));
    QCOMPARE(removedResult.status, 200);
    QCOMPARE(afterResult.size(), 0);
    QCOMPARE(removedKey.status, 200);
    QCOMPARE(afterKey.size(), 2);
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// at the end, after the class is known.
TOVREL_REGISTER_TEST(LocalBackendTest);
#include "local_backend_test.moc"
