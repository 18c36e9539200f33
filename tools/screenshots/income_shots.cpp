// The income tab: every period's figures, the best sellers and latest sales, the chart with a
// marked day, and the tab of a teacher who has sold nothing yet; the sales section with both its
// tabs, the sales screen in its three modes with a refused sale, and the promo codes with their
// sheet.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "screens/daromad/daromad_screen.h"
#include "screens/daromad/income_chart.h"
#include "screens/daromad/promo_screen.h"
#include "screens/daromad/sales_screen.h"
#include "screens/daromad/sotuv_bolimi_screen.h"
#include "screens/main_screen.h"
#include "state/course_state.h"
#include "state/promo_state.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QTabBar>

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// Sales and statistics are built anew for each request from the current time, so the sample dates
// stay close to today whenever the pictures are taken.
void incomeFill(FakeBackend &backend)
{
    backend.on("GET", "/sales", [](const FakeBackend::Request &) {
        return FakeBackend::json(200, sample::sampleSales(QDateTime::currentDateTime()));
    });
    backend.on("GET", "/finance/statistics", [](const FakeBackend::Request &request) {
        // Takes everything after the first "period=", so a path ending in "?period=week" gives
        // "week". Without that text the result is empty, and a further parameter after it would be
        // taken along.
        const std::string period = request.path.section(QStringLiteral("period="), 1).toStdString();
        return FakeBackend::json(200, sample::sampleIncomeStatistics(period, QDateTime::currentDateTime()));
    });
    backend.onJson("GET", "/finance/balance", 200, Json{{"balance", 0}});
    backend.onJson("GET", "/finance/withdrawals", 200, Json::array());
}

// Answers the same four addresses as incomeFill, but with empty lists and an empty data object, so
// the tab loads normally and has nothing to show.
void empty(FakeBackend &backend)
{
    backend.onJson("GET", "/sales", 200, Json::array());
    backend.onJson("GET", "/finance/statistics", 200, Json{{"data", Json::object()}});
    backend.onJson("GET", "/finance/balance", 200, Json{{"balance", 0}});
    backend.onJson("GET", "/finance/withdrawals", 200, Json::array());
}

// Returns null when the main screen does not appear or the tab is not a DaromadScreen, and callers
// must check for it. The screen belongs to the running shell, so the pointer is of use only while
// app lives.
DaromadScreen *openIncome(shell::ShellApp &app, const ShotVariant &look)
{
    LocaleController::instance().setLocale(look.language);
    MainScreen *main = app.waitForMain();
    if (!main)
        return nullptr;
    main->selectTab(MainScreen::Income);
    auto *income = qobject_cast<DaromadScreen *>(main->tab(MainScreen::Income));
    // The null test protects the call inside the condition, as the cast above may have failed.
    shell::waitUntil([income] { return income && !income->loadingSales(); });
    settle(400);
    return income;
}

void incomeScrollTo(DaromadScreen *income, QWidget *target)
{
    // Keeps no margin at the sides and 40 pixels above and below, so the target does not stick to
    // the edge of the view.
    income->scrollArea()->ensureWidgetVisible(target, 0, 40);
    settle(200);
}

