/*
 * Gives home-screen tests a hand-driven clock and builders for teacher and notification JSON. A
 * TestHomeClock installs itself as the HomeClock when built, so it must exist before the code that
 * is to use it asks for the time. Callbacks handed to every() are only stored, and run when the
 * test calls fire() with the same period.
 */
#pragma once

#include "shell_support.h"

#include "root/store_set.h"
#include "screens/home/home_clock.h"
#include "state/article_state.h"
#include "state/course_state.h"
#include "state/guruh_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/pdf_book_state.h"
#include "state/profil_state.h"
#include "state/reklama_state.h"
#include "state/story_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "state/vazifa_state.h"

#include <QPointer>

#include <vector>

namespace shell {

// A clock the test sets by hand; its repeating ticks fire only when the test says so.
struct TestHomeClock : HomeClock {
    TestHomeClock() { HomeClock::install(this); }
    // Withdraws the pointer the constructor installed, since this object is about to end.
    ~TestHomeClock() override { HomeClock::install(nullptr); }

    DateTime now() const override { return time; }
    void every(QObject *owner, int milliseconds, std::function<void()> tick) override
    {
        tickers.push_back({owner, milliseconds, std::move(tick)});
    }
    // Fires every live ticker of that period once.
    void fire(int milliseconds)
    {
        // A tick may call every() and grow the vector, so the loop walks a copy; a ticker added
        // meanwhile waits for the next fire().
        const auto copy = tickers;
        for (const Ticker &ticker : copy) {
            // The QPointer turns null once the owner is destroyed, which keeps its callback from
            // running.
            if (ticker.owner && ticker.milliseconds == milliseconds)
                ticker.tick();
        }
    }

    struct Ticker {
        QPointer<QObject> owner;
        int milliseconds;
        std::function<void()> tick;
    };
    DateTime time = DateTime::local(2025, 3, 5, 10, 0);
    std::vector<Ticker> tickers;
};

using Json = nlohmann::ordered_json;

inline Json teacherWith(const char *specialisation)
{
    Json teacher = sampleTeacher();
    teacher["specializationKey"] = specialisation;
    return teacher;
}

// Without createdAt the notification is stamped 09:07, which is 53 minutes before the initial time
// of TestHomeClock.
inline Json notification(const char *id, const char *cat, bool read, const QString &createdAt = {})
{
    return {{"id", id},
            {"cat", cat},
            {"emoji", "🔔"},
            {"title", std::string("Sarlavha ") + id},
            {"subtitle", "Tafsilot"},
            {"createdAt", createdAt.isEmpty() ? std::string("2025-03-05T09:07:00") : createdAt.toStdString()},
            {"isRead", read}};
}

} // namespace shell
