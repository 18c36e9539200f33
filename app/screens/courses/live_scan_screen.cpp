/*
 * Scans a pupil's answer sheet and has it graded, from the camera or from a photo file. Camera
 * frames come in through a video sink; at intervals one is searched for the four corner marks, and
 * a good one leads to a still picture, its upload and a result screen, after which scanning
 * resumes or the page is popped. A photo file skips the capture and joins the same path at the
 * upload. The status, paused, streaming and showing-photo members decide which step may run, and
 * refresh() derives what is visible from them, so it has to follow a change to them. The long
 * steps are coroutines that check the page again after waiting, because it may have been left or
 * destroyed meanwhile.
 */
#include "screens/courses/live_scan_screen.h"

#include "async/awaiters.h"
#include "screens/courses/scan_camera.h"
#include "screens/courses/test_tekshirish_result_screen.h"
#include "screens/shared/screen_presence.h"
#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/export_file.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/web_image.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <tuple>

#if __has_include(<QVideoSink>)
// Set only where Qt's video sink header exists. Without it showPreview() and analyse() are not
// compiled, frameArrived() does nothing and no sink is created here, so detection cannot start a
// capture by itself.
#define TOVREL_SCAN_FRAMES 1
#include <QVideoFrame>
#include <QVideoSink>
#endif

