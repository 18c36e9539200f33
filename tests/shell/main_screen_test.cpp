/*
 * Drives the main screen through clicks, key presses, resizes, hover events and push messages, and
 * checks the current tab, the two navigation bars, the backend requests and the sign-out path.
 * Apart from the label test, the tests build their own ShellApp with a token against a fake
 * backend, wait for the main screen, and then act on it. Widgets are found by object name, type or
 * accessible name, so those names are part of what is tested. The locale and the pending push tap
 * live in singletons that outlast a single app, which is why the locale is reset after every test
 * and the order of setup matters.
 */
#include "support/test_main.h"

#include "shell_support.h"

#include "services/push_service.h"

#include "screens/assistant/assistant_screen.h"

#include "screens/auth/login_screen.h"
#include "screens/bildirishnomalar/bildirishnomalar_screen.h"
#include "screens/daromad/daromad_screen.h"
#include "screens/profil/profil_screen.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include <QPlainTextEdit>

#include <QAbstractButton>
#include <QEnterEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

namespace {

// Both bars name their buttons the same way, so the search has to start from one bar. Searching
// from the main screen could return the button of the hidden bar. The result is null when that bar
// has no such entry.
QAbstractButton *navButton(QWidget *within, const QString &key)
{
    return within->findChild<QAbstractButton *>(QStringLiteral("nav_") + key);
}

QWidget *sidebar(MainScreen *main)
{
    return main->findChild<QWidget *>(QStringLiteral("Sidebar"));
}

QWidget *bottomBar(MainScreen *main)
{
    return main->findChild<QWidget *>(QStringLiteral("BottomBar"));
}

// Sends the enter or leave event straight to the widget, so the result does not depend on where
// the real pointer is. sendEvent delivers before it returns, which lets the events live on the
// stack and lets callers check the effect on the next line.
void hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row with a fresh app.
class MainScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test and every data row, including failed ones. The locale is
    // shared by the whole process and some tests leave it on "en"; without the reset, later checks
    // of Uzbek texts and accessible names would fail.
    void cleanup() { LocaleController::instance().setLocale(QStringLiteral("uz")); }

