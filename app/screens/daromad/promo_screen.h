#pragma once

#include "async/task.h"
#include "models/promo_code.h"
#include "widgets/page.h"

#include <QList>
#include <QString>

#include <array>

class EmptyState;
class QAbstractButton;
class QLabel;
class QStackedWidget;

namespace sales {
class CardGrid;
}

// The teacher's promo codes: the active ones and the history, counted by status in the header;
// a code is copied, cancelled while active, or deleted from its sheet. The store is loaded
// elsewhere; the screen only reads it and sends the cancel and delete through it.
class PromoScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 360;

    explicit PromoScreen(QWidget *parent = nullptr);

    // 0: "Faol kodlar", 1: "Tarix".
    int currentTab() const { return m_tab; }
    void selectTab(int index);
    QAbstractButton *tabButton(int index) const { return m_tabButtons[std::size_t(index)]; }
    // The numbers of the three header chips: active, used, expired.
    QList<int> chipCounts() const;
    sales::CardGrid *grid(int tab) const { return m_grids[std::size_t(tab)]; }
    EmptyState *emptyView(int tab) const { return m_empty[std::size_t(tab)]; }
    // The ids of the codes a tab lists, in order.
    QStringList listedIds(int tab) const;
    QAbstractButton *newCodeButton() const { return m_newCode; }

    // The card's date: day.month.year of the value's own calendar fields.
    static QString fmtDate(const DateTime &value);

    // The action sheet of the code with that id; completes when the chosen action has run.
    Task<> showCodeActions(QString id);
    // Copies the code's text and says so.
    void copyCode(const QString &code);
    Task<> showComingSoon();

signals:
    // A cancel or delete of the sheet has its answer.
    void actionFinished();

protected:
    void retranslate() override;

private:
    void refresh();
    Task<> runCancel(QString id);
    Task<> runDelete(QString id);

    int m_tab = 0;
    QLabel *m_title = nullptr;
    QAbstractButton *m_newCode = nullptr;
    std::array<QWidget *, 3> m_chips{};
    std::array<QAbstractButton *, 2> m_tabButtons{};
    QStackedWidget *m_views = nullptr;
    std::array<QStackedWidget *, 2> m_states{};
    std::array<sales::CardGrid *, 2> m_grids{};
    std::array<EmptyState *, 2> m_empty{};
    std::array<QStringList, 2> m_listed;
};
