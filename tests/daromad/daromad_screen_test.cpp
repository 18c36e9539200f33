/*
 * Drives the income tab against a fake backend and compares what its labels, bars and cards show
 * with figures worked out from the replies. Small readers find widgets by object name and turn
 * them into plain lists, so a whole state is compared in one line. Every test builds its own
 * Harness, opens the screen, then acts through a chip, a button, a key or the store, and waits for
 * the asynchronous result. Where the order of replies matters, a reply is held by its key, and it
 * has to be released before the task that depends on it is awaited.
 */
#include "daromad_support.h"
#include "sales_support.h"

#include "screens/daromad/income_chart.h"
#include "screens/daromad/sotuv_bolimi_screen.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>

using namespace daromad;

namespace {

// Rows are numbered from 0 up to income::kSaleTypeCount - 1; another index gives null, which the
// callers here dereference unchecked.
QWidget *row(DaromadScreen *screen, int index)
{
    return screen->findChild<QWidget *>(QStringLiteral("incomeRow_%1").arg(index));
}

QString amountOf(DaromadScreen *screen, int index)
{
    return row(screen, index)->findChild<QLabel *>(QStringLiteral("incomeAmount"))->text();
}

QStringList amounts(DaromadScreen *screen)
{
    QStringList out;
    for (int i = 0; i < income::kSaleTypeCount; ++i)
        out << amountOf(screen, i);
    return out;
}

// Each bar's share of the largest row, where 1.0 is a full bar.
QList<double> fills(DaromadScreen *screen)
{
    QList<double> out;
    for (int i = 0; i < income::kSaleTypeCount; ++i)
        out << row(screen, i)->findChild<QWidget *>(QStringLiteral("incomeBar"))->property("fill").toDouble();
    return out;
}

// The rows' amounts for statistics scaled by `k`: kurslar, darslar, testlarIshlanishi, then
// masalalar under "Testlar" and jonliTestlar under "Jonli testlar", then kitoblar.
QStringList expected(double k)
{
    QStringList out;
    // For k = 7 the list begins with the texts for 7000 and 1400. Not usable for k = 0: the screen
    // shows a row without income as a bare "0", with no currency after it.
    for (double base : {1000.0, 200.0, 300.0, 400.0, 500.0, 600.0})
        out << income::fmt(base * k) + QStringLiteral(" so'm");
    return out;
}

// Cards in the order of the widget tree, which the tests take as display order. isVisibleTo leaves
// out cards hidden within the screen, but keeps those merely scrolled out of sight.
QList<QWidget *> visibleCards(DaromadScreen *screen, const char *name)
{
    QList<QWidget *> out;
    for (QWidget *card : screen->findChildren<QWidget *>(QString::fromLatin1(name)))
        if (card->isVisibleTo(screen))
            out << card;
    return out;
}

// A missing label gives an empty string, so a comparison with real text fails with a message. To
// prove that a label is absent, look it up directly instead.
QString textIn(QWidget *card, const char *name)
{
    auto *label = card->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

} // namespace

// Qt Test runs the private slots as test cases; a slot ending in _data fills the table for its
// namesake, which then runs once per row. The helper at the end sits in a plain private section so
// that it is not run as a test.
class DaromadScreenTest : public QObject {
    Q_OBJECT
private slots:
    void rowsPerPeriod_data()
    {
        QTest::addColumn<int>("chip");
        QTest::addColumn<double>("scale");
        // The scale is the factor statistics() applies to that period. The last row taps the chip
        // that is already selected.
        QTest::newRow("Bir haftalik") << 1 << 7.0;
        QTest::newRow("Bir oylik") << 2 << 30.0;
        QTest::newRow("Bir yillik") << 3 << 365.0;
        QTest::newRow("Bugungi again") << 0 << 1.0;
    }
    void rowsPerPeriod()
    {
        QFETCH(int, chip);
        QFETCH(double, scale);
        Harness h;
        DaromadScreen *screen = h.open();
        // No statistics have arrived yet, so all six rows stand at zero.
        QCOMPARE(amounts(screen), QStringList(6, QStringLiteral("0")));
        QCOMPARE(fills(screen), QList<double>(6, 0.0));
        await(h.store->loadStats(QStringLiteral("today")));
        QCOMPARE(amounts(screen), expected(1));
        QCOMPARE(screen->selectedPeriod(), 0);
        QTest::mouseClick(screen->periodChip(chip), Qt::LeftButton);
        QCOMPARE(screen->selectedPeriod(), chip);
        QCOMPARE(screen->periodChip(chip)->property("selected").toBool(), true);
        // For chips 1 to 3 this is the chip selected before the tap, which must lose its
        // highlight.
        QCOMPARE(screen->periodChip(chip == 0 ? 1 : 0)->property("selected").toBool(), false);
        // A click hands back no task to await, so the store and the rows are polled until the
        // reply is in.
        QTRY_COMPARE(h.store->period(), DaromadScreen::periodKeys().at(chip));
        QTRY_COMPARE(amounts(screen), expected(scale));
        // Bars against the largest row, the courses.
        QCOMPARE(fills(screen), (QList<double>{1.0, 0.2, 0.3, 0.4, 0.5, 0.6}));
        const QColor course = row(screen, 0)
                                  ->findChild<QLabel *>(QStringLiteral("incomeAmount"))
                                  ->palette()
                                  .color(QPalette::WindowText);
        // A colour made from a plain RGB number is opaque, so the label's colour must match in
        // alpha as well.
        QCOMPARE(course, QColor(0x6C63FF));
    }

