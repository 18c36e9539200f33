#pragma once

#include "models/app_notification.h"

#include "async/task.h"
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ApiService;

// The teacher's notifications, in the backend's order.
class NotificationState : public QObject {
    Q_OBJECT
public:
    explicit NotificationState(ApiService &api, QObject *parent = nullptr);
    ~NotificationState() override;

    ApiService &api;
    const QList<AppNotification> &items() const { return m_items; }
    bool isLoading() const { return m_isLoading; }
    int unreadCount() const;

    // Never fails.
    Task<> reload();
    // Read at once; a refused request is ignored.
    Task<> markRead(QString id);
    // A category, or "all".
    Task<> markAllRead(QString category);
    // Put back at its place when the backend refuses the deletion.
    Task<std::optional<QString>> delete_(QString id);

signals:
    void changed();

private:
    bool contains(const QString &id) const;

    QList<AppNotification> m_items;
    bool m_isLoading = false;
};
