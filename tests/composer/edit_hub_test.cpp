// The edit hub of a saved test: its header, the main-information page, the settings page and the
// questions path, each saving through the test store against the fake backend.
#include "composer_support.h"
#include "support/content_rows.h"
#include "support/test_main.h"

#include "screens/tests/test_edit_hub_screen.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/hub_card.h"
#include "widgets/premium_controls.h"
#include "widgets/promo_card.h"

#include <QLineEdit>
#include <QPointer>

using namespace composer;

namespace {

// What a stored test looks like to the backend. By default it is free, costs 0 and has no promo,
// so a save meets no price check unless the test asks for one.
struct Stored {
    double price = 0;
    bool isFree = true;
    bool promo = false;
    Json extra = Json::object();
};

// One row of the test list in the backend's form, with 12 questions and a limit of 30 minutes. The
// checks on "12 ta savol" and on timeLimitMinutes rest on these two numbers.
Json testRow(const std::string &id, const std::string &title, const Stored &s = {})
{
    content_rows::Common c;
    c.status = "published";
    c.price = s.price;
    c.isFree = s.isFree;
    Json row = content_rows::test(id, title, c, 12);
    row["data"]["oneTimeReferralEnabled"] = s.promo;
    row["data"]["timeLimitMinutes"] = 30;
    // Applied last, so a key in extra wins over the one already there. The questions test sets
    // questionCount to 0 this way.
    for (auto it = s.extra.begin(); it != s.extra.end(); ++it)
        row["data"][it.key()] = it.value();
    return row;
}

// The application with the tests of `rows` in the store and every save of them accepted, unless
// `patch` answers otherwise.
struct HubApp {
    // Sets up both routes before the application starts. The list route keeps giving the same rows
    // whatever is saved, so a changed title or price seen later comes from the store and not from
    // a new load.
    explicit HubApp(Json rows, int patchStatus = 200, Json patchBody = Json{{"ok", true}},
                    int patchDelayMs = 0)
        : app([&](FakeBackend &backend) {
              backend.onJson("GET", "/contents/my", 200, rows);
              backend.onPrefix("PATCH", "/contents/",
                               [patchStatus, patchBody, patchDelayMs](const FakeBackend::Request &) {
                                   FakeBackend::Response reply = FakeBackend::json(patchStatus, patchBody);
                                   reply.delayMs = patchDelayMs;
                                   return reply;
                               });
          })
    {
    }

