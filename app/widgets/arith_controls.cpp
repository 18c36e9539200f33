/*
 * Hand-painted controls that turn mouse, keyboard and screen reader input into callbacks. The two
 * value controls, the toggle and the slider, never change their own value on input: they report
 * the wanted one, and the owner answers with setValue, which moves the animation. While a drag
 * runs, the optional m_drag overrides the animated position. A release must clear it first, then
 * jump the animation to the drop point and send it back towards the old value, and report last, so
 * that a setValue made inside the callback takes effect. The hover controls remember the mouse
 * even while disabled, so enabling them under a resting pointer lights them up at once.
 */
#include "widgets/arith_controls.h"

#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/accessible_controls.h"
#include "widgets/transform_effect.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QEasingCurve easeOutCubic()
{
    return QEasingCurve(QEasingCurve::OutCubic);
}

const QColor kBadgeFrom = AppAccent::amber;
const QColor kBadgeTo = AppAccent::red;

} // namespace

// ---- PremiumBadge

const QString PremiumBadge::kText = QStringLiteral("PREMIUM");

PremiumBadge::PremiumBadge(QWidget *parent) : QWidget(parent)
{
    // The badge is decoration: clicks on it go to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(kText);
}

QSize PremiumBadge::sizeHint() const
{
    // The same font as in paintEvent; if the two differ, the word no longer fits the measured
    // width.
    const QFontMetricsF metrics(AppFonts::poppins(kTextSize, 700));
    const double text = metrics.horizontalAdvance(kText);
    // Rounded up so a fraction of a pixel never cuts the last letter: a word 52.3 wide gives 16 +
    // 12 + 4 + 52.3 = 84.3, so 85.
    return QSize(int(std::ceil(kPaddingX * 2 + kIconSize + kGap + text)), kHeight);
}

void PremiumBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QLinearGradient fill(box.topLeft(), box.topRight());
    fill.setColorAt(0, kBadgeFrom);
    fill.setColorAt(1, kBadgeTo);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // The icon is centred vertically, (22 − 12) / 2 = 5 from the top, and the word starts at 8 +
    // 12 + 4 = 24.
    const QRectF icon(kPaddingX, (box.height() - kIconSize) / 2, kIconSize, kIconSize);
    paintIcon(painter, AppIcon::Sparkles, icon, AppAccent::white, true);
    painter.setPen(AppAccent::white);
    painter.setFont(AppFonts::poppins(kTextSize, 700));
    painter.drawText(QRectF(icon.right() + kGap, 0, box.width() - icon.right() - kGap, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, kText);
}

// ---- HoverScale

HoverScale::HoverScale(QWidget *child, QWidget *parent) : QAbstractButton(parent), m_child(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // Presses pass through the child and its own children to this button, which would otherwise
    // get no clicks over them.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Copied once, so a later change to the child's policy does not reach the wrapper.
    setSizePolicy(child->sizePolicy());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_effect = transformOf(this);
    // Each step of the animation is handed to the transform effect. The callback reads m_scale, so
    // it relies on this assignment being done before it runs.
    m_scale = new AnimatedValue(1, kScaleMs, easeOutCubic(), this,
                                [this] { m_effect->setScale(m_scale->value()); });
    // The space key clicks too, not just the mouse. onTap is looked up at the click, so the owner
    // may set or replace it at any time after construction.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap)
            onTap();
    });
}

// Nothing more is needed here: setEnabled leads to changeEvent, which fixes the cursor and the
// scale. A direct setEnabled call therefore works the same way.
void HoverScale::setTapEnabled(bool enabled)
{
    setEnabled(enabled);
}

double HoverScale::currentScale() const
{
    return m_effect->scale();
}

// This and the next three methods pass layout questions to the child, so the wrapper asks for the
// child's own space. The hover growth is not part of these sizes.
QSize HoverScale::sizeHint() const
{
    return m_child->sizeHint();
}

QSize HoverScale::minimumSizeHint() const
{
    return m_child->minimumSizeHint();
}

bool HoverScale::hasHeightForWidth() const
{
    return m_child->hasHeightForWidth();
}

int HoverScale::heightForWidth(int width) const
{
    return m_child->heightForWidth(width);
}

void HoverScale::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // Recorded even while disabled, because changeEvent needs it when the control is enabled under
    // the mouse.
    m_hovered = true;
    if (isEnabled())
        m_scale->animateTo(kHoverScale);
}

void HoverScale::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    m_scale->animateTo(1);
}

// Many kinds of change arrive here, and only the enabled state matters. Disabling under the mouse
// shrinks back to 1; enabling under it grows to 1.025 without a new enter event.
void HoverScale::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_scale->animateTo(isEnabled() && m_hovered ? kHoverScale : 1);
}

// ---- HoverIconButton

