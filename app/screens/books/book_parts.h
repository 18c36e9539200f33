#pragma once

#include "async/task.h"
#include "utils/pdf_pages.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BottomSheet;
class DraggableSheet;
class GradientButton;
class IconButton;
class ProgressRing;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

// The pieces the PDF book screens share: the file choosers, the filled fields, the page viewer,
// the cover and sample-page controls and the save-type sheet.
namespace books {

inline constexpr int kFewestPages = 3;
inline constexpr int kMostPages = 20;
// A cover picture is read within this many bytes and shrunk to fit the bounds.
inline constexpr qint64 kCoverMaxBytes = 40LL * 1024 * 1024;
inline constexpr QSize kCoverBounds{2000, 2000};
inline constexpr int kCoverQuality = 85;
// The largest PDF the screens read, as the backend client downloads.
inline constexpr qint64 kMaxPdfBytes = 200LL * 1024 * 1024;

// A file chooser the screens open, answering a path or none; tests put their own in its place.
using Chooser = std::function<Task<std::optional<QString>>(QWidget *anchor)>;
Chooser &pdfChooser();
Chooser &galleryChooser();
Chooser &imageFileChooser();

// Reads a chosen PDF off the UI thread within kMaxPdfBytes; throws with a short reason.
Task<QByteArray> readPdf(QString path);

QLabel *sectionLabel(const QString &text, QWidget *parent);

// A filled, borderless field with rounded corners: one line, or growing up to `maxLines`.
class PlainField : public QWidget {
    Q_OBJECT
public:
    PlainField(const QString &hint, int maxLines, bool numeric, QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    void setAccessibleLabel(const QString &name);
    QLineEdit *line() const { return m_line; }
    QPlainTextEdit *multi() const { return m_multi; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitLines();

    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    int m_maxLines = 1;
};

// All pages of an open document one below another, each drawn when it first comes into view.
// Ctrl with the wheel, or Ctrl and +/-, zooms.
class PageViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 3.0;

    explicit PageViewer(QWidget *parent = nullptr);
    // The document while it is still being opened: the viewer waits for it.
    void setOpening(Task<std::shared_ptr<pdfpages::OpenedDocument>> opening);
    std::shared_ptr<pdfpages::OpenedDocument> document() const { return m_document; }
    bool isReady() const { return m_document != nullptr; }
    // The text of the viewer's error state, empty while there is none.
    QString errorText() const;
    bool isUnavailable() const { return m_unavailable; }
    int drawnPages() const;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

signals:
    void stateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Tile;
    Task<> await(Task<std::shared_ptr<pdfpages::OpenedDocument>> opening, int generation);
    void build();
    void layoutTiles();

    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    ProgressRing *m_ring = nullptr;
    QWidget *m_errorBox = nullptr;
    QLabel *m_error = nullptr;
    QList<Tile *> m_tiles;
    std::shared_ptr<pdfpages::OpenedDocument> m_document;
    bool m_unavailable = false;
    double m_zoom = 1.0;
    int m_generation = 0;
};

// The cover thumbnail, 90 × 128: the picture cropped to fill it, or an image icon.
class CoverThumb : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{90, 128};
    explicit CoverThumb(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

// An option of the cover section: active in the accent purple with a callback, dimmed without.
class CoverOptionButton : public QAbstractButton {
    Q_OBJECT
public:
    CoverOptionButton(AppIcon icon, const QString &label, QWidget *parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    bool m_active = true;
};

// The full-width tile that sums up the sample pages.
class PagesSummary : public QAbstractButton {
    Q_OBJECT
public:
    explicit PagesSummary(QWidget *parent = nullptr);
    void setPages(const QList<int> &pages);
    void setActive(bool active);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_active = false;
};

// "3 ta bet tanlandi: 1, 4, 9", or "Betlar qo'shish" without pages.
QString pagesSummaryText(const QList<int> &pages);
// The whole number in `text` (blanks around it allowed), or none.
std::optional<int> parsePageNumber(const QString &text);

// Renders page n (from 1) as JPEG bytes; none when nothing was drawn. Errors reach the caller.
using PageRenderer = std::function<Task<std::optional<QByteArray>>(int page)>;

// The sample-page sheet. With a renderer, a page is previewed before it is added; without one
// (this system cannot draw pages) a typed number is added as it is, up to `pageCount` when known.
class PreviewPagesSheet : public DraggableSheet {
    Q_OBJECT
public:
    static constexpr double kInitialShare = 0.85;
    static constexpr double kMaxShare = 0.92;
    static constexpr int kPreviewHeight = 220;

    PreviewPagesSheet(QWidget *anchor, int pageCount, QList<int> initial, PageRenderer render,
                      std::function<void(QList<int>)> save);

    const QList<int> &pages() const { return m_pages; }
    std::optional<int> pendingPage() const { return m_pendingPage; }
    bool isRendering() const { return m_rendering > 0; }
    const QByteArray &previewBytes() const { return m_previewBytes; }

    void preview();
    void addPending();
    void saveAndClose();

private:
    Task<> renderPreview(int page);
    void refresh();

    int m_pageCount;
    PageRenderer m_render;
    std::function<void(QList<int>)> m_save;
    QList<int> m_pages;
    std::optional<int> m_pendingPage;
    QByteArray m_previewBytes;
    QImage m_previewImage;
    int m_rendering = 0;
    int m_latest = 0;
    int m_shownTicket = 0;

    PlainField *m_field = nullptr;
    QAbstractButton *m_look = nullptr;
    ProgressRing *m_ring = nullptr;
    QLabel *m_image = nullptr;
    QAbstractButton *m_add = nullptr;
    QLabel *m_heading = nullptr;
    QWidget *m_chips = nullptr;
    GradientButton *m_saveButton = nullptr;
};

// The dialog "PDF bet raqami": the typed page number, or none when cancelled or not a number.
Task<std::optional<int>> askCoverPage(QPointer<QWidget> anchor, int pageCount);

// The source of a cover picture: "gallery", "files", or none when the sheet was dismissed.
Task<std::optional<QString>> askCoverSource(QPointer<QWidget> anchor);

// How a free book is kept: the status and, for "scheduled", its day (kept from midnight).
struct SaveChoice {
    QString status;
    std::optional<QDate> scheduledDay;
};
// The save-type sheet: "Nashr qilish", "Rejalashtirish" (with the date picker; cancelling it keeps
// the sheet) and "Arxivlash"; none when dismissed.
Task<std::optional<SaveChoice>> askBookSaveType(QPointer<QWidget> anchor);

} // namespace books
