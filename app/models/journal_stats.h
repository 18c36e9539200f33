#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

// One pupil of a group's learning statistics, as the backend computes them.
struct GroupStatPupil {
    QString fullName = QStringLiteral("O'quvchi");
    QString phone;
    std::optional<QString> profilePhoto;
    std::optional<QString> joinedAt;
    bool active = true;
    qint64 testPercent = 0;
    qint64 videoPercent = 0;
    qint64 totalStars = 0;

    // Throws TypeError for a value of the wrong kind.
    static GroupStatPupil fromJson(const json::Json &object);
    // The `students` of a statistics reply; a reply that is not an object throws.
    static QList<GroupStatPupil> listFromReply(const json::Json &reply);
};

// The header figures: averages over the values above 0 (whole-number division) and the star total.
struct GroupStatSummary {
    qint64 testAverage = 0;
    qint64 videoAverage = 0;
    qint64 starTotal = 0;

    static GroupStatSummary of(const QList<GroupStatPupil> &pupils);
};

// The first letters of the first two words in upper case; "?" for a blank name.
QString nameInitials(const QString &name);
// "05.03.2024" for an ISO date or date-time (a zoned value by its UTC date); "-" otherwise.
QString statDateText(const std::optional<QString> &value);

// One pupil of a homework's statistics.
struct HomeworkStatPupil {
    // What the star button of a completed pupil shows, decided in this order.
    enum class Star { Hidden, Given, LockedContent, LockedToday, Available };

    QString status;
    QString studentId;
    QString studentName;
    QString phone;
    std::optional<qint64> videoPercent;
    std::optional<qint64> testPercent;
    bool starGiven = false;
    bool warningSent = false;
    qint64 starBalance = 0;
    bool starredToday = false;
    bool contentStarred = false;
    bool opened = false;
    std::optional<DateTime> completedAt;

    // Throws TypeError for a flag that is not true or false, or a number of the wrong kind.
    static HomeworkStatPupil fromJson(const json::Json &object);
    // Only completed pupils with a full test score (absent counts as 0) have a star button.
    Star star() const;
};

// The statistics of one homework; the counts fall back to the pupils' statuses.
struct HomeworkStats {
    qint64 totalStudents = 0;
    qint64 completedCount = 0;
    qint64 pendingCount = 0;
    qint64 missedCount = 0;
    std::optional<QString> contentName;
    QList<HomeworkStatPupil> students;

    // Throws TypeError for a reply that is not an object or a count that is not an integer.
    static HomeworkStats fromJson(const json::Json &reply);
    QList<HomeworkStatPupil> withStatus(const QString &status) const;
};
