/*
 * Drives the teacher's dashboard inside a running app that talks to a fake backend, and checks
 * what its widgets show, which screen each control opens and which requests go out. A test that
 * needs the app builds it, waits for the main screen and takes the Home tab from it; the tests of
 * dates, initials, the live rule and photos call the helpers or AvatarView directly. Replies come
 * in through the event loop, so results that depend on them are awaited before they are compared,
 * while the header badges are moved on by a fake clock. The language is shared by the whole
 * process, so it is put back to Uzbek after each test.
 */
#include "support/test_main.h"

#include "home_support.h"

#include "root/store_set.h"
#include "screens/bildirishnomalar/bildirishnomalar_screen.h"
#include "screens/courses/arifmetika_olympiad_monitor_screen.h"
#include "screens/home/all_announcements_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_widgets.h"
#include "screens/home/quick_actions.h"
#include "state/jonli_test_state.h"
#include "state/notification_state.h"
#include "state/teacher_state.h"
#include "tovrel_engine.h"
#include "utils/platform_channel.h"
#include "widgets/announcement_banner.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/stat_card.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <atomic>

using shell::Json;

namespace {

// An engine whose URL launcher and share sheet record what reaches them.
struct FakePlatform {
    // Both handlers get this object as their context, so it must stay at one address while the
    // engine lives. Tests declare it before the app, which makes it outlive the app and catch
    // calls made until the very end.
    FakePlatform()
    {
        TovrelEngineProperties properties{};
        engine = TovrelEngineCreate(&properties);
        platform::setEngine(engine);
        TovrelPluginRegistrarSetMethodHandler(TovrelEngineGetPluginRegistrar(engine, "UrlLauncherPlugin"),
                                              "tovrel/url_launcher", &FakePlatform::launch, this);
        TovrelPluginRegistrarSetMethodHandler(TovrelEngineGetPluginRegistrar(engine, "SharePlugin"),
                                              "tovrel/share", &FakePlatform::share, this);
    }
    // The platform layer lets go of the engine before the engine is destroyed; the other way round
    // it would hold a dead reference for a moment.
    ~FakePlatform()
    {
        platform::setEngine(nullptr);
        TovrelEngineDestroy(engine);
    }
    // Text that isn't a JSON object gives an empty object, and a field read from that comes out as
    // an empty string, so a malformed call shows up in the lists as an empty entry instead of
    // going unrecorded.
    static QJsonObject args(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
    // The reply is given before the handler returns, so the caller isn't left waiting for an
    // answer. The url is stored as it came, which lets a test compare the exact addresses and
    // their order.
    static void launch(const char *, const char *arguments, TovrelMethodReplyRef reply, void *data)
    {
        static_cast<FakePlatform *>(data)->opened << args(arguments).value(QStringLiteral("url")).toString();
        TovrelMethodReplySuccess(reply, "true");
    }
    // One call appends two entries, the text and then the subject, so a single share leaves the
    // list two long. A missing field still takes its place as an empty string, which keeps the
    // positions fixed.
    static void share(const char *, const char *arguments, TovrelMethodReplyRef reply, void *data)
    {
        const QJsonObject object = args(arguments);
        static_cast<FakePlatform *>(data)->shared << object.value(QStringLiteral("text")).toString()
                                                  << object.value(QStringLiteral("subject")).toString();
        TovrelMethodReplySuccess(reply, "true");
    }
    // Owned by this object: made in the constructor and destroyed in the destructor.
    TovrelEngineRef engine = nullptr;
    QStringList opened;
    QStringList shared;
};

// Rows made here differ in id, status and times alone. The status stands in the outer row and not
// in the data. The times carry no zone, to match the clock times of the tests, which are made with
// DateTime::local.
Json liveTestRow(const char *id, const char *status, const char *start, const char *end)
{
    return {{"id", id},
            {"title", "Jonli"},
            {"type", "live_test"},
            {"status", status},
            {"data",
             {{"title", "Jonli"}, {"startAt", start}, {"endAt", end}, {"createdAt", "2025-03-01T08:00:00"}}}};
}

// Five rows, of which three count as contents: the published course, the draft test and the
// archived live test. The three statuses differ, so a counter that looked at published rows alone
// would show 1 and not 3.
Json sampleContents()
{
    return Json::array({
        Json{{"id", "c1"},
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
        liveTestRow("j1", "archived", "2025-03-05T10:00:00", "2025-03-05T11:00:00"),
        // Stories and journal groups are not contents of the counter.
        Json{{"id", "s1"},
             {"title", "Story"},
             {"type", "story"},
             {"status", "published"},
             {"data", Json::object()}},
        Json{{"id", "g1"},
             {"title", "7-A"},
             {"type", "journal_class"},
             {"status", "published"},
             {"data", Json{{"name", "7-A"}, {"students", Json::array()}}}},
    });
}

// The name is the same for everyone; the id is what tells the rows apart and what blocking and
// removing are given.
Json subscriber(const char *id)
{
    return {{"id", id}, {"firstName", "Ali"}, {"lastName", "Valiyev"}};
}

// The olympiad list: the first reply is slow and shows an older state than the later ones.
FakeBackend::Handler olympiadReplies(std::atomic<int> &replies)
{
    // The counter is held by reference, so it must outlive the backend that keeps this handler.
    // Its new value is read once into n, so that the body and the delay of one reply belong to the
    // same request number.
    return [&replies](const FakeBackend::Request &) {
        const int n = ++replies;
        FakeBackend::Response response = FakeBackend::json(
            200, n == 1 ? Json::array({Json{{"id", "old"}, {"isOlympiad", true}, {"status", "active"}}})
                        : Json::array({Json{{"id", "new"}, {"isOlympiad", true}, {"status", "active"}},
                                       Json{{"id", "new2"}, {"isOlympiad", true}, {"status", "active"}}}));
        // The 400 ms leave the first load pending long enough for the test to fire ticks into it;
        // later replies come at once.
        response.delayMs = n == 1 ? 400 : 0;
        return response;
    };
}

// A tab of another type gives null. The main screen itself must not be null, since its tab is
// asked for first.
HomeScreen *homeOf(MainScreen *main)
{
    return qobject_cast<HomeScreen *>(main->tab(MainScreen::Home));
}

// Pages are told apart by their object names. With nothing on the navigator the name is empty, so
// a wait for a certain page goes on polling instead of following a null pointer.
QString topName(shell::ShellApp &app)
{
    QWidget *top = app.root->navigator()->top();
    return top ? top->objectName() : QString();
}

// The order is kept, so comparing the result with an expected list checks the sequence of the
// actions as well as their presence.
QStringList keysOf(const QList<QuickAction> &actions)
{
    QStringList keys;
    for (const QuickAction &action : actions)
        keys << action.key;
    return keys;
}

// Looks at every depth below the given widget and takes hidden labels too. Comparing the result
// with a one-element list thus also proves that there is exactly one such label, and an absent
// label gives an empty list.
QStringList texts(QWidget *within, const char *name)
{
    QStringList list;
    for (QLabel *label : within->findChildren<QLabel *>(QString::fromLatin1(name)))
        list << label->text();
    return list;
}

// The message is read from the accessible name, not from the label's text. Without a snack bar the
// result is empty, which the tests take as nothing having been told.
QString homeScreenSnackText(shell::ShellApp &app)
{
    auto *snack = app.window->findChild<QLabel *>(QStringLiteral("snackBar"));
    return snack ? snack->accessibleName() : QString();
}

// The eleven keys expected for a teacher with no specialisation, and for one whose specialisation
// has no list of its own.
const QStringList kDefaultKeys{"Maqola",           "Kurs",           "Dars",  "Masalalar", "Test",
                               "TestToplamYozish", "TestTekshirish", "Jonli", "Reklama",   "PdfQoshish",
                               "JonliEfir"};
// Twelve keys, five of them shared with the default list: Kurs, Dars, Reklama, PdfQoshish and
// JonliEfir. The list for mnemonics is derived from this one in the test's table, so a change here
// changes both.
const QStringList kMentalKeys{"Kurs",
                              "Dars",
                              "Reklama",
                              "PdfQoshish",
                              "JonliEfir",
                              "MisollarIshlash",
                              "MisollarGeneratsiyaQilish",
                              "KitobTayyorlash",
                              "OnlaynOlimpiadaOtkazish",
                              "UygaVazifaBerish",
                              "FaolOlimpiadalar",
                              "Oyinlar"};

} // namespace

// Qt Test runs the private slots as tests and pairs each with the slot of the same name ending in
// _data, whose rows it runs one after another. Tests that need an app build a new one for every
// row, so what one row does to the stores or the navigator doesn't reach the next.
class HomeScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every row, after a failed one too. The locale controller is a
    // single shared object, so a test that switched to English would otherwise change the Uzbek
    // texts that later tests compare with.
    void cleanup() { LocaleController::instance().setLocale(QStringLiteral("uz")); }

