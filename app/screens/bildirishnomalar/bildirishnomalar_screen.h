#pragma once

#include "models/app_notification.h"
#include "widgets/page.h"

#include <QAbstractButton>
#include <array>

class AnimatedValue;
class EmptyState;
class IconButton;
class LazyRows;
class NotificationState;
class ProgressRing;
class QLabel;
class QTabBar;
class QTimer;
class QVBoxLayout;

// A filter chip of the notifications tab: filled in its colour while selected.
class FilterChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr double kTextSize = 12;
    static constexpr int kHoverMs = 260;

    FilterChip(const QColor &color, QWidget *parent = nullptr);
    void setSelected(bool selected);
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_color;
    bool m_selected = false;
    AnimatedValue *m_hover = nullptr;
};

// One notification's card; a tap marks it read, a long press or a right click offers the actions.
class NotificationCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    NotificationCard(const AppNotification &notification, QWidget *parent = nullptr);
    const AppNotification &notification() const { return m_notification; }

signals:
    void tapped();
    void actionsRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    AppNotification m_notification;
    QColor m_accent;
    QTimer *m_longPress = nullptr;
    bool m_longPressed = false;
};

// The teacher's notifications in six category tabs, each with its own unread-only flag.
class BildirishnomalarScreen : public Page {
    Q_OBJECT
public:
    // As a tab of the main screen; `asPage` gives it the back arrow of a pushed page.
    explicit BildirishnomalarScreen(bool asPage = false, QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabs; }
    // The category keys of the tabs, in order: "all", "sotuvlar", …
    static const QStringList &categoryKeys();
    // The label and colour of a notification's category; empty and the brand colour for others.
    static QString categoryLabel(const QString &cat);
    static QColor categoryColor(const QString &cat);
    // "5 daqiqa oldin", "3 soat oldin", or the date and time from a day on.
    static QString ageText(const DateTime &createdAt, const DateTime &now);

    // The notifications a tab lists, and its unread count without the filter.
    QList<AppNotification> notificationsOf(int tab) const;
    int unreadCountOf(int tab) const;
    bool unreadOnly(int tab) const { return m_unreadOnly.at(tab); }
    void setUnreadOnly(int tab, bool on);
    QList<NotificationCard *> cards() const;
    void showActions(const AppNotification &notification);
    void reload();

protected:
    void retranslate() override;

private:
    void refresh();
    void rebuildList();
    // Where the tab's notifications sit in the store's list, so a rebuild copies no record.
    QList<qsizetype> positionsOf(int tab) const;
    // The unread count of every tab, in one pass over the list.
    QList<int> unreadCounts() const;
    void refreshHeader();
    NotificationState *store() const;

    // The store's list as the cards were built from it.
    QList<AppNotification> m_shown;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    ProgressRing *m_loading = nullptr;
    QAbstractButton *m_markAll = nullptr;
    IconButton *m_refresh = nullptr;
    QTabBar *m_tabs = nullptr;
    FilterChip *m_allChip = nullptr;
    FilterChip *m_unreadChip = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    LazyRows *m_rows = nullptr;
    EmptyState *m_empty = nullptr;
    std::array<bool, 6> m_unreadOnly{};
};
