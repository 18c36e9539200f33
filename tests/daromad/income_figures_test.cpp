/*
 * Checks the arithmetic behind the income tab without any widget: money and time texts, the table
 * of sale kinds, and the three groupings made from a list of sales. Sales are built as JSON rows
 * and parsed with Sale::listFromJson, so the groupings see them as they would come from a reply.
 * The grouping tests set a time zone and a fixed `now`, because the day a sale falls on depends on
 * both.
 */
#include "daromad_support.h"

#include "screens/daromad/income_figures.h"
#include "support/test_main.h"

using namespace daromad;

namespace {

QList<Sale> salesOf(const Json &rows)
{
    return Sale::listFromJson(rows);
}

// Lets a row be chosen by its local calendar time and still be written in UTC. In UTC+5, 9
// February 09:00 becomes 04:00 UTC.
std::string utcText(const DateTime &value)
{
    return value.toUtc().toIso8601().toStdString();
}

} // namespace

class IncomeFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void money_data()
    {
        // Digits are grouped in threes with spaces and the fraction is cut towards zero, so 0.9
        // gives 0 and -1234.5 gives -1 234. Not-a-number shows as 0.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << 0.0 << "0";
        QTest::newRow("a fraction of one") << 0.9 << "0";
        QTest::newRow("three digits") << 999.0 << "999";
        QTest::newRow("a thousand") << 1000.0 << "1 000";
        QTest::newRow("millions") << 1234567.0 << "1 234 567";
        QTest::newRow("fraction truncated, not rounded") << 1234567.8 << "1 234 567";
        QTest::newRow("six digits") << 150000.0 << "150 000";
        QTest::newRow("a refund keeps its sign before the digits") << -1234.5 << "-1 234";
        QTest::newRow("not a number") << std::nan("") << "0";
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, shown);
        QCOMPARE(income::fmt(amount), shown);
    }

    void timesAreLocal()
    {
        // The expected texts hold in UTC+5: 04:07 UTC is 09:07, and 20:00 UTC on 31 December is
        // already 01:00 in the next year.
        TimeZone zone("Asia/Tashkent");
        QCOMPARE(income::fmtDateTime(*DateTime::parse(u"2025-03-05T04:07:00Z")),
                 QStringLiteral("05.03.2025 | 09:07"));
        QCOMPARE(income::fmtDateTime(*DateTime::parse(u"2025-12-31T20:00:00Z")),
                 QStringLiteral("01.01.2026 | 01:00"));
        // A time without a zone is local already.
        QCOMPARE(income::fmtDateTime(*DateTime::parse(u"2025-03-05T14:07:00")),
                 QStringLiteral("05.03.2025 | 14:07"));
    }

    void saleKinds()
    {
        // The lookup is by exact name, so a capital letter is enough to miss. A miss is an empty
        // optional, for which the label and emoji have a general fallback. The index is also the
        // place in DayStat::amounts, so reordering the kinds shifts the sums checked in groupings.
        QCOMPARE(income::saleTypeIndex(QStringLiteral("live_test")), std::optional<int>(4));
        QVERIFY(!income::saleTypeIndex(QStringLiteral("Course")));
        QCOMPARE(income::typeLabel(std::nullopt), QStringLiteral("Kontent"));
        QCOMPARE(income::typeEmoji(std::nullopt), QString::fromUtf8("📦"));
        QStringList labels;
        for (int i = 0; i < income::kSaleTypeCount; ++i)
            labels << income::saleType(i).label;
        QCOMPARE(labels, (QStringList{"Kurslar", "Alohida darslar", "Testlar ishlanishi", "Testlar",
                                      "Jonli testlar", "Kitoblar"}));
        QCOMPARE(income::saleType(5).color, QColor(0xEC4899));
    }

    // 45 sales in UTC+5: two of one content, some without ids or times, today, 29 and 30 days
    // ago, one in the future, and one made at 20:00 UTC yesterday, which is today here.
    void groupings()
    {
        TimeZone zone("Asia/Tashkent");
        const DateTime now = DateTime::local(2026, 3, 10, 12, 0);
        Json rows = Json::array();
        rows.push_back(sale("a", "k1", "course", 30000, "2026-03-10T05:00:00Z", "Algebra"));
        rows.push_back(sale("b", "k1", "course", 20000, "2026-03-01T05:00:00Z", "Algebra"));
        rows.push_back(sale("c", "", "book", 1000, "2026-03-09T20:00:00Z", "Kitob"));
        rows.push_back(sale("", "", "test", 700, std::nullopt, "Bez vaqt"));
        // Removes the key itself, so a row without an id is covered as well as one with an empty
        // id.
        Json noIds = sale("", "", "lesson", 300, "2026-03-08T05:00:00Z", "Dars");
        noIds.erase("id");
        rows.push_back(noIds);
        rows.push_back(sale("d", "k2", "masala", 5000, utcText(DateTime::local(2026, 2, 9, 9, 0)), "29 kun"));
        // By the clock this is just 29 and a half days before `now`, but by the calendar it is 30,
        // so it must stay out of the daily figures.
        rows.push_back(
            sale("e", "k3", "masala", 4000, utcText(DateTime::local(2026, 2, 8, 23, 59)), "30 kun"));
        // About twelve hours ahead, yet already tomorrow, so it must not be counted as today.
        rows.push_back(
            sale("f", "k4", "live_test", 9000, utcText(DateTime::local(2026, 3, 11, 0, 1)), "Ertaga"));
        rows.push_back(sale("g", "k5", "poster", 8000, "2026-03-10T04:00:00Z", "Boshqa"));
        // With the nine rows above these make 45, more than the 30 that salesList keeps.
        for (int i = 0; i < 36; ++i)
            rows.push_back(sale("m" + std::to_string(i), "many", "test", 100,
                                utcText(DateTime::local(2026, 1, 1 + i % 28, 10, 0)), "Eski"));
        QCOMPARE(rows.size(), std::size_t(45));
        const QList<Sale> sales = salesOf(rows);

        const QList<Sale> recent = income::salesList(sales);
        QCOMPARE(recent.size(), 30);
        QCOMPARE(recent.first().id, QStringLiteral("f")); // the newest, in the future
        QCOMPARE(recent.at(1).id, QStringLiteral("a"));
        // The one without a time would come last; with 45 sales it is not among the 30.
        for (const Sale &s : recent)
            QVERIFY(s.createdAt.has_value());
        QList<Sale> few = sales.mid(0, 5);
        QCOMPARE(income::salesList(few).constLast().contentTitle, QStringLiteral("Bez vaqt"));

        // Ranked by revenue, not by count: Algebra leads with 30 000 + 20 000 from two sales,
        // though Eski has 36 sales worth 3 600. The sale titled Kitob has no content id either,
        // but it has a sale id and so stays out of the group with the empty key.
        const QList<income::TopContent> top = income::topContent(sales);
        QCOMPARE(top.first().title, QStringLiteral("Algebra"));
        QCOMPARE(top.first().count, 2);
        QCOMPARE(top.first().revenue, 50000.0);
        int noKey = 0;
        for (const income::TopContent &t : top) {
            if (t.title == QLatin1String("Bez vaqt") || t.title == QLatin1String("Dars")) {
                ++noKey;
                QCOMPARE(t.count, 2); // both sales without any id share the empty key
                QCOMPARE(t.revenue, 1000.0);
            }
            if (t.title == QLatin1String("Eski"))
                QCOMPARE(t.count, 36);
        }
        QCOMPARE(noKey, 1);
        // The sale of another kind is ranked too.
        QVERIFY(std::any_of(top.begin(), top.end(),
                            [](const auto &t) { return t.title == QLatin1String("Boshqa"); }));

        // Oldest day first, so 1 March, nine days before the last, is at 29 - 9 = 20.
        const QList<income::DayStat> days = income::computeDailyStats(sales, now);
        QCOMPARE(days.size(), 30);
        QCOMPARE(days.last().date, QDate(2026, 3, 10));
        QCOMPARE(days.first().date, QDate(2026, 2, 9));
        QCOMPARE(days.last().amounts[0], 30000.0); // today
        QCOMPARE(days.last().amounts[5], 1000.0);  // 20:00 UTC yesterday is 01:00 today here
        QCOMPARE(days.at(20).amounts[0], 20000.0); // 1 March
        QCOMPARE(days.first().amounts[2], 5000.0); // 29 days ago
        QCOMPARE(days.at(27).amounts[1], 300.0);   // the sale without ids
        // The sum over all days, 56 300, also catches a sale that was wrongly counted on a day not
        // checked above.
        double all = 0;
        for (const income::DayStat &day : days)
            all += day.total();
        // Not counted: 30 days ago, the future, the other kind, no time, January.
        QCOMPARE(all, 30000.0 + 20000 + 1000 + 5000 + 300);
    }

    // Day differences are calendar days: across the spring change a local day has 23 hours, so
    // counting in whole 24 hours would move the sale a day.
    void daylightSaving_data()
    {
        QTest::addColumn<QString>("sale");
        QTest::addColumn<int>("day");
        // From midnight on 1 March to midnight on 30 March 28 days and 23 hours pass, which whole
        // 24-hour steps would count as 28. The calendar gives 29, so the sale belongs at index 0.
        QTest::newRow("29 days back across the change") << QStringLiteral("2026-03-01T00:30:00") << 0;
        QTest::newRow("the day of the change") << QStringLiteral("2026-03-29T00:30:00") << 28;
        QTest::newRow("today") << QStringLiteral("2026-03-30T00:10:00") << 29;
    }
    void daylightSaving()
    {
        QFETCH(QString, sale);
        QFETCH(int, day);
        TimeZone zone("Europe/Berlin");
        const DateTime now = DateTime::local(2026, 3, 30, 10, 0);
        // The fetched text is also called `sale` and hides the helper, hence the qualified
        // daromad::sale.
        const QList<Sale> sales =
            salesOf(Json::array({daromad::sale("s", "k", "course", 100, sale.toStdString())}));
        const QList<income::DayStat> days = income::computeDailyStats(sales, now);
        QCOMPARE(days.at(day).amounts[0], 100.0);
        QCOMPARE(days.at(day).date, income::localDay(*DateTime::parse(sale)));
    }
};

TOVREL_REGISTER_TEST(IncomeFiguresTest);
#include "income_figures_test.moc"
