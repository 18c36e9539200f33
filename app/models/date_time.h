#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

// An instant with microsecond precision that remembers whether it is shown in UTC or in the
// local time of the TZ environment. Equality needs the same instant and the same zone; the
// ordering compares instants only.
class DateTime {
public:
    using Instant = std::chrono::sys_time<std::chrono::microseconds>;

    // Instants are kept within 100,000,000 days of the epoch, as the backend's dates are.
    static constexpr qint64 kMaxEpochMilliseconds = 8'640'000'000'000'000;

    DateTime() = default; // the epoch, UTC
    static DateTime now();
    static DateTime fromEpochMilliseconds(qint64 milliseconds, bool utc = false);
    static DateTime fromEpochMicroseconds(qint64 microseconds, bool utc = false);
    // Wall-clock parts; out-of-range parts carry over (month 13 is January of the next year).
    // A value beyond the supported range gives the epoch.
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                          int millisecond = 0, int microsecond = 0);
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);

    // ISO-8601: date, optionally "T" or a space and a time with an optional fraction, and an
    // optional "Z" or offset. With a zone designator the result is UTC, else local time.
    static std::optional<DateTime> parse(QStringView text);
    // Date and time, milliseconds always, microseconds when not zero, "Z" only for UTC.
    QString toIso8601() const;

    qint64 millisecondsSinceEpoch() const;
    qint64 microsecondsSinceEpoch() const { return m_instant.time_since_epoch().count(); }
    Instant instant() const { return m_instant; }
    bool isUtc() const { return m_utc; }
    DateTime toUtc() const { return DateTime(m_instant, true); }
    DateTime toLocal() const { return DateTime(m_instant, false); }
    DateTime plus(std::chrono::microseconds span) const { return DateTime(m_instant + span, m_utc); }

    // Parts in the value's own zone.
    int year() const { return parts().year; }
    int month() const { return parts().month; }
    int day() const { return parts().day; }
    int hour() const { return parts().hour; }
    int minute() const { return parts().minute; }
    int second() const { return parts().second; }
    int millisecond() const { return parts().microsecond / 1000; }
    int microsecond() const { return parts().microsecond % 1000; }
    // Offset of the local zone at this instant; 0 for UTC values.
    std::chrono::seconds offset() const;

    bool isBefore(const DateTime &other) const { return m_instant < other.m_instant; }
    bool isAfter(const DateTime &other) const { return m_instant > other.m_instant; }
    bool isAtSameMomentAs(const DateTime &other) const { return m_instant == other.m_instant; }
    bool operator==(const DateTime &other) const = default;
    bool operator<(const DateTime &other) const { return isBefore(other); }
    bool operator>(const DateTime &other) const { return isAfter(other); }
    bool operator<=(const DateTime &other) const { return !isAfter(other); }
    bool operator>=(const DateTime &other) const { return !isBefore(other); }
    std::chrono::microseconds operator-(const DateTime &other) const { return m_instant - other.m_instant; }

    // For the UI edge: millisecond precision, UTC or local as held.
    QDateTime toQDateTime() const;
    static DateTime fromQDateTime(const QDateTime &value);

private:
    struct Parts {
        qint64 year;
        int month, day, hour, minute, second, microsecond;
    };
    DateTime(Instant instant, bool utc) : m_instant(instant), m_utc(utc) {}
    Parts parts() const;
    static std::optional<DateTime> fromParts(qint64 year, qint64 month, qint64 day, qint64 hour,
                                             qint64 minute, qint64 second, qint64 micros, bool utc);

    Instant m_instant{};
    bool m_utc = true;
};
