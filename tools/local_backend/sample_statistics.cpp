/*
 * Answers the statistics requests for groups and homework and takes the stars and warnings given
 * to pupils. The pupils come from journalPupils; their scores and states are made up from each
 * pupil's position in that list, so the same list gives the same figures. Stars and warnings are
 * the state that changes: the POST handler puts keys into the shared Marks sets, and homeworkStats
 * looks the same keys up under the same mutex, so a mark shows in the next stats reply.
 */
#include "sample_data.h"

#include <mutex>
#include <set>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

// Stars and warnings given while the backend runs, by homework and pupil.
struct Marks {
    std::mutex mutex;
    // Keys have the form homework/pupil, such as hw_3/st_x5. The POST handler and homeworkStats
    // each build them, so the two must keep the same form.
    std::set<std::string> stars;
    std::set<std::string> warnings;
};

Marks &marks()
{
    static Marks state;
    return state;
}

std::string fullName(const Json &pupil)
{
    return pupil.value("firstName", "") + " " + pupil.value("lastName", "");
}

// The route starts with a slash, so section 0 is empty and real segments count from 1: in
// /homework/hw_3/stats index 2 is hw_3. An index past the end gives an empty string.
std::string part(const FakeBackend::Request &request, int index)
{
    return request.route.section(QLatin1Char('/'), index, index).toStdString();
}

Json groupStatistics(const std::string &groupId)
{
    static const Json figures = Json::array({
        Json{{"averageTestPercent", 86.4}, {"averageVideoPercent", 92}, {"totalStars", 7}},
        Json{{"averageTestPercent", 64}, {"averageVideoPercent", 48.9}, {"totalStars", 3}},
        Json{{"averageTestPercent", 0}, {"averageVideoPercent", 12}, {"totalStars", 0}},
        Json{{"averageTestPercent", 100}, {"averageVideoPercent", 100}, {"totalStars", 12}},
    });
    Json students = Json::array();
    int i = 0;
    for (const Json &pupil : journalPupils(groupId)) {
        // Copying the figures leaves the static table untouched. With four rows the fifth pupil, i
        // = 4, gets the first row again.
        Json row = figures[i % figures.size()];
        // The arithmetic assign screen gives homework to pupils by this id.
        row["studentId"] = pupil.value("id", "");
        row["fullName"] = fullName(pupil);
        row["joinedAt"] = pupil.value("joinedAt", "");
        if (pupil.contains("phone"))
            row["phone"] = pupil["phone"];
        row["subscriptionStatus"] = i % 3 == 2 ? "expired" : "active";
        students.push_back(row);
        ++i;
    }
    return Json{{"students", students}};
}

