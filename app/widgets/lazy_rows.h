#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QScrollArea;
class QWidget;

// Builds the rows of a long list a batch at a time: the first batch at once, the next whenever the
// scroll area around the list comes within a screen of its end. A screen with thousands of rows
// thus makes a few dozen widgets, and a short list is built whole, as before.
class LazyRows : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatch = 60;

    // `list` is the widget the rows go into; it sits in a scroll area, now or once shown. A list
    // of heavy rows takes a smaller `batch`: each batch is built within one turn of the loop.
    explicit LazyRows(QWidget *list, int batch = kBatch);

    // Drops what an earlier reset left to build, then builds the first batch of `count` rows through
    // `build`, which adds the row of an index to the list; `placed` runs after each batch (a grid
    // that lays its tiles out at once).
    void reset(int count, std::function<void(int index)> build, std::function<void()> placed = {});
    // Builds every row left, for a search through the whole list.
    void buildAll();

    int count() const { return m_count; }
    int built() const { return m_built; }

private:
    void buildUpTo(int end);
    void watchScrollArea();
    // Builds the next batch when the end of what is built is near the visible part.
    void checkEnd();

    QWidget *m_list;
    int m_batch;
    QPointer<QScrollArea> m_area;
    std::function<void(int)> m_build;
    std::function<void()> m_placed;
    int m_count = 0;
    int m_built = 0;
    bool m_checkQueued = false;
};
