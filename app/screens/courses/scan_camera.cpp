#include "screens/courses/scan_camera.h"

#include "async/awaiters.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <tuple>

#if __has_include(<QCamera>) && __has_include(<QVideoSink>)
// Decided by the headers being present at compile time; this one macro switches the camera class,
// the choice in create() and the frame functions together.
#define TOVREL_SCAN_CAMERA 1
#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#endif

namespace {

// A function-local static is built on first use, so setting a factory does not depend on the
// initialisation order of other files.
ScanCamera::Factory &factory()
{
    static ScanCamera::Factory current;
    return current;
}

const QString kNoCamera = QStringLiteral("Kamera topilmadi");
const QString kCameraFailed = QStringLiteral("Kamerani ochib bo'lmadi");
const QString kStillFailed = QStringLiteral("Rasmga olib bo'lmadi");

// A camera that starts or answers neither way in this time is taken as refused.
constexpr int kStartTimeoutMs = 15000;
// The resolution of the preview the scanner asks for, as a phone's very high preset.
constexpr int kWantedWidth = 1920;
constexpr int kWantedHeight = 1080;

#ifdef TOVREL_SCAN_CAMERA

// These formats carry 8-bit luma in plane 0, which analyseVideoFrame() reads directly. A format
// added here must also suit planarPreview(), which treats everything but YUV420P as interleaved
// chroma.
bool preferredPixels(QVideoFrameFormat::PixelFormat format)
{
    return format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_NV12 ||
           format == QVideoFrameFormat::Format_NV21;
}

// The format nearest the wanted preset from below, with a luma plane first among equals.
QCameraFormat chooseFormat(const QCameraDevice &device)
{
    QCameraFormat best;
    // Tuples compare left to right: fitting the preset first, then area, then pixel format. The
    // area is negated for sizes that do not fit, so the smallest of those wins: of 2560x1440 and
    // 3840x2160 the first is taken, while 1920x1080 beats both.
    auto score = [](const QCameraFormat &f) {
        const QSize size = f.resolution();
        const bool fits = size.width() <= kWantedWidth && size.height() <= kWantedHeight;
        return std::tuple(fits,
                          fits ? qint64(size.width()) * size.height() : -qint64(size.width()) * size.height(),
                          preferredPixels(f.pixelFormat()));
    };
    for (const QCameraFormat &format : device.videoFormats()) {
        // The strict comparison keeps the earlier of two equal formats; a device that lists none
        // leaves the result null.
        if (best.isNull() || score(format) > score(best))
            best = format;
    }
    return best;
}

class QtScanCamera : public ScanCamera {
public:
    using ScanCamera::ScanCamera;

    // Picks the device and format, wires the session, then waits for the camera to become active,
    // to fail or to time out. m_open turns true only after success.
    Task<> open(QVideoSink *sink) override
    {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty())
            throw CameraError(kNoCamera);
        QCameraDevice device = inputs.first();
        for (const QCameraDevice &input : inputs) {
            if (input.position() == QCameraDevice::BackFace) {
                device = input;
                break;
            }
        }
        m_camera = new QCamera(device, this);
        const QCameraFormat format = chooseFormat(device);
        if (!format.isNull())
            m_camera->setCameraFormat(format);
        m_capture = new QImageCapture(this);
        m_session.setCamera(m_camera);
        m_session.setImageCapture(m_capture);
        m_session.setVideoSink(sink);

        // The handlers are connected before start(), so an answer given during that call is not
        // lost.
        auto *outcome = new CameraOutcome(this);
        connect(m_camera, &QCamera::activeChanged, outcome, [outcome](bool active) {
            if (active)
                outcome->settle(QString());
        });
        connect(m_camera, &QCamera::errorOccurred, outcome,
                [outcome](QCamera::Error error, const QString &text) {
                    if (error != QCamera::NoError)
                        outcome->settle(text.isEmpty() ? kCameraFailed : text);
                });
        // With the outcome as context, the timer's callback is dropped once the outcome is
        // deleted.
        QTimer::singleShot(kStartTimeoutMs, outcome, [outcome] { outcome->settle(kCameraFailed); });
        m_camera->start();
        QString error = outcome->error();
        // Waits only while nothing has been answered: a signal emitted during start() would not
        // come again, and the coroutine would hang.
        if (!m_camera->isActive() && !outcome->isSettled())
            error = co_await async::signal(outcome, &CameraOutcome::settled);
        // Deletion is deferred because the coroutine may be resumed from inside this object's own
        // signal.
        outcome->deleteLater();
        if (!error.isEmpty())
            throw CameraError(error);
        m_open = true;
    }

