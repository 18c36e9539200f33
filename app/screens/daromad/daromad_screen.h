#pragma once

#include "models/sale.h"
#include "widgets/page.h"

#include <QList>

class ApiService;
class QLabel;

// The third tab: income by source and the recent sales, which it asks for itself.
class DaromadScreen : public Page {
    Q_OBJECT
public:
    explicit DaromadScreen(QWidget *parent = nullptr);

    bool salesLoaded() const { return m_salesLoaded; }
    const QList<Sale> &sales() const { return m_sales; }

signals:
    void salesChanged();

protected:
    void retranslate() override;

private:
    void loadSales(ApiService &api);

    QLabel *m_title = nullptr;
    QList<Sale> m_sales;
    bool m_salesLoaded = false;
};
