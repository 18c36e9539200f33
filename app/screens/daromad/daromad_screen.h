#pragma once

#include "async/task.h"
#include "models/sale.h"
#include "widgets/page.h"

#include <QList>
#include <QStringList>

class ApiService;
class IncomeChart;
class IconButton;
class QAbstractButton;
class QGridLayout;
class QLabel;
class ProgressRing;

// The third tab: income by source for the chosen period (from the income store), the contents
// that earned most, the latest sales and a chart of the last 30 days (from the sales history,
// which the tab asks for once), and the way into the sales section.
class DaromadScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1100;
    static constexpr int kSectionGap = 14;
    static constexpr int kCardGap = 10;
    // Cards stand two abreast in wide windows once each has this much room.
    static constexpr int kCardMinWidth = 420;
    static constexpr int kMaxColumns = 2;
    static constexpr int kChartMargin = 16;

    explicit DaromadScreen(QWidget *parent = nullptr);

    // The period keys of the chips, in chip order.
    static const QStringList &periodKeys();

    bool loadingSales() const { return m_loadingSales; }
    // A sales history has arrived at least once.
    bool salesLoaded() const { return m_salesLoaded; }
    const QList<Sale> &sales() const { return m_sales; }
    int selectedPeriod() const { return m_selectedPeriod; }

    QAbstractButton *periodChip(int index) const { return m_chips.value(index); }
    QAbstractButton *salesSectionButton() const { return m_salesSection; }
    QAbstractButton *refreshButton() const;
    IncomeChart *chart() const { return m_chart; }

    // A chip's tap: highlights it and asks the store for that period's figures; the task ends
    // when the store has the reply.
    Task<> selectPeriod(int index);
    // The pull-down refresh: the store's figures again, not the sales history. One at a time.
    Task<> reload();

signals:
    void salesChanged();

protected:
    void retranslate() override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void loadSales(ApiService &api);
    void rebuildSales();
    void placeCards(bool force = false);
    void openSalesSection();

    int m_selectedPeriod = 0;
    bool m_loadingSales = true;
    bool m_salesLoaded = false;
    bool m_reloading = false;
    QList<Sale> m_sales;

    QLabel *m_title = nullptr;
    IconButton *m_refresh = nullptr;
    QAbstractButton *m_salesSection = nullptr;
    QList<QAbstractButton *> m_chips;
    QList<QWidget *> m_rows;
    QWidget *m_topCards = nullptr;
    QGridLayout *m_topGrid = nullptr;
    QWidget *m_topEmpty = nullptr;
    QWidget *m_saleCards = nullptr;
    QGridLayout *m_saleGrid = nullptr;
    QWidget *m_salesEmpty = nullptr;
    QWidget *m_salesLoading = nullptr;
    IncomeChart *m_chart = nullptr;
    int m_columns = 0;
};
