/*
 * Declares the card, the label and the small animated buttons that the composer's question cards
 * are put together from. ComposerControl carries what the buttons share: the hover flag, the blend
 * between two looks, the transform effect and the tap tracking. A concrete button supplies
 * targetLook(), paints itself, and overrides just those scale, lift, rotation, press or tap hooks
 * it needs. State such as selected, expanded or the current value comes in from the owner through
 * setters, and taps go out through onTap.
 */
#pragma once

#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/transform_effect.h"

#include <QColor>
#include <QEasingCurve>
#include <QMargins>
#include <QRectF>
#include <QWidget>

#include <functional>

// Used here only as pointers, so the names are enough. A source that calls into these types has to
// include their headers itself.
class AnimatedValue;
class QLabel;
class QVBoxLayout;
class AnimationClock;
class TapTracker;

// A card of the composer's pages: the card colour in a divider-coloured outline, a column inside.
class ComposerCard : public QWidget {
public:
    static constexpr int kRadius = 16;
    ComposerCard(QMargins margins, int spacing, QWidget *parent = nullptr);
    // Public, so code that builds a card can add rows straight into it. It has no default value,
    // so the constructor has to assign it before anything reads it.
    QVBoxLayout *column;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A plain-text, word-wrapped label in the app's face.
QLabel *composerLabel(const QString &text, double size, int weight, TextTone tone, QWidget *parent);

// The small hover-and-press controls of the question cards. Each keeps its hover flag to itself,
// moves between looks through one eased blend, and calls its callback the moment it is tapped
// while any tap animation plays alongside.
class ComposerControl : public QWidget {
    Q_OBJECT
public:
    // All that a blend can change, held in one value so that two states can be mixed as a whole.
    // The defaults are neutral for the transform (lift 0, scale 1), but a default QColor is
    // invalid rather than transparent, so a targetLook() has to set the colours it paints with.
    struct Look {
        QColor fill;
        QColor border;
        double borderWidth = 1;
        BoxShadow shadow;
        double lift = 0;
        double scale = 1;
        QColor content;
        // Returns a new Look and changes neither end, so the ends of a running blend stay fixed
        // while it is sampled repeatedly.
        Look lerp(const Look &other, double t) const;
    };

    // May be left empty. Calling an empty std::function throws, so it has to be tested before each
    // call.
    std::function<void()> onTap;

    bool isHovered() const { return m_hover; }
    // The look painted now, mid-blend while one runs.
    Look currentLook() const;
    double currentScale() const;
    double currentLift() const;
    double currentRotation() const;

protected:
    ComposerControl(int lookMs, const QEasingCurve &curve, QWidget *parent);

    // Pure virtual, so it must not be called from the ComposerControl constructor: the derived
    // part does not exist yet at that point. The first look can be asked for only once a derived
    // constructor has begun.
    virtual Look targetLook() const = 0;
    // Hover changes that take effect without a blend.
    virtual double instantScale() const { return 1; }
    virtual double instantLift() const { return 0; }
    // The press, tap, pop or burst part of the transform.
    virtual double motionScale() const { return 1; }
    // The neutral value for an angle is 0, as 1 is for the scales, so a control without a rotation
    // of its own need not override this.
    virtual double motionRotation() const { return 0; }
    virtual void pressed(bool down) { Q_UNUSED(down); }
    virtual void tapped();

    // Starts the blend to the look the state calls for now.
    void relook();
    void applyTransform();
    void paintBox(QPainter &painter, const QRectF &box, double radius) const;

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Private to the base class. Subclasses read it through isHovered() and cannot put it out of
    // step with the enter and leave handling.
    bool m_hover = false;
    Look m_from;
    Look m_to;
    bool m_started = false;
    AnimatedValue *m_blend = nullptr;
    TransformEffect *m_effect = nullptr;
    TapTracker *m_taps = nullptr;
};

// A labelled two-state button. It overrides neither tapped() nor pressed(), so a tap does not flip
// the selection by itself; the owner changes it with setSelected().
class MiniToggleBtn : public ComposerControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 160;
    static constexpr double kLabelSize = 11;
    static constexpr int kRadius = 8;
    // instantLift() is not overridden here, so a hover lift can reach the transform only through
    // Look::lift, where it is blended with the colours.
    static constexpr double kHoverLift = 2;

    MiniToggleBtn(const QString &label, bool selected, QWidget *parent = nullptr,
                  double labelSize = kLabelSize);
    void setLabel(const QString &label);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    Look targetLook() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_selected;
    double m_labelSize;
};

// A toggle tied to one number. The number has no setter and stays fixed for the life of the chip.
class TimeChip : public MiniToggleBtn {
    Q_OBJECT
public:
    static constexpr double kChipLabelSize = 10;
    TimeChip(const QString &label, int value, int current, QWidget *parent = nullptr);
    int value() const { return m_value; }
    // A chip compares only its own number, so the owner calls this on each chip of a group. With
    // chips 30, 60 and 90, setCurrent(60) selects the middle one and clears the others; a number
    // that no chip has leaves none selected.
    void setCurrent(int current) { setSelected(m_value == current); }

private:
    int m_value;
};

