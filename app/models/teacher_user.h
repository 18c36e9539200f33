#pragma once

#include "services/json.h"

#include <QString>

// The signed-in teacher, read from the backend's teacher object.
struct TeacherUser {
    QString id;
    QString shortCode;
    QString firstName;
    QString lastName;
    QString phone;
    QString specializationKey;
    QString specializationTitle;
    QString specializationCategory;
    qint64 warnings = 0;

    // Throws TypeError when a required text is missing or "warnings" is not a number.
    static TeacherUser fromJson(const json::Json &object);
    TeacherUser withNames(const QString &first, const QString &last) const;

    bool operator==(const TeacherUser &) const = default;
};
