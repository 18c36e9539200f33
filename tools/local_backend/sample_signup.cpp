/*
 * Plays out a sign-up confirmed through Telegram, with the server's console standing in for the
 * bot. The init handler stores a confirmation under a fresh code, a status poll prints its
 * password once the delay has passed, and verify compares the password sent back. The handlers and
 * confirmedPhone share one map behind one mutex. The order matters: verify refuses even the right
 * password until a status poll has announced it, and confirmedPhone answers true only after a
 * successful verify.
 */
#include "sample_data.h"

#include <QRandomGenerator>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// The bot "sends" its code this long after the confirmation started; unsent, it expires later.
constexpr auto kSendAfter = std::chrono::seconds(4);
constexpr auto kExpireAfter = std::chrono::minutes(10);

struct Confirmation {
    std::string phone;
    std::string otp;
    Clock::time_point started;
    bool announced = false;
    bool verified = false;
};

struct Confirmations {
    std::mutex mutex;
    std::map<std::string, Confirmation> byCode;
};

Confirmations &confirmations()
{
    static Confirmations all;
    return all;
}

} // namespace

void installSignUp(FakeBackend &backend)
{
    backend.on(QStringLiteral("POST"), QStringLiteral("/telegram/register/init"),
               [](const FakeBackend::Request &request) {
                   const Json body = request.json();
                   // Id128 writes the UUID as 32 hex digits without braces or dashes, so the 12
                   // kept are plain characters that fit a URL path.
                   const std::string code = QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
                   // The upper bound is exclusive: the result runs from 100000 to 999999 and so
                   // has six digits with no leading zero.
                   const std::string otp =
                       QString::number(QRandomGenerator::global()->bounded(100000, 1000000)).toStdString();
                   {
                       std::lock_guard lock(confirmations().mutex);
                       confirmations().byCode[code] = {body.value("phone", ""), otp, Clock::now()};
                   }
                   return FakeBackend::json(
                       200, {{"code", code},
                             {"deepLink", "tg://resolve?domain=tovrel_local_bot&start=" + code},
                             {"botEnabled", true}});
               });
    backend.onPrefix(
        QStringLiteral("GET"), QStringLiteral("/telegram/register/status/"),
        [](const FakeBackend::Request &request) {
            const std::string code =
                request.route.mid(QStringLiteral("/telegram/register/status/").size()).toStdString();
            std::lock_guard lock(confirmations().mutex);
            auto found = confirmations().byCode.find(code);
            if (found == confirmations().byCode.end())
                return FakeBackend::json(404, {{"message", "Unknown code"}});
            Confirmation &confirmation = found->second;
            const auto age = Clock::now() - confirmation.started;
            const bool sent = age >= kSendAfter;
            // Nothing runs on a timer; the password goes out during the first poll at 4 seconds or
            // later. A poll at 3 seconds reports otpSent false, one at 5 seconds prints and
            // reports true, and later ones only report.
            if (sent && !confirmation.announced) {
                confirmation.announced = true;
                std::printf("Telegram code for %s: %s\n", confirmation.phone.c_str(),
                            confirmation.otp.c_str());
                std::fflush(stdout);
            }
            return FakeBackend::json(200, {{"otpSent", sent}, {"expired", !sent && age >= kExpireAfter}});
        });
    backend.on(QStringLiteral("POST"), QStringLiteral("/telegram/register/verify"),
               [](const FakeBackend::Request &request) {
                   const Json body = request.json();
                   std::lock_guard lock(confirmations().mutex);
                   auto found = confirmations().byCode.find(body.value("code", ""));
                   // The end check comes first because the later operands dereference found. An
                   // unknown code, an unannounced password and a wrong one all give verified false
                   // with status 200.
                   const bool verified = found != confirmations().byCode.end() && found->second.announced &&
                                         found->second.otp == body.value("otp", "");
                   if (verified)
                       found->second.verified = true;
                   return FakeBackend::json(200, {{"verified", verified}});
               });
}

// The phone must equal the string given to init character for character; another spelling of the
// same number fails.
bool confirmedPhone(const std::string &code, const std::string &phone)
{
    std::lock_guard lock(confirmations().mutex);
    auto found = confirmations().byCode.find(code);
    return found != confirmations().byCode.end() && found->second.verified && found->second.phone == phone;
}

} // namespace sample