    // Pushes a hub for the test and returns when it is ready for clicks. Pass false for
    // waitForTest when the id is not in the list, since the wait for findById() could not be met.
    TestEditHubScreen *open(const QString &id, bool waitForTest = true)
    {
        hub = new TestEditHubScreen(id);
        Navigator::app()->push(hub);
        // The store has to be bound before the next wait, which reads it through the hub.
        shell::waitUntil([this] { return hub && hub->isVisible() && hub->bound<TestState>(); });
        // The list's load must be over: one still running when a save is accepted loads again,
        // and this backend answers with the rows as they were.
        if (waitForTest)
            shell::waitUntil([this, id] {
                return store()->findById(id).has_value() && store()->loadedOnce() && !store()->isLoading();
            });
        QCoreApplication::processEvents();
        return hub;
    }
    // Goes through the hub without a check, so it may be called only after open() and while that
    // hub is alive.
    TestState *store() const { return hub->bound<TestState>(); }
    // Looks at the top of the navigator alone and gives null for another name, so tests use it
    // both to find a page and to see that it has closed.
    QWidget *page(const char *name) const
    {
        QWidget *top = Navigator::app()->top();
        return top && top->objectName() == QLatin1String(name) ? top : nullptr;
    }
    // Goes in as the user does, through a card on the hub. The result is null if the page does not
    // show up in time.
    QWidget *openPage(const char *card, const char *name)
    {
        click(app.child(hub, QString::fromLatin1(card)));
        QWidget *opened = nullptr;
        shell::waitUntil([&] { return (opened = page(name)) && opened->isVisible(); });
        QCoreApplication::processEvents();
        return opened;
    }
    QLineEdit *field(QWidget *in, const char *name) const
    {
        // Finds visible fields only; a field that may be hidden has to be looked up with
        // findChild() on the page.
        return app.child<QLineEdit>(in, QString::fromLatin1(name));
    }
    // The hub's header as it stands, also while a page covers the hub.
    QString header(const char *name) const
    {
        for (QLabel *label : hub->findChildren<QLabel *>(QString::fromLatin1(name)))
            if (label->isVisibleTo(hub))
                return label->text();
        return QString();
    }
    QString line() const { return header("hubLine"); }
    QString title() const { return header("hubTitle"); }
    // The message of the bar on show, without the success mark.
    QString snack() const
    {
        for (QLabel *bar : app.app.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->accessibleName();
        return QString();
    }
    // The saves of one test in the order they arrived, so index 1 is the second save. The route
    // must match in full, which keeps saves of other ids out.
    QList<Json> patches(const QString &id) const
    {
        QList<Json> out;
        for (const FakeBackend::Request &r : app.app.fixture.backend.requests())
            if (r.method == QLatin1String("PATCH") && r.route == QStringLiteral("/contents/") + id)
                out.append(r.json());
        return out;
    }

    ComposerApp app;
    QPointer<TestEditHubScreen> hub;
};

// Both edit pages and the composer's settings step name their button saveButton. A hidden one is
// not found and fails the check in click().
void clickSave(HubApp &hub, QWidget *page)
{
    click(hub.app.child(page, QStringLiteral("saveButton")));
}

// Null when the page did not open or is of another class.
TestSozlamalariScreen *settingsPage(HubApp &hub)
{
    return qobject_cast<TestSozlamalariScreen *>(hub.openPage("settingsCard", "TestSozlamalarEditPage"));
}

} // namespace

// Apart from headerLineForms(), each test starts an application of its own, so no save or message
// passes from one to the next. Most follow one path: open the hub, open a page by its card, change
// it, save, then check the request the backend got and what the store or the hub shows.
class EditHubTest : public QObject {
    Q_OBJECT
private slots:
    void unknownIdShowsNotFound()
    {
        HubApp hub(Json::array({testRow("t1", "Kimyo")}));
        TestEditHubScreen *screen = hub.open(QStringLiteral("nope"), false);
        // "Not found" can be judged only when the list has been loaded; before that a missing test
        // may just not have arrived.
        QTRY_VERIFY(hub.store()->loadedOnce());
        QLabel *missing = hub.app.child<QLabel>(screen, QStringLiteral("notFound"));
        QVERIFY(missing);
        QCOMPARE(missing->text(), QStringLiteral("Test topilmadi"));
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Testni tahrirlash"));
        QVERIFY(!hub.app.child<HubCard>(screen, QStringLiteral("mainInfoCard")));
        // The questions card's path does nothing for a missing test.
        screen->openQuestions();
        QCOMPARE(Navigator::app()->top(), screen);
    }

    void headerLineForms_data()
    {
        QTest::addColumn<bool>("isFree");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("line");
        // A free test shows "Bepul" even with a price of 19000 stored.
        QTest::newRow("free") << true << 19000.0 << "12 ta savol  •  Bepul";
        QTest::newRow("thousands") << false << 19000.0 << "12 ta savol  •  19K so'm";
        // The price is shown in thousands, rounded: 2500 is 2.5 and becomes 3K, while 400 in the
        // next row is 0.4 and becomes 0K.
        QTest::newRow("a half rounds up") << false << 2500.0 << "12 ta savol  •  3K so'm";
        QTest::newRow("below a half") << false << 400.0 << "12 ta savol  •  0K so'm";
        QTest::newRow("paid at 0") << false << 0.0 << "12 ta savol  •  0K so'm";
    }
    void headerLineForms()
    {
        QFETCH(bool, isFree);
        QFETCH(double, price);
        QFETCH(QString, line);
        // headerLine() is static and works from the item alone, so no application is started here.
        TestItem test;
        test.questionCount = 12;
        test.isFree = isFree;
        test.price = price;
        QCOMPARE(TestEditHubScreen::headerLine(test), line);
    }

    void mainInformationLoadsTheStoredForms_data()
    {
        QTest::addColumn<bool>("isFree");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("priceShown");
        QTest::addColumn<QString>("priceText");
        // 19000 is shown with its thousands set apart. A stored 0 gives an empty field and not
        // "0", and a free test hides the field and leaves its 5000 out of it.
        QTest::newRow("paid 19000") << false << 19000.0 << true << "19 000";
        QTest::newRow("paid 0") << false << 0.0 << true << "";
        QTest::newRow("free") << true << 5000.0 << false << "";
    }
    void mainInformationLoadsTheStoredForms()
    {
        QFETCH(bool, isFree);
        QFETCH(double, price);
        QFETCH(bool, priceShown);
        QFETCH(QString, priceText);
        HubApp hub(Json::array({testRow("t1", "Kimyo", {.price = price, .isFree = isFree})}));
        hub.open(QStringLiteral("t1"));
        QWidget *page = hub.openPage("mainInfoCard", "TestAsosiyEditPage");
        QCOMPARE(hub.field(page, "titleField")->text(), QStringLiteral("Kimyo"));
        // Looked up directly because the free row hides the field, and field() would return null
        // for it.
        QLineEdit *priceField = page->findChild<QLineEdit *>(QStringLiteral("priceField"));
        QCOMPARE(priceField->isVisible(), priceShown);
        QCOMPARE(priceField->text(), priceText);
        // Choosing "paid" on a free test brings the field into view but not the stored 5000: the
        // price has to be typed.
        if (!priceShown) {
            click(page->findChild<QWidget *>(QStringLiteral("paidCard")));
            QVERIFY(priceField->isVisible());
            QCOMPARE(priceField->text(), QString());
        }
    }