HoverIconButton::HoverIconButton(AppIcon icon, std::function<void()> onPressed, bool compact, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_compact(compact)
{
    const int size = compact ? kCompactSize : kSize;
    setFixedSize(size, size);
    setFocusPolicy(Qt::TabFocus);
    // Runs from 0 (no tint) to 1 (full tint); circleColor turns it into an opacity.
    m_tint = new AnimatedValue(0, kTintMs, easeOutCubic(), this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy runs: the action may hand the button its next one.
        if (const std::function<void()> action = m_onPressed)
            action();
    });
    // Goes through the setter so that enabled state, cursor and tint agree with the action. It
    // must come after m_tint is created, since the setter animates it.
    setOnPressed(std::move(onPressed));
}

// An empty function disables the button, and a later non-empty one enables it again. The tint
// follows the remembered hover state, so swapping the action under the mouse needs no new enter
// event.
void HoverIconButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    const bool enabled = bool(m_onPressed);
    setEnabled(enabled);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_tint->animateTo(enabled && m_hovered ? 1 : 0);
    // The icon's colour depends on the enabled state and not on the tint, so a repaint is needed
    // even when the tint stays where it is.
    update();
}

QSize HoverIconButton::sizeHint() const
{
    const int size = m_compact ? kCompactSize : kSize;
    return QSize(size, size);
}

// Halfway through the fade the opacity is 0.12 × 0.5 = 0.06. A disabled button drops its circle at
// once, even if m_tint is still fading out.
QColor HoverIconButton::circleColor() const
{
    if (!isEnabled())
        return QColor(0, 0, 0, 0);
    return AppAccent::withOpacity(AppAccent::violet, kTintOpacity * m_tint->value());
}

// Switches at once with the hover flag, unlike the circle, which fades.
QColor HoverIconButton::iconColor() const
{
    const AppColorScheme &colors = appColors(this);
    if (!isEnabled())
        return colors.textHint;
    return m_hovered ? AppAccent::violet : colors.textSecondary;
}

void HoverIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circleColor());
    painter.drawEllipse(QRectF(rect()));
    const double iconSize = m_compact ? kCompactIconSize : kIconSize;
    // Centres the icon: (40 − 22) / 2 = 9 pixels on each side, or (34 − 18) / 2 = 8 when compact.
    const QRectF box((width() - iconSize) / 2, (height() - iconSize) / 2, iconSize, iconSize);
    paintIcon(painter, m_icon, box, iconColor(), true);
}

void HoverIconButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    if (isEnabled())
        m_tint->animateTo(1);
    update();
}

void HoverIconButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    m_tint->animateTo(0);
    update();
}

// ---- SwipeToggle

SwipeToggle::SwipeToggle(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(kSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // QAbstractButton must not keep a checked state of its own beside m_value, which changes only
    // when the owner calls setValue.
    setCheckable(false);
    // Animates the track's colour only; the knob takes its place from extent().
    m_color = new AnimatedValue(0, kColorMs, Curves::easeOut(), this, [this] { update(); });
    // The keyboard's and a screen reader's press: what a tap does.
    connect(this, &QAbstractButton::clicked, this, &SwipeToggle::toggle);
    setAccessibleDescription(QStringLiteral("off"));
    accessible::setSwitchState(this, false);
}

// Takes the owner's value without calling onChanged, so it can be called from inside that callback
// without a loop. During a drag the colour is left alone, and the release then sends it to the
// value stored here. The spoken description and the switch state must change together with
// m_value.
void SwipeToggle::setValue(bool value)
{
    m_value = value;
    if (!m_drag)
        m_color->animateTo(value ? 1 : 0);
    setAccessibleDescription(value ? QStringLiteral("on") : QStringLiteral("off"));
    accessible::setSwitchState(this, value);
    update();
}

// Without a drag this is exactly 0 or 1, so the knob jumps to its new side while the colour fades.
double SwipeToggle::extent() const
{
    if (m_drag)
        return *m_drag;
    return m_value ? 1 : 0;
}

// Follows the drag directly, so the colour matches the knob under the pointer; otherwise it
// follows the animation.
QColor SwipeToggle::trackColor() const
{
    const double t = m_drag ? *m_drag : m_color->value();
    return mixColors(appColors(this).divider, AppAccent::violet, t);
}

// Asks for the opposite value but does not store it: if the owner does not answer with setValue,
// the switch stays as it was.
void SwipeToggle::toggle()
{
    if (onChanged)
        onChanged(!m_value);
}

void SwipeToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, kSize.width(), kSize.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor());
    painter.drawRoundedRect(track, kSize.height() / 2.0, kSize.height() / 2.0);
    // The knob's free travel is 64 − 6 − 28 = 30 pixels, so its left edge runs from 3 to 33. It
    // equals kDragPixels, which keeps the knob level with the pointer in a drag; change the sizes
    // and that constant together.
    const double free = kSize.width() - 2.0 * kPadding - kKnob;
    const QRectF knob(kPadding + extent() * free, kPadding, kKnob, kKnob);
    paintBoxShadow(painter, knob, kKnob / 2.0,
                   {AppAccent::withOpacity(AppAccent::black, 0.26), QPointF(0, 1), 3, 0});
    painter.setBrush(AppAccent::white);
    painter.drawEllipse(knob);
}

