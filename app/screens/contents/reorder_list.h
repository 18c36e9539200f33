#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace library {

// A column of rows that the teacher reorders by each row's drag handle (never by a long press).
// A drop reports the row's old index and the slot it was dropped into, 0 to the row count.
class ReorderList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 10;
    static constexpr int kHandleWidth = 28;

    explicit ReorderList(QWidget *parent = nullptr);
    void addRow(QWidget *row);
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    QWidget *handle(int index) const { return m_handles.value(index); }
    void setDragEnabled(bool enabled);
    bool dragEnabled() const { return m_enabled; }
    // The slot a point in this widget's coordinates drops into.
    int slotAt(int y) const;

    std::function<void(int from, int to)> onReorder;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column = nullptr;
    QList<QWidget *> m_rows;
    QList<QWidget *> m_handles;
    bool m_enabled = true;
    int m_dragging = -1;
    int m_slot = -1;
};

} // namespace library