namespace livescan {

namespace {

constexpr int kTopBarHeight = 56;
constexpr int kLiveScanBackIcon = 22;
constexpr int kLiveScanTitleSize = 16;
constexpr int kMarkerInsetX = 28;
constexpr int kMarkerInsetY = 48;
constexpr int kStatusMargin = 16;
constexpr int kStatusRadius = 16;
constexpr double kStatusOpacity = 0.54;
constexpr int kStatusTextSize = 13;
constexpr int kRetryHeight = 34;
constexpr double kOverlayOpacity = 0.45;
constexpr int kCaptureSize = 66;
constexpr int kCaptureBorder = 3;
constexpr int kCaptureIcon = 30;
constexpr int kCaptureSpace = 18;
constexpr int kLiveScanRingSize = 36;
constexpr int kErrorTextSize = 14;
constexpr int kPhotoButtonWidth = 220;
constexpr int kPhotoButtonHeight = 44;

constexpr int kMarkerSize = 64;
constexpr int kMarkerBorder = 3;
constexpr int kMarkerRadius = 6;
constexpr int kLiveScanDotSize = 16;
// The dot's centre runs from 11 to 11 + 42 = 53 in the 64-pixel box, the same distance from both
// edges. At its found size the dot's radius is 8 * 1.15 = 9.2, so at either end it still fits
// inside. A change to the box or the dot size needs these two worked out again.
constexpr double kDotInset = 11;
constexpr double kDotTravel = 42;
constexpr double kCircleRadius = 14.7;
constexpr int kCircleMs = 1800;
constexpr int kMoveMs = 220;
constexpr double kFoundScale = 1.15;
constexpr double kSearchScale = 0.8;
constexpr int kLiveScanCheckSize = 11;
const QColor kFoundGreen{0x22, 0xC5, 0x5E};
const QColor kSearchBlue{0x3B, 0x82, 0xF6};

// The preview is converted at most this large: the screen never shows it larger.
constexpr int kPreviewSide = 1280;
// Photo files larger than this are not read.
constexpr qint64 kMaxPhotoBytes = 32 * 1024 * 1024;
constexpr int kStillQuality = 92;
// What a grader's annotated image may hold is checked by the result screen.

const QString kSearching = QStringLiteral("Javoblar varaqasi 4 burchagini ramkaga moslang");
const QString kMisaligned = QStringLiteral("Kamerani tekisroq tuting — burchaklar nisbati mos emas");
const QString kFound = QStringLiteral("Topildi!");
const QString kChecking = QStringLiteral("Tekshirilmoqda...");
const QString kError = QStringLiteral("Xato");
const QString kRetry = QStringLiteral("Qayta urinish");
const QString kFromPhoto = QStringLiteral("Rasmdan tekshirish");
const QString kPickPhoto = QStringLiteral("Varaq rasmini tanlang");
const QString kCapture = QStringLiteral("Rasmga olish");
const QString kLiveScanBack = QStringLiteral("Orqaga");
const QString kPhotoUnreadable = QStringLiteral("Rasmni o'qib bo'lmadi");

// A function-local static, so it exists from the first use whatever the start-up order. It starts
// empty, which checkPhotoFile() takes as the wish for the file dialog.
LiveScanScreen::PhotoPicker &photoPicker()
{
    static LiveScanScreen::PhotoPicker picker;
    return picker;
}

// Gives nullopt when the dialog is cancelled, since Qt reports that as an empty path.
Task<std::optional<QString>> pickWithDialog(QPointer<QWidget> anchor)
{
    // This call runs an event loop of its own until the dialog closes, so the page's state can
    // change during it; checkPhotoFile() therefore tests the state again afterwards.
    const QString path = QFileDialog::getOpenFileName(
        anchor, kPickPhoto, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("Rasmlar (*.jpg *.jpeg *.png *.bmp *.webp)"));
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

// The default for m_clock, in microseconds since the epoch; frameArrived() divides differences by
// 1000 to get milliseconds.
qint64 systemMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// A photo file read and its corners found, off the window's thread.
struct CheckedPhoto {
    // Stays null when the file could not be opened, was too large or could not be decoded; the
    // corners mean something only when it is not null.
    QImage picture;
    sheetcorners::Corners corners;
};

// Converts to one byte per pixel and hands over a view of those bytes, so the grey copy has to
// live until the analysis returns. The line length goes along separately because QImage pads its
// lines to four bytes: a picture 101 pixels wide has lines of 104 bytes.
sheetcorners::Corners cornersOfPicture(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    return sheetcorners::analyse(
        {grey.constBits(), grey.sizeInBytes(), grey.width(), grey.height(), int(grey.bytesPerLine())});
}

// The white back arrow of the black top bar.
class LiveScanBackArrow : public QAbstractButton {
public:
    explicit LiveScanBackArrow(QWidget *parent) : QAbstractButton(parent)
    {
        // 56 - 8 = 48 pixels, which with the bar layout's margins of 4 above and below fills the
        // bar exactly.
        setFixedSize(kTopBarHeight - 8, kTopBarHeight - 8);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(kLiveScanBack);
        setToolTip(kLiveScanBack);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::withOpacity(AppAccent::white, 0.12));
            painter.drawEllipse(QRectF(rect()));
        }
        const double inset = (width() - kLiveScanBackIcon) / 2.0;
        paintIcon(painter, AppIcon::ArrowBack, QRectF(inset, inset, kLiveScanBackIcon, kLiveScanBackIcon),
                  AppAccent::white);
    }
    // Painting reads underMouse(), so entering and leaving have to ask for a repaint or the hover
    // circle would lag behind.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

// The round capture button: white, a violet ring and a camera.
class CaptureButton : public QAbstractButton {
public:
    explicit CaptureButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(kCaptureSize, kCaptureSize);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(kCapture);
        setToolTip(kCapture);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its outline, so the circle is drawn 1.5 pixels in to keep the whole
        // 3-pixel ring inside the widget.
        const double half = kCaptureBorder / 2.0;
        painter.setPen(QPen(AppAccent::violet, kCaptureBorder));
        painter.setBrush(AppAccent::white);
        painter.drawEllipse(QRectF(rect()).adjusted(half, half, -half, -half));
        const double inset = (kCaptureSize - kCaptureIcon) / 2.0;
        paintIcon(painter, AppIcon::PhotoCamera, QRectF(inset, inset, kCaptureIcon, kCaptureIcon),
                  AppAccent::violet, true);
    }
};

// A filled violet button with white text, as the status box's retry.
class LiveScanFilledButton : public QAbstractButton {
public:
    LiveScanFilledButton(const QString &label, int height, QWidget *parent) : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFont(AppFonts::poppins(kStatusTextSize, 600));
        setFixedHeight(height);
    }
    // Leaves 18 pixels on each side of the text; the height is the one fixed in the constructor.
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(text()) + 36, height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(underMouse() ? AppAccent::violet.lighter(112) : AppAccent::violet);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        painter.setPen(AppAccent::white);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

// The status line's box: black at 54 %, rounded.
class StatusBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::black, kStatusOpacity));
        painter.drawRoundedRect(QRectF(rect()), kStatusRadius, kStatusRadius);
    }
};

// The dimming over the preview while a photo is taken and graded.
class Overlay : public QWidget {
public:
    explicit Overlay(QWidget *parent) : QWidget(parent)
    {
        m_ring = new ProgressRing(kLiveScanRingSize, AppAccent::white, this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppAccent::withOpacity(AppAccent::black, kOverlayOpacity));
    }
    // Keeps the ring centred whenever place() gives the overlay a new size.
    void resizeEvent(QResizeEvent *) override
    {
        m_ring->move((width() - m_ring->width()) / 2, (height() - m_ring->height()) / 2);
    }

private:
    ProgressRing *m_ring;
};

} // namespace

