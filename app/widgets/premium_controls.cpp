/*
 * Implements hand-painted controls and wrapper frames that answer pointer, focus and state with
 * scale, shadow and colour. Clocks and animated values call back into refresh() or update():
 * refresh() hands scale, offset and shadow to the effect obtained from transformOf(), while
 * paintEvent() draws the body itself. Constructors therefore create the effect and the animations
 * before their first refresh(), which reads them. Taps arrive through a TapTracker and end in
 * callbacks that the owner may leave unset. PremiumSwitch only reports the value it was asked for;
 * its owner has to confirm it with setValue().
 */
#include "widgets/premium_controls.h"

#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/accessible_controls.h"
#include "widgets/tap_tracker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QColor mix(const QColor &a, const QColor &b, double t)
{
    return mixColors(a, b, t);
}

// Alpha 0 marks "no border": the paint methods test the border's alpha and switch the pen off for
// it.
QColor transparent()
{
    return QColor(0, 0, 0, 0);
}

// ObjectMode measures the gradient in fractions of the painted shape, so (0, 0) to (1, 1) runs
// from its top left to its bottom right corner at whatever size, with no rebuild on resize.
QLinearGradient brandFill()
{
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, AppAccent::violet);
    gradient.setColorAt(1, AppAccent::violetLight);
    return gradient;
}

// Installs a layout on the wrapper and puts the child in it, which also makes the wrapper the
// child's parent and so its owner. The wrapper must not have a layout yet.
QVBoxLayout *holdChild(QWidget *wrapper, QWidget *child, const QMargins &margins = {})
{
    auto *layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(margins);
    layout->addWidget(child);
    return layout;
}

} // namespace

// ---- ShimmerButton

// The light band: above the content, never taking the pointer, clipped to the rounded shape.
class ShimmerButton::Band : public QWidget {
public:
    explicit Band(ShimmerButton *button) : QWidget(button), m_button(button)
    {
        // The band covers the whole button, so without this it would swallow the clicks meant for
        // the button and its child.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_button->m_radius, m_button->m_radius);
        painter.setClipPath(shape);
        const QRectF band = ShimmerButton::bandRect(m_button->shimmerClock(), size());
        // The light runs across the band only: clear at its left edge, brightest in the middle,
        // clear again at the right, so the band shows no hard edges.
        QLinearGradient light(band.topLeft(), band.topRight());
        light.setColorAt(0, AppAccent::withOpacity(AppAccent::white, 0));
        light.setColorAt(0.5, AppAccent::withOpacity(AppAccent::white, ShimmerButton::kBandOpacity));
        light.setColorAt(1, AppAccent::withOpacity(AppAccent::white, 0));
        painter.fillRect(band, light);
    }

private:
    ShimmerButton *m_button;
};

ShimmerButton::ShimmerButton(QWidget *child, QWidget *parent)
    : QWidget(parent), m_child(child), m_gradient(brandFill())
{
    holdChild(this, child);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_band = new Band(this);
    m_effect = transformOf(this);
    // Each tick repaints just the band, not the gradient body; the press and hover animations go
    // through refresh() because they change scale and shadow.
    m_shimmer = new AnimationClock(kShimmerMs, this, [this] { m_band->update(); });
    m_press = new AnimationClock(kPressMs, this, [this] { refresh(); });
    m_hover = new AnimatedValue(0, kShadowMs, Curves::easeOut(), this, [this] { refresh(); });
    m_taps = new TapTracker(this);
    m_taps->onDown = [this] { m_press->forward(); };
    m_taps->onUp = [this] { m_press->reverse(); };
    // The callback is looked up at the time of the tap, so the owner may set or replace onTap
    // after construction, or leave it empty.
    m_taps->onTap = [this] {
        if (onTap)
            onTap();
    };
    refresh();
}

// Maps the clock value t from 0 to 1 onto a path that starts and ends outside the button, so the
// jump back to the start is never seen. With a width of 200 and a band w of 40, the left edge goes
// from -40 through 100 at t = 0.5 to 240.
QRectF ShimmerButton::bandRect(double t, const QSizeF &size)
{
    const double w = kBandWidth * size.width();
    return QRectF(-w + t * (size.width() + 2 * w), 0, w, size.height());
}

void ShimmerButton::setGradient(const QGradient &gradient)
{
    m_gradient = gradient;
    update();
}

