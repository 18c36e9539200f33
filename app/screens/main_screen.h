#pragma once

#include "widgets/page.h"
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <array>

class BottomBar;
class NavButton;
class QStackedWidget;
class Sidebar;
class VerticalDivider;

// The signed-in teacher's frame: six tabs, each made when first shown and kept alive, a sidebar on wide
// windows and a floating bar at the bottom of narrow ones. A page without a column of its own: it places the
// bars and the tab stack itself.
class MainScreen : public Page {
    Q_OBJECT
public:
    enum Tab { Home = 0, Journal = 1, Income = 2, Notifications = 3, Assistant = 4, Profile = 5 };

    explicit MainScreen(QWidget *parent = nullptr);

    // "home", "journal", "income", "notifications", "assistant", "profile".
    static const QStringList &tabKeys();
    // The label of a tab key in the language in force at `context`.
    static QString navLabel(const QWidget *context, const QString &key);

    int currentIndex() const { return m_current; }
    void selectTab(int index);
    QWidget *tab(int index) const;
    // True while the sidebar shows, false while the bottom bar does.
    bool isWide() const { return m_wide; }

    // A tapped push message: the route "sotuvlar" brings Income to the front, any other route,
    // or none, Notifications.
    void openPushMessage(const QVariantMap &data);

signals:
    void currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void retranslate() override;

private:
    void placeChildren();
    void refresh();

    // The tab at `index`, made now if it was not yet.
    QWidget *made(int index) const;

    QStackedWidget *m_stack = nullptr;
    mutable std::array<QPointer<QWidget>, 6> m_tabs;
    Sidebar *m_sidebar = nullptr;
    VerticalDivider *m_divider = nullptr;
    BottomBar *m_bottomBar = nullptr;
    // Sidebar entries first, then the bottom bar's, each in tab order.
    QList<NavButton *> m_buttons;
    int m_current = 0;
    bool m_wide = false;
};