// The camera's picture, scaled to cover its box and cropped.
class ScanPreview : public QWidget {
public:
    using QWidget::QWidget;
    // A null picture is allowed and leaves the box black; resumeScanning() uses that to clear a
    // checked photo.
    void setPicture(QImage picture)
    {
        m_picture = std::move(picture);
        update();
    }
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppAccent::black);
        if (m_picture.isNull())
            return;
        // Expanding keeps the proportions and lets the longer side stick out. A 1280x720 picture
        // in a 400x600 box is scaled by 600 / 720 to about 1067x600, and the target then starts at
        // x = -333, so about 333 pixels are cut off on each side.
        const QSizeF box = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target((width() - box.width()) / 2, (height() - box.height()) / 2, box.width(),
                            box.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
    }

private:
    QImage m_picture;
};

// One corner's indicator: green with its mark's place when found, a blue dot circling when not.
class MarkerBox : public QWidget {
public:
    explicit MarkerBox(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kMarkerSize, kMarkerSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_x = new AnimatedValue(0.5, kMoveMs, Curves::easeOutBack(), this, [this] { update(); });
        m_y = new AnimatedValue(0.5, kMoveMs, Curves::easeOutBack(), this, [this] { update(); });
        m_scale = new AnimatedValue(kSearchScale, kMoveMs, Curves::easeOut(), this, [this] { update(); });
        // The loop keeps running while a mark is found, but repaints only while searching, when
        // the circling dot is what is drawn.
        m_circle = animateLoop(this, kCircleMs, [this](double progress) {
            m_progress = progress;
            if (!m_point)
                update();
        });
    }

    // Takes the mark's place as fractions of 0 to 1, or nullopt to go back to searching. The first
    // point after a search is jumped to, because the animated values still hold the centre or the
    // place where the mark was last seen; further points glide from the one before.
    void setPoint(const std::optional<QPointF> &point)
    {
        const bool wasFound = m_point.has_value();
        m_point = point;
        if (point) {
            // A fraction outside 0 to 1 would set the dot's target outside its range in the box.
            const double x = std::clamp(point->x(), 0.0, 1.0);
            const double y = std::clamp(point->y(), 0.0, 1.0);
            if (wasFound) {
                m_x->animateTo(x);
                m_y->animateTo(y);
            } else {
                m_x->jumpTo(x);
                m_y->jumpTo(y);
            }
        }
        m_scale->animateTo(point ? kFoundScale : kSearchScale);
        update();
    }
    bool isFound() const { return m_point.has_value(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = m_point ? kFoundGreen : kSearchBlue;
        const double half = kMarkerBorder / 2.0;
        painter.setPen(QPen(tint, kMarkerBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kMarkerRadius,
                                kMarkerRadius);

        QPointF centre;
        if (m_point) {
            // A fraction of 0.25 puts the centre at 11 + 42 * 0.25 = 21.5.
            centre = QPointF(kDotInset + kDotTravel * m_x->value(), kDotInset + kDotTravel * m_y->value());
        } else {
            // One turn per loop, clockwise since y grows downwards: at progress 0.25 the centre is
            // at (32, 46.7), straight below the middle.
            const double angle = 2 * std::numbers::pi * m_progress;
            centre = QPointF(kMarkerSize / 2.0 + kCircleRadius * std::cos(angle),
                             kMarkerSize / 2.0 + kCircleRadius * std::sin(angle));
        }
        const double radius = kLiveScanDotSize / 2.0 * m_scale->value();
        painter.setPen(Qt::NoPen);
        if (m_point) {
            // The glow: the dot's green at 60 %, fading over the blur.
            QRadialGradient glow(centre, radius + 8 + 1);
            // Puts the strongest green at the dot's rim rather than its centre, which the solid
            // dot covers anyway. With a radius of 9.2 the stop is at 9.2 / 18.2, about 0.51, and
            // the glow fades out over the remaining 9 pixels.
            glow.setColorAt(radius / (radius + 9), AppAccent::withOpacity(kFoundGreen, 0.6));
            glow.setColorAt(1, Qt::transparent);
            painter.setBrush(glow);
            painter.drawEllipse(centre, radius + 9, radius + 9);
            painter.setBrush(kFoundGreen);
            painter.drawEllipse(centre, radius, radius);
            const double check = kLiveScanCheckSize * m_scale->value();
            paintIcon(painter, AppIcon::Check,
                      QRectF(centre.x() - check / 2, centre.y() - check / 2, check, check), AppAccent::white);
        } else {
            painter.setBrush(AppAccent::withOpacity(kSearchBlue, 0.85));
            painter.drawEllipse(centre, radius, radius);
        }
    }

private:
    std::optional<QPointF> m_point;
    AnimatedValue *m_x;
    AnimatedValue *m_y;
    AnimatedValue *m_scale;
    QPointer<QVariantAnimation> m_circle;
    double m_progress = 0;
};

} // namespace livescan

using namespace livescan;

// The picker is shared by all screens of this kind, not kept per page. Setting an empty one brings
// the file dialog back.
void LiveScanScreen::setPhotoPicker(PhotoPicker picker)
{
    photoPicker() = std::move(picker);
}

// Builds the widgets and connects them, but does not open the camera; showEvent() starts that. A
// given studentId makes this a scan for one pupil, which submit() ends after a single result.
LiveScanScreen::LiveScanScreen(ApiService::Json answerKey, std::optional<QString> studentId,
                               std::optional<QString> studentName, std::optional<QString> guruhId,
                               QWidget *parent)
    : Page({.body = Body::Column, .padding = {}, .role = ThemeRole::Transparent}, parent),
      m_key(ScanKey::fromJson(answerKey)), m_studentId(std::move(studentId)),
      m_studentName(std::move(studentName)), m_guruhId(std::move(guruhId)), m_clock(systemMicros)
{
    setObjectName(QStringLiteral("LiveScanScreen"));
    // Makes the service available to bound<ApiService>() in submit(), which fails the upload with
    // an error text if it gets null.
    bindStore<ApiService>();

    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("scanTopBar"));
    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(4, 4, 16, 4);
    bar->setSpacing(4);
    m_backButton = new LiveScanBackArrow(m_topBar);
    m_backButton->setObjectName(QStringLiteral("scanBack"));
    connect(m_backButton, &QAbstractButton::clicked, this, [this] { goBack(); });
    bar->addWidget(m_backButton);
    const QString title = m_studentName ? *m_studentName : m_key.name;
    m_title = makeLabel(title, kLiveScanTitleSize, 600, TextTone::White, m_topBar);
    m_title->setObjectName(QStringLiteral("scanTitle"));
    // Ignoring the text's own width keeps a long title from widening the page. place() shortens
    // the shown text, while the tooltip and the accessible name keep it whole.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setAccessibleName(title);
    m_title->setToolTip(title);
    bar->addWidget(m_title, 1);