    void emptyFiguresShowZero()
    {
        Harness h([](FakeBackend &backend) {
            // Four of the six keys are left out, and those rows must fall back to zero. The bars
            // follow from 50000 / 200000 = 0.25.
            backend.onJson("GET", "/finance/statistics", 200,
                           Json{{"data", Json{{"darslar", 50000}, {"kurslar", 200000}}}});
        });
        DaromadScreen *screen = h.open();
        await(h.store->loadStats(QStringLiteral("week")));
        QCOMPARE(amounts(screen), (QStringList{"200 000 so'm", "50 000 so'm", "0", "0", "0", "0"}));
        QCOMPARE(fills(screen), (QList<double>{1.0, 0.25, 0, 0, 0, 0}));
    }

    void failedPeriodKeepsFiguresUnderTheNewChip()
    {
        Harness h;
        h.fail("month");
        DaromadScreen *screen = h.open();
        // Week's figures are loaded first, so that there is something other than zeros to keep
        // when month fails.
        await(screen->selectPeriod(1));
        QCOMPARE(amounts(screen), expected(7));
        Task<> month = screen->selectPeriod(2);
        // Highlighted at once, before any reply.
        QCOMPARE(screen->selectedPeriod(), 2);
        QCOMPARE(screen->periodChip(2)->property("selected").toBool(), true);
        QCOMPARE(screen->periodChip(1)->property("selected").toBool(), false);
        await(std::move(month));
        // Without this check, unchanged figures could simply mean that month was never requested.
        QVERIFY(h.asked("month"));
        QCOMPARE(amounts(screen), expected(7));
        QCOMPARE(screen->periodChip(2)->property("selected").toBool(), true);
        // The store moves to the new period even though its request failed, so it agrees with the
        // chip while the rows still hold week's sums.
        QCOMPARE(h.store->period(), QStringLiteral("month"));
    }

    // Week is slow, month quick: week's reply, arriving last, must not take the place of the
    // month's figures under the highlighted "Bir oylik"; nor may a failure of an older request
    // count for the latest.
    void latestRequestWins_data()
    {
        QTest::addColumn<bool>("slowFails");
        QTest::newRow("slow reply") << false;
        QTest::newRow("slow failure") << true;
    }
    void latestRequestWins()
    {
        QFETCH(bool, slowFails);
        Harness h;
        if (slowFails)
            h.fail("week");
        DaromadScreen *screen = h.open();
        // The hold has to be in place before the chip is selected, or week could be answered at
        // once.
        h.held.hold("week");
        Task<> week = screen->selectPeriod(1);
        // Makes sure week is already waiting in the backend, and so is the older request, before
        // month is asked for.
        QTRY_VERIFY(h.asked("week"));
        await(screen->selectPeriod(2));
        QCOMPARE(amounts(screen), expected(30));
        // Attached after month has settled, so it counts only what week's late reply causes. Zero
        // means that reply is dropped without even a change signal.
        QSignalSpy changes(h.store.get(), &DaromadState::changed);
        // Awaiting week before this would stall until the hold's ten-second limit ran out.
        h.held.release("week");
        await(std::move(week));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(amounts(screen), expected(30));
        QCOMPARE(screen->selectedPeriod(), 2);
        QCOMPARE(h.store->period(), QStringLiteral("month"));
    }

