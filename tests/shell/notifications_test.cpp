/*
 * Checks the notifications tab against a fake backend: how rows are sorted into tabs, counted,
 * labelled and dated, and how reading, deleting and reloading show up both on screen and as
 * requests. Most tests build a Fixture, which starts the app with given rows, opens the tab, waits
 * for the start's loads and clears the request log. A test then acts on the screen and compares
 * the visible cards with the paths the backend received. Counts and paths in the tests therefore
 * cover only what happened after the Fixture was ready.
 */
#include "support/test_main.h"

#include "home_support.h"

#include "screens/bildirishnomalar/bildirishnomalar_screen.h"
#include "screens/home/home_screen.h"
#include "state/notification_state.h"
#include "widgets/empty_state.h"
#include "widgets/modal_layer.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using shell::Json;

namespace {

// Selecting comes first because the screen is made when its tab is first shown. Later calls return
// the same screen, so this also serves to go back to the tab.
BildirishnomalarScreen *notificationsOf(MainScreen *main)
{
    main->selectTab(MainScreen::Notifications);
    return qobject_cast<BildirishnomalarScreen *>(main->tab(MainScreen::Notifications));
}

// Keeps the order of the cards, so comparing the result checks the sorting as well as the content.
QStringList idsOf(const QList<NotificationCard *> &cards)
{
    QStringList ids;
    for (NotificationCard *card : cards)
        ids << card->notification().id;
    return ids;
}

QString labelIn(QWidget *within, const char *name)
{
    auto *label = within->findChild<QLabel *>(QString::fromLatin1(name));
    // A missing label gives an empty string, so a compare fails with a readable difference instead
    // of crashing. It also means that an empty expected text cannot tell a missing label from an
    // empty one.
    return label ? label->text() : QString();
}

// One of each category, read and unread mixed, and two without a tab of their own.
Json mixedRows()
{
    // The last argument is the read flag, so s1, o1, r1, t1 and k1 are the five unread ones. Rows
    // k1 and x1 appear only under the first tab. Many expected numbers below depend on this table,
    // so a change here has to be carried through to them.
    return Json::array({
        shell::notification("s1", "sotuvlar", false),
        shell::notification("s2", "sotuvlar", true),
        shell::notification("o1", "oquvchilar", false),
        shell::notification("v1", "vazifalar", true),
        shell::notification("r1", "reytinglar", false),
        shell::notification("t1", "tizim", false),
        shell::notification("k1", "kontentlar", false),
        shell::notification("x1", "boshqa", true),
    });
}

struct Fixture {
    // The rows are registered through the setup callback so that the first load already gets them.
    // The callback holds them by reference, and they may be a temporary, so it is only good while
    // this constructor runs.
    explicit Fixture(const Json &rows)
        : app(QStringLiteral("token-1"), QSize(1280, 800), std::nullopt, std::nullopt,
              [&rows](FakeBackend &backend) { backend.onJson("GET", "/notifications", 200, rows); })
    {
        // The prefix rule below also matches read-all. Both give the same empty success, so it
        // does not matter here which of them answers.
        app.fixture.backend.on("PATCH", "/notifications/read-all", [](const FakeBackend::Request &) {
            return FakeBackend::json(200, Json::object());
        });
        app.fixture.backend.onPrefix("PATCH", "/notifications/", [](const FakeBackend::Request &) {
            return FakeBackend::json(200, Json::object());
        });
        app.fixture.backend.onPrefix("DELETE", "/notifications/", [](const FakeBackend::Request &) {
            return FakeBackend::json(200, Json::object());
        });
        main = app.waitForMain();
        screen = notificationsOf(main);
        // An empty list meets this condition at once, even before the answer has arrived, so the
        // wait for an idle network below is needed as well.
        shell::waitUntil(
            [&] { return app.root->notificationState().items().size() == qsizetype(rows.size()); });
        // The start's loads settle first, so no late reload undoes what a test does.
        networkIdle(*app.fixture.api);
        // Drops the requests of the start, so that sent() and waitForRequests() count only what
        // the test itself causes.
        app.fixture.backend.clearRequests();
    }
    // Lists the paths in the order in which the backend recorded them, so a compare also catches
    // duplicates and extra requests.
    QStringList sent(const char *method)
    {
        QStringList paths;
        for (const auto &request : app.fixture.backend.requests())
            if (request.method == QLatin1String(method))
                paths << request.path;
        return paths;
    }
    shell::ShellApp app;
    // Both pointers refer to widgets inside the app and are not owned here. They are filled in the
    // constructor body, after the app exists.
    MainScreen *main = nullptr;
    BildirishnomalarScreen *screen = nullptr;
};

} // namespace

