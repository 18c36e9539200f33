/*
 * Draws the rounded card and the small animated buttons of a composer form. Each button derives
 * from ComposerControl, which turns hover, taps and keys into a Look: the subclass picks a target
 * in targetLook(), relook() blends towards it, and paintBox() paints the blended colours. Size,
 * lift, rotation and shadow go through a TransformEffect instead, where the blended look is
 * combined with instant hover values and with short clocks that the subclasses run for pops,
 * shakes and presses. A subclass that changes state used by targetLook() must call relook()
 * afterwards. One that overrides tapped() starts its own animation and then calls the base, which
 * runs onTap.
 */
#include "screens/tests/composer_controls.h"

#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/difficulty_label.h"
#include "widgets/tap_tracker.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

// The layout is installed on the card itself, so the card owns it and grows with whatever is added
// to column.
ComposerCard::ComposerCard(QMargins margins, int spacing, QWidget *parent) : QWidget(parent)
{
    column = new QVBoxLayout(this);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
}

void ComposerCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    // The half-pixel inset puts the centre of the 1-pixel outline on pixel centres, so the line
    // stays sharp and is not cut off at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

// Word wrap lets a long text take more lines in a narrow card instead of forcing the card wider.
QLabel *composerLabel(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
{
    QLabel *label = makeLabel(text, size, weight, tone, parent);
    label->setWordWrap(true);
    return label;
}

using AppAccent::withOpacity;

namespace {

// An invalid colour means "not set" and cannot be mixed, so the valid one is used for the whole
// blend, whatever t is. Only two valid colours really fade into each other.
QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    return mixColors(a, b, t);
}

BoxShadow shadowOf(const QColor &color, double opacity, double dy, double blur)
{
    return BoxShadow{withOpacity(color, opacity), QPointF(0, dy), blur, 0};
}

double elastic(double t)
{
    return Curves::elasticOut().valueForProgress(t);
}

} // namespace

// Gives this look at t = 0 and the other at t = 1. The numbers are plain linear, so a curve that
// overshoots carries them past the target: a scale going from 1 to 1.1 is 1.11 at t = 1.1.
ComposerControl::Look ComposerControl::Look::lerp(const Look &other, double t) const
{
    Look out;
    out.fill = lerpColor(fill, other.fill, t);
    out.border = lerpColor(border, other.border, t);
    out.borderWidth = borderWidth + (other.borderWidth - borderWidth) * t;
    out.shadow = shadow.lerp(other.shadow, t);
    out.lift = lift + (other.lift - lift) * t;
    out.scale = scale + (other.scale - scale) * t;
    out.content = lerpColor(content, other.content, t);
    return out;
}

ComposerControl::ComposerControl(int lookMs, const QEasingCurve &curve, QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // The blend rests at 1, meaning "arrived". Its callback uses m_effect, which is created just
    // below, so nothing may start the blend before that.
    m_blend = new AnimatedValue(1, lookMs, curve, this, [this] {
        applyTransform();
        update();
    });
    m_effect = new TransformEffect(this);
    // The widget takes ownership of the effect; m_effect is kept only to update it.
    setGraphicsEffect(m_effect);
    m_taps = new TapTracker(this);
    m_taps->onDown = [this] { pressed(true); };
    m_taps->onUp = [this] { pressed(false); };
    // The press is released before tapped() runs, so a press animation is already on its way back
    // when the onTap handler is called.
    m_taps->onTap = [this] {
        pressed(false);
        tapped();
    };
}

// Both the mouse and the keyboard end up here. With no onTap set, the tap does nothing beyond what
// a subclass override adds.
void ComposerControl::tapped()
{
    if (onTap)
        onTap();
}

// Until the first relook() there is no stored look, so the target is worked out on each call. The
// constructor could not store one, because a virtual call made there does not reach the subclass.
ComposerControl::Look ComposerControl::currentLook() const
{
    if (!m_started)
        return targetLook();
    return m_from.lerp(m_to, m_blend->value());
}

// Three factors multiply: the blended scale of the look, a hover scale that applies at once, and
// the scale of a running clock. A factor of 1 leaves the others as they are.
double ComposerControl::currentScale() const
{
    return currentLook().scale * instantScale() * motionScale();
}

double ComposerControl::currentLift() const
{
    return currentLook().lift + instantLift();
}

double ComposerControl::currentRotation() const
{
    return motionRotation();
}

