/*
 * Produces the sales, income totals and promo codes of the finance pages from small constant
 * tables. sampleSales joins day offsets, content indexes and buyers into dated sales, and
 * sampleIncomeStatistics goes over that same list, keeps the sales inside the period and sums them
 * by kind. Totals therefore follow from the sales for the same moment, except that the year adds
 * fixed amounts. Nothing is kept between requests: the handlers pass in the current time and the
 * dates move with it.
 */
#include "sample_data.h"

#include <QDateTime>

#include <array>
#include <map>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

// The type has to be one of the words statisticsKey knows, because its lookup throws for any
// other.
struct Content {
    const char *id;
    const char *title;
    const char *type;
    double price;
};

// Paid contents of every kind; some sell often, some seldom.
const std::array<Content, 11> kContents{{
    {"c_sample_1", "Algebra asoslari", "course", 150000},
    {"c_geo", "Geometriya: uchburchaklar", "course", 120000},
    {"l_kasr", "Kasrlarni qo'shish", "lesson", 25000},
    {"l_foiz", "Foizlar va ulushlar", "lesson", 30000},
    {"m_olimp", "Olimpiada masalalari to'plami", "masala", 45000},
    {"m_mantiq", "Mantiqiy masalalar", "masala", 20000},
    {"t_dtm", "DTM matematika testi", "test", 15000},
    {"t_kasr", "Kasrlar bo'yicha test", "test", 10000},
    {"j_hafta", "Haftalik jonli test", "live_test", 12000},
    {"b_mashq", "Matematikadan mashqlar kitobi", "book", 60000},
    {"b_formula", "Formulalar to'plami", "book", 35000},
}};

const std::array<const char *, 12> kBuyers{"Dilnoza Rahimova",  "Jasur Aliyev",    "Madina Yusupova",
                                           "Sardor Karimov",    "Nilufar Tosheva", "Bekzod Ergashev",
                                           "Shahnoza Qodirova", "Otabek Nazarov",  "Zarina Xolmatova",
                                           "Azizbek Umarov",    "Malika Saidova",  "Javohir Rustamov"};

// Days ago of each sale: several today and this week, fewer further back, some past the chart.
const std::array<int, 44> kDaysAgo{0,  0,  0,  1,  1,  2,  2,  3,  4,  4,  5,  6,  6,  7,  8,
                                   9,  10, 11, 12, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                   23, 24, 25, 26, 27, 28, 29, 31, 35, 38, 42, 47, 52, 58};
// Which content each sale is of, by index into kContents.
const std::array<int, 44> kContentOf{0, 6, 2, 9, 4, 0,  8, 3, 6, 1, 10, 5, 0, 7, 9, 2, 4, 8, 0, 6,  3, 1,
                                     9, 5, 7, 0, 2, 10, 4, 6, 8, 1, 3,  0, 9, 5, 7, 2, 0, 4, 6, 10, 1, 8};

// The period a sale of `daysAgo` counts in: today, the last 7 days, the last 30 days, the year.
bool inPeriod(int daysAgo, const std::string &period)
{
    // Expects a count of whole local days, zero or more. Today is the first day of each span, so a
    // sale of 6 days ago is in the week and one of 7 days ago is not.
    if (period == "today")
        return daysAgo == 0;
    if (period == "week")
        return daysAgo < 7;
    if (period == "month")
        return daysAgo < 30;
    // The year ends up here, and so does a word not listed above: no sale is turned away.
    return true;
}

// The statistics key each sale kind is summed under.
const char *statisticsKey(const std::string &type)
{
    // Built on the first call and then reused. The values are string literals, so the pointer
    // handed out stays valid after the argument is gone.
    static const std::map<std::string, const char *> keys{
        {"course", "kurslar"}, {"lesson", "darslar"},         {"masala", "testlarIshlanishi"},
        {"test", "masalalar"}, {"live_test", "jonliTestlar"}, {"book", "kitoblar"}};
    // at() throws std::out_of_range for a type without an entry, so a new kind in kContents needs
    // one here as well.
    return keys.at(type);
}

} // namespace