    void mainInformationChecksAndTheUpdateBody()
    {
        // Paid with a price of 0, so the price field starts empty and the price check has
        // something to refuse.
        HubApp hub(Json::array({testRow("t1", "Kimyo", {.price = 0, .isFree = false})}));
        hub.open(QStringLiteral("t1"));
        QWidget *page = hub.openPage("mainInfoCard", "TestAsosiyEditPage");
        QLineEdit *title = hub.field(page, "titleField");
        // A title of blanks comes first, whatever the price.
        title->setText(QStringLiteral("   "));
        clickSave(hub, page);
        // Compared without waiting: the check has to answer within the click, before any request.
        QCOMPARE(hub.snack(), QStringLiteral("Test nomini kiriting"));
        // The old bar must go first, or snack() could still find it and report the previous
        // message.
        hub.app.clearSnacks();
        // The blanks around the title are there to be trimmed; the request below carries "Kimyo
        // DTM".
        title->setText(QStringLiteral("  Kimyo DTM  "));
        clickSave(hub, page);
        QCOMPARE(hub.snack(), QStringLiteral("Narxni belgilang"));
        QCOMPARE(hub.patches(QStringLiteral("t1")).size(), 0);

        // Typed key by key so that the field's formatting runs: 25000 turns into "25 000", and the
        // save has to read it back as 25000.
        QTest::keyClicks(hub.field(page, "priceField"), QStringLiteral("25000"));
        QCOMPARE(hub.field(page, "priceField")->text(), QStringLiteral("25 000"));
        // The switch starts on, so one click turns it off and showAnswerAtEnd is sent as false.
        click(page->findChild<PremiumSwitch *>(QStringLiteral("answersSwitch")));
        clickSave(hub, page);
        QTRY_COMPARE(hub.patches(QStringLiteral("t1")).size(), 1);
        // The page closes after the reply and not on the click, so both this and the message are
        // waited for.
        QTRY_VERIFY(!hub.page("TestAsosiyEditPage"));
        QTRY_COMPARE(hub.snack(), QStringLiteral("Saqlandi"));
        const Json body = hub.patches(QStringLiteral("t1")).first();
        QCOMPARE(js(body["title"]), js(Json("Kimyo DTM")));
        // The price goes out twice, at the top of the body and inside data, and the two must
        // agree.
        QCOMPARE(js(body["price"]), js(Json(25000.0)));
        QCOMPARE(js(body["data"]["price"]), js(Json(25000.0)));
        QCOMPARE(js(body["data"]["isFree"]), js(Json(false)));
        QCOMPARE(js(body["data"]["showAnswerAtEnd"]), js(Json(false)));
        // The page has no field for the time limit. The stored 30 has to travel along, or saving
        // the title would lose it.
        QCOMPARE(js(body["data"]["timeLimitMinutes"]), js(Json(30)));
        QCOMPARE(js(body["data"]["subtype"]), js(Json("item")));
        // The hub shows the new title and price at once.
        QCOMPARE(hub.title(), QStringLiteral("Kimyo DTM"));
        QCOMPARE(hub.line(), QStringLiteral("12 ta savol  •  25K so'm"));
    }

