#include <QtTest>

#include "support/held_reply.h"
#include "support/test_main.h"

#include "reklama_support.h"

#include "screens/reklama/ad_video_picker.h"
#include "state/teacher_auth_state.h"
#include "widgets/form_controls.h"

#include <QLineEdit>

using namespace reklama_test;

namespace {

// A picker on a page of the application, with what it reported.
struct PickerHost {
    explicit PickerHost(const std::function<void(FakeBackend &)> &routes = {},
                        std::optional<QString> url = std::nullopt, bool isFile = false)
        : app(QStringLiteral("token-1"), QSize(900, 800), std::nullopt, std::nullopt,
              [routes](FakeBackend &backend) {
                  // The shared routes go in first, then the test's own; an empty function adds
                  // nothing.
                  baseRoutes(backend);
                  if (routes)
                      routes(backend);
              })
    {
        app.waitForMain();
        page = new KitobReklamaScreen;
        app.root->navigator()->push(page);
        // The callback captures this and writes to reports, so a PickerHost must stay where it was
        // built; a copy or a move would leave the picker reporting to the old object. The page is
        // the picker's parent and owns it.
        picker = new reklama::AdVideoPicker(
            QStringLiteral("Video"), *app.fixture.api, url, isFile,
            [this](std::optional<QString> u, bool f) {
                reports.append({u, f});
            },
            page);
        page->column()->insertWidget(0, picker);
        // A child added to a page that is already on screen starts hidden, so it is shown
        // explicitly.
        picker->show();
    }
    QLineEdit *link() const
    {
        return picker->findChild<AppTextField *>(QStringLiteral("youtubeLinkField"))->edit();
    }
    QString attachedText() const
    {
        return picker->findChild<QLabel *>(QStringLiteral("videoAttachedText"))->text();
    }
    // isVisibleTo leaves the state of the window out of the question: it tells whether the field
    // would show if the picker did.
    bool showsEmpty() const { return link()->isVisibleTo(picker); }
    QList<FakeBackend::Request> uploads() const
    {
        return requestsTo(app.fixture.backend, QStringLiteral("POST"), QStringLiteral("/upload/video"));
    }

    shell::ShellApp app;
    KitobReklamaScreen *page = nullptr;
    reklama::AdVideoPicker *picker = nullptr;
    // One pair per callback, in call order: the url, and whether it is an uploaded file rather
    // than a link.
    QList<std::pair<std::optional<QString>, bool>> reports;
};

} // namespace

class AdVideoPickerTest : public QObject {
    Q_OBJECT

private slots:
    // One byte over 500 MiB is refused before anything is sent; the typed link stays.
    void tooLargeFileIsRefusedBeforeAnyRequest()
    {
        QTemporaryDir dir;
        Choosers choosers;
        PickerHost host;
        host.link()->setText(QStringLiteral("https://youtu.be/abc"));
        *choosers.video = sparseFile(dir, QStringLiteral("katta.mp4"), reklama::AdVideoPicker::kMaxBytes + 1);
        host.picker->pickAndUploadVideo();
        QTRY_COMPARE(snackText(host.app), QStringLiteral("Video hajmi 500 MB dan oshmasligi kerak"));
        // The message alone does not prove that nothing was sent; the network has to be idle
        // before an empty list of uploads means anything.
        QVERIFY(networkIdle(*host.app.fixture.api));
        QVERIFY(host.uploads().isEmpty());
        QVERIFY(!host.picker->isUploading());
        QCOMPARE(host.link()->text(), QStringLiteral("https://youtu.be/abc"));
        QVERIFY(host.reports.isEmpty());
        // 500 * 1024 * 1024 = 524288000, so the file above has 524288001 bytes.
        QCOMPARE(reklama::AdVideoPicker::kMaxBytes, 524288000);
    }

