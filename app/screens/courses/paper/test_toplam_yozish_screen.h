#pragma once

#include "async/task.h"
#include "models/imported_question.h"
#include "screens/courses/paper/page_layout.h"
#include "widgets/page.h"

#include <QAbstractButton>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ModalLayer;
class QPauseAnimation;
class QVariantAnimation;
class TestToplamYozishScreen;

namespace papercomposer {

// What an image sent as Base64 text is: its width / height and its bytes, or (1, none) for a
// blank text, bad Base64 or bytes that are no picture. Safe on any thread.
std::pair<double, std::optional<QByteArray>> decodeImage(const QString &base64);

// The composer's form of one imported question, numbered `number` with the id `id`; a choice
// question without options becomes a written-answer one. `images` are the decoded question
// picture followed by one per option.
QuestionData fromImported(const ImportedQuestion &imported, const QString &id, int number,
                          const QList<std::pair<double, std::optional<QByteArray>>> &images);

// The settings the margin and spacing dialogs change, with their ranges.
bool applySetting(PaperLayoutSettings &settings, const QString &key, double value);
double settingValue(const PaperLayoutSettings &settings, const QString &key);
double settingTop(const QString &key);

inline constexpr double kZoomMin = 0.1;
inline constexpr double kZoomMax = 5.0;
inline constexpr double kZoomStep = 1.2;
inline constexpr double kWheelStep = 1.08;
inline constexpr int kHoverDelayMs = 500;
inline constexpr int kBadgeMs = 2000;
inline constexpr int kBadgeFadeMs = 220;
inline constexpr double kImageMinMm = 10;
inline constexpr double kImageMaxMm = 85;
inline constexpr int kPageGap = 24;
inline constexpr int kListTail = 40;
inline constexpr int kListPadding = 16;
inline constexpr int kDeleteButton = 20;
inline constexpr int kHandle = 18;

// The drop-down chooser of a number: a 44-high box with its label and an arrow; a tap opens a
// menu of the items just below it.
class ComboBox : public QAbstractButton {
    Q_OBJECT
public:
    ComboBox(int value, QString prefix, QList<int> items, int width, QWidget *parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    std::function<void(int)> onChoose;
    // The open menu, or null.
    QMenu *menu() const { return m_menu; }
    void choose(int value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void openMenu();

    int m_value;
    QString m_prefix;
    QList<int> m_items;
    int m_width;
    bool m_hovered = false;
    QPointer<QMenu> m_menu;
};

// The pages of the composer in a zoomable, pannable view; it paints what the screen holds.
class PaperPreview : public QWidget {
    Q_OBJECT
public:
    explicit PaperPreview(TestToplamYozishScreen *screen, QWidget *parent = nullptr);

    // Where a page's top left is in the list, before the view's transformation.
    QPointF pageOrigin(int page) const;
    double contentHeight() const;
    double maxScroll() const;
    // A box of a page, in this widget's coordinates.
    QRectF onScreen(int page, const QRectF &box) const;
    // The box an item or an image has on screen; none when it is not laid out.
    std::optional<QRectF> itemBox(const QString &id) const;
    std::optional<QRectF> imageBox(const QString &key) const;
    // The image box in page units of the latest layout.
    std::optional<QRectF> imageUnits(const QString &key) const;
    QString hoveredItem() const { return m_hovered; }
    QString deleteShownFor() const { return m_deleteFor; }
    QAbstractButton *deleteButton() const { return m_delete; }
    void placeDeleteButton();
    void hoverAt(const QPointF &position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Hit {
        QString key;
        QRectF box;
    };
    std::optional<Hit> imageAt(const QPointF &position) const;
    std::optional<Hit> handleAt(const QPointF &position) const;
    QString itemAt(const QPointF &position) const;
    void endDrag();

    TestToplamYozishScreen *m_screen;
    QPauseAnimation *m_hoverDelay = nullptr;
    QAbstractButton *m_delete = nullptr;
    QString m_hovered;
    QString m_deleteFor;
    enum class Drag { None, Resize, Pan } m_drag = Drag::None;
    QString m_dragKey;
    QPointF m_last;
};

} // namespace papercomposer

// Composes a paper test: imported questions and text blocks laid out as A4 pages, with the
// layout, the answers, the page numbers and a watermark set here, and pictures sized on the page.
// The document lives only while the screen is open.
class TestToplamYozishScreen : public Page {
    Q_OBJECT
public:
    explicit TestToplamYozishScreen(QWidget *parent = nullptr);
    ~TestToplamYozishScreen() override;

    const QList<QuestionData> &questions() const { return m_questions; }
    const QList<PaperTextBlock> &textBlocks() const { return m_blocks; }
    const PaperLayoutSettings &settings() const { return m_settings; }
    // The pages of the latest build.
    const PaperPages &pages() const { return *m_pages; }
    double zoom() const { return m_zoom; }
    bool panEnabled() const { return m_panEnabled; }
    bool zoomBadgeVisible() const { return m_badgeVisible; }
    QString zoomBadgeText() const;
    const std::optional<QString> &selectedImageKey() const { return m_selectedImageKey; }
    bool isResizing() const { return m_resizing; }
    bool isGenerating() const { return m_generating; }
    double scrollOffset() const { return m_scroll; }
    const QTransform &viewTransform() const { return m_view; }
    papercomposer::PaperPreview *preview() const { return m_preview; }
    double unitsPerMm() const;
    QString teacherName() const;

    Task<> openImportScreen();
    // Adds imported questions at the end, their pictures decoded one after another.
    Task<> importQuestions(QList<ImportedQuestion> imported);
    void addTextBlock(const QString &text, std::optional<int> beforeNumber, double size);
    void deleteQuestion(const QString &id);
    void deleteTextBlock(const QString &id);
    void selectImage(const QString &key);
    void clearImageSelection();
    void setResizing(bool resizing);
    void setImageWidth(const QString &key, std::optional<double> widthMm);
    void zoomBy(double factor);
    void scrollBy(double amount);
    void panBy(QPointF delta);
    void setFontSize(int points);
    void toggleAnswers();
    void togglePageNumbers();
    // A setting of the margin or spacing dialog, clamped to its range; other keys change nothing.
    void applySetting(const QString &key, double value);
    void setWatermark(bool enabled, const QString &text, WatermarkMode mode);

    ModalLayer *openAddTextDialog();
    ModalLayer *openMarginDialog();
    ModalLayer *openSpacingDialog();
    ModalLayer *openWatermarkDialog();
    void save();
    // The print: the options dialog, then the variants, the documents and the key; one at a time.
    Task<> openSaveDialog();

protected:
    void retranslate() override;

private:
    friend class papercomposer::PaperPreview;
    void rebuild();
    void rebuildToolBar();
    void flashZoomBadge();
    void syncPanEnabled();
    void showBadge(bool shown);

    QList<QuestionData> m_questions;
    QList<PaperTextBlock> m_blocks;
    int m_questionCounter = 0;
    int m_textCounter = 0;
    PaperLayoutSettings m_settings;
    std::optional<QString> m_selectedImageKey;
    bool m_resizing = false;
    double m_zoom = 1.0;
    bool m_panEnabled = false;
    bool m_badgeVisible = false;
    bool m_generating = false;
    QTransform m_view;
    double m_scroll = 0;
    std::unique_ptr<PaperPages> m_pages;
    double m_pageWidth = 0;

    QWidget *m_toolBar = nullptr;
    papercomposer::PaperPreview *m_preview = nullptr;
    QWidget *m_badge = nullptr;
    QPauseAnimation *m_badgeTimer = nullptr;
    QVariantAnimation *m_badgeFade = nullptr;
    QAbstractButton *m_zoomIn = nullptr;
    QAbstractButton *m_zoomOut = nullptr;
};