    // A paid test turned free must tell the backend 0, not leave the old price there.
    void turningFreeStoresPriceZeroAndDropsThePromo()
    {
        HubApp hub(Json::array({testRow("t1", "Kimyo", {.price = 19000, .isFree = false, .promo = true})}));
        hub.open(QStringLiteral("t1"));
        QWidget *page = hub.openPage("mainInfoCard", "TestAsosiyEditPage");
        auto *promo = page->findChild<PromoCard *>(QStringLiteral("promoCard"));
        QVERIFY(promo->shownSwitchValue());
        // Emptied on purpose: for a free test a missing price must not stop the save.
        hub.field(page, "priceField")->clear();
        click(page->findChild<QWidget *>(QStringLiteral("freeCard")));
        QVERIFY(!promo->isVisible());
        click(page->findChild<QWidget *>(QStringLiteral("paidCard")));
        QVERIFY(promo->isVisible());
        // Choosing "free" switches the promo off for good. Going back to "paid" shows the card
        // again but leaves its switch off, although the stored test had it on.
        QVERIFY(!promo->shownSwitchValue());
        click(page->findChild<QWidget *>(QStringLiteral("freeCard")));
        clickSave(hub, page);
        QTRY_COMPARE(hub.patches(QStringLiteral("t1")).size(), 1);
        const Json body = hub.patches(QStringLiteral("t1")).first();
        // An integer 0 at the top and a 0.0 inside data: js() compares the written form, so the
        // two lines are not interchangeable.
        QCOMPARE(js(body["price"]), js(Json(0)));
        QCOMPARE(js(body["data"]["price"]), js(Json(0.0)));
        QCOMPARE(js(body["data"]["isFree"]), js(Json(true)));
        QCOMPARE(js(body["data"]["oneTimeReferralEnabled"]), js(Json(false)));
        QTRY_COMPARE(hub.line(), QStringLiteral("12 ta savol  •  Bepul"));
    }

    void aRefusedSaveKeepsThePageAndTheOldTitle()
    {
        // The default row is free, so nothing on the page stops the save and the 500 comes from
        // the backend.
        HubApp hub(Json::array({testRow("t1", "Kimyo")}), 500, Json{{"message", "Bazaga yozilmadi"}});
        hub.open(QStringLiteral("t1"));
        // A copy taken before the save, to show afterwards that the refused title did not reach
        // the store.
        const QList<TestItem> before = hub.store()->tests();
        QWidget *page = hub.openPage("mainInfoCard", "TestAsosiyEditPage");
        hub.field(page, "titleField")->setText(QStringLiteral("Yangi nom"));
        clickSave(hub, page);
        QTRY_COMPARE(hub.snack(), QStringLiteral("Xato: ApiException(500): Bazaga yozilmadi"));
        // The page stays open with the typed title and a button that works again, so the user can
        // try once more without typing anew.
        QCOMPARE(Navigator::app()->top(), page);
        QCOMPARE(hub.field(page, "titleField")->text(), QStringLiteral("Yangi nom"));
        auto *save = page->findChild<GradientButton *>(QStringLiteral("saveButton"));
        QVERIFY(!save->isBusy());
        QCOMPARE(hub.store()->tests(), before);
        QCOMPARE(hub.title(), QStringLiteral("Kimyo"));
    }

    void aRunningSaveTakesNoSecondTap()
    {
        // The 400 ms delay keeps the first save running while the second click arrives.
        HubApp hub(Json::array({testRow("t1", "Kimyo")}), 200, Json{{"ok", true}}, 400);
        hub.open(QStringLiteral("t1"));
        QWidget *page = hub.openPage("mainInfoCard", "TestAsosiyEditPage");
        auto *save = page->findChild<GradientButton *>(QStringLiteral("saveButton"));
        clickSave(hub, page);
        // Checked straight after the click: the button has to be busy before control returns, or a
        // quick second tap would get through.
        QVERIFY(save->isBusy());
        clickSave(hub, page);
        QTRY_VERIFY(!hub.page("TestAsosiyEditPage"));
        // Waits until the network is quiet, so a second request would have arrived before the
        // count is taken.
        QVERIFY(networkIdle(*hub.app.app.fixture.api));
        QCOMPARE(hub.patches(QStringLiteral("t1")).size(), 1);

        TestSozlamalariScreen *settings = settingsPage(hub);
        clickSave(hub, settings);
        clickSave(hub, settings);
        QTRY_VERIFY(!hub.page("TestSozlamalarEditPage"));
        QVERIFY(networkIdle(*hub.app.app.fixture.api));
        // Two in all: one from the main page and one from here, although each button was clicked
        // twice.
        QCOMPARE(hub.patches(QStringLiteral("t1")).size(), 2);
    }

    void aSharedTestIsSavedInTheSharedList()
    {
        HubApp hub(Json::array({testRow("t1", "Own")}));
        hub.open(QStringLiteral("t1"));
        // The store is reached through a hub, so a hub for "t1" is opened first just to put the
        // shared list in place.
        hub.store()->setSharedTests(Json::array({testRow("s1", "Shared")}));
        Navigator::app()->popScreen(hub.hub);
        // The old hub has to be gone before the next open(), which sets the same pointer.
        QTRY_VERIFY(!hub.hub);
        // open() waits for findById(), so this also shows that the lookup covers the shared list.
        hub.open(QStringLiteral("s1"));
        QCOMPARE(hub.title(), QStringLiteral("Shared"));
        QWidget *page = hub.openPage("mainInfoCard", "TestAsosiyEditPage");
        hub.field(page, "titleField")->setText(QStringLiteral("Shared 2"));
        clickSave(hub, page);
        QTRY_VERIFY(!hub.page("TestAsosiyEditPage"));
        // The save must change the entry in place: one shared test before and after, and the
        // user's own list untouched.
        QCOMPARE(hub.store()->sharedTests().size(), 1);
        QCOMPARE(hub.store()->sharedTests().first().title, QStringLiteral("Shared 2"));
        QCOMPARE(hub.store()->tests().size(), 1);
        QCOMPARE(hub.store()->tests().first().title, QStringLiteral("Own"));
        QCOMPARE(hub.title(), QStringLiteral("Shared 2"));
    }

