/*
 * Keeps the teacher's journal groups, their pupils and the homework in memory and answers the
 * requests that read or change them. The state is one Journal object reached through journal(),
 * shared by the handlers and by the two functions at the end, which other sample data can call.
 * Each access takes its mutex first. Creating a content also starts here: journal classes stay in
 * this list, other kinds go on to keepContent. Changes and deletions of contents not found here
 * are passed on to the next handler.
 */
#include "sample_data.h"

#include <QDateTime>

#include <mutex>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

Json pupil(const char *id, const char *first, const char *last, const char *joinedAt, bool offline,
           const char *code)
{
    Json p{{"id", id},         {"userCode", code},     {"firstName", first},
           {"lastName", last}, {"joinedAt", joinedAt}, {"isOffline", offline}};
    // Only offline pupils carry contact details; for the others the keys are absent, not empty.
    if (offline) {
        p["phone"] = "+998901112233";
        p["motherPhone"] = "+998 (93) 555-44-33";
        p["fatherTelegramUsername"] = "ota_" + std::string(first);
    }
    return p;
}

Json group(const char *id, const char *name, const char *createdAt, const char *color, Json students)
{
    Json data{{"name", name}, {"subject", "matematika"}, {"createdAt", createdAt}};
    // A null color leaves the key out, as for jc_9b, so readers meet groups both with and without
    // one.
    if (color)
        data["color"] = color;
    // The parameter is moved from here, so the loop below has to read the pupils out of data.
    data["students"] = std::move(students);
    data["attendanceDates"] = Json::array({"2026-03-02", "2026-03-04", "2026-03-06"});
    // Starts as an object so that a group without pupils, such as jc_ol, gets an empty map and not
    // null. It is keyed by pupil id, then by date, and the dates must be those in attendanceDates.
    Json attendance = Json::object();
    for (const Json &student : data["students"]) {
        const std::string sid = student["id"].get<std::string>();
        attendance[sid] = Json{{"2026-03-02", "B/G"}, {"2026-03-04", "Y/R"}, {"2026-03-06", "K/S"}};
    }
    data["attendance"] = attendance;
    return Json{
        {"id", id}, {"type", "journal_class"}, {"title", name}, {"status", "published"}, {"data", data}};
}