// A left press is kept from the base class, so the mouse causes no clicked signal. The release
// handler calls toggle itself, and with both paths a tap would be reported twice.
void SwipeToggle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractButton::mousePressEvent(event);
    m_pressAt = event->position();
    event->accept();
}

void SwipeToggle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt)
        return;
    const double dx = event->position().x() - m_pressAt->x();
    // The threshold applies only until the drag starts; after that, moving back near the press
    // point is still a drag.
    if (!m_drag && std::abs(dx) < kDragStart)
        return;
    // The drag starts from the shown value; every pixel since the press counts.
    const double start = m_value ? 1 : 0;
    // From off, 12 pixels right give 0 + 12 / 30 = 0.4; from on, 12 pixels left give 0.6. Movement
    // past either end is held at 0 or 1.
    m_drag = std::clamp(start + dx / kDragPixels, 0.0, 1.0);
    update();
}

void SwipeToggle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return QAbstractButton::mouseReleaseEvent(event);
    m_pressAt.reset();
    // Without a drag this is a tap, and it counts only if the button is released inside the
    // switch.
    if (!m_drag) {
        if (rect().contains(event->position().toPoint()))
            toggle();
        return;
    }
    const double at = *m_drag;
    // A drop at exactly 0.5 counts as off.
    const bool next = at > 0.5;
    // Cleared before the callback, because setValue does not animate the colour while a drag is
    // set.
    m_drag.reset();
    // The colour continues from the drop point instead of from where it was before the drag. It
    // heads for the old value until the owner's setValue redirects it.
    m_color->jumpTo(at);
    m_color->animateTo(m_value ? 1 : 0);
    update();
    // A drag that ends on the side it started from reports nothing.
    if (next != m_value && onChanged)
        onChanged(next);
}

// ---- DifficultySlider

namespace {

// One level's cell: takes no mouse itself (the slider handles taps and drags), but a keyboard or
// screen reader press chooses its level.
class LevelCell : public QAbstractButton {
public:
    explicit LevelCell(QWidget *parent) : QAbstractButton(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    // Paints nothing, since the slider draws the labels itself; the cell only carries focus, name
    // and press.
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

// The values that setValue takes and onChanged reports. The order matters: an index here is also
// the index of the label, the cell and the thumb's stop.
const QStringList &DifficultySlider::levels()
{
    static const QStringList list{QStringLiteral("easy"), QStringLiteral("medium"), QStringLiteral("hard")};
    return list;
}

// The words shown and read aloud, matched to levels() by index, so both lists need the same length
// and order.
const QStringList &DifficultySlider::labels()
{
    static const QStringList list{QStringLiteral("Oson"), QStringLiteral("O'rtacha"),
                                  QStringLiteral("Qiyin")};
    return list;
}

DifficultySlider::DifficultySlider(QWidget *parent) : QWidget(parent)
{
    // Its levels are Uzbek only, and so is its name; a screen may give its own.
    setAccessibleName(QStringLiteral("Qiyinlik darajasi"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The thumb starts at rest on the default "medium", 1 / 2.0 = 0.5, so nothing slides when the
    // slider first appears.
    m_thumb = new AnimatedValue(restingExtent(), kThumbMs, Curves::easeOut(), this, [this] { update(); });
    for (int i = 0; i < 3; ++i) {
        auto *cell = new LevelCell(this);
        cell->setAccessibleName(labels()[i]);
        connect(cell, &QAbstractButton::clicked, this, [this, i] { report(levels()[i]); });
        m_cells[i] = cell;
    }
    // A reader's step or value chooses a level as a tap on its label does.
    accessible::markSlider(
        this, {.minimum = 0,
               .maximum = 2,
               .value = [this] { return double(std::max<qsizetype>(0, levels().indexOf(m_value))); },
               .step = [] { return 1.0; },
               .choose = [this](double at) { report(levels()[int(std::lround(at))]); },
               .valueText =
                   [this] {
                       // An unknown value gives an empty text here, while the number above falls
                       // back to 0.
                       const qsizetype at = levels().indexOf(m_value);
                       return at < 0 ? QString() : labels()[at];
                   }});
}

// Does not call onChanged. A running drag keeps the thumb, and its release sends the thumb to the
// value stored here. An unknown value leaves no cell described as selected.
void DifficultySlider::setValue(const QString &value)
{
    m_value = value;
    if (!m_drag)
        m_thumb->animateTo(restingExtent());
    for (int i = 0; i < 3; ++i)
        m_cells[i]->setAccessibleDescription(levels()[i] == value ? QStringLiteral("selected") : QString());
    update();
}

// Indexes 0, 1 and 2 give 0, 0.5 and 1. An unknown value has index −1, hence −0.5.
double DifficultySlider::restingExtent() const
{
    return levels().indexOf(m_value) / 2.0;
}

// Ignores the animation and so names the target at once; thumbRect gives the place on the way
// there.
double DifficultySlider::extent() const
{
    return m_drag ? *m_drag : restingExtent();
}

// A 300-pixel slider has 292 inside the padding, so a cell is about 97.3 wide and the middle one
// starts at about 101.3.
QRectF DifficultySlider::cellRect(int index) const
{
    const double cell = innerWidth() / 3;
    return QRectF(kPadding + index * cell, kPadding, cell, height() - 2.0 * kPadding);
}

// The thumb is one cell wide and travels the other two, so at 0, 0.5 and 1 it covers cells 0, 1
// and 2 exactly.
QRectF DifficultySlider::thumbRect() const
{
    const double w = innerWidth();
    const double at = m_drag ? *m_drag : m_thumb->value();
    return QRectF(kPadding + at * (w - w / 3), kPadding, w / 3, height() - 2.0 * kPadding);
}

void DifficultySlider::report(const QString &level)
{
    if (onChanged)
        onChanged(level);
}

// The cells are not in a layout, so they are placed here to keep their focus and screen reader
// areas over the drawn labels.
void DifficultySlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (int i = 0; i < 3; ++i)
        m_cells[i]->setGeometry(cellRect(i).toRect());
}

void DifficultySlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    // The half-pixel inset puts the one-pixel border on whole pixels, which keeps it sharp and
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);

    // The thumb of a value outside the levels sits beyond the frame and is cut off there.
    QPainterPath clip;
    clip.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.setClipPath(clip);
    const QRectF thumb = thumbRect();
    paintBoxShadow(painter, thumb, kThumbRadius,
                   {AppAccent::withOpacity(AppAccent::violet, 0.35), QPointF(0, 3), 10, 0});
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::violet);
    painter.drawRoundedRect(thumb, kThumbRadius, kThumbRadius);

