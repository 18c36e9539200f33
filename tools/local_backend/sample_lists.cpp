/*
 * Answers the sample backend's list endpoints with canned JSON. installLists registers GET routes
 * that reply with status 200, taking the contents body from listContents and the promo codes from
 * samplePromoCodes. The bodies are built once during installation, and no handler here keeps
 * state.
 */
#include "sample_data.h"

namespace sample {

namespace {
using Json = nlohmann::ordered_json;
}

Json listContents()
{
    // Only the course carries a price; the test has none, so readers of this list must accept an
    // entry without that key. The data object also differs by type: sections for a course, subtype
    // and questions for a test.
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

void installLists(FakeBackend &backend)
{
    const Json contents = listContents();
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 200, contents);
    // These lists are empty arrays rather than null or an object, so a client can still iterate
    // over them.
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