    m_stage = new QWidget(this);
    m_stage->setObjectName(QStringLiteral("scanStage"));
    m_preview = new ScanPreview(m_stage);
    m_preview->setObjectName(QStringLiteral("scanPreview"));
    // The index has to match the order of sheetcorners::Corners: showCorners() pairs them by
    // number and place() positions them by the corner names.
    for (int i = 0; i < 4; ++i) {
        m_markers[i] = new MarkerBox(m_stage);
        m_markers[i]->setObjectName(QStringLiteral("scanMarker%1").arg(i));
    }
    // Siblings stack in the order they are created, so the overlay dims the preview and the
    // markers, while the status box made after it stays readable on top.
    m_overlay = new Overlay(m_stage);
    m_overlay->setObjectName(QStringLiteral("scanOverlay"));
    m_statusBox = new StatusBox(m_stage);
    m_statusBox->setObjectName(QStringLiteral("scanStatusBox"));
    auto *box = new QVBoxLayout(m_statusBox);
    box->setContentsMargins(14, 10, 14, 10);
    box->setSpacing(8);
    m_statusLabel = makeLabel(QString(), kStatusTextSize, 600, TextTone::White, m_statusBox);
    m_statusLabel->setObjectName(QStringLiteral("scanStatus"));
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setWordWrap(true);
    box->addWidget(m_statusLabel);
    m_retryButton = new LiveScanFilledButton(kRetry, kRetryHeight, m_statusBox);
    m_retryButton->setObjectName(QStringLiteral("scanRetry"));
    connect(m_retryButton, &QAbstractButton::clicked, this, [this] { retry(); });
    box->addWidget(m_retryButton, 0, Qt::AlignHCenter);

    m_openingRing = new ProgressRing(kLiveScanRingSize, AppAccent::white, m_stage);
    m_openingRing->setObjectName(QStringLiteral("scanOpening"));
    m_errorLabel = makeLabel(QString(), kErrorTextSize, 500, TextTone::White, m_stage);
    m_errorLabel->setObjectName(QStringLiteral("scanCameraError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_photoButton = new LiveScanFilledButton(kFromPhoto, kPhotoButtonHeight, m_stage);
    m_photoButton->setObjectName(QStringLiteral("scanFromPhoto"));
    m_photoButton->setFixedWidth(kPhotoButtonWidth);
    connect(m_photoButton, &QAbstractButton::clicked, this, [this] { checkPhotoFile(); });

    m_captureButton = new CaptureButton(this);
    m_captureButton->setObjectName(QStringLiteral("scanCapture"));
    // Goes through captureNow() rather than capture(), as that one refuses a second capture and
    // pauses the detection first.
    connect(m_captureButton, &QAbstractButton::clicked, this, [this] { captureNow(); });

#ifdef TOVREL_SCAN_FRAMES
    m_sink = new QVideoSink(this);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &LiveScanScreen::frameArrived);
#endif
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &LiveScanScreen::applicationStateChanged);

