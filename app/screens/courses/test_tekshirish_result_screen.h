#pragma once

#include "models/scan_result.h"
#include "widgets/page.h"

#include <QImage>

#include <optional>

class QAbstractButton;
class QLabel;
class ProgressRing;

namespace scanresult {
class ZoomView;
}

// The graded sheet: who and which sheet, how many answers were right, and the grader's marked
// photo to zoom into; else why nothing was found. Closes with true for "Keyingi varaq", false for
// "Tugatish" or "Tayyor".
class ScanResultScreen : public Page {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 1;
    static constexpr double kMaxZoom = 4;
    // The marked photo may be at most this large, Base64 decoded.
    static constexpr qint64 kMaxImageBytes = 24 * 1024 * 1024;

    explicit ScanResultScreen(ScanResult result, std::optional<QString> studentName = std::nullopt,
                              QWidget *parent = nullptr);

    const ScanResult &result() const { return m_result; }
    // The decoded marked photo; null until it is decoded, or when there is none or it is unreadable.
    QImage picture() const;
    // Whether the marked photo's decoding has ended, however.
    bool isDecoded() const { return m_decoded; }
    double zoom() const;
    void setZoom(double zoom);

    QLabel *messageLabel() const { return m_message; }
    QAbstractButton *finishButton() const { return m_finish; }
    QAbstractButton *nextButton() const { return m_next; }
    QAbstractButton *doneButton() const { return m_done; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Task<> decodePicture();
    void close(bool next);

    ScanResult m_result;
    std::optional<QString> m_studentName;
    bool m_decoded = false;
    scanresult::ZoomView *m_view = nullptr;
    ProgressRing *m_ring = nullptr;
    QLabel *m_message = nullptr;
    QAbstractButton *m_finish = nullptr;
    QAbstractButton *m_next = nullptr;
    QAbstractButton *m_done = nullptr;
};