    void navLabel_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("en");
        QTest::newRow("home") << "home"
                              << "Bosh sahifa"
                              << "Home";
        QTest::newRow("journal") << "journal"
                                 << "Jurnal"
                                 << "Journal";
        QTest::newRow("income") << "income"
                                << "Daromad"
                                << "Income";
        QTest::newRow("notifications") << "notifications"
                                       << "Bildirishnomalar"
                                       << "Notifications";
        // The label is the same in both languages, so this row only shows that the key is known,
        // not that the language switch works.
        QTest::newRow("assistant") << "assistant"
                                   << "Assistent"
                                   << "Assistent";
        QTest::newRow("profile") << "profile"
                                 << "Profil"
                                 << "Profile";
    }
    void navLabel()
    {
        QFETCH(QString, key);
        QFETCH(QString, uz);
        QFETCH(QString, en);
        // One widget serves both languages: the label has to follow the locale at the time of the
        // call, not the one in force when the widget was made.
        QWidget place;
        LocaleController::instance().setLocale(QStringLiteral("uz"));
        QCOMPARE(MainScreen::navLabel(&place, key), uz);
        LocaleController::instance().setLocale(QStringLiteral("en"));
        QCOMPARE(MainScreen::navLabel(&place, key), en);
    }

    void threshold_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The limit belongs to the wide side: 720 is already wide and 719 is the first narrow
        // width. The other two rows lie well away from the edge.
        QTest::newRow("720 has the sidebar") << 720 << true;
        QTest::newRow("719 has the bottom bar") << 719 << false;
        QTest::newRow("1280") << 1280 << true;
        QTest::newRow("600") << 600 << false;
    }
    void threshold()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        shell::ShellApp app(QStringLiteral("token-1"), QSize(width, 800));
        MainScreen *main = app.waitForMain();
        QVERIFY(main);
        QCOMPARE(main->isWide(), wide);
        // Exactly one bar may be visible at any width. Both are still found when hidden, because
        // findChild ignores visibility.
        QCOMPARE(sidebar(main)->isVisible(), wide);
        QCOMPARE(bottomBar(main)->isVisible(), !wide);
        auto *tabs = main->findChild<QStackedWidget *>(QStringLiteral("mainTabs"));
        if (wide) {
            QCOMPARE(sidebar(main)->width(), 88);
            // The sidebar covers x = 0 to 87, and the page starts at 89, which leaves one pixel
            // column between them.
            QCOMPARE(tabs->geometry().left(), 89);
        } else {
            // The page runs on under the floating bar.
            QCOMPARE(tabs->geometry(), main->rect());
            // The bar keeps 14 px free on the left and right and 12 px below. At width 719 it is
            // 719 - 28 = 691 px wide, from x = 14 to the 14 px margin on the right.
            QCOMPARE(bottomBar(main)->geometry(), QRect(14, main->height() - 12 - 66, width - 28, 66));
        }
    }

    // Tabs are made once: switching keeps the same widgets, and crossing the threshold keeps the
    // current tab and the assistant's conversation.
    void tabsStayAlive()
    {
        shell::ShellApp app(QStringLiteral("token-1"), QSize(1280, 800));
        MainScreen *main = app.waitForMain();
        QVERIFY(main);
        QCOMPARE(main->currentIndex(), 0);
        QTest::mouseClick(navButton(sidebar(main), QStringLiteral("assistant")), Qt::LeftButton);
        QCOMPARE(main->currentIndex(), int(MainScreen::Assistant));
        auto *assistant = qobject_cast<AssistantScreen *>(main->tab(MainScreen::Assistant));
        QVERIFY(assistant && assistant->isVisible());
        // Return sends the first text as a message, while the second stays unsent in the input.
        // Together they show later that both the conversation and a half-written draft survive.
        QTest::keyClicks(assistant->input(), QStringLiteral("Salom"));
        QTest::keyClick(assistant->input(), Qt::Key_Return);
        QTest::keyClicks(assistant->input(), QStringLiteral("yarim"));
        QCOMPARE(assistant->messageTexts().value(0), QStringLiteral("Salom"));

        // The pointers taken here are compared again after the resizes. Equal pointers prove that
        // the tabs were kept, which equal contents alone would not.
        QWidget *home = main->tab(MainScreen::Home);
        QTest::mouseClick(navButton(sidebar(main), QStringLiteral("home")), Qt::LeftButton);
        QVERIFY(!assistant->isVisible());
        // 1280 to 600 crosses the 720 limit downwards while Home is current, and the later resize
        // to 1000 crosses it upwards while the assistant is current, so both directions are tested
        // with different tabs.
        app.window->resize(600, 900);
        QVERIFY(!main->isWide());
        QCOMPARE(main->currentIndex(), int(MainScreen::Home));
        QTest::mouseClick(navButton(bottomBar(main), QStringLiteral("assistant")), Qt::LeftButton);
        app.window->resize(1000, 900);
        QVERIFY(main->isWide());
        QCOMPARE(main->currentIndex(), int(MainScreen::Assistant));
        QCOMPARE(main->tab(MainScreen::Assistant), assistant);
        QCOMPARE(main->tab(MainScreen::Home), home);
        QCOMPARE(assistant->messageTexts().value(0), QStringLiteral("Salom"));
        QCOMPARE(assistant->input()->toPlainText(), QStringLiteral("yarim"));
        // Selecting the current tab changes nothing.
        QTest::mouseClick(navButton(sidebar(main), QStringLiteral("assistant")), Qt::LeftButton);
        QCOMPARE(main->currentIndex(), int(MainScreen::Assistant));
    }

    // A screen reader hears which tab is current, in both bars, and what a spinner means.
    void tabsAndSpinnersSpeak()
    {
        shell::ShellApp app(QStringLiteral("token-1"), QSize(1280, 800));
        MainScreen *main = app.waitForMain();
        QVERIFY(main);
        const QStringList keys{QStringLiteral("home"), QStringLiteral("journal"),
                               QStringLiteral("assistant")};
        // Collects the keys whose buttons are both checkable and checked. A list rather than a
        // single key makes two checked entries, or none, show up as a failure. A key without a
        // button in the bar is skipped instead of dereferenced.
        const auto checkedIn = [&keys](QWidget *bar) {
            QStringList checked;
            for (const QString &key : keys) {
                QAbstractButton *button = navButton(bar, key);
                if (button && button->isCheckable() && button->isChecked())
                    checked << key;
            }
            return checked;
        };
        QCOMPARE(checkedIn(sidebar(main)), QStringList{QStringLiteral("home")});
        QTest::mouseClick(navButton(sidebar(main), QStringLiteral("journal")), Qt::LeftButton);
        QCOMPARE(checkedIn(sidebar(main)), QStringList{QStringLiteral("journal")});
        // The bottom bar is hidden at this width but has to follow the selection anyway, so that
        // it is right as soon as the window becomes narrow.
        QCOMPARE(checkedIn(bottomBar(main)), QStringList{QStringLiteral("journal")});
        // A second click on the current tab keeps it checked.
        QTest::mouseClick(navButton(sidebar(main), QStringLiteral("journal")), Qt::LeftButton);
        QCOMPARE(checkedIn(sidebar(main)), QStringList{QStringLiteral("journal")});

        // The ring is a child of the main screen but lives on the stack. It is declared after the
        // app, so it is destroyed first and removes itself from its parent, which then does not
        // delete it again.
        ProgressRing ring(24, Qt::black, main);
        QCOMPARE(ring.accessibleName(), QStringLiteral("Yuklanmoqda..."));
        LocaleController::instance().setLocale(QStringLiteral("en"));
        // The retry allows the new name to arrive through the event loop after setLocale has
        // returned.
        QTRY_COMPARE(ring.accessibleName(), QStringLiteral("Loading..."));
    }

    void pushRouting_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<int>("tab");
        // Only the exact string "sotuvlar" leads to the income tab. A missing, empty, numeric or
        // differently capitalised route falls back to the notifications tab.
        QTest::newRow("sales") << QVariantMap{{"route", "sotuvlar"}} << int(MainScreen::Income);
        QTest::newRow("other route") << QVariantMap{{"route", "vazifalar"}} << int(MainScreen::Notifications);
        QTest::newRow("no route") << QVariantMap{{"title", "x"}} << int(MainScreen::Notifications);
        QTest::newRow("empty route") << QVariantMap{{"route", ""}} << int(MainScreen::Notifications);
        QTest::newRow("number route") << QVariantMap{{"route", 5}} << int(MainScreen::Notifications);
        QTest::newRow("case differs") << QVariantMap{{"route", "Sotuvlar"}} << int(MainScreen::Notifications);
    }
    void pushRouting()
    {
        QFETCH(QVariantMap, data);
        QFETCH(int, tab);
        shell::ShellApp app(QStringLiteral("token-1"));
        MainScreen *main = app.waitForMain();
        QVERIFY(main);
        // Starting from Profile, which no row expects, means that a message that is ignored cannot
        // pass by accident.
        main->selectTab(MainScreen::Profile);
        main->openPushMessage(data);
        QCOMPARE(main->currentIndex(), tab);
        QVERIFY(main->tab(tab)->isVisible());
    }

    void tappedPushMessagesPickTheTab()
    {
        // Tapped before the main screen existed: taken after its first frame.
        PushService::instance().pushTapData.setValue(QVariantMap{{"route", "sotuvlar"}});
        shell::ShellApp app(QStringLiteral("token-1"));
        MainScreen *main = app.waitForMain();
        QVERIFY(main);
        QTRY_COMPARE(main->currentIndex(), int(MainScreen::Income));
        // Taking the message also clears it, so the same tap is not routed twice.
        QVERIFY(!PushService::instance().pushTapData.value());

        PushService::instance().pushTapData.setValue(QVariantMap{{"route", "vazifalar"}});
        // With the main screen already there, the change is handled inside setValue; hence a plain
        // compare without a retry.
        QCOMPARE(main->currentIndex(), int(MainScreen::Notifications));
        QVERIFY(!PushService::instance().pushTapData.value());
    }

    // Hovering another entry highlights it with a 7 % tint and a 1.06 icon; hovering the
    // selected one changes nothing but its tooltip.
    void sidebarHover()
    {
        shell::ShellApp app(QStringLiteral("token-1"));
        MainScreen *main = app.waitForMain();
        QVERIFY(main);
        QAbstractButton *home = navButton(sidebar(main), QStringLiteral("home"));
        QAbstractButton *journal = navButton(sidebar(main), QStringLiteral("journal"));
        QCOMPARE(journal->toolTip(), QStringLiteral("Jurnal"));
        QCOMPARE(journal->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(journal->property("highlighted").toBool(), false);

        // The values are read right after the event, so the highlight has to apply at once and not
        // through an animation that needs the event loop.
        hover(journal, true);
        QCOMPARE(journal->property("highlighted").toBool(), true);
        QCOMPARE(journal->property("tint").toDouble(), 0.07);
        QCOMPARE(journal->property("iconScale").toDouble(), 1.06);
        hover(journal, false);
        QCOMPARE(journal->property("highlighted").toBool(), false);
        QCOMPARE(journal->property("tint").toDouble(), 0.0);
        QCOMPARE(journal->property("iconScale").toDouble(), 1.0);

        hover(home, true);
        // Home is the current tab after the start. It keeps its selected tint of 0.14, twice the
        // hover tint, and its icon does not grow.
        QCOMPARE(home->property("tint").toDouble(), 0.14);
        QCOMPARE(home->property("iconScale").toDouble(), 1.0);
        QCOMPARE(home->toolTip(), QStringLiteral("Bosh sahifa"));
    }

    void incomeTabAsksForTheSales()
    {
        shell::ShellApp app(QStringLiteral("token-1"));
        // The answer is registered before waiting for the main screen, so that it is in place when
        // the sales are requested.
        app.fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/sales"), 200,
                                   nlohmann::ordered_json::array({{{"id", "s1"}}, {{"id", "s2"}}}));
        MainScreen *main = app.waitForMain();
        QVERIFY(main);
        auto *income = qobject_cast<DaromadScreen *>(main->tab(MainScreen::Income));
        // The income tab is not selected yet at this point: the sales load without the tab being
        // shown.
        QTRY_VERIFY(income->salesLoaded());
        QCOMPARE(income->sales().size(), std::size_t(2));
        int salesRequests = 0;
        for (const auto &request : app.fixture.backend.requests())
            salesRequests += request.route == QLatin1String("/sales");
        QCOMPARE(salesRequests, 1);
        // Not asked again when the tab is shown.
        main->selectTab(MainScreen::Income);
        // Waiting for the network to settle gives an unwanted second request time to be recorded
        // before the count.
        QVERIFY(networkIdle(*app.fixture.api));
        int after = 0;
        for (const auto &request : app.fixture.backend.requests())
            after += request.route == QLatin1String("/sales");
        QCOMPARE(after, 1);
    }

    void notificationsHaveSixCategories()
    {
        shell::ShellApp app(QStringLiteral("token-1"));
        MainScreen *main = app.waitForMain();
        auto *notifications = qobject_cast<BildirishnomalarScreen *>(main->tab(MainScreen::Notifications));
        QTabBar *tabs = notifications->tabBar();
        QStringList labels;
        for (int i = 0; i < tabs->count(); ++i)
            labels << tabs->tabText(i);
        // The extra parentheses keep the commas of the braced list from being read as macro
        // arguments. The order counts too, since tabs are selected by index.
        QCOMPARE(labels,
                 (QStringList{"Barchasi", "Sotuvlar", "O'quvchilar", "Vazifalar", "Reytinglar", "Tizim"}));
        QCOMPARE(BildirishnomalarScreen::categoryKeys().first(), QStringLiteral("all"));
    }

    void logoutAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancel keeps the teacher") << false;
        QTest::newRow("confirm signs out") << true;
    }
    void logoutAsksFirst()
    {
        QFETCH(bool, confirm);
        shell::ShellApp app(QStringLiteral("token-1"));
        MainScreen *main = app.waitForMain();
        QVERIFY(main);
        main->selectTab(MainScreen::Profile);
        auto *profile = app.find<ProfilScreen>();
        QTest::mouseClick(profile->logoutButton(), Qt::LeftButton);
        auto *dialog = app.root->findChild<ModalLayer *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogText"))->text(),
                 QStringLiteral("Hisobdan chiqishni xohlaysizmi?"));
        QPushButton *cancel = nullptr;
        QPushButton *leave = nullptr;
        // The buttons are told apart by their accessible names, which are in Uzbek and therefore
        // rely on the locale reset in cleanup.
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->accessibleName() == QLatin1String("Bekor qilish"))
                cancel = button;
            if (button->accessibleName() == QLatin1String("Chiqish"))
                leave = button;
        }
        QVERIFY(cancel && leave);
        QTest::mouseClick(confirm ? leave : cancel, Qt::LeftButton);
        if (!confirm) {
            // Lets anything that the cancel click might have started finish first; otherwise a
            // late sign-out would go unnoticed.
            QVERIFY(networkIdle(*app.fixture.api));
            QVERIFY(app.root->authState().teacher());
            // The same pointer shows that the main screen was kept, not rebuilt.
            QCOMPARE(app.find<MainScreen>(), main);
            return;
        }
        QTRY_VERIFY(!app.root->authState().teacher());
        // The retry evaluates this repeatedly while the screens change, so the null check has to
        // come before isVisible each time.
        QTRY_VERIFY(app.find<LoginScreen>() && app.find<LoginScreen>()->isVisible());
        QVERIFY(!app.fixture.api->token());
        // A depth of 1 means that the login screen is the only one on the stack, with no signed-in
        // screen beneath it to go back to.
        QCOMPARE(app.root->navigator()->depth(), 1);
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so the generated .moc has to be included
// here, after the class.
TOVREL_REGISTER_TEST(MainScreenTest);
#include "main_screen_test.moc"