    void settingsPageLoadsTheStoredForms_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<QString>("single");
        QTest::addColumn<QStringList>("questionRange");
        QTest::addColumn<QStringList>("ballRange");
        // Points are shown with a comma and at least one decimal: 1 gives "1,0" and 0.25 gives
        // "0,25", while 0 gives an empty field.
        QTest::newRow("whole points") << Json{{"ballMode", 1}, {"singleBall", 1}} << "1,0"
                                      << QStringList{"", ""} << QStringList{"", "", ""};
        QTest::newRow("quarter points") << Json{{"ballMode", 1}, {"singleBall", 0.25}} << "0,25"
                                        << QStringList{"", ""} << QStringList{"", "", ""};
        QTest::newRow("no points value") << Json{{"ballMode", 0}, {"singleBall", 0}} << ""
                                         << QStringList{"", ""} << QStringList{"", "", ""};
        // The ends of a range are shown as whole numbers, so 1.9 is cut to "1", while the points
        // keep their fraction as "2,5". This row stores no singleBall, and the field then starts
        // at "1,0".
        QTest::newRow("stored ranges")
            << Json{{"shuffleQuestions", true},
                    {"shuffleQMode", 2},
                    {"shuffleQRanges", Json::array({Json{{"from", 1}, {"to", 10}}})},
                    {"ballMode", 2},
                    {"ballRanges", Json::array({Json{{"from", 1.9}, {"to", 10}, {"ball", 2.5}}})}}
            << "1,0" << QStringList{"1", "10"} << QStringList{"1", "10", "2,5"};
    }
    void settingsPageLoadsTheStoredForms()
    {
        QFETCH(Json, stored);
        QFETCH(QString, single);
        QFETCH(QStringList, questionRange);
        QFETCH(QStringList, ballRange);
        HubApp hub(Json::array({testRow("t1", "Kimyo", {.extra = stored})}));
        hub.open(QStringLiteral("t1"));
        TestSozlamalariScreen *page = settingsPage(hub);
        QVERIFY(page);
        QCOMPARE(page->singleBall, single);
        QCOMPARE(page->qRanges.size(), 1);
        QCOMPARE((QStringList{page->qRanges[0].from, page->qRanges[0].to}), questionRange);
        // One row even where nothing is stored: the page offers a blank row instead of an empty
        // list.
        QCOMPARE(page->ballRanges.size(), 1);
        QCOMPARE((QStringList{page->ballRanges[0].from, page->ballRanges[0].to, page->ballRanges[0].ball}),
                 ballRange);
        QLabel *count = hub.app.child<QLabel>(page, QStringLiteral("questionCount"));
        QCOMPARE(count->text(), QStringLiteral("12 ta savol"));
        // This page has no overall time.
        QVERIFY(!hub.app.child(page, QStringLiteral("timeCard")));
    }