// The radius is used twice: refresh() passes it on with the shadow, and update() repaints the
// body. The band reads it when it paints.
void ShimmerButton::setBorderRadius(double radius)
{
    m_radius = radius;
    refresh();
    update();
}

// Relies on the layout that holdChild() installed in the constructor. The band is not part of that
// layout, so padding moves the child but the light still crosses the full button.
void ShimmerButton::setPadding(const QMargins &padding)
{
    layout()->setContentsMargins(padding);
}

double ShimmerButton::currentScale() const
{
    return m_effect->scale();
}

const BoxShadow &ShimmerButton::currentShadow() const
{
    return m_effect->shadow();
}

double ShimmerButton::shimmerClock() const
{
    return m_shimmer->value();
}

double ShimmerButton::pressClock() const
{
    return m_press->value();
}

// Shadow and scale take hover from different sources: the shadow follows the eased m_hover, the
// scale reads the flag m_hovered directly. That is why enterEvent() and leaveEvent() call
// refresh() themselves after setting the flag. Press and hover multiply, so a pressed button under
// the pointer shrinks from its hover size.
void ShimmerButton::refresh()
{
    const BoxShadow rest{AppAccent::withOpacity(AppAccent::violet, 0.28), QPointF(0, 6), 14, 0};
    const BoxShadow hovered{AppAccent::withOpacity(AppAccent::violet, 0.45), QPointF(0, 10), 24, 0};
    m_effect->setShadow(rest.lerp(hovered, m_hover->value()), m_radius);
    m_effect->setScale((1 - kPressShrink * m_press->value()) * (m_hovered ? kHoverScale : 1));
}

void ShimmerButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_gradient);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

void ShimmerButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The band lies outside the layout, so its geometry has to follow the button by hand, and it
    // is raised to stay above the child.
    m_band->setGeometry(rect());
    m_band->raise();
}

void ShimmerButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_band->raise();
    // A button shown again while its clock still runs keeps its sweep; restarting would make the
    // light jump.
    if (!m_shimmer->isRunning())
        m_shimmer->repeat();
}

void ShimmerButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    m_hover->animateTo(1);
    refresh();
}

void ShimmerButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    m_hover->animateTo(0);
    refresh();
}

// Calls onTap directly instead of going through the tap tracker, so the keyboard triggers the
// action without the press animation. With no callback set, the key goes to the base class, which
// leaves it for the parent widget.
void ShimmerButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        onTap) {
        onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- PulseGlow

PulseGlow::PulseGlow(QWidget *child, const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    holdChild(this, child);
    m_effect = transformOf(this);
    m_clock = new AnimationClock(kPulseMs, this, [this] { refresh(); });
    refresh();
}

// Eases the raw clock value, so the glow slows down near both ends of the pulse. refresh() derives
// shadow and scale from this one number, which keeps them in step.
double PulseGlow::pulse() const
{
    return Curves::easeInOut().valueForProgress(m_clock->value());
}

double PulseGlow::currentScale() const
{
    return m_effect->scale();
}

const BoxShadow &PulseGlow::currentShadow() const
{
    return m_effect->shadow();
}

void PulseGlow::setRadius(double radius)
{
    m_radius = radius;
    refresh();
}

// Strength, size and scale grow together with s. Halfway, at s = 0.5, the opacity is 0.14 + 0.11 =
// 0.25, the shadow's last two values are 18 and 0.75, and the scale is 1.0075. The empty offset
// keeps the glow centred around the child.
void PulseGlow::refresh()
{
    const double s = pulse();
    m_effect->setShadow({AppAccent::withOpacity(m_color, 0.14 + 0.22 * s), QPointF(), 10 + 16 * s, 1.5 * s},
                        m_radius);
    m_effect->setScale(1 + 0.015 * s);
}

void PulseGlow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_clock->isRunning())
        m_clock->repeat(true);
}

// ---- EmojiPickerTile

EmojiPickerTile::Look EmojiPickerTile::Look::lerp(const Look &other, double t) const
{
    // The easeOutBack curve runs past 1 before it settles, so t can overshoot: from 1.5 to 1.2 at
    // t = 1.1 the width is 1.17. The clamp keeps the border width from dropping below zero. The
    // free lerp needs its "::" because this member hides it.
    return {mix(fillFrom, other.fillFrom, t), mix(fillTo, other.fillTo, t), mix(border, other.border, t),
            std::max(0.0, ::lerp(borderWidth, other.borderWidth, t)), shadow.lerp(other.shadow, t)};
}