    // A refresh's figures give way to a chip tapped while it runs.
    void refreshAndChipOverlap()
    {
        Harness h;
        DaromadScreen *screen = h.open();
        h.held.hold("today");
        Task<> refresh = screen->reload();
        QVERIFY(!screen->refreshButton()->isEnabled());
        // A second refresh while one runs starts nothing.
        await(screen->reload());
        QTRY_VERIFY(h.asked("today"));
        // The balance is requested once per refresh, so a count of one shows that the second
        // reload sent nothing.
        QCOMPARE(h.requestsTo(QStringLiteral("/finance/balance")), 1);
        await(screen->selectPeriod(3));
        QCOMPARE(amounts(screen), expected(365));
        // If today's late reply were applied, the rows would drop from the 365-fold figures to the
        // single ones.
        h.held.release("today");
        await(std::move(refresh));
        // The button comes back even though the refresh's own figures were discarded.
        QVERIFY(screen->refreshButton()->isEnabled());
        QCOMPARE(amounts(screen), expected(365));
    }

    void refreshByButtonAndF5()
    {
        Harness h;
        DaromadScreen *screen = h.open();
        QTRY_VERIFY(screen->isVisible());
        QCOMPARE(screen->refreshButton()->accessibleName(), QStringLiteral("Yangilash"));
        QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(h.requestsTo(QStringLiteral("/finance/balance")), 1);
        // F5 pressed while the first refresh still runs would start nothing, and the count below
        // would stay at one.
        QTRY_VERIFY(screen->refreshButton()->isEnabled());
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(h.requestsTo(QStringLiteral("/finance/balance")), 2);
        QTRY_COMPARE(amounts(screen), expected(1));
        // The refresh reloads the figures only, never the sales history.
        QCOMPARE(h.requestsTo(QStringLiteral("/sales")), 1);
    }

