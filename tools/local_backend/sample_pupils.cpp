#include "sample_data.h"

#include <QDateTime>

#include <mutex>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

Json follower(const char *id, const char *first, const char *last, const char *code, const char *joinedAt)
{
    return Json{{"id", id},         {"userCode", code},     {"firstName", first},
                {"lastName", last}, {"joinedAt", joinedAt}, {"isOffline", false}};
}

struct Pupils {
    std::mutex mutex;
    // Some are in the journal's classes already, the rest can be added to them.
    Json subscribers = Json::array({
        follower("st_1", "Ali", "Valiyev", "A1042", "2026-01-12T10:00:00.000Z"),
        follower("st_2", "Malika", "Karimova", "M2210", "2026-02-01T10:00:00.000Z"),
        follower("st_4", "Dilnoza", "Rahimova", "D3301", "2026-01-15T10:00:00.000Z"),
        follower("st_5", "Bekzod", "Azizov", "B0007", "2025-12-31T10:00:00.000Z"),
        follower("st_7", "Sardor", "Ergashev", "S5512", "2026-03-02T10:00:00.000Z"),
        follower("sub_1", "Nodira", "Yusupova", "N4410", "2026-03-03T08:00:00.000Z"),
        follower("sub_2", "Otabek", "Qodirov", "O7781", "2026-03-04T08:00:00.000Z"),
        follower("sub_3", "Kamola", "Saidova", "K1203", "2026-03-05T08:00:00.000Z"),
        follower("sub_4", "Aziz", "Nematov", "A9090", "2026-03-06T08:00:00.000Z"),
        follower("sub_5", "Shahzoda", "Ismoilova", "S3344", "2026-03-07T08:00:00.000Z"),
    });
    int next = 1;
};

Pupils &pupils()
{
    static Pupils state;
    return state;
}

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
    backend.on(QStringLiteral("POST"), QStringLiteral("/teacher/subscribers/offline"),
               [](const FakeBackend::Request &request) {
                   const Json body = request.json();
                   if (!body.is_object() || body.value("firstName", "").empty() ||
                       body.value("lastName", "").empty())
                       return FakeBackend::json(400, Json{{"message", "Ism va familiya kerak"}});
                   std::lock_guard lock(pupils().mutex);
                   Json created{{"id", "off_" + std::to_string(pupils().next++)},
                                {"userCode", ""},
                                {"firstName", body["firstName"]},
                                {"lastName", body["lastName"]},
                                {"isOffline", true}};
                   for (const char *key : kContactKeys)
                       created[key] = body.value(key, "");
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
                         Json fields = Json::object();
                         for (const char *key : {"firstName", "lastName"})
                             if (body.contains(key))
                                 fields[key] = body[key];
                         for (const char *key : kContactKeys)
                             if (body.contains(key))
                                 fields[key] = body[key];
                         if (body.contains("joinedAt"))
                             fields["joinedAt"] = body["joinedAt"].get<std::string>() + "T00:00:00.000Z";
                         updateJournalPupil(id, fields);
                         Json reply = fields;
                         reply["id"] = id;
                         return FakeBackend::json(200, reply);
                     });
    backend.onJson(QStringLiteral("POST"), QStringLiteral("/student-messages"), 201, Json{{"ok", true}});
}

} // namespace sample
