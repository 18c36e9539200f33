/*
 * Builds the JSON that a fake backend serves and a harness that opens the subscribers screen on
 * it. A test composes rows and groups, hands them to the harness, which loads the groups, and then
 * calls open() to get a screen whose requests have settled. The clock stands still meanwhile, so
 * results that depend on the date stay the same. The remaining helpers read back what the screen,
 * the snack and the store hold.
 */
#pragma once

#include "jurnal/pupils_support.h"

#include "screens/home/home_clock.h"
#include "screens/subscribers/subscribers_screen.h"

namespace subs {

using Json = nlohmann::ordered_json;
using journal::click;
using journal::inLayer;
using journal::labelText;
using journal::layer;
using journal::requestsTo;
using journal::snack;

// A clock that stands still at noon of 10 March 2026, local time, while in scope.
struct StillClock : HomeClock {
    // The installed pointer refers to this object, so the destructor has to take it out again
    // before the object is gone.
    StillClock() { HomeClock::install(this); }
    ~StillClock() override { HomeClock::install(nullptr); }
    DateTime now() const override { return at; }
    // now() reads this field on each call, so a test can move the time by assigning to it.
    DateTime at = DateTime::local(2026, 3, 10, 12, 0);
};

// The id is derived from the name, so purchases with the same name share one contentId: "Kurs"
// gives "c_Kurs" each time.
inline Json purchase(const char *name, double price, const char *at)
{
    return Json{{"contentId", std::string("c_") + name},
                {"contentName", name},
                {"contentType", "course"},
                {"price", price},
                {"purchasedAt", at}};
}

// A subscriber row; `bought` purchases of 10,000 so'm each, a day apart from 1 March.
inline Json row(const char *id, const char *first, const char *last, const char *joinedAt,
                const char *code = "", const char *level = "green", int sessions = 0, int bought = 0)
{
    Json r{{"id", id}, {"userCode", code}, {"firstName", first}, {"lastName", last}, {"joinedAt", joinedAt}};
    Json list = Json::array();
    // The day is a single digit after a fixed zero, so `bought` must not exceed 9: 3 gives 1, 2
    // and 3 March, while 10 would give the malformed day 010.
    for (int i = 0; i < bought; ++i)
        list.push_back(purchase("Kurs", 10000,
                                QStringLiteral("2026-03-0%1T10:00:00.000").arg(i + 1).toUtf8().constData()));
    r["purchasedContents"] = list;
    r["activityStats"] = Json{{"totalSessions", sessions},
                              {"totalMinutes", sessions * 10},
                              {"lastActiveWeekDays", 3},
                              {"level", level}};
    return r;
}

inline Json group(const char *id, const char *name, std::initializer_list<const char *> pupils)
{
    // Starting from an explicit array makes a group without pupils serve an empty list and not
    // null.
    Json students = Json::array();
    for (const char *p : pupils)
        students.push_back(journal::pupil(p, "P", p, "2026-01-01T00:00:00.000Z", false, p));
    Json data{{"createdAt", "2026-01-10T09:00:00.000"}, {"students", students}};
    return journal::groupRow(id, name, data);
}

// The journal harness with the subscribers and groups served and the clock held still.
struct Harness : journal::PupilHarness {
    Harness(Json subscribers, Json groups, std::function<void(FakeBackend &)> more = {},
            QSize size = QSize(1280, 800))
        : journal::PupilHarness(
              [subscribers, groups, more](FakeBackend &b) {
                  b.onJson("GET", "/teacher/subscribers", 200, subscribers);
                  b.onJson("GET", "/contents/my/journal", 200, groups);
                  journal::echoPatches(b);
                  // Runs after the default routes are registered, which lets a test put its own
                  // answer in place of one of them, such as a failing subscriber list or a held
                  // PATCH.
                  if (more)
                      more(b);
              },
              size)
    {
        // The groups are in the store before a test can open the screen.
        await(guruh->load());
    }
    SubscribersScreen *open()
    {
        auto *screen = push(new SubscribersScreen);
        // Waits for the requests the new screen starts, so that tiles can be looked up right away.
        networkIdle(*fixture.api);
        return screen;
    }
    // As a member it is installed before the constructor body loads the groups, and it is removed
    // before the base harness is torn down.
    StillClock clock;
};

inline QString snackText(const journal::Harness &h)
{
    // No snack reads as an empty string here and as an invalid colour in snackColor, so a missing
    // snack fails a comparison instead of crashing.
    const std::optional<journal::Snack> shown = snack(h);
    return shown ? shown->text : QString();
}

inline QColor snackColor(const journal::Harness &h)
{
    const std::optional<journal::Snack> shown = snack(h);
    return shown ? shown->background : QColor();
}

// Lists the tiles in the screen's order, so it reflects the current filter, whereas storeIds reads
// the store whatever the screen shows.
inline QStringList tileIds(const SubscribersScreen *screen)
{
    QStringList ids;
    for (SubscriberTile *tile : screen->tiles())
        ids << tile->subscriber().id;
    return ids;
}

inline QStringList storeIds(const TeacherState &teacher)
{
    QStringList ids;
    for (const Subscriber &s : teacher.allSubscribers())
        ids << s.id;
    return ids;
}

} // namespace subs