    void emptyDashboard()
    {
        shell::ShellApp app(QStringLiteral("token-1"));
        HomeScreen *home = homeOf(app.waitForMain());
        QVERIFY(home);
        // A counter read too early would show 0 as well, so the zeros below mean something only
        // once the start-up requests have been answered.
        QVERIFY(networkIdle(*app.fixture.api));
        QCOMPARE(home->subscribersCard()->value(), QStringLiteral("0"));
        QCOMPARE(home->contentsCard()->value(), QStringLiteral("0"));
        QCOMPARE(home->subscribersCard()->label(), QStringLiteral("Jami obunachilar"));
        QCOMPARE(home->contentsCard()->label(), QStringLiteral("Jami kontentlar"));
        // The story strip holds the add card alone.
        QVERIFY(home->addStoryCard());
        QVERIFY(home->storyItems().isEmpty());
        // The name doubles as the failure message, so a failed check says which of the three
        // headers was hidden.
        for (const char *header : {"storyHeader", "quickActionsHeader", "announcementsHeader"})
            QVERIFY2(home->findChild<QWidget *>(QString::fromLatin1(header))->isVisible(), header);
        QVERIFY(home->banner()->announcements().isEmpty());
        QVERIFY(!home->bell()->hasUnread());
        QVERIFY(!home->liveBadge()->isVisible());
        QVERIFY(!home->livingBadge());
        QCOMPARE(texts(home, "homeGreeting"), QStringList{QString::fromUtf8("Salom, 👋")});
        // The same teacher in two orders: given name first in the title, surname first in the
        // chip. The initials below follow the title, A from Aziza and then K from Karimova.
        QCOMPARE(texts(home, "homeTeacherName"), QStringList{"Aziza Karimova"});
        QCOMPARE(texts(home, "homeNameChip"), QStringList{"Karimova Aziza"});
        QCOMPARE(home->avatar()->fallbackText(), QStringLiteral("AK"));
    }

