/*
 * Decides how wide layouts split into columns and keeps one child widget centred inside a width
 * limit. Padding changes, resizes and the child's layout requests all end in place(), which takes
 * its rectangle from childRect(). The height queries use that same rectangle, so the height a
 * parent layout reserves agrees with where the child is put.
 */
#include "utils/responsive.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

bool isDesktopWidth(double width)
{
    return width >= kDesktopWidth; // false for NaN
}

bool isDesktopWidth(const QWidget *context)
{
    return context && isDesktopWidth(static_cast<double>(context->window()->width()));
}

int responsiveColumnCount(int maxColumns, double width, double cellWidth)
{
    // Zero or a negative maximum counts as one column.
    const int most = std::max(1, maxColumns);
    const double quotient = std::floor(width / cellWidth);
    // 0 / 0 gives NaN, while a positive width over 0 gives infinity and ends at the maximum below.
    // Both are settled before the cast to int.
    if (std::isnan(quotient))
        return 1;
    if (quotient >= most)
        return most;
    if (quotient < 1)
        return 1;
    return static_cast<int>(quotient);
}

ResponsiveCenter::ResponsiveCenter(QWidget *child, double maxWidth, std::optional<QMargins> padding,
                                   QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth), m_padding(padding.value_or(QMargins()))
{
    setObjectName(QStringLiteral("ResponsiveCenter"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    child->setParent(this);
    child->installEventFilter(this);
    // setParent() hides a widget, so it has to be shown again.
    child->show();
}

void ResponsiveCenter::setPadding(const QMargins &padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    updateGeometry();
    place();
}

QRect ResponsiveCenter::childRect(int width) const
{
    const int limited = std::min(width, static_cast<int>(std::floor(m_maxWidth)));
    // With width 1000, a limit of 600 and side paddings of 16, the child starts at 200 + 16 = 216
    // and is 568 wide.
    const int left = (width - limited) / 2 + m_padding.left();
    const int childWidth = std::max(0, limited - m_padding.left() - m_padding.right());
    return QRect(left, m_padding.top(), childWidth, childHeight(childWidth));
}

int ResponsiveCenter::childHeight(int childWidth) const
{
    if (!m_child)
        return 0;
    const int minimum = m_child->minimumSizeHint().height();
    const int wanted =
        m_child->hasHeightForWidth() ? m_child->heightForWidth(childWidth) : m_child->sizeHint().height();
    return std::max({wanted, minimum, m_child->minimumHeight()});
}

QSize ResponsiveCenter::sizeHint() const
{
    const int hint = m_child ? m_child->sizeHint().width() : 0;
    const int width = std::min(hint + m_padding.left() + m_padding.right(), static_cast<int>(m_maxWidth));
    return QSize(width, heightForWidth(width));
}

QSize ResponsiveCenter::minimumSizeHint() const
{
    return QSize(0, 0);
}

int ResponsiveCenter::heightForWidth(int width) const
{
    // QRect::bottom() is top + height - 1, hence the + 1.
    return childRect(width).bottom() + 1 + m_padding.bottom();
}

void ResponsiveCenter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool ResponsiveCenter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void ResponsiveCenter::place()
{
    if (m_child)
        m_child->setGeometry(childRect(width()));
}
