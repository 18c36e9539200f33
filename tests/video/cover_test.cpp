/*
 * Drives the editor's cover section through its dialog and buttons and compares the screen with
 * the requests the fake backend recorded. A frame cover goes from the chosen time to a backend
 * call that names the picture's address, and from there to a second fetch; a gallery cover comes
 * from a replaced file picker and sends nothing through the routes set here. The remaining slots
 * check how stored cover texts are decoded, both directly and through the screen. Since work
 * finishes later on the event loop, the tests wait for a visible result before they check that
 * something did not happen.
 */
#include "support/test_main.h"

#include "video_support.h"

#include "screens/video/cover_section.h"
#include "support/settled.h"
#include "widgets/modal_layer.h"
#include "widgets/web_image.h"

#include <QAbstractButton>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace video;

namespace {

// Both texts are compared with what the screen shows, so a new wording there has to be repeated
// here.
const QString kFailed = QStringLiteral("Muqova olinmadi. Qaytadan urinib ko'ring");
const QString kNoCover = QStringLiteral("Muqova hali tanlanmagan");

// A closed layer can still be a child of the window, so finding one by name is not enough; nullptr
// means that no dialog is open.
ModalLayer *timeDialog(QWidget *window)
{
    for (ModalLayer *layer : window->findChildren<ModalLayer *>(QStringLiteral("coverTimeDialog")))
        if (!layer->isClosed())
            return layer;
    return nullptr;
}

// Types a time into the open dialog, over its "00:00:00", and presses "Tanlash".
void chooseTime(QWidget *window, const QString &digits)
{
    ModalLayer *dialog = timeDialog(window);
    // Returns from this helper only; the calling slot goes on with the failure recorded.
    QVERIFY(dialog);
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("coverTime"));
    // A null string leaves the field as the dialog opened it.
    if (!digits.isNull()) {
        edit->clear();
        // Typed key by key so that the field's own input handling places the digits.
        QTest::keyClicks(edit, digits);
    }
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("chooseAction")), Qt::LeftButton);
}

// The type defaults to a picture whatever the body holds, which lets a test send text or filler
// under a picture's label.
FakeBackend::Response picture(int status, QByteArray body, QByteArray type = "image/png")
{
    FakeBackend::Response response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = std::move(type);
    return response;
}

} // namespace

