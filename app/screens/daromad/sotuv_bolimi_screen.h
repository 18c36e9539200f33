#pragma once

#include "widgets/page.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class ApiService;
class QLabel;
class QStackedWidget;
class QTabBar;

namespace sales {
class CardGrid;
}

// A paid content as the sales section lists it.
struct SaleItem {
    QString id;
    QString type;
    QString title;
    QString emoji;
    bool operator==(const SaleItem &) const = default;
};

// The six category tabs of one outer tab of the sales section, each a list of cards or its empty
// text. With a sold-id set only the contents in it are listed.
class SalesCategoryTabs : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCategoryCount = 6;
    static constexpr int kCellWidth = 320;

    SalesCategoryTabs(std::optional<QSet<QString>> soldIds, QWidget *parent = nullptr);

    std::function<void(const SaleItem &)> onOpen;

    // The category's contents in store order, with their free flag and status; the filter picks.
    struct Candidate {
        SaleItem item;
        bool isFree;
        QString status;
    };
    void setCandidates(int category, const QList<Candidate> &candidates);
    void setSoldIds(QSet<QString> soldIds);

    QTabBar *tabBar() const { return m_tabs; }
    // The listed items of a category, in order.
    const QList<SaleItem> &items(int category) const { return m_items[std::size_t(category)]; }
    sales::CardGrid *grid(int category) const { return m_grids[std::size_t(category)]; }
    QLabel *emptyLabel(int category) const { return m_empty[std::size_t(category)]; }
    // Whether the filter keeps a content.
    bool passes(const QString &id, bool isFree, const QString &status) const;

private:
    void rebuild(int category);

    std::optional<QSet<QString>> m_soldIds;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    std::array<QList<Candidate>, kCategoryCount> m_candidates;
    std::array<QList<SaleItem>, kCategoryCount> m_items;
    std::array<QStackedWidget *, kCategoryCount> m_states{};
    std::array<sales::CardGrid *, kCategoryCount> m_grids{};
    std::array<QLabel *, kCategoryCount> m_empty{};
};

// The sales section: the teacher's paid, published contents on sale, and those already sold, by
// category; a content opens the sales screen, to sell it or to see its buyers.
class SotuvBolimiScreen : public Page {
    Q_OBJECT
public:
    explicit SotuvBolimiScreen(ApiService &api, QWidget *parent = nullptr);
    ApiService &api;

    bool loading() const { return m_loading; }
    const QSet<QString> &soldIds() const { return m_soldIds; }
    QTabBar *outerTabs() const { return m_outer; }
    // 0: "Sotuvdagi kontentlar", 1: "Sotilgan kontentlar".
    SalesCategoryTabs *categories(int outer) const { return outer == 0 ? m_onSale : m_sold; }

signals:
    void soldIdsLoaded();

private:
    void refresh();
    void loadSales();
    void open(const SaleItem &item, bool sell);

    bool m_loading = true;
    QSet<QString> m_soldIds;
    QTabBar *m_outer = nullptr;
    QStackedWidget *m_body = nullptr;
    QStackedWidget *m_soldState = nullptr;
    SalesCategoryTabs *m_onSale = nullptr;
    SalesCategoryTabs *m_sold = nullptr;
};
