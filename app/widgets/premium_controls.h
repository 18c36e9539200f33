#pragma once

#include "widgets/app_icons.h"
#include "widgets/transform_effect.h"

#include <QGradient>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>

class AnimatedValue;
class AnimationClock;
class QLabel;
class TapTracker;

// The animated controls of the content forms. They show what their screen passes, keep at most a
// hover or focus flag and their clocks, and report through their callbacks.

// The main action of a form: a gradient fill with a light band sweeping across it, a violet
// shadow that deepens under the mouse, and a quick shrink on press.
class ShimmerButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShimmerMs = 2200;
    static constexpr int kPressMs = 100;
    static constexpr int kShadowMs = 200;
    static constexpr double kPressShrink = 0.04;
    static constexpr double kHoverScale = 1.03;
    static constexpr double kBandWidth = 0.35;
    static constexpr double kBandOpacity = 0.35;
    static constexpr int kDefaultRadius = 12;

    explicit ShimmerButton(QWidget *child, QWidget *parent = nullptr);

    std::function<void()> onTap;

    // Brand violet to light violet, top left to bottom right, unless set.
    void setGradient(const QGradient &gradient);
    void setBorderRadius(double radius);
    void setPadding(const QMargins &padding);

    QWidget *child() const { return m_child; }
    bool isHovered() const { return m_hovered; }
    double currentScale() const;
    const BoxShadow &currentShadow() const;
    double shimmerClock() const;
    double pressClock() const;
    // Left edge and width of the light band for the clock value t.
    static QRectF bandRect(double t, const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Band;
    void refresh();

    QWidget *m_child;
    Band *m_band = nullptr;
    TransformEffect *m_effect = nullptr;
    AnimationClock *m_shimmer = nullptr;
    AnimationClock *m_press = nullptr;
    AnimatedValue *m_hover = nullptr;
    TapTracker *m_taps = nullptr;
    QGradient m_gradient;
    double m_radius = kDefaultRadius;
    bool m_hovered = false;
};

// Breathes a coloured glow around its child and swells it a little, for as long as it is shown.
class PulseGlow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPulseMs = 1700;
    static constexpr double kDefaultRadius = 16;

    PulseGlow(QWidget *child, const QColor &color, QWidget *parent = nullptr);
    // The corner radius of the child, which the glow follows.
    void setRadius(double radius);

    double pulse() const;
    double currentScale() const;
    const BoxShadow &currentShadow() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    QColor m_color;
    double m_radius = kDefaultRadius;
    TransformEffect *m_effect = nullptr;
    AnimationClock *m_clock = nullptr;
};

// One emoji choice: a 46 px tile, filled with the brand gradient when selected, tinted under the
// mouse; the screen keeps the choice and passes it back.
class EmojiPickerTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 46;
    static constexpr int kRadius = 12;
    static constexpr double kEmojiSize = 22;
    static constexpr int kLookMs = 220;
    static constexpr int kPressMs = 110;
    static constexpr double kHoverLift = 3;
    static constexpr double kHoverScale = 1.08;
    static constexpr double kPressShrink = 0.12;

    explicit EmojiPickerTile(const QString &emoji, QWidget *parent = nullptr);

    std::function<void()> onTap;
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString emoji() const { return m_emoji; }

    bool isHovered() const { return m_hovered; }
    double currentScale() const;
    double currentLift() const;
    QSize sizeHint() const override { return QSize(kSize, kSize); }

    // The three looks, for the gallery and the tests.
    struct Look {
        QColor fillFrom;
        QColor fillTo;
        QColor border;
        double borderWidth = 0;
        BoxShadow shadow;
        Look lerp(const Look &other, double t) const;
    };
    Look currentLook() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Look targetLook() const;
    void changeLook();
    void refresh();

    QString m_emoji;
    bool m_selected = false;
    bool m_hovered = false;
    Look m_from;
    Look m_to;
    AnimatedValue *m_look = nullptr;
    AnimationClock *m_press = nullptr;
    TapTracker *m_taps = nullptr;
    TransformEffect *m_effect = nullptr;
};