// Starts a new blend from what is on screen now, so a hover that ends halfway turns back without a
// jump. The first call has no earlier look and begins at the target. Theme colours read by
// targetLook() stay in m_to until the next call.
void ComposerControl::relook()
{
    const Look target = targetLook();
    // This must come before m_to is replaced and the blend is reset to 0, since currentLook()
    // reads both.
    m_from = m_started ? currentLook() : target;
    m_to = target;
    m_started = true;
    m_blend->jumpTo(0);
    m_blend->animateTo(1);
    // The instant scale and lift are not part of the blend, so they are applied here without
    // waiting for a tick.
    applyTransform();
    update();
}

// Pushes the current geometry into the effect. Clocks that change scale, lift or rotation must
// call this, as update() alone only repaints the content.
void ComposerControl::applyTransform()
{
    const Look look = currentLook();
    m_effect->setScale(currentScale());
    // Widget y grows downwards, so a lift of 2 becomes a shift of -2, which is up.
    m_effect->setTranslation(QPointF(0, -currentLift()));
    m_effect->setRotation(currentRotation());
    m_effect->setShadow(look.shadow, 8);
}

// The pen is centred on its path, so the box is inset by half the border to keep the outer edge
// inside it: a 2-wide border on a 100 by 32 box is drawn along a 98 by 30 rectangle. An unset or
// fully transparent border, like an unset fill, is skipped. The shadow is left to the effect.
void ComposerControl::paintBox(QPainter &painter, const QRectF &box, double radius) const
{
    const Look look = currentLook();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = box.adjusted(look.borderWidth / 2, look.borderWidth / 2, -look.borderWidth / 2,
                                      -look.borderWidth / 2);
    painter.setPen(look.border.isValid() && look.border.alpha() > 0 ? QPen(look.border, look.borderWidth)
                                                                    : QPen(Qt::NoPen));
    painter.setBrush(look.fill.isValid() ? QBrush(look.fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(inner, radius, radius);
}

void ComposerControl::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // The flag has to change before relook(), because the subclasses choose their target look by
    // it.
    m_hover = true;
    relook();
}

void ComposerControl::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    relook();
}

// The keys call tapped() directly and never pressed(), so a keyboard tap runs the action without
// the press animation. Returning without the base call keeps the key from going on to the parent;
// other keys are passed to it.
void ComposerControl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- MiniToggleBtn, TimeChip

MiniToggleBtn::MiniToggleBtn(const QString &label, bool selected, QWidget *parent, double labelSize)
    : ComposerControl(kLookMs, Curves::easeOut(), parent), m_label(label), m_selected(selected),
      m_labelSize(labelSize)
{
    setAccessibleName(label);
    setMinimumHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The text is not part of the Look, so a repaint is enough, but the width in sizeHint() depends on
// it and the layout has to be told.
void MiniToggleBtn::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void MiniToggleBtn::setSelected(bool selected)
{
    // Setting the same state again must not restart the blend.
    if (selected == m_selected)
        return;
    m_selected = selected;
    relook();
}

QSize MiniToggleBtn::sizeHint() const
{
    const QFontMetricsF metrics(AppFonts::poppins(m_labelSize, 600));
    // The 24 spare pixels cover the 6-pixel text inset on both sides in paintEvent() and leave
    // some air: a label 50.6 wide gives a hint of 74 and a text area of 62.
    return QSize(int(metrics.horizontalAdvance(m_label)) + 24, 32);
}

ComposerControl::Look MiniToggleBtn::targetLook() const
{
    const AppColorScheme &colors = appColors(this);
    Look look;
    // Selection is tested before hover, so a selected button neither lifts nor changes colour
    // under the pointer.
    if (m_selected) {
        look.fill = AppAccent::violet;
        look.border = AppAccent::violet;
        look.content = AppAccent::white;
        look.shadow = shadowOf(AppAccent::violet, 0.25, 2, 6);
    } else if (isHovered()) {
        look.fill = withOpacity(AppAccent::violet, 0.12);
        look.border = withOpacity(AppAccent::violet, 0.5);
        look.content = colors.textSecondary;
        look.lift = kHoverLift;
    } else {
        look.fill = colors.accentSoft;
        look.border = colors.divider;
        look.content = colors.textSecondary;
    }
    return look;
}

void MiniToggleBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), kRadius);
    painter.setPen(currentLook().content);
    painter.setFont(AppFonts::poppins(m_labelSize, 600));
    painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextWordWrap, m_label);
}

