/*
 * Checks the account and audience operations of ApiService against two tables of cases, each
 * pairing a call with the request it has to send and the outcome it has to give for a canned
 * reply. The data slots turn a table into rows, and the test slots use a row's index to find the
 * case in the same table. A case is checked as written first and, if that passes, for a refusal. A
 * separate test looks at what signing in leaves in the vault and in the service's token.
 */
#include "op_case.h"

#include "support/test_main.h"

namespace {

using ops::Json;
using ops::OpCase;

// Each case reads from left to right as name, call, HTTP method, path, expected request body,
// reply status, reply body and expected outcome. An expected body of "" is distinct from "{}",
// which telegramLink has to send although it takes no arguments. Calls wrapped in OP_VOID expect
// "done", for an empty reply as much as for a JSON one.
const std::vector<OpCase> &accountCases()
{
    // Built once and kept, so an index handed out by the data slot still fits when the test slot
    // looks it up. The cases pin down how strictly a reply is read: login without a token and
    // getSessions without sessions end in "TypeError", as does an empty body for getMyDevices,
    // while verifyTelegramRegisterOtp takes an absent or null verified as false. The platform
    // differs by call too: login and register send "desktop", but registerPushToken sends
    // "windows".
    static const std::vector<OpCase> cases = {
        {"login", OP(login("+998901112233", "pw")), "POST", "/auth/login",
         R"({"phone":"+998901112233","password":"pw","platform":"desktop"})", 200,
         R"({"token":"t9","teacher":{"id":"t1"}})", R"({"id":"t1"})"},
        {"login without token", OP(login("+998901112233", "pw")), "POST", "/auth/login",
         R"({"phone":"+998901112233","password":"pw","platform":"desktop"})", 200,
         R"({"teacher":{"id":"t1"}})", "TypeError"},
        {"register", OP(register_("Ali", "Valiyev", "pw", "+998901112233", "RC1")), "POST", "/auth/register",
         R"({"firstName":"Ali","lastName":"Valiyev","phone":"+998901112233","password":"pw","telegramCode":"RC1","platform":"desktop"})",
         201, R"({"token":"t9","teacher":{"id":"t2"}})", R"({"id":"t2"})"},
        {"getMe", OP(getMe()), "GET", "/auth/me", "", 200, R"({"id":"t1"})", R"({"id":"t1"})"},
        {"updateSubject", OP_VOID(updateSubject("math")), "PATCH", "/auth/subject", R"({"subject":"math"})",
         200, R"({"ok":true})", "done"},
        {"setSpecialization", OP(setSpecialization("olymp")), "PATCH", "/auth/specialization",
         R"({"key":"olymp"})", 200, R"({"id":"t1"})", R"({"id":"t1"})"},
        {"changeSpecialization", OP(changeSpecialization("olymp")), "POST", "/auth/specialization/change",
         R"({"key":"olymp"})", 200, R"({"id":"t1"})", R"({"id":"t1"})"},
        {"updateProfile first name only",
         [](ApiService &api) -> Task<QString> {
             // One field is set, and the expected body holds that key alone: fields left unset are
             // left out, not sent as empty texts. The next case takes this to its end, where no
             // field is set and the body is "{}".
             ApiService::ProfileFields fields;
             fields.firstName = QStringLiteral("Ali");
             co_return ops::render(co_await api.updateProfile(fields));
         },
         "PATCH", "/auth/profile", R"({"firstName":"Ali"})", 200, R"({"ok":1})", R"({"ok":1})"},
        {"updateProfile nothing", OP(updateProfile(ApiService::ProfileFields())), "PATCH", "/auth/profile",
         "{}", 200, R"({"ok":1})", R"({"ok":1})"},
        {"updateProfile every field",
         [](ApiService &api) -> Task<QString> {
             // Set in the reverse of the expected order, from "g" for additionalInfo to "a" for
             // firstName, so the body's key order doesn't follow the order of assignment. The
             // distinct letters show a mix-up: workplace sent under education would put "f" where
             // "e" is expected. The struct lives in the coroutine's frame and so outlasts the
             // co_await.
             ApiService::ProfileFields fields;
             fields.additionalInfo = QStringLiteral("g");
             fields.workplace = QStringLiteral("f");
             fields.education = QStringLiteral("e");
             fields.achievements = QStringLiteral("d");
             fields.profession = QStringLiteral("c");
             fields.lastName = QStringLiteral("b");
             fields.firstName = QStringLiteral("a");
             co_return ops::render(co_await api.updateProfile(fields));
         },
         "PATCH", "/auth/profile",
         R"({"firstName":"a","lastName":"b","profession":"c","achievements":"d","education":"e","workplace":"f","additionalInfo":"g"})",
         200, R"({"ok":1})", R"({"ok":1})"},
        {"updatePhoto", OP(updatePhoto("iVBORw0=")), "PATCH", "/auth/photo", R"({"photoBase64":"iVBORw0="})",
         200, R"({"ok":1})", R"({"ok":1})"},
        {"updateContact with empty texts", OP(updateContact("", "@ali", "", "", true, false)), "PATCH",
         "/auth/contact",
         R"({"phone":"","telegram":"@ali","channel":"","instagram":"","phoneVisible":true,"telegramVisible":false})",
         200, R"({"ok":1})", R"({"ok":1})"},
        {"getMyWarnings", OP(getMyWarnings()), "GET", "/teacher/warnings", "", 200, R"([{"reason":"spam"}])",
         R"([{"reason":"spam"}])"},
        {"getMyWarnings item not an object", OP(getMyWarnings()), "GET", "/teacher/warnings", "", 200, "[1]",
         "TypeError"},
        {"getSessions", OP(getSessions()), "GET", "/auth/sessions", "", 200,
         R"({"sessions":[{"platform":"desktop"}]})", R"([{"platform":"desktop"}])"},
        {"getSessions without sessions", OP(getSessions()), "GET", "/auth/sessions", "", 200, "{}",
         "TypeError"},
        {"revokeSession", OP_VOID(revokeSession("android")), "POST", "/auth/sessions/revoke",
         R"({"platform":"android"})", 200, "", "done"},
        {"getMyDevices", OP(getMyDevices()), "GET", "/push/teacher/my-devices", "", 200, R"([{"id":"d1"}])",
         R"([{"id":"d1"}])"},
        {"getMyDevices empty body", OP(getMyDevices()), "GET", "/push/teacher/my-devices", "", 200, "",
         "TypeError"},
        {"revokeDevice", OP_VOID(revokeDevice("d1")), "DELETE", "/push/teacher/my-devices/d1", "", 204, "",
         "done"},
        {"registerPushToken", OP_VOID(registerPushToken("push1")), "POST", "/push/teacher/register-token",
         R"({"token":"push1","platform":"windows"})", 200, "", "done"},
        {"unregisterPushToken", OP_VOID(unregisterPushToken("push1")), "POST",
         "/push/teacher/unregister-token", R"({"token":"push1"})", 200, "", "done"},
        {"initTelegramRegisterCode", OP(initTelegramRegisterCode("+998901112233")), "POST",
         "/telegram/register/init", R"({"kind":"teacher","phone":"+998901112233"})", 200, R"({"code":"RC1"})",
         R"({"code":"RC1"})"},
        {"getTelegramRegisterStatus", OP(getTelegramRegisterStatus("RC1")), "GET",
         "/telegram/register/status/RC1", "", 200, R"({"otpSent":false})", R"({"otpSent":false})"},
        {"verifyTelegramRegisterOtp verified", OP(verifyTelegramRegisterOtp("RC1", "123456")), "POST",
         "/telegram/register/verify", R"({"code":"RC1","otp":"123456"})", 200, R"({"verified":true})",
         "true"},
        {"verifyTelegramRegisterOtp without key", OP(verifyTelegramRegisterOtp("RC1", "123456")), "POST",
         "/telegram/register/verify", R"({"code":"RC1","otp":"123456"})", 200, R"({"x":1})", "false"},
        {"verifyTelegramRegisterOtp null", OP(verifyTelegramRegisterOtp("RC1", "1")), "POST",
         "/telegram/register/verify", R"({"code":"RC1","otp":"1"})", 200, R"({"verified":null})", "false"},
        {"getTelegramResetLink", OP(getTelegramResetLink()), "GET", "/telegram/reset-link/teacher", "", 200,
         R"({"deepLink":"https://t.me/x"})", R"({"deepLink":"https://t.me/x"})"},
        {"telegramStatus", OP(telegramStatus()), "GET", "/telegram/teacher/status", "", 200,
         R"({"linked":true})", R"({"linked":true})"},
        {"telegramLink", OP(telegramLink()), "POST", "/telegram/teacher/link", "{}", 200,
         R"({"deepLink":"l"})", R"({"deepLink":"l"})"},
        {"telegramUnlink", OP_VOID(telegramUnlink()), "POST", "/telegram/teacher/unlink", "{}", 200, "{}",
         "done"},
    };
    return cases;
}

// The remaining fields keep their default values, and createOfflineSubscriber has to leave them
// out of the body. everyField starts from this result, so a change of the names here also needs
// new expected bodies in the create and update cases.
ApiService::OfflineSubscriberFields namesOnly()
{
    ApiService::OfflineSubscriberFields fields;
    fields.firstName = QStringLiteral("Vali");
    fields.lastName = QStringLiteral("Karimov");
    return fields;
}

// Each text differs, so a value that lands under the wrong key shows: "fp" belongs to fatherPhone
// and "ft" to fatherTelegramUsername. The caller gets its own copy and can empty fields without
// changing another case.
ApiService::OfflineSubscriberFields everyField()
{
    ApiService::OfflineSubscriberFields fields = namesOnly();
    fields.phone = QStringLiteral("p");
    fields.telegramUsername = QStringLiteral("t");
    fields.fatherPhone = QStringLiteral("fp");
    fields.fatherTelegramUsername = QStringLiteral("ft");
    fields.motherPhone = QStringLiteral("mp");
    fields.motherTelegramUsername = QStringLiteral("mt");
    fields.joinedAt = QStringLiteral("2024-09-01");
    return fields;
}

// Uses the same case layout as accountCases, with one more text at the end where a case needs
// another content type: the plain-text sellContent reply passes "text/plain". Outcomes that start
// with "texts:" show a list of texts joined by "|", so the ids 12 and "c9" appear as
// "texts:12|c9", and an empty list is "texts:" alone.
const std::vector<OpCase> &audienceCases()
{
    // An empty reply body isn't treated alike by the operations. getVideoWatchers,
    // getContentBuyers and getAdPricing give an empty list, getSoldContentIds gives no texts and
    // sellContent gives null, but getSalesHistory and getMyTotalViews end in "TypeError". A body
    // that is present still has to fit: getContentBuyers rejects an object, and getAdPricing
    // rejects a list holding the number 1. For getMyTotalViews, 12.7 becomes 12 and an absent
    // total becomes 0.
    static const std::vector<OpCase> cases = {
        {"getSubscribers", OP(getSubscribers()), "GET", "/teacher/subscribers", "", 200, R"([{"id":"s1"}])",
         R"([{"id":"s1"}])"},
        {"getSubscribers not a list", OP(getSubscribers()), "GET", "/teacher/subscribers", "", 200, "{}",
         "TypeError"},
        {"getSubscriberDetail", OP(getSubscriberDetail("s1")), "GET", "/teacher/subscribers/s1/detail", "",
         200, R"({"id":"s1"})", R"({"id":"s1"})"},
        {"createOfflineSubscriber names only", OP(createOfflineSubscriber(namesOnly())), "POST",
         "/teacher/subscribers/offline", R"({"firstName":"Vali","lastName":"Karimov"})", 201,
         R"({"id":"s2"})", R"({"id":"s2"})"},
        {"createOfflineSubscriber every field", OP(createOfflineSubscriber(everyField())), "POST",
         "/teacher/subscribers/offline",
         R"({"firstName":"Vali","lastName":"Karimov","phone":"p","telegramUsername":"t","fatherPhone":"fp","fatherTelegramUsername":"ft","motherPhone":"mp","motherTelegramUsername":"mt","joinedAt":"2024-09-01"})",
         201, R"({"id":"s2"})", R"({"id":"s2"})"},
        {"updateOfflineSubscriber emptied fields",
         [](ApiService &api) -> Task<QString> {
             // Creating and updating treat empty texts differently. createOfflineSubscriber leaves
             // them out, while updateOfflineSubscriber has to send motherPhone as "", so that
             // emptying a field reaches the server. joinedAt is the exception: once emptied, it is
             // missing from the update's body as well.
             ApiService::OfflineSubscriberFields fields = everyField();
             fields.motherPhone.clear();
             fields.joinedAt.clear();
             co_return ops::render(co_await api.updateOfflineSubscriber(QStringLiteral("s2"), fields));
         },
         "PATCH", "/teacher/subscribers/offline/s2",
         R"({"firstName":"Vali","lastName":"Karimov","phone":"p","telegramUsername":"t","fatherPhone":"fp","fatherTelegramUsername":"ft","motherPhone":"","motherTelegramUsername":"mt"})",
         200, R"({"id":"s2"})", R"({"id":"s2"})"},
        {"updateOfflineSubscriber with date", OP(updateOfflineSubscriber("s2", everyField())), "PATCH",
         "/teacher/subscribers/offline/s2",
         R"({"firstName":"Vali","lastName":"Karimov","phone":"p","telegramUsername":"t","fatherPhone":"fp","fatherTelegramUsername":"ft","motherPhone":"mp","motherTelegramUsername":"mt","joinedAt":"2024-09-01"})",
         200, R"({"id":"s2"})", R"({"id":"s2"})"},
        {"getAnnouncements", OP(getAnnouncements()), "GET", "/teacher/announcements", "", 200, "[]", "[]"},
        {"getNotifications", OP(getNotifications()), "GET", "/notifications", "", 200, R"([{"id":"n1"}])",
         R"([{"id":"n1"}])"},
        {"markNotificationRead", OP_VOID(markNotificationRead("n1")), "PATCH", "/notifications/n1/read", "{}",
         200, "", "done"},
        {"markAllNotificationsRead", OP_VOID(markAllNotificationsRead()), "PATCH", "/notifications/read-all",
         "{}", 200, "", "done"},
        {"deleteNotification", OP_VOID(deleteNotification("n1")), "DELETE", "/notifications/n1", "", 200, "",
         "done"},
        {"getFinanceStatistics", OP(getFinanceStatistics("month")), "GET", "/finance/statistics?period=month",
         "", 200, R"({"total":5})", R"({"total":5})"},
        {"getFinanceWithdrawals", OP(getFinanceWithdrawals()), "GET", "/finance/withdrawals", "", 200, "[]",
         "[]"},
        {"getBalance", OP(getBalance()), "GET", "/finance/balance", "", 200, R"({"balance":1.5})",
         R"({"balance":1.5})"},
        {"getSalesHistory", OP(getSalesHistory()), "GET", "/sales", "", 200, R"([{"id":"x"}])",
         R"([{"id":"x"}])"},
        {"getSalesHistory empty body", OP(getSalesHistory()), "GET", "/sales", "", 200, "", "TypeError"},
        {"getMyTotalViews fraction dropped", OP(getMyTotalViews()), "GET", "/contents/my/views-total", "",
         200, R"({"total":12.7})", "12"},
        {"getMyTotalViews absent", OP(getMyTotalViews()), "GET", "/contents/my/views-total", "", 200, "{}",
         "0"},
        {"getMyTotalViews empty body", OP(getMyTotalViews()), "GET", "/contents/my/views-total", "", 200, "",
         "TypeError"},
        {"getStoryViewers", OP(getStoryViewers("s_1")), "GET", "/contents/s_1/viewers", "", 200,
         R"([{"id":"u"}])", R"([{"id":"u"}])"},
        {"getVideoWatchers", OP(getVideoWatchers("c1")), "GET", "/video-progress-teacher/watchers/c1", "",
         200, R"([{"id":"w"}])", R"([{"id":"w"}])"},
        {"getVideoWatchers empty body", OP(getVideoWatchers("c1")), "GET",
         "/video-progress-teacher/watchers/c1", "", 200, "", "[]"},
        {"getPromoCodes", OP(getPromoCodes()), "GET", "/promo/codes", "", 200, R"([{"id":"p"}])",
         R"([{"id":"p"}])"},
        {"updatePromoCode",
         [](ApiService &api) -> Task<QString> {
             // The fields come from the caller as ready JSON and have to arrive unchanged: the
             // expected body keeps both keys, and 3 stays a number instead of becoming the text
             // "3".
             const Json fields = json::object({{"status", "cancelled"}, {"uses", 3}});
             co_return ops::render(co_await api.updatePromoCode(QStringLiteral("p1"), fields));
         },
         "PATCH", "/promo/codes/p1", R"({"status":"cancelled","uses":3})", 200, R"({"id":"p1"})",
         R"({"id":"p1"})"},
        {"deletePromoCode", OP_VOID(deletePromoCode("p1")), "DELETE", "/promo/codes/p1", "", 200, "", "done"},
        {"sellContent", OP(sellContent("c1", "A7K2")), "POST", "/content-purchase/sell",
         R"({"contentId":"c1","studentShortCode":"A7K2"})", 200, R"({"ok":true})", R"({"ok":true})"},
        // A completed sale is a success whatever the body says.
        {"sellContent empty body", OP(sellContent("c1", "A7K2")), "POST", "/content-purchase/sell",
         R"({"contentId":"c1","studentShortCode":"A7K2"})", 200, "", "null"},
        {"sellContent list body", OP(sellContent("c1", "A7K2")), "POST", "/content-purchase/sell",
         R"({"contentId":"c1","studentShortCode":"A7K2"})", 201, "[1]", "[1]"},
        {"sellContent text body", OP(sellContent("c1", "A7K2")), "POST", "/content-purchase/sell",
         R"({"contentId":"c1","studentShortCode":"A7K2"})", 200, "OK", "null", "text/plain"},
        {"getContentBuyers", OP(getContentBuyers("c1")), "GET", "/content-purchase/buyers/c1", "", 200,
         R"([{"name":"b"}])", R"([{"name":"b"}])"},
        {"getContentBuyers empty body", OP(getContentBuyers("c1")), "GET", "/content-purchase/buyers/c1", "",
         200, "", "[]"},
        {"getContentBuyers object", OP(getContentBuyers("c1")), "GET", "/content-purchase/buyers/c1", "", 200,
         "{}", "TypeError"},
        {"getSoldContentIds text forms", OP(getSoldContentIds()), "GET", "/content-purchase/sold-content-ids",
         "", 200, R"([12,"c9"])", "texts:12|c9"},
        {"getSoldContentIds empty body", OP(getSoldContentIds()), "GET", "/content-purchase/sold-content-ids",
         "", 200, "", "texts:"},
        {"getAdPricing", OP(getAdPricing()), "GET", "/teacher/ad/pricing", "", 200,
         R"([{"adType":"banner","durationDays":7,"price":50000}])",
         R"([{"adType":"banner","durationDays":7,"price":50000}])"},
        {"getAdPricing empty body", OP(getAdPricing()), "GET", "/teacher/ad/pricing", "", 200, "", "[]"},
        {"getAdPricing item not an object", OP(getAdPricing()), "GET", "/teacher/ad/pricing", "", 200, "[1]",
         "TypeError"},
        {"sendAssistantMessage new conversation", OP(sendAssistantMessage("Salom")), "POST",
         "/teacher/assistant/chat", R"({"message":"Salom"})", 200, R"({"reply":"Va alaykum"})",
         R"({"reply":"Va alaykum"})"},
        {"sendAssistantMessage continued", OP(sendAssistantMessage("Yana", QStringLiteral("sess1"))), "POST",
         "/teacher/assistant/chat", R"({"message":"Yana","sessionId":"sess1"})", 200, R"({"reply":"ok"})",
         R"({"reply":"ok"})"},
    };
    return cases;
}

} // namespace

// Qt Test runs a slot once per row of the data slot that has the same name with _data added. The
// class has Q_OBJECT in a .cpp file, so the .moc file included at the end is needed for the
// program to link and the slots to be found.
class ApiAccountAudienceTest : public QObject {
    Q_OBJECT
private slots:
    void account_data() { ops::addRows(accountCases()); }
    void account()
    {
        QFETCH(int, index);
        ops::checkCase(accountCases()[size_t(index)]);
        // A failed QCOMPARE or QVERIFY inside checkCase returns from that helper only, not from
        // this slot. Without this test the refusal check would still run and add its own failures
        // to the first one.
        if (QTest::currentTestFailed())
            return;
        ops::checkRefusal(accountCases()[size_t(index)]);
    }

