/*
 * Turns calendar readings and ISO-8601 text into microseconds since 1970 in UTC, and back. Parsed
 * text and the local and UTC constructors meet in fromParts, which carries over large parts,
 * converts local readings to UTC and checks the range. The getters and toIso8601 go the other way
 * through parts, which adds the zone's offset and splits the sum. Signed times are divided with
 * floorDiv on both paths, so that instants before 1970 fall into the right second and day.
 */
#include "models/date_time.h"

#include "services/ascii.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kSecondsPerDay = 86'400;
// This is 8.64e18, just below the 9.22e18 a qint64 can hold, so a bounded value still fits after a
// zone offset is added.
constexpr qint64 kMaxMicros = DateTime::kMaxEpochMilliseconds * 1000;

// Plain division rounds towards zero, which would put times before the epoch one unit too late: -1
// / 1000 is 0 there and -1 here.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days from 1970-01-01 of a proleptic Gregorian date (month 1..12).
qint64 daysFromCivil(qint64 year, qint64 month, qint64 day)
{
    // Years are counted from March so that the leap day comes last; January and February belong to
    // the year before.
    year -= month <= 2;
    const qint64 era = floorDiv(year, 400);
    const qint64 yoe = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April
    // (m = 1), 61 for May (m = 2).
    const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, with the same March-based year; the two must change together.
void civilFromDays(qint64 days, qint64 &year, int &month, int &day)
{
    days += 719468;
    const qint64 era = floorDiv(days, 146097);
    const qint64 doe = days - era * 146097;
    // Takes the leap days out before dividing by 365, so that the last day of an era stays in its
    // last year: 146096 becomes 145999, which gives 399.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2);
}

// The local zone's offset at a UTC second, as the TZ environment defines it.
qint64 localOffsetAt(qint64 utcSeconds)
{
#if defined(Q_OS_WIN)
    // No tm_gmtoff there; Qt reads the system's zone rules.
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime).offsetFromUtc();
#else
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm parts{};
    // A second that cannot be converted is treated as if the zone were UTC.
    if (!localtime_r(&t, &parts))
        return 0;
    return parts.tm_gmtoff;
#endif
}

// Microseconds of a wall-clock reading taken as local time.
qint64 localWallToUtc(qint64 wallMicros)
{
    const qint64 wallSeconds = floorDiv(wallMicros, kMicrosPerSecond);
    // The offset depends on the UTC instant that is being sought. The reading is first taken as
    // UTC to get a guess, then the offset at the corrected instant is used. With a steady offset
    // of +5 hours, 12:00 looks up 12:00 UTC, then 07:00 UTC, and gives 07:00 UTC.
    const qint64 first = localOffsetAt(wallSeconds);
    const qint64 second = localOffsetAt(wallSeconds - first);
    return wallMicros - second * kMicrosPerSecond;
}

// Reads `count` ASCII digits at `pos`.
bool digits(QStringView text, qsizetype &pos, int count, qint64 &value)
{
    if (pos + count > text.size())
        return false;
    qint64 result = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (!ascii::isDigit(c))
            return false;
        result = result * 10 + (c.unicode() - '0');
    }
    // Written only once all digits are read, so a failed call leaves pos and value untouched and
    // the caller can try another reading.
    pos += count;
    value = result;
    return true;
}

struct DateFields {
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micros = 0;
    bool utc = false;
};