// Presses and releases the left button at a day counted from 0 to 29, left to right. Day 0 falls
// on the left end of the plot, day 29 on the right end and day 27 at 27/29, about 93 percent of
// the width. Dividing by 29.0 matters, since whole number division would put each day before 29 at
// the left end.
void pressChart(IncomeChart *chart, int day)
{
    QWidget *area = chart->area();
    const double plot = area->width() - IncomeChart::kLeft - IncomeChart::kRight;
    const QPointF at(IncomeChart::kLeft + day / 29.0 * plot, 120);
    QMouseEvent press(QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(area, &press);
    // The last button argument is the state after the event: the left button is held after a
    // press, and none is after a release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, area->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(area, &release);
    settle(150);
}

// The library's contents, their buyers and sales, and promo codes in every status.
void fillSales(FakeBackend &backend)
{
    incomeFill(backend);
    sample::installLibrary(backend);
    backend.onJson("GET", "/promo/codes", 200, sample::samplePromoCodes());
}

// Returns the screen with its own type, so callers can go on using it. It waits only until the
// screen is visible; data still loading needs a wait of its own at the caller.
template <typename Screen> Screen *pushed(Screen *screen)
{
    Navigator::app()->push(screen);
    shell::waitUntil([screen] { return screen->isVisible(); });
    settle(400);
    return screen;
}

int renderSales(const ShotVariant &look)
{
    int failures = 0;
    // The shells before this one left the light theme behind them.
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, fillSales);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain())
        return 1;
    auto *section = pushed(new SotuvBolimiScreen(*app.fixture.api));
    // The state may not be bound at first, so it is tested before use. loadedOnce() is needed too,
    // because loading() alone could also be false before the first load has begun.
    shell::waitUntil([section] {
        auto *courses = section->bound<CourseState>();
        return courses && courses->loadedOnce() && !section->loading();
    });
    settle(300);
    failures += !look.save(app.window.get(), QStringLiteral("sales_on_sale"));
    section->categories(0)->tabBar()->setCurrentIndex(5);
    settle(200);
    failures += !look.save(app.window.get(), QStringLiteral("sales_on_sale_books"));
    section->outerTabs()->setCurrentIndex(1);
    settle(200);
    failures += !look.save(app.window.get(), QStringLiteral("sales_sold"));
    section->categories(1)->tabBar()->setCurrentIndex(3);
    settle(200);
    failures += !look.save(app.window.get(), QStringLiteral("sales_sold_empty"));

    ApiService &api = *app.fixture.api;
    // The two flags choose the mode: both true shows selling and buyers as tabs, true and false
    // only selling, false and true only the buyers.
    auto *both = pushed(new SalesScreen(QStringLiteral("c1"), QStringLiteral("Algebra asoslari"),
                                        QStringLiteral("📚"), api, true, true));
    both->idInput()->setText(QStringLiteral("999"));
    both->sell();
    // The sale is answered later, so the picture waits until selling() is false again and the
    // refusal can be shown.
    shell::waitUntil([both] { return !both->selling(); });
    settle(300);
    failures += !look.save(app.window.get(), QStringLiteral("sales_screen_refused"));
    both->tabBar()->setCurrentIndex(1);
    settle(300);
    failures += !look.save(app.window.get(), QStringLiteral("sales_screen_buyers_tab"));
    Navigator::app()->pop();
    settle(200);
    pushed(new SalesScreen(QStringLiteral("l1"), QStringLiteral("Kasrlarni qo'shish"), QStringLiteral("📗"),
                           api, true, false));
    failures += !look.save(app.window.get(), QStringLiteral("sales_screen_sell"));
    Navigator::app()->pop();
    settle(200);
    auto *buyers = pushed(new SalesScreen(QStringLiteral("c1"), QStringLiteral("Algebra asoslari"),
                                          QStringLiteral("📚"), api, false, true));
    shell::waitUntil([buyers] { return !buyers->buyersLoading(); });
    settle(300);
    failures += !look.save(app.window.get(), QStringLiteral("sales_screen_buyers"));
    // The first pop removes the buyers screen, the second the sales section that has stayed below
    // the three sales screens since the start.
    Navigator::app()->pop();
    Navigator::app()->pop();
    settle(200);

    auto *promo = pushed(new PromoScreen);
    // The state is tested first because it may not be bound yet. The wait then needs at least one
    // code in the first list, so the sample codes must include one.
    shell::waitUntil([promo] { return promo->bound<PromoState>() && !promo->listedIds(0).isEmpty(); });
    settle(300);
    failures += !look.save(app.window.get(), QStringLiteral("promo_active"));
    promo->selectTab(1);
    settle(300);
    failures += !look.save(app.window.get(), QStringLiteral("promo_history"));
    promo->selectTab(0);
    promo->showCodeActions(QStringLiteral("pc_yoz"));
    settle(400);
    failures += !look.save(app.window.get(), QStringLiteral("promo_sheet"));
    // Closed before the next sheet opens, so the two do not lie over each other.
    closeLayers(app.window.get());
    settle(200);
    promo->showComingSoon();
    settle(400);
    failures += !look.save(app.window.get(), QStringLiteral("promo_coming_soon"));
    closeLayers(app.window.get());
    settle(200);
    return failures;
}

// Each block owns its shell, which is destroyed at the closing brace, so the filled, the empty and
// the sales shells follow one another and are never alive together.
int renderIncome(const ShotVariant &look)
{
    int failures = 0;
    {
        shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, incomeFill);
        DaromadScreen *income = openIncome(app, look);
        if (!income) {
            std::printf("FAILED: no income tab for %s\n", qPrintable(look.suffix));
            return 1;
        }
        failures += !look.save(app.window.get(), QStringLiteral("income_today"));
        const QStringList periods{QStringLiteral("week"), QStringLiteral("month"), QStringLiteral("year")};
        for (int i = 0; i < periods.size(); ++i) {
            // Period 0 is today and already saved above, so the list starts at 1: week is 1, month
            // 2 and year 3.
            income->selectPeriod(i + 1);
            settle(400);
            failures += !look.save(app.window.get(), QStringLiteral("income_") + periods.at(i));
        }
        incomeScrollTo(income, income->findChild<QWidget *>(QStringLiteral("saleCards")));
        failures += !look.save(app.window.get(), QStringLiteral("income_sales"));
        incomeScrollTo(income, income->chart());
        pressChart(income->chart(), 27);
        failures += !look.save(app.window.get(), QStringLiteral("income_chart"));
        // The first day lies at the very left of the plot, where the mark has the least room; the
        // empty chart below tests the right end with day 29.
        pressChart(income->chart(), 0);
        failures += !look.save(app.window.get(), QStringLiteral("income_chart_first_day"));
    }
    {
        shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, empty);
        DaromadScreen *income = openIncome(app, look);
        // Keeps the failures counted so far and adds one for the missing tab; the sales pictures
        // are then not attempted.
        if (!income)
            return failures + 1;
        failures += !look.save(app.window.get(), QStringLiteral("income_empty"));
        incomeScrollTo(income, income->chart());
        pressChart(income->chart(), 29);
        failures += !look.save(app.window.get(), QStringLiteral("income_empty_chart"));
    }
    return failures + renderSales(look);
}

} // namespace

TOVREL_REGISTER_SHOTS(income, renderIncome);