    void settingsPageSaveRules_data()
    {
        using R = TestSozlamalariScreen::Range;
        QTest::addColumn<Json>("stored");
        QTest::addColumn<bool>("shuffleQ");
        QTest::addColumn<int>("qMode");
        QTest::addColumn<QList<R>>("qRanges");
        QTest::addColumn<int>("ballMode");
        QTest::addColumn<QString>("single");
        QTest::addColumn<QList<R>>("ballRanges");
        QTest::addColumn<Json>("expected"); // the fields of the stored data that must read so

        // A test saved earlier with 4 single points and one points range, to show which of the two
        // a change of mode keeps.
        const Json storedRanges = {{"singleBall", 4},
                                   {"ballMode", 2},
                                   {"ballRanges", Json::array({Json{{"from", 1}, {"to", 5}, {"ball", 2}}})}};
        // The single blank row the page shows when there are no ranges.
        const QList<R> none{R{}};
        // An empty field falls back to 1, but a typed 0 in the next row is a real value and is
        // stored as 0.
        QTest::newRow("empty single points store 1") << Json::object() << false << 1 << none << 1 << ""
                                                     << none << Json{{"ballMode", 1}, {"singleBall", 1.0}};
        QTest::newRow("typed 0 stores 0")
            << Json::object() << false << 1 << none << 1 << "0" << none << Json{{"singleBall", 0.0}};
        QTest::newRow("typed 30 stores 30")
            << Json::object() << false << 1 << none << 1 << "30" << none << Json{{"singleBall", 30.0}};
        QTest::newRow("mode 1 drops stored ranges")
            << storedRanges << false << 1 << none << 1 << "1,5" << none
            << Json{{"singleBall", 1.5}, {"ballRanges", Json::array()}};
        // In mode 0 the typed 9 is ignored and the stored 4 stays, but the stored ranges are still
        // cleared.
        QTest::newRow("mode 0 keeps the single points")
            << storedRanges << false << 1 << none << 0 << "9" << none
            << Json{{"ballMode", 0}, {"singleBall", 4.0}, {"ballRanges", Json::array()}};
        // "1,5" and "1.5" both become 1.5. The ends of points ranges are sent as 1.0 and 5.0,
        // unlike those of question ranges, which are sent as whole numbers such as 2 and 7.
        QTest::newRow("comma and point both read")
            << Json::object() << false << 1 << none << 2 << ""
            << QList<R>{R{"1", "5", "1,5"}, R{"6", "9", "1.5"}}
            << Json{{"ballRanges",
                     Json::parse(R"([{"from":1.0,"to":5.0,"ball":1.5},{"from":6.0,"to":9.0,"ball":1.5}])")}};
        // Mode 1 shuffles the whole test, so the row from 2 to 7 is not sent even though it is
        // filled in properly.
        QTest::newRow("whole test shuffle drops rows")
            << Json::object() << true << 1 << QList<R>{R{"2", "7", {}}} << 0 << "" << none
            << Json{{"shuffleQuestions", true}, {"shuffleQMode", 1}, {"shuffleQRanges", Json::array()}};
        QTest::newRow("ranges mode keeps its rows")
            << Json::object() << true << 2 << QList<R>{R{"2", "7", {}}, R{"8", "12", {}}} << 0 << "" << none
            << Json{{"shuffleQMode", 2},
                    {"shuffleQRanges", Json::parse(R"([{"from":2,"to":7},{"from":8,"to":12}])")}};
        // Switched off while in ranges mode with a half-typed row: the save still finishes.
        QTest::newRow("off in ranges mode with an open row")
            << Json::object() << false << 2 << QList<R>{R{"2", "7", {}}, R{"8", "", {}}} << 0 << "" << none
            << Json{{"shuffleQuestions", false}, {"shuffleQMode", 2}, {"shuffleQRanges", Json::array()}};
    }
    void settingsPageSaveRules()
    {
        using R = TestSozlamalariScreen::Range;
        QFETCH(Json, stored);
        QFETCH(bool, shuffleQ);
        QFETCH(int, qMode);
        QFETCH(QList<R>, qRanges);
        QFETCH(int, ballMode);
        QFETCH(QString, single);
        QFETCH(QList<R>, ballRanges);
        QFETCH(Json, expected);
        HubApp hub(Json::array({testRow("t1", "Kimyo", {.extra = stored})}));
        hub.open(QStringLiteral("t1"));
        TestSozlamalariScreen *page = settingsPage(hub);
        // The fields are set directly and not through the widgets, so refresh() has to follow
        // before the save is clicked.
        page->shuffleQ = shuffleQ;
        page->shuffleQMode = qMode;
        page->qRanges = qRanges;
        page->ballMode = ballMode;
        page->singleBall = single;
        page->ballRanges = ballRanges;
        page->refresh();
        clickSave(hub, page);
        QTRY_COMPARE(hub.patches(QStringLiteral("t1")).size(), 1);
        QTRY_VERIFY(!hub.page("TestSozlamalarEditPage"));
        QTRY_COMPARE(hub.snack(), QStringLiteral("Saqlandi"));
        const Json data = hub.patches(QStringLiteral("t1")).first()["data"];
        // Compares just the keys the row names, so each row states what its rule is about and
        // leaves the rest open.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(js(data[it.key()]), js(it.value()));
        // As with the main page, the time limit has no field here and must come through unchanged.
        QCOMPARE(js(data["timeLimitMinutes"]), js(Json(30)));

        // Opened again, the page shows what was saved.
        TestSozlamalariScreen *again = settingsPage(hub);
        QCOMPARE(again->shuffleQ, shuffleQ);
        QCOMPARE(again->ballMode, ballMode);
    }

