/*
 * Keeps the notification list in memory and sends changes to the backend through coroutines. A
 * reload swaps in a whole new list, while marking and deleting change the list first, announce it
 * with changed(), and then send the request. Only a refused deletion is undone and reported. After
 * a suspension the list is touched only once a QPointer has shown that the object is still alive.
 */
#include "state/notification_state.h"

#include "services/api_service.h"
#include "state/outcome.h"
#include "state/row_reader.h"

#include <QPointer>

NotificationState::NotificationState(ApiService &api, QObject *parent) : QObject(parent), api(api)
{
}

NotificationState::~NotificationState()
{
    // Thousands of notifications are taken apart on a worker, not in the event loop.
    records::release(std::move(m_items));
}

bool NotificationState::contains(const QString &id) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [&id](const AppNotification &n) { return n.id == id; });
}

int NotificationState::unreadCount() const
{
    int count = 0;
    for (const AppNotification &n : m_items)
        count += n.isRead ? 0 : 1;
    return count;
}

Task<> NotificationState::reload()
{
    QPointer<NotificationState> self(this);
    // Taken before the first suspension, because the member cannot be read once this object is
    // gone.
    ApiService &client = api;
    if (!client.token())
        co_return;
    m_isLoading = true;
    emit changed();
    // Stays empty when the request fails: the old list is then kept, and the loading flag is still
    // cleared below.
    std::optional<json::Json> rows;
    try {
        rows = co_await client.getNotifications();
    } catch (...) {
    }
    if (!self)
        co_return;
    if (rows) {
        auto readAll = [](const json::Json &list) {
            QList<AppNotification> read;
            try {
                // If the third of five rows throws, the first two are returned and replace the old
                // list.
                for (const json::Json &row : list)
                    read.append(AppNotification::fromJson(row));
            } catch (...) {
                // An unreadable row ends the list there.
            }
            return read;
        };
        // Named: this compiler destroys temporaries of a co_await expression twice.
        Task<QList<AppNotification>> reading = records::read(std::move(*rows), std::move(readAll));
        QList<AppNotification> items = co_await std::move(reading);
        if (!self) {
            records::release(std::move(items));
            co_return;
        }
        records::release(std::exchange(m_items, std::move(items)));
    }
    m_isLoading = false;
    emit changed();
}

Task<> NotificationState::markRead(QString id)
{
    ApiService &client = api;
    auto it =
        std::find_if(m_items.begin(), m_items.end(), [&id](const AppNotification &n) { return n.id == id; });
    // An unknown or already read id sends no request and emits nothing.
    if (it == m_items.end() || it->isRead)
        co_return;
    it->isRead = true;
    emit changed();
    try {
        co_await client.markNotificationRead(id);
    } catch (...) {
        // Stays read here; the next reload shows the backend's state.
    }
}

Task<> NotificationState::markAllRead(QString category)
{
    ApiService &client = api;
    const bool all = category == QLatin1String("all");
    // Ids are copied out because a reload may replace m_items while a request below is pending.
    QStringList marked;
    for (AppNotification &n : m_items) {
        if (!n.isRead && (all || n.cat == category)) {
            n.isRead = true;
            marked.append(n.id);
        }
    }
    if (!marked.isEmpty())
        emit changed();
    // The backend's read-all marks every category, so one category is marked one by one.
    if (all) {
        try {
            co_await client.markAllNotificationsRead();
        } catch (...) {
        }
        co_return;
    }
    // Each id has its own try, so one refusal does not stop the rest.
    for (const QString &id : marked) {
        try {
            co_await client.markNotificationRead(id);
        } catch (...) {
        }
    }
}

Task<std::optional<QString>> NotificationState::delete_(QString id)
{
    QPointer<NotificationState> self(this);
    ApiService &client = api;
    // Positions are those before the removal, in ascending order, which the undo below relies on.
    QList<std::pair<qsizetype, AppNotification>> removed;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id)
            removed.append({i, m_items[i]});
    m_items.removeIf([&id](const AppNotification &n) { return n.id == id; });
    emit changed();
    std::exception_ptr failure;
    try {
        co_await client.deleteNotification(id);
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    // A reload meanwhile may have brought it back already.
    if (self && !removed.isEmpty() && !self->contains(id)) {
        // Ascending order restores the places: with B taken from A B C B, inserting at 1 and then
        // 3 rebuilds the list. The min() covers a list that became shorter meanwhile.
        for (const auto &[index, n] : removed)
            self->m_items.insert(std::min(index, self->m_items.size()), n);
        emit self->changed();
    }
    co_return errorText(failure);
}
