/*
 * Answers the home page's requests from made-up data: announcements and subscribers as fixed
 * replies, notifications as a list the client can change. installHome builds one Notifications
 * object and gives each notification handler a shared pointer to it, so a read mark or deletion
 * made through one route shows in the next list request. Those handlers take the object's lock
 * before they touch its rows. A new installHome call starts again from the sample rows, since the
 * object is made there.
 */
#include "sample_data.h"

#include <QDateTime>

#include <memory>
#include <mutex>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

// Formats the UTC time that many seconds before the call, so 4 * 60 gives four minutes ago. The
// text is fixed once made and does not move on with the clock.
std::string ago(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODateWithMs).toStdString();
}

Json notificationRow(const char *id, const char *cat, const char *emoji, const char *title,
                     const char *subtitle, qint64 secondsAgo, bool read)
{
    return {{"id", id},       {"cat", cat},           {"emoji", emoji},
            {"title", title}, {"subtitle", subtitle}, {"createdAt", ago(secondsAgo)},
            {"isRead", read}};
}

Json sampleNotifications()
{
    Json rows = Json::array({
        notificationRow("n1", "sotuvlar", "💰", "Yangi xarid",
                        "Dilnoza \"Algebra asoslari\" kursini sotib oldi", 4 * 60, false),
        notificationRow("n2", "oquvchilar", "👋", "Yangi obunachi", "Jasur Aliyev sizga obuna bo'ldi", 35 * 60,
                        false),
        notificationRow("n3", "vazifalar", "📝", "Vazifa topshirildi",
                        "7-A guruhidan 12 o'quvchi vazifani topshirdi", 3 * 3600, false),
        notificationRow("n4", "reytinglar", "⭐", "Yangi baho", "\"Kasrlar bo'yicha test\" 5 yulduz oldi",
                        5 * 3600, true),
        notificationRow("n5", "tizim", "🔔", "Yangilanish", "Ilovaning yangi versiyasi chiqdi", 26 * 3600,
                        false),
        notificationRow("n6", "kontentlar", "📚", "Kontent nashr etildi", "\"Geometriya\" darsi nashr etildi",
                        30 * 3600, true),
        notificationRow("n7", "sotuvlar", "💰", "Yangi xarid", "Madina \"Kasrlar bo'yicha test\"ni sotib oldi",
                        50 * 3600, true),
    });
    // Withdrawal rows have fields notificationRow does not fill, so these are added to its result;
    // only the failed one has a reason.
    Json failed = notificationRow("w1", "sotuvlar", "🏦", "Pul yechish", "", 2 * 3600, false);
    failed["amount"] = "250 000 so'm";
    failed["withdrawStatus"] = "failed";
    failed["withdrawReason"] = "Karta ma'lumotlari noto'g'ri";
    // At two hours old it belongs between n2 (35 minutes) and n3 (three hours). Position 2 keeps
    // the list newest first, and the GET handler returns rows in stored order without sorting.
    rows.insert(rows.begin() + 2, failed);
    Json done = notificationRow("w2", "sotuvlar", "🏦", "Pul yechish", "", 72 * 3600, true);
    done["amount"] = "400 000 so'm";
    done["withdrawStatus"] = "success";
    // At 72 hours it is older than n7 at 50, so the end is its place.
    rows.push_back(done);
    return rows;
}

struct Notifications {
    std::mutex lock;
    // Filled when the object is made, so the ages count from installHome and not from the request
    // that reads them.
    Json rows = sampleNotifications();
};

} // namespace

void installHome(FakeBackend &backend)
{
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/announcements"), 200,
                   Json::array({Json{{"id", "a1"},
                                     {"title", "Yangi: jonli testlar"},
                                     {"body", "Endi jonli testlarni bir necha bosqichda o'tkazish mumkin."},
                                     {"link", "https://tovrel.uz/yangiliklar"}},
                                Json{{"id", "a2"},
                                     {"title", "Bahorgi chegirma"},
                                     {"body", "Barcha kurslarga 20% chegirma 31-martgacha."}},
                                Json{{"id", "a3"},
                                     {"title", "Telegram kanalimiz"},
                                     {"body", "Yangiliklardan birinchi bo'lib xabardor bo'ling."},
                                     {"link", "tg://resolve?domain=tovrel"}}}));
    Json subscribers = Json::array();
    const char *names[][2] = {{"Dilnoza", "Karimova"},
                              {"Jasur", "Aliyev"},
                              {"Madina", "Rahimova"},
                              {"Sardor", "Tursunov"},
                              {"Nilufar", "Qodirova"}};
    // The bound has to match the rows of names by hand; the ids run from sub0 to sub4.
    for (int i = 0; i < 5; ++i)
        subscribers.push_back(
            Json{{"id", "sub" + std::to_string(i)}, {"firstName", names[i][0]}, {"lastName", names[i][1]}});
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/subscribers"), 200, subscribers);

    // The active olympiads are the arithmetic sample's (installOlympiads).

    auto state = std::make_shared<Notifications>();
    backend.on(QStringLiteral("GET"), QStringLiteral("/notifications"),
               [state](const FakeBackend::Request &) {
                   // The reply is built before the guard is released, so it cannot show a
                   // half-finished change.
                   std::lock_guard guard(state->lock);
                   return FakeBackend::json(200, state->rows);
               });
    backend.on(QStringLiteral("PATCH"), QStringLiteral("/notifications/read-all"),
               [state](const FakeBackend::Request &) {
                   std::lock_guard guard(state->lock);
                   for (Json &row : state->rows)
                       row["isRead"] = true;
                   return FakeBackend::json(200, Json::object());
               });
    backend.onPrefix(QStringLiteral("PATCH"), QStringLiteral("/notifications/"),
                     [state](const FakeBackend::Request &request) {
                         // The leading slash makes part 0 empty, so /notifications/n3 splits into
                         // an empty part, notifications and n3, and part 2 is the id.
                         const QString id = request.route.section(QLatin1Char('/'), 2, 2);
                         // The read-all route starts with this prefix too, so that word stands for
                         // the whole list here and not for an id.
                         const bool all = id == QLatin1String("read-all");
                         std::lock_guard guard(state->lock);
                         for (Json &row : state->rows)
                             if (all || row["id"] == id.toStdString())
                                 row["isRead"] = true;
                         return FakeBackend::json(200, Json::object());
                     });
    backend.onPrefix(QStringLiteral("DELETE"), QStringLiteral("/notifications/"),
                     [state](const FakeBackend::Request &request) {
                         const std::string id = request.route.section(QLatin1Char('/'), 2, 2).toStdString();
                         std::lock_guard guard(state->lock);
                         // The rows to keep go into a new array, which avoids erasing during the
                         // loop. An unknown id leaves the list as it was and still gets 200.
                         Json kept = Json::array();
                         for (const Json &row : state->rows)
                             if (row["id"] != id)
                                 kept.push_back(row);
                         state->rows = kept;
                         return FakeBackend::json(200, Json::object());
                     });
}

} // namespace sample
