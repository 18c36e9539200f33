#include "sample_data.h"

namespace sample {

namespace {
using Json = nlohmann::ordered_json;
}

Json listContents()
{
    return Json::array({
        Json{{"id", "c_sample_1"},
             {"title", "Algebra asoslari"},
             {"type", "course"},
             {"status", "published"},
             {"price", 150000.0},
             {"data", Json{{"sections", Json::array()}}}},
        Json{{"id", "test_sample_1"},
             {"title", "Kasrlar bo'yicha test"},
             {"type", "test"},
             {"status", "draft"},
             {"data", Json{{"subtype", "item"}, {"questions", Json::array()}}}},
    });
}

namespace {
Json usage(const char *name, const char *at)
{
    return Json{{"userName", name}, {"usedAt", at}};
}
} // namespace

Json samplePromoCodes()
{
    return Json::array({
        Json{{"id", "pc_yoz"},
             {"code", "YOZ2026"},
             {"discountPercent", 20},
             {"contentTypes", Json::array({"kurs", "dars"})},
             {"createdAt", "2026-11-02T08:00:00.000Z"},
             {"status", "active"},
             {"usages", Json::array({usage("Dilnoza Rahimova", "2026-11-05T10:20:00.000Z"),
                                     usage("Jasur Aliyev", "2026-11-07T15:45:00.000Z")})}},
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
             {"usages", Json::array({usage("Madina Yusupova", "2026-09-02T09:00:00.000Z"),
                                     usage("Sardor Karimov", "2026-09-03T11:30:00.000Z"),
                                     usage("Nilufar Tosheva", "2026-09-04T08:15:00.000Z"),
                                     usage("Bekzod Ergashev", "2026-09-05T17:40:00.000Z"),
                                     usage("Otabek Nazarov", "2026-09-06T12:05:00.000Z")})}},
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

void installLists(FakeBackend &backend)
{
    const Json contents = listContents();
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 200, contents);
    for (const char *route : {"/contents/my/journal", "/notifications", "/teacher/subscribers",
                              "/teacher/announcements", "/homework"})
        backend.onJson(QStringLiteral("GET"), QString::fromLatin1(route), 200, Json::array());
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/promo/codes"), 200, samplePromoCodes());
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/finance/withdrawals"), 200,
                   Json::array({Json{{"id", "w1"},
                                     {"amount", 250000},
                                     {"cardNumberMasked", "8600 **** **** 1234"},
                                     {"expiryDate", "12/28"},
                                     {"phoneNumber", "+998901234567"},
                                     {"createdAt", "2026-11-20T09:30:00.000Z"},
                                     {"status", "completed"}}}));
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/telegram/reset-link/teacher"), 200,
                   Json{{"deepLink", "https://t.me/tovrel_bot?start=reset"}});
}

} // namespace sample
