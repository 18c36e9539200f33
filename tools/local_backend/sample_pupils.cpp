/*
 * Serves the teacher's subscriber list, the details of one subscriber, and the adding and editing
 * of offline pupils. The subscribers are generated when pupils() is first called and aren't
 * changed afterwards; handlers read them under the mutex. Offline pupils take another path: a POST
 * answers with a new record without adding it to that list, and a PATCH passes the changed fields
 * to updateJournalPupil. The ids st_1, st_2, st_4 and st_5 also appear in the sample payments with
 * the same names, so they must be changed in both places.
 */
#include "sample_data.h"

#include <QDateTime>

#include <algorithm>
#include <iterator>

#include <mutex>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

// The base record, to which subscriber() adds purchases and activity. The texts are copied into
// the JSON, so the pointers need to last just for the call.
Json follower(const char *id, const char *first, const char *last, const char *code, const char *joinedAt)
{
    return Json{{"id", id},         {"userCode", code},     {"firstName", first},
                {"lastName", last}, {"joinedAt", joinedAt}, {"isOffline", false}};
}

struct Bought {
    const char *id;
    const char *name;
    const char *type;
    double price;
};

// What the subscribers bought from the teacher; each subscriber takes the first few from a place
// of its own.
const Bought kCatalogue[] = {
    {"c_alg", "Algebra asoslari: to'liq kurs", "course", 450000},
    {"l_kvad", "Kvadrat tenglamalar", "lesson", 12600},
    {"t_dtm", "DTM matematika testi №3", "test", 25000},
    {"k_geo", "Geometriya masalalari to'plami", "book", 999600},
    {"c_fiz", "Fizika: mexanika", "course", 1050000},
    {"l_log", "Logarifmlar", "lesson", 999.6},
    {"t_blk", "Blok test: trigonometriya", "test", 15000},
    {"c_olimp", "Olimpiada tayyorlov kursi", "course", 2500000},
};

// A subscriber who joined `hoursAgo` hours before the backend started, with an activity level
// and `bought` purchases spread over the days since.
Json subscriber(const char *id, const char *first, const char *last, const char *code, double hoursAgo,
                const char *level, int sessions, int bought)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Going through seconds lets fractions of an hour work: 0.25 becomes 900 seconds, so that
    // subscriber joined 15 minutes ago.
    const QDateTime joined = now.addSecs(qint64(-hoursAgo * 3600));
    // The temporary string behind c_str() lives until the end of this statement, long enough for
    // follower() to copy it. A pointer kept in a variable would dangle.
    Json row = follower(id, first, last, code, joined.toString(Qt::ISODateWithMs).toStdString().c_str());
    Json purchases = Json::array();
    const int catalogue = int(std::size(kCatalogue));
    for (int i = 0; i < bought; ++i) {
        // `sessions` picks the starting place and the remainder wraps around the 8 items. With 61
        // sessions, sub_6 starts at index 5 and its 7 purchases are 5, 6, 7, 0, 1, 2 and 3. More
        // than 8 purchases would repeat an item.
        const Bought &item = kCatalogue[(i + sessions) % catalogue];
        // Dividing by bought + 1 spaces the purchases evenly, strictly between joining and now, in
        // rising order. For sub_4, who joined 27 hours ago and bought 2 items, they fall 9 and 18
        // hours after joining.
        const QDateTime at = joined.addSecs(qint64(hoursAgo * 3600 * (i + 1) / (bought + 1)));
        purchases.push_back(Json{{"contentId", item.id},
                                 {"contentName", item.name},
                                 {"contentType", item.type},
                                 {"price", item.price},
                                 {"purchasedAt", at.toString(Qt::ISODateWithMs).toStdString()}});
    }
    row["purchasedContents"] = purchases;
    // The other figures follow from `sessions`. 20 sessions give 460 minutes and, by integer
    // division, 3 active days; 48 would give 8 days, which min() caps at 7. Fewer than 6 sessions
    // give 0 days.
    row["activityStats"] = Json{{"totalSessions", sessions},
                                {"totalMinutes", sessions * 23},
                                {"lastActiveWeekDays", std::min(7, sessions / 6)},
                                {"level", level}};
    return row;
}

// In hours, the unit of `hoursAgo`, so 2 * kDay + 4 means 2 days and 4 hours ago.
constexpr double kDay = 24;

