// The dashboard, its sheets, the announcements page and the notifications tab, filled.
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/home/all_announcements_screen.h"
#include "screens/home/home_screen.h"
#include "screens/main_screen.h"
#include "state/notification_state.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QDateTime>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

std::string ago(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODateWithMs).toStdString();
}

Json note(const char *id, const char *cat, const char *emoji, const char *title, const char *subtitle,
          qint64 secondsAgo, bool read)
{
    return {{"id", id},       {"cat", cat},           {"emoji", emoji},
            {"title", title}, {"subtitle", subtitle}, {"createdAt", ago(secondsAgo)},
            {"isRead", read}};
}

void fill(FakeBackend &backend, const char *specialisation)
{
    Json teacher = shell::sampleTeacher();
    teacher["specializationKey"] = specialisation;
    backend.onJson("GET", "/auth/me", 200, teacher);
    Json withdrawal = note("w1", "sotuvlar", "🏦", "Pul yechish", "", 2 * 3600, false);
    withdrawal["amount"] = "250 000 so'm";
    withdrawal["withdrawStatus"] = "failed";
    withdrawal["withdrawReason"] = "Karta ma'lumotlari noto'g'ri";
    backend.onJson(
        "GET", "/notifications", 200,
        Json::array(
            {note("n1", "sotuvlar", "💰", "Yangi xarid", "Dilnoza \"Algebra asoslari\" kursini sotib oldi",
                  4 * 60, false),
             note("n2", "oquvchilar", "👋", "Yangi obunachi", "Jasur Aliyev sizga obuna bo'ldi", 35 * 60,
                  false),
             withdrawal,
             note("n3", "vazifalar", "📝", "Vazifa topshirildi",
                  "7-A guruhidan 12 o'quvchi vazifani topshirdi", 3 * 3600, false),
             note("n4", "reytinglar", "⭐", "Yangi baho", "\"Kasrlar\" testi 5 yulduz oldi", 5 * 3600, true),
             note("n5", "tizim", "🔔", "Yangilanish", "Ilovaning yangi versiyasi chiqdi", 26 * 3600, true)}));
    backend.onJson("GET", "/teacher/announcements", 200,
                   Json::array({Json{{"id", "a1"},
                                     {"title", "Yangi: jonli testlar"},
                                     {"body", "Endi jonli testlarni bir necha bosqichda o'tkazish mumkin."},
                                     {"link", "https://tovrel.uz/yangiliklar"}},
                                Json{{"id", "a2"},
                                     {"title", "Bahorgi chegirma"},
                                     {"body", "Barcha kurslarga 20% chegirma 31-martgacha."}},
                                Json{{"id", "a3"},
                                     {"title", "Telegram kanalimiz"},
                                     {"body", "Yangiliklardan birinchi bo'lib xabardor bo'ling."},
                                     {"link", "tg://resolve?domain=tovrel"}}}));
    Json subscribers = Json::array();
    for (int i = 0; i < 27; ++i)
        subscribers.push_back(
            Json{{"id", "s" + std::to_string(i)}, {"firstName", "Ali"}, {"lastName", "Valiyev"}});
    backend.onJson("GET", "/teacher/subscribers", 200, subscribers);
    backend.onJson("GET", "/contents/my", 200,
                   Json::array({Json{{"id", "c1"},
                                     {"title", "Algebra"},
                                     {"type", "course"},
                                     {"status", "published"},
                                     {"data", Json{{"id", "c1"},
                                                   {"name", "Algebra"},
                                                   {"createdAt", "2025-03-01T08:00:00"},
                                                   {"sections", Json::array()}}}},
                                Json{{"id", "t1"},
                                     {"title", "Kasrlar"},
                                     {"type", "test"},
                                     {"status", "draft"},
                                     {"data", Json{{"subtype", "item"},
                                                   {"id", "t1"},
                                                   {"title", "Kasrlar"},
                                                   {"status", "draft"},
                                                   {"price", 0},
                                                   {"isFree", true},
                                                   {"questionCount", 0},
                                                   {"createdAt", "2025-03-01T08:00:00"},
                                                   {"questions", Json::array()}}}},
                                Json{{"id", "j1"},
                                     {"title", "Jonli"},
                                     {"type", "live_test"},
                                     {"status", "published"},
                                     {"data",
                                      {{"title", "Jonli"},
                                       {"startAt", ago(600)},
                                       {"endAt", ago(-3000)},
                                       {"createdAt", ago(86400)}}}}}));
    backend.onJson(
        "GET", "/mental-arifmetika/assignments", 200,
        Json::array({Json{
            {"id", "ma1"}, {"title", "Bahor olimpiadasi"}, {"isOlympiad", true}, {"status", "active"}}}));
}

int renderHome(const ShotVariant &look)
{
    int failures = 0;
    for (const char *specialisation : {"math", "mental_arifmetika"}) {
        shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt,
                            [specialisation](FakeBackend &backend) { fill(backend, specialisation); });
        LocaleController::instance().setLocale(look.language);
        MainScreen *main = app.waitForMain();
        if (!main) {
            std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
            return failures + 1;
        }
        shell::waitUntil([&] { return app.root->notificationState().items().size() == 6; });
        settle(600);
        auto *home = qobject_cast<HomeScreen *>(main->tab(MainScreen::Home));
        const bool mental = QLatin1String(specialisation) == QLatin1String("mental_arifmetika");
        failures +=
            !look.save(app.window.get(), mental ? QStringLiteral("home_arithmetic") : QStringLiteral("home"));
        if (mental)
            continue;
        home->showNotifPreview();
        settle(300);
        failures += !look.save(app.window.get(), QStringLiteral("home_bell_preview"));
        for (auto *layer : app.root->window()->findChildren<ModalLayer *>())
            layer->close();
        home->showAllQuickActions();
        settle(300);
        failures += !look.save(app.window.get(), QStringLiteral("home_all_actions"));
        for (auto *layer : app.root->window()->findChildren<ModalLayer *>())
            layer->close();
        app.root->navigator()->push(new AllAnnouncementsScreen);
        settle(400);
        failures += !look.save(app.window.get(), QStringLiteral("home_announcements"));
        app.root->navigator()->pop();
        main->selectTab(MainScreen::Notifications);
        settle(400);
        failures += !look.save(app.window.get(), QStringLiteral("notifications"));
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(home, renderHome);
