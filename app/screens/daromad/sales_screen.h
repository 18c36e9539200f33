#pragma once

#include "async/task.h"
#include "models/content_buyer.h"
#include "widgets/page.h"

#include <QList>
#include <QString>

#include <optional>

class ApiService;
class AppTextField;
class GradientButton;
class IconButton;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace sales {
class CardGrid;
}

// Selling one paid content to a pupil by the ID the pupil's profile shows, and the pupils who
// bought it; the caller chooses which of the two views the screen offers.
class SalesScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 340;

    SalesScreen(QString contentId, QString title, QString emoji, ApiService &api, bool showSell,
                bool showBuyers, QWidget *parent = nullptr);

    const QString contentId;
    const QString title;
    const QString emoji;
    const bool showSell;
    const bool showBuyers;

    // The sale time of a buyer: local day.month.year and hours:minutes, or the text itself when
    // it is no date-time.
    static QString fmtDate(const QString &text);

    QTabBar *tabBar() const { return m_tabs; }
    QLineEdit *idInput() const;
    GradientButton *sellButton() const { return m_sell; }
    QLabel *sellError() const { return m_sellError; }
    bool selling() const { return m_selling; }
    bool buyersLoading() const { return m_buyersLoading; }
    const std::optional<QString> &buyersError() const { return m_buyersError; }
    const QList<ContentBuyer> &buyers() const { return m_buyers; }
    // What the buyers view shows: "loading", "error", "empty" or "list".
    QString buyersState() const;
    sales::CardGrid *buyersGrid() const { return m_grid; }
    QWidget *sellView() const { return m_sellView; }
    QWidget *buyersView() const { return m_buyersView; }

    Task<> sell();
    Task<> loadBuyers();

signals:
    void saleFinished();
    void buyersFinished();

protected:
    void retranslate() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool bothTabs() const { return showSell && showBuyers; }
    QWidget *buildSellView();
    QWidget *buildBuyersView();
    void showBuyersState();
    void setSelling(bool selling);

    ApiService &m_api;
    bool m_selling = false;
    bool m_buyersLoading = true;
    std::optional<QString> m_buyersError;
    QList<ContentBuyer> m_buyers;
    // Each load's number; a reply of an earlier load than the latest is dropped.
    int m_buyersLoad = 0;

    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_sellView = nullptr;
    QWidget *m_buyersView = nullptr;
    QLabel *m_idLabel = nullptr;
    AppTextField *m_input = nullptr;
    QLabel *m_sellError = nullptr;
    GradientButton *m_sell = nullptr;
    QStackedWidget *m_buyersStates = nullptr;
    QLabel *m_buyersErrorLabel = nullptr;
    sales::CardGrid *m_grid = nullptr;
    IconButton *m_refresh = nullptr;
};
