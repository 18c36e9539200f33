#pragma once

#include "models/subscriber.h"

#include "async/task.h"
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class ApiService;

// The teacher's audience: subscribers and the platform's announcements.
class TeacherState : public QObject {
    Q_OBJECT
public:
    explicit TeacherState(QObject *parent = nullptr);
    ~TeacherState() override;

    const QList<Subscriber> &allSubscribers() const { return m_allSubscribers; }
    const QList<PlatformAnnouncement> &announcements() const { return m_announcements; }
    const QSet<QString> &removedIds() const { return m_removedIds; }
    const QSet<QString> &blockedIds() const { return m_blockedIds; }

    QList<Subscriber> subscribers() const;
    QList<Subscriber> blockedSubscribers() const;
    // Joined on the local date of `now`; a join date that could not be read never counts.
    int newSubscribersToday() const;
    int newSubscribersToday(const DateTime &now) const;

    // Never fail: a failed load keeps the lists. The subscriber load answers whether it replaced
    // the list.
    Task<bool> loadSubscribers(ApiService &api);
    Task<> loadAnnouncements(ApiService &api);

    void setBackendSubscribers(QList<Subscriber> subscribers);
    // "newest", "most_active", "most_purchases", "last_purchase"; anything else keeps the order.
    void sortSubscribers(const QString &mode);
    // Only this run's view; the next load forgets them.
    void removeSubscriber(const QString &id);
    void blockSubscriber(const QString &id);
    void unblockSubscriber(const QString &id);

signals:
    void changed();

private:
    QList<Subscriber> m_allSubscribers;
    QList<PlatformAnnouncement> m_announcements;
    QSet<QString> m_removedIds;
    QSet<QString> m_blockedIds;
};