// The journal's rows, changed by the client's creates, saves and deletions while the backend runs.
struct Journal {
    // Guards rows, homework and next together. It is not recursive, so code that holds it must not
    // call updateJournalPupil or journalPupils, which lock it themselves.
    std::mutex mutex;
    // Pupil ids are unique across all groups, not just within one, because updateJournalPupil
    // looks for an id in each group.
    Json rows = Json::array({
        group(
            "jc_7a", "7-A sinf", "2026-01-12T09:30:00.000", "#10B981",
            Json::array({pupil("st_1", "Ali", "Valiyev", "2026-01-12T10:00:00.000Z", false, "A1042"),
                         pupil("st_2", "Malika", "Karimova", "2026-02-01T10:00:00.000Z", false, "M2210"),
                         pupil("st_3", "Jasur", "Tursunov", "2026-02-20T10:00:00.000Z", true, ""),
                         pupil("st_4", "Dilnoza", "Rahimova", "2026-01-15T10:00:00.000Z", false, "D3301")})),
        group("jc_9b", "9-B algebra", "2025-12-31T21:05:00.000", nullptr,
              Json::array({pupil("st_5", "Bekzod", "Azizov", "2025-12-31T10:00:00.000Z", false, "B0007"),
                           pupil("st_6", "Zarina", "Olimova", "2026-03-01T10:00:00.000Z", true, "")})),
        group("jc_ol", "Olimpiada tayyorlov", "2026-02-05T09:07:00.000", "#F59E0B", Json::array()),
        group("jc_ch", "Kimyo 10", "2026-03-01T16:40:00.000", "#EC4899",
              Json::array({pupil("st_7", "Sardor", "Ergashev", "2026-03-02T10:00:00.000Z", false, "S5512")})),
    });
    // Each guruhId names a group above, and studentIds are pupils of that group. studentCount is
    // written by hand and has to equal the length of studentIds.
    Json homework = Json::array({
        Json{{"id", "hw_1"},
             {"guruhId", "jc_7a"},
             {"contentType", "test"},
             {"contentId", "test_sample_1"},
             {"contentName", "Kasrlar bo'yicha test"},
             {"deadline", "2026-03-20T18:00:00.000Z"},
             {"studentIds", Json::array({"st_1", "st_2", "st_4"})},
             {"studentCount", 3},
             {"izoh", "Har bir savolga yechim yozing"},
             {"createdAt", "2026-03-10T09:00:00.000Z"},
             {"subject", "matematika"}},
        Json{{"id", "hw_2"},
             {"guruhId", "jc_7a"},
             {"contentType", "kurs"},
             {"contentId", "c_sample_1"},
             {"contentName", "Algebra asoslari: 3-bo'lim"},
             {"deadline", "2026-03-25T23:59:00.000Z"},
             {"studentIds", Json::array({"st_1", "st_2"})},
             {"studentCount", 2},
             {"createdAt", "2026-03-11T09:00:00.000Z"},
             {"subject", "matematika"}},
        Json{{"id", "hw_3"},
             {"guruhId", "jc_9b"},
             {"contentType", "jonli"},
             {"contentId", "jt_1"},
             {"contentName", "Tenglamalar jonli testi"},
             {"deadline", "2026-03-18T12:00:00.000Z"},
             {"studentIds", Json::array({"st_5"})},
             {"studentCount", 1},
             {"createdAt", "2026-03-12T09:00:00.000Z"},
             {"subject", "matematika"}},
    });
    // One counter for contents and homework: a first new class is content_new_1, and homework made
    // after it is hw_new_2. It only goes up, so a deleted item's id does not come back.
    int next = 1;
};

// A function's static is built on first use and lives until the program ends, so a second
// installJournal finds the rows as the client left them.
Journal &journal()
{
    static Journal state;
    return state;
}

std::string idAfter(const FakeBackend::Request &request, const char *prefix)
{
    // Cuts by length without comparing, so the route must begin with the prefix. /contents/jc_7a
    // loses 10 characters and leaves jc_7a.
    return request.route.mid(int(strlen(prefix))).toStdString();
}

} // namespace