// The chip compares its value with the current one only here; a later change of choice has to come
// through setSelected().
TimeChip::TimeChip(const QString &label, int value, int current, QWidget *parent)
    : MiniToggleBtn(label, value == current, parent, kChipLabelSize), m_value(value)
{
}

// ---- DifficultyBtn

DifficultyBtn::DifficultyBtn(int value, QWidget *parent)
    : ComposerControl(kLookMs, Curves::easeOut(), parent), m_value(value)
{
    // The pop changes the scale, so each tick has to renew the transform as well as repaint.
    m_pop = new AnimationClock(kPopMs, this, [this] {
        applyTransform();
        update();
    });
    setFixedHeight(kHeight);
    setMinimumWidth(kMinWidth);
    setMaximumWidth(kMaxWidth);
    setAccessibleName(label());
}

void DifficultyBtn::setValue(int value)
{
    const int previous = m_value;
    m_value = value;
    setAccessibleName(label());
    // Only a change to a real rating pops: 0 to 3 does, while 3 to 3 and 3 to 0 do not. The old
    // value is saved above because m_value is already overwritten here.
    if (value != previous && value > 0)
        m_pop->restart();
    updateGeometry();
    relook();
}

// Zero or less means "not rated" and shows the prompt. The width hint, the painted text and the
// accessible name all come from here, so they stay in step.
QString DifficultyBtn::label() const
{
    return m_value > 0 ? difficultyLabel(m_value) : QStringLiteral("Qiyinlikni baholash");
}

// A triangle over the clock: 1 at both ends and a peak of 1 + kPop / 2 at t = 0.5, so the button
// returns exactly to its size.
double DifficultyBtn::popScale(double t)
{
    return 1 + kPop * std::min(t, 1 - t);
}

double DifficultyBtn::popClock() const
{
    return m_pop->value();
}

double DifficultyBtn::motionScale() const
{
    return m_pop->isRunning() ? popScale(m_pop->value()) : 1;
}

QSize DifficultyBtn::sizeHint() const
{
    const QFontMetricsF metrics(AppFonts::poppins(11, 600));
    // The 40 added pixels hold the star and the margins: paintEvent() uses 37 of them, which
    // leaves the text about 3 to spare. Past kMaxWidth the label is elided.
    return QSize(std::clamp(int(metrics.horizontalAdvance(label())) + 40, kMinWidth, kMaxWidth), kHeight);
}

ComposerControl::Look DifficultyBtn::targetLook() const
{
    const AppColorScheme &colors = appColors(this);
    Look look;
    if (m_value > 0) {
        look.fill = AppAccent::amber;
        look.border = AppAccent::amber;
        look.content = AppAccent::white;
        look.shadow = shadowOf(AppAccent::amber, 0.28, 3, 8);
    } else if (isHovered()) {
        look.fill = withOpacity(AppAccent::amber, 0.12);
        look.border = withOpacity(AppAccent::amber, 0.5);
        look.content = colors.textSecondary;
        look.lift = 2;
    } else {
        look.fill = colors.accentSoft;
        look.border = colors.divider;
        look.content = colors.textSecondary;
    }
    return look;
}

void DifficultyBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), kRadius);
    const bool set = m_value > 0;
    const QRectF star(10, (height() - 15) / 2.0, 15, 15);
    paintIcon(painter, AppIcon::Star, star, set ? AppAccent::white : AppAccent::amber, set);
    painter.setPen(currentLook().content);
    painter.setFont(AppFonts::poppins(11, 600));
    // The star ends at x = 25, so the text starts at 30 and stops 7 pixels before the right edge;
    // in a button 140 wide it gets 103 pixels.
    const QRectF text(star.right() + 5, 0, width() - star.right() - 12, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(painter.font()).elidedText(label(), Qt::ElideRight, text.width()));
}

// ---- ShimmerSweepPainter, VariantAddButton

QRectF ShimmerSweepPainter::band(double progress, const QSizeF &size)
{
    const double b = kBandShare * size.width();
    return QRectF(-b + progress * (size.width() + 2 * b), 0, b, size.height());
}

// The colour fades to nothing at both sides of the band, so the sweep has no hard edges. The
// caller has to clip, because the band runs outside the given size at the start and the end.
void ShimmerSweepPainter::paint(QPainter &painter, double progress, const QSizeF &size, const QColor &color)
{
    const QRectF box = band(progress, size);
    QLinearGradient gradient(box.topLeft(), box.topRight());
    gradient.setColorAt(0, withOpacity(color, 0));
    gradient.setColorAt(0.5, withOpacity(color, kPeakOpacity));
    gradient.setColorAt(1, withOpacity(color, 0));
    painter.fillRect(box, gradient);
}