EmojiPickerTile::EmojiPickerTile(const QString &emoji, QWidget *parent) : QWidget(parent), m_emoji(emoji)
{
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(emoji);
    m_effect = transformOf(this);
    m_from = m_to = targetLook();
    // Starts at its end value 1 and at rest, so currentLook() returns the target look until the
    // first change.
    m_look = new AnimatedValue(1, kLookMs, Curves::easeOutBack(), this, [this] { refresh(); });
    m_press = new AnimationClock(kPressMs, this, [this] { refresh(); });
    m_taps = new TapTracker(this);
    m_taps->onDown = [this] { m_press->forward(); };
    m_taps->onUp = [this] { m_press->reverse(); };
    m_taps->onTap = [this] {
        if (onTap)
            onTap();
    };
    refresh();
}

// Selection is tested before hover, so a selected tile keeps its look under the pointer. Only the
// selected look has two different fill colours; the others repeat one colour, which makes the
// gradient in paintEvent() a flat fill.
EmojiPickerTile::Look EmojiPickerTile::targetLook() const
{
    const QColor violet = AppAccent::violet;
    if (m_selected)
        return {violet,
                AppAccent::violetLight,
                violet,
                1.5,
                {AppAccent::withOpacity(violet, 0.4), QPointF(0, 4), 14, 0}};
    if (m_hovered) {
        const QColor tint = AppAccent::withOpacity(violet, 0.16);
        return {tint,
                tint,
                AppAccent::withOpacity(violet, 0.5),
                1.2,
                {AppAccent::withOpacity(violet, 0.22), QPointF(0, 3), 10, 0}};
    }
    const QColor soft = appColors(this).accentSoft;
    return {soft, soft, transparent(), 1.5, {}};
}

EmojiPickerTile::Look EmojiPickerTile::currentLook() const
{
    // At rest the look follows the theme at once.
    if (!m_look->isRunning())
        return targetLook();
    return m_from.lerp(m_to, m_look->value());
}

void EmojiPickerTile::changeLook()
{
    m_from = currentLook();
    m_to = targetLook();
    m_look->jumpTo(0);
    m_look->animateTo(1);
    refresh();
}

void EmojiPickerTile::setSelected(bool selected)
{
    // Setting the same state again must not restart the animation.
    if (selected == m_selected)
        return;
    m_selected = selected;
    changeLook();
}

double EmojiPickerTile::currentScale() const
{
    return m_effect->scale();
}

// Widget y grows downwards, so the upward shift is stored as a negative translation; the sign is
// turned to report a lift as a positive number.
double EmojiPickerTile::currentLift() const
{
    return -m_effect->translation().y();
}

void EmojiPickerTile::refresh()
{
    // A selected tile neither rises nor grows under the pointer, though it still shrinks when
    // pressed.
    const bool lifted = m_hovered && !m_selected;
    m_effect->setTranslation(QPointF(0, lifted ? -kHoverLift : 0));
    m_effect->setScale((lifted ? kHoverScale : 1) * (1 - kPressShrink * m_press->value()));
    m_effect->setShadow(currentLook().shadow, kRadius);
    update();
}

void EmojiPickerTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = currentLook();
    // A stroke is centred on its outline, so the box is inset by half the border width to keep the
    // whole stroke inside the widget: a width of 1.5 takes 0.75 off each side.
    const QRectF box = QRectF(rect()).adjusted(look.borderWidth / 2, look.borderWidth / 2,
                                               -look.borderWidth / 2, -look.borderWidth / 2);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, look.fillFrom);
    fill.setColorAt(1, look.fillTo);
    painter.setBrush(fill);
    painter.setPen(look.border.alpha() > 0 ? QPen(look.border, look.borderWidth) : QPen(Qt::NoPen));
    painter.drawRoundedRect(box, kRadius, kRadius);
    painter.setFont(AppFonts::poppins(kEmojiSize));
    painter.setPen(appColors(this).textPrimary);
    painter.drawText(rect(), Qt::AlignCenter, m_emoji);
}

void EmojiPickerTile::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    changeLook();
}

void EmojiPickerTile::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    changeLook();
}

