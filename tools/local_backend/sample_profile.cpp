// The teacher's public profile: the texts, contacts and photo the profile tab edits (kept while
// the backend runs, and given back by /auth/me), and the warnings the platform gave.
#include "sample_data.h"

#include <mutex>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

// A name that the backend refuses, for trying the edit page's failure by hand.
const char *const kRefusedName = "Taqiqlangan";

// What the PATCH routes edit and profileFields() hands out. `fields` is read and written with the
// mutex held.
struct Profile {
    std::mutex mutex;
    // Keys absent here, such as firstName, phone or photoUrl, appear once a PATCH has stored them.
    Json fields = Json{{"profession", "Matematika o'qituvchisi"},
                       {"achievements", "Respublika olimpiadasi g'oliblarining ustozi"},
                       {"education", "Magistr, Toshkent davlat pedagogika universiteti"},
                       {"workplace", "Toshkent shahar 110-maktab"},
                       {"additionalInfo", ""},
                       {"telegram", "https://t.me/dilnoza_ustoz"},
                       {"channel", "@matematika_dilnoza"},
                       {"instagram", ""},
                       {"phoneVisible", true},
                       {"telegramVisible", true}};
};

Profile &profile()
{
    static Profile stored;
    return stored;
}

// True if the text under `key` contains kRefusedName anywhere, in the same letter case, so a
// longer name built around it is refused too. A missing key or a value that isn't text counts as
// not refused.
bool refused(const Json &body, const char *key)
{
    const auto found = body.find(key);
    return found != body.end() && found->is_string() &&
           found->get<std::string>().find(kRefusedName) != std::string::npos;
}

// Takes over the keys of `body` that `allowed` names, texts (or flags) only.
FakeBackend::Response keep(const FakeBackend::Request &request, std::initializer_list<const char *> allowed)
{
    const Json body = request.json();
    if (!body.is_object())
        return FakeBackend::json(400, {{"message", "Body must be an object"}});
    // Both names are checked before anything is stored, so a refused request leaves the profile as
    // it was. This applies to /auth/contact as well, although its allowed list has no names.
    if (refused(body, "firstName") || refused(body, "lastName"))
        return FakeBackend::json(422, {{"message", "Bu ism qabul qilinmaydi"}});
    Profile &stored = profile();
    std::lock_guard lock(stored.mutex);
    // Looping over `allowed` and not over the body drops unknown keys without an error. Nulls,
    // numbers, arrays and objects are skipped too, and keys the request leaves out keep their
    // stored value, so a PATCH can be partial.
    for (const char *key : allowed) {
        const auto found = body.find(key);
        if (found != body.end() && (found->is_string() || found->is_boolean()))
            stored.fields[key] = *found;
    }
    return FakeBackend::json(200, stored.fields);
}

// A fixed list, newest first. The second entry has a null contentTitle, so clients must cope with
// a warning that names no content.
Json warnings()
{
    return Json::array({
        {{"reason", "Mualliflik huquqi buzilishi"},
         {"contentTitle", "Kimyo asoslari (eski)"},
         {"createdAt", "2026-05-01T09:30:00Z"}},
        {{"reason", "Noto'g'ri javoblar ko'p"},
         {"contentTitle", nullptr},
         {"createdAt", "2026-03-14T12:00:00Z"}},
    });
}

// Sessions of two platforms: this computer's and a phone that another sign-in can end.
struct Security {
    // Guards the fields below. sessions() locks it itself, so its caller must not hold it already.
    std::mutex mutex;
    // Independent of `devices`: revoking the phone's session clears this flag but leaves dev-phone
    // in the list, and removing dev-phone doesn't end the session.
    bool phoneActive = true;
    Json devices = Json::array({
        {{"id", "dev-desktop"}, {"platform", "windows"}, {"updatedAt", "2026-05-20T08:15:00Z"}},
        {{"id", "dev-phone"}, {"platform", "android"}, {"updatedAt", "2026-05-18T17:42:00Z"}},
        // Its removal is refused, to try the card coming back.
        {{"id", "dev-locked"}, {"platform", "ios"}, {"updatedAt", "2026-04-02T10:05:00Z"}},
    });
    bool telegramLinked = false;
    int statusPolls = 0;
};

Security &security()
{
    static Security stored;
    return stored;
}

Json sessions()
{
    Security &stored = security();
    std::lock_guard lock(stored.mutex);
    Json phone{{"platform", "mobile"}, {"active", stored.phoneActive}, {"isCurrent", false}};
    // An inactive session carries no `since` key, as with the web entry below.
    if (stored.phoneActive)
        phone["since"] = "2026-05-18T17:40:00Z";
    return Json{{"sessions",
                 Json::array({Json{{"platform", "desktop"},
                                   {"active", true},
                                   {"isCurrent", true},
                                   {"since", "2026-05-20T08:14:00Z"}},
                              phone, Json{{"platform", "web"}, {"active", false}, {"isCurrent", false}}})}};
}

