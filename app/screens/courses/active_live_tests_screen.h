#pragma once

#include "models/date_time.h"
#include "models/jonli_test.h"
#include "widgets/page.h"

#include <QList>

#include <chrono>

class EmptyState;
class QGridLayout;

// The live tests running now, refreshed every five seconds; a tap opens the test's live monitor.
// Its clock and ticks come from HomeClock, so a test moves time by hand.
class ActiveLiveTestsScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 5000;
    static constexpr int kMaxColumns = 3;
    static constexpr double kCellWidth = 360;
    static constexpr int kMaxContent = 1100;
    static constexpr int kPadding = 16;
    static constexpr int kWideGap = 12;
    static constexpr int kNarrowGap = 10;

    explicit ActiveLiveTestsScreen(QWidget *parent = nullptr);

    // Published and startAt <= now < endAt.
    static bool isLiveNow(const JonliTest &test, const DateTime &now);
    // "mm:ss" under an hour, else "h:mm:ss"; a negative span counts as zero.
    static QString fmtRemaining(std::chrono::microseconds remaining);
    // The columns of the wide layout for the cards' available width.
    static int columnsFor(double available);

    // The tests listed now, in store order, and the card of each.
    const QList<JonliTest> &shown() const { return m_shown; }
    QList<QWidget *> cards() const;
    int columns() const { return m_columns; }
    bool showsEmpty() const;

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void layoutCards();
    void open(const JonliTest &test);

    QList<JonliTest> m_shown;
    QWidget *m_empty = nullptr;
    QWidget *m_cards = nullptr;
    QGridLayout *m_grid = nullptr;
    int m_columns = 0;
};