    refresh();
}

LiveScanScreen::~LiveScanScreen()
{
    // The camera goes first, while the page is whole: a start it was waiting for ends here.
    releaseCamera();
}

// m_camera is already set while the camera is still opening, so the pointer alone does not mean
// that pictures can be taken.
bool LiveScanScreen::isCameraReady() const
{
    return m_camera && m_camera->isOpen();
}

// While searching, the text depends on the last analysed frame: all four corners found in a wrong
// proportion asks for a straighter camera, anything less asks to fit the corners into the frame.
QString LiveScanScreen::statusLine() const
{
    switch (m_status) {
    case Status::searching:
        return m_misaligned ? kMisaligned : kSearching;
    case Status::found:
        return kFound;
    case Status::uploading:
        return kChecking;
    case Status::error:
        return m_errorText ? *m_errorText : kError;
    }
    return QString();
}

// m_camera is set before the wait, so it also identifies this attempt. If the camera is released
// or replaced while opening, the pointer no longer matches and the attempt ends without touching
// the newer state.
Task<> LiveScanScreen::openCamera()
{
    QPointer<LiveScanScreen> self(this);
    m_releasedByLifecycle = false;
    m_cameraError.reset();
    ScanCamera *camera = ScanCamera::create(this);
    m_camera = camera;
    refresh();
    std::optional<QString> failure;
    try {
        co_await camera->open(m_sink);
    } catch (...) {
        // Only the text is kept here; the failure is handled below, after the checks that the page
        // and this camera are still the current ones.
        failure = errorText(std::current_exception());
    }
    // The order matters: m_camera may only be read once self shows that the page still exists.
    if (!self || m_camera != camera)
        co_return;
    // A page that is no longer shown gives the camera back instead of holding it.
    if (!isStillShown(self)) {
        releaseCamera();
        co_return;
    }
    if (failure) {
        releaseCamera();
        // Kept apart from m_errorText because it outlasts a retry: refresh() offers the photo
        // button while it is set, and resumeScanning() returns to it.
        m_cameraError = failure;
        m_status = Status::error;
        m_errorText = failure;
        refresh();
        co_return;
    }
    // Analysis starts only from here; until now frameArrived() could at most show frames.
    m_streaming = true;
    refresh();
}

// Clears m_camera before deleting the object, so code that runs during the deletion already sees
// no camera. Does nothing more than stop the analysis when there is none.
void LiveScanScreen::releaseCamera()
{
    m_streaming = false;
    if (ScanCamera *camera = m_camera.data()) {
        m_camera = nullptr;
        delete camera;
    }
}

void LiveScanScreen::applicationStateChanged(Qt::ApplicationState state)
{
    // A click into another window makes the application inactive; only hiding it lets the
    // camera go.
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        // A camera that is still opening is left alone. The flag records that hiding took the
        // camera, so that becoming active again does not reopen one that had failed to start.
        if (isCameraReady()) {
            releaseCamera();
            m_releasedByLifecycle = true;
            refresh();
        }
    } else if (state == Qt::ApplicationActive) {
        if (m_releasedByLifecycle && !m_camera)
            openCamera();
    }
}

// Sends a frame either to the analysis or just to the preview. Frames that arrive with no camera
// set are dropped.
void LiveScanScreen::frameArrived(const QVideoFrame &frame)
{
#ifdef TOVREL_SCAN_FRAMES
    if (!m_camera)
        return;
    // The division drops the remainder, so a gap of 399900 microseconds counts as 399 ms.
    const bool analyse = m_streaming && !m_paused && !m_analysing &&
                         (m_clock() - m_lastAnalysis) / 1000 >= kAnalysisIntervalMs;
    if (!analyse) {
        // m_paused is not asked here, so the camera's picture keeps moving behind the overlay
        // during a capture and its upload. A checked photo must stay, so it blocks the preview.
        if (!m_previewBusy && !m_showingPhoto && !m_analysing)
            showPreview(frame);
        return;
    }
    // Stamped before the work, so the interval is measured from start to start and not from the
    // end of an analysis.
    m_lastAnalysis = m_clock();
    this->analyse(frame);
#else
    Q_UNUSED(frame);
#endif
}

#ifdef TOVREL_SCAN_FRAMES
Task<> LiveScanScreen::showPreview(QVideoFrame frame)
{
    if (!m_showingPhoto)
        m_preview->setPicture(previewPicture(frame, kPreviewSide));
    co_return;
}