// These tests compare Uzbek texts and do not set a locale themselves, so they rely on that
// language being active.
class NotificationsTest : public QObject {
    Q_OBJECT
private slots:
    // The list comes in while the tab is hidden: the tab is not made for it, so its thousands of
    // cards are not rebuilt behind the home screen; it is made, once, when it is shown.
    void aHiddenTabIsMadeWhenFirstShown()
    {
        // The app is built by hand here because Fixture opens the notifications tab in its
        // constructor, which would already make the screen.
        const Json rows = mixedRows();
        shell::ShellApp app(
            QStringLiteral("token-1"), QSize(1280, 800), std::nullopt, std::nullopt,
            [&rows](FakeBackend &backend) { backend.onJson("GET", "/notifications", 200, rows); });
        MainScreen *main = app.waitForMain();
        // Waiting for the state, not the screen, proves that the rows have arrived before the
        // check that no screen exists for them.
        QVERIFY(shell::waitUntil(
            [&] { return app.root->notificationState().items().size() == qsizetype(rows.size()); }));
        QVERIFY(!app.find<BildirishnomalarScreen>());
        QVERIFY(app.find<HomeScreen>());

        BildirishnomalarScreen *screen = notificationsOf(main);
        QVERIFY(screen);
        QTRY_VERIFY(screen->isVisible());
        QCOMPARE(idsOf(screen->cards()).size(), rows.size());
        main->selectTab(MainScreen::Home);
        // Leaving and coming back has to give the same pointer, and the count below rules out a
        // second screen left elsewhere in the tree.
        QCOMPARE(notificationsOf(main), screen);
        QCOMPARE(app.root->findChildren<BildirishnomalarScreen *>().size(), 1);
    }