    void settingsPageChecks_data()
    {
        using R = TestSozlamalariScreen::Range;
        QTest::addColumn<QList<R>>("qRanges");
        QTest::addColumn<QList<R>>("vRanges");
        QTest::addColumn<QList<R>>("ballRanges");
        QTest::addColumn<QString>("message");
        const QList<R> good{R{"1", "5", "2"}};
        // All three lists are wrong and the question message wins. The row from 5 to 5 also shows
        // that equal ends are refused: the first must be smaller than the second.
        QTest::newRow("question message first")
            << QList<R>{R{"5", "5", {}}} << QList<R>{R{"", "", {}}} << QList<R>{R{"1", "", "2"}}
            << "Savol oraliq 1: 'dan' qiymati 'gacha'dan kichik bo'lsin";
        // With good question ranges the variant ranges are checked next, ahead of the points row,
        // which is empty too.
        QTest::newRow("variant before points") << good << QList<R>{R{"3", "", {}}} << QList<R>{R{"", "", ""}}
                                               << "Variant oraliq 1: raqamlar to'ldirilmagan";
        // The message counts rows from 1: the first row is complete, so the second one is named.
        QTest::newRow("empty points field") << good << good << QList<R>{R{"1", "4", "2"}, R{"5", "9", ""}}
                                            << "Ball oraliq 2: barcha maydonlar to'ldirilmagan";
        // "1,,5" is not a number, and the row is then reported like one with an empty field.
        QTest::newRow("two commas") << good << good << QList<R>{R{"1", "4", "1,,5"}}
                                    << "Ball oraliq 1: barcha maydonlar to'ldirilmagan";
        QTest::newRow("points range order") << good << good << QList<R>{R{"7", "4", "1"}}
                                            << "Ball oraliq 1: 'dan' qiymati 'gacha'dan kichik bo'lsin";
    }
    void settingsPageChecks()
    {
        using R = TestSozlamalariScreen::Range;
        QFETCH(QList<R>, qRanges);
        QFETCH(QList<R>, vRanges);
        QFETCH(QList<R>, ballRanges);
        QFETCH(QString, message);
        HubApp hub(Json::array({testRow("t1", "Kimyo")}));
        hub.open(QStringLiteral("t1"));
        TestSozlamalariScreen *page = settingsPage(hub);
        // Both shuffles are on and all three modes are set to ranges, because a list outside
        // ranges mode would not be checked.
        page->shuffleQ = page->shuffleV = true;
        page->shuffleQMode = page->shuffleVMode = page->ballMode = 2;
        page->qRanges = qRanges;
        page->vRanges = vRanges;
        page->ballRanges = ballRanges;
        page->refresh();
        clickSave(hub, page);
        // No wait here either: the refusal comes within the click, the page stays on top and no
        // request is sent.
        QCOMPARE(hub.snack(), message);
        QCOMPARE(Navigator::app()->top(), page);
        QCOMPARE(hub.patches(QStringLiteral("t1")).size(), 0);
    }

    void settingsDecimalFieldsKeepWhatIsTyped()
    {
        HubApp hub(Json::array({testRow("t1", "Kimyo")}));
        hub.open(QStringLiteral("t1"));
        TestSozlamalariScreen *page = settingsPage(hub);
        click(hub.app.child(page, QStringLiteral("ballMode2")));
        QLineEdit *points = hub.app.child<QLineEdit>(page, QStringLiteral("ball"));
        // The letter is not accepted, but the second separator is: "1.5," stays as typed, in the
        // field and in the page's own value. Whether it is a number is judged at the save.
        QTest::keyClicks(points, QStringLiteral("1.5,x"));
        QCOMPARE(points->text(), QStringLiteral("1.5,"));
        QCOMPARE(page->ballRanges.first().ball, QStringLiteral("1.5,"));
        QLabel *counter = nullptr;
        // Several range lists can have a counter of this name, so the hidden ones are passed over.
        for (QLabel *label : page->findChildren<QLabel *>(QStringLiteral("rangeCounter")))
            if (label->isVisible())
                counter = label;
        QVERIFY(counter);
        QCOMPARE(counter->text(), QStringLiteral("1/20"));
    }

