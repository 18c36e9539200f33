/*
 * Tests SotuvBolimiScreen, which shows a teacher's paid contents in two outer tabs: what is on
 * sale, and what has been sold. Section starts the application with a fixed library, pushes the
 * screen and waits for CourseState to load the contents. The sold ids come from a second request
 * that each test routes for itself, so it can be held, fail or return odd values. The tests then
 * compare the ids per category in both tabs, the layout of the cards at different widths, and the
 * SalesScreen that a card opens.
 */
#include "sales_support.h"

#include "screens/daromad/sales_cards.h"
#include "screens/daromad/sales_screen.h"
#include "screens/daromad/sotuv_bolimi_screen.h"
#include "state/course_state.h"
#include "support/held_reply.h"
#include "support/test_main.h"

#include <QStackedWidget>
#include <QTabBar>

using namespace sales_test;
using namespace content_rows;

namespace {

// The defaults describe a content that belongs in the on-sale tab. Another status or a price of 0
// takes it out.
Common paid(const char *status = "published", double price = 15000)
{
    Common c;
    c.status = status;
    c.isFree = false;
    c.price = price;
    return c;
}

// isFree and price keep the defaults of Common. The library uses this for its free contents and
// also for the book without a price.
Common freeOne()
{
    Common c;
    c.status = "published";
    return c;
}

// Every kind of content, paid and published or not, free, and books without a price or at 0.
Json library()
{
    Common zero = paid("published", 0);
    // The order counts: the tests expect the ids of a category in the order they have here, such
    // as c_paid before c_other.
    return Json::array({
        course("c_free", "Bepul kurs", freeOne()),
        course("c_draft", "Qoralama kurs", paid("draft")),
        course("c_sched", "Rejali kurs", paid("scheduled")),
        course("c_arch", "Arxiv kurs", paid("archived")),
        course("c_paid", "<b>Algebra</b>", paid()),
        course("c_other", "Geometriya", paid()),
        lesson("l_paid", "Kasrlar", paid()),
        lesson("l_free", "Bepul dars", freeOne()),
        toplam("m_paid", "Olimpiada", paid()),
        test("t_paid", "DTM testi", paid()),
        test("t_draft", "Qoralama test", paid("draft")),
        jonli("j_paid", "Jonli", paid()),
        book("b_none", "Narxsiz kitob", freeOne()),
        book("b_zero", "Nol kitob", zero),
        book("b_paid", "Mashqlar kitobi", paid()),
    });
}

QStringList idsOf(const QList<SaleItem> &items)
{
    QStringList out;
    for (const SaleItem &item : items)
        out << item.id;
    return out;
}

// One list per category, empty ones included, so the position tells the category. The library's id
// prefixes follow that order: c_, l_, m_, t_, j_, b_.
QList<QStringList> listed(SalesCategoryTabs *tabs)
{
    QList<QStringList> out;
    for (int i = 0; i < SalesCategoryTabs::kCategoryCount; ++i)
        out << idsOf(tabs->items(i));
    return out;
}

// The test's routes are set after the library, and gridByWidth relies on this to put its own rows
// in place of the library.
struct Section {
    explicit Section(const std::function<void(FakeBackend &)> &routes, QSize size = QSize(1280, 800))
        : app(
              [&routes](FakeBackend &backend) {
                  backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 200, library());
                  if (routes)
                      routes(backend);
              },
              size)
    {
        screen = new SotuvBolimiScreen(app.api());
        app.navigator()->push(screen);
        // Waits for the contents but not for the sold ids, whose request may still be running when
        // the constructor returns. The state is null until the screen is bound to it, hence the
        // check before its use.
        shell::waitUntil([this] {
            auto *courses = screen->bound<CourseState>();
            return courses && courses->loadedOnce() && !courses->isLoading();
        });
    }
    App app;
    SotuvBolimiScreen *screen = nullptr;
};

} // namespace

