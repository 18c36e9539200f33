#pragma once

#include "models/date_time.h"
#include "models/subscriber.h"
#include "services/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// A map keyed by text that keeps its keys in the order they were added, so that a group's
// attendance is written back in the order it was read. Lookups are linear: a group holds a few
// hundred dates and a few dozen pupils at most.
template <typename V> class TextMap {
public:
    using Entry = std::pair<QString, V>;
    using const_iterator = typename QList<Entry>::const_iterator;

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    bool contains(const QString &key) const { return find(key) >= 0; }
    V value(const QString &key, const V &fallback = V()) const
    {
        const qsizetype at = find(key);
        return at < 0 ? fallback : m_entries[at].second;
    }
    // The value under key, added empty at the end when absent.
    V &operator[](const QString &key)
    {
        qsizetype at = find(key);
        if (at < 0) {
            m_entries.append({key, V()});
            at = m_entries.size() - 1;
        }
        return m_entries[at].second;
    }
    // Replaces the value in its place, or adds it at the end.
    void insert(const QString &key, V value) { (*this)[key] = std::move(value); }
    void remove(const QString &key)
    {
        m_entries.removeIf([&key](const Entry &entry) { return entry.first == key; });
    }
    QStringList keys() const
    {
        QStringList result;
        for (const Entry &entry : m_entries)
            result.append(entry.first);
        return result;
    }
    const_iterator begin() const { return m_entries.cbegin(); }
    const_iterator end() const { return m_entries.cend(); }

    // Order counts: two maps with the same entries in another order are written differently.
    bool operator==(const TextMap &) const = default;

private:
    qsizetype find(const QString &key) const
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].first == key)
                return i;
        return -1;
    }

    QList<Entry> m_entries;
};

// One journal group: its pupils and their attendance by day. Stored whole as the "data" of a
// "journal_class" contents row.
struct Guruh {
    using Marks = TextMap<QString>;    // day → mark
    using Attendance = TextMap<Marks>; // pupil id → marks, in the order read or added

    QString id;
    QString name;
    DateTime createdAt;
    QList<Subscriber> students;
    QString subject;
    std::optional<QString> color; // "#RRGGBB"; none is the default accent
    QStringList attendanceDates;  // "YYYY-MM-DD", ascending
    Attendance attendance;

    // Throws TypeError when the object cannot be read.
    static Guruh fromJson(const json::Json &object);
    json::Json toJson() const;

    // An omitted argument keeps the field; for `color` an explicit none clears it.
    struct Changes {
        std::optional<QString> name;
        std::optional<QList<Subscriber>> students;
        std::optional<std::optional<QString>> color;
        std::optional<QStringList> attendanceDates;
        std::optional<Attendance> attendance;
    };
    Guruh copyWith(const Changes &changes) const;

    bool hasStudent(const QString &studentId) const;

    bool operator==(const Guruh &) const = default;
};
