/*
 * Serves the local backend's journal payment and parent Telegram routes from sample data held in
 * memory. installPayments registers the handlers; those that need stored data share one Payments
 * object, reached through payments() and guarded by its mutex, so what one request changes the
 * next one reads. Group routes are split by groupPath into a group id and an action, and
 * debtReport joins the receipts with the pupils that journalPupils returns. Linking a parent spans
 * several calls: parent-link-code marks the pupil as waiting, and repeated parent-status requests
 * then complete the link.
 */
#include "sample_data.h"

#include <QDate>

#include <map>
#include <mutex>
#include <set>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

// Today's local date moved by `offset` days, as yyyy-MM-dd; a negative offset lies in the past.
// That order of year, month and day lets debtReport compare dates as plain strings.
std::string day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate).toStdString();
}

Json receipt(const char *id, const char *student, const char *pupilId, const char *subject, double amount,
             int paid, int from, int until, const char *note)
{
    Json row{{"id", id},
             {"guruhStudentId", pupilId},
             {"studentName", student},
             {"teacherFullName", "Dilshod Karimov"},
             {"subjectName", subject},
             {"amount", amount},
             {"paidDate", day(paid)},
             {"validFrom", day(from)},
             {"validUntil", day(until)}};
    // An empty note leaves the key out of the receipt instead of sending an empty text.
    if (*note)
        row["note"] = note;
    return row;
}

// Receipts by group, the reminder flags, the letter subjects and the parents' data, changed by
// the client while the backend runs. Dates are relative to today, so there are always receipts
// that run and receipts that ended.
struct Payments {
    // Held while a handler touches the fields below. It isn't recursive, so a helper called under
    // it, such as debtReport, must not lock it again.
    std::mutex mutex;
    // Keyed by group id. Each sample receipt runs for 30 days: p1 from 3 days ago until 27 days
    // ahead, p2 from 40 until 10 days ago. Pupil st_1 has a running receipt (p1) and an ended one
    // (p4), so debtReport has to choose between them.
    std::map<std::string, Json> receipts{
        {"jc_7a",
         Json::array({receipt("p1", "Ali Valiyev", "st_1", "Matematika", 300000, -3, -3, 27, "Naqd"),
                      receipt("p2", "Malika Karimova", "st_2", "Matematika", 250000.6, -40, -40, -10, ""),
                      receipt("p3", "Dilnoza Rahimova", "st_4", "", 300000, -20, -20, 10,
                              "Bank kartasi orqali, ikki oylik chegirma bilan"),
                      receipt("p4", "Ali Valiyev", "st_1", "Matematika", 300000, -33, -33, -3, "")})},
        {"jc_9b", Json::array({receipt("p5", "Bekzod Azizov", "st_5", "Algebra", 180000, -1, -1, 29, "")})}};
    // A group without an entry reads as false, because operator[] adds a default value; `subjects`
    // gives an empty text in the same way.
    std::map<std::string, bool> reminders{{"jc_7a", true}};
    std::map<std::string, std::string> subjects{{"jc_7a", "Matematika"}};
    std::map<std::string, Json> parents{{"st_1", Json{{"parentTelegramLinked", true},
                                                      {"parentFullName", "Valiyev Karim"},
                                                      {"parentPhone", "+998901112233"}}}};
    std::set<std::string> linking; // pupils whose parent opened the link and links on the next status
    // Numbers both new receipts and link codes, so the two interleave: a payment may become p100
    // and the next link end in _101. Starting at 100 keeps clear of the sample ids p1 to p5.
    int next = 100;
};

// The state is built on the first call, which the language makes thread-safe. Receipt dates are
// worked out then and don't move if the backend runs past midnight.
Payments &payments()
{
    static Payments state;
    return state;
}

// Per pupil of the group, the latest valid-until of its receipts, or null.
Json debtReport(const std::string &group)
{
    Json rows = Json::array();
    // The caller must hold the mutex. For an unknown group operator[] adds a null, and looping
    // over null runs zero times, so its pupils get a null date.
    const Json &receipts = payments().receipts[group];
    for (const Json &pupil : journalPupils(group)) {
        const std::string id = pupil.value("id", "");
        Json latest = nullptr;
        // ISO dates sort as text just as they do as dates. For st_1 in jc_7a, p1 sets today+27 and
        // p4's today-3 doesn't replace it. The is_null test must come before get<std::string>(),
        // which throws on null.
        for (const Json &r : receipts)
            if (r.value("guruhStudentId", "") == id &&
                (latest.is_null() || r.value("validUntil", "") > latest.get<std::string>()))
                latest = r["validUntil"];
        rows.push_back(Json{{"guruhStudentId", id},
                            {"studentName", pupil.value("firstName", "") + " " + pupil.value("lastName", "")},
                            {"latestValidUntil", latest}});
    }
    return rows;
}

