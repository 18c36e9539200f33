#pragma once

#include "models/scan_result.h"
#include "screens/courses/scan_camera.h"
#include "screens/courses/sheet_corners.h"
#include "services/api_service.h"
#include "widgets/page.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVideoFrame;
class QVideoSink;
class ProgressRing;

namespace livescan {
class MarkerBox;
class ScanPreview;
} // namespace livescan

// The live sheet scanner: the camera's picture until the four corner marks of an answer sheet sit
// plausibly, then a still photo at once (or at the capture button), uploaded to be graded against
// one answer key, and the graded sheet. With a pupil it ends after one result with true; without
// one (sheet-number mode) sheets follow one another until the teacher finishes.
class LiveScanScreen : public Page {
    Q_OBJECT
public:
    // At most one frame is analysed in this time.
    static constexpr int kAnalysisIntervalMs = 400;

    enum class Status { searching, found, uploading, error };

    explicit LiveScanScreen(ApiService::Json answerKey, std::optional<QString> studentId = std::nullopt,
                            std::optional<QString> studentName = std::nullopt,
                            std::optional<QString> guruhId = std::nullopt, QWidget *parent = nullptr);
    ~LiveScanScreen() override;

    QString answerKeyId() const { return m_key.id; }
    std::optional<QString> studentId() const { return m_studentId; }
    std::optional<QString> studentName() const { return m_studentName; }
    std::optional<QString> guruhId() const { return m_guruhId; }

    Status status() const { return m_status; }
    QString statusLine() const;
    // The camera's failure, shown in place of the preview.
    std::optional<QString> cameraError() const { return m_cameraError; }
    const sheetcorners::Corners &corners() const { return m_corners; }
    bool isMisaligned() const { return m_misaligned; }
    bool isPaused() const { return m_paused; }
    bool isAnalysing() const { return m_analysing; }
    bool isStreaming() const { return m_streaming; }
    bool isCameraReady() const;
    ScanCamera *camera() const { return m_camera; }
    // Where the camera's preview frames arrive; null in a build without Qt Multimedia.
    QVideoSink *videoSink() const { return m_sink; }
    // How many frames were taken for analysis so far.
    int analysedFrames() const { return m_analysedFrames; }

    QAbstractButton *captureButton() const { return m_captureButton; }
    QAbstractButton *retryButton() const { return m_retryButton; }
    QAbstractButton *photoButton() const { return m_photoButton; }
    QAbstractButton *backButton() const { return m_backButton; }

    // The capture button: a still photo now, unless one is being taken or graded.
    void captureNow();
    // "Qayta urinish": back to searching.
    void retry();
    // "Rasmdan tekshirish": a photo file of the sheet in place of the camera's still.
    Task<> checkPhotoFile();

    // The clock of the frame throttle, in microseconds since the epoch; tests step their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // Where "Rasmdan tekshirish" gets its file: the file dialog, or a test's own; empty restores.
    using PhotoPicker = std::function<Task<std::optional<QString>>(QPointer<QWidget> anchor)>;
    static void setPhotoPicker(PhotoPicker picker);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Task<> openCamera();
    void releaseCamera();
    void applicationStateChanged(Qt::ApplicationState state);
    void frameArrived(const QVideoFrame &frame);
    Task<> analyse(QVideoFrame frame);
    Task<> showPreview(QVideoFrame frame);
    void showCorners(const sheetcorners::Corners &corners);
    Task<> capture();
    Task<> submit(QImage still);
    void showFailure(const QString &text);
    void resumeScanning();
    void refresh();
    void place();

    ScanKey m_key;
    std::optional<QString> m_studentId;
    std::optional<QString> m_studentName;
    std::optional<QString> m_guruhId;

    QPointer<ScanCamera> m_camera;
    QVideoSink *m_sink = nullptr;
    bool m_streaming = false;
    bool m_analysing = false;
    bool m_previewBusy = false;
    qint64 m_lastAnalysis = 0;
    bool m_paused = false;
    Status m_status = Status::searching;
    std::optional<QString> m_errorText;
    std::optional<QString> m_cameraError;
    sheetcorners::Corners m_corners;
    bool m_misaligned = false;
    int m_stableFrames = 0;
    bool m_releasedByLifecycle = false;
    int m_analysedFrames = 0;
    // A photo file being checked in place of the camera.
    bool m_showingPhoto = false;
    bool m_started = false;
    std::function<qint64()> m_clock;

    QWidget *m_topBar = nullptr;
    QAbstractButton *m_backButton = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_stage = nullptr;
    livescan::ScanPreview *m_preview = nullptr;
    livescan::MarkerBox *m_markers[4] = {};
    QWidget *m_statusBox = nullptr;
    QLabel *m_statusLabel = nullptr;
    QAbstractButton *m_retryButton = nullptr;
    QWidget *m_overlay = nullptr;
    ProgressRing *m_openingRing = nullptr;
    QLabel *m_errorLabel = nullptr;
    QAbstractButton *m_photoButton = nullptr;
    QAbstractButton *m_captureButton = nullptr;
};