    bool isOpen() const override { return m_open; }

    QSize previewSize() const override { return m_camera ? m_camera->cameraFormat().resolution() : QSize(); }

    Task<QImage> capture() override
    {
        if (!m_capture || !m_capture->isReadyForCapture())
            throw CameraError(kStillFailed);
        auto *outcome = new CameraOutcome(this);
        // The picture and the id are shared with the handlers, which stay connected until the
        // deferred deletion of the outcome and so can outlive this coroutine's locals.
        auto picture = std::make_shared<QImage>();
        auto wanted = std::make_shared<int>(-1);
        connect(m_capture, &QImageCapture::imageCaptured, outcome,
                [outcome, picture, wanted](int taken, const QImage &image) {
                    // Ignores pictures that belong to another request.
                    if (taken != *wanted)
                        return;
                    *picture = image;
                    // The picture is stored before settling, as settling can resume the coroutine
                    // that reads it.
                    outcome->settle(image.isNull() ? kStillFailed : QString());
                });
        connect(m_capture, &QImageCapture::errorOccurred, outcome,
                [outcome, wanted](int failed, QImageCapture::Error, const QString &text) {
                    // An id of -1 names no request, so such an error also ends this capture.
                    if (failed == *wanted || failed == -1)
                        outcome->settle(text.isEmpty() ? kStillFailed : text);
                });
        QTimer::singleShot(kStartTimeoutMs, outcome, [outcome] { outcome->settle(kStillFailed); });
        *wanted = m_capture->capture();
        // A negative id means no request was made. If an error signal has already settled the
        // outcome, its text stays, because later answers are ignored.
        if (*wanted < 0)
            outcome->settle(kStillFailed);
        QString error = outcome->error();
        if (!outcome->isSettled())
            error = co_await async::signal(outcome, &CameraOutcome::settled);
        outcome->deleteLater();
        if (!error.isEmpty())
            throw CameraError(error);
        co_return *picture;
    }

private:
    QMediaCaptureSession m_session;
    QCamera *m_camera = nullptr;
    QImageCapture *m_capture = nullptr;
    bool m_open = false;
};

#endif

// A build without Qt Multimedia has no camera to offer.
class MissingCamera : public ScanCamera {
public:
    using ScanCamera::ScanCamera;
    Task<> open(QVideoSink *) override
    {
        throw CameraError(kNoCamera);
        // Unreachable, but it makes the function a coroutine, so the exception is raised inside
        // the task and not as a plain throw from the call.
        co_return;
    }
    bool isOpen() const override { return false; }
    QSize previewSize() const override { return {}; }
    Task<QImage> capture() override
    {
        throw CameraError(kStillFailed);
        co_return QImage();
    }
};

} // namespace

ScanCamera *ScanCamera::create(QObject *parent)
{
    // A set factory comes first in either build, so a replacement camera works without Qt
    // Multimedia too.
    if (factory())
        return factory()(parent);
#ifdef TOVREL_SCAN_CAMERA
    return new QtScanCamera(parent);
#else
    return new MissingCamera(parent);
#endif
}

void ScanCamera::setFactory(Factory next)
{
    factory() = std::move(next);
}

#ifdef TOVREL_SCAN_CAMERA

bool scanCameraSupported()
{
    return true;
}

