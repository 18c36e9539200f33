// The income tab: every period's figures, the best sellers and latest sales, the chart with a
// marked day, and the tab of a teacher who has sold nothing yet.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "screens/daromad/daromad_screen.h"
#include "screens/daromad/income_chart.h"
#include "screens/main_screen.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

void fill(FakeBackend &backend)
{
    backend.on("GET", "/sales", [](const FakeBackend::Request &) {
        return FakeBackend::json(200, sample::sampleSales(QDateTime::currentDateTime()));
    });
    backend.on("GET", "/finance/statistics", [](const FakeBackend::Request &request) {
        const std::string period = request.path.section(QStringLiteral("period="), 1).toStdString();
        return FakeBackend::json(200, sample::sampleIncomeStatistics(period, QDateTime::currentDateTime()));
    });
    backend.onJson("GET", "/finance/balance", 200, Json{{"balance", 0}});
    backend.onJson("GET", "/finance/withdrawals", 200, Json::array());
}

void empty(FakeBackend &backend)
{
    backend.onJson("GET", "/sales", 200, Json::array());
    backend.onJson("GET", "/finance/statistics", 200, Json{{"data", Json::object()}});
    backend.onJson("GET", "/finance/balance", 200, Json{{"balance", 0}});
    backend.onJson("GET", "/finance/withdrawals", 200, Json::array());
}

DaromadScreen *openIncome(shell::ShellApp &app, const ShotVariant &look)
{
    LocaleController::instance().setLocale(look.language);
    MainScreen *main = app.waitForMain();
    if (!main)
        return nullptr;
    main->selectTab(MainScreen::Income);
    auto *income = qobject_cast<DaromadScreen *>(main->tab(MainScreen::Income));
    shell::waitUntil([income] { return income && !income->loadingSales(); });
    settle(400);
    return income;
}

void scrollTo(DaromadScreen *income, QWidget *target)
{
    income->scrollArea()->ensureWidgetVisible(target, 0, 40);
    settle(200);
}

void pressChart(IncomeChart *chart, int day)
{
    QWidget *area = chart->area();
    const double plot = area->width() - IncomeChart::kLeft - IncomeChart::kRight;
    const QPointF at(IncomeChart::kLeft + day / 29.0 * plot, 120);
    QMouseEvent press(QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(area, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, area->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(area, &release);
    settle(150);
}

int renderIncome(const ShotVariant &look)
{
    int failures = 0;
    {
        shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, fill);
        DaromadScreen *income = openIncome(app, look);
        if (!income) {
            std::printf("FAILED: no income tab for %s\n", qPrintable(look.suffix));
            return 1;
        }
        failures += !look.save(app.window.get(), QStringLiteral("income_today"));
        const QStringList periods{QStringLiteral("week"), QStringLiteral("month"), QStringLiteral("year")};
        for (int i = 0; i < periods.size(); ++i) {
            income->selectPeriod(i + 1);
            settle(400);
            failures += !look.save(app.window.get(), QStringLiteral("income_") + periods.at(i));
        }
        scrollTo(income, income->findChild<QWidget *>(QStringLiteral("saleCards")));
        failures += !look.save(app.window.get(), QStringLiteral("income_sales"));
        scrollTo(income, income->chart());
        pressChart(income->chart(), 27);
        failures += !look.save(app.window.get(), QStringLiteral("income_chart"));
        pressChart(income->chart(), 0);
        failures += !look.save(app.window.get(), QStringLiteral("income_chart_first_day"));
    }
    {
        shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, empty);
        DaromadScreen *income = openIncome(app, look);
        if (!income)
            return failures + 1;
        failures += !look.save(app.window.get(), QStringLiteral("income_empty"));
        scrollTo(income, income->chart());
        pressChart(income->chart(), 29);
        failures += !look.save(app.window.get(), QStringLiteral("income_empty_chart"));
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(income, renderIncome);
