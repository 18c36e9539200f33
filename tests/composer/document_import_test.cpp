// The import from a document: the upload the backend receives, every state of the screen and
// what the start screen does with the questions.
#include "composer_support.h"
#include "support/test_main.h"

#include "screens/tests/test_boshlash_screen.h"
#include "screens/tests/test_document_import_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace composer;

namespace {

// Hands out the queued paths, one per pick; none (a cancel) once the queue is empty.
struct QueuedFiles {
    // Replaces the screen's global file picker and keeps the old one. The lambda holds a pointer
    // to this object, so the destructor has to put the old picker back before the object is gone.
    QueuedFiles()
    {
        saved = TestDocumentImportScreen::filePicker();
        TestDocumentImportScreen::filePicker() = [this](QWidget *) -> Task<std::optional<QString>> {
            // Counted before the queue is looked at, so a cancel counts as well. refusedUploads()
            // relies on this: it queues one file and waits for the count to reach 2.
            ++picks;
            if (paths.isEmpty())
                co_return std::nullopt;
            co_return paths.takeFirst();
        };
    }
    ~QueuedFiles() { TestDocumentImportScreen::filePicker() = saved; }
    // Writes a real file, because the upload reads from disk. The QFile closes when the function
    // returns, so the content is complete by the time a pick hands out the path.
    QString add(const QString &name, const QByteArray &content)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        paths.append(path);
        return path;
    }
    TestDocumentImportScreen::FilePicker saved;
    // Deletes the folder and its files when this object goes, so it has to outlive an upload that
    // still reads from it.
    QTemporaryDir folder;
    QStringList paths;
    int picks = 0;
};

// Runs the import screen without the start screen: openDocument() starts waiting for the screen's
// answer in a coroutine, and the test then drives the screen and reads the outcome from result and
// done.
struct DocumentApp : ComposerApp {
    using ComposerApp::ComposerApp;
    TestDocumentImportScreen *openDocument()
    {
        // The coroutine gets the object as a parameter and not as a capture. A parameter is copied
        // into the coroutine's frame, while a capture would die with the temporary lambda at the
        // end of this statement, long before the screen closes.
        running = std::make_unique<Task<>>([](DocumentApp *self) -> Task<> {
            self->result = co_await TestDocumentImportScreen::open(Navigator::app()->top());
            // Set after the result, so a test that has waited for done can read result at once.
            self->done = true;
        }(this));
        shell::waitUntil([this] { return top<TestDocumentImportScreen>() != nullptr; });
        return top<TestDocumentImportScreen>();
    }
    QString label(QWidget *in, const QString &name) const
    {
        auto *l = in->findChild<QLabel *>(name);
        // A missing label and a hidden one both read as empty text, which lets a test check with
        // one call that a message is not on show.
        return l && l->isVisible() ? l->text() : QString();
    }
    std::unique_ptr<Task<>> running;
    std::optional<QList<ImportedQuestion>> result;
    // Needed beside result: an empty result alone could mean that the screen is still open or that
    // it was left without questions.
    bool done = false;
};

// Three entries of which two count: the second has a blank text and is dropped. The first covers a
// padded text, a number and a null among the variants, the third a question with no variants at
// all.
const Json kThree = Json::parse(R"({"questions":[
    {"questionText":" Poytaxt qaysi? ","variants":["Toshkent",7,null]},
    {"questionText":"   ","variants":["a"]},
    {"questionText":"Variantsiz savol"}]})");

} // namespace