sheetcorners::Corners analyseVideoFrame(const QVideoFrame &source)
{
    // map() is not const, so it is called on a copy of the handle, which shares the pixel data.
    QVideoFrame frame = source;
    if (!frame.isValid())
        return {};
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    if (preferredPixels(format)) {
        if (!frame.map(QVideoFrame::ReadOnly))
            return {};
        // The plane only points into the mapped memory, so unmap() must wait until the analysis is
        // done.
        const sheetcorners::LumaPlane plane{frame.bits(0), frame.mappedBytes(0), frame.width(),
                                            frame.height(), frame.bytesPerLine(0)};
        const sheetcorners::Corners corners = sheetcorners::analyse(plane);
        frame.unmap();
        return corners;
    }
    const QImage grey = frame.toImage().convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return {};
    return sheetcorners::analyse(
        {grey.constBits(), grey.sizeInBytes(), grey.width(), grey.height(), int(grey.bytesPerLine())});
}

namespace {

// The colour formula can leave the byte range: luma 255 with neutral chroma gives 278, luma 0
// gives -19.
uchar clampByte(int value)
{
    return uchar(std::clamp(value, 0, 255));
}

// The planar frames are turned into colour here, sampling only the pixels the preview shows, so
// that no graphics context is asked for off the window's thread.
QImage planarPreview(QVideoFrame frame, int maxSide)
{
    if (!frame.map(QVideoFrame::ReadOnly))
        return {};
    const int width = frame.width();
    const int height = frame.height();
    // Rounding the step up keeps the longer side within maxSide: 1920x1080 with maxSide 500 gives
    // step 4 and a picture of 480x270.
    const int step = std::max(1, int(std::ceil(double(std::max(width, height)) / maxSide)));
    QImage picture(std::max(1, width / step), std::max(1, height / step), QImage::Format_RGB32);
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const bool planar = format == QVideoFrameFormat::Format_YUV420P;
    const bool swapped = format == QVideoFrameFormat::Format_NV21;
    for (int oy = 0; oy < picture.height(); ++oy) {
        const int y = oy * step;
        const uchar *luma = frame.bits(0) + qsizetype(frame.bytesPerLine(0)) * y;
        const uchar *chroma1 = frame.bits(1) + qsizetype(frame.bytesPerLine(1)) * (y / 2);
        const uchar *chroma2 = planar ? frame.bits(2) + qsizetype(frame.bytesPerLine(2)) * (y / 2) : nullptr;
        auto *out = reinterpret_cast<QRgb *>(picture.scanLine(oy));
        for (int ox = 0; ox < picture.width(); ++ox) {
            const int x = ox * step;
            int u = 128;
            int v = 128;
            if (planar) {
                u = chroma1[x / 2];
                v = chroma2[x / 2];
            } else {
                // Chroma has half the resolution both ways and is stored in pairs: x = 101 reads
                // bytes 100 and 101. NV12 puts U first, NV21 puts V first.
                u = chroma1[(x / 2) * 2 + (swapped ? 1 : 0)];
                v = chroma1[(x / 2) * 2 + (swapped ? 0 : 1)];
            }
            // Integer arithmetic scaled by 256, where adding 128 rounds before the shift. Luma 16
            // with neutral chroma is black; luma 126 gives (298 * 110 + 128) >> 8 = 128 in all
            // three channels.
            const int c = 298 * (luma[x] - 16);
            const int d = u - 128;
            const int e = v - 128;
            out[ox] = qRgb(clampByte((c + 409 * e + 128) >> 8), clampByte((c - 100 * d - 208 * e + 128) >> 8),
                           clampByte((c + 516 * d + 128) >> 8));
        }
    }
    frame.unmap();
    return picture;
}

} // namespace

QImage previewPicture(const QVideoFrame &frame, int maxSide)
{
    // planarPreview() reads planes 1 and, for YUV420P, 2 without checking, so the plane count is
    // tested here; other frames take Qt's own conversion.
    if (preferredPixels(frame.pixelFormat()) &&
        frame.planeCount() >= (frame.pixelFormat() == QVideoFrameFormat::Format_YUV420P ? 3 : 2))
        return planarPreview(frame, maxSide);
    QImage image = frame.toImage();
    if (image.isNull())
        return image;
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

#else

// These versions let callers build unchanged without Qt Multimedia: no support, no corners and a
// null picture.
bool scanCameraSupported()
{
    return false;
}

sheetcorners::Corners analyseVideoFrame(const QVideoFrame &)
{
    return {};
}

QImage previewPicture(const QVideoFrame &, int)
{
    return {};
}

#endif
