#pragma once

#include "async/task.h"
#include "formula/math_node.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AnimationClock;
class MathController;
class QGridLayout;
class QScrollArea;
class QTimer;

// One key: its face as LaTeX, what it does to the formula, and the variants of its long press.
struct KeyAction {
    QString label;
    // May wait (the matrix key waits for its dialog); `context` is the editor page.
    std::function<Task<>(QWidget *context, MathController &controller)> apply;
    std::vector<KeyAction> variants;
};

// Where the variants popup of a key goes, in the coordinates of the window it floats over.
struct VariantPopupGeometry {
    static constexpr int kCellWidth = 50;
    static constexpr int kCellHeight = 44;
    static constexpr int kCellMargin = 2;
    static constexpr int kCellStep = kCellWidth + 2 * kCellMargin;
    static constexpr int kInset = 4;
    static constexpr int kHeight = 52;
    static constexpr int kGap = 10;
    static constexpr int kEdge = 6;
    static constexpr int kRaise = 2;
    static constexpr int kTrackRoom = 24;

    qreal left = 0;
    qreal top = 0; // the top the highlight reads; the popup is drawn kRaise higher
    qreal width = 0;
    qreal cellOrigin = 0;
    int count = 0;

    static VariantPopupGeometry forKey(const QRectF &key, int count, qreal screenWidth);
    // The variant under the pointer; the first one when the pointer is far above or below.
    int highlightAt(const QPointF &pointer) const;
};

// One key of the grid. It fires on release: the key itself, or the variant chosen in the popup
// that a long press opens.
class MathKeyButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPressMs = 100;
    static constexpr double kPressedScale = 0.9;
    static constexpr int kLongPressMs = 260;
    static constexpr double kSlop = 12;
    static constexpr double kFacePx = 17;
    static constexpr double kFallbackPx = 11;
    static constexpr double kCellFacePx = 16;
    static constexpr double kRadius = 10;
    static constexpr double kDot = 4;
    static constexpr double kHoverLift = 2;

    MathKeyButton(KeyAction key, std::function<void(const KeyAction &)> onKey, QWidget *parent = nullptr);
    ~MathKeyButton() override;

    const KeyAction &key() const { return m_key; }
    const std::vector<KeyAction> &variants() const { return m_key.variants; }
    bool hasVariants() const { return m_key.variants.size() >= 2; }

    // The popup while it is open; null otherwise.
    QWidget *popup() const { return m_popup; }
    int highlightedIndex() const { return m_highlight; }
    double currentScale() const;
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onDown(const QPointF &position);
    void onMove(const QPointF &globalPosition);
    void onUp();
    void onCancel();
    void showPopup();
    void updateHighlight(const QPointF &globalPosition);
    void removePopup();

    KeyAction m_key;
    std::function<void(const KeyAction &)> m_onKey;
    AnimationClock *m_pressCtrl = nullptr;
    QTimer *m_longPress = nullptr;
    QPointer<QWidget> m_popup;
    int m_highlight = 0;
    QPointF m_downPosition;
    bool m_pressed = false;
    bool m_popupShown = false;
    bool m_hovered = false;
    VariantPopupGeometry m_geometry;
};

// The key grid of one tab: 0 "123", 1 "abc", 2 "f(x)", 3 "Asosiy", any other "Matematika". It
// never edits the formula itself: every key goes to `onKey`.
class FormulaKeyboard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 7;

    FormulaKeyboard(int tabIndex, std::function<void(const KeyAction &)> onKey, QWidget *parent = nullptr);

    int tabIndex() const { return m_tabIndex; }
    // The keys of a tab, made anew on every call.
    static std::vector<KeyAction> keys(int tabIndex);
    static int columns(int tabIndex);
    static double keyAspect(int tabIndex);
    static QStringList tabLabels();

    const std::vector<MathKeyButton *> &buttons() const { return m_buttons; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeKeys();

    int m_tabIndex;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    std::vector<MathKeyButton *> m_buttons;
};

// Asks for the size of a matrix: a "matrix" template of rows x columns empty cells, or none when
// cancelled.
Task<std::unique_ptr<TemplateNode>> showMatrixDialog(QWidget *context);

// Paints `latex` centred in `box` as a key face: the text style at `pixelSize`, scaled down to fit;
// a face whose smallest glyphs would drop below legibility is drawn at the largest size that fits.
// Source text at the fallback size when it cannot be rendered. False when it fell back.
bool paintKeyFace(QPainter &painter, const QRectF &box, const QString &latex, double pixelSize,
                  const QColor &color);
// The pixel size paintKeyFace draws `latex` at in a box of `size`; 0 when it falls back.
double keyFaceSize(const QString &latex, const QSizeF &size, double pixelSize);