class DocumentImportTest : public QObject {
    Q_OBJECT
private slots:
    // One part named "file" streamed from disk with its name and media type; the questions with a
    // text come back in reply order, a null variant as an empty text.
    void uploadAndResult_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mediaType");
        // The capitals show that the extension is matched whatever its case. The last row shows
        // that a name without one is sent as a PDF.
        QTest::newRow("word in capitals")
            << "Savollar.DOCX"
            << "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
        QTest::newRow("pdf") << "test.pdf"
                             << "application/pdf";
        QTest::newRow("no extension") << "hujjat"
                                      << "application/pdf";
    }
    void uploadAndResult()
    {
        QFETCH(QString, name);
        QFETCH(QString, mediaType);
        DocumentApp app(
            [](FakeBackend &backend) { backend.onJson("POST", "/upload/parse-test-document", 200, kThree); });
        QueuedFiles files;
        // 204,803 bytes, compared in full with the received body below, so a lost or repeated
        // piece of the stream fails the test.
        const QByteArray content(200 * 1024 + 3, 'x');
        files.add(name, content);
        TestDocumentImportScreen *screen = app.openDocument();
        QVERIFY(app.child(screen, QStringLiteral("pickFile")));
        click(app.child(screen, QStringLiteral("pickFile")));
        QTRY_VERIFY(screen->questions().has_value());
        QCOMPARE(screen->progress(), 1.0);
        // A named copy, because upload points into this list and is read after the loop.
        const QList<FakeBackend::Request> requests = app.app.fixture.backend.requests();
        const FakeBackend::Request *upload = nullptr;
        for (const FakeBackend::Request &r : requests)
            if (r.route == QLatin1String("/upload/parse-test-document"))
                upload = &r;
        QVERIFY(upload);
        QCOMPARE(upload->header(QStringLiteral("Authorization")), QStringLiteral("Bearer token-1"));
        QCOMPARE(upload->parts.size(), 1);
        QCOMPARE(upload->parts.first().name, QStringLiteral("file"));
        QCOMPARE(upload->parts.first().fileName, name);
        QCOMPARE(upload->parts.first().contentType, mediaType);
        QCOMPARE(upload->parts.first().body, content);

        QCOMPARE(app.label(screen, QStringLiteral("foundCount")), QStringLiteral("2 ta savol topildi"));
        QVERIFY(app.label(screen, QStringLiteral("replyWarning")).isEmpty());
        QVERIFY(!app.child(screen, QStringLiteral("pickFile")));
        const QList<ImportedQuestion> &qs = *screen->questions();
        QCOMPARE(qs.at(0).questionText, QStringLiteral("Poytaxt qaysi?"));
        // The number 7 becomes the text "7" and the null an empty text; neither shifts the other
        // variants.
        QCOMPARE(qs.at(0).variants, QStringList({"Toshkent", "7", ""}));
        QCOMPARE(qs.at(0).correctIndex, 0);
        QCOMPARE(qs.at(0).difficulty, 0);
        // This is the third entry of the reply, moved up to index 1. Without a "variants" key it
        // still counts as a question with variants, whose list is empty.
        QVERIFY(qs.at(1).hasVariants && qs.at(1).variants.isEmpty());
        click(app.child(screen, QStringLiteral("continue")));
        QTRY_VERIFY(app.done);
        QVERIFY(app.result);
        QCOMPARE(*app.result, qs);
    }

    // Refused uploads end in the failed state with the operation's message; a 401 signs nobody out.
    void refusedUploads_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The backend's own message, "bad", does not reach the user; the error carries just the
        // status code.
        QTest::newRow("422")
            << 422 << QByteArray(R"({"message":"bad"})")
            << "Hujjatni tahlil qilib bo'lmadi: Exception: Hujjatni tahlil qilishda xatolik (422)";
        QTest::newRow("401")
            << 401 << QByteArray(R"({"message":"token"})")
            << "Hujjatni tahlil qilib bo'lmadi: Exception: Hujjatni tahlil qilishda xatolik (401)";
        // Replies of another shape fail as the record readers say; only the start is fixed here.
        QTest::newRow("no object") << 200 << QByteArray("[]")
                                   << "Hujjatni tahlil qilib bo'lmadi: TypeError: ";
        QTest::newRow("questions no list")
            << 200 << QByteArray(R"({"questions":{"a":1}})") << "Hujjatni tahlil qilib bo'lmadi: TypeError: ";
        QTest::newRow("entry no object") << 200 << QByteArray(R"({"questions":["Savol"]})")
                                         << "Hujjatni tahlil qilib bo'lmadi: TypeError: ";
    }
    void refusedUploads()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // The handler answers after this lambda has returned, so it holds its own copies of the
        // status and the body.
        DocumentApp app([status, body](FakeBackend &backend) {
            backend.on("POST", "/upload/parse-test-document", [status, body](const FakeBackend::Request &) {
                FakeBackend::Response response;
                response.status = status;
                response.body = body;
                response.contentType = "application/json";
                return response;
            });
        });
        QueuedFiles files;
        files.add(QStringLiteral("a.pdf"), "pdf");
        TestDocumentImportScreen *screen = app.openDocument();
        click(app.child(screen, QStringLiteral("pickFile")));
        QTRY_VERIFY(screen->errorText().has_value());
        QVERIFY(!screen->isParsing());
        // With status 200 the error comes from reading the reply, and the row gives its beginning;
        // the other rows give the whole text.
        if (status == 200)
            QVERIFY2(screen->errorText()->startsWith(error), qPrintable(*screen->errorText()));
        else
            QCOMPARE(*screen->errorText(), error);
        QCOMPARE(app.label(screen, QStringLiteral("parseError")), *screen->errorText());
        QVERIFY(app.child(screen, QStringLiteral("pickFile")));
        // The 401 row is the one that matters here: the session's token has to survive it.
        QCOMPARE(app.app.fixture.api->token().value_or(QString()), QStringLiteral("token-1"));
        QCOMPARE(Navigator::app()->top(), screen);
        // Cancelling the next pick clears the error and shows the idle screen.
        click(app.child(screen, QStringLiteral("pickFile")));
        QTRY_COMPARE(files.picks, 2);
        QVERIFY(!screen->errorText());
        QVERIFY(app.label(screen, QStringLiteral("parseError")).isEmpty());
        QVERIFY(app.child(screen, QStringLiteral("pickFile")));
    }

    // A reply without usable questions is no failure: the count 0, its warning, another file.
    void replyWithoutQuestions()
    {
        // The single question has a blank text, so it is dropped and the count is 0 although the
        // list in the reply is not empty.
        DocumentApp app([](FakeBackend &backend) {
            backend.onJson("POST", "/upload/parse-test-document", 200,
                           Json{{"questions", Json::array({Json{{"questionText", " "}}})},
                                {"warning", "Savollar topilmadi"}});
        });
        QueuedFiles files;
        files.add(QStringLiteral("bo'sh.pdf"), "x");
        TestDocumentImportScreen *screen = app.openDocument();
        click(app.child(screen, QStringLiteral("pickFile")));
        QTRY_VERIFY(screen->questions().has_value());
        QCOMPARE(app.label(screen, QStringLiteral("foundCount")), QStringLiteral("0 ta savol topildi"));
        QCOMPARE(app.label(screen, QStringLiteral("replyWarning")), QStringLiteral("Savollar topilmadi"));
        QVERIFY(!app.child(screen, QStringLiteral("continue")));
        QVERIFY(app.child(screen, QStringLiteral("pickAnother")));
        // The button is not on show, so the method is called directly: with no questions it must
        // leave the screen open.
        screen->continueWithQuestions();
        QCOMPARE(Navigator::app()->top(), screen);
        // Going back ends the wait in openDocument() with no value, which differs from an empty
        // list of questions.
        screen->goBack();
        QTRY_VERIFY(app.done);
        QVERIFY(!app.result);
    }

    // From the start screen: the questions open in the composer, and a variant the parser gave as
    // null is asked for instead of being saved as the text "null".
    void startScreenOpensTheComposer()
    {
        // A plain ComposerApp, because here the start screen itself opens the import and waits for
        // its answer.
        ComposerApp app([](FakeBackend &backend) {
            backend.onJson(
                "POST", "/upload/parse-test-document", 200,
                Json::parse(
                    R"({"questions":[{"questionText":"Suv formulasi?","variants":["H2O",null,"CO2","O2"]}]})"));
        });
        QueuedFiles files;
        files.add(QStringLiteral("kimyo.docx"), "docx");
        auto *start = new TestBoshlashScreen;
        Navigator::app()->push(start);
        start->findChild<QLineEdit *>(QStringLiteral("titleField"))->setText(QStringLiteral("Kimyo"));
        start->setFree(true);
        click(app.child(start, QStringLiteral("documentButton")));
        TestDocumentImportScreen *screen = nullptr;
        // The assignment is evaluated again on each try, so the pointer is set as soon as the top
        // screen has the right type.
        QTRY_VERIFY((screen = app.top<TestDocumentImportScreen>()));
        click(app.child(screen, QStringLiteral("pickFile")));
        QTRY_VERIFY(app.child(screen, QStringLiteral("continue")));
        click(app.child(screen, QStringLiteral("continue")));
        TestTuzishScreen *composer = nullptr;
        QTRY_VERIFY((composer = app.top<TestTuzishScreen>()));
        // Waited for separately, since the composer can be on top before the questions are in it.
        QTRY_COMPARE(int(composer->entries().size()), 1);
        const QuestionEntry &entry = *composer->entries().front();
        QCOMPARE(entry.variantCtrls[1]->text(), QString());
        // The null was the second of the four variants, index 1, so the message names B.
        QCOMPARE(entry.validate(false).value_or(QString()), QStringLiteral("B varianti bo'sh bo'lmasin"));
        // No confirmation snack for the document path.
        QVERIFY(app.snack().isEmpty());
    }
};

TOVREL_REGISTER_TEST(DocumentImportTest);
#include "document_import_test.moc"
