/*
 * Answers the attendance routes with replies computed from the requested path alone, so nothing is
 * stored between calls. One GET prefix serves both the list of a group's archived months and a
 * single month by its id. Both go through the same builder, so a month opened by an id from the
 * list shows exactly what the list showed.
 */
#include "sample_data.h"

#include <QDate>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

// Two closed months of any group: the pupils of the time, their marks and the lesson days.
Json archiveDetail(const std::string &id)
{
    // Only the ending of the id picks the month: "g1_02" gives February with 28 days, anything
    // else gives January with 31.
    const bool february = id.ends_with("_02");
    const int month = february ? 2 : 1;
    const int last = february ? 28 : 31;
    Json days = Json::array();
    Json attendance = Json::object();
    const char *const pupils[][3] = {{"st_1", "Ali", "Valiyev"},
                                     {"st_2", "Malika", "Karimova"},
                                     {"st_3", "Jasur", "Tursunov"},
                                     {"st_left", "Sherzod", "Qodirov"}};
    const char *const marks[] = {"B/G", "B/S", "Y/R", "K/G", "B/", "B/G", "/R"};
    Json students = Json::array();
    for (const auto &p : pupils)
        students.push_back(Json{{"id", p[0]}, {"userCode", ""}, {"firstName", p[1]}, {"lastName", p[2]}});
    // The counter runs on across pupils and days. With four pupils and seven marks, day 2 takes
    // marks 0 to 3 and day 5 takes 4, 5, 6 and 0, so a pupil's mark varies from day to day.
    int n = 0;
    for (int day = 2; day <= last; day += 3) {
        const std::string text = QDate(2026, month, day).toString(Qt::ISODate).toStdString();
        // The same text is the entry in attendanceDates and the key of each pupil's mark, so the
        // two must stay in one format.
        days.push_back(text);
        for (const auto &p : pupils)
            attendance[p[0]][text] = marks[(n++) % 7];
    }
    return Json{
        {"id", id},
        {"periodStart", QDate(2026, month, 1).toString(Qt::ISODate).toStdString()},
        {"periodEnd", QDate(2026, month, last).toString(Qt::ISODate).toStdString()},
        {"data", Json{{"students", students}, {"attendance", attendance}, {"attendanceDates", days}}}};
}

} // namespace

void installAttendance(FakeBackend &backend)
{
    backend.onJson(QStringLiteral("POST"), QStringLiteral("/attendance-telegram/notify"), 200,
                   Json{{"success", true}});
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/attendance-archives/"),
                     [](const FakeBackend::Request &request) {
                         const QString rest = request.route.mid(int(strlen("/attendance-archives/")));
                         if (rest.startsWith(QLatin1String("group/"))) {
                             // Skips the six characters of "group/": "group/7a" yields the ids
                             // "7a_02" and "7a_01", the later month first.
                             const std::string group = rest.mid(6).toStdString();
                             return FakeBackend::json(200, Json::array({archiveDetail(group + "_02"),
                                                                        archiveDetail(group + "_01")}));
                         }
                         return FakeBackend::json(200, archiveDetail(rest.toStdString()));
                     });
}

} // namespace sample
