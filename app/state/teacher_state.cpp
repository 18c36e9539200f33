/*
 * Holds the subscribers and announcements, and derives the visible and blocked lists on demand.
 * Removing or blocking only records an id in a set; m_allSubscribers keeps the record, and the
 * getters filter by those sets. A fresh subscriber list passes through setBackendSubscribers(),
 * which also empties both sets. Big lists are read and released through the records helpers, to
 * keep that work off the event loop.
 */
#include "state/teacher_state.h"

#include "services/api_service.h"
#include "state/row_reader.h"

#include <QPointer>

#include <algorithm>

TeacherState::TeacherState(QObject *parent) : QObject(parent)
{
}

TeacherState::~TeacherState()
{
    // Thousands of subscribers are taken apart on a worker, not in the event loop.
    records::release(std::move(m_allSubscribers));
}

QList<Subscriber> TeacherState::subscribers() const
{
    QList<Subscriber> result;
    for (const Subscriber &s : m_allSubscribers)
        if (!m_removedIds.contains(s.id) && !m_blockedIds.contains(s.id))
            result.append(s);
    return result;
}

// Looks at the blocked ids alone, so a subscriber who was both removed and blocked is still listed
// here.
QList<Subscriber> TeacherState::blockedSubscribers() const
{
    QList<Subscriber> result;
    for (const Subscriber &s : m_allSubscribers)
        if (m_blockedIds.contains(s.id))
            result.append(s);
    return result;
}

int TeacherState::newSubscribersToday() const
{
    return newSubscribersToday(DateTime::now());
}

// Counts over the full list, including removed and blocked subscribers.
int TeacherState::newSubscribersToday(const DateTime &now) const
{
    const DateTime today = now.toLocal();
    int count = 0;
    for (const Subscriber &s : m_allSubscribers) {
        if (!s.joinedAtKnown)
            continue;
        // Both moments are converted before their dates are compared. At UTC+5, someone who joined
        // at 20:00 UTC on the 4th joined at 01:00 on the 5th, and counts when today is the 5th.
        const DateTime joined = s.joinedAt.toLocal();
        if (joined.year() == today.year() && joined.month() == today.month() && joined.day() == today.day())
            ++count;
    }
    return count;
}

Task<bool> TeacherState::loadSubscribers(ApiService &api)
{
    QPointer<TeacherState> self(this);
    QList<Subscriber> list;
    try {
        json::Json rows = co_await api.getSubscribers();
        // Captures nothing, as it may run on a worker. An exception from a single row ends the
        // whole load, so a partly read list is never shown.
        auto readAll = [](const json::Json &read) {
            QList<Subscriber> subscribers;
            for (const json::Json &row : read)
                subscribers.append(Subscriber::fromJson(row));
            return subscribers;
        };
        // Named: this compiler destroys temporaries of a co_await expression twice.
        Task<QList<Subscriber>> reading = records::read(std::move(rows), std::move(readAll));
        list = co_await std::move(reading);
    } catch (...) {
        co_return false; // keep what is shown
    }
    if (!self) {
        // Nobody is left to take the list, yet it can be large, so it is released the same way as
        // a replaced one.
        records::release(std::move(list));
        co_return false;
    }
    self->setBackendSubscribers(std::move(list));
    co_return true;
}

Task<> TeacherState::loadAnnouncements(ApiService &api)
{
    QPointer<TeacherState> self(this);
    QList<PlatformAnnouncement> list;
    try {
        const json::Json rows = co_await api.getAnnouncements();
        // Rows are read here directly, without a worker, and one that throws discards the whole
        // reply.
        for (const json::Json &row : rows)
            list.append(PlatformAnnouncement::fromJson(row));
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    m_announcements = std::move(list);
    emit changed();
}

void TeacherState::setBackendSubscribers(QList<Subscriber> subscribers)
{
    // The exchange puts the new list in place before the old one is handed over for release.
    records::release(std::exchange(m_allSubscribers, std::move(subscribers)));
    // The sets described the previous list; kept, they would go on hiding subscribers that the
    // backend still reports.
    m_removedIds.clear();
    m_blockedIds.clear();
    emit changed();
}

void TeacherState::sortSubscribers(const QString &mode)
{
    QList<Subscriber> copy = m_allSubscribers;
    // Sorts from highest to lowest by whatever the key returns, so dates and counts share one
    // comparison. Being stable, it leaves equals in their earlier order: sessions 5, 9, 5 become
    // 9, then the first 5, then the second.
    auto by = [&copy](auto key) {
        std::stable_sort(copy.begin(), copy.end(),
                         [&key](const Subscriber &a, const Subscriber &b) { return key(a) > key(b); });
    };
    if (mode == QLatin1String("newest"))
        by([](const Subscriber &s) { return s.joinedAt; });
    else if (mode == QLatin1String("most_active"))
        by([](const Subscriber &s) { return s.activityStats.totalSessions; });
    else if (mode == QLatin1String("most_purchases"))
        by([](const Subscriber &s) { return s.purchasedContents.size(); });
    else if (mode == QLatin1String("last_purchase"))
        by([](const Subscriber &s) { return s.lastPurchaseDate(); });
    // An unknown mode arrives here with an unsorted copy, so the order stays while changed() is
    // still emitted.
    m_allSubscribers = std::move(copy);
    emit changed();
}

void TeacherState::removeSubscriber(const QString &id)
{
    // There is no counterpart that takes an id out again; only a new backend list brings the
    // subscriber back.
    m_removedIds.insert(id);
    emit changed();
}

void TeacherState::blockSubscriber(const QString &id)
{
    m_blockedIds.insert(id);
    emit changed();
}

void TeacherState::unblockSubscriber(const QString &id)
{
    m_blockedIds.remove(id);
    emit changed();
}
