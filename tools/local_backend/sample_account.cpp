/*
 * Serves sign-in, registration and the signed-in teacher's routes with one sample teacher. Login
 * and register hand out a token, and the routes after them answer 401 unless the request carries
 * one issued in this run. The tokens live in a single Sessions object shared by all the handlers.
 * Profile edits are laid over the sample record each time the teacher is sent by login or
 * /auth/me.
 */
#include "sample_data.h"

#include <QUuid>

#include <mutex>
#include <set>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

Json teacher()
{
    return Json{{"id", "t_1001"},
                {"shortCode", 1042},
                {"firstName", "Dilnoza"},
                {"lastName", "Karimova"},
                {"phone", kPhone},
                {"specializationKey", "matematika"},
                {"specializationTitle", "Matematika"},
                {"specializationCategory", "subject"},
                {"warnings", 2}};
}

// The teacher with the profile as edited in this run.
Json currentTeacher()
{
    Json reply = teacher();
    // Kept in a local because items() only refers to the object; a temporary would be gone while
    // the loop still runs.
    const Json fields = profileFields();
    for (const auto &[key, value] : fields.items())
        reply[key] = value;
    return reply;
}

// Tokens handed out in this run; anything else is refused with 401.
struct Sessions {
    // Guards the set, which the handlers read and change while serving requests.
    std::mutex mutex;
    std::set<std::string> tokens;

    std::string issue()
    {
        std::lock_guard lock(mutex);
        // A random UUID, so tokens do not repeat. None is removed again, so each stays good until
        // the process ends.
        const std::string token = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        tokens.insert(token);
        return token;
    }
    bool valid(const FakeBackend::Request &request)
    {
        const QString header = request.header(QStringLiteral("Authorization"));
        // The scheme must match exactly, with its space. Those are the 7 characters cut off below,
        // which leaves the bare token.
        if (!header.startsWith(QLatin1String("Bearer ")))
            return false;
        std::lock_guard lock(mutex);
        return tokens.count(header.mid(7).toStdString()) > 0;
    }
};

} // namespace

void installAccount(FakeBackend &backend)
{
    // Static, so the handlers can use it without capturing it and it outlives the backend. Every
    // backend in the process accepts the same tokens.
    static Sessions sessions;
    backend.on(
        QStringLiteral("POST"), QStringLiteral("/auth/login"), [](const FakeBackend::Request &request) {
            const Json body = request.json();
            // The object test comes first because value() throws on any other JSON type. A missing
            // field counts as empty.
            if (!body.is_object() || body.value("phone", "") != kPhone ||
                body.value("password", "") != kPassword)
                return FakeBackend::json(401, {{"message", "Invalid credentials"}});
            return FakeBackend::json(200, {{"token", sessions.issue()}, {"teacher", currentTeacher()}});
        });
    backend.on(QStringLiteral("POST"), QStringLiteral("/auth/register"),
               [](const FakeBackend::Request &request) {
                   const Json body = request.json();
                   // The taken phone is reported before the Telegram code is looked at, so the
                   // sample phone gives 409 with or without a valid code.
                   if (body.value("phone", "") == kPhone)
                       return FakeBackend::json(409, {{"message", "Phone already registered"}});
                   if (!confirmedPhone(body.value("telegramCode", ""), body.value("phone", "")))
                       return FakeBackend::json(400, {{"message", "Telegram confirmation missing"}});
                   // Starts from the sample so that the reply has every field a teacher needs. The
                   // new record is only sent, not stored: /auth/me goes on answering with the
                   // sample teacher.
                   Json created = teacher();
                   created["firstName"] = body.value("firstName", "");
                   created["lastName"] = body.value("lastName", "");
                   created["phone"] = body.value("phone", "");
                   return FakeBackend::json(200, {{"token", sessions.issue()}, {"teacher", created}});
               });
    // The reply is copied when the route is installed and does not change afterwards, so this
    // suits fixed answers only.
    const auto authorised = [](Json reply) {
        return [reply](const FakeBackend::Request &request) {
            if (!sessions.valid(request))
                return FakeBackend::json(401, {{"message", "Unauthorized"}});
            return FakeBackend::json(200, reply);
        };
    };
    // Written out instead of using authorised, because the teacher must be built anew for each
    // request to show later profile edits.
    backend.on(QStringLiteral("GET"), QStringLiteral("/auth/me"), [](const FakeBackend::Request &request) {
        if (!sessions.valid(request))
            return FakeBackend::json(401, {{"message", "Unauthorized"}});
        return FakeBackend::json(200, currentTeacher());
    });
    backend.on(QStringLiteral("PATCH"), QStringLiteral("/auth/subject"), authorised(Json{{"ok", true}}));
    backend.on(QStringLiteral("PATCH"), QStringLiteral("/auth/specialization"), authorised(teacher()));
    backend.on(QStringLiteral("POST"), QStringLiteral("/auth/specialization/change"), authorised(teacher()));
    backend.on(QStringLiteral("POST"), QStringLiteral("/push/teacher/register-token"),
               authorised(Json{{"ok", true}}));
    backend.on(QStringLiteral("POST"), QStringLiteral("/push/teacher/unregister-token"),
               authorised(Json{{"ok", true}}));
}

} // namespace sample
