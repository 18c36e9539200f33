#pragma once

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QStackedWidget;

// The signed-in teacher's frame: six tabs made once and kept alive, a sidebar on wide windows
// and a floating bar at the bottom of narrow ones.
class MainScreen : public QWidget {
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
    void changeEvent(QEvent *event) override;

private:
    class NavButton;
    class SidebarItem;
    class NavItem;
    class Sidebar;
    class BottomBar;
    class Divider;

    void placeChildren();
    void retranslate();
    void refresh();

    QStackedWidget *m_stack = nullptr;
    Sidebar *m_sidebar = nullptr;
    Divider *m_divider = nullptr;
    BottomBar *m_bottomBar = nullptr;
    QList<NavButton *> m_buttons;
    int m_current = 0;
    bool m_wide = false;
};