// Everything after the year; the grammar is fixed from here, so no backtracking is needed.
bool readRest(QStringView text, qsizetype pos, DateFields &r)
{
    auto at = [&](char c) { return pos < text.size() && text[pos] == QLatin1Char(c); };
    if (at('-'))
        ++pos;
    if (!digits(text, pos, 2, r.month))
        return false;
    if (at('-'))
        ++pos;
    if (!digits(text, pos, 2, r.day))
        return false;
    if (pos == text.size())
        return true;
    if (!at('T') && !at(' '))
        return false;
    ++pos;
    if (!digits(text, pos, 2, r.hour))
        return false;
    const auto optionalPart = [&](qint64 &value) {
        // The colon is skipped on a copy, so pos stays in front of it when two digits do not
        // follow.
        qsizetype probe = pos;
        if (probe < text.size() && text[probe] == QLatin1Char(':'))
            ++probe;
        if (digits(text, probe, 2, value)) {
            pos = probe;
            return true;
        }
        return false;
    };
    // The order matters: seconds are tried only after minutes, and a fraction only after seconds.
    if (optionalPart(r.minute) && optionalPart(r.second) && (at('.') || at(','))) {
        ++pos;
        const qsizetype start = pos;
        while (pos < text.size() && ascii::isDigit(text[pos]))
            ++pos;
        if (pos == start)
            return false;
        // Six digits are kept, further ones dropped.
        qint64 micros = 0;
        // Missing places count as zeros, so ".5" gives 500000.
        for (int i = 0; i < 6; ++i)
            micros = micros * 10 + (start + i < pos ? text[start + i].unicode() - '0' : 0);
        r.micros = micros;
    }
    if (pos == text.size())
        return true;
    if (at(' '))
        ++pos;
    if (at('z') || at('Z')) {
        ++pos;
        r.utc = true;
    } else if (at('+') || at('-')) {
        const qint64 sign = at('-') ? -1 : 1;
        ++pos;
        qint64 hours = 0;
        qint64 minutes = 0;
        if (!digits(text, pos, 2, hours))
            return false;
        optionalPart(minutes);
        // The offset is taken off the minutes, which may go negative: "12:00+05:00" leaves -300,
        // and fromParts turns that into 07:00 UTC.
        r.minute -= sign * (minutes + 60 * hours);
        r.utc = true;
    } else {
        return false;
    }
    // Leftover text is a failure, which makes parse try a shorter year.
    return pos == text.size();
}

} // namespace

DateTime DateTime::now()
{
    const auto micros =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    return DateTime(micros, false);
}

DateTime DateTime::fromEpochMilliseconds(qint64 milliseconds, bool utc)
{
    // Clamped before the multiplication, which could overflow on a large input.
    const qint64 bounded = std::clamp(milliseconds, -kMaxEpochMilliseconds, kMaxEpochMilliseconds);
    return DateTime(Instant(std::chrono::microseconds(bounded * 1000)), utc);
}

DateTime DateTime::fromEpochMicroseconds(qint64 microseconds, bool utc)
{
    return DateTime(Instant(std::chrono::microseconds(std::clamp(microseconds, -kMaxMicros, kMaxMicros))),
                    utc);
}

std::optional<DateTime> DateTime::fromParts(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                                            qint64 second, qint64 micros, bool utc)
{
    // Beyond these the instant is out of range anyway; the check keeps the sums below small.
    constexpr qint64 kPartLimit = 4'000'000'000;
    for (qint64 part : {year, month, day, hour, minute, second, micros / 1'000'000})
        if (part > kPartLimit || part < -kPartLimit)
            return std::nullopt;
    if (year > 1'000'000 || year < -1'000'000)
        return std::nullopt;
    // daysFromCivil needs a month from 1 to 12. Month 13 becomes month 1 of the next year, and
    // month 0 becomes month 12 of the year before. Days and smaller parts need no such step, as
    // they are simply added to the sum.
    year += floorDiv(month - 1, 12);
    month = month - 1 - floorDiv(month - 1, 12) * 12 + 1;
    // Parts within the limit can still add up to about 10^20 microseconds, more than 64 bits hold,
    // so the sum stays in 128 bits until its range is checked.
    const __int128 days = daysFromCivil(year, month, 1) + (day - 1);
    const __int128 seconds = ((days * 24 + hour) * 60 + minute) * 60 + second;
    const __int128 total = seconds * kMicrosPerSecond + micros;
    // Local readings may move by a day at most when converted.
    if (total > kMaxMicros + kSecondsPerDay * kMicrosPerSecond ||
        total < -kMaxMicros - kSecondsPerDay * kMicrosPerSecond)
        return std::nullopt;
    qint64 value = static_cast<qint64>(total);
    if (!utc)
        value = localWallToUtc(value);
    // Checked again because the step from local time to UTC can cross the limit.
    if (value > kMaxMicros || value < -kMaxMicros)
        return std::nullopt;
    return DateTime(Instant(std::chrono::microseconds(value)), utc);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond)
{
    return fromParts(year, month, day, hour, minute, second, qint64(millisecond) * 1000 + microsecond, false)
        .value_or(DateTime(Instant{}, false));
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond)
{
    return fromParts(year, month, day, hour, minute, second, qint64(millisecond) * 1000 + microsecond, true)
        .value_or(DateTime());
}

