/*
 * Reads the signed-in teacher from the backend's object and makes renamed copies of the record.
 */
#include "models/teacher_user.h"

TeacherUser TeacherUser::fromJson(const json::Json &object)
{
    json::requireObject(object, "teacher");
    TeacherUser user;
    user.id = json::requiredText(object, "id");
    user.shortCode = json::textFormOf(object, "shortCode");
    user.firstName = json::requiredText(object, "firstName");
    user.lastName = json::requiredText(object, "lastName");
    user.phone = json::requiredText(object, "phone");
    user.specializationKey = json::textFormOf(object, "specializationKey");
    user.specializationTitle = json::textFormOf(object, "specializationTitle");
    user.specializationCategory = json::textFormOf(object, "specializationCategory");
    // The fallback of 0 equals the field's own default.
    user.warnings = json::truncatedNumber(object, "warnings", 0);
    return user;
}

// Works on a copy and leaves this record as it was; everything but the two names, such as id and
// phone, carries over.
TeacherUser TeacherUser::withNames(const QString &first, const QString &last) const
{
    TeacherUser copy = *this;
    copy.firstName = first;
    copy.lastName = last;
    return copy;
}
