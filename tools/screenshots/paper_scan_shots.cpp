// The sheet scanner with a sheet in the camera's picture, its corners found (and the photo being
// taken) and not found, the camera error with the photo-file choice, and the graded sheet found
// with and without a pupil and not found.
#include "shots.h"

#include "shell/shell_support.h"

#include "l10n/locale_controller.h"
#include "theme/animation.h"
#include "widgets/navigator.h"

#if __has_include(<QVideoSink>)
#include "scanner/sheet_frames.h"
#include "scanner/video_frames.h"

#include "async/awaiters.h"
#include "screens/courses/live_scan_screen.h"
#include "screens/courses/scan_camera.h"
#include "screens/courses/test_tekshirish_result_screen.h"

#include <QBuffer>
#include <QPainter>
#include <QVideoSink>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// A camera that opens at once, or fails as a machine without one does; its still picture is
// never ready, so the scanner stays on "Topildi!".
class ShotCamera : public ScanCamera {
public:
    ShotCamera(bool present, QObject *parent) : ScanCamera(parent), m_present(present) {}
    Task<> open(QVideoSink *) override
    {
        // The function is a coroutine because of the co_return below, so the error travels through
        // the task and reaches whoever awaits it.
        if (!m_present)
            throw CameraError(QStringLiteral("Kamera topilmadi"));
        m_open = true;
        co_return;
    }
    bool isOpen() const override { return m_open; }
    QSize previewSize() const override { return QSize(600, 800); }
    Task<QImage> capture() override
    {
        // Nothing in this class emits settled() on `m_never`, so a caller stays suspended here;
        // the empty image after it only gives the coroutine its result type.
        co_await async::signal(m_never, &CameraOutcome::settled);
        co_return QImage();
    }

private:
    bool m_present;
    bool m_open = false;
    CameraOutcome *m_never = new CameraOutcome(this);
};

// The grader's marks over a photographed sheet: green rings on right answers, red on wrong ones.
QString markedSheet()
{
    // RGB32 gives the painter a surface that can hold the green and red rings, whatever format
    // sheetFrame() returns.
    QImage sheet = sheetFrame({.vignette = 0.2}).convertToFormat(QImage::Format_RGB32);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < 10; ++row) {
        // Rows 2 and 6 come out red and the other eight green. The column moves with the row as
        // well: row 6 is in column 2, so its ring is centred at x = 150 + 2 * 24 = 198 and y = 330
        // + 6 * 36 = 546.
        const bool right = row % 4 != 2;
        painter.setPen(QPen(right ? QColor(0x22, 0xC5, 0x5E) : QColor(0xEF, 0x44, 0x44), 3));
        painter.drawEllipse(QPointF(150 + (row % 4) * 24, 330 + row * 36), 9, 9);
    }
    // Painting has to be finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    sheet.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// The factory is set before the screen is built, so a camera the screen asks for is the fake one;
// `camera` is captured by value because the factory outlives this call. A pupil id goes in only
// together with a pupil name. The returned pointer is good only until the screen is popped.
LiveScanScreen *openScanner(bool camera, std::optional<QString> pupil)
{
    ScanCamera::setFactory([camera](QObject *parent) { return new ShotCamera(camera, parent); });
    const Json key = {{"id", "key-1"}, {"name", "Fizika 9-sinf — nazorat ishi"}, {"questionCount", 20}};
    auto *screen =
        new LiveScanScreen(key, pupil ? std::optional<QString>(QStringLiteral("s-1")) : std::nullopt, pupil,
                           QStringLiteral("g-1"));
    Navigator::app()->push(screen);
    settle();
    return screen;
}

// Hands one still picture to the scanner as if the camera had sent it, then waits up to five
// seconds for the analysis to end. A timeout is not reported: the picture is then taken of
// whatever state the screen is in.
void showFrame(LiveScanScreen *screen, const QImage &grey)
{
    if (screen->videoSink())
        screen->videoSink()->setVideoFrame(videoFrameOf(grey, QVideoFrameFormat::Format_NV12));
    shell::waitUntil([screen] { return !screen->isAnalysing(); }, 5000);
    settle(500);
}

int renderPaperScan(const ShotVariant &look)
{
    // With animations off, a picture does not depend on the moment at which it was taken.
    setAnimationsEnabled(false);
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    int failures = 0;
    Navigator *navigator = Navigator::app();

    // Each scanner is opened, given one frame, pictured and popped before the next, since
    // openScanner() replaces the factory each time.
    LiveScanScreen *searching = openScanner(true, QStringLiteral("Ali Valiyev"));
    showFrame(searching, sheetFrame({.cover = QRectF(0, 0, 260, 320), .coverGrey = 180}));
    failures += !look.save(app.window.get(), QStringLiteral("scan_searching"));
    navigator->pop();
    settle();

    LiveScanScreen *skewed = openScanner(true, std::nullopt);
    showFrame(skewed, skewedFrame());
    failures += !look.save(app.window.get(), QStringLiteral("scan_skewed"));
    navigator->pop();
    settle();

    LiveScanScreen *found = openScanner(true, std::nullopt);
    showFrame(found, sheetFrame({.angle = 3}));
    failures += !look.save(app.window.get(), QStringLiteral("scan_found"));
    navigator->pop();
    settle();

    // No frame is sent here: open() throws, and the error state is what gets pictured.
    openScanner(false, std::nullopt);
    failures += !look.save(app.window.get(), QStringLiteral("scan_no_camera"));
    navigator->pop();
    settle();
    // The factory is static and would stay in force after this function, so the fake camera is
    // withdrawn once the last scanner is closed.
    ScanCamera::setFactory({});

    const QString marked = markedSheet();
    // Takes the reply through ScanResult::fromJson(), as JSON from the server would arrive. The
    // wait is for the marked picture to be decoded, since a shot taken earlier could miss it; the
    // wait's result is ignored, so the shot is taken after five seconds at the latest.
    auto graded = [&](const Json &reply, std::optional<QString> pupil, const QString &name) {
        auto *screen = new ScanResultScreen(ScanResult::fromJson(reply), pupil);
        navigator->push(screen);
        shell::waitUntil([screen] { return screen->isDecoded(); }, 5000);
        settle();
        failures += !look.save(app.window.get(), name);
        navigator->pop();
        settle();
    };
    graded({{"found", true},
            {"titleNumber", 427},
            {"correct", 17},
            {"gradable", 20},
            {"annotatedImageBase64", marked.toStdString()}},
           QStringLiteral("Ali Valiyev"), QStringLiteral("scan_result_pupil"));
    graded({{"found", true},
            {"titleNumber", 318},
            {"correct", 12},
            {"gradable", 20},
            {"annotatedImageBase64", marked.toStdString()}},
           std::nullopt, QStringLiteral("scan_result_sheet"));
    graded({{"found", false}}, std::nullopt, QStringLiteral("scan_result_not_found"));
    return failures;
}

} // namespace

// The registration sits inside the QVideoSink check, so a build whose Qt lacks that header simply
// has no paper_scan set.
TOVREL_REGISTER_SHOTS(paper_scan, renderPaperScan);

#endif