// Each pupil of the group stands somewhere: the first ones completed, then pending, then missed.
Json homeworkStats(const std::string &homeworkId)
{
    // Any id other than hw_3, an unknown one included, is answered with group jc_7a.
    const std::string group = homeworkId == "hw_3" ? "jc_9b" : "jc_7a";
    Json students = Json::array();
    int completed = 0, pending = 0, missed = 0, i = 0;
    // Held while all rows are built, so one reply cannot mix marks from before and after a POST.
    std::lock_guard lock(marks().mutex);
    for (const Json &pupil : journalPupils(group)) {
        // Skipped before i moves on, so an offline pupil takes none of the positions that decide
        // status and balance.
        if (pupil.value("isOffline", false))
            continue;
        const std::string id = pupil["id"].get<std::string>();
        const std::string key = homeworkId + "/" + id;
        const char *status = i == 0 || i == 1 ? "completed" : i == 2 ? "pending" : "missed";
        // A given star adds 1, since count on a set is 0 or 1: the pupil at i = 2 goes from 6 to
        // 7. The one at i = 3 stays at -1 whatever is given.
        Json row{{"studentId", id},
                 {"studentName", fullName(pupil)},
                 {"status", status},
                 {"starBalance", i == 3 ? -1 : 4 + i + int(marks().stars.count(key))},
                 {"starGiven", marks().stars.count(key) > 0},
                 {"warningSent", marks().warnings.count(key) > 0}};
        if (pupil.contains("phone"))
            row["phone"] = pupil["phone"];
        if (std::string(status) == "completed") {
            row["testScorePercent"] = i == 0 ? 100 : 87.5;
            row["videoPercent"] = 100;
            row["openedAt"] = "2026-03-12T08:00:00.000Z";
            row["completedAt"] = i == 0 ? "2026-03-13T18:05:00.000Z" : "2026-03-14T07:40:00.000Z";
            ++completed;
        } else if (std::string(status) == "pending") {
            row["videoPercent"] = 40;
            row["openedAt"] = "2026-03-12T08:00:00.000Z";
            ++pending;
        } else {
            ++missed;
        }
        students.push_back(row);
        ++i;
    }
    // Two more who missed it, so the warnings have someone to go to.
    for (const char *name : {"Sevara Qodirova", "Otabek Nazarov"}) {
        // Numbering goes on from the pupils listed above: after five of them the ids are st_x5 and
        // st_x6.
        const std::string id = std::string("st_x") + std::to_string(i++);
        students.push_back(Json{{"studentId", id},
                                {"studentName", name},
                                {"status", "missed"},
                                {"starBalance", 0},
                                {"warningSent", marks().warnings.count(homeworkId + "/" + id) > 0}});
        ++missed;
    }
    // Each row raised exactly one counter, so the total equals the length of students.
    return Json{{"totalStudents", completed + pending + missed},
                {"completedCount", completed},
                {"pendingCount", pending},
                {"missedCount", missed},
                {"students", students}};
}

} // namespace

void installJournalStatistics(FakeBackend &backend)
{
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/teacher/groups/"),
                     [](const FakeBackend::Request &r) {
                         if (!r.route.endsWith(QLatin1String("/statistics")))
                             return FakeBackend::json(404, Json{{"message", "Not found"}});
                         return FakeBackend::json(200, groupStatistics(part(r, 3)));
                     });
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/homework/"), [](const FakeBackend::Request &r) {
        if (!r.route.endsWith(QLatin1String("/stats")))
            return FakeBackend::json(404, Json{{"message", "Not found"}});
        return FakeBackend::json(200, homeworkStats(part(r, 2)));
    });
    backend.onPrefix(QStringLiteral("POST"), QStringLiteral("/teacher/assignments/"),
                     [](const FakeBackend::Request &r) {
                         // For /teacher/assignments/hw_3/x/st_x5/warn the key is hw_3/st_x5 and
                         // the action is warn; segment 4 is not looked at.
                         const std::string key = part(r, 3) + "/" + part(r, 5);
                         const std::string action = part(r, 6);
                         std::lock_guard lock(marks().mutex);
                         if (action == "give-star") {
                             // insert reports false for a key already in the set, so a second star
                             // for the same homework is refused; a repeated warning, below,
                             // succeeds and changes nothing.
                             if (!marks().stars.insert(key).second)
                                 return FakeBackend::json(409, Json{{"message", "Yulduzcha avval berilgan"}});
                             return FakeBackend::json(200, Json{{"ok", true}});
                         }
                         if (action == "warn") {
                             marks().warnings.insert(key);
                             return FakeBackend::json(200, Json{{"ok", true}});
                         }
                         return FakeBackend::json(404, Json{{"message", "Not found"}});
                     });
    backend.on(QStringLiteral("POST"), QStringLiteral("/test-results"), [](const FakeBackend::Request &r) {
        const Json body = r.json();
        if (!body.is_object() || !body.contains("groupId") || !body["subjects"].is_array())
            return FakeBackend::json(400, Json{{"message", "groupId and subjects are required"}});
        return FakeBackend::json(201, Json{{"id", "tr_1"}});
    });
}

} // namespace sample
