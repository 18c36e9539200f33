/*
 * Stacks the caller's rows in a column, gives each one a drag handle, and turns a left-button drag
 * on a handle into a reorder request. The list filters its handles' mouse events: a press records
 * the row, moves update the slot under the pointer and repaint the marker line, and a release
 * clears the drag and calls onReorder. It moves no row itself, so the receiver has to apply the
 * new order.
 */
#include "screens/contents/reorder_list.h"

#include "theme/app_theme.h"
#include "widgets/app_icons.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace library {

namespace {

constexpr int kHandleIcon = 22;
constexpr int kDropLine = 3;

} // namespace

ReorderList::ReorderList(QWidget *parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kGap);
}

void ReorderList::addRow(QWidget *row)
{
    auto *holder = new QWidget(this);
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto *handle = new IconView(AppIcon::DragHandle, kHandleIcon, TextTone::Hint, holder);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setFixedWidth(kHandleWidth);
    handle->setAccessibleName(QStringLiteral("Tartibni o'zgartirish"));
    handle->setCursor(m_enabled ? Qt::OpenHandCursor : Qt::ForbiddenCursor);
    handle->installEventFilter(this);
    line->addWidget(handle);
    row->setParent(holder);
    line->addWidget(row, 1);
    m_column->addWidget(holder);
    // Both lists grow together, so a handle's index in m_handles is also its row's index in
    // m_rows.
    m_rows.append(holder);
    m_handles.append(handle);
}

void ReorderList::setDragEnabled(bool enabled)
{
    m_enabled = enabled;
    for (QWidget *handle : m_handles) {
        handle->setEnabled(enabled);
        handle->setCursor(enabled ? Qt::OpenHandCursor : Qt::ForbiddenCursor);
    }
}

int ReorderList::slotAt(int y) const
{
    // The first row whose middle lies below y gives the slot. With 40 px rows at tops 0, 50 and
    // 100, the middles are 19, 69 and 119: y 60 gives slot 1, and y 130 passes them all and gives
    // 3, the end.
    for (int i = 0; i < m_rows.size(); ++i) {
        const QRect box = m_rows[i]->geometry();
        if (y < box.center().y())
            return i;
    }
    return static_cast<int>(m_rows.size());
}

bool ReorderList::eventFilter(QObject *watched, QEvent *event)
{
    const int index = m_handles.indexOf(static_cast<QWidget *>(watched));
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (m_enabled && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_dragging = index;
            m_slot = index;
            m_handles[index]->setCursor(Qt::ClosedHandCursor);
            update();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (m_dragging >= 0) {
            const QPoint at = mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            m_slot = slotAt(at.y());
            update();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging >= 0) {
            const int from = m_dragging;
            // The slot counts the dragged row as still in place: from 0 to slot 2 means the row
            // ends up at index 1.
            const int to = m_slot;
            // The drag is cleared before onReorder runs, so a callback that changes the list finds
            // no drag in progress.
            m_dragging = -1;
            m_slot = -1;
            m_handles[from]->setCursor(Qt::OpenHandCursor);
            update();
            // A drop on its own place, just before or just after itself, changes nothing.
            if (to != from && to != from + 1 && onReorder)
                onReorder(from, to);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ReorderList::paintEvent(QPaintEvent *)
{
    if (m_dragging < 0 || m_slot < 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int y = 0;
    if (m_slot < m_rows.size())
        y = m_rows[m_slot]->geometry().top() - kGap / 2;
    else if (!m_rows.isEmpty())
        y = m_rows.last()->geometry().bottom() + kGap / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::violet);
    painter.drawRoundedRect(QRectF(0, y - kDropLine / 2.0, width(), kDropLine), 1.5, 1.5);
}

} // namespace library