std::optional<DateTime> DateTime::parse(QStringView text)
{
    // The shortest accepted form, "YYYYMMDD", has eight characters.
    if (text.size() < 8)
        return std::nullopt;
    qsizetype start = 0;
    qint64 sign = 1;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        sign = text[0] == QLatin1Char('-') ? -1 : 1;
        start = 1;
    }
    // The year takes four to six digits; the longest that lets the rest read wins.
    for (int length = 6; length >= 4; --length) {
        // Each attempt starts with fresh fields, since a failed one may have filled some.
        // "20240315" fails with a six-digit year, as "15" leaves no day, and with a five-digit
        // one, then reads as 2024, 03, 15.
        qsizetype pos = start;
        DateFields r;
        if (!digits(text, pos, length, r.year))
            continue;
        if (!readRest(text, pos, r))
            continue;
        // Fields are not held to the calendar: "2024-02-30" carries over to 1 March 2024.
        return fromParts(sign * r.year, r.month, r.day, r.hour, r.minute, r.second, r.micros, r.utc);
    }
    return std::nullopt;
}

std::chrono::seconds DateTime::offset() const
{
    if (m_utc)
        return std::chrono::seconds(0);
    return std::chrono::seconds(localOffsetAt(floorDiv(microsecondsSinceEpoch(), kMicrosPerSecond)));
}

DateTime::Parts DateTime::parts() const
{
    // With the offset added, the sum can be split as if it were UTC. One microsecond before the
    // epoch, shown in UTC, gives second -1 and day -1, hence 1969-12-31 23:59:59.999999.
    const qint64 micros = microsecondsSinceEpoch() + offset().count() * kMicrosPerSecond;
    const qint64 seconds = floorDiv(micros, kMicrosPerSecond);
    const qint64 days = floorDiv(seconds, kSecondsPerDay);
    const qint64 secondOfDay = seconds - days * kSecondsPerDay;
    Parts p{};
    civilFromDays(days, p.year, p.month, p.day);
    p.hour = int(secondOfDay / 3600);
    p.minute = int(secondOfDay / 60 % 60);
    p.second = int(secondOfDay % 60);
    p.microsecond = int(micros - seconds * kMicrosPerSecond);
    return p;
}

qint64 DateTime::millisecondsSinceEpoch() const
{
    return floorDiv(microsecondsSinceEpoch(), 1000);
}

QString DateTime::toIso8601() const
{
    const Parts p = parts();
    char buffer[64];
    const qint64 absYear = p.year < 0 ? -p.year : p.year;
    int length;
    // Other years get a sign and six digits, as in "+012345", which is the longest year parse
    // reads.
    if (p.year >= -9999 && p.year <= 9999)
        length = std::snprintf(buffer, sizeof buffer, "%s%04lld", p.year < 0 ? "-" : "",
                               static_cast<long long>(absYear));
    else
        length = std::snprintf(buffer, sizeof buffer, "%s%06lld", p.year < 0 ? "-" : "+",
                               static_cast<long long>(absYear));
    length += std::snprintf(buffer + length, sizeof buffer - length, "-%02d-%02dT%02d:%02d:%02d.%03d",
                            p.month, p.day, p.hour, p.minute, p.second, p.microsecond / 1000);
    if (p.microsecond % 1000 != 0)
        length += std::snprintf(buffer + length, sizeof buffer - length, "%03d", p.microsecond % 1000);
    // Local values are written without an offset, so reading the text under another zone gives
    // another instant.
    if (m_utc)
        buffer[length++] = 'Z';
    return QString::fromLatin1(buffer, length);
}

QDateTime DateTime::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), m_utc ? Qt::UTC : Qt::LocalTime);
}

DateTime DateTime::fromQDateTime(const QDateTime &value)
{
    // A value with a fixed offset or a named zone keeps its instant but comes back as local time.
    return fromEpochMilliseconds(value.toMSecsSinceEpoch(), value.timeSpec() == Qt::UTC);
}