class SalesSectionTest : public QObject {
    Q_OBJECT
private slots:
    // One sold-ids request splits the paid, published contents: free, draft, scheduled, archived
    // and unpriced or zero-priced books are in neither tab, sold ones are in both.
    void tabsFromOneSoldIdsRequest()
    {
        auto gate = std::make_shared<ReplyGate>();
        Section s([gate](FakeBackend &backend) {
            // Besides four contents that are on sale, the reply names two sold drafts and the
            // number 42. None of these three may appear in the sold tab.
            backend.on(
                QStringLiteral("GET"), QStringLiteral("/content-purchase/sold-content-ids"),
                heldReply(gate, 200,
                          Json::array({"c_paid", "l_paid", "t_paid", "b_paid", "c_draft", "t_draft", 42})));
        });
        const QList<QStringList> onSale{
            {"c_paid", "c_other"}, {"l_paid"}, {"m_paid"}, {"t_paid"}, {"j_paid"}, {"b_paid"}};
        // The on-sale tab comes with the contents, while the sold tab still waits for its ids.
        QTRY_COMPARE(listed(s.screen->categories(0)), onSale);
        QVERIFY(s.screen->loading());
        s.screen->outerTabs()->setCurrentIndex(1);
        QVERIFY(s.screen->findChild<QWidget *>(QStringLiteral("soldLoading"))->isVisible());
        gate->open();
        QTRY_VERIFY(!s.screen->loading());
        QVERIFY(s.screen->categories(1)->isVisible());
        // The empty lists keep the categories in place: nothing was sold among the m_ and j_
        // contents.
        const QList<QStringList> sold{{"c_paid"}, {"l_paid"}, {}, {"t_paid"}, {}, {"b_paid"}};
        QCOMPARE(listed(s.screen->categories(1)), sold);
        QCOMPARE(listed(s.screen->categories(0)), onSale);
        // Both tabs were shown and filled, yet the ids were asked for once.
        QCOMPARE(s.app.count(QStringLiteral("GET"), QStringLiteral("/content-purchase/sold-content-ids")), 1);

        SalesCategoryTabs *soldTabs = s.screen->categories(1);
        soldTabs->tabBar()->setCurrentIndex(2);
        QVERIFY(soldTabs->emptyLabel(2)->isVisible());
        QCOMPARE(soldTabs->emptyLabel(2)->text(), QStringLiteral("Pulli testlar ishlanishi yo'q"));
        // Category 4 is not the current one, so its label is hidden and just its text is compared.
        QCOMPARE(soldTabs->emptyLabel(4)->text(), QStringLiteral("Pulli jonli test yo'q"));
        // A title from the backend is shown as it came, never as markup.
        QWidget *card = s.screen->categories(0)->grid(0)->cards().first();
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("itemTitle"))->text(),
                 QStringLiteral("<b>Algebra</b>"));
        QVERIFY(labelsArePlain(s.screen));
    }

    // A failed sold-ids request says nothing: the sold tab shows every empty text, the on-sale
    // tab is as before.
    void failedSoldIds_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"down"})");
        // A successful status with an object for a body. The c_paid inside it must not count as
        // sold.
        QTest::newRow("not a list") << 200 << QByteArray(R"({"ids":["c_paid"]})");
    }
    void failedSoldIds()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Section s([&](FakeBackend &backend) {
            backend.onText(QStringLiteral("GET"), QStringLiteral("/content-purchase/sold-content-ids"),
                           status, body, "application/json");
        });
        QTRY_VERIFY(!s.screen->loading());
        for (int i = 0; i < SalesCategoryTabs::kCategoryCount; ++i)
            QVERIFY(s.screen->categories(1)->items(i).isEmpty());
        QCOMPARE(s.screen->categories(1)->emptyLabel(0)->text(), QStringLiteral("Pulli kurs yo'q"));
        // The on-sale list does not depend on the sold ids, so it is complete even though their
        // request failed.
        QCOMPARE(idsOf(s.screen->categories(0)->items(0)), (QStringList{"c_paid", "c_other"}));
        QVERIFY(s.app.snack().isEmpty());
    }

    // Three columns in a window 1000 wide, one column at 700.
    void gridByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1000 wide") << 1000 << 3;
        QTest::newRow("700 wide") << 700 << 1;
    }
    void gridByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        Json rows = Json::array();
        // Four cards, so that three columns leave one card for a second row.
        for (const char *id : {"c1", "c2", "c3", "c4"})
            rows.push_back(course(id, id, paid()));
        Section s(
            [&rows](FakeBackend &backend) {
                backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 200, rows);
                backend.onJson(QStringLiteral("GET"), QStringLiteral("/content-purchase/sold-content-ids"),
                               200, Json::array());
            },
            QSize(width, 800));
        sales::CardGrid *grid = s.screen->categories(0)->grid(0);
        QTRY_COMPARE(grid->columns(), columns);
        const QList<QWidget *> cards = grid->cards();
        QCOMPARE(cards.size(), 4);
        QTRY_VERIFY(cards.at(0)->width() > 0);
        for (int i = 1; i < 4; ++i) {
            // Card i shares the first row as long as i is below the number of columns. With 3
            // columns cards 1 and 2 do and card 3 does not, and with 1 column none of them does.
            const bool sameRow = i < columns;
            QCOMPARE(cards.at(i)->y() == cards.at(0)->y(), sameRow);
            QVERIFY(std::abs(cards.at(i)->width() - cards.at(0)->width()) <= 1); // the grid's rounding
        }
        // QRect's bottom() and right() are the last pixel inside the card, hence the extra - 1. A
        // card from y 0 with height 50 has bottom 49, and with the next one at y 60 the gap is 60
        // - 49 - 1 = 10.
        if (columns == 1)
            QCOMPARE(cards.at(1)->y() - cards.at(0)->geometry().bottom() - 1, 10);
        else
            QCOMPARE(cards.at(1)->x() - cards.at(0)->geometry().right() - 1, 12);
        // (W − 24) ÷ 3 of the 968 inside the margins.
        if (columns == 3)
            QVERIFY(std::abs(cards.at(0)->width() - (968 - 24) / 3) <= 1);
    }

    // A card of the on-sale tab opens the sales screen to sell, one of the sold tab for the buyers;
    // coming back changes neither tab.
    void cardsOpenTheSalesScreen()
    {
        Section s([](FakeBackend &backend) {
            backend.onJson(QStringLiteral("GET"), QStringLiteral("/content-purchase/sold-content-ids"), 200,
                           Json::array({"l_paid"}));
            backend.onJson(QStringLiteral("GET"), QStringLiteral("/content-purchase/buyers/l_paid"), 200,
                           Json::array());
        });
        QTRY_VERIFY(!s.screen->loading());
        SalesCategoryTabs *onSale = s.screen->categories(0);
        onSale->tabBar()->setCurrentIndex(1);
        // The on-sale cards come with the contents, which may still load after the sold ids.
        QTRY_VERIFY(!onSale->grid(1)->cards().isEmpty());
        auto *card = qobject_cast<QAbstractButton *>(onSale->grid(1)->cards().first());
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(card->accessibleName(), QStringLiteral("Kasrlar"));
        card->click();
        auto *sales = qobject_cast<SalesScreen *>(s.app.navigator()->top());
        // The cast gives null when another kind of screen is on top, so this check has to stand
        // before the fields are read.
        QVERIFY(sales);
        QCOMPARE(sales->contentId, QStringLiteral("l_paid"));
        QCOMPARE(sales->title, QStringLiteral("Kasrlar"));
        QCOMPARE(sales->emoji, QStringLiteral("📗"));
        QVERIFY(sales->showSell && !sales->showBuyers);
        s.app.navigator()->pop();
        QTRY_COMPARE(s.app.navigator()->top(), s.screen);

        s.screen->outerTabs()->setCurrentIndex(1);
        SalesCategoryTabs *sold = s.screen->categories(1);
        sold->tabBar()->setCurrentIndex(1);
        QTRY_VERIFY(!sold->grid(1)->cards().isEmpty());
        // Sends mouse events to the card, where the on-sale card above was pressed through
        // click().
        QTest::mouseClick(sold->grid(1)->cards().first(), Qt::LeftButton);
        sales = qobject_cast<SalesScreen *>(s.app.navigator()->top());
        QVERIFY(sales);
        QVERIFY(!sales->showSell && sales->showBuyers);
        QCOMPARE(sales->contentId, QStringLiteral("l_paid"));
        s.app.navigator()->pop();
        QTRY_COMPARE(s.app.navigator()->top(), s.screen);
        QCOMPARE(idsOf(sold->items(1)), QStringList{"l_paid"});
        // Opening two cards and coming back did not ask for the sold ids again.
        QCOMPARE(s.app.count(QStringLiteral("GET"), QStringLiteral("/content-purchase/sold-content-ids")), 1);
    }
};

TOVREL_REGISTER_TEST(SalesSectionTest);
#include "sales_section_test.moc"