VariantAddButton::VariantAddButton(QWidget *parent) : ComposerControl(kLookMs, Curves::easeOut(), parent)
{
    m_shimmer = new AnimationClock(kShimmerMs, this, [this] { update(); });
    // The shimmer repeats from construction on and only needs a repaint, unlike the burst, which
    // also changes the scale.
    m_shimmer->repeat();
    m_burst = new AnimationClock(kBurstMs, this, [this] {
        applyTransform();
        update();
    });
    setAccessibleName(QStringLiteral("+ Variant qo'shish"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize VariantAddButton::sizeHint() const
{
    // The bar itself is 36 high, and kRingRoom is kept free above and below it for the burst ring,
    // which grows to a height of 46.
    return QSize(200, 16 + 20 + 2 * kRingRoom);
}

// The elastic curve minus the straight line leaves only the swing around it, so the scale wobbles
// about 1 instead of growing with t.
double VariantAddButton::burstScale(double t)
{
    return 1 + 0.22 * (elastic(t) - t);
}

// The width grows from nothing but the height starts at 40 percent: at t = 0.5 the ring is 100 by
// 36.8, at t = 1 it is 200 by 46.
QSizeF VariantAddButton::ringSize(double t)
{
    return QSizeF(200 * t, 46 * (0.4 + 0.6 * t));
}

// One full turn in radians, fast at first: at t = 0.5 the cubic curve gives 0.875, which is 315
// degrees.
double VariantAddButton::iconTurn(double t)
{
    return 2 * std::numbers::pi * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
}

double VariantAddButton::burstClock() const
{
    return m_burst->value();
}

double VariantAddButton::shimmerClock() const
{
    return m_shimmer->value();
}

double VariantAddButton::instantScale() const
{
    return isHovered() ? kHoverScale : 1;
}

double VariantAddButton::motionScale() const
{
    const double t = m_burst->value();
    // The clock counts as idle at either end, so the scale is 1 both before the first tap and
    // after a finished burst.
    return t > 0 && t < 1 ? burstScale(t) : 1;
}

void VariantAddButton::tapped()
{
    m_burst->restart();
    ComposerControl::tapped();
}

ComposerControl::Look VariantAddButton::targetLook() const
{
    Look look;
    if (isHovered()) {
        look.fill = withOpacity(AppAccent::amber, 0.14);
        look.border = withOpacity(AppAccent::amber, 0.7);
        look.borderWidth = 1.6;
        look.shadow = shadowOf(AppAccent::amber, 0.3, 5, 14);
        look.lift = kHoverLift;
    } else {
        look.fill = withOpacity(AppAccent::amber, 0.07);
        look.border = withOpacity(AppAccent::amber, 0.25);
    }
    look.content = AppAccent::amber;
    return look;
}

void VariantAddButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(rect()).adjusted(0, kRingRoom, 0, -kRingRoom);
    const double t = m_burst->value();
    // The ring is painted before the bar so that it appears to come out from behind it, and it
    // fades as it grows: at t = 0.25 its opacity is 0.6.
    if (t > 0 && t < 1) {
        const QSizeF ring = ringSize(t);
        painter.setPen(QPen(withOpacity(AppAccent::amber, 0.8 * (1 - t)), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(bar.center() - QPointF(ring.width() / 2, ring.height() / 2), ring), 23,
                                23);
    }
    paintBox(painter, bar, kRadius);
    // The clip keeps the shimmer within the rounded corners, and the shift is needed because the
    // band is measured from the bar's own corner. Both are undone before the icon and the text are
    // drawn.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(bar, kRadius, kRadius);
    painter.setClipPath(clip);
    painter.translate(bar.topLeft());
    ShimmerSweepPainter::paint(painter, m_shimmer->value(), bar.size(), AppAccent::amber);
    painter.restore();
    const QString text = QStringLiteral("+ Variant qo'shish");
    const QFont font = AppFonts::poppins(12, 600);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    // Centres icon, gap and text as one group. With a text 120 wide and the centre at 200, left is
    // 129, the icon covers 129 to 145 and the text starts at 151.
    const double left = bar.center().x() - (16 + 6 + textWidth) / 2;
    painter.save();
    // The origin moves to the icon's centre so that the rotation spins it in place.
    painter.translate(left + 8, bar.center().y());
    if (t > 0 && t < 1)
        painter.rotate(iconTurn(t) * 180 / std::numbers::pi);
    paintIcon(painter, AppIcon::Add, QRectF(-8, -8, 16, 16), AppAccent::amber);
    painter.restore();
    painter.setPen(AppAccent::amber);
    painter.setFont(font);
    painter.drawText(QRectF(left + 22, bar.top(), textWidth + 2, bar.height()), Qt::AlignVCenter, text);
}

// ---- ToggleChevronButton

ToggleChevronButton::ToggleChevronButton(bool expanded, QWidget *parent)
    : ComposerControl(kLookMs, Curves::easeOutBack(), parent), m_expanded(expanded)
{
    // The turn is counted in whole turns, so 0.5 is 180 degrees. It is applied while painting and
    // needs only update(); the press shrinks the whole control and goes through the transform.
    m_turn =
        new AnimatedValue(expanded ? 0.5 : 0, kTurnMs, Curves::easeOutBack(), this, [this] { update(); });
    m_press = new AnimationClock(kPressMs, this, [this] { applyTransform(); });
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Yig'ish yoki ochish"));
}

// No relook() is needed, since the target look depends on hover alone. A change in the middle of a
// turn just gives the animation a new end.
void ToggleChevronButton::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_turn->animateTo(expanded ? 0.5 : 0);
}

double ToggleChevronButton::turn() const
{
    return m_turn->value();
}

// The press clock rests at 0 for full size; held down it runs to 1, where the scale is 1 -
// kPressShrink, and on release it runs back.
double ToggleChevronButton::motionScale() const
{
    return 1 - kPressShrink * m_press->value();
}

void ToggleChevronButton::pressed(bool down)
{
    down ? m_press->forward() : m_press->reverse();
}

ComposerControl::Look ToggleChevronButton::targetLook() const
{
    Look look;
    if (isHovered()) {
        look.fill = withOpacity(AppAccent::violet, 0.14);
        look.shadow = shadowOf(AppAccent::violet, 0.25, 2, 8);
        look.content = AppAccent::violet;
    } else {
        // Qt::transparent is a valid colour, so lerpColor() can fade to and from it. An unset
        // colour would make the hover fill appear at once.
        look.fill = Qt::transparent;
        look.content = appColors(this).textHint;
    }
    look.border = Qt::transparent;
    return look;
}

void ToggleChevronButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), 8);
    // Rotating around the centre keeps the chevron in place. Together with the quarter turn below,
    // turn 0 points down and turn 0.5 points up.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_turn->value() * 360);
    // The chevron glyph points right; a quarter turn makes it point down.
    painter.rotate(90);
    paintIcon(painter, AppIcon::ChevronRight, QRectF(-kIcon / 2.0, -kIcon / 2.0, kIcon, kIcon),
              currentLook().content);
}