void installSecurity(FakeBackend &backend)
{
    backend.on(QStringLiteral("GET"), QStringLiteral("/auth/sessions"),
               [](const FakeBackend::Request &) { return FakeBackend::json(200, sessions()); });
    backend.on(QStringLiteral("POST"), QStringLiteral("/auth/sessions/revoke"),
               [](const FakeBackend::Request &request) {
                   const Json body = request.json();
                   // Desktop, web and a missing platform all get the 400; the phone is the one
                   // session that can be ended. Revoking it twice succeeds both times.
                   if (!body.is_object() || body.value("platform", "") != "mobile")
                       return FakeBackend::json(400, {{"message", "Bu seansni chiqarib bo'lmaydi"}});
                   Security &stored = security();
                   std::lock_guard lock(stored.mutex);
                   stored.phoneActive = false;
                   return FakeBackend::json(200, {{"ok", true}});
               });
    backend.on(QStringLiteral("GET"), QStringLiteral("/push/teacher/my-devices"),
               [](const FakeBackend::Request &) {
                   Security &stored = security();
                   std::lock_guard lock(stored.mutex);
                   return FakeBackend::json(200, stored.devices);
               });
    backend.onPrefix(QStringLiteral("DELETE"), QStringLiteral("/push/teacher/my-devices/"),
                     [](const FakeBackend::Request &request) {
                         const std::string id = request.route.section(QLatin1Char('/'), -1).toStdString();
                         // Answered before the list is touched, so dev-locked is still there when
                         // the client loads its devices again.
                         if (id == "dev-locked")
                             return FakeBackend::json(500, {{"message", "Qurilmani o'chirib bo'lmadi"}});
                         Security &stored = security();
                         std::lock_guard lock(stored.mutex);
                         // The devices to keep go into a new array, which avoids erasing while
                         // looping. An unknown id matches nothing: the list keeps its contents and
                         // the reply is still ok.
                         Json kept = Json::array();
                         for (const Json &device : stored.devices)
                             if (device.value("id", "") != id)
                                 kept.push_back(device);
                         stored.devices = kept;
                         return FakeBackend::json(200, {{"ok", true}});
                     });
    // Linking: the status says linked from the third poll after a link was asked for.
    backend.on(
        QStringLiteral("POST"), QStringLiteral("/telegram/teacher/link"), [](const FakeBackend::Request &) {
            Security &stored = security();
            std::lock_guard lock(stored.mutex);
            // Restarts the count: the next two status requests bring it to 1 and 2, the third to
            // 3, which sets telegramLinked. A link that already exists isn't cleared here.
            stored.statusPolls = 0;
            return FakeBackend::json(
                200, {{"deepLink", "https://t.me/tovrel_notify_bot?start=link-local"}, {"botEnabled", true}});
        });
    backend.on(QStringLiteral("GET"), QStringLiteral("/telegram/teacher/status"),
               [](const FakeBackend::Request &) {
                   Security &stored = security();
                   std::lock_guard lock(stored.mutex);
                   // The count goes up before the test, so the third request itself already
                   // answers true. The flag then stays set until unlink.
                   if (++stored.statusPolls >= 3)
                       stored.telegramLinked = true;
                   return FakeBackend::json(200, {{"linked", stored.telegramLinked}});
               });
    backend.on(QStringLiteral("POST"), QStringLiteral("/telegram/teacher/unlink"),
               [](const FakeBackend::Request &) {
                   Security &stored = security();
                   std::lock_guard lock(stored.mutex);
                   stored.telegramLinked = false;
                   // Without this reset the counter could still stand at 3 or more, and the next
                   // status request would link the account again at once.
                   stored.statusPolls = 0;
                   return FakeBackend::json(200, {{"ok", true}});
               });
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/public/app-links"), 200,
                   Json{{"teacherDesktop", "https://t.me/tovrel_desktop/12"}});
}

} // namespace

// Returns a copy made under the lock. A reference would let the caller read the fields while a
// PATCH on another thread changes them.
Json profileFields()
{
    Profile &stored = profile();
    std::lock_guard lock(stored.mutex);
    return stored.fields;
}

// Also registers the session, device and Telegram routes through installSecurity, so a caller
// needs just this one call.
void installProfile(FakeBackend &backend)
{
    backend.on(QStringLiteral("PATCH"), QStringLiteral("/auth/profile"),
               [](const FakeBackend::Request &request) {
                   return keep(request, {"firstName", "lastName", "profession", "achievements", "education",
                                         "workplace", "additionalInfo"});
               });
    backend.on(
        QStringLiteral("PATCH"), QStringLiteral("/auth/contact"), [](const FakeBackend::Request &request) {
            return keep(request,
                        {"phone", "telegram", "channel", "instagram", "phoneVisible", "telegramVisible"});
        });
    backend.on(QStringLiteral("PATCH"), QStringLiteral("/auth/photo"),
               [](const FakeBackend::Request &request) {
                   const Json body = request.json();
                   // For a body that isn't an object, `photo` is end(). The next test checks for
                   // that before it looks at the value, because end() must not be dereferenced.
                   const auto photo = body.is_object() ? body.find("photoBase64") : body.end();
                   if (!body.is_object() || photo == body.end() || !photo->is_string())
                       return FakeBackend::json(400, {{"message", "photoBase64 is required"}});
                   Profile &stored = profile();
                   std::lock_guard lock(stored.mutex);
                   // An empty text removes the photo, which is stored as null. Any other text
                   // becomes photoUrl exactly as sent, without being decoded or checked.
                   if (photo->get<std::string>().empty())
                       stored.fields["photoUrl"] = nullptr;
                   else
                       stored.fields["photoUrl"] = *photo;
                   return FakeBackend::json(200, {{"ok", true}});
               });
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/warnings"), 200, warnings());
    installSecurity(backend);
}

} // namespace sample