// ---- SwitchFace

SwitchFace::SwitchFace(QWidget *parent) : QWidget(parent)
{
    // Lets clicks through to the widget underneath; in PremiumSwitch that is the switch, whose tap
    // tracker handles them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_position = new AnimatedValue(0, kSlideMs, Curves::easeInOut(), this, [this] { update(); });
    // The colours are a function and not stored values: paintEvent() calls it each time, so the
    // divider colour follows the theme of the widget passed in.
    m_colors = [](const QWidget *context) {
        const AppColorScheme &colors = appColors(context);
        return Colors{AppAccent::violet, AppAccent::withOpacity(AppAccent::violet, 0.5), AppAccent::white,
                      colors.divider};
    };
}

// The function must not be empty, since paintEvent() calls it without a test.
void SwitchFace::setColors(std::function<Colors(const QWidget *)> colors)
{
    m_colors = std::move(colors);
    update();
}

void SwitchFace::showValue(bool on)
{
    if (on == m_on)
        return;
    // m_on changes at once while the thumb slides after it, so a call in mid-slide with the same
    // value leaves the slide alone, and one with the opposite value turns it round.
    m_on = on;
    m_position->animateTo(on ? 1 : 0);
}

// The scale enters sizeHint(), so the layout has to be told as well as the face repainted.
void SwitchFace::setFaceScale(double scale)
{
    m_faceScale = scale;
    updateGeometry();
    update();
}

QSize SwitchFace::sizeHint() const
{
    return QSize(qRound(kSize.width() * m_faceScale), qRound(kSize.height() * m_faceScale));
}

void SwitchFace::paintEvent(QPaintEvent *)
{
    constexpr double kTrackWidth = 36;
    constexpr double kTrackHeight = 14;
    constexpr double kThumb = 20;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    // With the origin in the centre, the face is drawn in unscaled units. At the size of
    // sizeHint() the quotient leaves just m_faceScale; a widget given twice that width draws the
    // face twice as wide.
    painter.scale(m_faceScale * width() / sizeHint().width(), m_faceScale * height() / sizeHint().height());
    const double t = m_position->value();
    const Colors colors = m_colors(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(colors.inactiveTrack, colors.activeTrack, t));
    const QRectF track(-kTrackWidth / 2, -kTrackHeight / 2, kTrackWidth, kTrackHeight);
    painter.drawRoundedRect(track, kTrackHeight / 2, kTrackHeight / 2);
    // The thumb's centre travels from -18 + 10 - 3 = -11 to 18 - 10 + 3 = 11 and passes 0 at t =
    // 0.5. The thumb, 20 wide, thus reaches 3 units past the track at either end.
    const double x = lerp(track.left() + kThumb / 2 - 3, track.right() - kThumb / 2 + 3, t);
    const QRectF thumb(x - kThumb / 2, -kThumb / 2, kThumb, kThumb);
    // Painted before the thumb so that the shadow lies under it and over the track.
    paintBoxShadow(painter, thumb, kThumb / 2,
                   {AppAccent::withOpacity(AppAccent::black, 0.25), QPointF(0, 1), 3, 0});
    painter.setBrush(mix(colors.inactiveThumb, colors.activeThumb, t));
    painter.drawEllipse(thumb);
}

// ---- PremiumSwitch

PremiumSwitch::PremiumSwitch(QWidget *parent) : QWidget(parent), m_activeColor(AppAccent::violet)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(SwitchFace::kSize);
    m_face = new SwitchFace(this);
    holdChild(this, m_face);
    // Reads m_activeColor at paint time, which is why setActiveColor() only has to repaint the
    // face.
    m_face->setColors([this](const QWidget *context) {
        return SwitchFace::Colors{m_activeColor, AppAccent::withOpacity(m_activeColor, 0.5), AppAccent::white,
                                  appColors(context).divider};
    });
    m_effect = transformOf(this);
    m_bump = new AnimationClock(kBumpMs, this, [this] { refresh(); });
    m_taps = new TapTracker(this);
    // A tap leaves m_value alone: it plays the bump and reports the opposite value. If the owner
    // does not answer with setValue(), the switch stays where it was, and the next tap reports the
    // same value again.
    m_taps->onTap = [this] {
        m_bump->restart();
        if (onChanged)
            onChanged(!m_value);
    };
    accessible::setSwitchState(this, m_value);
}