    // One app goes through start-up, local changes, a reload and a read notification, because each
    // step is checked against the state the step before it left.
    void filledDashboardFollowsStores()
    {
        shell::ShellApp app(
            QStringLiteral("token-1"), QSize(1280, 800), std::nullopt, std::nullopt,
            [](FakeBackend &backend) {
                backend.onJson("GET", "/contents/my", 200, sampleContents());
                backend.onJson("GET", "/teacher/subscribers", 200,
                               Json::array({subscriber("u1"), subscriber("u2"), subscriber("u3")}));
                backend.onJson(
                    "GET", "/teacher/announcements", 200,
                    Json::array(
                        {Json{
                             {"id", "a1"}, {"title", "Yangilik"}, {"body", "Matn"}, {"link", "https://x.uz"}},
                         Json{{"id", "a2"}, {"title", "Taklif"}, {"body", "Matn"}}}));
                backend.onJson("GET", "/notifications", 200,
                               Json::array({shell::notification("n1", "tizim", false)}));
            });
        auto &backend = app.fixture.backend;
        (void)backend;
        HomeScreen *home = homeOf(app.waitForMain());
        // The counters are fed by separate requests that may end in either order, so each is
        // awaited by itself.
        QTRY_COMPARE_WITH_TIMEOUT(home->subscribersCard()->value(), QStringLiteral("3"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(home->contentsCard()->value(), QStringLiteral("3"), 5000);
        QVERIFY(shell::waitUntil([&] { return home->banner()->announcements().size() == 2; }));
        QVERIFY(shell::waitUntil([&] { return home->bell()->hasUnread(); }));
        // The reply for a1 holds a link but no button text, so this label has to be filled in by
        // the app.
        QCOMPARE(home->banner()->announcements().first().buttonText, std::optional<QString>("Batafsil"));

        // A local block or removal leaves the backend's count.
        app.root->teacherState().blockSubscriber(QStringLiteral("u1"));
        app.root->teacherState().removeSubscriber(QStringLiteral("u2"));
        QCOMPARE(home->subscribersCard()->value(), QStringLiteral("3"));

        // A new content raises the count as soon as its store tells.
        // A load joins a fetch still on its way, so the start-up fetch ends before the route changes.
        await(app.root->storeSet().jonliTest()->load());
        Json more = sampleContents();
        // Six rows now, of which four count: the three from before and this one. It is a draft, so
        // the counter has to rise without the live test being published.
        more.push_back(liveTestRow("j2", "draft", "2025-03-06T10:00:00", "2025-03-06T11:00:00"));
        backend.onJson("GET", "/contents/my", 200, more);
        await(app.root->storeSet().jonliTest()->load());
        QCOMPARE(home->contentsCard()->value(), QStringLiteral("4"));

        // Reading the last unread one takes the bell's dot away.
        await(app.root->notificationState().markRead(QStringLiteral("n1")));
        QVERIFY(!home->bell()->hasUnread());
    }

    // The bool tells a teacher without a specialisation from one whose specialisation is a string;
    // the test turns false into nullopt and ignores the string then.
    void quickActionList_data()
    {
        QTest::addColumn<QString>("specialisation");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("keys");
        QStringList mnemonika = kMentalKeys;
        // Mnemonics gets the mental arithmetic list without the book, 12 - 1 = 11 keys, in the
        // same order.
        mnemonika.removeAll(QStringLiteral("KitobTayyorlash"));
        QTest::newRow("none") << QString() << false << kDefaultKeys;
        QTest::newRow("math") << "math" << true << kDefaultKeys;
        // The match is exact: one capital letter is enough to fall back to the default list.
        QTest::newRow("case differs") << "Mental_arifmetika" << true << kDefaultKeys;
        QTest::newRow("mental arithmetic") << "mental_arifmetika" << true << kMentalKeys;
        QTest::newRow("mnemonics") << "mnemonika" << true << mnemonika;
    }
    void quickActionList()
    {
        QFETCH(QString, specialisation);
        QFETCH(bool, present);
        QFETCH(QStringList, keys);
        // Calls the choice directly, without an app. The next test checks that the dashboard shows
        // what this function returns.
        const auto actions =
            quick_actions::forSpecialisation(present ? std::optional<QString>(specialisation) : std::nullopt);
        QCOMPARE(keysOf(actions), keys);
    }

    // The counts are written out by hand, so they don't follow a change of the lists. The last
    // column says whether the olympiad badge belongs to that teacher.
    void dashboardShowsTheListOfItsTeacher_data()
    {
        QTest::addColumn<QString>("specialisation");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("living");
        QTest::newRow("math") << "math" << 11 << false;
        QTest::newRow("mental arithmetic") << "mental_arifmetika" << 12 << true;
        QTest::newRow("mnemonics") << "mnemonika" << 11 << true;
    }
    void dashboardShowsTheListOfItsTeacher()
    {
        QFETCH(QString, specialisation);
        QFETCH(int, count);
        QFETCH(bool, living);
        // Declared before the app, so it is still there while the app's clock-driven badges are
        // being destroyed.
        shell::TestHomeClock clock;
        shell::ShellApp app(QStringLiteral("token-1"), QSize(1280, 800), std::nullopt, std::nullopt,
                            [&](FakeBackend &backend) {
                                // Replaces the signed-in teacher's profile, which is where the
                                // specialisation comes from.
                                backend.onJson("GET", "/auth/me", 200,
                                               shell::teacherWith(specialisation.toUtf8().constData()));
                            });
        auto &backend = app.fixture.backend;
        (void)backend;
        HomeScreen *home = homeOf(app.waitForMain());
        const QStringList expected = keysOf(quick_actions::forSpecialisation(specialisation));
        // The specialisation arrives with the profile request, so the row of cards is awaited and
        // not read at once.
        QVERIFY(shell::waitUntil([&] { return home->quickActionKeys() == expected; }));
        // The expected keys come from the code under test, so the number from the table is the
        // independent check: two lists that were both empty would pass the comparison above.
        QCOMPARE(expected.size(), count);
        QCOMPARE(home->findChildren<QuickActionCard *>().size(), count);
        // For a teacher without olympiads the badge doesn't exist at all, so this looks for a null
        // pointer and not for a hidden widget.
        QCOMPARE(home->livingBadge() != nullptr, living);
    }

    // The first column is what an action carries as its label: a translation key such as addTest,
    // or a ready text. A ready text has no translation and must come back unchanged in both
    // languages, as the last three rows expect.
    void labelsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("en");
        QTest::newRow("article") << "addArticle"
                                 << "Maqola yoki post qo'shish"
                                 << "Add an article or post";
        QTest::newRow("course") << "addCourse"
                                << "Kurs qo'shish"
                                << "Add a course";
        QTest::newRow("lesson") << "addLesson"
                                << "Alohida dars qo'shish"
                                << "Add a separate lesson";
        QTest::newRow("solutions") << "testSolutions"
                                   << "Testlar ishlanishi"
                                   << "Test solutions";
        QTest::newRow("test") << "addTest"
                              << "Test qo'shish"
                              << "Add a test";
        QTest::newRow("live") << "liveTest"
                              << "Jonli test o'tkazish"
                              << "Hold a live test";
        QTest::newRow("ad") << "placeAd"
                            << "Reklama joylash"
                            << "Place an ad";
        QTest::newRow("literal stays") << "Test to'plam yozish"
                                       << "Test to'plam yozish"
                                       << "Test to'plam yozish";
        QTest::newRow("pdf stays") << "PDF qo'shish"
                                   << "PDF qo'shish"
                                   << "PDF qo'shish";
        QTest::newRow("homework stays") << "Uyga vazifa berish"
                                        << "Uyga vazifa berish"
                                        << "Uyga vazifa berish";
    }
    void labelsFollowTheLanguage()
    {
        QFETCH(QString, label);
        QFETCH(QString, uz);
        QFETCH(QString, en);
        shell::ShellApp app(QStringLiteral("token-1"));
        HomeScreen *home = homeOf(app.waitForMain());
        QCOMPARE(quick_actions::label(home, label), uz);
        // The same app goes on running through the switch, so the second reading shows that the
        // label is looked up when asked for and isn't fixed at start-up.
        LocaleController::instance().setLocale(QStringLiteral("en"));
        QCOMPARE(quick_actions::label(home, label), en);
        // The other rows ask the function alone. This one reads a card of the dashboard that was
        // opened in Uzbek, which proves that labels on the screen follow the switch too.
        if (label == QLatin1String("addTest"))
            QCOMPARE(home->findChild<QuickActionCard *>(QStringLiteral("quickAction_Test"))->label(), en);
    }

    // An empty screen name means that no page may open for the key.
    void eachActionOpensItsScreen_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("screen");
        QTest::newRow("article") << "Maqola"
                                 << "MaqolaQoshishScreen";
        QTest::newRow("course") << "Kurs"
                                << "CreateCourseScreen";
        QTest::newRow("lesson") << "Dars"
                                << "AlohidaDarsScreen";
        QTest::newRow("problems") << "Masalalar"
                                  << "MasalalarScreen";
        QTest::newRow("test") << "Test"
                              << "TestBoshlashScreen";
        QTest::newRow("paper test") << "TestToplamYozish"
                                    << "TestToplamYozishScreen";
        QTest::newRow("scan check") << "TestTekshirish"
                                    << "TestTekshirishScreen";
        QTest::newRow("live test") << "Jonli"
                                   << "JonliTestScreen";
        QTest::newRow("ad") << "Reklama"
                            << "ReklamaJoylashScreen";
        QTest::newRow("pdf") << "PdfQoshish"
                             << "PdfImportScreen";
        QTest::newRow("abacus") << "MisollarIshlash"
                                << "MisollarIshlashScreen";
        QTest::newRow("worksheets") << "MisollarGeneratsiyaQilish"
                                    << "MisollarGeneratsiyaQilishScreen";
        QTest::newRow("book") << "KitobTayyorlash"
                              << "KitobTayyorlashScreen";
        QTest::newRow("olympiad") << "OnlaynOlimpiadaOtkazish"
                                  << "OnlaynOlimpiadaOtkazishScreen";
        QTest::newRow("homework") << "UygaVazifaBerish"
                                  << "UygaVazifaBerishScreen";
        QTest::newRow("games") << "Oyinlar"
                               << "GamesListScreen";
        QTest::newRow("broadcast opens nothing") << "JonliEfir"
                                                 << "";
        // Differs from the valid key Kurs in its first letter alone, so the dispatcher must
        // compare keys exactly.
        QTest::newRow("unknown key") << "kurs"
                                     << "";
    }
    void eachActionOpensItsScreen()
    {
        QFETCH(QString, key);
        QFETCH(QString, screen);
        shell::ShellApp app(QStringLiteral("token-1"));
        MainScreen *main = app.waitForMain();
        HomeScreen *home = homeOf(main);
        // Taken before the click, so the checks measure the change and don't depend on how many
        // pages the start-up left on the navigator.
        const int depth = app.root->navigator()->depth();
        // A card of the row where the teacher's list has one, else the dispatcher itself.
        if (auto *card = home->findChild<QuickActionCard *>(QStringLiteral("quickAction_") + key))
            QTest::mouseClick(card, Qt::LeftButton);
        else
            home->openQuickAction(key);
        // Neither of these keys may push a page. JonliEfir explains itself in a snack bar, while
        // an unknown key stays silent, so the text expected for it is empty.
        if (screen.isEmpty()) {
            QCOMPARE(app.root->navigator()->depth(), depth);
            QCOMPARE(homeScreenSnackText(app), key == QLatin1String("JonliEfir")
                                                   ? QStringLiteral("Tez orada ishga tushadi")
                                                   : QString());
            return;
        }
        // Nothing is awaited here: the page has to be on the navigator by the time the click
        // returns. Exactly one is added, so an action that pushed its screen twice would fail.
        QCOMPARE(app.root->navigator()->depth(), depth + 1);
        QCOMPARE(topName(app), screen);
        // Back returns to the dashboard.
        qobject_cast<Page *>(app.root->navigator()->top())->goBack();
        // Going back may take a while, so it is awaited. The top page must exist as well as
        // differ, since an emptied navigator also gives a name unlike the screen's.
        QVERIFY(shell::waitUntil(
            [&] { return app.root->navigator()->top() != nullptr && topName(app) != screen; }));
        QCOMPARE(app.root->navigator()->depth(), depth);
    }