    // Must stay paired with audienceCases: an index from accountCases would pick an unrelated case
    // in the slot below.
    void audience_data() { ops::addRows(audienceCases()); }
    void audience()
    {
        QFETCH(int, index);
        ops::checkCase(audienceCases()[size_t(index)]);
        if (QTest::currentTestFailed())
            return;
        ops::checkRefusal(audienceCases()[size_t(index)]);
    }

    // Signing in stores the token before the teacher is read; a reply without one stores nothing.
    void signInStoresTheToken_data()
    {
        // The column names and types have to match the QFETCH lines in signInStoresTheToken; a
        // mismatch fails at run time, not at compile time.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("stored");
        QTest::newRow("token and teacher") << QByteArray(R"({"token":"t9","teacher":{"id":"t1"}})") << true;
        QTest::newRow("token without teacher") << QByteArray(R"({"token":"t9"})") << true;
        QTest::newRow("no token") << QByteArray(R"({"teacher":{"id":"t1"}})") << false;
        // The number 9 isn't turned into the text "9"; it counts as no token.
        QTest::newRow("token not a text") << QByteArray(R"({"token":9,"teacher":{"id":"t1"}})") << false;
    }
    void signInStoresTheToken()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, stored);
        // Local to the slot, so each row gets a new fixture.
        ApiFixture f;
        f.backend.onText("POST", "/auth/login", 200, reply, "application/json");
        (void)ops::outcome([](ApiService &api) -> Task<QString> {
            // Whether this gives a teacher or an error is left unchecked, since the rows differ in
            // that and the test is about the state left behind.
            co_return ops::render(co_await api.login(QStringLiteral("1"), QStringLiteral("2")));
        }(*f.api));
        // The vault and the running service have to agree. Absence is checked through has_value
        // here and as an empty text below, where value_or turns a missing token into QString().
        QCOMPARE(f.vault->stored().has_value(), stored);
        QCOMPARE(f.api->token().value_or(QString()), stored ? QStringLiteral("t9") : QString());
    }
};

TOVREL_REGISTER_TEST(ApiAccountAudienceTest);

#include "account_audience_test.moc"