void installJournal(FakeBackend &backend)
{
    backend.on(QStringLiteral("GET"), QStringLiteral("/contents/my/journal"),
               [](const FakeBackend::Request &) {
                   std::lock_guard lock(journal().mutex);
                   return FakeBackend::json(200, journal().rows);
               });
    backend.on(QStringLiteral("POST"), QStringLiteral("/contents"), [](const FakeBackend::Request &request) {
        Json row = request.json();
        if (!row.is_object())
            return FakeBackend::json(400, Json{{"message", "Expected an object"}});
        std::lock_guard lock(journal().mutex);
        // Replaces an id the client may have sent, so ids stay the backend's own.
        row["id"] = "content_new_" + std::to_string(journal().next++);
        // A row without a type counts as another kind too. keepContent runs with the journal's
        // lock held, so it must not call back into functions here that take it.
        if (row.value("type", "") != "journal_class") {
            keepContent(row);
            return FakeBackend::json(201, row);
        }
        // Local time, which Qt writes without a zone suffix, like the createdAt of the sample
        // groups. Homework below uses UTC and ends in Z. The brackets create data if the client
        // sent none, and journalPupils relies on its being there.
        row["data"]["createdAt"] = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
        // New rows go to the front, so the list shows the latest first.
        journal().rows.insert(journal().rows.begin(), row);
        return FakeBackend::json(201, row);
    });
    backend.onPrefix(QStringLiteral("PATCH"), QStringLiteral("/contents/"),
                     [](const FakeBackend::Request &request) {
                         const std::string id = idAfter(request, "/contents/");
                         const Json body = request.json();
                         std::lock_guard lock(journal().mutex);
                         for (Json &row : journal().rows) {
                             if (row["id"] == id) {
                                 // A body without a title keeps the present one.
                                 row["title"] = body.value("title", row["title"].get<std::string>());
                                 // The whole data object is replaced, not merged as the library's
                                 // handler does. A client must send pupils, dates and attendance
                                 // back with its change or they are gone.
                                 if (body.contains("data"))
                                     row["data"] = body["data"];
                                 return FakeBackend::json(200, row);
                             }
                         }
                         // Other contents belong to the library's sample data.
                         return FakeBackend::passOn();
                     });
    backend.onPrefix(QStringLiteral("DELETE"), QStringLiteral("/contents/"),
                     [](const FakeBackend::Request &request) {
                         const std::string id = idAfter(request, "/contents/");
                         std::lock_guard lock(journal().mutex);
                         Json &rows = journal().rows;
                         for (auto it = rows.begin(); it != rows.end(); ++it) {
                             if ((*it)["id"] == id) {
                                 // Erasing invalidates the iterator, so the handler returns at
                                 // once and does not go on with the loop.
                                 rows.erase(it);
                                 return FakeBackend::json(200, Json::object());
                             }
                         }
                         // Other contents belong to the library's sample data.
                         return FakeBackend::passOn();
                     });
    backend.on(QStringLiteral("GET"), QStringLiteral("/homework"), [](const FakeBackend::Request &) {
        std::lock_guard lock(journal().mutex);
        return FakeBackend::json(200, journal().homework);
    });
    backend.on(QStringLiteral("POST"), QStringLiteral("/homework"), [](const FakeBackend::Request &request) {
        Json item = request.json();
        // Only the presence of the two keys is checked, not whether such a group or content
        // exists.
        if (!item.is_object() || !item.contains("guruhId") || !item.contains("contentId"))
            return FakeBackend::json(400, Json{{"message", "guruhId and contentId are required"}});
        std::lock_guard lock(journal().mutex);
        // The id, time and subject are set here over whatever the client sent; the other fields
        // are kept as they came.
        item["id"] = "hw_new_" + std::to_string(journal().next++);
        item["createdAt"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        item["subject"] = "matematika";
        journal().homework.insert(journal().homework.begin(), item);
        return FakeBackend::json(201, item);
    });
    backend.onPrefix(QStringLiteral("DELETE"), QStringLiteral("/homework/"),
                     [](const FakeBackend::Request &request) {
                         const std::string id = idAfter(request, "/homework/");
                         std::lock_guard lock(journal().mutex);
                         Json &items = journal().homework;
                         for (auto it = items.begin(); it != items.end(); ++it) {
                             if ((*it)["id"] == id) {
                                 items.erase(it);
                                 return FakeBackend::json(200, Json::object());
                             }
                         }
                         // No other handler is asked about homework, so an unknown id ends in 404,
                         // unlike the contents above.
                         return FakeBackend::json(404, Json{{"message", "Not found"}});
                     });
}

// Writes the given fields over the pupil's record in each group that holds the id. Fields not
// named stay, new ones are added, and an unknown id changes nothing.
void updateJournalPupil(const std::string &id, const nlohmann::ordered_json &fields)
{
    std::lock_guard lock(journal().mutex);
    for (Json &row : journal().rows)
        for (Json &student : row["data"]["students"])
            if (student["id"] == id)
                for (auto it = fields.begin(); it != fields.end(); ++it)
                    student[it.key()] = it.value();
}

} // namespace sample

namespace sample {

// Returns a copy, which the caller can use after the lock is released. An unknown group gives an
// empty array, the same as a group without pupils, so the caller cannot tell the two apart.
nlohmann::ordered_json journalPupils(const std::string &groupId)
{
    std::lock_guard lock(journal().mutex);
    for (const nlohmann::ordered_json &row : journal().rows)
        if (row.value("id", "") == groupId)
            return row["data"].value("students", nlohmann::ordered_json::array());
    return nlohmann::ordered_json::array();
}

} // namespace sample