// ---- ShakeIconButton

ShakeIconButton::ShakeIconButton(AppIcon icon, const QColor &color, double iconSize, int size,
                                 QWidget *parent)
    : ComposerControl(kLookMs, Curves::easeOutBack(), parent), m_icon(icon), m_color(color),
      m_iconSize(iconSize), m_size(size)
{
    m_tap = new AnimationClock(kTapMs, this, [this] { applyTransform(); });
    setFixedSize(size, size);
}

// Splits the clock into 30 steps whose sign alternates while the swing shrinks evenly from 0.06 to
// 0. At t = 0.5 the size is 0.03 and step 15 is odd, so the result is -0.03.
double ShakeIconButton::shakeAngle(double t)
{
    if (t >= 1)
        return 0;
    const double angle = (1 - t) * 0.06;
    return int(std::floor(30 * t)) % 2 == 1 ? -angle : angle;
}

double ShakeIconButton::tapClock() const
{
    return m_tap->value();
}

double ShakeIconButton::motionRotation() const
{
    return m_tap->isRunning() ? shakeAngle(m_tap->value()) : 0;
}

void ShakeIconButton::tapped()
{
    // Restarting makes a quick second tap shake from the full swing again.
    m_tap->restart();
    ComposerControl::tapped();
}

ComposerControl::Look ShakeIconButton::targetLook() const
{
    Look look;
    look.content = m_color;
    if (isHovered()) {
        look.fill = withOpacity(m_color, 0.16);
        look.border = withOpacity(m_color, 0.7);
        look.shadow = shadowOf(m_color, 0.28, 2, 8);
        look.scale = kHoverScale;
    } else {
        look.fill = withOpacity(m_color, 0.08);
        look.border = withOpacity(m_color, 0.3);
    }
    return look;
}

void ShakeIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), kRadius);
    const QRectF icon((width() - m_iconSize) / 2, (height() - m_iconSize) / 2, m_iconSize, m_iconSize);
    paintIcon(painter, m_icon, icon, m_color);
}

// ---- VariantImageButton

VariantImageButton::VariantImageButton(bool hasImage, QWidget *parent)
    : ComposerControl(kLookMs, Curves::easeOutBack(), parent), m_hasImage(hasImage)
{
    m_press = new AnimationClock(kPressMs, this, [this] { applyTransform(); });
    setFixedSize(kSize, kSize);
    setAccessibleName(QStringLiteral("Variantga rasm qo'shish"));
}

void VariantImageButton::setHasImage(bool hasImage)
{
    m_hasImage = hasImage;
    relook();
}

// With an image set, hover neither scales nor lifts the button, which matches targetLook(), where
// the image case also comes before hover.
double VariantImageButton::instantScale() const
{
    return isHovered() && !m_hasImage ? kHoverScale : 1;
}

double VariantImageButton::instantLift() const
{
    return isHovered() && !m_hasImage ? kHoverLift : 0;
}

double VariantImageButton::motionScale() const
{
    return 1 - kPressShrink * m_press->value();
}

void VariantImageButton::pressed(bool down)
{
    down ? m_press->forward() : m_press->reverse();
}

ComposerControl::Look VariantImageButton::targetLook() const
{
    const AppColorScheme &colors = appColors(this);
    Look look;
    if (m_hasImage) {
        look.fill = AppAccent::violet;
        look.border = AppAccent::violet;
        look.content = AppAccent::white;
        look.shadow = shadowOf(AppAccent::violet, 0.3, 3, 8);
    } else if (isHovered()) {
        look.fill = withOpacity(AppAccent::violet, 0.16);
        look.border = withOpacity(AppAccent::violet, 0.6);
        look.content = AppAccent::violet;
        look.shadow = shadowOf(AppAccent::violet, 0.2, 2, 8);
    } else {
        look.fill = colors.accentSoft;
        look.border = colors.divider;
        look.content = colors.textHint;
    }
    return look;
}

void VariantImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), kRadius);
    const QRectF icon((width() - 15) / 2.0, (height() - 15) / 2.0, 15, 15);
    paintIcon(painter, m_hasImage ? AppIcon::Image : AppIcon::AddPhoto, icon, currentLook().content);
}

// ---- EmojiHoverButton

EmojiHoverButton::EmojiHoverButton(const QString &emoji, const QString &tooltip, QWidget *parent)
    : ComposerControl(kLookMs, Curves::easeOut(), parent), m_emoji(emoji)
{
    m_press = new AnimationClock(kPressMs, this, [this] { applyTransform(); });
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(sizeHint());
}

// The side leaves room around the glyph for the hover circle, and the width has 4 pixels more: an
// emoji size of 16 would give 22 + 8 = 30, so 34 by 30.
QSize EmojiHoverButton::sizeHint() const
{
    const int side = int(kEmojiSize * 1.4) + 8;
    return QSize(side + 4, side);
}

double EmojiHoverButton::popScale(double t)
{
    return 1 + kPop * (elastic(t) - t);
}

double EmojiHoverButton::instantScale() const
{
    return isHovered() ? kHoverScale : 1;
}

double EmojiHoverButton::instantLift() const
{
    return isHovered() ? kHoverLift : 0;
}

double EmojiHoverButton::motionScale() const
{
    return m_press->isRunning() ? popScale(m_press->value()) : 1;
}

// The pop starts on the finished tap, not on the press, so a press that is dropped shows nothing.
void EmojiHoverButton::tapped()
{
    m_press->restart();
    ComposerControl::tapped();
}

ComposerControl::Look EmojiHoverButton::targetLook() const
{
    Look look;
    look.fill = isHovered() ? withOpacity(AppAccent::violet, 0.12) : QColor(Qt::transparent);
    look.border = Qt::transparent;
    return look;
}

void EmojiHoverButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double side = height();
    // A square box with a radius of half its side gives a circle, centred in the slightly wider
    // widget.
    paintBox(painter, QRectF((width() - side) / 2, 0, side, side), side / 2);
    QFont font = painter.font();
    font.setPixelSize(int(kEmojiSize));
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, m_emoji);
}