class DifficultyBtn : public ComposerControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 160;
    static constexpr int kPopMs = 360;
    static constexpr int kHeight = 40;
    static constexpr int kMinWidth = 60;
    static constexpr int kMaxWidth = 130;
    static constexpr int kRadius = 10;
    static constexpr double kPop = 0.16;

    explicit DifficultyBtn(int value, QWidget *parent = nullptr);
    // A new level above 0 pops the button once.
    void setValue(int value);
    int value() const { return m_value; }
    QString label() const;
    // Depends on t alone, so the curve can be evaluated without a button or a running clock.
    static double popScale(double t);
    double popClock() const;
    QSize sizeHint() const override;

protected:
    Look targetLook() const override;
    double motionScale() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_value;
    AnimationClock *m_pop = nullptr;
};

// The light band that sweeps over the add-variant bar.
struct ShimmerSweepPainter {
    static constexpr double kBandShare = 0.22;
    static constexpr double kPeakOpacity = 0.16;
    // The band's rectangle on a canvas of `size` at `progress` (0 to 1).
    static QRectF band(double progress, const QSizeF &size);
    // Keeps no state between calls: progress, size and colour all come in as arguments, so the
    // caller's clock alone decides where the band is.
    static void paint(QPainter &painter, double progress, const QSizeF &size, const QColor &color);
};

// Runs two separate clocks, so the shimmer and the tap burst have their own lengths and neither
// has to wait for the other. Hover growth comes in through instantScale() and takes effect at
// once, while the look from targetLook() is blended.
class VariantAddButton : public ComposerControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 180;
    static constexpr int kShimmerMs = 1600;
    static constexpr int kBurstMs = 520;
    static constexpr double kHoverScale = 1.02;
    static constexpr double kHoverLift = 3;
    static constexpr int kRadius = 10;
    static constexpr int kRingRoom = 6;

    explicit VariantAddButton(QWidget *parent = nullptr);
    // The scale, the ring and the icon turn are separate functions of t. Feeding them the same t
    // keeps the three parts of a burst in step.
    static double burstScale(double t);
    static QSizeF ringSize(double t);
    static double iconTurn(double t);
    double burstClock() const;
    double shimmerClock() const;
    QSize sizeHint() const override;

protected:
    Look targetLook() const override;
    double instantScale() const override;
    double motionScale() const override;
    void tapped() override;
    void paintEvent(QPaintEvent *event) override;

private:
    AnimationClock *m_shimmer = nullptr;
    AnimationClock *m_burst = nullptr;
};

// Overrides pressed() rather than tapped(), so it hears of both the press and the release. A tap
// does not change m_expanded here; the owner does that with setExpanded().
class ToggleChevronButton : public ComposerControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 180;
    static constexpr int kTurnMs = 220;
    static constexpr int kPressMs = 100;
    static constexpr double kPressShrink = 0.14;
    static constexpr int kIcon = 20;

    explicit ToggleChevronButton(bool expanded, QWidget *parent = nullptr);
    void setExpanded(bool expanded);
    double turn() const;
    // Leaves 8 pixels beyond the icon in each direction: 20 + 8 gives a 28 by 28 button.
    QSize sizeHint() const override { return QSize(kIcon + 8, kIcon + 8); }

protected:
    Look targetLook() const override;
    double motionScale() const override;
    void pressed(bool down) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_expanded;
    AnimatedValue *m_turn = nullptr;
    AnimationClock *m_press = nullptr;
};

class ShakeIconButton : public ComposerControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 180;
    static constexpr int kTapMs = 420;
    // Without an instantScale() override, the hover growth has to travel through Look::scale and
    // is therefore blended, unlike the one in VariantImageButton.
    static constexpr double kHoverScale = 1.1;
    static constexpr int kRadius = 7;

    ShakeIconButton(AppIcon icon, const QColor &color, double iconSize, int size, QWidget *parent = nullptr);
    static double shakeAngle(double t);
    double tapClock() const;
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    Look targetLook() const override;
    double motionRotation() const override;
    void tapped() override;
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    QColor m_color;
    double m_iconSize;
    int m_size;
    AnimationClock *m_tap = nullptr;
};

// Overrides both instant hooks, so hover growth and lift apply without a blend, while the press
// goes through motionScale() and its own clock.
class VariantImageButton : public ComposerControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 160;
    static constexpr int kPressMs = 100;
    static constexpr int kSize = 30;
    static constexpr int kRadius = 7;
    static constexpr double kHoverScale = 1.1;
    static constexpr double kHoverLift = 2;
    static constexpr double kPressShrink = 0.14;

    explicit VariantImageButton(bool hasImage, QWidget *parent = nullptr);
    void setHasImage(bool hasImage);
    QSize sizeHint() const override { return QSize(kSize, kSize); }

protected:
    Look targetLook() const override;
    double instantScale() const override;
    double instantLift() const override;
    double motionScale() const override;
    void pressed(bool down) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hasImage;
    AnimationClock *m_press = nullptr;
};

// Overrides tapped() and not pressed(), so its pop answers a completed tap rather than the button
// going down.
class EmojiHoverButton : public ComposerControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 160;
    static constexpr int kPressMs = 220;
    static constexpr double kEmojiSize = 15;
    static constexpr double kHoverScale = 1.18;
    static constexpr double kHoverLift = 2;
    static constexpr double kPop = 0.35;

    EmojiHoverButton(const QString &emoji, const QString &tooltip, QWidget *parent = nullptr);
    static double popScale(double t);
    QSize sizeHint() const override;

protected:
    Look targetLook() const override;
    double instantScale() const override;
    double instantLift() const override;
    double motionScale() const override;
    void tapped() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emoji;
    AnimationClock *m_press = nullptr;
};