// Slots that need the screen build their own EditorStage, so routes and recorded requests do not
// carry over from one to the next. A slot ending in "_data" supplies the rows for the slot of the
// same name.
class CoverTest : public QObject {
    Q_OBJECT
private slots:
    // The frame's time is clamped to the video's length, the backend call carries the token, and
    // the picture's location is fetched without it, also after a redirect.
    void aFrameCoverIsFetchedWithoutTheToken()
    {
        EditorStage stage;
        FakeBackend &backend = stage.fixture.backend;
        const QString base = backend.baseUrl();
        backend.onJson("GET", "/upload/video/cover-at/lesson-42", 200,
                       Json{{"coverUrl", (base + "/frames/moved").toStdString()}});
        // The redirect's target is a full address on the same backend, so both hops show up in one
        // record.
        backend.on("GET", "/frames/moved", [base](const FakeBackend::Request &) {
            FakeBackend::Response response = picture(302, QByteArray(), "text/plain");
            response.headers = {{"Location", (base + "/frames/f.png").toUtf8()}};
            return response;
        });
        const QByteArray frame = png(160, 90);
        backend.on("GET", "/frames/f.png",
                   [frame](const FakeBackend::Request &) { return picture(200, frame); });
        VideoDarsQoshishScreen *screen = stage.open(uploadedVideo(100), true);
        QCOMPARE(screen->coverSection()->placeholderText(), kNoCover);
        screen->pickCoverFromVideoFrame();
        chooseTime(&stage.window, QStringLiteral("9999")); // 00:99:99, past the end
        // The cover text is set only after the three requests below, so the record can be read by
        // index from here on.
        QTRY_VERIFY(!screen->coverText().isEmpty());
        QVERIFY(!screen->isCoverLoading());
        // The frame is kept byte for byte as base64; only gallery pictures are encoded anew.
        QCOMPARE(screen->coverText(), QString::fromLatin1(frame.toBase64()));
        QVERIFY(screen->coverSection()->showsPicture());
        QVERIFY(screen->canSave());
        const QList<FakeBackend::Request> requests = backend.requests();
        QCOMPARE(requests.size(), 3);
        // 00:99:99 is 99 * 60 + 99 = 6039 seconds, which the video's length cuts to 100.
        QCOMPARE(requests[0].path, QStringLiteral("/upload/video/cover-at/lesson-42?seconds=100"));
        QCOMPARE(requests[0].header("Authorization"), QStringLiteral("Bearer token-1"));
        QCOMPARE(requests[1].route, QStringLiteral("/frames/moved"));
        QCOMPARE(requests[2].route, QStringLiteral("/frames/f.png"));
        // The pictures come from the same host and port as the API call, so a token attached by
        // host would be caught here.
        QVERIFY(!requests[1].hasHeader("Authorization"));
        QVERIFY(!requests[2].hasHeader("Authorization"));
        QVERIFY(!requests[2].hasHeader("Cookie"));

        // The unchanged "00:00:00" picks the first frame; removing the cover disables the save.
        screen->pickCoverFromVideoFrame();
        chooseTime(&stage.window, QString());
        // The second round repeats the same three requests, 3 + 3 = 6. The sixth is recorded
        // before it is answered, so the end of loading needs its own wait below.
        QTRY_COMPARE(backend.requests().size(), 6);
        QCOMPARE(backend.requests()[3].path, QStringLiteral("/upload/video/cover-at/lesson-42?seconds=0"));
        QTRY_VERIFY(!screen->isCoverLoading());
        QTest::mouseClick(screen->coverSection()->removeButton(), Qt::LeftButton);
        QVERIFY(screen->coverText().isEmpty());
        QCOMPARE(screen->saveHint(), QStringLiteral("Muqova rasmini tanlang"));
    }

    void frameFailuresLeaveThePlaceholder_data()
    {
        QTest::addColumn<QString>("location"); // "{base}" stands for the backend's address
        QTest::addColumn<int>("coverStatus");
        QTest::newRow("not a web address") << "file:///etc/hostname" << 200;
        // The host placeholder becomes address and port without a scheme, so the location names a
        // route that serves a good picture and only the scheme is wrong.
        QTest::newRow("another scheme") << "ftp://{host}/frames/f.png" << 200;
        // The path exists on the backend, so resolving it against the base address would wrongly
        // succeed.
        QTest::newRow("a relative location") << "/frames/f.png" << 200;
        QTest::newRow("missing picture") << "{base}/frames/missing.png" << 200;
        QTest::newRow("not a picture") << "{base}/frames/text" << 200;
        QTest::newRow("too large") << "{base}/frames/huge" << 200;
        // The location plays no part in this row: the error reply carries a message and no
        // coverUrl.
        QTest::newRow("backend refuses the frame") << "{base}/frames/f.png" << 500;
    }
    void frameFailuresLeaveThePlaceholder()
    {
        QFETCH(QString, location);
        QFETCH(int, coverStatus);
        EditorStage stage;
        FakeBackend &backend = stage.fixture.backend;
        location.replace(QStringLiteral("{base}"), backend.baseUrl());
        location.replace(QStringLiteral("{host}"), QStringLiteral("127.0.0.1:%1").arg(backend.port()));
        backend.onJson("GET", "/upload/video/cover-at/lesson-42", coverStatus,
                       coverStatus == 200 ? Json{{"coverUrl", location.toStdString()}}
                                          : Json{{"message", "x"}});
        backend.on("GET", "/frames/f.png", [](const FakeBackend::Request &) { return picture(200, png()); });
        // The body is a valid picture, so the status alone has to make the fetch fail.
        backend.on("GET", "/frames/missing.png",
                   [](const FakeBackend::Request &) { return picture(404, png()); });
        // Labelled as a picture, so the failure has to come from the content.
        backend.on("GET", "/frames/text",
                   [](const FakeBackend::Request &) { return picture(200, "<html>no</html>", "image/png"); });
        backend.on("GET", "/frames/huge", [](const FakeBackend::Request &) {
            // Ten bytes over the section's limit.
            return picture(200, QByteArray(CoverImageSection::kMaxBytes + 10, 'x'));
        });
        VideoLesson file = uploadedVideo(100);
        const QString earlier = QString::fromLatin1(png(20, 20).toBase64());
        file.coverImage = earlier;
        VideoDarsQoshishScreen *screen = stage.open(file, true);
        // The lesson starts with a cover that is then removed; a failed fetch must leave the
        // section empty and not bring the earlier picture back.
        screen->removeCover();
        screen->pickCoverFromVideoFrame();
        chooseTime(&stage.window, QStringLiteral("5"));
        QTRY_VERIFY_WITH_TIMEOUT(windowShows(&stage.window, kFailed), 8000);
        QTRY_VERIFY(!screen->isCoverLoading());
        QVERIFY(screen->coverText().isEmpty());
        QCOMPARE(screen->coverSection()->placeholderText(), kNoCover);
        // The token belongs on the upload route and nowhere else. Checked over whatever requests
        // the row caused, since the rows differ in how far they get.
        for (const FakeBackend::Request &request : backend.requests())
            QCOMPARE(request.hasHeader("Authorization"), request.route.startsWith(QStringLiteral("/upload")));
    }