    painter.setFont(AppFonts::poppins(kLabelSize, 700));
    // Taken from m_value and not from the thumb: during a drag the old level's label stays white
    // until the owner sets a new value.
    const int current = levels().indexOf(m_value);
    for (int i = 0; i < 3; ++i) {
        painter.setPen(i == current ? AppAccent::white : colors.textSecondary);
        painter.drawText(cellRect(i), Qt::AlignCenter, labels()[i]);
    }
}

// Presses over the cells arrive here too, since the cells let the mouse through. Nothing is chosen
// until the release.
void DifficultySlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressAt = event->position();
    event->accept();
}

void DifficultySlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt)
        return;
    const double dx = event->position().x() - m_pressAt->x();
    if (!m_drag && std::abs(dx) < kDragStart)
        return;
    const double w = innerWidth();
    double at = restingExtent();
    // The thumb travels w − w/3 while the pointer travels w: it follows at two thirds of its speed.
    if (w > 0)
        at += dx / w;
    // At 300 pixels wide, moving 73 right from "medium" gives 0.5 + 73 / 292 = 0.75. An unknown
    // value starts from −0.5, so the thumb stays at 0 until the pointer has moved 146 pixels.
    m_drag = std::clamp(at, 0.0, 1.0);
    update();
}

void DifficultySlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return QWidget::mouseReleaseEvent(event);
    const QPointF pressedAt = *m_pressAt;
    m_pressAt.reset();
    if (!m_drag) {
        for (int i = 0; i < 3; ++i) {
            // A tap needs its press and release in the same cell, so one in the padding does
            // nothing. Unlike a drag, a tap on the current level is reported as well.
            if (cellRect(i).contains(pressedAt) && cellRect(i).contains(event->position())) {
                report(levels()[i]);
                return;
            }
        }
        return;
    }
    const double at = *m_drag;
    m_drag.reset();
    // Picks the nearest stop: 0.2 gives 0.4, rounded to 0, "easy"; 0.3 gives 0.6, so 1, "medium";
    // 0.75 gives 1.5, which rounds up to 2, "hard".
    const QString level = levels()[std::clamp(int(std::lround(at * 2)), 0, 2)];
    // The thumb glides from the drop point to the old level, unless the report below brings a
    // setValue that sends it to the new one.
    m_thumb->jumpTo(at);
    m_thumb->animateTo(restingExtent());
    update();
    if (level != m_value)
        report(level);
}