// Does not call onChanged, so an owner can call it from inside that callback without a loop. The
// accessible state is written even when the value is unchanged.
void PremiumSwitch::setValue(bool value)
{
    m_value = value;
    m_face->showValue(value);
    setAccessibleDescription(value ? QStringLiteral("on") : QStringLiteral("off"));
    accessible::setSwitchState(this, value);
}

void PremiumSwitch::setActiveColor(const QColor &color)
{
    m_activeColor = color;
    m_face->update();
}

void PremiumSwitch::setFaceScale(double scale)
{
    m_face->setFaceScale(scale);
    // The constructor fixed the size for the unscaled face, so the new size has to be fixed here,
    // after the face has taken the scale.
    setFixedSize(m_face->sizeHint());
}

bool PremiumSwitch::shownValue() const
{
    return m_face->shownValue();
}

double PremiumSwitch::currentScale() const
{
    return m_effect->scale();
}

double PremiumSwitch::bumpClock() const
{
    return m_bump->value();
}

// An elastic curve starts at 0 and ends at 1, so subtracting b leaves 0 at both ends and the scale
// begins and finishes at exactly 1. In between only the overshoot counts: a curve value of 1.2 at
// b = 0.3 gives 1 + 0.9 * kBumpStrength.
void PremiumSwitch::refresh()
{
    const double b = m_bump->value();
    m_effect->setScale(1 + kBumpStrength * (Curves::elasticOut().valueForProgress(b) - b));
}

void PremiumSwitch::keyPressEvent(QKeyEvent *event)
{
    // The switch's own toggle: reports without the bump.
    if (event->key() == Qt::Key_Space) {
        if (onChanged)
            onChanged(!m_value);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- PriceModeCard

PriceModeCard::Look PriceModeCard::Look::lerp(const Look &other, double t) const
{
    return {mix(fill, other.fill, t), mix(border, other.border, t), shadow.lerp(other.shadow, t),
            mix(content, other.content, t), ::lerp(lift, other.lift, t)};
}

PriceModeCard::PriceModeCard(AppIcon icon, const QString &label, const QColor &color, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    m_effect = transformOf(this);
    m_from = m_to = targetLook();
    m_look = new AnimatedValue(1, kLookMs, Curves::easeOut(), this, [this] { refresh(); });
    // The icon's size has its own elastic animation apart from the look, and it only needs a
    // repaint because the effect does not depend on it.
    m_iconScale = new AnimatedValue(1, kIconMs, Curves::elasticOut(), this, [this] { update(); });
    m_taps = new TapTracker(this);
    m_taps->onTap = [this] {
        if (onTap)
            onTap();
    };
    refresh();
}

// Selection wins over hover, so a selected card lies flat under the pointer; only the hovered look
// has a lift. The content colour serves both icon and label and turns white on the filled card.
PriceModeCard::Look PriceModeCard::targetLook() const
{
    const AppColorScheme &colors = appColors(this);
    if (m_selected)
        return {m_color,
                m_color,
                {AppAccent::withOpacity(m_color, 0.35), QPointF(0, 4), 12, 0},
                AppAccent::white,
                0};
    if (m_hovered)
        return {AppAccent::withOpacity(m_color, 0.14),
                AppAccent::withOpacity(m_color, 0.5),
                {AppAccent::withOpacity(m_color, 0.18), QPointF(0, 3), 8, 0},
                colors.textSecondary,
                kHoverLift};
    return {colors.accentSoft, transparent(), {}, colors.textSecondary, 0};
}

PriceModeCard::Look PriceModeCard::currentLook() const
{
    // At rest the look is worked out anew from the flags and the theme, so a repaint after a theme
    // change shows the new colours; m_from and m_to matter only while the animation runs.
    if (!m_look->isRunning())
        return targetLook();
    return m_from.lerp(m_to, m_look->value());
}

void PriceModeCard::changeLook()
{
    m_from = currentLook();
    m_to = targetLook();
    m_look->jumpTo(0);
    m_look->animateTo(1);
    refresh();
}

void PriceModeCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The icon grows with selection alone; hovering does not touch it.
    m_iconScale->animateTo(selected ? kSelectedIconScale : 1);
    changeLook();
}

// The label is painted by hand, so assistive tools know it only through the accessible name; both
// have to change together.
void PriceModeCard::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    update();
}

