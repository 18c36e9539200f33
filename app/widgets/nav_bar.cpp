/*
 * Provides navigation in two shapes, a side column and a floating bottom bar, whose items are
 * checkable buttons that paint themselves. setSelected stores the choice in m_selected, mirrors it
 * in the checked state and starts the tint animation, whose steps repaint the item. A sidebar item
 * also reacts to hover, and wraps and shrinks its label, while a bottom item keeps to one
 * shortened line. The two containers only lay items out, and Sidebar::finish() belongs after the
 * last add().
 */
#include "widgets/nav_bar.h"

#include "theme/animation.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kShadowOpacity = 0.14;
constexpr int kShadowOffset = 8;
constexpr int kShadowBlur = 22;
constexpr double kBorderOpacity = 0.40;
constexpr double kNavBarPressedTint = 0.10;
constexpr double kShrinkStep = 0.5;

// Words of `text` set into lines of at most `width`, broken only between words.
QStringList wordLines(const QString &text, const QFontMetricsF &metrics, double width)
{
    QStringList lines;
    QString line;
    // Skipping empty parts folds runs of spaces into one, and an empty text gives no lines at all.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The width is tested only once the line holds a word, so a word wider than the limit gets
        // a line of its own, still too wide. labelLayout checks for that.
        if (!line.isEmpty() && metrics.horizontalAdvance(joined) > width) {
            lines << line;
            line = word;
        } else {
            line = joined;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

// ---- NavButton

NavButton::NavButton(AppIcon icon, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
{
    // The Tab key reaches the button, but a click on it does not take the focus from the page.
    setFocusPolicy(Qt::TabFocus);
    // Checkable so that a screen reader hears which tab is current; the bar sets the state.
    setCheckable(true);
    setAutoExclusive(false);
}

void NavButton::setLabel(const QString &label)
{
    setText(label);
    setAccessibleName(label);
    // An item's size hint can depend on its text, as SidebarItem's does, so the layout has to ask
    // again.
    updateGeometry();
    update();
}

QFont NavButton::labelFont(bool highlighted)
{
    return AppFonts::poppins(kLabelSize, highlighted ? 600 : 400);
}

// ---- SidebarItem

SidebarItem::SidebarItem(AppIcon icon, QWidget *parent) : NavButton(icon, parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    m_tint = new AnimatedValue(0, kTintMs, QEasingCurve::OutCubic, this, [this] { update(); });
    m_scale = new AnimatedValue(1, kScaleMs, QEasingCurve::OutCubic, this, [this] { update(); });
}

void SidebarItem::setSelected(bool selected)
{
    m_selected = selected;
    setChecked(selected);
    follow();
}

// Finds the largest font at which the label fits, starting from the normal size and going down by
// kShrinkStep pixels a round. A label fits when each line is within the width and there are at
// most kMaxLines lines. When another step would go below kMinLabelSize, the current size is taken
// as it is and the text is shortened. The font is returned with the lines because the painter must
// use the very size they were measured at.
SidebarItem::LabelLayout SidebarItem::labelLayout(bool highlighted) const
{
    const double width = Sidebar::kWidth - 2 * kInsetX;
    QFont font = labelFont(highlighted);
    for (;;) {
        const QFontMetricsF metrics(font);
        const QStringList lines = wordLines(text(), metrics, width);
        const bool fits = std::all_of(lines.begin(), lines.end(), [&](const QString &line) {
            return metrics.horizontalAdvance(line) <= width;
        });
        // Sizes are compared in pixels, at 0.75 points each: 9 points are 12 pixels, and the next
        // try is 11.5 pixels or 8.625 points. The font must be sized in points, since pointSizeF()
        // gives -1 for one sized in pixels.
        const double size = font.pointSizeF() / 0.75;
        if ((fits && lines.size() <= kMaxLines) || size - kShrinkStep < kMinLabelSize) {
            QStringList shown = lines.mid(0, kMaxLines);
            // The surplus lines are joined to the last one shown, so that shortening ends it with
            // an ellipsis and the cut is visible. If the limit were two, lines A, B and C would
            // become A and "B C" before the shortening.
            if (lines.size() > kMaxLines)
                shown.last() = lines.mid(kMaxLines - 1).join(QLatin1Char(' '));
            for (QString &line : shown)
                line = metrics.elidedText(line, Qt::ElideRight, width);
            return {font, shown};
        }
        font.setPointSizeF((size - kShrinkStep) * 0.75);
    }
}

QSize SidebarItem::sizeHint() const
{
    // Measured with the heavier highlighted font and its unshrunk line height, whatever the
    // present state, so the item keeps its height when it is selected or hovered. An empty label
    // still gets room for one line.
    const int lineHeight = QFontMetrics(labelFont(true)).height();
    const int lines = static_cast<int>(labelLayout(true).lines.size());
    return QSize(Sidebar::kWidth,
                 2 * kInsetY + 2 * kIconBoxPadding + kIconSize + kLabelGap + std::max(1, lines) * lineHeight);
}

void SidebarItem::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    follow();
}

void SidebarItem::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    follow();
}

void SidebarItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    const bool highlighted = isHighlighted();
    const QColor tone = highlighted ? AppAccent::violet : colors.textHint;
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kNavBarPressedTint));
        painter.drawRoundedRect(rect(), kIconBoxRadius, kIconBoxRadius);
    }
    const QRectF content = QRectF(rect()).adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY);
    const QRectF box(content.left(), content.top(), content.width(), 2 * kIconBoxPadding + kIconSize);
    painter.save();
    // Moving the origin to the box's centre and back makes the box grow evenly around it; a bare
    // scale would push it away from the widget's corner. The save and restore around this keep the
    // label below at its normal size.
    painter.translate(box.center());
    painter.scale(m_scale->value(), m_scale->value());
    painter.translate(-box.center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(AppAccent::violet, m_tint->value()));
    painter.drawRoundedRect(box, kIconBoxRadius, kIconBoxRadius);
    const QRectF iconRect(box.center().x() - kIconSize / 2.0, box.top() + kIconBoxPadding, kIconSize,
                          kIconSize);
    paintIcon(painter, icon(), iconRect, tone, highlighted);
    painter.restore();

    const LabelLayout label = labelLayout(highlighted);
    painter.setFont(label.font);
    painter.setPen(tone);
    const int lineHeight = QFontMetrics(label.font).height();
    // The label hangs from the unscaled box, so it stays in place while the box grows on hover.
    int y = static_cast<int>(box.bottom()) + kLabelGap;
    for (const QString &line : label.lines) {
        painter.drawText(
            QRect(static_cast<int>(content.left()), y, static_cast<int>(content.width()), lineHeight),
            Qt::AlignHCenter | Qt::AlignTop, line);
        y += lineHeight;
    }
}