// Takes the corners and the preview from the same frame, so the markers fit the picture shown. It
// does not wait anywhere, and the analysis runs on the thread that delivered the frame.
Task<> LiveScanScreen::analyse(QVideoFrame frame)
{
    QPointer<LiveScanScreen> self(this);
    m_analysing = true;
    ++m_analysedFrames;
    // The analysis is bounded (one frame in 400 ms, one sample in sixteen of four windows) and
    // reads the frame where it arrived.
    const sheetcorners::Corners corners = analyseVideoFrame(frame);
    const QImage picture = previewPicture(frame, kPreviewSide);
    m_analysing = false;
    if (!m_showingPhoto && !picture.isNull())
        m_preview->setPicture(picture);
    // A capture that started meanwhile owns the screen now.
    if (!isStillShown(self) || m_paused)
        co_return;
    showCorners(corners);
    if (sheetcorners::complete(corners) && sheetcorners::plausible(corners)) {
        ++m_stableFrames;
        m_misaligned = false;
        // With a threshold of 1 the first good frame already triggers the capture. A higher
        // threshold would ask for that many good frames in a row, because the other branch sets
        // the count back to 0.
        if (m_stableFrames >= 1) {
            m_stableFrames = 0;
            // Set before capture(), so that no later frame is analysed and starts a second
            // capture.
            m_paused = true;
            capture();
        }
    } else {
        m_stableFrames = 0;
        // True only when all corners were found but in an implausible proportion, which is the
        // case statusLine() has its own text for.
        m_misaligned = sheetcorners::complete(corners);
    }
    refresh();
}

#endif

// A corner without a point turns its marker back to searching.
void LiveScanScreen::showCorners(const sheetcorners::Corners &corners)
{
    m_corners = corners;
    for (int i = 0; i < 4; ++i)
        m_markers[i]->setPoint(corners[std::size_t(i)]);
}

// Takes the picture on the teacher's word, without asking whether the corners were found. It also
// works from the error state as long as the camera is open.
void LiveScanScreen::captureNow()
{
    if (m_status == Status::found || m_status == Status::uploading)
        return;
    // Before the camera is ready there is nothing to take: the detection keeps running.
    if (!isCameraReady())
        return;
    m_paused = true;
    capture();
}