struct Pupils {
    // Guards the list and `next`, which the handlers share.
    std::mutex mutex;
    // Some are in the journal's classes already, the rest can be added to them; they joined
    // today, yesterday, this week, this month and earlier.
    Json subscribers = Json::array({
        subscriber("sub_1", "Nodira", "Yusupova", "N4410", 0.1, "fire", 48, 5),
        subscriber("sub_2", "Otabek", "Qodirov", "O7781", 0.25, "green", 12, 1),
        subscriber("sub_3", "Kamola", "Saidova", "K1203", 0.4, "yellow", 4, 0),
        subscriber("sub_4", "Aziz", "Nematov", "A9090", kDay + 3, "green", 20, 2),
        subscriber("sub_5", "Shahzoda", "Ismoilova", "S3344", kDay + 10, "red", 1, 0),
        subscriber("sub_6", "Jasur", "Aliyev", "J5120", 2 * kDay + 4, "fire", 61, 7),
        subscriber("sub_7", "Madina", "Rahimova", "M7003", 3 * kDay + 1, "yellow", 7, 1),
        subscriber("sub_8", "Sherzod", "Toshmatov", "S8821", 4 * kDay + 6, "green", 18, 3),
        subscriber("sub_9", "Nilufar", "Qodirova", "N1187", 5 * kDay + 2, "", 0, 0),
        subscriber("sub_10", "Bobur", "Mirzayev", "B4456", 6 * kDay + 8, "fire", 55, 4),
        subscriber("st_7", "Sardor", "Ergashev", "S5512", 8 * kDay, "green", 26, 2),
        subscriber("sub_11", "Gulnoza", "Karimova", "G2290", 9 * kDay + 5, "yellow", 9, 1),
        subscriber("sub_12", "Ulug'bek", "Sobirov", "U6634", 11 * kDay, "red", 2, 0),
        subscriber("sub_13", "Feruza", "Abdullayeva", "F3017", 13 * kDay + 3, "green", 15, 2),
        subscriber("sub_14", "Islom", "Xolmatov", "I9902", 16 * kDay, "fire", 72, 8),
        subscriber("sub_15", "Zarina", "Usmonova", "Z1408", 19 * kDay + 7, "yellow", 6, 0),
        subscriber("sub_16", "Doston", "Rustamov", "D7745", 22 * kDay, "green", 21, 3),
        subscriber("sub_17", "Lola", "Hasanova", "L5531", 25 * kDay + 2, "red", 0, 1),
        subscriber("sub_18", "Akmal", "Jo'rayev", "A3362", 28 * kDay + 9, "fire", 39, 5),
        subscriber("st_2", "Malika", "Karimova", "M2210", 33 * kDay, "green", 30, 4),
        subscriber("st_4", "Dilnoza", "Rahimova", "D3301", 41 * kDay, "yellow", 11, 2),
        subscriber("st_1", "Ali", "Valiyev", "A1042", 47 * kDay, "fire", 80, 6),
        subscriber("sub_19", "Sevara", "Nazarova", "S0925", 52 * kDay, "red", 3, 0),
        subscriber("st_5", "Bekzod", "Azizov", "B0007", 60 * kDay, "green", 24, 3),
        subscriber("sub_20", "Temur", "Eshonqulov", "T4178", 75 * kDay, "yellow", 8, 1),
        subscriber("sub_21", "Oydin", "Sultonova", "O2256", 90 * kDay, "fire", 44, 5),
        subscriber("sub_22", "Rustam", "Po'latov", "R8090", 120 * kDay, "red", 1, 0),
        subscriber("sub_23", "Munisa", "Qosimova", "M6612", 150 * kDay, "green", 17, 2),
        subscriber("sub_24", "Javohir", "Ortiqov", "J3349", 200 * kDay, "yellow", 5, 1),
        subscriber("sub_25", "Kumush", "Bahromova", "K7731", 260 * kDay, "fire", 66, 7),
    });
    // Number of the next offline pupil; the first becomes off_1.
    int next = 1;
};

// The joining and purchase times are fixed when the first request gets here and don't move while
// the backend runs.
Pupils &pupils()
{
    static Pupils state;
    return state;
}

// Shared by both offline routes: adding a pupil fills in all of these keys, while editing copies
// the ones that were sent.
const char *const kContactKeys[] = {"phone",       "telegramUsername",
                                    "fatherPhone", "fatherTelegramUsername",
                                    "motherPhone", "motherTelegramUsername"};

} // namespace