void SidebarItem::follow()
{
    // Selection outranks hover: a selected item keeps its own tint and does not grow under the
    // mouse.
    m_tint->animateTo(m_selected ? kSelectedTint : m_hovered ? kHoverTint : 0.0);
    m_scale->animateTo(m_hovered && !m_selected ? kHoverScale : 1.0);
    // Readable by accessibility tools and tests without looking at pixels.
    setProperty("highlighted", isHighlighted());
    // The targets are published, not the running values, so a reader sees the final state at once
    // instead of a frame of the animation.
    setProperty("tint", m_tint->target());
    setProperty("iconScale", m_scale->target());
    update();
}

// ---- BottomNavItem

BottomNavItem::BottomNavItem(AppIcon icon, QWidget *parent) : NavButton(icon, parent)
{
    m_tint = new AnimatedValue(0, kTintMs, QEasingCurve::OutCubic, this, [this] { update(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BottomNavItem::setSelected(bool selected)
{
    m_selected = selected;
    setChecked(selected);
    m_tint->animateTo(selected ? kSelectedTint : 0.0);
    update();
}

void BottomNavItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = m_selected ? AppAccent::violet : appColors(this).textHint;
    const QFont font = labelFont(m_selected);
    const QFontMetrics metrics(font);
    const int boxWidth = 2 * kBoxPaddingX + kIconSize;
    const int boxHeight = 2 * kBoxPaddingY + kIconSize;
    // The icon box, the gap and one line of text are centred as one block in the item's height.
    const int total = boxHeight + kLabelGap + metrics.height();
    const double top = (height() - total) / 2.0;
    const QRectF box((width() - boxWidth) / 2.0, top, boxWidth, boxHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(AppAccent::violet, m_tint->value()));
    painter.drawRoundedRect(box, kIconBoxRadius, kIconBoxRadius);
    paintIcon(painter, icon(),
              QRectF(box.left() + kBoxPaddingX, box.top() + kBoxPaddingY, kIconSize, kIconSize), tone,
              m_selected);
    painter.setFont(font);
    painter.setPen(tone);
    // Two pixels stay free on each side, and the text is shortened to what remains, so the labels
    // of neighbouring items do not touch.
    const QRect labelRect(2, static_cast<int>(box.bottom()) + kLabelGap, width() - 4, metrics.height());
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(text(), Qt::ElideRight, labelRect.width()));
}

// ---- Sidebar

Sidebar::Sidebar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Sidebar"));
    setFixedWidth(kWidth);
    setThemeRole(this, ThemeRole::Surface);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, kTopGap, 0, 0);
    m_column->setSpacing(0);
}

