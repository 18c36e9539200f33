/*
 * Runs ApiService against a FakeBackend and checks how replies, errors, the token, URL pieces and
 * multipart uploads come out. Most tests build a fresh ProbeFixture, register a route on its
 * backend, await a call and compare the value or the error text; several then read the recorded
 * request to see what was really sent. The token lives both in the service and in its vault, so
 * the token tests check the two together. Tests of the static helpers need no server, and the
 * transport failure test builds its own service aimed at a port without one.
 */
#include "support/app_fixture.h"
#include "support/test_main.h"

#include <QHttpMultiPart>
#include <QSignalSpy>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

// Reaches the request functions and the multipart machinery that operations use.
class ProbeApi : public ApiService {
public:
    using ApiService::ApiService;
    using ApiService::del;
    using ApiService::expectObject;
    using ApiService::filePart;
    using ApiService::get;
    using ApiService::headers;
    using ApiService::patch;
    using ApiService::post;
    using ApiService::progressFile;
    using ApiService::sendMultipart;
    using ApiService::textPart;
};

// The api is declared last, so it is destroyed first, while the preferences, folder and backend it
// was built on still exist. The vault pointer does not own anything: the vault goes with the api
// and must not be used after it.
struct ProbeFixture {
    explicit ProbeFixture(std::optional<QString> token = std::nullopt)
        : preferences(folder.filePath(QStringLiteral("p.ini")))
    {
        // The raw pointer has to be taken before the move, because the move leaves the unique_ptr
        // empty.
        auto memory = std::make_unique<MemoryTokenVault>(token);
        vault = memory.get();
        api = std::make_unique<ProbeApi>(preferences, std::move(memory), backend.baseUrl());
        // Loading here means that a token given to the fixture is already in use when the test
        // sends its first request.
        await(api->loadToken());
    }
    FakeBackend backend;
    QTemporaryDir folder;
    Preferences preferences;
    MemoryTokenVault *vault = nullptr;
    std::unique_ptr<ProbeApi> api;
};

} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table for
// the slot without that ending, which then runs once per row.
class ApiCoreTest : public QObject {
    Q_OBJECT
private slots:
    // The rows show how an error text is chosen: a JSON object with a non-null message gives that
    // message, and a body of another form is quoted as it came.
    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("expected"); // the JSON the call gives, or the error text