    void noSales()
    {
        Harness h([](FakeBackend &backend) {
            backend.on("GET", "/sales", [](const FakeBackend::Request &) {
                FakeBackend::Response reply = FakeBackend::json(200, Json::array());
                // The delay keeps the loading state in place long enough for the checks that
                // follow the opening.
                reply.delayMs = 300;
                return reply;
            });
        });
        DaromadScreen *screen = h.open();
        // While the history loads: the spinner, and the empty best sellers.
        QVERIFY(screen->loadingSales());
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("salesLoading"))->isVisibleTo(screen));
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("topEmpty"))->isVisibleTo(screen));
        // Until the reply is in, the history is not known to be empty, so its hint stays hidden.
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("salesEmpty"))->isVisibleTo(screen));
        QTRY_VERIFY(screen->salesLoaded());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("salesLoading"))->isVisibleTo(screen));
        for (const char *name : {"topEmpty", "salesEmpty"}) {
            QWidget *hint = screen->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY(hint->isVisibleTo(screen));
            QCOMPARE(textIn(hint, "emptyHintText"), QStringLiteral("Hali sotuv yo'q"));
        }
        // The chart spans 30 days even without sales, and its scale falls back to a fixed height
        // instead of zero.
        QCOMPARE(screen->chart()->days().size(), 30);
        QCOMPARE(IncomeChart::maxY(screen->chart()->days()), IncomeChart::kEmptyScale);
    }

    void failedHistoryKeepsEmptyHints()
    {
        Harness h([](FakeBackend &backend) {
            // The status is 200, but the body is an object where a list is expected, so it is the
            // content that fails, not the request.
            backend.onJson("GET", "/sales", 200, Json{{"not", "a list"}});
        });
        DaromadScreen *screen = h.open();
        // The wait is on the end of loading, because salesLoaded() stays false after a failure.
        QTRY_VERIFY(!screen->loadingSales());
        QVERIFY(!screen->salesLoaded());
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("salesEmpty"))->isVisibleTo(screen));
    }

    void salesAndBestSellers()
    {
        // Zone and clock are declared before the harness, so they are destroyed after it and hold
        // for the screen's whole life.
        TimeZone zone("Asia/Tashkent");
        FixedClock clock(DateTime::local(2026, 3, 10, 12, 0));
        Json rows = Json::array();
        rows.push_back(sale("s1", "k1", "course", 30000, "2026-03-10T05:00:00Z", "<b>Algebra</b>",
                            "Ali <i>Valiyev</i>"));
        rows.push_back(sale("s2", "k1", "course", 20000, "2026-03-09T20:00:00Z", "<b>Algebra</b>", "Vali"));
        // A sale with an unknown type, no time and, after the erase, no buyer key at all.
        Json unknown = sale("s3", "k2", "poster", 5000, std::nullopt, "Afisha", "");
        unknown.erase("buyerName");
        rows.push_back(unknown);
        // 42 sales of 100 make 4 200. Their dates run through 1 to 28 January, well before the
        // chart's 30 days ending on 10 March.
        for (int i = 0; i < 42; ++i)
            rows.push_back(sale("m" + std::to_string(i), "k3", "test", 100,
                                utcText(DateTime::local(2026, 1, 1 + i % 28, 10, 0)), "Kasrlar"));
        Harness h([&rows](FakeBackend &backend) { backend.onJson("GET", "/sales", 200, rows); });
        DaromadScreen *screen = h.open();
        QTRY_VERIFY(screen->salesLoaded());
        QCOMPARE(screen->sales().size(), 45);

        const QList<QWidget *> top = visibleCards(screen, "topContentCard");
        // One card per content, ranked by income and not by number of sales: 50 000 for k1, 5 000
        // for k2, then 4 200 for k3 despite its 42 sales.
        QCOMPARE(top.size(), 3);
        QCOMPARE(top.first()->property("rank").toInt(), 1);
        QCOMPARE(textIn(top.first(), "cardTitle"), QStringLiteral("<b>Algebra</b>"));
        QCOMPARE(textIn(top.first(), "cardLine"), QString::fromUtf8("Kurslar  •  2 ta sotuv"));
        QCOMPARE(textIn(top.first(), "cardAmount"), QStringLiteral("50 000 so'm"));
        QCOMPARE(textIn(top.at(1), "cardLine"), QString::fromUtf8("Kontent  •  1 ta sotuv"));
        QCOMPARE(textIn(top.at(2), "cardAmount"), QStringLiteral("4 200 so'm"));

        const QList<QWidget *> sales = visibleCards(screen, "saleCard");
        // Of the 45 sales loaded, the history shows 30 cards.
        QCOMPARE(sales.size(), 30);
        // Newest first, in local time: 20:00 UTC is 01:00 of the next day here.
        QCOMPARE(textIn(sales.at(0), "cardTime"), QStringLiteral("10.03.2026 | 10:00"));
        // Names and titles carry tags on purpose: they must appear letter for letter, not as
        // formatting.
        QCOMPARE(textIn(sales.at(0), "cardBuyer"), QStringLiteral("Ali <i>Valiyev</i>"));
        QCOMPARE(textIn(sales.at(1), "cardTime"), QStringLiteral("10.03.2026 | 01:00"));
        QCOMPARE(textIn(sales.at(0), "cardLine"), QStringLiteral("Kurslar: <b>Algebra</b>"));
        QVERIFY(sales_test::labelsArePlain(screen));

        // Both Algebra sales are today's here; the chart counts the course kind only.
        const QList<income::DayStat> days = screen->chart()->days();
        QCOMPARE(days.last().date, QDate(2026, 3, 10));
        QCOMPARE(days.last().amounts[0], 50000.0);
        // Index 28 is 9 March, the UTC date of the 20:00 sale; zero there shows that days are cut
        // by local time.
        QCOMPARE(days.at(28).total(), 0.0);
    }

    void saleWithoutTimeShowsNone()
    {
        Json unknown = sale("s3", "k2", "poster", 5000, std::nullopt, "Afisha", "");
        unknown.erase("buyerName");
        Harness h([&unknown](FakeBackend &backend) {
            backend.onJson("GET", "/sales", 200, Json::array({unknown}));
        });
        DaromadScreen *screen = h.open();
        QTRY_VERIFY(screen->salesLoaded());
        const QList<QWidget *> sales = visibleCards(screen, "saleCard");
        QCOMPARE(sales.size(), 1);
        // Looked up directly, since textIn() would give the same empty text for a missing label
        // and a blank one.
        QVERIFY(!sales.first()->findChild<QLabel *>(QStringLiteral("cardTime")));
        QCOMPARE(textIn(sales.first(), "cardBuyer"), QStringLiteral("Noma'lum"));
        QCOMPARE(textIn(sales.first(), "cardLine"), QStringLiteral("Kontent: Afisha"));
    }

    void salesSectionOpens()
    {
        Harness h;
        DaromadScreen *screen = h.open();
        QTRY_VERIFY(screen->isVisible());
        QCOMPARE(screen->salesSectionButton()->accessibleName(), QStringLiteral("Sotuv bo'limi"));
        QTest::mouseClick(screen->salesSectionButton(), Qt::LeftButton);
        auto *section = qobject_cast<SotuvBolimiScreen *>(h.navigator->top());
        // The assignment inside the condition is intended: the top screen is read again on each
        // try until it is the sales section.
        QTRY_VERIFY(section = qobject_cast<SotuvBolimiScreen *>(h.navigator->top()));
        // Addresses are compared: the section must work with the very client the tab was given.
        QCOMPARE(&section->api, h.fixture.api.get());
    }

    void chipsLookAndHover()
    {
        Harness h;
        DaromadScreen *screen = h.open();
        QTRY_VERIFY(screen->isVisible());
        QStringList names;
        for (int i = 0; i < 4; ++i)
            names << screen->periodChip(i)->accessibleName();
        QCOMPARE(names, (QStringList{"Bugungi", "Bir haftalik", "Bir oylik", "Bir yillik"}));
        QCOMPARE(screen->periodChip(1)->cursor().shape(), Qt::PointingHandCursor);
        // A screen reader's press is a tap.
        screen->periodChip(3)->click();
        QCOMPARE(screen->selectedPeriod(), 3);
        QTRY_COMPARE(h.store->period(), QStringLiteral("year"));
    }

    void closedTabIgnoresLateHistory()
    {
        Harness h([](FakeBackend &backend) {
            backend.onJson("GET", "/sales", 200,
                           Json::array({sale("a", "k", "course", 1, "2026-03-01T00:00:00Z")}));
        });
        h.held.hold("sales");
        // Registered after the harness because the handler needs its held replies, and before
        // open(), which requests the history.
        h.fixture.backend.on("GET", "/sales", [&h](const FakeBackend::Request &) {
            h.held.waitFor("sales");
            return FakeBackend::json(200, Json::array({sale("a", "k", "course", 1, "2026-03-01T00:00:00Z")}));
        });
        DaromadScreen *screen = h.open();
        // The request must have reached the backend before the screen is deleted, or there would
        // be no late reply to test.
        QTRY_COMPARE(h.requestsTo(QStringLiteral("/sales")), 1);
        delete screen;
        // The key stays released, so the later request passes the same handler without waiting.
        h.held.release("sales");
        // A later history request, answered after the tab's own, finds the process still standing.
        QCOMPARE(await(h.fixture.api->getSalesHistory()).size(), std::size_t(1));
    }

private:
    // Reads the value as local time in the zone then in force: 10:00 in Tashkent becomes 05:00
    // UTC.
    static std::string utcText(const DateTime &value) { return value.toUtc().toIso8601().toStdString(); }
};

TOVREL_REGISTER_TEST(DaromadScreenTest);
#include "daromad_screen_test.moc"
