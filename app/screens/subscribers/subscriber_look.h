#pragma once

#include "models/date_time.h"
#include "models/guruh.h"
#include "models/subscriber.h"

#include <QColor>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QString>

// What the subscribers list, its sheets and a subscriber's profile derive from the records.
namespace subscribers {

// The first grapheme of the first name ("?" without one) and that of the last name, case kept.
QString initials(const Subscriber &subscriber);
// The name a search compares its text with.
inline QString lowerFullName(const Subscriber &subscriber)
{
    return subscriber.fullName().toLower();
}
// Gives the label an object name and hands it back, so a row is built in one expression.
inline QLabel *named(QLabel *label, const char *name)
{
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
// The first grapheme of a group name in upper case, "G" for an empty name.
QString guruhBadge(const QString &name);

struct ActivityLook {
    QString emoji;
    QString label;
    QColor color;
};
// "fire", "green", "yellow"; any other level is the red "Kam faol".
ActivityLook activityLook(const QString &level);

// The join-date headings, in the order they are listed.
enum class JoinGroup { Today, Yesterday, ThisWeek, ThisMonth, Earlier };
QString joinGroupTitle(JoinGroup group);
// 00:00 of the local date of `now`.
DateTime startOfDay(const DateTime &now);
// Whole 24-hour days from the join to `reference`, truncated toward zero, give the heading; a
// join date that could not be read is "Oldingi".
JoinGroup joinGroupOf(const Subscriber &subscriber, const DateTime &reference);

// Subscriber id → the groups that hold a pupil with that id, in group order.
QHash<QString, QList<Guruh>> pupilGroups(const QList<Guruh> &groups);

// An empty search keeps everyone; else the full name or the code holds it, ignoring case.
bool matchesSearch(const Subscriber &subscriber, const QString &search);

// "2.5 mln so'm", "13,000 so'm", "0 so'm". The value is rounded once to its band's unit, half up,
// and a rounded value that reaches the next band is written in that band.
QString formatMoney(double value);

} // namespace subscribers