// The list depends on now and the local time zone alone, with no random part, so two calls for the
// same moment give the same sales.
Json sampleSales(const QDateTime &now)
{
    Json sales = Json::array();
    const QDateTime local = now.toLocalTime();
    // kDaysAgo and kContentOf run in parallel: entry i of each describes the same sale. They must
    // keep equal lengths, and each content index must stay below the size of kContents, as
    // operator[] does not check it.
    for (std::size_t i = 0; i < kDaysAgo.size(); ++i) {
        const Content &content = kContents[std::size_t(kContentOf[i])];
        // Sales of today lie before now; older ones through the day.
        const int minutesBack = kDaysAgo[i] == 0 ? int(15 + 47 * i) : int((i * 137) % 600);
        // This stands for today's sales only, which lie 15, 62 and 109 minutes back. Just after
        // midnight that can reach into yesterday: at 00:30 the second would land at 23:28, so the
        // last branch below puts it at 00:01 of today.
        QDateTime at = local.addDays(-kDaysAgo[i]).addSecs(-60 * minutesBack);
        // An older sale is set anew on its own day, from 09:00 to 18:59, since the remainder stays
        // under 600 minutes. For i = 5 it is 685 % 600 = 85, which gives 10:25 two days ago.
        if (kDaysAgo[i] > 0)
            at = QDateTime(local.date().addDays(-kDaysAgo[i]), QTime(9, 0).addSecs(60 * minutesBack));
        else if (at.date() != local.date())
            at = QDateTime(local.date(), QTime(0, 0).addSecs(60 * int(i)));
        // Ids count from 1 while i counts from 0. Buyers are dealt out in turn, so with twelve
        // names sale_13 returns to the first one.
        Json sale{{"id", "sale_" + std::to_string(i + 1)},
                  {"contentId", content.id},
                  {"contentTitle", content.title},
                  {"contentType", content.type},
                  {"amount", content.price},
                  {"createdAt", at.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                  {"buyerName", kBuyers[i % kBuyers.size()]}};
        sales.push_back(sale);
    }
    return sales;
}

// For today the three sales of 150000, 15000 and 25000 give a total of 190000.
Json sampleIncomeStatistics(const std::string &period, const QDateTime &now)
{
    // Each kind starts at zero, so the reply has all the keys even when a period has no sale of
    // some kind, and the sum below always finds a number to add to.
    Json data{{"kurslar", 0.0},      {"darslar", 0.0},   {"testlarIshlanishi", 0.0},
              {"jonliTestlar", 0.0}, {"masalalar", 0.0}, {"kitoblar", 0.0}};
    // Earlier months of the year beside the sales listed.
    if (period == "year") {
        // Starting amounts that the loop adds the listed sales to. They come to 5443000 before the
        // first sale.
        data["kurslar"] = 2'850'000.0;
        data["darslar"] = 640'000.0;
        data["testlarIshlanishi"] = 415'000.0;
        data["jonliTestlar"] = 228'000.0;
        data["masalalar"] = 190'000.0;
        data["kitoblar"] = 1'120'000.0;
    }
    double total = 0;
    const QDate today = now.toLocalTime().date();
    for (const Json &sale : sampleSales(now)) {
        const QDateTime at =
            QDateTime::fromString(QString::fromStdString(sale["createdAt"]), Qt::ISODateWithMs);
        // Days are counted on local dates because sampleSales placed the sales by local date. At
        // UTC+5 a sale at 00:01 is stored as 19:01 of the day before, and comparing UTC dates
        // would drop it from today.
        const int daysAgo = int(at.toLocalTime().date().daysTo(today));
        if (!inPeriod(daysAgo, period))
            continue;
        const char *key = statisticsKey(sale["contentType"]);
        data[key] = data[key].get<double>() + sale["amount"].get<double>();
    }
    // Summed from the finished kinds, so the total includes the year's starting amounts and agrees
    // with the parts shown.
    for (const auto &item : data.items())
        total += item.value().get<double>();
    return Json{{"data", data}, {"total", total}};
}

namespace {
Json promoUsage(const char *name, const char *at)
{
    return Json{{"userName", name}, {"usedAt", at}};
}
} // namespace

// These dates are fixed text and do not move with the clock as the sales do. The rows do not share
// one set of keys: usages, targetType and targetSubscriberId are left out of some, and pc_bir is
// of the single type without a subscriber, so a reader has to accept their absence.
Json samplePromoCodes()
{
    return Json::array({
        Json{{"id", "pc_yoz"},
             {"code", "YOZ2026"},
             {"discountPercent", 20},
             {"contentTypes", Json::array({"kurs", "dars"})},
             {"createdAt", "2026-11-02T08:00:00.000Z"},
             {"status", "active"},
             {"usages", Json::array({promoUsage("Dilnoza Rahimova", "2026-11-05T10:20:00.000Z"),
                                     promoUsage("Jasur Aliyev", "2026-11-07T15:45:00.000Z")})}},
        Json{{"id", "pc_ali"},
             {"code", "ALI50"},
             {"discountPercent", 50},
             {"contentTypes", Json::array({"test"})},
             {"targetType", "single"},
             {"targetSubscriberId", "Ali Valiyev"},
             {"createdAt", "2026-11-20T09:30:00.000Z"},
             {"status", "active"}},
        Json{{"id", "pc_bir"},
             {"code", "BIRGA15"},
             {"discountPercent", 15},
             {"contentTypes", Json::array({"jonli", "masala"})},
             {"targetType", "single"},
             {"createdAt", "2026-12-01T07:00:00.000Z"},
             {"status", "active"}},
        Json{{"id", "pc_kuz"},
             {"code", "KUZ10"},
             {"discountPercent", 10},
             {"contentTypes", Json::array({"kurs"})},
             {"createdAt", "2026-09-01T06:00:00.000Z"},
             {"status", "used"},
             {"usages", Json::array({promoUsage("Madina Yusupova", "2026-09-02T09:00:00.000Z"),
                                     promoUsage("Sardor Karimov", "2026-09-03T11:30:00.000Z"),
                                     promoUsage("Nilufar Tosheva", "2026-09-04T08:15:00.000Z"),
                                     promoUsage("Bekzod Ergashev", "2026-09-05T17:40:00.000Z"),
                                     promoUsage("Otabek Nazarov", "2026-09-06T12:05:00.000Z")})}},
        Json{{"id", "pc_bahor"},
             {"code", "BAHOR25"},
             {"discountPercent", 25},
             {"contentTypes", Json::array({"kurs", "test", "jonli"})},
             {"createdAt", "2026-03-01T05:00:00.000Z"},
             {"status", "expired"}},
        Json{{"id", "pc_eski"},
             {"code", "ESKI5"},
             {"discountPercent", 5},
             {"contentTypes", Json::array({"dars"})},
             {"createdAt", "2026-01-10T05:00:00.000Z"},
             {"status", "cancelled"}},
        Json{{"id", "pc_pauza"},
             {"code", "PAUZA30"},
             {"discountPercent", 30},
             {"contentTypes", Json::array({"masala"})},
             {"createdAt", "2026-10-15T05:00:00.000Z"},
             {"status", "paused"}},
    });
}

void installIncome(FakeBackend &backend)
{
    // The clock is read on each request, so a backend left running past midnight moves its sales
    // to the new day.
    backend.on(QStringLiteral("GET"), QStringLiteral("/sales"), [](const FakeBackend::Request &) {
        return FakeBackend::json(200, sampleSales(QDateTime::currentDateTime()));
    });
    backend.on(QStringLiteral("GET"), QStringLiteral("/finance/statistics"),
               [](const FakeBackend::Request &request) {
                   const QString path = request.path;
                   // The value starts 7 characters on, the length of "period=", and ends at the
                   // next ampersand: ?period=week&x=1 gives week. Without the parameter the answer
                   // is for today.
                   const qsizetype at = path.indexOf(QStringLiteral("period="));
                   const std::string period =
                       at < 0 ? "today" : path.mid(at + 7).section(QLatin1Char('&'), 0, 0).toStdString();
                   return FakeBackend::json(200,
                                            sampleIncomeStatistics(period, QDateTime::currentDateTime()));
               });
    // A constant that does not follow from the sales above.
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/finance/balance"), 200,
                   Json{{"balance", 1'245'000}});
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/finance/withdrawals"), 200, Json::array());
}

} // namespace sample
