/*
 * Converts a journal group between JSON and its struct, and makes changed copies of it. Reading is
 * strict about the kinds of the containers but turns dates and marks into text whatever kind they
 * arrive in. Attendance is a map of maps, and both directions walk it with the same nesting, so a
 * change to one loop needs the same change in the other.
 */
#include "models/guruh.h"

#include "models/record_json.h"

using json::Json;

Guruh Guruh::fromJson(const Json &object)
{
    json::requireObject(object, "guruh");
    Guruh g;
    g.id = json::requiredText(object, "id");
    g.name = json::requiredText(object, "name");
    // An object without a usable date gets the time of reading, so two reads of it can compare
    // unequal.
    g.createdAt = record::lenientDate(object, "createdAt").value_or(DateTime::now());
    g.students = record::objectList(object, "students", &Subscriber::fromJson);
    g.subject = json::optionalText(object, "subject");
    g.color = json::nullableText(object, "color");
    if (const Json *dates = record::present(object, "attendanceDates")) {
        json::requireList(*dates, "attendanceDates");
        for (const Json &date : *dates)
            g.attendanceDates.append(json::textForm(date));
    }
    if (const Json *attendance = record::present(object, "attendance")) {
        json::requireObject(*attendance, "attendance");
        for (auto day = attendance->begin(); day != attendance->end(); ++day) {
            Marks marks;
            // A null entry is kept with no marks, so its key is still there when the group is
            // written.
            if (!day.value().is_null()) {
                json::requireObject(day.value(), "attendance");
                for (auto mark = day.value().begin(); mark != day.value().end(); ++mark)
                    marks.insert(json::qstr(mark.key()), json::textForm(mark.value()));
            }
            g.attendance.insert(json::qstr(day.key()), marks);
        }
    }
    return g;
}

Json Guruh::toJson() const
{
    Json object = Json::object();
    object["id"] = record::text(id);
    object["name"] = record::text(name);
    object["createdAt"] = record::dateJson(createdAt);
    object["subject"] = record::text(subject);
    // The key is left out when there is no colour, and reading such an object gives none again.
    if (color)
        object["color"] = record::text(*color);
    Json pupils = Json::array();
    for (const Subscriber &student : students)
        pupils.push_back(student.toPupilJson());
    object["students"] = std::move(pupils);
    object["attendanceDates"] = record::textListJson(attendanceDates);
    Json days = Json::object();
    for (const auto &[day, marks] : attendance) {
        Json written = Json::object();
        for (const auto &[pupil, mark] : marks)
            written[json::utf8(pupil)] = record::text(mark);
        days[json::utf8(day)] = std::move(written);
    }
    object["attendance"] = std::move(days);
    return object;
}

// The id, creation date and subject have no place in Changes and carry over from this group.
Guruh Guruh::copyWith(const Changes &changes) const
{
    Guruh copy = *this;
    record::take(copy.name, changes.name);
    record::take(copy.students, changes.students);
    // The outer optional says whether to change the colour and the inner one is the new value, so
    // an outer value that holds none clears it.
    if (changes.color)
        copy.color = *changes.color;
    record::take(copy.attendanceDates, changes.attendanceDates);
    record::take(copy.attendance, changes.attendance);
    return copy;
}

// Compares ids only, going through the pupils one by one.
bool Guruh::hasStudent(const QString &studentId) const
{
    for (const Subscriber &student : students)
        if (student.id == studentId)
            return true;
    return false;
}