// An on/off switch face: track and thumb in given colours; the thumb slides when the shown value
// changes. It reports nothing itself.
class SwitchFace : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{52, 32};
    static constexpr int kSlideMs = 200;

    struct Colors {
        QColor activeThumb;
        QColor activeTrack;
        QColor inactiveThumb;
        QColor inactiveTrack;
    };

    explicit SwitchFace(QWidget *parent = nullptr);
    void setColors(std::function<Colors(const QWidget *)> colors);
    void showValue(bool on);
    bool shownValue() const { return m_on; }
    QSize sizeHint() const override;
    // Draws the face at a fraction of its size, centred.
    void setFaceScale(double scale);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<Colors(const QWidget *)> m_colors;
    AnimatedValue *m_position = nullptr;
    double m_faceScale = 1;
    bool m_on = false;
};

// A switch with a bump: it shows `value` as passed, and a tap reports the negation, with a short
// elastic wobble.
class PremiumSwitch : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBumpMs = 260;
    static constexpr double kBumpStrength = 0.5;

    explicit PremiumSwitch(QWidget *parent = nullptr);

    std::function<void(bool)> onChanged;
    void setValue(bool value);
    bool value() const { return m_value; }
    void setActiveColor(const QColor &color);
    // Draws and sizes the switch at a fraction of its size, e.g. 0.8 in a tight strip.
    void setFaceScale(double scale);

    bool shownValue() const;
    double currentScale() const;
    double bumpClock() const;
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    SwitchFace *m_face = nullptr;
    TransformEffect *m_effect = nullptr;
    AnimationClock *m_bump = nullptr;
    TapTracker *m_taps = nullptr;
    QColor m_activeColor;
    bool m_value = false;
};

// One of the paid/free pair: an icon over a label, filled with its colour when selected, tinted
// and lifted under the mouse.
class PriceModeCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 12;
    static constexpr int kIconSize = 20;
    static constexpr double kLabelSize = 12;
    static constexpr int kLookMs = 200;
    static constexpr int kIconMs = 280;
    static constexpr double kSelectedIconScale = 1.14;
    static constexpr double kHoverLift = 2;
    static constexpr int kHeight = 72;

    PriceModeCard(AppIcon icon, const QString &label, const QColor &color, QWidget *parent = nullptr);

    std::function<void()> onTap;
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setLabel(const QString &label);
    QString label() const { return m_label; }

    bool isHovered() const { return m_hovered; }
    double currentLift() const;
    double iconScale() const;
    QSize sizeHint() const override { return QSize(140, kHeight); }

    struct Look {
        QColor fill;
        QColor border;
        BoxShadow shadow;
        QColor content;
        double lift = 0;
        Look lerp(const Look &other, double t) const;
    };
    Look currentLook() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Look targetLook() const;
    void changeLook();
    void refresh();

    AppIcon m_icon;
    QString m_label;
    QColor m_color;
    bool m_selected = false;
    bool m_hovered = false;
    Look m_from;
    Look m_to;
    AnimatedValue *m_look = nullptr;
    AnimatedValue *m_iconScale = nullptr;
    TapTracker *m_taps = nullptr;
    TransformEffect *m_effect = nullptr;
};

// A violet glow around its child (a text field) while the keyboard focus is inside it.
class FocusGlow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 14;
    static constexpr int kGlowMs = 220;

    explicit FocusGlow(QWidget *child, QWidget *parent = nullptr);

    bool hasFocusInside() const { return m_focused; }
    double glow() const;
    const BoxShadow &currentShadow() const;

private:
    void refresh();

    QWidget *m_child;
    TransformEffect *m_effect = nullptr;
    AnimatedValue *m_glow = nullptr;
    bool m_focused = false;
};

// Scales its child under the mouse; the child keeps its own tap handling.
class HoverScaleTap : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScaleMs = 120;

    HoverScaleTap(QWidget *child, double hoverScale, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    double currentScale() const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TransformEffect *m_effect = nullptr;
    AnimatedValue *m_scale = nullptr;
    double m_hoverScale;
    bool m_hovered = false;
};
