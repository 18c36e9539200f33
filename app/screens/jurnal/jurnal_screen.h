#pragma once

#include "models/guruh.h"
#include "widgets/page.h"

#include <QList>
#include <QString>

class LazyRows;
class AppTextField;
class EmptyState;
class GuruhCard;
class IconButton;
class QAbstractButton;
class QGridLayout;
class QLabel;

// The second tab: the teacher's journal groups, found by name and created here; a tap opens a
// group's class screen, a long press its action sheet. It keeps no group of its own: every
// refresh reads the groups store.
class JurnalScreen : public Page {
    Q_OBJECT
public:
    enum class View { Loading, Offline, Empty, List };

    static constexpr int kMaxWidth = 900;
    static constexpr int kCardWidth = 380;
    static constexpr int kGap = 12;
    static constexpr int kPlaceholders = 4;

    explicit JurnalScreen(QWidget *parent = nullptr);

    AppTextField *searchField() const { return m_search; }
    // The search text lower-cased, then trimmed.
    const QString &query() const { return m_query; }
    View view() const { return m_view; }
    QList<GuruhCard *> cards() const { return m_cards; }
    int columns() const { return m_columns; }
    QAbstractButton *newGroupButton() const { return m_newGroup; }
    QAbstractButton *refreshButton() const;

    // "5 fev 2026, 09:07", as the value holds it.
    static QString fmtDateTime(const DateTime &value);

    // The new-group dialog; a saved name creates the group and opens its class screen.
    void showAddGuruhDialog();
    // The store's reload, as pulling the list down starts it.
    void reload();

protected:
    void retranslate() override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void setQuery(const QString &text);
    void showView(View view);
    void rebuildCards(const QList<Guruh> &shown);
    void placeCards();
    void openSinf(const Guruh &guruh);

    View m_view = View::Loading;
    QString m_query;
    QLabel *m_title = nullptr;
    QAbstractButton *m_newGroup = nullptr;
    IconButton *m_refresh = nullptr;

    QWidget *m_loading = nullptr;
    QLabel *m_loadingText = nullptr;
    QLabel *m_loadingHint = nullptr;
    EmptyState *m_offline = nullptr;
    QWidget *m_emptyView = nullptr;
    EmptyState *m_empty = nullptr;
    QAbstractButton *m_createFirst = nullptr;

    QWidget *m_list = nullptr;
    QWidget *m_notice = nullptr;
    QLabel *m_noticeText = nullptr;
    AppTextField *m_search = nullptr;
    IconButton *m_clear = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_noMatch = nullptr;
    QLabel *m_noMatchText = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<GuruhCard *> m_cards;
    LazyRows *m_rows = nullptr;
    int m_columns = 1;
};