    // A streamed file reports its progress while the reply is held; the typed link is cleared
    // when the upload starts; the reply's url is attached as an uploaded file.
    void uploadReportsProgressAndAttaches()
    {
        QTemporaryDir dir;
        Choosers choosers;
        auto gate = std::make_shared<ReplyGate>();
        PickerHost host([gate](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/upload/video"),
                       heldReply(gate, 200, Json{{"url", "https://cdn/v.mp4"}, {"videoKey", "v"}}));
        });
        host.link()->setText(QStringLiteral("https://youtu.be/abc"));
        *choosers.video = sparseFile(dir, QStringLiteral("C:\\Videos\\dars.MOV"), 3 * 1024 * 1024);
        auto *text = host.picker->findChild<QLabel *>(QStringLiteral("videoProgressText"));
        host.picker->pickAndUploadVideo();
        QTRY_VERIFY(host.picker->isUploading());
        QCOMPARE(host.link()->text(), QString());
        QVERIFY(text->isVisibleTo(host.picker));
        // Progress counts the bytes sent, not the answer: it reaches 1.0 while the reply is still
        // held, so the owner has heard nothing yet.
        QTRY_COMPARE(host.picker->progress(), 1.0);
        QCOMPARE(text->text(), QStringLiteral("Yuklanmoqda... 100%"));
        QVERIFY(host.reports.isEmpty());
        gate->open();
        QTRY_VERIFY(!host.picker->isUploading());
        QCOMPARE(host.reports.size(), 1);
        QCOMPARE(host.reports.first().first, std::optional<QString>(QStringLiteral("https://cdn/v.mp4")));
        QVERIFY(host.reports.first().second);
        QCOMPARE(host.attachedText(), QStringLiteral("Video yuklandi"));
        const FakeBackend::Part *part = host.uploads().first().part(QStringLiteral("file"));
        // The part carries what follows the last backslash, with the case of the extension kept.
        QCOMPARE(part->fileName, QStringLiteral("dars.MOV"));
        QCOMPARE(part->body.size(), 3 * 1024 * 1024);
        // Removing gives the owner (none, false) and the empty look.
        QTest::mouseClick(host.picker->findChild<QAbstractButton *>(QStringLiteral("videoRemove")),
                          Qt::LeftButton);
        // The extra parentheses keep the commas of the pair from splitting the macro's arguments.
        QCOMPARE(host.reports.last(), (std::pair<std::optional<QString>, bool>{std::nullopt, false}));
        QVERIFY(host.showsEmpty());
        QCOMPARE(host.link()->text(), QString());
    }

    // Unlike a file refused for its size, this one starts to upload, so the typed link is already
    // cleared and does not come back after the failure. The status 413 ends up in the message, and
    // the owner gets no report.
    void failedUploadReturnsToTheEmptyLook()
    {
        QTemporaryDir dir;
        Choosers choosers;
        PickerHost host([](FakeBackend &backend) {
            backend.onJson(QStringLiteral("POST"), QStringLiteral("/upload/video"), 413, Json::object());
        });
        host.link()->setText(QStringLiteral("https://youtu.be/abc"));
        *choosers.video = sparseFile(dir, QStringLiteral("v.mp4"), 1000);
        host.picker->pickAndUploadVideo();
        QTRY_COMPARE(snackText(host.app),
                     QStringLiteral("Video yuklashda xatolik: Exception: Video yuklashda xatolik (413)"));
        QVERIFY(!host.picker->isUploading());
        QVERIFY(host.showsEmpty());
        QCOMPARE(host.link()->text(), QString());
        QVERIFY(host.reports.isEmpty());
    }

    // A link the backend accepts without a length is attached; a blank one sends nothing.
    void acceptedLinkIsAttached()
    {
        PickerHost host([](FakeBackend &backend) {
            backend.onJson(QStringLiteral("POST"), QStringLiteral("/youtube/validate"), 200,
                           Json{{"valid", true}});
        });
        host.link()->setText(QStringLiteral("   "));
        host.picker->submitYoutubeUrl();
        QVERIFY(networkIdle(*host.app.fixture.api));
        QVERIFY(
            requestsTo(host.app.fixture.backend, QStringLiteral("POST"), QStringLiteral("/youtube/validate"))
                .isEmpty());
        // The spaces around the link must not reach the owner: the report below holds the trimmed
        // text.
        host.link()->setText(QStringLiteral("  https://youtu.be/xyz  "));
        QTest::keyClick(host.link(), Qt::Key_Return);
        QTRY_COMPARE(host.reports.size(), 1);
        QCOMPARE(host.reports.first().first, std::optional<QString>(QStringLiteral("https://youtu.be/xyz")));
        QVERIFY(!host.reports.first().second);
        QCOMPARE(host.attachedText(), QStringLiteral("YouTube havolasi qo'shildi"));
    }

    // The starting video decides the first look; a link's text is in the field only for a link.
    void startingVideoDecidesTheLook_data()
    {
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<QString>("text");
        QTest::newRow("uploaded file") << true << "Video yuklandi";
        QTest::newRow("link") << false << "YouTube havolasi qo'shildi";
    }
    void startingVideoDecidesTheLook()
    {
        QFETCH(bool, isFile);
        QFETCH(QString, text);
        // Empty braces give an empty route function, which the host skips.
        PickerHost host({}, QStringLiteral("https://youtu.be/start"), isFile);
        QCOMPARE(host.attachedText(), text);
        // An uploaded file also has a url, but it is kept out of the link field.
        QCOMPARE(host.link()->text(), isFile ? QString() : QStringLiteral("https://youtu.be/start"));
        host.picker->removeVideo();
        QCOMPARE(host.link()->text(), QString());
        QVERIFY(host.showsEmpty());
    }
};

TOVREL_REGISTER_TEST(AdVideoPickerTest);
#include "ad_video_picker_test.moc"