void Sidebar::add(SidebarItem *item)
{
    // The gap goes on both sides of each item, so neighbours stand two gaps apart and the first
    // item is kTopGap + kItemGap from the top.
    m_column->addSpacing(kItemGap);
    m_column->addWidget(item);
    m_column->addSpacing(kItemGap);
}

void Sidebar::finish()
{
    // The stretch takes the spare height and holds the items at the top; an item added after it
    // would land at the bottom.
    m_column->addStretch();
}

// ---- BottomBar

BottomBar::BottomBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BottomBar"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(6, 0, 6, 0);
    m_row->setSpacing(0);
    // The effect works on what the bar paints, so the shadow follows its rounded outline.
    // setGraphicsEffect hands the effect to the widget, which deletes it.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(AppAccent::withOpacity(AppAccent::black, kShadowOpacity));
    shadow->setOffset(0, kShadowOffset);
    shadow->setBlurRadius(kShadowBlur);
    setGraphicsEffect(shadow);
}

void BottomBar::add(BottomNavItem *item)
{
    // Equal stretches share the row evenly: each of four items gets a quarter of the width.
    m_row->addWidget(item, 1);
}

QRect BottomBar::geometryIn(const QSize &host)
{
    // The rectangle is in the host's coordinates and floats kInsetBottom above its lower edge. A
    // host narrower than both side insets gives a width of 0, not a negative one.
    return QRect(kInsetX, host.height() - kInsetBottom - kHeight, std::max(0, host.width() - 2 * kInsetX),
                 kHeight);
}

void BottomBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    // A stroke is centred on its outline, so without this inset the outer half of the border would
    // be clipped at the widget's edge.
    const double half = kBorder / 2;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    painter.setPen(QPen(AppAccent::withOpacity(colors.divider, kBorderOpacity), kBorder));
    painter.setBrush(colors.surface);
    painter.drawRoundedRect(box, kRadius, kRadius);
}

// ---- VerticalDivider

VerticalDivider::VerticalDivider(QWidget *parent) : QWidget(parent)
{
    // Only the width is fixed; paintEvent fills whatever height the divider is given.
    setFixedWidth(1);
}

void VerticalDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), appColors(this).divider);
}
