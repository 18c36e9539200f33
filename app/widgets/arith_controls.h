#pragma once

#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AnimatedValue;
class TransformEffect;

// The small controls of the arithmetic and workbook settings screens. They keep at most a hover
// flag or a drag position; the owner keeps the value and passes it back.

// The "PREMIUM" pill after a premium page's title: a sparkle and the word on amber to red.
class PremiumBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 22;
    static constexpr int kPaddingX = 8;
    static constexpr int kIconSize = 12;
    static constexpr int kGap = 4;
    static constexpr double kTextSize = 10;
    static const QString kText;

    explicit PremiumBadge(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Grows its child a little under the mouse and reports a tap; while disabled it neither grows nor
// reacts, and shows the plain arrow.
class HoverScale : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kHoverScale = 1.025;
    static constexpr int kScaleMs = 140;

    explicit HoverScale(QWidget *child, QWidget *parent = nullptr);

    std::function<void()> onTap;
    // Off: no growth, no taps, the plain cursor.
    void setTapEnabled(bool enabled);

    QWidget *child() const { return m_child; }
    bool isHovered() const { return m_hovered; }
    double currentScale() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override {}
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *m_child;
    TransformEffect *m_effect = nullptr;
    AnimatedValue *m_scale = nullptr;
    bool m_hovered = false;
};

// A round icon button with a violet tint under the mouse; without an action it is disabled and
// its icon takes the hint colour.
class HoverIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 40;
    static constexpr int kCompactSize = 34;
    static constexpr int kIconSize = 22;
    static constexpr int kCompactIconSize = 18;
    static constexpr double kTintOpacity = 0.12;
    static constexpr int kTintMs = 140;

    HoverIconButton(AppIcon icon, std::function<void()> onPressed, bool compact = false,
                    QWidget *parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    bool isHovered() const { return m_hovered; }
    // What it paints now: the circle's fill and the icon's colour.
    QColor circleColor() const;
    QColor iconColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    AppIcon m_icon;
    std::function<void()> m_onPressed;
    bool m_compact;
    bool m_hovered = false;
    AnimatedValue *m_tint = nullptr;
};

// An on/off switch that is tapped or dragged; it shows the value its owner passes.
class SwipeToggle : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize kSize{64, 34};
    static constexpr int kPadding = 3;
    static constexpr int kKnob = 28;
    static constexpr double kDragPixels = 30;
    static constexpr int kColorMs = 180;
    // A press that moves this far sideways becomes a drag.
    static constexpr int kDragStart = 3;

    explicit SwipeToggle(QWidget *parent = nullptr);

    std::function<void(bool)> onChanged;
    void setValue(bool value);
    bool value() const { return m_value; }

    // The knob's position: the drag's while one runs, else 0 or 1.
    double extent() const;
    bool isDragging() const { return m_drag.has_value(); }
    QColor trackColor() const;
    QSize sizeHint() const override { return kSize; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void toggle();

    bool m_value = false;
    std::optional<double> m_drag;
    std::optional<QPointF> m_pressAt;
    AnimatedValue *m_color = nullptr;
};

// Three levels, "easy", "medium" and "hard", on a segmented track with a sliding thumb; a label is
// tapped or the thumb dragged.
class DifficultySlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 46;
    static constexpr int kPadding = 4;
    static constexpr int kThumbRadius = 19;
    static constexpr double kLabelSize = 12.5;
    static constexpr int kThumbMs = 200;
    static constexpr int kDragStart = 3;

    static const QStringList &levels();
    static const QStringList &labels();

    explicit DifficultySlider(QWidget *parent = nullptr);

    std::function<void(const QString &)> onChanged;
    void setValue(const QString &value);
    QString value() const { return m_value; }

    // The thumb's position, 0 to 1 across the free width; −0.5 for a value outside the levels.
    double extent() const;
    double restingExtent() const;
    bool isDragging() const { return m_drag.has_value(); }
    // The thumb's rectangle as drawn now, and the cell of a level.
    QRectF thumbRect() const;
    QRectF cellRect(int index) const;
    QAbstractButton *cell(int index) const { return m_cells[index]; }
    QSize sizeHint() const override { return QSize(300, kHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double innerWidth() const { return width() - 2.0 * kPadding; }
    void report(const QString &level);

    QString m_value = QStringLiteral("medium");
    std::optional<double> m_drag;
    std::optional<QPointF> m_pressAt;
    AnimatedValue *m_thumb = nullptr;
    QAbstractButton *m_cells[3] = {};
};
