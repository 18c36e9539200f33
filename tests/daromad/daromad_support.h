#pragma once

#include "support/app_fixture.h"

#include "screens/daromad/daromad_screen.h"
#include "screens/home/home_clock.h"
#include "state/daromad_state.h"
#include "theme/app_theme.h"
#include "widgets/navigator.h"
#include "widgets/providers.h"

#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace daromad {

using Json = nlohmann::ordered_json;

// Local time of these tests, five hours ahead of UTC unless a test names another zone; the
// zone before them comes back at the end.
struct TimeZone {
    explicit TimeZone(const char *zone) : previous(qgetenv("TZ")), hadZone(qEnvironmentVariableIsSet("TZ"))
    {
        set(zone);
    }
    ~TimeZone()
    {
        if (hadZone)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    static void set(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    QByteArray previous;
    bool hadZone;
};

// A clock standing at one moment, put in for as long as it lives.
struct FixedClock : HomeClock {
    explicit FixedClock(DateTime at) : at(at) { HomeClock::install(this); }
    ~FixedClock() override { HomeClock::install(nullptr); }
    DateTime now() const override { return at; }
    DateTime at;
};

// Replies the test lets go of when it chooses: a held route's request waits in the backend's
// thread until it is released (or for ten seconds at most, so a failed test never hangs).
struct HeldReplies {
    void hold(const std::string &key)
    {
        std::lock_guard lock(mutex);
        held[key] = false;
    }
    void release(const std::string &key)
    {
        {
            std::lock_guard lock(mutex);
            held[key] = true;
        }
        wake.notify_all();
    }
    void releaseAll()
    {
        {
            std::lock_guard lock(mutex);
            for (auto &entry : held)
                entry.second = true;
        }
        wake.notify_all();
    }
    // Called from the backend's thread before it answers `key`.
    void waitFor(const std::string &key)
    {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::seconds(10), [&] {
            const auto found = held.find(key);
            return found == held.end() || found->second;
        });
    }
    ~HeldReplies() { releaseAll(); }

    std::mutex mutex;
    std::condition_variable wake;
    std::map<std::string, bool> held;
};

inline std::string periodOf(const FakeBackend::Request &request)
{
    const qsizetype at = request.path.indexOf(QStringLiteral("period="));
    return at < 0 ? std::string() : request.path.mid(at + 7).toStdString();
}

// Statistics whose sums tell the periods and the keys apart; the keys come in another order
// than the rows.
inline Json statistics(const std::string &period)
{
    const std::map<std::string, double> scale{{"today", 1}, {"week", 7}, {"month", 30}, {"year", 365}};
    const double k = scale.count(period) ? scale.at(period) : 0;
    Json data;
    data["kitoblar"] = 600 * k;
    data["masalalar"] = 400 * k;
    data["jonliTestlar"] = 500 * k;
    data["testlarIshlanishi"] = 300 * k;
    data["darslar"] = 200 * k;
    data["kurslar"] = 1000 * k;
    return Json{{"total", 3000 * k}, {"data", data}};
}

inline Json sale(const std::string &id, const std::string &contentId, const char *type, double amount,
                 const std::optional<std::string> &createdAt, const std::string &title = "Kurs",
                 const std::string &buyer = "Ali Valiyev")
{
    Json row{
        {"id", id}, {"contentTitle", title}, {"contentType", type}, {"amount", amount}, {"buyerName", buyer}};
    if (!contentId.empty())
        row["contentId"] = contentId;
    if (createdAt)
        row["createdAt"] = *createdAt;
    return row;
}

// The income tab in a window of its own, under a nest with the REST client and the income store,
// on a navigator, against the fake backend; `routes` runs before anything asks.
struct Harness {
    explicit Harness(const std::function<void(FakeBackend &)> &routes = {}, QSize size = QSize(1100, 900),
                     bool dark = false)
        : fixture(QStringLiteral("token-1"))
    {
        fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/sales"), 200, Json::array());
        fixture.backend.on(QStringLiteral("GET"), QStringLiteral("/finance/statistics"),
                           [this](const FakeBackend::Request &request) {
                               const std::string period = periodOf(request);
                               held.waitFor(period);
                               if (fails(period))
                                   return FakeBackend::json(500, Json{{"message", "down"}});
                               return FakeBackend::json(200, statistics(period));
                           });
        fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/finance/balance"), 200,
                               Json{{"balance", 0}});
        fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/finance/withdrawals"), 200,
                               Json::array());
        if (routes)
            routes(fixture.backend);
        window = std::make_unique<QWidget>();
        theme = new ThemeScope(window.get(), dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nest = new ProviderNest(window.get());
        navigator = new Navigator(window.get());
        layout->addWidget(navigator);
        store = std::make_unique<DaromadState>(*fixture.api);
        nest->provide(fixture.api.get());
        nest->provide(store.get());
        navigator->push(new QWidget);
        window->resize(size);
        window->show();
    }
    ~Harness()
    {
        held.releaseAll();
        window.reset();
    }

    DaromadScreen *open()
    {
        screen = new DaromadScreen;
        navigator->push(screen);
        return screen;
    }
    int requestsTo(const QString &route) const
    {
        int count = 0;
        for (const FakeBackend::Request &request : fixture.backend.requests())
            count += request.route == route;
        return count;
    }
    bool asked(const std::string &period) const
    {
        for (const FakeBackend::Request &request : fixture.backend.requests())
            if (request.route == QLatin1String("/finance/statistics") && periodOf(request) == period)
                return true;
        return false;
    }

    void fail(const std::string &period)
    {
        std::lock_guard lock(held.mutex);
        failing.insert(period);
    }
    bool fails(const std::string &period)
    {
        std::lock_guard lock(held.mutex);
        return failing.count(period) > 0;
    }

    HeldReplies held;
    std::set<std::string> failing;
    ApiFixture fixture;
    std::unique_ptr<QWidget> window;
    ThemeScope *theme = nullptr;
    ProviderNest *nest = nullptr;
    Navigator *navigator = nullptr;
    std::unique_ptr<DaromadState> store;
    DaromadScreen *screen = nullptr;
};

} // namespace daromad
