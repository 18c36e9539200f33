/*
 * Checks the Telegram link flow of the profile tab and the cards that open outside links. Linking
 * posts a request, hands the returned link to the URL launcher and then polls a status route until
 * it says linked or the polls run out. A fake engine records the opened links and a counter
 * decides which poll reports success, so the tests can compare what the app believes with what the
 * backend saw. The poll interval and the link timeout are shared static values: they are shortened
 * for speed and put back after each test.
 */
#include "profil_support.h"

#include "support/await.h"
#include "support/held_reply.h"
#include "support/test_main.h"

#include "screens/profil/security_sheet.h"
#include "screens/profil/telegram_link.h"
#include "services/app_links.h"
#include "theme/app_theme.h"
#include "tovrel_engine.h"
#include "utils/platform_channel.h"
#include "widgets/form_controls.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <memory>

using namespace profiltest;

namespace {

// An engine whose URL launcher records each link it is handed.
struct Launcher {
    // The engine set here is the one the platform channel uses from now on. The handler keeps this
    // object's address, so the launcher must not move, and tests declare it before the app so that
    // it is destroyed after it.
    Launcher()
    {
        TovrelEngineProperties properties{};
        engine = TovrelEngineCreate(&properties);
        platform::setEngine(engine);
        TovrelPluginRegistrarSetMethodHandler(TovrelEngineGetPluginRegistrar(engine, "UrlLauncherPlugin"),
                                              "tovrel/url_launcher", &Launcher::handle, this);
    }
    // The channel lets go of the engine before it is destroyed, so it never holds a dead pointer.
    ~Launcher()
    {
        platform::setEngine(nullptr);
        TovrelEngineDestroy(engine);
    }
    // A plain callback cannot carry an object, so the launcher arrives through data. Arguments
    // without a "url" text are recorded as an empty string, and the reply is a success each time.
    static void handle(const char *, const char *arguments, TovrelMethodReplyRef reply, void *data)
    {
        const QJsonObject object = QJsonDocument::fromJson(QByteArray(arguments)).object();
        static_cast<Launcher *>(data)->opened << object.value(QStringLiteral("url")).toString();
        TovrelMethodReplySuccess(reply, "true");
    }
    TovrelEngineRef engine = nullptr;
    QStringList opened;
};

// The status route: linked from the `linkedFrom`-th poll on (never for 0).
struct StatusCounter {
    // Shared with the handler's copy, so the counter lives as long as either needs it, and atomic
    // so that both may use it from different threads.
    std::shared_ptr<std::atomic<int>> polls = std::make_shared<std::atomic<int>>(0);
    FakeBackend::Handler handler(int linkedFrom) const
    {
        auto counted = polls;
        return [counted, linkedFrom](const FakeBackend::Request &) {
            // Polls count from 1. With linkedFrom 3, polls 1 and 2 answer false and poll 3 answers
            // true.
            const int poll = ++*counted;
            return FakeBackend::json(200, Json{{"linked", linkedFrom > 0 && poll >= linkedFrom}});
        };
    }
};

// The app must accept the tg scheme, whereas linkRefused lists schemes it must turn down.
const char *const kDeepLink = "tg://resolve?domain=tovrel_bot&start=abc";

// The flag reaches the store through the /auth/me reply, so tests that use this teacher wait for
// telegramLinked before they open the sheet.
Json linkedTeacher()
{
    Json teacher = shell::sampleTeacher();
    teacher["telegramLinked"] = true;
    return teacher;
}

} // namespace

class TelegramLinkTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. At 15 ms, twenty polls wait about 0.3 seconds in
    // all, against a minute at the usual 3000 ms.
    void init() { TelegramLinker::pollInterval = std::chrono::milliseconds(15); }
    // QTest runs this even after a failed check, which leaves the test early. Restoring the
    // timeout here and not in the test that changes it keeps a failure from spreading to later
    // tests.
    void cleanup()
    {
        TelegramLinker::pollInterval = std::chrono::milliseconds(3000);
        applinks::timeout = std::chrono::milliseconds(6000);
    }

    void linksOnALaterPollWithTheSheetClosed()
    {
        Launcher launcher;
        StatusCounter status;
        ProfileApp f([&](FakeBackend &backend) {
            backend.onJson("POST", "/telegram/teacher/link", 200,
                           Json{{"deepLink", kDeepLink}, {"botEnabled", true}});
            backend.on("GET", "/telegram/teacher/status", status.handler(3));
        });
        QVERIFY(f.profile);
        SecuritySheet *sheet = openSheet(f);
        TelegramTile *tile = sheet->telegramTile();
        QVERIFY(!tile->showsLinked());
        QVERIFY(!tile->menuButton());
        QTest::mouseClick(tile->tile(), Qt::LeftButton);
        // The linker is reached through the profile screen and not the sheet, which is how the
        // flow can outlive the sheet closed below.
        TelegramLinker *linker = f.profile->telegramLinker();
        // Read right after the click: the flow must count as running at once, or the second tap
        // could start another.
        QVERIFY(linker->isRunning());
        // A second tap while the flow runs starts nothing.
        QTest::mouseClick(tile->tile(), Qt::LeftButton);
        QTRY_COMPARE(launcher.opened, QStringList({kDeepLink}));
        QTRY_VERIFY(f.snack() && f.snack()->text().contains(QStringLiteral("tugmasini bosing")));
        // The flow goes on without the sheet.
        sheet->close();
        QTRY_VERIFY(!linker->isRunning());
        // Counted on both sides: the linker stops at the first linked answer, and the backend saw
        // no poll beyond it.
        QCOMPARE(linker->pollsDone(), 3);
        QCOMPARE(status.polls->load(), 3);
        QCOMPARE(f.requestsTo("POST", "/telegram/teacher/link").size(), 1);
        // The retry is needed because the earlier hint may still be on screen when the flow ends.
        QTRY_VERIFY(f.snack() &&
                    f.snack()->text().endsWith(QStringLiteral("Telegram muvaffaqiyatli ulandi!")));
        QVERIFY(isGreen(f.snack()));
        QVERIFY(f.store()->telegramLinked());
        // The next sheet shows the link with its menu.
        SecuritySheet *again = openSheet(f);
        QVERIFY(again->telegramTile()->showsLinked());
        QVERIFY(again->telegramTile()->menuButton());
    }

    void twentyPollsEndSilently()
    {
        Launcher launcher;
        StatusCounter status;
        ProfileApp f([&](FakeBackend &backend) {
            backend.onJson("POST", "/telegram/teacher/link", 200,
                           Json{{"deepLink", kDeepLink}, {"botEnabled", true}});
            // No poll ever reports a link, so only the limit on polls can end the flow.
            backend.on("GET", "/telegram/teacher/status", status.handler(0));
        });
        QVERIFY(f.profile);
        TelegramLinker *linker = f.profile->telegramLinker();
        linker->link();
        // The second call comes once polling has begun. It must neither post again nor restart the
        // count, as the totals below show.
        QTRY_VERIFY(linker->pollsDone() > 0);
        linker->link();
        // The longer limit leaves room for a slow machine, since the usual five seconds of
        // QTRY_VERIFY must also cover twenty requests.
        QTRY_VERIFY_WITH_TIMEOUT(!linker->isRunning(), 30000);
        QCOMPARE(status.polls->load(), TelegramLinker::kPolls);
        QCOMPARE(f.requestsTo("POST", "/telegram/teacher/link").size(), 1);
        QVERIFY(!f.store()->telegramLinked());
        // The opening hint may still be showing, so only a success message is ruled out.
        QVERIFY(!f.snack() || !f.snack()->text().contains(QStringLiteral("muvaffaqiyatli")));
    }

    void pollsEndWithTheTab()
    {
        Launcher launcher;
        StatusCounter status;
        ProfileApp f([&](FakeBackend &backend) {
            backend.onJson("POST", "/telegram/teacher/link", 200,
                           Json{{"deepLink", kDeepLink}, {"botEnabled", true}});
            backend.on("GET", "/telegram/teacher/status", status.handler(0));
        });
        QVERIFY(f.profile);
        // This widget plays the tab. Destroying it in the middle of the first flow must end that
        // flow's polls.
        auto goner = std::make_unique<QWidget>();
        auto *first = new TelegramLinker(goner.get(), f.store());
        first->link();
        // Waiting for the second poll shows that the repeating part is at work, not just a first
        // request.
        QTRY_VERIFY(status.polls->load() >= 2);
        goner.reset();
        const int before = status.polls->load();
        // A flow of its own runs its twenty polls at the same pace; the gone one adds none.
        QWidget tab;
        auto *second = new TelegramLinker(&tab, f.store());
        second->link();
        QTRY_VERIFY_WITH_TIMEOUT(!second->isRunning(), 30000);
        // The spare one allows for a request already sent when the widget went but not yet
        // counted. With before at 2 the bound is 23, while a surviving first flow could add 18
        // polls of its own.
        QVERIFY(status.polls->load() <= before + TelegramLinker::kPolls + 1);
    }

    void linkRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The two messages separate a bot that is unavailable from a request or link that cannot
        // be used.
        const QString off = QStringLiteral("Telegram bot hozircha ishlamayapti");
        const QString failed = QStringLiteral("Xatolik yuz berdi. Qaytadan urinib ko'ring");
        // An empty link means the bot is off even though the flag says otherwise, and in the next
        // row a missing flag means the same even with a good link.
        QTest::newRow("empty link") << 200 << QByteArray("{\"deepLink\":\"\",\"botEnabled\":true}") << off;
        QTest::newRow("bot flag missing") << 200 << QByteArray("{\"deepLink\":\"https://t.me/b\"}") << off;
        QTest::newRow("bot off") << 200
                                 << QByteArray("{\"deepLink\":\"https://t.me/b\",\"botEnabled\":false}")
                                 << off;
        QTest::newRow("request fails") << 500 << QByteArray("{\"message\":\"x\"}") << failed;
        QTest::newRow("link no text") << 200 << QByteArray("{\"deepLink\":5,\"botEnabled\":true}") << failed;
        // A link with an unaccepted scheme counts as a general failure and must never reach the
        // launcher.
        QTest::newRow("plain http") << 200
                                    << QByteArray("{\"deepLink\":\"http://t.me/b\",\"botEnabled\":true}")
                                    << failed;
        QTest::newRow("script") << 200
                                << QByteArray("{\"deepLink\":\"javascript:alert(1)\",\"botEnabled\":true}")
                                << failed;
        QTest::newRow("file") << 200
                              << QByteArray("{\"deepLink\":\"file:///etc/passwd\",\"botEnabled\":true}")
                              << failed;
    }
    void linkRefused()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Launcher launcher;
        ProfileApp f([&](FakeBackend &backend) {
            backend.onText("POST", "/telegram/teacher/link", status, body, "application/json");
        });
        QVERIFY(f.profile);
        SecuritySheet *sheet = openSheet(f);
        QTest::mouseClick(sheet->telegramTile()->tile(), Qt::LeftButton);
        QTRY_VERIFY(f.snack());
        QVERIFY(f.snack()->text().endsWith(message));
        QVERIFY(!isGreen(f.snack()));
        // Once the message is up the flow has ended, so these checks cover all of it: nothing
        // opened, nothing running, no status poll sent.
        QVERIFY(launcher.opened.isEmpty());
        QVERIFY(!f.profile->telegramLinker()->isRunning());
        QVERIFY(f.requestsTo("GET", "/telegram/teacher/status").isEmpty());
    }

    void unlink_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("done") << 200;
        QTest::newRow("refused") << 500;
    }
    void unlink()
    {
        QFETCH(int, status);
        ProfileApp f(
            [&](FakeBackend &backend) {
                backend.onJson("POST", "/telegram/teacher/unlink", status, Json{{"message", "x"}});
            },
            linkedTeacher());
        QVERIFY(f.profile);
        QTRY_VERIFY(f.store()->telegramLinked());
        SecuritySheet *sheet = openSheet(f);
        TelegramTile *tile = sheet->telegramTile();
        QVERIFY(tile->showsLinked());
        QTest::mouseClick(tile->menuButton(), Qt::LeftButton);
        // Looked up without a wait, so the menu has to open within the click itself.
        auto *off = f.app.window->findChild<QAbstractButton *>("telegramUnlink");
        QVERIFY(off);
        QTest::mouseClick(off, Qt::LeftButton);
        QTRY_VERIFY(f.snack());
        // On success the open tile changes without a new sheet. On a refusal it must stay linked,
        // so the link is not dropped before the server agrees.
        if (status == 200) {
            QVERIFY(f.snack()->text().endsWith(
                QStringLiteral("Telegram uzildi. Yangi akkaunt uchun \"Qayta ulash\"ni bosing")));
            QVERIFY(isGreen(f.snack()));
            QVERIFY(!tile->showsLinked());
            QVERIFY(!tile->menuButton());
        } else {
            QVERIFY(f.snack()->text().endsWith(QStringLiteral("Xatolik yuz berdi")));
            QVERIFY(!isGreen(f.snack()));
            QVERIFY(tile->showsLinked());
        }
        QCOMPARE(f.requestsTo("POST", "/telegram/teacher/unlink").size(), 1);
    }

    void reconnectEndsAtTheFirstLinkedPoll()
    {
        Launcher launcher;
        StatusCounter status;
        ProfileApp f(
            [&](FakeBackend &backend) {
                backend.onJson("POST", "/telegram/teacher/link", 200,
                               Json{{"deepLink", kDeepLink}, {"botEnabled", true}});
                backend.on("GET", "/telegram/teacher/status", status.handler(1));
            },
            linkedTeacher());
        QVERIFY(f.profile);
        QTRY_VERIFY(f.store()->telegramLinked());
        SecuritySheet *sheet = openSheet(f);
        QTest::mouseClick(sheet->telegramTile()->menuButton(), Qt::LeftButton);
        auto *again = f.app.window->findChild<QAbstractButton *>("telegramReconnect");
        QVERIFY(again);
        QTest::mouseClick(again, Qt::LeftButton);
        TelegramLinker *linker = f.profile->telegramLinker();
        // Both parts are needed: a linker that has not started yet is not running either, and only
        // the poll count tells the two apart.
        QTRY_VERIFY(linker->pollsDone() == 1 && !linker->isRunning());
        QCOMPARE(launcher.opened, QStringList({kDeepLink}));
        QTRY_VERIFY(f.snack() &&
                    f.snack()->text().endsWith(QStringLiteral("Telegram muvaffaqiyatli ulandi!")));
    }

    void appLinks_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("opened");
        // The card's own link, expected whenever the reply offers nothing usable.
        const QString own = QStringLiteral("https://t.me/tovrel_desktop");
        // Blanks around the published link are trimmed. In the next row nothing remains after
        // trimming, so the card's own link is used.
        QTest::newRow("published") << 200
                                   << QByteArray("{\"teacherDesktop\":\" https://dl.example.uz/t.exe \"}")
                                   << QStringLiteral("https://dl.example.uz/t.exe");
        QTest::newRow("blanks") << 200 << QByteArray("{\"teacherDesktop\":\"   \"}") << own;
        QTest::newRow("missing") << 200 << QByteArray("{\"other\":\"https://x.uz\"}") << own;
        QTest::newRow("no object") << 200 << QByteArray("[\"https://dl.example.uz\"]") << own;
        QTest::newRow("no json") << 200 << QByteArray("<html>") << own;
        // The status is not looked at: a usable link in the body of a 503 reply is still taken.
        QTest::newRow("error body with link")
            << 503 << QByteArray("{\"teacherDesktop\":\"https://dl.example.uz/b\"}")
            << QStringLiteral("https://dl.example.uz/b");
        // An unaccepted scheme falls back to the own link without an error, unlike in the link
        // flow, which has no other link to offer.
        QTest::newRow("refused scheme")
            << 200 << QByteArray("{\"teacherDesktop\":\"file:///tmp/x.exe\"}") << own;
        QTest::newRow("plain http") << 200 << QByteArray("{\"teacherDesktop\":\"http://dl.example.uz\"}")
                                    << own;
    }
    void appLinks()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, opened);
        Launcher launcher;
        ProfileApp f([&](FakeBackend &backend) {
            backend.onText("GET", "/public/app-links", status, body, "application/json");
        });
        QVERIFY(f.profile);
        TelegramLinkCard *card = f.profile->desktopCard();
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_COMPARE(launcher.opened, QStringList({opened}));
        const auto asked = f.requestsTo("GET", "/public/app-links");
        QCOMPARE(asked.size(), 1);
        // The app is signed in with a token, yet this public request must go out without it.
        QVERIFY(!asked[0].hasHeader("Authorization"));
    }

    void appLinksTimeOut()
    {
        auto gate = std::make_shared<ReplyGate>();
        ProfileApp f([&](FakeBackend &backend) {
            backend.on("GET", "/public/app-links",
                       heldReply(gate, 200, Json{{"teacherDesktop", "https://late.example.uz"}}));
        });
        QVERIFY(f.profile);
        // Shortened only after the app has started, and before the request that it limits.
        applinks::timeout = std::chrono::milliseconds(200);
        const QString url = await(f.profile->desktopCard()->resolveUrl());
        // The gate opens after the answer is in, so the late link cannot have won. Opening it also
        // frees the waiting handler before the app is torn down.
        gate->open();
        QCOMPARE(url, f.profile->desktopCard()->link());
    }

    void supportCardNeverAsks()
    {
        Launcher launcher;
        ProfileApp f;
        QVERIFY(f.profile);
        QTest::mouseClick(f.profile->supportCard(), Qt::LeftButton);
        QTRY_COMPARE(launcher.opened, QStringList({QStringLiteral("https://t.me/tovrel_support_bot")}));
        // Read after the link has opened, so a lookup made on the way there would already be on
        // record.
        QVERIFY(f.requestsTo("GET", "/public/app-links").isEmpty());
    }
};

TOVREL_REGISTER_TEST(TelegramLinkTest);
#include "telegram_link_test.moc"