    // Each row fills in either the page or the sheet, and the test checks whichever isn't empty.
    void sectionLinksOpenTheirPages_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("stories") << "storyHeader"
                                 << "AllStoriesScreen"
                                 << "";
        QTest::newRow("quick actions") << "quickActionsHeader"
                                       << ""
                                       << "AllQuickActions";
        QTest::newRow("announcements") << "announcementsHeader"
                                       << "AllAnnouncementsScreen"
                                       << "";
    }
    void sectionLinksOpenTheirPages()
    {
        QFETCH(QString, header);
        QFETCH(QString, page);
        QFETCH(QString, sheet);
        shell::ShellApp app(QStringLiteral("token-1"));
        HomeScreen *home = homeOf(app.waitForMain());
        // Looked up by its own type, because the link belongs to SectionHeader and a plain QWidget
        // doesn't offer it.
        auto *section = home->findChild<SectionHeader *>(header);
        QCOMPARE(section->link()->accessibleName(), QStringLiteral("Barchasini ko'rish"));
        QTest::mouseClick(section->link(), Qt::LeftButton);
        // A page is the navigator's top, whereas the quick actions open as a layer over the
        // window, which the navigator doesn't report; it has to be searched for below the window.
        if (!page.isEmpty())
            QCOMPARE(topName(app), page);
        else
            QVERIFY(app.root->window()->findChild<ModalLayer *>(sheet));
    }

    void sheetClosesBeforeItsActionOpens()
    {
        shell::ShellApp app(QStringLiteral("token-1"));
        HomeScreen *home = homeOf(app.waitForMain());
        home->showAllQuickActions();
        auto *sheet = app.root->window()->findChild<ModalLayer *>(QStringLiteral("AllQuickActions"));
        QVERIFY(sheet);
        // The sheet repeats the whole default list, eleven cards. Its cards are named sheetAction_
        // and the dashboard's quickAction_, so a search for one never finds the other.
        QCOMPARE(sheet->findChildren<QuickActionCard *>().size(), 11);
        QTest::mouseClick(sheet->findChild<QuickActionCard *>(QStringLiteral("sheetAction_Kurs")),
                          Qt::LeftButton);
        // No wait stands between the click and the two checks: one click has to close the sheet
        // and bring the page to the top.
        QVERIFY(sheet->isClosed());
        QCOMPARE(topName(app), QStringLiteral("CreateCourseScreen"));
    }

    // A table is filled before the app exists, so it can't hold the card itself; the bool picks
    // the card once the dashboard is there.
    void countersOpenTheirScreens_data()
    {
        QTest::addColumn<bool>("subscribers");
        QTest::addColumn<QString>("screen");
        QTest::newRow("subscribers") << true << "SubscribersScreen";
        QTest::newRow("contents") << false << "ContentsScreen";
    }
    void countersOpenTheirScreens()
    {
        QFETCH(bool, subscribers);
        QFETCH(QString, screen);
        shell::ShellApp app(QStringLiteral("token-1"));
        HomeScreen *home = homeOf(app.waitForMain());
        StatCard *card = subscribers ? home->subscribersCard() : home->contentsCard();
        QTest::mouseClick(card, Qt::LeftButton);
        QVERIFY(shell::waitUntil([&] { return topName(app) == screen; }));
    }