// Callers set m_paused first. The found status brings up the overlay and blocks captureNow() and
// checkPhotoFile() until the upload has its outcome.
Task<> LiveScanScreen::capture()
{
    if (!isCameraReady())
        co_return;
    QPointer<LiveScanScreen> self(this);
    m_status = Status::found;
    m_streaming = false;
    refresh();
    QImage still;
    std::optional<QString> failure;
    try {
        still = co_await m_camera->capture();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // After the wait the page may be gone, so no member may be touched before this check.
    if (!isStillShown(self))
        co_return;
    if (failure) {
        showFailure(*failure);
        co_return;
    }
    co_await submit(std::move(still));
}

// Encodes the picture as a JPEG file, uploads it and shows the graded result. Both the camera and
// the photo path end here, and each failure on the way is turned into a text for showFailure().
Task<> LiveScanScreen::submit(QImage still)
{
    QPointer<LiveScanScreen> self(this);
    BusyHold hold = holdBusy(WhileBusy::MayLeave);
    m_status = Status::uploading;
    refresh();
    ApiService *api = bound<ApiService>();
    const QString name = QStringLiteral("varaq_%1.jpg").arg(QDateTime::currentMSecsSinceEpoch());
    std::optional<ScanResult> result;
    std::optional<QString> failure;
    QString path;
    try {
        if (!api)
            throw PlainError(QStringLiteral("No backend"));
        // Named, job and task: this compiler destroys the temporaries of a co_await expression twice.
        auto job = [still, name = QString(name)] {
            QByteArray bytes;
            {
                // The inner block closes the buffer before its bytes are written to the file.
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                if (!still.save(&buffer, "JPG", kStillQuality))
                    throw ExportError("the still picture could not be encoded");
            }
            return exportfile::write(exportfile::privateFolder(), name, bytes);
        };
        Task<QString> writing = async::onWorker(std::move(job));
        // Stays empty if writing fails, which tells the cleanup below that there is no file to
        // remove.
        path = co_await std::move(writing);
        const ApiService::Json reply =
            co_await api->scanAnswerSheet(m_key.id, path, m_guruhId, m_studentId, m_studentName);
        result = ScanResult::fromJson(reply);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // The picture never outlives its upload, whatever came of it.
    if (!path.isEmpty())
        QFile::remove(path);
    // Stands after the file's removal on purpose: the path lives in the coroutine, so the file is
    // deleted even when the page was left during the upload.
    if (!isStillShown(self))
        co_return;
    // Released before the result screen is pushed; otherwise the page would count as busy for as
    // long as the result is being looked at, since the wait below spans that time.
    hold.release();
    if (failure) {
        showFailure(*failure);
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant answer = co_await navigator->pushForResult(new ScanResultScreen(*result, m_studentName));
    if (!isStillShown(self))
        co_return;
    // A scan for one pupil is over after one sheet, whatever the result screen answered, and true
    // tells the opener that it was done. Without a pupil, an answer of true goes on to the next
    // sheet and anything else, including no answer, closes the page.
    if (m_studentId) {
        navigator->popScreen(this, QVariant(true));
        co_return;
    }
    if (answer.isValid() && answer.toBool())
        resumeScanning();
    else
        navigator->popScreen(this);
}

// Leaves the detection paused, so the message stays until resumeScanning() clears it.
void LiveScanScreen::showFailure(const QString &text)
{
    m_paused = true;
    m_status = Status::error;
    m_errorText = text;
    refresh();
}

void LiveScanScreen::retry()
{
    resumeScanning();
}

// Returns to the state before a capture: the counters, corners, markers and texts of the last
// sheet are cleared before the source is chosen again.
void LiveScanScreen::resumeScanning()
{
    m_paused = false;
    m_stableFrames = 0;
    m_status = Status::searching;
    m_errorText.reset();
    m_corners = {};
    for (MarkerBox *marker : m_markers)
        marker->setPoint(std::nullopt);
    m_misaligned = false;
    // The photo is removed from the preview, so it does not stand there as if it were the camera's
    // picture.
    if (m_showingPhoto) {
        m_showingPhoto = false;
        m_preview->setPicture(QImage());
    }
    if (m_cameraError) {
        // Without a camera the next sheet comes from a photo file again.
        m_status = Status::error;
        m_errorText = m_cameraError;
    } else if (isCameraReady() && !m_streaming) {
        // capture() switched the analysis off; clearing m_paused alone would not bring it back.
        m_streaming = true;
    }
    refresh();
}

// Lets the teacher choose a photo and grades it like a captured still. The error status does not
// stop it, because the photo button appears just when the camera has failed.
Task<> LiveScanScreen::checkPhotoFile()
{
    if (m_status == Status::found || m_status == Status::uploading || m_showingPhoto)
        co_return;
    QPointer<LiveScanScreen> self(this);
    // A copy, so replacing the shared picker while this one is waiting does not affect the call.
    const PhotoPicker picker = photoPicker() ? photoPicker() : PhotoPicker(pickWithDialog);
    const std::optional<QString> path = co_await picker(QPointer<QWidget>(this));
    // Cancelling leaves the page as it was. The status is tested a second time because a capture
    // may have started while the picker was open.
    if (!path || !isStillShown(self) || m_status == Status::found || m_status == Status::uploading)
        co_return;
    // Keeps camera frames from being analysed meanwhile, which would overwrite the photo's corners
    // and could start a capture.
    m_paused = true;
    m_showingPhoto = true;
    m_status = Status::found;
    refresh();
    auto job = [file = *path] {
        CheckedPhoto checked;
        QFile source(file);
        // The size is tested before reading, so a huge file does not fill the memory; one of
        // exactly 32 MiB is still read. Every failure returns the null picture, which is the only
        // sign the waiting code needs.
        if (!source.open(QIODevice::ReadOnly) || source.size() > kMaxPhotoBytes)
            return checked;
        checked.picture = webimage::decodeLimited(source.readAll(), kMaxPhotoBytes);
        if (!checked.picture.isNull())
            checked.corners = cornersOfPicture(checked.picture);
        return checked;
    };
    // Named, job and task: this compiler destroys the temporaries of a co_await expression twice.
    Task<CheckedPhoto> checking = async::onWorker(this, std::move(job));
    const CheckedPhoto photo = co_await std::move(checking);
    if (!isStillShown(self))
        co_return;
    if (photo.picture.isNull()) {
        // Cleared first, so that showFailure() refreshes the page for the camera again and not for
        // a photo that does not exist.
        m_showingPhoto = false;
        showFailure(kPhotoUnreadable);
        co_return;
    }
    m_preview->setPicture(photo.picture);
    // The corners are only displayed here: the photo is submitted even when some of them were not
    // found.
    showCorners(photo.corners);
    co_await submit(photo.picture);
}

// Three states follow from the camera, its error and a photo. While opening only the ring shows;
// after a failed start the error text and the photo button do; with an open camera or a photo the
// preview, markers and status box do. The overlay and the retry button depend on the status as
// well.
void LiveScanScreen::refresh()
{
    const bool ready = isCameraReady();
    const bool photo = m_showingPhoto;
    const bool live = ready || photo;
    m_preview->setVisible(live);
    for (MarkerBox *marker : m_markers)
        marker->setVisible(live);
    m_statusBox->setVisible(live);
    m_statusLabel->setText(statusLine());
    m_retryButton->setVisible(m_status == Status::error && live);
    m_overlay->setVisible(live && (m_status == Status::found || m_status == Status::uploading));
    const bool noCamera = !ready && m_cameraError.has_value() && !photo;
    m_errorLabel->setVisible(noCamera);
    m_errorLabel->setText(m_cameraError.value_or(QString()));
    m_photoButton->setVisible(noCamera);
    m_openingRing->setVisible(!ready && !m_cameraError && !photo);
    // Comes last, because a new status text or a shown retry button changes the height of the
    // status box.
    place();
}

void LiveScanScreen::place()
{
    // The capture button and its space take 18 * 2 + 66 = 102 pixels. On a page of 400x700 the
    // stage is 700 - 56 - 102 = 542 high and ends at 598, and the button starts at 700 - 18 - 66 =
    // 616.
    const int bottom = kCaptureSpace * 2 + kCaptureSize;
    m_topBar->setGeometry(0, 0, width(), kTopBarHeight);
    m_stage->setGeometry(0, kTopBarHeight, width(), std::max(0, height() - kTopBarHeight - bottom));
    m_captureButton->move((width() - kCaptureSize) / 2, height() - kCaptureSpace - kCaptureSize);
    const QRect stage(QPoint(0, 0), m_stage->size());
    m_preview->setGeometry(stage);
    m_overlay->setGeometry(stage);
    const QRect inset = stage.adjusted(kMarkerInsetX, kMarkerInsetY, -kMarkerInsetX, -kMarkerInsetY);
    m_markers[sheetcorners::TopLeft]->move(inset.topLeft());
    // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1. On a
    // stage 400 wide, right() is 371 and the marker starts at 371 + 1 - 64 = 308, ending 28 pixels
    // from the edge like the left one. bottom() works the same way.
    m_markers[sheetcorners::TopRight]->move(inset.right() + 1 - kMarkerSize, inset.top());
    m_markers[sheetcorners::BottomLeft]->move(inset.left(), inset.bottom() + 1 - kMarkerSize);
    m_markers[sheetcorners::BottomRight]->move(inset.right() + 1 - kMarkerSize,
                                               inset.bottom() + 1 - kMarkerSize);
    const int boxWidth = std::max(0, stage.width() - 2 * kStatusMargin);
    // The label wraps, so the height depends on the width. A layout without such a dependency
    // reports a negative height, and the size hint is used instead.
    const int boxHeight = m_statusBox->layout()->heightForWidth(boxWidth);
    m_statusBox->setGeometry(kStatusMargin, kStatusMargin, boxWidth,
                             boxHeight > 0 ? boxHeight : m_statusBox->sizeHint().height());
    m_statusBox->raise();
    m_openingRing->move((stage.width() - m_openingRing->width()) / 2,
                        (stage.height() - m_openingRing->height()) / 2);
    const int textWidth = std::max(0, std::min(stage.width() - 48, 420));
    const int textHeight = m_errorLabel->heightForWidth(textWidth);
    // The text, a gap of 20 and the button are centred as one block. With a text 40 high on a
    // stage of 542, the block is 104 high, starts at 219 and has its button at 279.
    const int blockHeight = textHeight + 20 + kPhotoButtonHeight;
    const int top = (stage.height() - blockHeight) / 2;
    m_errorLabel->setGeometry((stage.width() - textWidth) / 2, top, textWidth, textHeight);
    m_photoButton->move((stage.width() - kPhotoButtonWidth) / 2, top + textHeight + 20);
    const QString title = m_studentName ? *m_studentName : m_key.name;
    // What the arrow, the bar's margins and its spacing leave over, less a few pixels: 400 - 48 -
    // 28 = 324 on a page 400 wide.
    const int titleWidth = width() - m_backButton->width() - 4 - 4 - 16 - 4;
    // Shortened from the full title each time and not from the label's present text, so a wider
    // page shows the cut part again.
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, std::max(0, titleWidth)));
}

void LiveScanScreen::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // The camera opens once the page has settled on the stack, so that a start that is over at
    // once finds it shown.
    if (!m_started) {
        // A page gets a show event each time it reappears; the flag keeps later ones from opening
        // another camera.
        m_started = true;
        Navigator::afterFrame(this, [this] { openCamera(); });
    }
}

// The page has a transparent role, so it paints its own black behind the top bar and the capture
// button.
void LiveScanScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppAccent::black);
}

void LiveScanScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    place();
}