void installPupils(FakeBackend &backend)
{
    backend.on(QStringLiteral("GET"), QStringLiteral("/teacher/subscribers"),
               [](const FakeBackend::Request &) {
                   std::lock_guard lock(pupils().mutex);
                   return FakeBackend::json(200, pupils().subscribers);
               });
    // A subscriber's purchases and activity; a route of another id or kind passes on.
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/teacher/subscribers/"),
                     [](const FakeBackend::Request &request) {
                         const QString rest = request.route.mid(int(strlen("/teacher/subscribers/")));
                         if (!rest.endsWith(QLatin1String("/detail")))
                             return FakeBackend::passOn();
                         // "sub_1/detail" becomes "sub_1". The endsWith test above guarantees that
                         // there is enough text to cut, which chopped() requires.
                         const std::string id = rest.chopped(int(strlen("/detail"))).toStdString();
                         std::lock_guard lock(pupils().mutex);
                         // The rows are const, so the keys read with operator[] must exist;
                         // subscriber() puts all three in each row.
                         for (const Json &row : pupils().subscribers)
                             if (row["id"] == id)
                                 return FakeBackend::json(
                                     200, Json{{"id", id},
                                               {"purchasedContents", row["purchasedContents"]},
                                               {"activityStats", row["activityStats"]}});
                         return FakeBackend::passOn();
                     });
    backend.on(QStringLiteral("POST"), QStringLiteral("/teacher/subscribers/offline"),
               [](const FakeBackend::Request &request) {
                   const Json body = request.json();
                   // A missing name and an empty one are treated alike, since value() falls back
                   // to an empty text.
                   if (!body.is_object() || body.value("firstName", "").empty() ||
                       body.value("lastName", "").empty())
                       return FakeBackend::json(400, Json{{"message", "Ism va familiya kerak"}});
                   // Needed for `next`: two requests at once could otherwise get the same id.
                   std::lock_guard lock(pupils().mutex);
                   Json created{{"id", "off_" + std::to_string(pupils().next++)},
                                {"userCode", ""},
                                {"firstName", body["firstName"]},
                                {"lastName", body["lastName"]},
                                {"isOffline", true}};
                   // Contacts that weren't sent become empty texts, so the reply has all six keys.
                   for (const char *key : kContactKeys)
                       created[key] = body.value(key, "");
                   // The client sends a date alone: "2026-05-01" becomes
                   // "2026-05-01T00:00:00.000Z", the same shape that ISODateWithMs gives a UTC
                   // time. Without a date, the pupil joins now.
                   created["joinedAt"] =
                       body.contains("joinedAt")
                           ? body["joinedAt"].get<std::string>() + "T00:00:00.000Z"
                           : QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
                   return FakeBackend::json(201, created);
               });
    backend.onPrefix(QStringLiteral("PATCH"), QStringLiteral("/teacher/subscribers/offline/"),
                     [](const FakeBackend::Request &request) {
                         const Json body = request.json();
                         const std::string id =
                             request.route.mid(int(strlen("/teacher/subscribers/offline/"))).toStdString();
                         // Collects just the keys that were sent, so updateJournalPupil can tell a
                         // changed field from one left alone. Starting from an object and not from
                         // null hands it {} when nothing matches.
                         Json fields = Json::object();
                         for (const char *key : {"firstName", "lastName"})
                             if (body.contains(key))
                                 fields[key] = body[key];
                         for (const char *key : kContactKeys)
                             if (body.contains(key))
                                 fields[key] = body[key];
                         // The same day-to-timestamp step as when adding, but a missing date is
                         // left out here and not replaced by the current time.
                         if (body.contains("joinedAt"))
                             fields["joinedAt"] = body["joinedAt"].get<std::string>() + "T00:00:00.000Z";
                         updateJournalPupil(id, fields);
                         // The reply repeats the accepted fields with the id added, not the whole
                         // pupil. It is built from the request, so it doesn't show what
                         // updateJournalPupil did.
                         Json reply = fields;
                         reply["id"] = id;
                         return FakeBackend::json(200, reply);
                     });
    // A fixed answer: the message itself is neither read nor stored here.
    backend.onJson(QStringLiteral("POST"), QStringLiteral("/student-messages"), 201, Json{{"ok", true}});
}

} // namespace sample