        QTest::newRow("object") << 200 << QByteArray(R"({"a":1,"b":2.5})") << QByteArray("application/json")
                                << R"({"a":1,"b":2.5})";
        // An empty 204 reply is a success without a value, not a parse error, although it is
        // labelled as JSON.
        QTest::newRow("204 empty gives none")
            << 204 << QByteArray() << QByteArray("application/json") << "none";
        QTest::newRow("400 message") << 400 << QByteArray(R"({"message":"Bad title"})")
                                     << QByteArray("application/json") << "ApiException(400): Bad title";
        // A list is written without quotes, as [a, b], and not as the JSON text ["a","b"].
        QTest::newRow("422 list message") << 422 << QByteArray(R"({"message":["a","b"]})")
                                          << QByteArray("application/json") << "ApiException(422): [a, b]";
        QTest::newRow("number message") << 409 << QByteArray(R"({"message":42})")
                                        << QByteArray("application/json") << "ApiException(409): 42";
        QTest::newRow("500 html page")
            << 500 << QByteArray("<html><b>down</b></html>") << QByteArray("text/html")
            << "ApiException(500): <html><b>down</b></html>";
        QTest::newRow("object without message")
            << 500 << QByteArray(R"({"error":"x"})") << QByteArray("application/json")
            << R"(ApiException(500): {"error":"x"})";
        // A null message counts as no message, so the whole body appears instead of the word null.
        QTest::newRow("null message")
            << 503 << QByteArray(R"({"message":null})") << QByteArray("application/json")
            << R"(ApiException(503): {"message":null})";
        QTest::newRow("json array error") << 500 << QByteArray(R"(["x"])") << QByteArray("application/json")
                                          << R"(ApiException(500): ["x"])";
        // A success status does not excuse a body that cannot be parsed: the call fails instead of
        // giving the raw text.
        QTest::newRow("2xx not json")
            << 200 << QByteArray("<ok>") << QByteArray("text/plain") << "FormatException";
        // Opens 100000 arrays and closes none. Such depth has to end in an ordinary exception and
        // not use up the stack.
        QTest::newRow("nested without end")
            << 200 << QByteArray(100000, '[') << QByteArray("application/json") << "FormatException";
        // The bytes CA BB are the UTF-8 form of the single character U+02BB. Read as Latin-1 they
        // would become two characters and the comparison would fail.
        QTest::newRow("json utf-8 by default")
            << 200 << QByteArray("\"O\xCA\xBBzbek\"") << QByteArray("application/json")
            << QString::fromUtf8("\"Oʻzbek\"");
        // The lone byte E9 is é in Latin-1 and is not valid UTF-8, so this row passes only if text
        // without a charset is read as Latin-1.
        QTest::newRow("latin-1 when no charset")
            << 200 << QByteArray("\"caf\xE9\"") << QByteArray("text/plain") << QString::fromUtf8("\"café\"");
        // Here é is the two bytes C3 A9, and the named charset wins over the Latin-1 default of
        // the row above.
        QTest::newRow("named charset")
            << 200 << QByteArray("\"caf\xC3\xA9\"") << QByteArray("text/plain; charset=utf-8")
            << QString::fromUtf8("\"café\"");
    }

    // Folds the three outcomes (a value, no value, an error) into one string, so that a single
    // expected column can describe them all.
    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, expected);
        ProbeFixture f;
        f.backend.onText("GET", "/probe", status, body, contentType);
        QString actual;
        try {
            const auto value = await(f.api->get(QStringLiteral("/probe")));
            actual = value ? QString::fromStdString(value->dump()) : QStringLiteral("none");
        } catch (const AppError &error) {
            // Catching the common base lets ApiException and FormatException rows go through the
            // same path.
            actual = error.text();
        }
        // Only the start is compared for parse errors, as the rest of the text is the parser's own
        // detail.
        if (expected == QLatin1String("FormatException"))
            QVERIFY2(actual.startsWith(expected), qPrintable(actual));
        else
            QCOMPARE(actual, expected);
    }

    // getMe promises an object, so the empty 204 that a plain get accepts as "none" must fail here
    // with an error instead of passing an absent value on.
    void emptyReplyWhereObjectPromisedIsTypeError()
    {
        ProbeFixture f(QStringLiteral("tok"));
        f.backend.onText("GET", "/auth/me", 204, {});
        const auto failure = failureOf(f.api->getMe());
        QVERIFY(failure && failure->startsWith(QLatin1String("TypeError")));
    }

    void headersFollowTheToken()
    {
        ProbeFixture f;
        // Without a token the map holds Content-Type alone; a size of 1 proves that no empty
        // Authorization entry is left in it.
        QCOMPARE(f.api->headers().size(), 1);
        QCOMPARE(f.api->headers().value("Content-Type"), QStringLiteral("application/json"));
        await(f.api->saveToken(QStringLiteral("abc")));
        QCOMPARE(f.api->headers().value("Authorization"), QStringLiteral("Bearer abc"));
        // Saving reaches the vault as well as the header, so the two cannot disagree after a save.
        QCOMPARE(f.vault->stored(), std::optional<QString>(QStringLiteral("abc")));

        f.backend.onJson("POST", "/echo", 200, Json::object());
        const Json body = json::object({{"title", "Algebra"}, {"price", 5000.0}, {"n", 3}});
        await(f.api->post(QStringLiteral("/echo"), body));
        const auto request = f.backend.requests().last();
        QCOMPARE(request.header("Authorization"), QStringLiteral("Bearer abc"));
        // The sent header names the charset, while headers() gave plain application/json above.
        QCOMPARE(request.header("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
        // The keys keep the order in which they were given, where sorting would put n first. The
        // double keeps its fraction as 5000.0 and the integer stays 3.
        QCOMPARE(request.body, QByteArray(R"({"title":"Algebra","price":5000.0,"n":3})"));

        // Clearing empties both the service and the vault, which brings the header map back to its
        // single entry.
        await(f.api->clearToken());
        QVERIFY(!f.api->token());
        QVERIFY(!f.vault->stored());
        QCOMPARE(f.api->headers().size(), 1);
    }

    // A 401 that finds a token drops it from the service and the vault and calls onUnauthorized.
    // Replies that arrive later find no token and only raise, so the callback runs once and not
    // three times.
    void unauthorizedWithToken()
    {
        ProbeFixture f(QStringLiteral("tok"));
        int calls = 0;
        f.api->onUnauthorized = [&] { ++calls; };
        f.backend.on("GET", "/slow", [](const FakeBackend::Request &) {
            auto response = FakeBackend::json(401, {{"message", "expired"}});
            // The delay holds the first 401 back until the other requests have left with the token
            // too.
            response.delayMs = 50;
            return response;
        });
        // Three requests in flight together: only the first reply finds a token.
        auto a = f.api->get(QStringLiteral("/slow"));
        auto b = f.api->get(QStringLiteral("/slow"));
        auto c = f.api->get(QStringLiteral("/slow"));
        QStringList texts;
        // await takes the task by move, so the loop goes over pointers. A call that did not fail
        // would add no text, and the comparison with three texts would then fail.
        for (auto *task : {&a, &b, &c}) {
            try {
                await(std::move(*task));
            } catch (const ApiException &error) {
                texts << error.text();
            }
        }
        // Each caller still gets its own exception, even where the callback was not run for it.
        QCOMPARE(texts, QStringList(3, QStringLiteral("ApiException(401): expired")));
        QCOMPARE(calls, 1);
        QVERIFY(!f.api->token());
        QVERIFY(!f.vault->stored());
    }

    // With no token there is no session to end, so the 401 is an ordinary error with the server's
    // message.
    void unauthorizedWithoutTokenOnlyRaises()
    {
        ProbeFixture f;
        int calls = 0;
        f.api->onUnauthorized = [&] { ++calls; };
        f.backend.onJson("GET", "/x", 401, {{"message", "no"}});
        QCOMPARE(failureOf(f.api->get(QStringLiteral("/x"))),
                 std::optional<QString>("ApiException(401): no"));
        QCOMPARE(calls, 0);
    }

    // A delete gives no value to check, so the 404 shows that its status is looked at all the same
    // and that the message is carried over.
    void deleteRunsTheChecks()
    {
        ProbeFixture f;
        f.backend.onText("DELETE", "/contents/1", 204, {});
        f.backend.onJson("DELETE", "/contents/2", 404, {{"message", "gone"}});
        await(f.api->del(QStringLiteral("/contents/1")));
        QCOMPARE(failureOf(f.api->del(QStringLiteral("/contents/2"))),
                 std::optional<QString>("ApiException(404): gone"));
        // The delete must go out without a body.
        QVERIFY(f.backend.requests().first().body.isEmpty());
    }

    void transportFailure()
    {
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("p.ini"));
        int calls = 0;
        // A port nobody listens on: the transport's own error, no 401 rule.
        ProbeApi api(preferences, std::make_unique<MemoryTokenVault>(QStringLiteral("tok")),
                     QStringLiteral("http://127.0.0.1:1"));
        await(api.loadToken());
        api.onUnauthorized = [&] { ++calls; };
        const auto failure = failureOf(api.get(QStringLiteral("/auth/me")));
        // Only the prefix is fixed; what follows is the transport's own wording.
        QVERIFY(failure && failure->startsWith(QLatin1String("ClientException: ")));
        // A failed connection says nothing about the token, so the user stays signed in: the token
        // is kept and the callback is not run.
        QVERIFY(api.token());
        QCOMPARE(calls, 0);
    }

    // Each id must stay one piece of the path. The word "refused" in the second column is a marker
    // for an expected ArgumentError, not a path.
    void pathPiecesCannotRetarget_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("sentPath");
        QTest::newRow("plain id") << "c_1712345678901"
                                  << "/contents/c_1712345678901";
        QTest::newRow("slash") << "a/b"
                               << "/contents/a%2Fb";
        // Percent-encoding cannot help with dots, since resolving a URL treats a whole ".." piece
        // as a step up: /contents/.. would lead to the root. Such an id is therefore refused.
        QTest::newRow("dot dot") << ".."
                                 << "refused";
        QTest::newRow("dot") << "."
                             << "refused";
        // Dots matter only when they make up the whole piece, so this id passes unchanged.
        QTest::newRow("dots inside") << "a..b"
                                     << "/contents/a..b";
        // Left as it is, the ? would end the path and turn the rest into a query; as %3F it stays
        // part of the id.
        QTest::newRow("query") << "x?admin=1"
                               << "/contents/x%3Fadmin%3D1";
        QTest::newRow("fragment") << "x#y"
                                  << "/contents/x%23y";
        QTest::newRow("non-ascii") << QString::fromUtf8("ö") << "/contents/%C3%B6";
    }

    void pathPiecesCannotRetarget()
    {
        QFETCH(QString, id);
        QFETCH(QString, sentPath);
        ProbeFixture f;
        // The prefix route answers whatever follows /contents/, so a wrong encoding shows up in
        // the path comparison below and not as a missing route.
        f.backend.onPrefix("GET", "/contents/", [](const FakeBackend::Request &) {
            return FakeBackend::json(200, Json::object());
        });
        if (sentPath == QLatin1String("refused")) {
            // The refusal comes from segment itself, before a request is made, so the row ends
            // here.
            QVERIFY_EXCEPTION_THROWN(ApiService::segment(id), ArgumentError);
            return;
        }
        await(f.api->get(QStringLiteral("/contents/") + ApiService::segment(id)));
        QCOMPARE(f.backend.requests().last().path, sentPath);
    }

    // A parameter without a value is left out together with its key. In a&b=c d the & becomes %26,
    // the = becomes %3D and the space %20, not a plus sign.
    void queryValuesAreEncoded()
    {
        QCOMPARE(ApiService::query(
                     {{"q", QStringLiteral("a&b=c d")}, {"skip", std::nullopt}, {"n", QStringLiteral("5")}}),
                 QStringLiteral("?q=a%26b%3Dc%20d&n=5"));
        // When no parameter has a value the result is empty, without a lone question mark.
        QCOMPARE(ApiService::query({{"skip", std::nullopt}}), QString());
    }

    void multipartPartsAndProgress()
    {
        ProbeFixture f(QStringLiteral("tok"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Dars 1.MOV"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(200000, 'v'));
        // Closing flushes the buffered bytes to disk, so that progressFile finds the full 200000
        // bytes when it reads the file by its path.
        file.close();
        f.backend.onJson("POST", "/upload", 200, {{"url", "u"}});

        QList<double> progress;
        auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        // The name comes from this Windows path and not from the file on disk, and only its last
        // piece may reach the server.
        QHttpPart part = ProbeApi::filePart(QStringLiteral("file"), QStringLiteral("C:\\videos\\Dars 1.MOV"),
                                            QStringLiteral("video/mov"));
        // QHttpPart does not own its body device, which has to live until the upload is over. The
        // callback refers to the local progress list, which outlives the awaited upload.
        part.setBodyDevice(ProbeApi::progressFile(
            path, [&](double share) { progress << share; }, parts));
        parts->append(part);
        parts->append(ProbeApi::textPart(QStringLiteral("studentName"), QStringLiteral("Ali")));
        const auto reply = await(f.api->sendMultipart(QStringLiteral("/upload"), parts));
        QCOMPARE(reply.status, 200);

        const auto request = f.backend.requests().last();
        QCOMPARE(request.header("Authorization"), QStringLiteral("Bearer tok"));
        QVERIFY(request.header("Content-Type").startsWith(QLatin1String("multipart/form-data")));
        const auto *sent = request.part(QStringLiteral("file"));
        QVERIFY(sent);
        QCOMPARE(sent->fileName, QStringLiteral("Dars 1.MOV"));
        QCOMPARE(sent->contentType, QStringLiteral("video/mov"));
        QCOMPARE(sent->body.size(), 200000);
        QCOMPARE(request.part(QStringLiteral("studentName"))->body, QByteArray("Ali"));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
        // The shares may repeat but not go back, and the last one is exactly 1.0.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    }

    // Both kinds of slash separate folders on every platform: in C:\a/b\c.png the last separator
    // of either kind counts, which leaves c.png.
    void multipartFileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("windows path") << "C:\\a\\b\\sheet.jpg"
                                      << "sheet.jpg";
        QTest::newRow("posix path") << "/tmp/scan/sheet.jpg"
                                    << "sheet.jpg";
        QTest::newRow("mixed") << "C:\\a/b\\c.png"
                               << "c.png";
        QTest::newRow("bare") << "cover.jpg"
                              << "cover.jpg";
    }

    void multipartFileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(ApiService::fileNameOf(path), name);
    }

    // A raw quote would end the filename value early, and a raw line break would start a new
    // header line. They are sent as %22, %0D and %0A, so "X-Evil: 1.pdf" stays inside the name.
    void fileNameCannotBreakTheHeader()
    {
        const QHttpPart part =
            ProbeApi::filePart(QStringLiteral("file"), QStringLiteral("a\"b\r\nX-Evil: 1.pdf"),
                               QStringLiteral("application/pdf"));
        // QHttpPart keeps its headers private; compare through its equality with a hand-made one.
        QHttpPart expected;
        expected.setRawHeader("Content-Disposition",
                              "form-data; name=\"file\"; filename=\"a%22b%0D%0AX-Evil: 1.pdf\"");
        expected.setRawHeader("Content-Type", "application/pdf");
        QVERIFY(part == expected);
    }
};

TOVREL_REGISTER_TEST(ApiCoreTest);
#include "api_core_test.moc"
