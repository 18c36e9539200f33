// The scanner in the whole application against the fake backend, with a camera of the tests' own
// whose preview frames the tests push into the page's video sink: the throttle, the automatic and
// manual capture, the upload, the graded sheet in both modes, the photo file, the application
// being hidden, and replies that come after the scanner closed.
#include "sheet_frames.h"
#include "video_frames.h"

#include "shell/shell_support.h"
#include "support/await.h"
#include "support/test_main.h"

#include "async/awaiters.h"
#include "screens/courses/live_scan_screen.h"
#include "screens/courses/scan_camera.h"
#include "screens/courses/test_tekshirish_result_screen.h"
#include "theme/animation.h"
#include "utils/export_file.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>

#include <atomic>

namespace {

using Json = nlohmann::ordered_json;

// The image is encoded in memory through a QBuffer, which has to be open for writing before
// save(). Base64 is plain ASCII, so fromLatin1 loses nothing.
QString pngBase64(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// What the tests' camera did and is to do.
struct CameraLog {
    int opens = 0;
    int releases = 0;
    int captures = 0;
    // When set, open() throws a CameraError with this text instead of marking the camera open.
    std::optional<QString> failOpen;
    // While set, opening waits until the gate settles.
    QPointer<CameraOutcome> gate;
    // The photo that capture() hands out, whatever frame was pushed last; the upload test compares
    // sizes with it.
    QImage still = sheetFrame({}).convertToFormat(QImage::Format_RGB32);
};

// Writes what happens to it into a CameraLog that belongs to the Scanner, so the counts outlast
// the camera and add up over several cameras of one test.
class FakeCamera : public ScanCamera {
public:
    FakeCamera(CameraLog &log, QObject *parent) : ScanCamera(parent), m_log(log) {}
    // A release is counted when the camera is destroyed, so the count tells how many cameras the
    // screen has let go of.
    ~FakeCamera() override { ++m_log.releases; }

    Task<> open(QVideoSink *) override
    {
        // Counted before the wait at the gate, so a test can see opens reach 1 while the camera is
        // still not ready.
        ++m_log.opens;
        if (m_log.gate)
            co_await async::signal(m_log.gate.data(), &CameraOutcome::settled);
        if (m_log.failOpen)
            throw CameraError(*m_log.failOpen);
        m_open = true;
    }
    bool isOpen() const override { return m_open; }
    QSize previewSize() const override { return QSize(600, 800); }
    Task<QImage> capture() override
    {
        ++m_log.captures;
        co_return m_log.still;
    }

private:
    // Held by reference: the log has to outlive the camera, whose destructor still writes to it.
    CameraLog &m_log;
    bool m_open = false;
};

struct ScanOptions {
    // The slash is there on purpose: the request path must carry it as %2F, which shows that the
    // id is encoded as one path segment.
    QString keyId = QStringLiteral("key/7");
    std::optional<QString> studentId = {};
    std::optional<QString> studentName = {};
    std::optional<QString> guruhId = {};
    // Called before the camera factory is installed, so a failure or a gate set here already holds
    // for the first open().
    std::function<void(CameraLog &)> camera = {};
};

// One run of the scanner: the application, the scanner screen on top of it, the fake camera's log,
// the clock and a temporary export folder. The constructor returns once the screen is visible,
// which doesn't mean that the camera is open, so tests wait for isStreaming() before they push a
// frame.
struct Scanner {
    explicit Scanner(const std::function<void(FakeBackend &)> &routes, ScanOptions options = {})
        : app(QStringLiteral("token-1"), QSize(900, 900), std::nullopt, std::nullopt, routes)
    {
        setAnimationsEnabled(false);
        exportfile::setFolderForTests(folder.path());
        if (options.camera)
            options.camera(log);
        // The factory has to be in place before the screen is made, or the screen could ask for a
        // camera that isn't the fake one. It captures this, so the destructor must take it out
        // again.
        ScanCamera::setFactory([this](QObject *parent) { return new FakeCamera(log, parent); });
        app.waitForMain();
        Json key = {{"id", options.keyId.toStdString()}, {"name", "Fizika 9-sinf"}, {"questionCount", 20}};
        screen = new LiveScanScreen(key, options.studentId, options.studentName, options.guruhId);
        screen->setClock([this] { return now; });
        // The task finishes when the scanner closes and carries its result; tests read it to tell
        // true from no result at all.
        closed.emplace(Navigator::app()->pushForResult(screen));
        shell::waitUntil([this] { return screen && screen->isVisible(); });
    }
    // These settings are global, not part of the Scanner, so they are put back here for the next
    // test. The body runs before the members are destroyed, so the application is still there
    // meanwhile.
    ~Scanner()
    {
        ScanCamera::setFactory({});
        LiveScanScreen::setPhotoPicker({});
        exportfile::setFolderForTests(std::nullopt);
        setAnimationsEnabled(true);
    }

    // A frame `stepUs` microseconds after the last one.
    void push(const QImage &grey, qint64 stepUs = 500'000)
    {
        // The clock moves before the frame is delivered, so the screen reads the new time when it
        // decides whether a frame is due. The default step of 500,000 is above the 400,000 of the
        // throttle, so a default push is due by time.
        now += stepUs;
        screen->videoSink()->setVideoFrame(videoFrameOf(grey, QVideoFrameFormat::Format_NV12));
    }
    // Null unless the graded sheet is the top route, so waiting for a non-null result waits for
    // the sheet to open.
    ScanResultScreen *result() const { return qobject_cast<ScanResultScreen *>(Navigator::app()->top()); }
    // Finds a label by its object name. An empty string can mean no sheet, no such label or a
    // label without text.
    QString resultText(const char *name) const
    {
        const auto *label = result() ? result()->findChild<QLabel *>(QLatin1String(name)) : nullptr;
        return label ? label->text() : QString();
    }
    // The photos on disk at this moment: one while an upload runs, none once it has ended in
    // success or failure.
    QStringList stills() const
    {
        return QDir(exportfile::privateFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }
    QList<FakeBackend::Request> scans() const
    {
        QList<FakeBackend::Request> found;
        // The backend records the application's other requests too, so scans are picked out by
        // method and by the end of the path.
        for (const FakeBackend::Request &request : app.fixture.backend.requests())
            if (request.method == QLatin1String("POST") && request.path.endsWith(QLatin1String("/scan")))
                found.append(request);
        return found;
    }

    CameraLog log;
    QTemporaryDir folder;
    // Changed only by push(), so time stands still between frames and the throttle can be tested
    // to the microsecond.
    qint64 now = 1'700'000'000'000'000;
    // Declared after log and folder, so it is destroyed before them; a camera that goes down with
    // the application can still count its release.
    shell::ShellApp app;
    // Turns null when the navigator deletes the screen, which is how tests see that the scanner is
    // really gone.
    QPointer<LiveScanScreen> screen;
    std::optional<Task<QVariant>> closed;
};

// Answers requests from the queue in order and then repeats the last reply: with two replies, the
// requests get 0, 1, 1 and so on. The queue must not be empty, since the index would become -1 and
// at() would throw. The counter is shared, so copies of the handler go on counting together, and
// atomic, since handlers run apart from the test's thread.
FakeBackend::Handler replies(std::shared_ptr<std::vector<FakeBackend::Response>> queue)
{
    auto next = std::make_shared<std::atomic<int>>(0);
    return [queue, next](const FakeBackend::Request &) {
        const int index = std::min(int(queue->size()) - 1, (*next)++);
        return queue->at(std::size_t(index));
    };
}

// Only a prefix, so it matches whatever key id follows; the exact path is checked in
// pupilSheetIsGradedOnce().
const QString kScanRoute = QStringLiteral("/teacher/answer-keys/");

} // namespace

// Each test builds its own Scanner and so starts with a new application, folder and log. QTRY_
// checks wait for what comes through the event loop; plain checks right after an action demand
// that its effect is there at once.
class LiveScanScreenTest : public QObject {
    Q_OBJECT
private slots:
    // The first frame is analysed at once, the next only 400 ms later; a missing mark leaves the default
    // line, skewed marks ask for a straighter camera.
    void throttleAndStatusLines()
    {
        Scanner s(nullptr);
        QTRY_VERIFY(s.screen->isStreaming());
        // The patch hides the top left mark, so the corners can't become complete and no photo is
        // taken while the throttle is measured.
        const QImage covered = sheetFrame({.cover = QRectF(0, 0, 260, 320), .coverGrey = 180});
        s.push(covered, 0);
        QCOMPARE(s.screen->analysedFrames(), 1);
        // The analysis ends later than the push, so the corners and the status line are read only
        // after it is done.
        QTRY_VERIFY(!s.screen->isAnalysing());
        QVERIFY(!s.screen->corners()[sheetcorners::TopLeft]);
        QVERIFY(s.screen->corners()[sheetcorners::BottomRight]);
        QCOMPARE(s.screen->statusLine(), QStringLiteral("Javoblar varaqasi 4 burchagini ramkaga moslang"));
        // One microsecond short of the interval, so the frame is dropped. The next step of 1 makes
        // 399,999 + 1 = 400,000 since the last analysed frame: the limit itself is enough, and a
        // dropped frame doesn't start the interval anew.
        s.push(covered, 399'999);
        QCOMPARE(s.screen->analysedFrames(), 1);
        s.push(covered, 1);
        QCOMPARE(s.screen->analysedFrames(), 2);
        QTRY_VERIFY(!s.screen->isAnalysing());

        s.push(skewedFrame());
        QTRY_VERIFY(!s.screen->isAnalysing());
        // Four corners are found here and still no photo follows: being complete isn't enough, the
        // sheet must also be straight.
        QVERIFY(sheetcorners::complete(s.screen->corners()));
        QVERIFY(s.screen->isMisaligned());
        QCOMPARE(s.screen->statusLine(),
                 QStringLiteral("Kamerani tekisroq tuting — burchaklar nisbati mos emas"));
        s.push(covered);
        QTRY_VERIFY(!s.screen->isAnalysing());
        QVERIFY(!s.screen->isMisaligned());
        QCOMPARE(s.screen->statusLine(), QStringLiteral("Javoblar varaqasi 4 burchagini ramkaga moslang"));
        QCOMPARE(s.log.captures, 0);
        QCOMPARE(s.screen->status(), LiveScanScreen::Status::searching);
    }

    // Pupil mode: the first plausible frame is photographed once, the photo goes up with the
    // pupil's fields under the encoded key id, the graded sheet shows the pupil and the marked
    // photo, and "Tayyor" closes the scanner with true. No copy of the photo stays behind.
    void pupilSheetIsGradedOnce()
    {
        // This size comes back in the picture check below, which shows that the sheet decoded the
        // picture from the reply.
        QImage marked(300, 420, QImage::Format_RGB32);
        marked.fill(QColor(0x20, 0x80, 0x40));
        const Json reply = {{"found", true},
                            {"titleNumber", 123},
                            {"correct", 18},
                            {"gradable", 20},
                            {"annotatedImageBase64", pngBase64(marked).toStdString()}};
        Scanner s(
            [&](FakeBackend &backend) {
                backend.onPrefix("POST", kScanRoute,
                                 [reply](const auto &) { return FakeBackend::json(200, reply); });
            },
            {.studentId = QStringLiteral("s-1"),
             .studentName = QStringLiteral("Ali Valiyev"),
             .guruhId = QStringLiteral("g-1")});
        QTRY_VERIFY(s.screen->isStreaming());
        QCOMPARE(s.screen->findChild<QLabel *>(QStringLiteral("scanTitle"))->text(),
                 QStringLiteral("Ali Valiyev"));
        s.push(sheetFrame({}), 0);
        QTRY_COMPARE(s.log.captures, 1);
        QVERIFY(s.screen->isPaused());
        QVERIFY(!s.screen->isStreaming());
        // These frames are 500 ms apart and would pass the throttle; only the pause after the
        // capture keeps them out, so the counts of analysed frames and photos both stay at 1.
        for (int i = 0; i < 3; ++i)
            s.push(sheetFrame({}));
        QTRY_VERIFY(s.result());
        QCOMPARE(s.log.captures, 1);
        QCOMPARE(s.screen->analysedFrames(), 1);

        const QList<FakeBackend::Request> scans = s.scans();
        QCOMPARE(scans.size(), 1);
        QCOMPARE(scans.first().path, QStringLiteral("/teacher/answer-keys/key%2F7/scan"));
        const FakeBackend::Part *image = scans.first().part(QStringLiteral("image"));
        QVERIFY(image);
        QVERIFY(image->fileName.startsWith(QLatin1String("varaq_")) &&
                image->fileName.endsWith(QLatin1String(".jpg")));
        QCOMPARE(image->contentType, QStringLiteral("application/octet-stream"));
        // The body has the size of the camera's photo, which is what goes up, not the preview
        // frame that set off the capture.
        QCOMPARE(QImage::fromData(image->body).size(), s.log.still.size());
        QCOMPARE(QString::fromUtf8(scans.first().part(QStringLiteral("studentId"))->body),
                 QStringLiteral("s-1"));
        QCOMPARE(QString::fromUtf8(scans.first().part(QStringLiteral("studentName"))->body),
                 QStringLiteral("Ali Valiyev"));
        QCOMPARE(QString::fromUtf8(scans.first().part(QStringLiteral("guruhId"))->body),
                 QStringLiteral("g-1"));
        QVERIFY(s.stills().isEmpty());

        QCOMPARE(s.resultText("resultName"), QStringLiteral("Ali Valiyev"));
        QCOMPARE(s.resultText("resultTitle"), QStringLiteral("Titul: 123"));
        QCOMPARE(s.resultText("resultScore"), QStringLiteral("18 / 20 to'g'ri"));
        // The picture is decoded after the sheet has opened, so its size can be read only once
        // isDecoded() is true.
        QTRY_VERIFY(s.result()->isDecoded());
        QCOMPARE(s.result()->picture().size(), marked.size());
        // With a named pupil there is one sheet to grade, so the two buttons for going on or
        // finishing are absent.
        QVERIFY(s.result()->doneButton() && !s.result()->nextButton() && !s.result()->finishButton());
        s.result()->doneButton()->click();
        QTRY_VERIFY(s.closed->isDone());
        QCOMPARE(async::waitFor(*s.closed), QVariant(true));
        QTRY_VERIFY(!s.screen);
        // One camera served the whole run and was destroyed with the screen.
        QCOMPARE(s.log.releases, 1);
    }

    // Sheet-number mode: a sheet that was not found, "Keyingi varaq" back to searching with the
    // stream running, the next sheet, and "Tugatish" closing the scanner without a result.
    void sheetNumberModeGoesOnUntilFinished()
    {
        auto queue = std::make_shared<std::vector<FakeBackend::Response>>();
        // The markup in the message has to appear letter by letter: a server's text must not be
        // rendered as rich text.
        queue->push_back(FakeBackend::json(200, {{"found", false}, {"message", "<b>Varaq</b> o'qilmadi"}}));
        queue->push_back(
            FakeBackend::json(200, {{"found", true}, {"titleNumber", 404}, {"correct", 3}, {"gradable", 5}}));
        Scanner s([&](FakeBackend &backend) { backend.onPrefix("POST", kScanRoute, replies(queue)); });
        QTRY_VERIFY(s.screen->isStreaming());
        QCOMPARE(s.screen->findChild<QLabel *>(QStringLiteral("scanTitle"))->text(),
                 QStringLiteral("Fizika 9-sinf"));
        s.push(sheetFrame({}), 0);
        QTRY_VERIFY(s.result());
        QCOMPARE(s.resultText("resultTitle"), QStringLiteral("Topilmadi"));
        QCOMPARE(s.result()->messageLabel()->text(), QStringLiteral("<b>Varaq</b> o'qilmadi"));
        QCOMPARE(s.result()->messageLabel()->textFormat(), Qt::PlainText);
        QVERIFY(s.result()->picture().isNull());
        // The image is the only part: without a pupil, the pupil's fields are left out rather than
        // sent empty.
        QCOMPARE(s.scans().first().parts.size(), 1);
        QVERIFY(!s.result()->doneButton());
        s.result()->nextButton()->click();

        QTRY_COMPARE(Navigator::app()->top(), s.screen.data());
        QCOMPARE(s.screen->status(), LiveScanScreen::Status::searching);
        QVERIFY(s.screen->isStreaming() && !s.screen->isPaused());
        // The corners of the last sheet were complete, so they must be cleared, or the old sheet
        // would still be marked on the new preview.
        QVERIFY(!s.screen->corners()[sheetcorners::TopLeft]);
        // A tilt of 3 still counts as straight enough, unlike the skewed frame of the first test,
        // so the second photo is taken.
        s.push(sheetFrame({.angle = 3}));
        QTRY_VERIFY(s.result());
        QCOMPARE(s.log.captures, 2);
        QCOMPARE(s.resultText("resultTitle"), QStringLiteral("Titul: 404"));
        QCOMPARE(s.resultText("resultScore"), QStringLiteral("3 / 5 to'g'ri"));
        // This reply has neither a message nor a picture, so the sheet falls back to its own text.
        QCOMPARE(s.result()->messageLabel()->text(), QStringLiteral("Titul raqami bu kalitda yo'q."));
        s.result()->finishButton()->click();
        QTRY_VERIFY(s.closed->isDone());
        QVERIFY(!async::waitFor(*s.closed).isValid());
        QVERIFY(s.stills().isEmpty());
    }

    // A refused upload shows its error with "Qayta urinish"; nothing is analysed until the retry,
    // which starts the stream again; the photo is gone either way.
    void failedUploadOffersRetry()
    {
        auto queue = std::make_shared<std::vector<FakeBackend::Response>>();
        queue->push_back(FakeBackend::json(500, {{"message", "Server xatosi"}}));
        queue->push_back(FakeBackend::json(200, {{"found", false}}));
        Scanner s([&](FakeBackend &backend) { backend.onPrefix("POST", kScanRoute, replies(queue)); });
        QTRY_VERIFY(s.screen->isStreaming());
        s.push(sheetFrame({}), 0);
        QTRY_COMPARE(s.screen->status(), LiveScanScreen::Status::error);
        QCOMPARE(s.screen->statusLine(), QStringLiteral("ApiException(500): Server xatosi"));
        QVERIFY(s.screen->retryButton()->isVisible());
        QVERIFY(s.stills().isEmpty());
        // Late enough for the throttle, yet the count stays at 1: the error state itself stops the
        // analysis.
        s.push(sheetFrame({}));
        QCOMPARE(s.screen->analysedFrames(), 1);

        s.screen->retryButton()->click();
        QCOMPARE(s.screen->status(), LiveScanScreen::Status::searching);
        QVERIFY(s.screen->isStreaming());
        QVERIFY(!s.screen->retryButton()->isVisible());
        s.push(sheetFrame({}));
        QTRY_VERIFY(s.result());
        // The retry doesn't send the first photo again, which is already deleted; it goes back to
        // searching and takes a second one.
        QCOMPARE(s.log.captures, 2);
        QCOMPARE(s.resultText("resultTitle"), QStringLiteral("Topilmadi"));
    }

    // Without a camera the error stands in for the preview, the capture button does nothing, and
    // a photo file of the sheet is checked instead; the teacher's file is left as it was.
    void photoFileWithoutCamera()
    {
        Scanner s(
            [](FakeBackend &backend) {
                backend.onPrefix("POST", kScanRoute, [](const auto &) {
                    return FakeBackend::json(200, {{"found", false}});
                });
            },
            {.camera = [](CameraLog &log) { log.failOpen = QStringLiteral("Kamera topilmadi"); }});
        QTRY_COMPARE(s.screen->cameraError(), std::optional<QString>(QStringLiteral("Kamera topilmadi")));
        auto *error = s.screen->findChild<QLabel *>(QStringLiteral("scanCameraError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Kamera topilmadi"));
        QVERIFY(s.screen->photoButton()->isVisible());
        QCOMPARE(s.screen->photoButton()->text(), QStringLiteral("Rasmdan tekshirish"));
        s.screen->captureButton()->click();
        QCOMPARE(s.log.captures, 0);
        QVERIFY(!s.screen->isPaused());

        QTemporaryDir photos;
        const QString photo = photos.filePath(QStringLiteral("varaq.png"));
        QVERIFY(sheetFrame({.angle = -4}).save(photo));
        int picks = 0;
        // Stands in for the file dialog and answers at once. It is a global setting, which the
        // Scanner's destructor clears.
        LiveScanScreen::setPhotoPicker([&](QPointer<QWidget>) -> Task<std::optional<QString>> {
            ++picks;
            co_return photo;
        });
        s.screen->photoButton()->click();
        QTRY_VERIFY(s.result());
        QCOMPARE(picks, 1);
        // The corners come from the file itself, as no frame was pushed: the photo goes through
        // the corner search before the upload.
        QVERIFY(sheetcorners::complete(s.screen->corners()));
        const QList<FakeBackend::Request> scans = s.scans();
        QCOMPARE(scans.size(), 1);
        QCOMPARE(QImage::fromData(scans.first().part(QStringLiteral("image"))->body).size(), QSize(600, 800));
        QVERIFY(QFile::exists(photo));
        QVERIFY(s.stills().isEmpty());

        s.result()->nextButton()->click();
        QTRY_COMPARE(Navigator::app()->top(), s.screen.data());
        QVERIFY(s.screen->photoButton()->isVisible());
        // The camera still can't be used after the sheet, so the screen returns to its error and
        // the photo button, not to searching.
        QCOMPARE(s.screen->status(), LiveScanScreen::Status::error);
    }

    // A tap before the camera is ready takes nothing and leaves the detection on.
    void earlyTapKeepsDetection()
    {
        // Has no parent, so the test deletes it at the end, when the camera no longer waits on it.
        QPointer<CameraOutcome> gate = new CameraOutcome;
        Scanner s(
            [](FakeBackend &backend) {
                backend.onPrefix("POST", kScanRoute, [](const auto &) {
                    return FakeBackend::json(200, {{"found", false}});
                });
            },
            {.studentId = QStringLiteral("s-2"), .camera = [gate](CameraLog &log) { log.gate = gate; }});
        // One open and no readiness means that the camera is now held inside open(), waiting at
        // the gate.
        QTRY_COMPARE(s.log.opens, 1);
        QVERIFY(!s.screen->isCameraReady());
        QVERIFY(s.screen->findChild<QWidget *>(QStringLiteral("scanOpening"))->isVisible());
        s.screen->captureButton()->click();
        QVERIFY(!s.screen->isPaused());
        QCOMPARE(s.screen->status(), LiveScanScreen::Status::searching);

        // Lets open() go on, and only then is the camera marked open and the stream started.
        gate->settle(QString());
        QTRY_VERIFY(s.screen->isStreaming());
        s.push(sheetFrame({}), 0);
        // The automatic capture still works, which it wouldn't if the early tap had paused the
        // screen.
        QTRY_COMPARE(s.log.captures, 1);
        // A pupil without a name: the sheet's two buttons, and the scanner still ends with true.
        QTRY_VERIFY(s.result());
        s.result()->finishButton()->click();
        QTRY_VERIFY(s.closed->isDone());
        // The same button gives no result in sheet-number mode; here the pupil's id is set, and
        // the scanner closes with true.
        QCOMPARE(async::waitFor(*s.closed), QVariant(true));
        delete gate.data();
    }

    // Hiding the application lets the camera go and showing it again opens it anew; a mere loss
    // of focus keeps it.
    void hiddenApplicationReleasesCamera()
    {
        Scanner s(nullptr);
        QTRY_VERIFY(s.screen->isStreaming());
        // The signal is emitted by hand, so the screen is told of a new state while the window
        // itself stays as it is.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(s.log.releases, 0);
        QVERIFY(s.screen->isCameraReady());

        emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
        // Checked without waiting: the camera must be gone by the time the signal returns.
        QCOMPARE(s.log.releases, 1);
        QVERIFY(!s.screen->camera());
        QVERIFY(!s.screen->isStreaming());
        QVERIFY(s.screen->findChild<QWidget *>(QStringLiteral("scanOpening"))->isVisible());
        s.push(sheetFrame({}), 0);
        QCOMPARE(s.screen->analysedFrames(), 0);

        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_VERIFY(s.screen->isStreaming());
        QCOMPARE(s.log.opens, 2);
        // A second activation with the camera already open must not open another one, so the count
        // stays at 2.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(s.log.opens, 2);
        // The covered mark keeps this frame from setting off a photo; only the analysis after the
        // reopening matters here.
        s.push(sheetFrame({.cover = QRectF(0, 0, 260, 320), .coverGrey = 180}));
        QCOMPARE(s.screen->analysedFrames(), 1);
    }

    // The back arrow during an upload closes the scanner; the reply, when it comes, opens nothing,
    // and the photo is deleted all the same.
    void replyAfterCloseOpensNothing()
    {
        // Starts at zero, so the handler blocks until release() and the upload stays under way as
        // long as the test needs it. After 30 seconds the handler gives up waiting, so a failed
        // check can't hold it for good.
        auto held = std::make_shared<QSemaphore>();
        Scanner s([held](FakeBackend &backend) {
            backend.onPrefix("POST", kScanRoute, [held](const auto &) {
                held->tryAcquire(1, 30000);
                return FakeBackend::json(
                    200, {{"found", true}, {"titleNumber", 101}, {"correct", 1}, {"gradable", 1}});
            });
        });
        QTRY_VERIFY(s.screen->isStreaming());
        s.push(sheetFrame({}), 0);
        QTRY_COMPARE(s.screen->status(), LiveScanScreen::Status::uploading);
        // The request is listed before its reply is sent, so this shows that the upload has
        // reached the backend.
        QTRY_COMPARE(s.scans().size(), 1);
        QCOMPARE(s.stills().size(), 1);
        s.screen->backButton()->click();
        QTRY_VERIFY(s.closed->isDone());
        QVERIFY(!async::waitFor(*s.closed).isValid());
        held->release();
        // The wait for the deleted photo also gives the late reply time to be handled; only then
        // does it mean something that no graded sheet is among the routes.
        QTRY_VERIFY(s.stills().isEmpty());
        for (QWidget *route : Navigator::app()->routes())
            QVERIFY(!qobject_cast<ScanResultScreen *>(route));
        QTRY_VERIFY(!s.screen);
    }
};

TOVREL_REGISTER_TEST(LiveScanScreenTest);
#include "live_scan_screen_test.moc"
