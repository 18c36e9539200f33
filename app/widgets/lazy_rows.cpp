#include "widgets/lazy_rows.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

LazyRows::LazyRows(QWidget *list, int batch) : QObject(list), m_list(list), m_batch(std::max(1, batch))
{
}

void LazyRows::reset(int count, std::function<void(int index)> build, std::function<void()> placed)
{
    m_build = std::move(build);
    m_placed = std::move(placed);
    m_count = count;
    m_built = 0;
    buildUpTo(std::min(count, m_batch));
    watchScrollArea();
    if (m_built < m_count)
        checkEnd();
}

void LazyRows::buildAll()
{
    buildUpTo(m_count);
}

void LazyRows::buildUpTo(int end)
{
    const int from = m_built;
    // A build that resets the list stops this loop through m_count.
    while (m_built < end && m_built < m_count) {
        const int index = m_built++;
        m_build(index);
    }
    if (m_placed && (m_built > from || from == 0))
        m_placed();
}

void LazyRows::watchScrollArea()
{
    QScrollArea *area = nullptr;
    for (QWidget *up = m_list->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    if (!area || area == m_area)
        return;
    if (m_area)
        m_area->verticalScrollBar()->disconnect(this);
    m_area = area;
    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &LazyRows::checkEnd);
    connect(bar, &QScrollBar::rangeChanged, this, &LazyRows::checkEnd);
}

void LazyRows::checkEnd()
{
    if (m_built >= m_count || m_checkQueued)
        return;
    // Queued: the range changes while the layout is being settled, which must not add rows.
    m_checkQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_checkQueued = false;
        watchScrollArea();
        if (!m_area || m_built >= m_count)
            return;
        const QScrollBar *bar = m_area->verticalScrollBar();
        const int viewport = m_area->viewport()->height();
        // Not laid out yet (the range is still 0 while rows are outside the view): wait for it.
        if (!m_list->isVisible())
            return;
        if (bar->maximum() - bar->value() <= viewport)
            buildUpTo(m_built + m_batch);
    });
}
