#pragma once

#include "async/task.h"
#include "models/guruh.h"
#include "models/subscriber.h"
#include "widgets/page.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppTextField;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class GuruhState;
class ModalLayer;
class TeacherState;

// One subscriber on the list: the avatar, the name, the code, the first three groups, the join
// time, the activity mark and the purchases. A tap opens the profile, a tap on the avatar its
// preview, a long press the actions.
class SubscriberTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAvatar = 46;
    static constexpr int kRadius = 16;
    static constexpr int kMaxChips = 3;

    SubscriberTile(Subscriber subscriber, bool blocked, QStringList groupNames, QWidget *parent = nullptr);

    const Subscriber &subscriber() const { return m_subscriber; }
    bool isBlocked() const { return m_blocked; }
    QAbstractButton *avatar() const { return m_avatar; }
    QStringList chips() const { return m_chips; }

signals:
    void tapped();
    void avatarTapped();
    void longPressed();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Subscriber m_subscriber;
    bool m_blocked;
    QStringList m_chips;
    QAbstractButton *m_avatar = nullptr;
    bool m_hovered = false;
};

// The teacher's subscribers: four figures, four tabs with counts, a sort, a search by name or
// code, the list under join-date headings, and the actions on one subscriber. Blocking and
// removing are marks of this run only; the group changes are saved.
class SubscribersScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxContent = 1100;
    static constexpr int kPadding = 16;
    static constexpr double kCellWidth = 340;
    static constexpr int kColumnGap = 12;

    enum class Filter { Barchasi, Faol, Oquvchilarim, Bloklangan };
    struct SortMode {
        const char *key;
        const char *label;
    };
    static const QList<SortMode> &sortModes();

    explicit SubscribersScreen(QWidget *parent = nullptr);

    // The refresh action and F5: loads the list again and tells how it went.
    Task<> reload();
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    const QString &sortKey() const { return m_sortKey; }
    void chooseSort(const QString &key);
    void showSortMenu();
    AppTextField *searchField() const { return m_search; }

    // What is shown now, for the checks: the figures' values, a tab's count, the headings in order,
    // the tiles in order and the columns.
    QStringList figures() const;
    int tabCount(Filter filter) const;
    QStringList headings() const;
    QList<SubscriberTile *> tiles() const { return m_tiles; }
    SubscriberTile *tileOf(const QString &id) const;
    int columns() const { return m_columns; }
    QString emptyText() const;

    // The actions act on the subscriber's id: a sheet opened from a tile that a store change has
    // rebuilt meanwhile still acts on the right pupil.
    void showActionMenu(const QString &id);
    void showBlockedActionMenu(const QString &id);
    void showAvatarPreview(const QString &id);
    void showGuruhSelector(const QString &id);
    void handleGuruhRemove(const QString &id);
    void openProfile(const QString &id);

protected:
    void retranslate() override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void rebuildList();
    int columnsFor() const;
    std::optional<Subscriber> find(const QString &id) const;
    QList<Guruh> groupsOf(const QString &id) const;
    void confirmBlock(const Subscriber &subscriber);
    void confirmRemove(const Subscriber &subscriber);
    void confirmUnblock(const Subscriber &subscriber);
    void confirmGuruhRemove(const Subscriber &subscriber, const Guruh &guruh);
    void chooseGuruhToLeave(const Subscriber &subscriber, const QList<Guruh> &groups);
    void createGuruhFor(const Subscriber &subscriber, QPointer<ModalLayer> sheet);

    Filter m_filter = Filter::Barchasi;
    QString m_sortKey = QStringLiteral("newest");
    QString m_searchText;
    QList<QLabel *> m_figureValues;
    QList<QLabel *> m_figureLabels;
    QList<QAbstractButton *> m_tabs;
    QList<int> m_counts;
    AppTextField *m_search = nullptr;
    QAbstractButton *m_sortButton = nullptr;
    QWidget *m_hint = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QList<SubscriberTile *> m_tiles;
    QStringList m_headings;
    QString m_emptyText;
    int m_columns = 1;
    bool m_loading = false;
};
