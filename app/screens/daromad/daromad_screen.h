#pragma once

#include "services/json.h"

#include <QWidget>

class QLabel;

// The third tab: income by source and the recent sales, which it asks for itself.
class DaromadScreen : public QWidget {
    Q_OBJECT
public:
    explicit DaromadScreen(QWidget *parent = nullptr);

    bool salesLoaded() const { return m_salesLoaded; }
    const json::Json &sales() const { return m_sales; }

signals:
    void salesChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    void loadSales();
    void retranslate();

    QLabel *m_title = nullptr;
    json::Json m_sales = json::Json::array();
    bool m_salesLoaded = false;
};