// "/journal-payments/group/<id>/<tail>" as (id, tail).
std::pair<std::string, std::string> groupPath(const FakeBackend::Request &request)
{
    const QString rest = request.route.mid(int(strlen("/journal-payments/group/")));
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    // With /journal-payments/group/jc_7a the tail is empty, which GET takes as a request for the
    // receipt list. With /debt-report added, the result is ("jc_7a", "debt-report").
    if (slash < 0)
        return {rest.toStdString(), {}};
    return {rest.left(slash).toStdString(), rest.mid(slash + 1).toStdString()};
}

} // namespace

void installPayments(FakeBackend &backend)
{
    backend.on(
        QStringLiteral("POST"), QStringLiteral("/journal-payments"), [](const FakeBackend::Request &request) {
            Json body = request.json();
            if (!body.is_object() || !body.contains("groupId") || !body.contains("guruhStudentId"))
                return FakeBackend::json(400, Json{{"message", "groupId and guruhStudentId are required"}});
            std::lock_guard lock(payments().mutex);
            const std::string group = body.value("groupId", "");
            std::string name;
            // The name comes from the journal, not from the request. An id that isn't in the group
            // leaves it empty, and the receipt is stored all the same.
            for (const Json &pupil : journalPupils(group))
                if (pupil.value("id", "") == body.value("guruhStudentId", ""))
                    name = pupil.value("firstName", "") + " " + pupil.value("lastName", "");
            // These three replace whatever the client sent under the same keys; its other keys are
            // stored and echoed back as they came.
            body["id"] = "p" + std::to_string(payments().next++);
            body["studentName"] = name;
            body["teacherFullName"] = "Dilshod Karimov";
            Json &list = payments().receipts[group];
            // A group with no entry yet is null here, and insert() throws on anything but an
            // array.
            if (!list.is_array())
                list = Json::array();
            list.insert(list.begin(), body);
            return FakeBackend::json(201, body);
        });
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/journal-payments/group/"),
                     [](const FakeBackend::Request &request) {
                         const auto [group, tail] = groupPath(request);
                         std::lock_guard lock(payments().mutex);
                         if (tail.empty()) {
                             const Json &list = payments().receipts[group];
                             return FakeBackend::json(200, list.is_array() ? list : Json::array());
                         }
                         if (tail == "debt-report")
                             return FakeBackend::json(200, debtReport(group));
                         if (tail == "auto-reminder")
                             return FakeBackend::json(200, Json{{"enabled", payments().reminders[group]}});
                         if (tail == "warning-template")
                             return FakeBackend::json(200, Json{{"subjectText", payments().subjects[group]}});
                         return FakeBackend::json(404, Json{{"message", "Not found"}});
                     });
    backend.onPrefix(QStringLiteral("PATCH"), QStringLiteral("/journal-payments/group/"),
                     [](const FakeBackend::Request &request) {
                         const auto [group, tail] = groupPath(request);
                         const Json body = request.json();
                         std::lock_guard lock(payments().mutex);
                         // `body` is const, and operator[] on a const object requires the key to
                         // exist, so contains() must come first. It is also false for a body that
                         // isn't an object, which then ends in the 400.
                         if (tail == "auto-reminder" && body.contains("enabled") &&
                             body["enabled"].is_boolean()) {
                             payments().reminders[group] = body["enabled"].get<bool>();
                             return FakeBackend::json(200, Json{{"enabled", payments().reminders[group]}});
                         }
                         if (tail == "warning-template" && body.contains("subjectText") &&
                             body["subjectText"].is_string()) {
                             payments().subjects[group] = body["subjectText"].get<std::string>();
                             return FakeBackend::json(200, Json{{"subjectText", payments().subjects[group]}});
                         }
                         return FakeBackend::json(400, Json{{"message", "Bad request"}});
                     });
    backend.onPrefix(
        QStringLiteral("POST"), QStringLiteral("/journal-payments/group/"),
        [](const FakeBackend::Request &request) {
            const auto [group, tail] = groupPath(request);
            const Json body = request.json();
            if (tail != "warn-debtors" || !body.contains("guruhStudentIds"))
                return FakeBackend::json(400, Json{{"message", "Bad request"}});
            std::lock_guard lock(payments().mutex);
            int parents = 0;
            if (body.value("sendToParent", false))
                for (const Json &id : body["guruhStudentIds"])
                    if (id.is_string() &&
                        payments().parents[id.get<std::string>()].value("parentTelegramLinked", false))
                        ++parents;
            return FakeBackend::json(
                200, Json{{"parentSent", parents}, {"groupSent", body.value("sendToGroup", false) ? 1 : 0}});
        });

    backend.onPrefix(
        QStringLiteral("GET"), QStringLiteral("/attendance-telegram/group-status/"),
        [](const FakeBackend::Request &request) {
            const std::string group =
                request.route.mid(int(strlen("/attendance-telegram/group-status/"))).toStdString();
            // The code is what follows the first underscore: jc_7a gives TG-7a. Without an
            // underscore find() returns npos, npos + 1 wraps to 0 and the whole id is used.
            return FakeBackend::json(200, Json{{"groupCode", "TG-" + group.substr(group.find('_') + 1)},
                                               {"telegramGroupLinked", group == "jc_7a"},
                                               {"botEnabled", true}});
        });
    backend.onPrefix(
        QStringLiteral("GET"), QStringLiteral("/attendance-telegram/parent-status/"),
        [](const FakeBackend::Request &request) {
            const std::string pupil =
                request.route.mid(int(strlen("/attendance-telegram/parent-status/"))).toStdString();
            std::lock_guard lock(payments().mutex);
            Json &parent = payments().parents[pupil];
            if (!parent.is_object())
                parent = Json{{"parentTelegramLinked", false}};
            // A parent who was sent a link opens it by the second look.
            if (payments().linking.count(pupil) && parent.value("polled", 0) >= 1) {
                // Second poll, as the first one left `polled` at 1. Dropping the mark makes later
                // polls report the stored state without counting.
                parent["parentTelegramLinked"] = true;
                payments().linking.erase(pupil);
            } else if (payments().linking.count(pupil)) {
                // First poll after parent-link-code set the counter to 0: it becomes 1 and the
                // link state stays as it was.
                parent["polled"] = parent.value("polled", 0) + 1;
            }
            // Erasing from a copy hides the counter from the client without losing the count.
            Json reply = parent;
            reply.erase("polled");
            return FakeBackend::json(200, reply);
        });
    backend.on(
        QStringLiteral("POST"), QStringLiteral("/attendance-telegram/parent-link-code"),
        [](const FakeBackend::Request &request) {
            const Json body = request.json();
            if (!body.is_object() || !body.contains("guruhStudentId") || !body["guruhStudentId"].is_string())
                return FakeBackend::json(400, Json{{"message", "guruhStudentId is required"}});
            const std::string pupil = body["guruhStudentId"].get<std::string>();
            std::lock_guard lock(payments().mutex);
            payments().linking.insert(pupil);
            // A repeated request starts the count over. Otherwise a 1 left from an earlier linking
            // would complete the new one on its first poll.
            payments().parents[pupil]["polled"] = 0;
            return FakeBackend::json(200,
                                     Json{{"deepLink", "https://t.me/tovrel_ota_ona_bot?start=link_" + pupil +
                                                           "_" + std::to_string(payments().next++)},
                                          {"botEnabled", true}});
        });
    backend.on(QStringLiteral("POST"), QStringLiteral("/attendance-telegram/parent-info"),
               [](const FakeBackend::Request &request) {
                   const Json body = request.json();
                   if (!body.is_object() || !body.contains("guruhStudentId") ||
                       !body["guruhStudentId"].is_string())
                       return FakeBackend::json(400, Json{{"message", "guruhStudentId is required"}});
                   std::lock_guard lock(payments().mutex);
                   Json &parent = payments().parents[body["guruhStudentId"].get<std::string>()];
                   if (!parent.is_object())
                       parent = Json{{"parentTelegramLinked", false}};
                   // A key missing from the request stores an empty text, so a client that changes
                   // just the phone must send the name again too.
                   parent["parentFullName"] = body.value("parentFullName", "");
                   parent["parentPhone"] = body.value("parentPhone", "");
                   return FakeBackend::json(200, Json{{"success", true}});
               });
}

} // namespace sample