    // Each page starts from the store's newest copy, so a save never writes older values back.
    void pagesFollowTheNewestSave()
    {
        HubApp hub(Json::array({testRow("t1", "Kimyo", {.price = 19000, .isFree = false})}));
        hub.open(QStringLiteral("t1"));
        QWidget *info = hub.openPage("mainInfoCard", "TestAsosiyEditPage");
        hub.field(info, "titleField")->setText(QStringLiteral("Fizika"));
        clickSave(hub, info);
        QTRY_VERIFY(!hub.page("TestAsosiyEditPage"));
        TestSozlamalariScreen *page = settingsPage(hub);
        // Changes one setting and nothing else, so the new title in the second save can only have
        // come from the store.
        click(hub.app.child(page, QStringLiteral("ballMode1")));
        clickSave(hub, page);
        QTRY_COMPARE(hub.patches(QStringLiteral("t1")).size(), 2);
        QTRY_VERIFY(!hub.page("TestSozlamalarEditPage"));
        // Index 1 is the save from the settings page. With values read before the first save it
        // would have sent "Kimyo" again.
        const Json second = hub.patches(QStringLiteral("t1")).at(1);
        QCOMPARE(js(second["title"]), js(Json("Fizika")));
        QCOMPARE(js(second["data"]["ballMode"]), js(Json(1)));
        // And the main page opened after the settings save carries both.
        info = hub.openPage("mainInfoCard", "TestAsosiyEditPage");
        QCOMPARE(hub.field(info, "titleField")->text(), QStringLiteral("Fizika"));
        clickSave(hub, info);
        QTRY_COMPARE(hub.patches(QStringLiteral("t1")).size(), 3);
        // The main page has no field for ballMode, so the 1 shows that it started from the test as
        // the settings page had left it.
        QCOMPARE(js(hub.patches(QStringLiteral("t1")).at(2)["data"]["ballMode"]), js(Json(1)));
    }

    // The composer's result is awaited: its settings step's choices reach the test with the
    // questions, and a refusal is shown on the step.
    void questionsPathWritesQuestionsAndSettings()
    {
        // Each status gets its own application and its own id, t_q500 and t_q200, so nothing kept
        // under the first id can reach the second run.
        for (const int status : {500, 200}) {
            HubApp hub(Json::array({testRow("t_q" + std::to_string(status), "Kimyo",
                                            {.extra = {{"questionCount", 0}}})}),
                       status, status == 200 ? Json{{"ok", true}} : Json{{"message", "yo'q"}});
            const QString id = QStringLiteral("t_q") + QString::number(status);
            hub.open(id);
            // Taken while the hub is there: store() reads it through the hub pointer, and the last
            // checks run after the screens have closed.
            TestState *store = hub.store();
            click(hub.app.child(hub.hub, QStringLiteral("questionsCard")));
            TestTuzishScreen *composer = nullptr;
            QTRY_VERIFY((composer = hub.app.top<TestTuzishScreen>()));
            // The composer may fill itself a little after it opens. If it still has no question
            // after the wait, one is added so that there is an entry to fill.
            shell::waitUntil([&] { return !composer->entries().empty(); });
            if (composer->entries().empty())
                composer->addQuestion();
            // All checks have to pass here, otherwise goNext would not lead on to the settings
            // step.
            fill(*composer->entries().front(), QStringLiteral("Suv"));
            click(hub.app.child(composer, QStringLiteral("goNext")));
            TestSozlamalariScreen *settings = nullptr;
            QTRY_VERIFY((settings = hub.app.top<TestSozlamalariScreen>()));
            // Unlike the hub's settings page, this step does show the overall time, and it starts
            // from the stored 30.
            QCOMPARE(settings->timeText, QStringLiteral("30"));
            settings->timeText = QStringLiteral("45");
            settings->shuffleV = true;
            settings->refresh();
            click(hub.app.child(settings, QStringLiteral("saveButton")));
            // One request carries both the questions and the settings, so a test is not left with
            // new questions and old settings.
            QTRY_COMPARE(hub.patches(id).size(), 1);
            const Json data = hub.patches(id).first()["data"];
            QCOMPARE(js(data["questionCount"]), js(Json(1)));
            QCOMPARE(js(data["timeLimitMinutes"]), js(Json(45)));
            QCOMPARE(js(data["shuffleVariants"]), js(Json(true)));
            QCOMPARE(js(data["title"]), js(Json("Kimyo")));
            // After a refusal the settings step stays open with the message, and the store keeps
            // the old count of 0.
            if (status == 500) {
                QTRY_COMPARE(hub.snack(), QStringLiteral("Xato: ApiException(500): yo'q"));
                QCOMPARE(hub.app.top<TestSozlamalariScreen>(), settings);
                QCOMPARE(store->findById(id)->questionCount, 0);
            } else {
                // After an accepted save the screens close, and the store reports the one new
                // question.
                QTRY_COMPARE(Navigator::app()->depth(), 1);
                QTRY_COMPARE(store->findById(id)->questionCount, 1);
            }
        }
    }
};

TOVREL_REGISTER_TEST(EditHubTest);
#include "edit_hub_test.moc"
