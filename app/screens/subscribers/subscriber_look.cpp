/*
 * Turns subscriber and group records into what the screens show: initials, activity looks,
 * join-date headings, a pupil-to-groups index, search matches and money texts. The functions are
 * independent and keep no state; the one pairing to know is that joinGroupOf() counts from a
 * reference, for which startOfDay() supplies a midnight.
 */
#include "screens/subscribers/subscriber_look.h"

#include "screens/jurnal/guruh_look.h"
#include "theme/app_colors.h"

#include <chrono>
#include <cmath>

namespace subscribers {

QString initials(const Subscriber &subscriber)
{
    const QString first =
        subscriber.firstName.isEmpty() ? QStringLiteral("?") : firstGrapheme(subscriber.firstName);
    return first + firstGrapheme(subscriber.lastName);
}

QString guruhBadge(const QString &name)
{
    return nameInitial(name, QStringLiteral("G"));
}

ActivityLook activityLook(const QString &level)
{
    if (level == QLatin1String("fire"))
        return {QStringLiteral("🔥"), QStringLiteral("Juda faol"), AppAccent::amber};
    if (level == QLatin1String("green"))
        return {QStringLiteral("🟢"), QStringLiteral("Faol"), AppAccent::green};
    if (level == QLatin1String("yellow"))
        return {QStringLiteral("🟡"), QStringLiteral("O'rtacha"), AppAccent::amber};
    // Unknown and empty levels end here too. "fire" and "yellow" share amber, so the emoji and
    // label tell them apart.
    return {QStringLiteral("🔴"), QStringLiteral("Kam faol"), AppAccent::red};
}

QString joinGroupTitle(JoinGroup group)
{
    // No default branch, so compilers can warn when a new heading is not handled.
    switch (group) {
    case JoinGroup::Today:
        return QStringLiteral("Bugun");
    case JoinGroup::Yesterday:
        return QStringLiteral("Kecha");
    case JoinGroup::ThisWeek:
        return QStringLiteral("Bu hafta");
    case JoinGroup::ThisMonth:
        return QStringLiteral("Bu oy");
    case JoinGroup::Earlier:
        break;
    }
    return QStringLiteral("Oldingi");
}

DateTime startOfDay(const DateTime &now)
{
    // Converted first, because the date in another zone can differ near midnight.
    const DateTime local = now.toLocal();
    return DateTime::local(local.year(), local.month(), local.day());
}

JoinGroup joinGroupOf(const Subscriber &subscriber, const DateTime &reference)
{
    if (!subscriber.joinedAtKnown)
        return JoinGroup::Earlier;
    using Micro = std::chrono::microseconds;
    const qint64 day = std::chrono::duration_cast<Micro>(std::chrono::hours(24)).count();
    // Positive for joins before the reference, and rounded up to days. With midnight as reference,
    // 23:00 yesterday is 1 hour before and counts as 1; 10:00 today is −10 hours and truncates to
    // 0.
    const qint64 before = (reference - subscriber.joinedAt).count();
    // Any part of a day before midnight is that day: a join at 23:00 yesterday is "Kecha".
    const qint64 days = before > 0 ? (before + day - 1) / day : before / day;
    if (days == 0)
        return JoinGroup::Today;
    if (days == 1)
        return JoinGroup::Yesterday;
    if (days < 7)
        return JoinGroup::ThisWeek;
    if (days < 30)
        return JoinGroup::ThisMonth;
    return JoinGroup::Earlier;
}

QHash<QString, QList<Guruh>> pupilGroups(const QList<Guruh> &groups)
{
    QHash<QString, QList<Guruh>> map;
    for (const Guruh &g : groups) {
        for (const Subscriber &pupil : g.students) {
            QList<Guruh> &held = map[pupil.id];
            // A group that lists the pupil twice is still one group of the pupil.
            if (held.isEmpty() || held.last().id != g.id)
                held.append(g);
        }
    }
    return map;
}

bool matchesSearch(const Subscriber &subscriber, const QString &search)
{
    if (search.isEmpty())
        return true;
    // The needle is not trimmed, so spaces in it count.
    const QString needle = search.toLower();
    return subscriber.fullName().toLower().contains(needle) || subscriber.userCode.toLower().contains(needle);
}

namespace {

// `value` in whole units of `unit`, the half going up on the exact value.
double roundTo(double value, double unit)
{
    // Comparing the remainder works without rounding the quotient: 12,500 in thousands leaves 500,
    // and 500 * 2 >= 1,000 gives 13.
    const double whole = std::floor(value / unit);
    const double rest = value - whole * unit;
    return rest * 2 >= unit ? whole + 1 : whole;
}

} // namespace

QString formatMoney(double value)
{
    if (!std::isfinite(value))
        value = 0;
    constexpr double kMillion = 1'000'000;
    constexpr double kThousand = 1'000;
    double rounded = value;
    // A value that rounds up to the band's limit falls through: 999.6 becomes 1,000 and prints
    // "1,000 so'm"; 999,600 becomes "1.0 mln so'm".
    if (value < kThousand) {
        rounded = roundTo(value, 1);
        if (rounded < kThousand)
            return QString::number(qint64(rounded)) + QStringLiteral(" so'm");
    }
    if (rounded < kMillion) {
        const double thousands = roundTo(rounded, kThousand);
        if (thousands < kThousand)
            return QString::number(qint64(thousands)) + QStringLiteral(",000 so'm");
        rounded = thousands * kThousand;
    }
    // Counted in tenths of a million: 2,450,000 gives 25, split into "2" and "5".
    const qint64 tenths = qint64(roundTo(rounded, kMillion / 10));
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10) +
           QStringLiteral(" mln so'm");
}

} // namespace subscribers
