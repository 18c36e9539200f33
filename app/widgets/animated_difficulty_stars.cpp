/*
 * Shows a level as a row of stars that pop, wiggle and glow when tapped. A tap goes from the
 * star's TapTracker to its onTap and on to the row's onChanged; the row's own value moves only
 * through setValue, which tells each star whether it is filled. Each star runs its own clocks, and
 * every tick repaints it from look(), which turns the clock values into scale, rotation and glow.
 */
#include "widgets/animated_difficulty_stars.h"

#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/tap_tracker.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <numbers>

namespace {

constexpr double kOutlineHovered = 0.6;
constexpr double kOutlineResting = 0.35;
constexpr double kGlowOpacity = 0.55;

} // namespace

// Scale over the tap clock, 0 to 1: up from 1 to 1.55 at 0.28, down to 0.88 at 0.58, then a
// springy return to 1. The pieces meet at the same values, so the size doesn't jump. The min
// guards against rounding past 1 in the last division.
double AnimatedDifficultyStars::bounce(double t)
{
    if (t <= 0.28)
        return lerp(1, 1.55, Curves::easeOut().valueForProgress(t / 0.28));
    if (t <= 0.58)
        return lerp(1.55, 0.88, Curves::easeInOut().valueForProgress((t - 0.28) / 0.30));
    return lerp(0.88, 1, Curves::elasticOut().valueForProgress(std::min(1.0, (t - 0.58) / 0.42)));
}

// Rotation in radians, through five stops over the first 0.7 of the clock. An eased u of 0.6 gives
// 2.4, so quarter 2 and 0.4 of the way from 0.16 to -0.08, which is 0.064. Capping quarter at 3
// keeps quarter + 1 inside the array when u reaches 1.
double AnimatedDifficultyStars::wiggle(double t)
{
    if (t >= 0.7)
        return 0;
    const double u = Curves::easeOut().valueForProgress(t / 0.7);
    static constexpr double stops[] = {0, -0.18, 0.16, -0.08, 0};
    const int quarter = std::min(3, static_cast<int>(u * 4));
    return lerp(stops[quarter], stops[quarter + 1], u * 4 - quarter);
}

double AnimatedDifficultyStars::glow(double t)
{
    if (t >= 0.55)
        return 0;
    return 1 - Curves::easeOut().valueForProgress(t / 0.55);
}

// One star in a box with room for its pop and glow; it keeps its own hover flag and clocks.
class AnimatedDifficultyStars::Star : public QWidget {
public:
    Star(int size, QWidget *parent) : QWidget(parent), m_size(size)
    {
        const int box = qRound(size * kBoxFactor);
        setFixedSize(box, box);
        setCursor(Qt::PointingHandCursor);
        m_tap = new AnimationClock(kTapMs, this, [this] { update(); });
        m_swap = new AnimationClock(kSwapMs, this, [this] { update(); });
        // Starts the icon swap as finished, so the first paint shows just the current icon.
        m_swap->jumpTo(1);
        m_hover = new AnimatedValue(1, kHoverMs, Curves::easeOut(), this, [this] { update(); });
        auto *taps = new TapTracker(this);
        taps->onTap = [this] {
            if (onTap)
                onTap();
            // Restarted before followHover, which then sees a running tap and lets the hover
            // growth go.
            m_tap->restart();
            followHover();
        };
    }

    std::function<void()> onTap;

    void setFilled(bool filled)
    {
        // Setting the same state again must not replay the swap.
        if (filled == m_filled)
            return;
        m_filled = filled;
        m_swap->restart();
        update();
    }

    StarLook look() const
    {
        StarLook look;
        look.filled = m_filled;
        look.hovered = m_hovered;
        look.tapClock = m_tap->value();
        look.scale = m_hover->value() * bounce(m_tap->value());
        look.rotation = wiggle(m_tap->value());
        // glow(0) is 1, so without this test an untapped star would shine at full strength.
        look.glow = m_tap->value() > 0 ? glow(m_tap->value()) : 0;
        // The halo widens as it fades: for size 20, a glow of 1 gives 22 and a glow of 0.5 gives
        // 31.
        look.glowDiameter = look.glow > 0 ? m_size * (1.1 + 0.9 * (1 - look.glow)) : 0;
        return look;
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QWidget::enterEvent(event);
        m_hovered = true;
        followHover();
    }
    void leaveEvent(QEvent *event) override
    {
        QWidget::leaveEvent(event);
        m_hovered = false;
        followHover();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const StarLook now = look();
        painter.translate(width() / 2.0, height() / 2.0);
        if (now.glow > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::withOpacity(AppAccent::amber, kGlowOpacity * now.glow));
            const double d = now.glowDiameter;
            painter.drawEllipse(QRectF(-d / 2, -d / 2, d, d));
        }
        // Comes after the halo, which has its own diameter and must not take the star's scale too.
        // QPainter wants degrees. The earlier translate makes the star turn and grow about its
        // middle.
        painter.rotate(now.rotation * 180 / std::numbers::pi);
        painter.scale(now.scale, now.scale);
        // The icon swap: the old one scales out while the new one scales in.
        const double swap = m_swap->value();
        // At swap 0.25 the old icon is drawn at 0.75 of its size and the new one at 0.25.
        if (swap < 1)
            paintStar(painter, !m_filled, 1 - swap);
        paintStar(painter, m_filled, swap);
    }

private:
    void followHover()
    {
        // look() multiplies hover scale and bounce, so hover growth applies only while the tap
        // clock is stopped at 0.
        m_hover->animateTo(m_hovered && m_tap->value() == 0 && !m_tap->isRunning() ? kHoverScale : 1);
    }

    void paintStar(QPainter &painter, bool filled, double scale)
    {
        if (scale <= 0)
            return;
        const QColor colour =
            filled ? AppAccent::amber
                   : AppAccent::withOpacity(AppAccent::amber, m_hovered ? kOutlineHovered : kOutlineResting);
        const double s = m_size * scale;
        paintIcon(painter, AppIcon::Star, QRectF(-s / 2, -s / 2, s, s), colour, filled);
    }

    int m_size;
    bool m_filled = false;
    bool m_hovered = false;
    AnimationClock *m_tap = nullptr;
    AnimationClock *m_swap = nullptr;
    AnimatedValue *m_hover = nullptr;
};

AnimatedDifficultyStars::AnimatedDifficultyStars(int size, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    for (int level = 1; level <= kStars; ++level) {
        auto *star = new Star(size, this);
        star->setObjectName(QStringLiteral("star_%1").arg(level));
        star->setAccessibleName(QString::number(level));
        star->onTap = [this, level] {
            if (onChanged)
                onChanged(level);
        };
        m_stars[static_cast<std::size_t>(level - 1)] = star;
        row->addWidget(star);
    }
    row->addStretch();
}

// Out-of-range values are clamped, and onChanged is not called. A value of 2 fills stars 1 and 2;
// 0 empties the row.
void AnimatedDifficultyStars::setValue(int value)
{
    m_value = std::clamp(value, 0, kStars);
    for (int level = 1; level <= kStars; ++level)
        m_stars[static_cast<std::size_t>(level - 1)]->setFilled(m_value >= level);
}

// Levels count from 1 to kStars, one above the array index.
AnimatedDifficultyStars::StarLook AnimatedDifficultyStars::star(int level) const
{
    return m_stars.at(static_cast<std::size_t>(level - 1))->look();
}

QWidget *AnimatedDifficultyStars::starWidget(int level) const
{
    return m_stars.at(static_cast<std::size_t>(level - 1));
}