    void noDurationOrACancelledDialogFetchesNothing()
    {
        EditorStage stage;
        // Without a known length there is nothing to clamp a time to: the screen asks for the full
        // upload and opens no dialog.
        VideoDarsQoshishScreen *screen = stage.open(uploadedVideo(std::nullopt), true);
        screen->pickCoverFromVideoFrame();
        QVERIFY(windowShows(&stage.window, QStringLiteral("Avval videoni to'liq yuklang")));
        QVERIFY(!timeDialog(&stage.window));

        screen = stage.open(uploadedVideo(100), true);
        screen->pickCoverFromVideoFrame();
        ModalLayer *dialog = timeDialog(&stage.window);
        QVERIFY(dialog);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("coverTime"));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("1"));
        // setText() bypasses the key handling, so a text with two groups instead of three reaches
        // the check behind the choose button.
        edit->setText(QStringLiteral("12:34")); // not the dialog's form
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("chooseAction")),
                          Qt::LeftButton);
        // A refused time keeps the dialog open, so the user can correct it or cancel.
        QVERIFY(!dialog->isClosed());
        QVERIFY(windowShows(dialog,
                            QStringLiteral("Vaqtni 00:00:00 (soat:daqiqa:soniya) ko'rinishida kiriting")));
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("cancelAction")),
                          Qt::LeftButton);
        QTRY_VERIFY(!timeDialog(&stage.window));
        // A count of zero proves something only once posted events have run and nothing is in
        // flight.
        QVERIFY(networkIdle(*stage.fixture.api));
        // Covers both screens opened on this stage.
        QCOMPARE(stage.fixture.backend.requestCount(), 0);
        QVERIFY(!screen->isCoverLoading());
    }

    void storedCoverTexts_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("picture");
        QTest::newRow("base64 of a picture") << QString::fromLatin1(png().toBase64()) << true;
        QTest::newRow("base64 of text") << QString::fromLatin1(QByteArray("hello").toBase64()) << false;
        QTest::newRow("not base64") << "bm90!!IGJhc2U2NA==" << false;
        // Works because the picture's base64 holds at least one + or /, the two letters this
        // alphabet replaces with - and _; without them both encodings would be the same text and
        // the row would contradict the first one.
        QTest::newRow("url-safe alphabet")
            << QString::fromLatin1(png().toBase64(QByteArray::Base64UrlEncoding)) << false;
    }
    void storedCoverTexts()
    {
        QFETCH(QString, cover);
        QFETCH(bool, picture);
        // The decoder is asked directly first, so a failure here points to it and one further down
        // to the screen.
        QCOMPARE(!CoverImageSection::decodeCover(cover).isNull(), picture);
        VideoLesson file = uploadedVideo();
        file.coverImage = cover;
        EditorStage stage;
        VideoDarsQoshishScreen *screen = stage.open(file, true);
        QCOMPARE(screen->coverSection()->showsPicture(), picture);
        QCOMPARE(screen->coverSection()->placeholderText(), picture ? QString() : kNoCover);
    }

    void strictBase64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes"); // null: refused
        QTest::newRow("padded") << "aGVsbG8=" << QByteArray("hello");
        // QByteArray("") is empty but not null, so this row expects a successful result of zero
        // bytes.
        QTest::newRow("empty") << "" << QByteArray("");
        // Seven characters, one short of a full group of four.
        QTest::newRow("padding missing") << "aGVsbG8" << QByteArray();
        QTest::newRow("a blank inside") << "aGVs bG8=" << QByteArray();
        // Four characters make a full group, so only the alphabet can be the reason for refusal.
        QTest::newRow("url-safe letters") << "-_-_" << QByteArray();
        QTest::newRow("text after the padding") << "aGVsbG8=aGVs" << QByteArray();
        QTest::newRow("not ascii") << "aGVsbG8é" << QByteArray();
    }
    void strictBase64()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const std::optional<QByteArray> decoded = webimage::decodeBase64(text);
        // Nullness is compared apart from the content, because QCOMPARE on the bytes alone would
        // take null and empty as equal.
        QCOMPARE(decoded.has_value(), !bytes.isNull());
        if (decoded)
            QCOMPARE(*decoded, bytes);
    }

    // A gallery picture is re-encoded at most 1280 wide and replaces a frame's cover.
    void galleryPictures()
    {
        QTemporaryDir folder;
        const QString big = folder.filePath(QStringLiteral("big.png"));
        QImage picture(2000, 1000, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(big);
        // Named like a picture but holding text, so the name cannot decide whether it is accepted.
        const QString text = folder.filePath(QStringLiteral("notes.png"));
        QFile notes(text);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture");
        notes.close();
        // The picker below captures this by reference, so each later step sets the file it will
        // hand out next.
        std::optional<QString> next = big;
        int asked = 0;
        // The picker is shared by all screens, so the previous one is kept and put back at the
        // end.
        VideoDarsQoshishScreen::ImagePicker saved = VideoDarsQoshishScreen::imagePicker();
        VideoDarsQoshishScreen::imagePicker() = [&](QWidget *) -> Task<std::optional<QString>> {
            ++asked;
            co_return next;
        };
        VideoLesson file = uploadedVideo();
        file.coverImage = QString::fromLatin1(png().toBase64());
        EditorStage stage;
        VideoDarsQoshishScreen *screen = stage.open(file, true);
        QTest::mouseClick(screen->coverSection()->galleryButton(), Qt::LeftButton);
        // Starting from a stored cover makes the change visible and shows that the new picture
        // replaces it.
        QTRY_VERIFY(screen->coverText() != file.coverImage);
        QByteArray bytes = QByteArray::fromBase64(screen->coverText().toLatin1());
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The width is cut from 2000 to 1280 and the height follows in proportion: 1000 * 1280 /
        // 2000 = 640.
        QCOMPARE(reader.size(), QSize(1280, 640));

        const QString before = screen->coverText();
        next = std::nullopt; // nothing chosen
        screen->pickCoverFromGallery();
        // The second call shows that the picker really ran, since an unchanged cover alone would
        // also fit a press that did nothing.
        QTRY_COMPARE(asked, 2);
        QCOMPARE(screen->coverText(), before);
        next = text;
        screen->pickCoverFromGallery();
        QTRY_VERIFY(windowShows(&stage.window, QStringLiteral("Rasm tanlashda xatolik: rasm o'qilmadi")));
        // A file that cannot be read reports an error and leaves the cover from the first step in
        // place.
        QCOMPARE(screen->coverText(), before);
        VideoDarsQoshishScreen::imagePicker() = saved;
    }
};

// A static object registers the class before main() walks the registry; "-class CoverTest" then
// runs it alone.
TOVREL_REGISTER_TEST(CoverTest);
#include "cover_test.moc"