    // The last column names one of three outcomes: empty for a notice that there is no active
    // olympiad, monitor for the single one opened directly, and sheet for a choice between
    // several.
    void activeOlympiadsAction_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("opens");
        // A failed request ends like an empty list, with the same notice and no message of its
        // own.
        QTest::newRow("no network") << 503 << QByteArray("{}") << "";
        QTest::newRow("null reply") << 200 << QByteArray("null") << "";
        QTest::newRow("none") << 200 << QByteArray("[]") << "";
        // This row and the next each meet one of the two conditions. An entry has to be an
        // olympiad and be active to count, so neither opens anything.
        QTest::newRow("olympiad not active")
            << 200 << QByteArray(R"([{"id":"a1","isOlympiad":true,"status":"finished"}])") << "";
        QTest::newRow("active but no olympiad")
            << 200 << QByteArray(R"([{"id":"a1","isOlympiad":false,"status":"active"}])") << "";
        // The first entry is active but no olympiad. Opening the list's first entry would show a0,
        // and counting both would bring up the sheet; only filtering first leads to a7.
        QTest::newRow("one active olympiad")
            << 200
            << QByteArray(
                   R"([{"id":"a0","isOlympiad":false,"status":"active"},{"id":"a7","isOlympiad":true,"status":"active"}])")
            << "monitor";
        QTest::newRow("two active olympiads")
            << 200
            << QByteArray(
                   R"([{"id":"a7","isOlympiad":true,"status":"active"},{"id":"a8","isOlympiad":true,"status":"active"}])")
            << "sheet";
    }
    void activeOlympiadsAction()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, opens);
        shell::ShellApp app(QStringLiteral("token-1"));
        HomeScreen *home = homeOf(app.waitForMain());
        // Set after the start but before the action is called, so the action's own request meets
        // this reply.
        app.fixture.backend.onText("GET", "/mental-arifmetika/assignments", status, reply,
                                   "application/json");
        home->openQuickAction(QStringLiteral("FaolOlimpiadalar"));
        if (opens.isEmpty()) {
            QVERIFY(shell::waitUntil([&] { return !homeScreenSnackText(app).isEmpty(); }));
            QCOMPARE(homeScreenSnackText(app), QStringLiteral("Hozircha faol olimpiada yo'q"));
        } else if (opens == QLatin1String("monitor")) {
            QVERIFY(shell::waitUntil(
                [&] { return topName(app) == QLatin1String("ArifmetikaOlympiadMonitorScreen"); }));
            // The cast isn't checked; it rests on the object name matched just above.
            auto *monitor = static_cast<ArifmetikaOlympiadMonitorScreen *>(app.root->navigator()->top());
            QCOMPARE(monitor->assignmentId(), QStringLiteral("a7"));
            QVERIFY(!app.root->window()->findChild<ModalLayer *>(QStringLiteral("ActiveOlympiadsSheet")));
        } else {
            QVERIFY(shell::waitUntil([&] {
                return app.root->window()->findChild<ModalLayer *>(QStringLiteral("ActiveOlympiadsSheet"));
            }));
            auto *sheet = app.root->window()->findChild<ModalLayer *>(QStringLiteral("ActiveOlympiadsSheet"));
            // One row for each olympiad of the reply.
            QCOMPARE(sheet->findChildren<QWidget *>(QStringLiteral("olympiadRow")).size(), 2);
        }
    }

    // Eight is more than the six rows the preview holds, so the limit is reached. The second row
    // leaves nothing unread, which brings up the empty state.
    void bellPreviewListsSixUnread_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<int>("read");
        QTest::newRow("eight unread") << 8 << 2;
        QTest::newRow("only read") << 0 << 3;
    }
    void bellPreviewListsSixUnread()
    {
        QFETCH(int, unread);
        QFETCH(int, read);
        Json rows = Json::array();
        // The read ones go to the front of the reply, so a preview that simply took the first six
        // rows would show them and fail.
        for (int i = 0; i < read; ++i)
            rows.push_back(shell::notification(("r" + std::to_string(i)).c_str(), "tizim", true));
        // The minute is a single digit put after a fixed 0: u0 is at 09:00 and u7 at 09:07. With
        // more than ten unread the time would no longer be well formed.
        for (int i = 0; i < unread; ++i)
            rows.push_back(shell::notification(("u" + std::to_string(i)).c_str(), "sotuvlar", false,
                                               QStringLiteral("2025-03-05T09:0%1:00").arg(i)));
        shell::ShellApp app(
            QStringLiteral("token-1"), QSize(1280, 800), std::nullopt, std::nullopt,
            [&rows](FakeBackend &backend) { backend.onJson("GET", "/notifications", 200, rows); });
        MainScreen *main = app.waitForMain();
        HomeScreen *home = homeOf(main);
        // The state must hold read and unread ones together, 10 in the first row, before the bell
        // is looked at; otherwise the second row would pass on an empty list.
        QVERIFY(
            shell::waitUntil([&] { return app.root->notificationState().items().size() == unread + read; }));
        QCOMPARE(home->bell()->hasUnread(), unread > 0);
        home->bell()->click();
        auto *sheet = app.root->window()->findChild<ModalLayer *>(QStringLiteral("NotifPreview"));
        QVERIFY(sheet);
        if (unread > 0) {
            // The label gives the full number, 8, although the sheet lists six rows.
            QCOMPARE(texts(sheet, "previewCount"), QStringList{QStringLiteral("%1 yangi").arg(unread)});
            QCOMPARE(sheet->findChildren<QWidget *>(QStringLiteral("previewRow")).size(), 6);
            // The first row is u0, the oldest of the unread ones, so the preview keeps the order
            // of the reply and doesn't put the newest on top.
            QCOMPARE(texts(sheet, "previewTitle").first(), QStringLiteral("Sarlavha u0"));
            QCOMPARE(texts(sheet, "previewDate").first(), QStringLiteral("5.03.2025 | 09:00"));
            // Opening the preview marks nothing read.
            QCOMPARE(app.root->notificationState().unreadCount(), unread);
        } else {
            // With nothing unread the count label is left out altogether; a label saying 0 would
            // fail here.
            QVERIFY(texts(sheet, "previewCount").isEmpty());
            QCOMPARE(texts(sheet, "previewEmptyTitle"), QStringList{"Yangi bildirishnoma yo'q"});
            QVERIFY(sheet->findChildren<QWidget *>(QStringLiteral("previewRow")).isEmpty());
        }
        // "Barchasini ko'rish" shows the list as a page; the main screen stays on Home.
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("previewAll")), Qt::LeftButton);
        QVERIFY(shell::waitUntil([&] { return topName(app) == QLatin1String("BildirishnomalarScreen"); }));
        QCOMPARE(main->currentIndex(), int(MainScreen::Home));
        // The page's name has just been matched, which is what this unchecked cast depends on.
        auto *page = static_cast<BildirishnomalarScreen *>(app.root->navigator()->top());
        QVERIFY(page->findChild<QAbstractButton *>(QStringLiteral("notificationsBack")));
        page->goBack();
        QVERIFY(shell::waitUntil([&] { return app.find<MainScreen>()->isVisible(); }));
    }

    // The day has no leading zero but the month, hours and minutes do, and seconds are dropped
    // without rounding: 23:59:59 gives 23:59.
    void dashboardDate_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("text");
        QTest::newRow("single-digit day") << "2025-03-05T09:07:00"
                                          << "5.03.2025 | 09:07";
        QTest::newRow("two-digit day") << "2025-03-15T09:07:00"
                                       << "15.03.2025 | 09:07";
        QTest::newRow("midnight") << "2025-01-01T00:00:00"
                                  << "1.01.2025 | 00:00";
        QTest::newRow("late evening") << "2024-12-31T23:59:59"
                                      << "31.12.2024 | 23:59";
        // The hour of a UTC time is shown as written. Turning it into local time would change
        // 22:30 on a machine in any zone away from UTC.
        QTest::newRow("utc stays utc") << "2025-03-05T22:30:00Z"
                                       << "5.03.2025 | 22:30";
    }
    void dashboardDate()
    {
        QFETCH(QString, iso);
        QFETCH(QString, text);
        // The parsed time is used without a check, so each row needs a text that DateTime::parse
        // accepts.
        QCOMPARE(home::dashboardDate(*DateTime::parse(iso)), text);
    }

    // The start belongs to the live time and the end doesn't, and the status must be published
    // besides. The draft and scheduled rows lie well inside the hour, so the status alone turns
    // them down.
    void liveRule_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("live");
        QTest::newRow("a second before the start") << "published"
                                                   << "2025-03-05T09:59:59" << false;
        QTest::newRow("at the start") << "published"
                                      << "2025-03-05T10:00:00" << true;
        QTest::newRow("inside") << "published"
                                << "2025-03-05T10:30:00" << true;
        // Catches a comparison in whole seconds that rounds up: it would read this as 11:00:00 and
        // call the test over.
        QTest::newRow("a microsecond before the end") << "published"
                                                      << "2025-03-05T10:59:59.999999" << true;
        QTest::newRow("at the end") << "published"
                                    << "2025-03-05T11:00:00" << false;
        QTest::newRow("draft inside") << "draft"
                                      << "2025-03-05T10:30:00" << false;
        QTest::newRow("scheduled inside") << "scheduled"
                                          << "2025-03-05T10:30:00" << false;
    }
    void liveRule()
    {
        QFETCH(QString, status);
        QFETCH(QString, now);
        QFETCH(bool, live);
        // The three fields that matter to the rule; the rest keep their defaults. The hour is
        // local time, as are the times of the table, which have no zone.
        JonliTest test;
        test.status = status;
        test.startAt = DateTime::local(2025, 3, 5, 10, 0);
        test.endAt = DateTime::local(2025, 3, 5, 11, 0);
        QCOMPARE(home::isLiveNow(test, *DateTime::parse(now)), live);
    }

    // Walks the clock over both ends of one live test and checks that the badge follows at its
    // tick and not before it.
    void liveBadgeMeetsTheClockOnItsTick()
    {
        shell::TestHomeClock clock;
        // One second before j1 starts. It is set before the app is built, so the badge finds this
        // time when it first looks.
        clock.time = DateTime::local(2025, 3, 5, 9, 59, 59);
        shell::ShellApp app(
            QStringLiteral("token-1"), QSize(1280, 800), std::nullopt, std::nullopt,
            [](FakeBackend &backend) {
                // The draft j2 spans all the times used here, 9:00 to 12:00. A badge that ignored
                // the status would be visible from the first check on.
                backend.onJson(
                    "GET", "/contents/my", 200,
                    Json::array({liveTestRow("j1", "published", "2025-03-05T10:00:00", "2025-03-05T11:00:00"),
                                 liveTestRow("j2", "draft", "2025-03-05T09:00:00", "2025-03-05T12:00:00")}));
            });
        auto &backend = app.fixture.backend;
        (void)backend;
        HomeScreen *home = homeOf(app.waitForMain());
        // With both rows loaded, a hidden badge means that nothing is live, not that nothing has
        // arrived yet.
        QVERIFY(shell::waitUntil([&] { return app.root->storeSet().jonliTest()->items().size() == 2; }));
        QVERIFY(!home->liveBadge()->isVisible());
        // The start's other requests are done before the count is taken.
        QVERIFY(networkIdle(*app.fixture.api));
        // Taken as a base, so that the check further down counts only what the ticks cause.
        const int requests = app.fixture.backend.requestCount();
        clock.time = DateTime::local(2025, 3, 5, 10, 0, 0);
        QVERIFY(!home->liveBadge()->isVisible()); // not before the tick
        // The badge's own interval is passed, so it is this timer that runs. The time now equals
        // the start, which already counts as live.
        clock.fire(LiveHeaderButton::kTickMs);
        QVERIFY(home->liveBadge()->isVisible());
        // Exactly the end, which no longer counts, so the next tick hides the badge.
        clock.time = DateTime::local(2025, 3, 5, 11, 0, 0);
        clock.fire(LiveHeaderButton::kTickMs);
        QVERIFY(!home->liveBadge()->isVisible());
        // The tick asks the backend nothing.
        QCOMPARE(app.fixture.backend.requestCount(), requests);
        // While another tab is shown the badge keeps its timer.
        app.find<MainScreen>()->selectTab(MainScreen::Profile);
        clock.time = DateTime::local(2025, 3, 5, 10, 30, 0);
        clock.fire(LiveHeaderButton::kTickMs);
        // The Home tab is hidden now, so isVisible would be false whatever the badge does.
        // isVisibleTo asks whether it would show if Home did.
        QVERIFY(home->liveBadge()->isVisibleTo(home));
        // A click sent this way needs an enabled button but not a visible one, so it works while
        // the other tab is in front.
        home->liveBadge()->click();
        QCOMPARE(topName(app), QStringLiteral("ActiveLiveTestsScreen"));
    }

    void olympiadPollSkipsWhileLoading()
    {
        shell::TestHomeClock clock;
        // Declared before the app because the backend's handler keeps a reference to it.
        std::atomic<int> replies = 0;
        shell::ShellApp app(QStringLiteral("token-1"), QSize(1280, 800), std::nullopt, std::nullopt,
                            [&replies](FakeBackend &backend) {
                                backend.onJson("GET", "/auth/me", 200,
                                               shell::teacherWith("mental_arifmetika"));
                                backend.on("GET", "/mental-arifmetika/assignments", olympiadReplies(replies));
                            });
        auto &backend = app.fixture.backend;
        HomeScreen *home = homeOf(app.waitForMain());
        // The badge appears once the teacher's profile is known, so its existence and its first
        // load are awaited together. From here the slow reply is on its way.
        QVERIFY(shell::waitUntil([&] { return home->livingBadge() && home->livingBadge()->isLoading(); }));
        ArifmetikaLivingButton *badge = home->livingBadge();
        // Both ticks fall into the 400 ms of the first load and must be dropped.
        clock.fire(ArifmetikaLivingButton::kTickMs);
        clock.fire(ArifmetikaLivingButton::kTickMs);
        QVERIFY(shell::waitUntil([&] { return !badge->isLoading(); }));
        // A single request in spite of the two ticks; had they been let through or queued, the
        // counter could reach 3 and the newer list could already be there.
        QCOMPARE(replies.load(), 1);
        QCOMPARE(badge->items().size(), 1);
        QVERIFY(badge->isVisible());
        // With nothing loading, the same tick now starts a request. It gets the second reply,
        // which is recognised by its two entries.
        clock.fire(ArifmetikaLivingButton::kTickMs);
        QVERIFY(shell::waitUntil([&] { return badge->items().size() == 2; }));
        QCOMPARE(replies.load(), 2);
        // A failed load keeps the list.
        backend.onJson("GET", "/mental-arifmetika/assignments", 500, Json::object());
        // This load meets the 500 set above, which replaced the counting handler.
        clock.fire(ArifmetikaLivingButton::kTickMs);
        QVERIFY(shell::waitUntil([&] { return !badge->isLoading(); }));
        // The failed reply has to be in before the list is compared; the old two entries would
        // otherwise be found only because nothing had happened yet.
        QVERIFY(networkIdle(*app.fixture.api));
        QCOMPARE(badge->items().size(), 2);
    }

    // The confirm column matters to running olympiads alone, since a finished one is deleted
    // without a question. The failing row uses a finished one, so no dialog comes between the
    // click and the error.
    void olympiadSheetDeletes_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("finished goes without asking") << true << false << 200 << true;
        QTest::newRow("running, confirmed") << false << true << 200 << true;
        QTest::newRow("running, refused") << false << false << 200 << false;
        QTest::newRow("backend refuses") << true << false << 500 << false;
    }
    void olympiadSheetDeletes()
    {
        QFETCH(bool, finished);
        QFETCH(bool, confirm);
        QFETCH(int, status);
        QFETCH(bool, deleted);
        shell::ShellApp app(QStringLiteral("token-1"));
        HomeScreen *home = homeOf(app.waitForMain());
        Json first{{"id", "a1"}, {"title", "Bahor"}, {"isOlympiad", true}, {"status", "active"}};
        // The status stays active, so finishedAt alone has to decide that no question is asked.
        if (finished)
            first["finishedAt"] = "2025-03-05T09:00:00";
        // It has no title, so the row must fall back to a general word, which is checked below.
        const Json second{{"id", "a2"}, {"isOlympiad", true}, {"status", "active"}};
        app.fixture.backend.on("DELETE", "/mental-arifmetika/assignments/a1",
                               [status](const FakeBackend::Request &) {
                                   FakeBackend::Response response = FakeBackend::json(status, Json::object());
                                   // Keeps the request pending for 150 ms, so that the progress
                                   // circle can be seen before the row goes.
                                   response.delayMs = 150;
                                   return response;
                               });
        (void)openArifmetikaOlympiadsWindow(home, &app.root->authState().api, {first, second});
        auto *sheet = app.root->window()->findChild<ModalLayer *>(QStringLiteral("ActiveOlympiadsSheet"));
        QVERIFY(sheet);
        const auto rows = sheet->findChildren<QWidget *>(QStringLiteral("olympiadRow"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1]->findChild<QPushButton *>(QStringLiteral("olympiadOpen"))->text(),
                 QStringLiteral("Olimpiada"));
        // Belongs to a1, the first entry given to the window, which is the only one with a DELETE
        // route so far.
        rows[0]->findChild<QPushButton *>(QStringLiteral("olympiadDelete"))->click();
        if (!finished) {
            // The dialog isn't looked up by name: it is whatever open, visible layer there is
            // besides the sheet. It is awaited because it need not be there when the click
            // returns.
            ModalLayer *dialog = nullptr;
            QVERIFY(shell::waitUntil([&] {
                for (auto *layer : app.root->window()->findChildren<ModalLayer *>())
                    if (layer != sheet && layer->isVisible() && !layer->isClosed())
                        dialog = layer;
                return dialog != nullptr;
            }));
            // The buttons are found by their Uzbek text, so this depends on the locale that
            // cleanup restores.
            const QString answer = confirm ? QStringLiteral("Ha") : QStringLiteral("Yo'q");
            for (auto *button : dialog->findChildren<QPushButton *>())
                if (button->text() == answer)
                    button->click();
        }
        if (finished || confirm) {
            // While it runs the row shows a progress circle; the other keeps its button.
            QVERIFY(shell::waitUntil([&] {
                return rows[0]->findChild<QWidget *>(QStringLiteral("olympiadDeleting"))->isVisible();
            }));
            // The state belongs to one row: deleting a1 must not take the button away from a2.
            QVERIFY(rows[1]->findChild<QWidget *>(QStringLiteral("olympiadDelete"))->isVisible());
            QVERIFY(app.fixture.backend.waitForRequests(1));
        }
        // Searches anew on each call. The list taken earlier can't be used for this, as it keeps
        // the pointer of a row that has been removed.
        const auto rowsLeft = [&] {
            return static_cast<int>(sheet->findChildren<QWidget *>(QStringLiteral("olympiadRow")).size());
        };
        // Each outcome has its own sign to wait for: a row that disappears, an error in the snack
        // bar or, when the question was refused, merely a quiet network.
        if (deleted)
            QVERIFY(shell::waitUntil([&] { return rowsLeft() == 1; }));
        else if (status != 200)
            QVERIFY(shell::waitUntil([&] { return !homeScreenSnackText(app).isEmpty(); }));
        else
            QVERIFY(networkIdle(*app.fixture.api));
        int deletes = 0;
        // The start-up requests are recorded too, so the method is compared; each match adds 1.
        for (const auto &request : app.fixture.backend.requests())
            deletes += request.method == QLatin1String("DELETE");
        // A refused question must send nothing, while a deletion the backend turns down has still
        // been sent once.
        QCOMPARE(deletes, (finished || confirm) ? 1 : 0);
        const int left =
            static_cast<int>(sheet->findChildren<QWidget *>(QStringLiteral("olympiadRow")).size());
        // After an error the row is still there, so an olympiad leaves the list only when the
        // backend has agreed.
        QCOMPARE(left, deleted ? 1 : 2);
        if (status != 200)
            QCOMPARE(homeScreenSnackText(app), QStringLiteral("O'chirib bo'lmadi. Qaytadan urinib ko'ring"));
        // Deleting the last one closes the sheet.
        if (deleted) {
            // The second olympiad gets its route only now, when it is the last one left.
            app.fixture.backend.onJson("DELETE", "/mental-arifmetika/assignments/a2", 200, Json::object());
            // The sheet may be destroyed after it closes. The guarded pointer turns null then, and
            // the wait below accepts that as closed.
            QPointer<ModalLayer> guard(sheet);
            // The row of a1 is gone, so the first button of this name is the one of a2.
            sheet->findChild<QPushButton *>(QStringLiteral("olympiadDelete"))->click();
            // This olympiad has no finishedAt, so it asks first and has to be answered with yes.
            for (auto *layer : app.root->window()->findChildren<ModalLayer *>())
                if (layer != sheet && layer->isVisible() && !layer->isClosed())
                    for (auto *button : layer->findChildren<QPushButton *>())
                        if (button->text() == QLatin1String("Ha"))
                            button->click();
            QVERIFY(shell::waitUntil([&] { return !guard || guard->isClosed(); }));
        }
    }

    // Local files count only inside the app's own data and cache folders, and web addresses only
    // with a full http or https scheme. Everything else gives None, network paths and relative
    // names included.
    void photoSource_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<int>("source");
        const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QTest::newRow("empty") << "" << int(home::PhotoSource::None);
        QTest::newRow("data uri") << "data:image/png;base64,AAAA" << int(home::PhotoSource::DataUri);
        QTest::newRow("https") << "https://cdn.uz/a.png" << int(home::PhotoSource::Web);
        // The scheme is matched without regard to case.
        QTest::newRow("http in capitals") << "HTTP://cdn.uz/a.png" << int(home::PhotoSource::Web);
        // Begins with the right letters but has no ://, so looking at the prefix http alone would
        // take it for an address.
        QTest::newRow("http without slashes") << "httpfoo" << int(home::PhotoSource::None);
        QTest::newRow("unc path") << "\\\\server\\share\\a.png" << int(home::PhotoSource::None);
        QTest::newRow("two slashes") << "//server/share/a.png" << int(home::PhotoSource::None);
        QTest::newRow("own data folder") << own + "/avatar.png" << int(home::PhotoSource::OwnFile);
        QTest::newRow("own cache folder") << cache + "/picked.png" << int(home::PhotoSource::OwnFile);
        // The text begins with the data folder, yet the file lies beside it. The path has to be
        // resolved before it is compared with the folder.
        QTest::newRow("climbs out of the folder") << own + "/../outside.png" << int(home::PhotoSource::None);
        QTest::newRow("elsewhere") << QDir::tempPath() + "/tovrel_elsewhere.png"
                                   << int(home::PhotoSource::None);
        QTest::newRow("relative") << "avatar.png" << int(home::PhotoSource::None);
    }
    void photoSource()
    {
        QFETCH(QString, photo);
        QFETCH(int, source);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QStringList made;
        // The pictures outside the folders are made as well. Their None then comes from the rule
        // and not from the file being absent.
        for (const QString &path :
             {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/avatar.png",
              QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/picked.png",
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/../outside.png",
              QDir::tempPath() + "/tovrel_elsewhere.png"}) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QVERIFY(picture.save(path));
            made << path;
        }
        QCOMPARE(int(home::photoSource(photo)), source);
        // What the avatar draws follows the same rule.
        AvatarView view(50);
        view.setPhoto(photo);
        // An own file is there as soon as it is set, in its full 8 × 8 and not scaled to the view.
        // A web picture can't have arrived yet, as no events run in between, and the data URI is
        // left to the next test.
        if (source == int(home::PhotoSource::OwnFile))
            QCOMPARE(view.image().size(), QSize(8, 8));
        else if (source != int(home::PhotoSource::DataUri))
            QVERIFY(view.image().isNull());
        for (const QString &path : made)
            QFile::remove(path);
    }

    void dataUriDecodes()
    {
        // Twice as wide as high, so swapped sides or a crop to a square would change the size
        // compared below.
        QImage picture(12, 6, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        AvatarView view(50);
        view.setPhoto(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
        QCOMPARE(view.image().size(), QSize(12, 6));
        // The view still holds the first picture here, so a failed decoding has to clear it;
        // keeping the old one would fail.
        view.setPhoto(QStringLiteral("data:image/png;base64,@@not base64@@"));
        QVERIFY(view.image().isNull());
    }

    void webPhotoIsFetched_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("http") << "http";
        QTest::newRow("capitals") << "HTTP";
    }
    void webPhotoIsFetched()
    {
        QFETCH(QString, scheme);
        // A server of its own and no app around it: the view has to fetch the picture by itself.
        FakeBackend server;
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        server.onText("GET", "/avatar.png", 200, png, "image/png");
        AvatarView view(50);
        // The server's address begins with http, which is replaced to get the spelling of the row;
        // host and port stay.
        view.setPhoto(server.baseUrl().replace(QStringLiteral("http"), scheme) +
                      QStringLiteral("/avatar.png"));
        QVERIFY(shell::waitUntil([&] { return !view.image().isNull(); }));
        QCOMPARE(view.image().size(), QSize(20, 10));
        // The token never travels to a picture's host.
        QVERIFY(!server.requests().first().hasHeader(QStringLiteral("Authorization")));
    }

    // One grapheme is taken from each name, as written: small letters stay small and an empty name
    // adds nothing, not even a space.
    void initialsTakeWholeGraphemes_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("initials");
        QTest::newRow("plain") << "Aziza"
                               << "Karimova"
                               << "AK";
        QTest::newRow("no change of case") << "aziza"
                                           << "karimova"
                                           << "ak";
        QTest::newRow("empty first name") << ""
                                          << "Karimova"
                                          << "K";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "";
        // One sign on the screen, made of a woman, a joiner and a school. Taking the first code
        // point would leave the woman alone.
        QTest::newRow("emoji with joiner")
            << QString::fromUtf8("👩‍🏫 Ali") << "Vali" << QString::fromUtf8("👩‍🏫V");
        // A flag is a pair of letter signs; half of it would show a single boxed letter.
        QTest::newRow("flag") << QString::fromUtf8("🇺🇿") << "Vali" << QString::fromUtf8("🇺🇿V");
        // The accent is a code point of its own after the E, and it must stay with its letter.
        QTest::newRow("combining mark")
            << QString::fromUtf8("E\u0301rkin") << "Vali" << QString::fromUtf8("E\u0301V");
    }
    void initialsTakeWholeGraphemes()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, initials);
        QCOMPARE(home::initials(first, last), initials);
    }

    // Unlike the initials, this letter is put into upper case, and an empty name gives U instead
    // of nothing.
    void fullscreenAvatarLetter_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("letter");
        QTest::newRow("upper case") << "aziza"
                                    << "A";
        QTest::newRow("empty name") << ""
                                    << "U";
        // The emoji takes two UTF-16 units, so cutting after the first would leave half a
        // character.
        QTest::newRow("emoji stays whole") << QString::fromUtf8("😀x") << QString::fromUtf8("😀");
    }
    void fullscreenAvatarLetter()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, letter);
        QCOMPARE(home::avatarLetter(firstName), letter);
    }

    void fullscreenAvatarOpensAndCloses()
    {
        shell::ShellApp app(QStringLiteral("token-1"));
        HomeScreen *home = homeOf(app.waitForMain());
        // The name is changed after the start. The Z below then proves two things: the layer reads
        // the current profile, not the one from sign-in, and the small z was put into upper case.
        app.root->storeSet().profil()->updateProfile(false, QStringLiteral("zarina"),
                                                     QStringLiteral("Karimova"));
        QTest::mouseClick(home->avatar(), Qt::LeftButton);
        auto *layer = app.root->window()->findChild<ModalLayer *>(QStringLiteral("AvatarFullscreen"));
        QVERIFY(layer);
        QCOMPARE(layer->findChild<AvatarView *>()->fallbackText(), QStringLiteral("Z"));
        QTest::mouseClick(layer->findChild<QAbstractButton *>(QStringLiteral("avatarClose")), Qt::LeftButton);
        // Read right after the click, so closing has to take effect at once.
        QVERIFY(layer->isClosed());
    }

    void shareSendsTheProfileLink()
    {
        // The text is put together from the server's address, a fixed path and the teacher's id.
        // It is checked first without an app, with an address the fake backend doesn't have.
        QCOMPARE(ShareProfileButton::shareText(QStringLiteral("https://api.tovrel.uz"), QStringLiteral("42")),
                 QStringLiteral("Mening Tovrel profilimga o'ting: https://api.tovrel.uz/go/teacher/42"));
        FakePlatform platform;
        shell::ShellApp app(QStringLiteral("token-1"));
        HomeScreen *home = homeOf(app.waitForMain());
        QTest::mouseClick(home->findChild<QAbstractButton *>(QStringLiteral("shareProfile")), Qt::LeftButton);
        // Two entries make one share, the text and the subject; two shares would leave four.
        QVERIFY(shell::waitUntil([&] { return platform.shared.size() == 2; }));
        QCOMPARE(platform.shared.at(0), QStringLiteral("Mening Tovrel profilimga o'ting: ") +
                                            app.fixture.backend.baseUrl() + "/go/teacher/t-1");
        QCOMPARE(platform.shared.at(1), QStringLiteral("Tovrel profilim"));
    }

    // The rows cover both ways to refresh and, with them, both languages of the notice.
    void refreshTellsAndLoadsNothing_data()
    {
        QTest::addColumn<bool>("key");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice");
        QTest::newRow("button") << false << "uz"
                                << "Sahifa yangilandi";
        QTest::newRow("F5") << true << "en"
                            << "Page refreshed";
    }
    void refreshTellsAndLoadsNothing()
    {
        QFETCH(bool, key);
        QFETCH(QString, language);
        QFETCH(QString, notice);
        shell::ShellApp app(QStringLiteral("token-1"));
        HomeScreen *home = homeOf(app.waitForMain());
        // Switched after the start, so the notice has to be translated when it is shown.
        LocaleController::instance().setLocale(language);
        QVERIFY(networkIdle(*app.fixture.api));
        // Counted once the start-up has ended; a late request of the start would otherwise look
        // like one made by the refresh.
        const int requests = app.fixture.backend.requestCount();
        QElapsedTimer clock;
        // Started before the refresh is asked for, so the measured time can't come out shorter
        // than the real pause.
        clock.start();
        if (key) {
            home->refreshButton()->setFocus();
            QTest::keyClick(home->refreshButton(), Qt::Key_F5);
        } else {
            home->refreshButton()->click();
        }
        // Told after the pause, never before it.
        QVERIFY(shell::waitUntil([&] { return homeScreenSnackText(app) == notice; }, 10000));
        QVERIFY(clock.elapsed() >= HomeScreen::kRefreshDelayMs);
        QCOMPARE(app.fixture.backend.requestCount(), requests);
    }

    // The two widths lie on either side of 720, the width at which the layout changes: 600 gives
    // one column and 1280 gives two.
    void announcementsList_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << QSize(600, 800) << 1;
        QTest::newRow("wide") << QSize(1280, 800) << 2;
    }
    void announcementsList()
    {
        QFETCH(QSize, size);
        QFETCH(int, columns);
        FakePlatform platform;
        shell::ShellApp app(
            QStringLiteral("token-1"), size, std::nullopt, std::nullopt, [](FakeBackend &backend) {
                // Five links that the app has to treat differently: a web page, a script, a chat
                // address, an empty link and a local file.
                backend.onJson(
                    "GET", "/teacher/announcements", 200,
                    Json::array({Json{{"id", "a1"},
                                      {"title", "Web"},
                                      {"body", "b"},
                                      {"link", "https://tovrel.uz/news"}},
                                 Json{{"id", "a2"},
                                      {"title", "Script"},
                                      {"body", "b"},
                                      {"link", "javascript:alert(1)"}},
                                 Json{{"id", "a3"}, {"title", "Bot"}, {"link", "tg://resolve?domain=tovrel"}},
                                 Json{{"id", "a4"}, {"title", "No link"}, {"body", "b"}, {"link", ""}},
                                 Json{{"id", "a5"}, {"title", "File"}, {"link", "file:///etc/passwd"}}}));
            });
        auto &backend = app.fixture.backend;
        (void)backend;
        HomeScreen *home = homeOf(app.waitForMain());
        // The state has to hold all five before the page is opened, so that the cards can be
        // counted on it.
        QVERIFY(shell::waitUntil([&] { return app.root->teacherState().announcements().size() == 5; }));
        QTest::mouseClick(
            home->findChild<QWidget *>(QStringLiteral("announcementsHeader"))->findChild<QAbstractButton *>(),
            Qt::LeftButton);
        QVERIFY(shell::waitUntil([&] { return topName(app) == QLatin1String("AllAnnouncementsScreen"); }));
        auto *screen = static_cast<AllAnnouncementsScreen *>(app.root->navigator()->top());
        QVERIFY(shell::waitUntil([&] { return screen->columns() == columns; }));
        const auto cards = screen->findChildren<AnnouncementCard *>();
        QCOMPARE(cards.size(), 5);
        // An empty link counts as none, so this card gets no button.
        QVERIFY(!cards[3]->linkButton());
        // The script and the file get a button like the others. Their links are stopped when the
        // button is pressed, not when the card is drawn.
        for (int i : {0, 1, 2, 4}) {
            QVERIFY(cards[i]->linkButton());
            QCOMPARE(static_cast<QPushButton *>(cards[i]->linkButton())->text(), QStringLiteral("Batafsil"));
            static_cast<QPushButton *>(cards[i]->linkButton())->click();
        }
        // Gives the launches of all four clicks a chance to arrive, so a link that slipped through
        // would be in the list before it is compared.
        drainEvents();
        // Only the kit's schemes reach the launcher.
        QTRY_COMPARE_WITH_TIMEOUT(
            platform.opened, (QStringList{"https://tovrel.uz/news", "tg://resolve?domain=tovrel"}), 10000);
        // Crossing 720 switches the layout at once.
        app.window->resize(columns == 1 ? QSize(1280, 800) : QSize(600, 800));
        // The expected number is the other of the two, since the window was just resized to the
        // other row's size.
        QVERIFY(shell::waitUntil([&] { return screen->columns() == (columns == 1 ? 2 : 1); }));
    }

    void noAnnouncements()
    {
        shell::ShellApp app(QStringLiteral("token-1"));
        app.waitForMain();
        // Pushed directly and not through the header's link, as only the page's empty state
        // matters here.
        app.root->navigator()->push(new AllAnnouncementsScreen);
        auto *screen = static_cast<AllAnnouncementsScreen *>(app.root->navigator()->top());
        // The label has to exist from the moment the page is pushed, because the wait uses it
        // without a check; what is awaited is that it becomes visible.
        QVERIFY(shell::waitUntil(
            [&] { return screen->findChild<QLabel *>(QStringLiteral("announcementsEmpty"))->isVisible(); }));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("announcementsEmpty"))->text(),
                 QStringLiteral("E'lon yo'q"));
        QVERIFY(screen->findChildren<AnnouncementCard *>().isEmpty());
    }
};

// The include below is needed because the class with Q_OBJECT is defined in a source file; without
// it the generated part of the class would be missing at link time.
TOVREL_REGISTER_TEST(HomeScreenTest);
#include "home_screen_test.moc"