double PriceModeCard::currentLift() const
{
    return -m_effect->translation().y();
}

double PriceModeCard::iconScale() const
{
    return m_iconScale->value();
}

void PriceModeCard::refresh()
{
    const Look look = currentLook();
    m_effect->setTranslation(QPointF(0, -look.lift));
    m_effect->setShadow(look.shadow, kRadius);
    update();
}

void PriceModeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = currentLook();
    painter.setBrush(look.fill);
    painter.setPen(look.border.alpha() > 0 ? QPen(look.border, 1) : QPen(Qt::NoPen));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    const QFont font = AppFonts::poppins(kLabelSize, 600);
    const int textHeight = QFontMetrics(font).height();
    constexpr int kGap = 6;
    // Centres icon, gap and label as one block: with a height of 72, an icon of 22 and text 20
    // high, top is (72 - 22 - 6 - 20) / 2 = 12.
    const double top = (height() - kIconSize - kGap - textHeight) / 2.0;
    painter.save();
    const QPointF centre(width() / 2.0, top + kIconSize / 2.0);
    // Moving the origin to the icon's centre before scaling makes the icon grow around its own
    // middle. The save and restore keep the label out of this transform.
    painter.translate(centre);
    painter.scale(m_iconScale->value(), m_iconScale->value());
    paintIcon(painter, m_icon, QRectF(-kIconSize / 2.0, -kIconSize / 2.0, kIconSize, kIconSize), look.content,
              true);
    painter.restore();
    painter.setFont(font);
    painter.setPen(look.content);
    painter.drawText(QRectF(0, top + kIconSize + kGap, width(), textHeight), Qt::AlignCenter, m_label);
}

void PriceModeCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    changeLook();
}

void PriceModeCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    changeLook();
}

// ---- FocusGlow

FocusGlow::FocusGlow(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    holdChild(this, child);
    m_effect = transformOf(this);
    m_glow = new AnimatedValue(0, kGlowMs, Curves::easeOut(), this, [this] { refresh(); });
    // Listens to the whole application, because the focus may land on a widget deep inside the
    // child, which this frame would get no focus event for. With this frame as the context, the
    // connection ends when it is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // "now" is null when no widget has the focus, which counts as outside and fades the glow.
        // Moving between two fields inside the child leaves "inside" unchanged, so the glow does
        // not flicker.
        const bool inside = now && (now == m_child || m_child->isAncestorOf(now));
        if (inside == m_focused)
            return;
        m_focused = inside;
        m_glow->animateTo(inside ? 1 : 0);
    });
}

double FocusGlow::glow() const
{
    return m_glow->value();
}

const BoxShadow &FocusGlow::currentShadow() const
{
    return m_effect->shadow();
}

void FocusGlow::refresh()
{
    const BoxShadow full{AppAccent::withOpacity(AppAccent::violet, 0.25), QPointF(0, 4), 16, 0};
    // The same violet, offset and size with opacity 0, so only the strength of the glow changes
    // during the fade.
    const BoxShadow none{AppAccent::withOpacity(AppAccent::violet, 0), QPointF(0, 4), 16, 0};
    m_effect->setShadow(none.lerp(full, m_glow->value()), kRadius);
}

// ---- HoverScaleTap

HoverScaleTap::HoverScaleTap(QWidget *child, double hoverScale, QWidget *parent)
    : QWidget(parent), m_hoverScale(hoverScale)
{
    holdChild(this, child);
    // The child takes the taps, if any: the pointer shows a hand over it, not over this frame.
    if (accessible::isPressable(child) && !child->testAttribute(Qt::WA_SetCursor))
        child->setCursor(Qt::PointingHandCursor);
    m_effect = transformOf(this);
    // The frame handles no taps; it only scales itself, and the child inside it, towards
    // m_hoverScale and back to 1.
    m_scale = new AnimatedValue(1, kScaleMs, Curves::easeOut(), this,
                                [this] { m_effect->setScale(m_scale->value()); });
}

double HoverScaleTap::currentScale() const
{
    return m_effect->scale();
}

// Moving from this frame onto its child does not count as leaving in Qt, so the scale holds while
// the pointer is over the child.
void HoverScaleTap::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    m_scale->animateTo(m_hoverScale);
}

void HoverScaleTap::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    m_scale->animateTo(1);
}