    void ageText_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("just now") << qint64(0) << "0 daqiqa oldin";
        // Ages are rounded down: 59 * 60 + 59 = 3599 seconds is still 59 minutes, and one second
        // more gives "1 soat oldin".
        QTest::newRow("59 min 59 s") << qint64(59 * 60 + 59) << "59 daqiqa oldin";
        QTest::newRow("60 min") << qint64(60 * 60) << "1 soat oldin";
        // 23 h 59 min is still 23 hours. From 24 hours on, the text changes from an age to the
        // date and time of creation, here 10:00 on the day before.
        QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << "23 soat oldin";
        QTest::newRow("24 h") << qint64(24 * 3600) << "04.03.2025 | 10:00";
        // A negative age puts the creation two minutes after now. The text stops at 0 minutes
        // instead of showing -2.
        QTest::newRow("clock behind the server") << qint64(-120) << "0 daqiqa oldin";
    }
    void ageText()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        // The current time is passed in as a fixed value, so the expected date does not depend on
        // the day the test runs.
        const DateTime now = DateTime::local(2025, 3, 5, 10, 0);
        const DateTime created = now.plus(std::chrono::seconds(-secondsAgo));
        QCOMPARE(BildirishnomalarScreen::ageText(created, now), text);
    }

    void ageTextOfAUtcTimeIsUtc()
    {
        const DateTime created = *DateTime::parse(u"2025-03-01T22:15:00Z");
        // 48 hours is past the 24 hour limit, so the date form is used. The time keeps its own
        // zone: on a machine at UTC+5, a conversion to local time would give 02.03.2025 | 03:15
        // instead.
        QCOMPARE(BildirishnomalarScreen::ageText(created, created.plus(std::chrono::hours(48))),
                 QStringLiteral("01.03.2025 | 22:15"));
    }

    void categories_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("unread");
        // The first tab holds all eight rows. Its unread count is 5, while the other tabs add up
        // to 1 + 1 + 0 + 1 + 1 = 4; the difference is k1, which has no tab of its own.
        QTest::newRow("Barchasi") << 0 << QStringList{"s1", "s2", "o1", "v1", "r1", "t1", "k1", "x1"} << 5;
        QTest::newRow("Sotuvlar") << 1 << QStringList{"s1", "s2"} << 1;
        QTest::newRow("O'quvchilar") << 2 << QStringList{"o1"} << 1;
        QTest::newRow("Vazifalar") << 3 << QStringList{"v1"} << 0;
        QTest::newRow("Reytinglar") << 4 << QStringList{"r1"} << 1;
        QTest::newRow("Tizim") << 5 << QStringList{"t1"} << 1;
    }
    void categories()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, ids);
        QFETCH(int, unread);
        Fixture f(mixedRows());
        f.screen->tabBar()->setCurrentIndex(tab);
        QCOMPARE(idsOf(f.screen->cards()), ids);
        QCOMPARE(f.screen->unreadCountOf(tab), unread);
        // The tab's badge shows the unread count; "Barchasini o'qi" only with something unread.
        auto *badge = qobject_cast<QLabel *>(f.screen->tabBar()->tabButton(tab, QTabBar::RightSide));
        // A tab with nothing unread has no badge widget at all, so a null pointer stands for the
        // empty text. The Vazifalar row covers this case, as its only notification is read.
        QCOMPARE(badge ? badge->text() : QString(), unread > 0 ? QString::number(unread) : QString());
        QCOMPARE(f.screen->findChild<QAbstractButton *>(QStringLiteral("markAllRead"))->isVisible(),
                 unread > 0);
        auto *chip = f.screen->findChild<QAbstractButton *>(QStringLiteral("filterUnread"));
        QCOMPARE(chip->text(), unread > 0 ? QStringLiteral("O'qilmaganlar (%1)").arg(unread)
                                          : QStringLiteral("O'qilmaganlar"));
    }

    void categoryLabels_data()
    {
        QTest::addColumn<QString>("cat");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::newRow("sales") << "sotuvlar"
                               << "Sotuvlar" << QColor(0x10, 0xB9, 0x81);
        QTest::newRow("pupils") << "oquvchilar"
                                << "O'quvchilar" << QColor(0x6C, 0x63, 0xFF);
        QTest::newRow("tasks") << "vazifalar"
                               << "Vazifalar" << QColor(0xF5, 0x9E, 0x0B);
        // This category has a label and a colour although it has no tab; its cards show up under
        // the first tab.
        QTest::newRow("contents") << "kontentlar"
                                  << "Kontentlar" << QColor(0x8B, 0x5C, 0xF6);
        QTest::newRow("ratings") << "reytinglar"
                                 << "Reytinglar" << QColor(0xF5, 0x9E, 0x0B);
        QTest::newRow("system") << "tizim"
                                << "Tizim" << QColor(0x06, 0xB6, 0xD4);
        // An unknown category gets an empty label and a fallback colour. The fallback equals the
        // colour of "oquvchilar", so the colour alone does not tell whether a category is known.
        QTest::newRow("other") << "boshqa"
                               << "" << QColor(0x6C, 0x63, 0xFF);
        QTest::newRow("the all key is no category") << "all"
                                                    << "" << QColor(0x6C, 0x63, 0xFF);
    }
    void categoryLabels()
    {
        QFETCH(QString, cat);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        QCOMPARE(BildirishnomalarScreen::categoryLabel(cat), label);
        QCOMPARE(BildirishnomalarScreen::categoryColor(cat), color);
    }

    void unreadFlagIsPerTab()
    {
        Fixture f(mixedRows());
        QTabBar *tabs = f.screen->tabBar();
        tabs->setCurrentIndex(1);
        // Sets the flag for tab 1 only. Of s1 and s2 just the unread s1 remains, while tab 0 still
        // lists all eight.
        f.screen->findChild<QAbstractButton *>(QStringLiteral("filterUnread"))->click();
        QCOMPARE(idsOf(f.screen->cards()), QStringList{"s1"});
        tabs->setCurrentIndex(0);
        QCOMPARE(f.screen->cards().size(), 8);
        QVERIFY(!f.screen->unreadOnly(0));
        tabs->setCurrentIndex(1);
        QVERIFY(f.screen->unreadOnly(1));
        QCOMPARE(idsOf(f.screen->cards()), QStringList{"s1"});
        // The flag survives switching main tabs.
        f.main->selectTab(MainScreen::Home);
        f.main->selectTab(MainScreen::Notifications);
        QCOMPARE(tabs->currentIndex(), 1);
        QVERIFY(f.screen->unreadOnly(1));
        // Everything read under the flag: the empty state says so and the chip has no count.
        f.screen->cards().first()->setFocus();
        QTest::keyClick(f.screen->cards().first(), Qt::Key_Return);
        // No retry is used: the card has to go at the key press, without waiting for the backend's
        // answer.
        QVERIFY(f.screen->cards().isEmpty());
        QCOMPARE(labelIn(f.screen, "notificationsEmpty"), QStringLiteral("Bildirishnoma yo'q"));
        QVERIFY(f.screen->findChildren<QLabel *>().size() > 0);
        // The hint is searched by text among all labels, and only visible ones count, because a
        // hidden label may carry the same text.
        bool saysUnread = false;
        for (QLabel *label : f.screen->findChildren<QLabel *>())
            saysUnread |=
                label->isVisible() && label->text() == QLatin1String("O'qilmagan bildirishnomalar yo'q");
        QVERIFY(saysUnread);
        QCOMPARE(f.screen->findChild<QAbstractButton *>(QStringLiteral("filterUnread"))->text(),
                 QStringLiteral("O'qilmaganlar"));
        // The flag off lists the read ones again.
        f.screen->findChild<QAbstractButton *>(QStringLiteral("filterAll"))->click();
        // s1 is read by now but still belongs to the category, so it returns next to s2 in the
        // original order.
        QCOMPARE(idsOf(f.screen->cards()), (QStringList{"s1", "s2"}));
    }

    void emptyStore()
    {
        Fixture f(Json::array());
        for (int tab = 0; tab < 6; ++tab) {
            f.screen->tabBar()->setCurrentIndex(tab);
            QVERIFY(f.screen->cards().isEmpty());
            QCOMPARE(labelIn(f.screen, "notificationsEmpty"), QStringLiteral("Bildirishnoma yo'q"));
            // No badge may exist here, not even one showing 0.
            QVERIFY(!f.screen->tabBar()->tabButton(tab, QTabBar::RightSide));
            QVERIFY(!f.screen->findChild<QAbstractButton *>(QStringLiteral("markAllRead"))->isVisible());
        }
        // The loop leaves the last tab selected, so the hint is checked there. It differs from the
        // hint shown when only the unread filter empties the list.
        bool saysNothing = false;
        for (QLabel *label : f.screen->findChildren<QLabel *>())
            saysNothing |=
                label->isVisible() && label->text() == QLatin1String("Hozircha bu bo'limda hech narsa yo'q");
        QVERIFY(saysNothing);
    }

    void tapMarksRead()
    {
        Fixture f(mixedRows());
        f.screen->tabBar()->setCurrentIndex(1);
        // The list shows s1 before s2, so index 0 is the unread card and index 1 the read one.
        NotificationCard *unread = f.screen->cards().at(0);
        QTest::mouseClick(unread, Qt::LeftButton);
        QVERIFY(f.app.fixture.backend.waitForRequests(1));
        QCOMPARE(f.sent("PATCH"), QStringList{"/notifications/s1/read"});
        QCOMPARE(f.screen->unreadCountOf(1), 0);
        // The card is fetched again rather than through the earlier pointer, since the list may
        // have made new cards after the change.
        QVERIFY(f.screen->cards().at(0)->notification().isRead);
        // A read card sends nothing.
        QTest::mouseClick(f.screen->cards().at(1), Qt::LeftButton);
        // Nothing is expected to arrive, so there is no request to wait for. Letting the network
        // settle gives a wrong one time to appear before the count is compared with the 1 from the
        // first tap.
        QVERIFY(networkIdle(*f.app.fixture.api));
        QCOMPARE(f.sent("PATCH").size(), 1);
    }

    void markAllFollowsTheTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("patches");
        QTest::addColumn<int>("unreadLeft");
        // The first tab covers everything, so one read-all request is enough. The other tabs send
        // one request for each unread notification of their own; read-all would also mark those of
        // other tabs.
        QTest::newRow("Barchasi sends read-all") << 0 << QStringList{"/notifications/read-all"} << 0;
        // Only s1 is unread in this tab, so of the five unread ones 5 - 1 = 4 are left.
        QTest::newRow("Sotuvlar one by one") << 1 << QStringList{"/notifications/s1/read"} << 4;
        QTest::newRow("Tizim one by one") << 5 << QStringList{"/notifications/t1/read"} << 4;
    }
    void markAllFollowsTheTab()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, patches);
        QFETCH(int, unreadLeft);
        Fixture f(mixedRows());
        f.screen->tabBar()->setCurrentIndex(tab);
        auto *markAll = f.screen->findChild<QAbstractButton *>(QStringLiteral("markAllRead"));
        QTest::mouseClick(markAll, Qt::LeftButton);
        QVERIFY(f.app.fixture.backend.waitForRequests(patches.size()));
        // waitForRequests returns once the expected number has come in; settling afterwards lets a
        // surplus request show up in the compare.
        QVERIFY(networkIdle(*f.app.fixture.api));
        QCOMPARE(f.sent("PATCH"), patches);
        QCOMPARE(f.screen->unreadCountOf(0), unreadLeft);
        // The button follows the selected tab: it disappears even when four notifications in other
        // tabs are still unread.
        QVERIFY(!markAll->isVisible());
    }

    void actionsSheet_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("offersRead");
        QTest::newRow("unread") << "s1" << true;
        QTest::newRow("read") << "s2" << false;
    }
    void actionsSheet()
    {
        QFETCH(QString, id);
        QFETCH(bool, offersRead);
        Fixture f(mixedRows());
        f.screen->tabBar()->setCurrentIndex(1);
        // A guarded pointer, because the screen owns its cards and may delete one while the event
        // loop runs; the pointer then becomes null instead of dangling.
        QPointer<NotificationCard> card;
        for (NotificationCard *c : f.screen->cards())
            if (c->notification().id == id)
                card = c;
        QVERIFY(card);
        // A long press offers the actions.
        QTest::mousePress(card, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            f.app.root->window()->findChild<ModalLayer *>(QStringLiteral("NotificationActions")), 10000);
        QTest::mouseRelease(card, Qt::LeftButton);
        auto *sheet = f.app.root->window()->findChild<ModalLayer *>(QStringLiteral("NotificationActions"));
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QPushButton *>(QStringLiteral("actionMarkRead")) != nullptr, offersRead);
        // The long press itself marks nothing.
        QCOMPARE(f.sent("PATCH").size(), 0);
        sheet->findChild<QPushButton *>(QStringLiteral("actionDelete"))->click();
        // click() runs the handlers before it returns, so the sheet has to be closed already,
        // without waiting for the backend.
        QVERIFY(sheet->isClosed());
        QVERIFY(f.app.fixture.backend.waitForRequests(1));
        QCOMPARE(f.sent("DELETE"), QStringList{"/notifications/" + id});
        QVERIFY(!idsOf(f.screen->cards()).contains(id));
    }

    // A deletion the backend refuses puts the card back and says why in red.
    void refusedDeletionIsShown()
    {
        Fixture f(mixedRows());
        // Replaces the success answer that Fixture registered for the same prefix, so this has to
        // come after the Fixture is built.
        f.app.fixture.backend.onPrefix("DELETE", "/notifications/", [](const FakeBackend::Request &) {
            return FakeBackend::json(500, Json{{"message", "Server xatosi"}});
        });
        f.screen->tabBar()->setCurrentIndex(2);
        // Opens the sheet directly, which spares the wait of a long press; actionsSheet covers the
        // gesture itself.
        f.screen->showActions(f.screen->cards().first()->notification());
        auto *sheet = f.app.root->window()->findChild<ModalLayer *>(QStringLiteral("NotificationActions"));
        QVERIFY(sheet);
        sheet->findChild<QPushButton *>(QStringLiteral("actionDelete"))->click();
        QLabel *bar = nullptr;
        // The snack bar appears only after the refusal has arrived, so the search is repeated. The
        // inner parentheses mark the assignment as intended, and bar keeps the label found by the
        // last try.
        QTRY_VERIFY((bar = f.app.root->window()->findChild<QLabel *>(QStringLiteral("snackBar"))));
        QVERIFY2(bar->text().startsWith(QStringLiteral("Xato: ")), qPrintable(bar->text()));
        QCOMPARE(bar->property("background").value<QColor>(), QColor(0xEF, 0x44, 0x44));
        // Retried, so the test does not depend on whether the message or the restored card comes
        // first.
        QTRY_VERIFY(idsOf(f.screen->cards()).contains(QStringLiteral("o1")));
    }

    void markReadFromTheSheet()
    {
        Fixture f(mixedRows());
        f.screen->tabBar()->setCurrentIndex(2);
        // Tab 2 holds only o1, which is unread, so the sheet offers the read action and the first
        // card is the right one.
        f.screen->showActions(f.screen->cards().first()->notification());
        auto *sheet = f.app.root->window()->findChild<ModalLayer *>(QStringLiteral("NotificationActions"));
        sheet->findChild<QPushButton *>(QStringLiteral("actionMarkRead"))->click();
        QVERIFY(f.app.fixture.backend.waitForRequests(1));
        // The sheet has to send the same request as a tap on the card does.
        QCOMPARE(f.sent("PATCH"), QStringList{"/notifications/o1/read"});
        QCOMPARE(f.screen->unreadCountOf(2), 0);
    }

    void withdrawalCards_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("hasReason");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<bool>("reasonShown");
        QTest::newRow("failed with reason") << "failed" << true << "Amalga oshmadi" << true;
        // The row carries a reason, yet a successful withdrawal does not show it. The last row is
        // the opposite case: the status would show a reason, but there is none.
        QTest::newRow("success hides the reason") << "success" << true << "Muvaffaqiyatli" << false;
        // "pending" gets the text "Bekor qilindi" and shows its reason just like a failed one,
        // although its name suggests a withdrawal still under way.
        QTest::newRow("pending reads cancelled") << "pending" << true << "Bekor qilindi" << true;
        QTest::newRow("failed without reason") << "failed" << false << "Amalga oshmadi" << false;
    }
    void withdrawalCards()
    {
        QFETCH(QString, status);
        QFETCH(bool, hasReason);
        QFETCH(QString, statusText);
        QFETCH(bool, reasonShown);
        Json row = shell::notification("w1", "tizim", false);
        // The presence of this extra field, not the category, is what sets the row apart from an
        // ordinary "tizim" notification.
        row["withdrawStatus"] = status.toStdString();
        row["amount"] = "150 000 so'm";
        // Without a reason the key is left out of the row entirely, so this case covers a missing
        // field and not an empty one.
        if (hasReason)
            row["withdrawReason"] = "Karta topilmadi";
        Fixture f(Json::array({row}));
        // value(0) gives a null pointer for an empty list, which the next line reports; first()
        // would not be allowed there.
        NotificationCard *card = f.screen->cards().value(0);
        QVERIFY(card);
        QCOMPARE(labelIn(card, "withdrawStatus"), statusText);
        QCOMPARE(labelIn(card, "withdrawAmount"), QStringLiteral("150 000 so'm"));
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("withdrawReason")) != nullptr, reasonShown);
        // The red colour is checked only for "failed". The pending row shows a reason too, but its
        // colour is left open here.
        if (reasonShown && status == QLatin1String("failed"))
            QCOMPARE(card->findChild<QLabel *>(QStringLiteral("withdrawReason"))
                         ->palette()
                         .color(QPalette::WindowText),
                     QColor(0xEF, 0x44, 0x44));
        // A withdrawal card has no subtitle and no category chip.
        QVERIFY(!card->findChild<QLabel *>(QStringLiteral("cardSubtitle")));
        QVERIFY(!card->findChild<QLabel *>(QStringLiteral("cardCategory")));
    }

    void emptyListShowsProgressWhileLoading()
    {
        Fixture f(Json::array());
        // Registered only after Fixture has finished its loads, so the delay affects just the
        // reload below. The 400 ms keep the answer away long enough for the busy state to be seen.
        f.app.fixture.backend.on("GET", "/notifications", [](const FakeBackend::Request &) {
            FakeBackend::Response response = FakeBackend::json(200, Json::array());
            response.delayMs = 400;
            return response;
        });
        auto *empty = f.screen->findChild<EmptyState *>();
        // An empty list alone must not look busy; only a running load may.
        QVERIFY(!empty->isBusy());
        f.screen->tabBar()->setFocus();
        // F5 starts a reload from the keyboard. The tab bar gets the focus first, so that the key
        // arrives where a user's key press would.
        QTest::keyClick(f.screen->tabBar(), Qt::Key_F5);
        QVERIFY(empty->isBusy());
        QVERIFY(shell::waitUntil([&] { return !empty->isBusy(); }));
        // Exactly one request: the ones from the start were cleared, and the key must not load
        // twice.
        QCOMPARE(f.sent("GET"), QStringList{"/notifications"});
    }

    void reloadShowsProgressAndHidesMarkAll()
    {
        Fixture f(mixedRows());
        f.app.fixture.backend.on("GET", "/notifications", [](const FakeBackend::Request &) {
            // The reload returns the same rows, five of them unread, so the button has a reason to
            // come back once loading ends.
            FakeBackend::Response response = FakeBackend::json(200, mixedRows());
            response.delayMs = 400;
            return response;
        });
        auto *markAll = f.screen->findChild<QAbstractButton *>(QStringLiteral("markAllRead"));
        QVERIFY(markAll->isVisible());
        f.screen->findChild<QAbstractButton *>(QStringLiteral("notificationsRefresh"))->click();
        QVERIFY(f.screen->findChild<QWidget *>(QStringLiteral("notificationsLoading"))->isVisible());
        // The unread cards have not changed at this moment, so it is the running load alone that
        // hides the button.
        QVERIFY(!markAll->isVisible());
        // Waits for the state instead of a fixed time, so the check holds however long the answer
        // takes within the limit of waitUntil.
        QVERIFY(shell::waitUntil([&] { return !f.app.root->notificationState().isLoading(); }));
        QVERIFY(markAll->isVisible());
        QCOMPARE(f.sent("GET"), QStringList{"/notifications"});
    }
};

TOVREL_REGISTER_TEST(NotificationsTest);
#include "notifications_test.moc"
