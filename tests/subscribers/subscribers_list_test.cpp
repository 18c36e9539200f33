/*
 * Checks the list of subscribers against a fake backend: its figures, tabs, search, sort modes,
 * join-date headings, columns and tile texts. A screen test builds a harness from subscriber rows
 * and group rows, opens the screen, changes it through the search field, a tab or the teacher
 * store, and reads the result back from the screen. The screen follows the store, so blocking or
 * removing a pupil there shows up in the figures and tiles. The expected results count from a
 * fixed today, 10 March 2026, and the dates in the rows are chosen around it.
 */
#include "support/test_main.h"

#include "subs_support.h"

#include "screens/subscribers/subscriber_look.h"
#include "widgets/form_controls.h"

#include <QLineEdit>

using namespace subs;
using Filter = SubscribersScreen::Filter;

namespace {

// Five subscribers: s1 in two groups, s2 in five, s3 and s4 in none, s5 joined today.
Json fiveRows()
{
    // The dates are out of order and fall under different headings: s5 today, s3 yesterday, s4 two
    // days back, s1 earlier in the month and s2 more than 30 days ago. Tests also reach s4 and s5
    // by their index, so the order of the rows matters.
    return Json::array({row("s1", "Ali", "Valiyev", "2026-03-01T10:00:00.000", "A100"),
                        row("s2", "Bobur", "Aliyev", "2026-02-01T10:00:00.000", "B200"),
                        row("s3", "Dilnoza", "Karimova", "2026-03-09T10:00:00.000", "ZX77"),
                        row("s4", "Jasur", "Tursunov", "2026-03-08T10:00:00.000", "J400"),
                        row("s5", "Malika", "Rahimova", "2026-03-10T08:00:00.000", "M500")});
}

Json fiveGroups()
{
    // s1 and s2 share two groups, listed in opposite order in g1 and g2. That makes seven
    // memberships for two pupils, so a count of memberships would show 7 where 2 is right.
    return Json::array({group("g1", "7-A", {"s1", "s2"}), group("g2", "8-B", {"s2", "s1"}),
                        group("g3", "9-C", {"s2"}), group("g4", "10-D", {"s2"}),
                        group("g5", "11-E", {"s2"})});
}

void setSearch(SubscribersScreen *screen, const QString &text)
{
    // setText changes the text without key presses; pending events are then run, so the caller can
    // read the filtered tiles on the next line.
    screen->searchField()->edit()->setText(text);
    drainEvents();
}

} // namespace

class SubscribersListTest : public QObject {
    Q_OBJECT
private slots:
    // The figures and the tab counts come from one store; the search changes none of them, a
    // pupil counts once however many groups hold it, and its tile shows only the first three.
    void figuresAndCounts()
    {
        {
            // The inner block ends this empty harness before the next one is built, so only one
            // backend and one screen live at a time.
            Harness h(Json::array(), Json::array());
            SubscribersScreen *screen = h.open();
            QCOMPARE(screen->figures(), (QStringList{"0", "+0", "0", "0"}));
            for (Filter f : {Filter::Barchasi, Filter::Faol, Filter::Oquvchilarim, Filter::Bloklangan})
                QCOMPARE(screen->tabCount(f), 0);
            QCOMPARE(screen->emptyText(), QStringLiteral("Obunachi topilmadi"));
        }
        Harness h(fiveRows(), fiveGroups());
        SubscribersScreen *screen = h.open();
        QCOMPARE(h.teacher->allSubscribers().size(), 5);
        // In order: all subscribers, those who joined today (s5), pupils in at least one group (s1
        // and s2), and blocked ones.
        const QStringList all{"5", "+1", "2", "0"};
        QCOMPARE(screen->figures(), all);
        QCOMPARE(screen->tabCount(Filter::Barchasi), 5);
        QCOMPARE(screen->tabCount(Filter::Faol), 5);
        QCOMPARE(screen->tabCount(Filter::Oquvchilarim), 2);
        QCOMPARE(screen->tileOf("s1")->chips(), (QStringList{"7-A", "8-B"}));
        // s2 is in five groups, but its tile stops after the third, in the order of the groups.
        QCOMPARE(screen->tileOf("s2")->chips(), (QStringList{"7-A", "8-B", "9-C"}));
        QVERIFY(screen->tileOf("s3")->chips().isEmpty());

        // Lower-case "zx7" finds the code ZX77, so the search also looks at codes and ignores case
        // there.
        setSearch(screen, "zx7");
        QCOMPARE(tileIds(screen), QStringList{"s3"});
        QCOMPARE(screen->figures(), all);
        QCOMPARE(screen->tabCount(Filter::Barchasi), 5);
        QCOMPARE(screen->tabCount(Filter::Oquvchilarim), 2);
        // A blank is in every full name.
        setSearch(screen, " ");
        QCOMPARE(screen->tiles().size(), 5);

        // Blocked and removed marks: a blocked pupil leaves "Jami" for "Bloklangan"; a removed one
        // leaves every figure but "Bugun", which counts the whole list.
        setSearch(screen, "");
        // s1 is in a group and s5 joined today, so each mark touches a figure besides the total.
        h.teacher->blockSubscriber("s1");
        h.teacher->removeSubscriber("s5");
        // The total is 5 - 1 blocked - 1 removed = 3. Today's figure stays +1 although s5 is gone,
        // and of the two pupils in groups only s2 is left.
        QCOMPARE(screen->figures(), (QStringList{"3", "+1", "1", "1"}));
        QCOMPARE(screen->tabCount(Filter::Bloklangan), 1);
        QVERIFY(!screen->tileOf("s5"));
    }

    // Each mode reorders the whole store, blocked and removed pupils too; within the join-date
    // groups the order of the store holds, so the most buying pupil who joined 40 days ago still
    // stands under "Oldingi", after every earlier heading.
    void sortModes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("store");
        QTest::addColumn<QStringList>("tiles");
        QTest::newRow("newest") << "newest" << QStringList{"n", "a", "m", "p", "old"}
                                << QStringList{"n", "a", "m", "p", "old"};
        // Sessions are a 90, p 50, m 20, old 5, n 0. This is the one mode that puts p before m, so
        // it shows that the order inside "Bu oy" follows the store.
        QTest::newRow("most active") << "most_active" << QStringList{"a", "p", "m", "old", "n"}
                                     << QStringList{"n", "a", "p", "m", "old"};
        // Purchases are old 4, m 3, p 2, a 1, n 0: the store starts with old, while the tiles
        // still end with it because of its heading.
        QTest::newRow("most purchases") << "most_purchases" << QStringList{"old", "m", "p", "a", "n"}
                                        << QStringList{"n", "a", "m", "p", "old"};
        // n never bought anything, so its join on 10 March counts as its last purchase and puts it
        // ahead of old's on 4 March.
        QTest::newRow("last purchase") << "last_purchase" << QStringList{"n", "old", "m", "p", "a"}
                                       << QStringList{"n", "a", "m", "p", "old"};
    }
    void sortModes()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, store);
        QFETCH(QStringList, tiles);
        // Joined: n today, a yesterday, m and p this month, old 40 days ago with the most purchases.
        Json rows = Json::array({row("old", "Olim", "Eski", "2026-01-29T09:00:00.000", "", "green", 5, 4),
                                 row("p", "Parda", "Q", "2026-02-24T09:00:00.000", "", "green", 50, 2),
                                 row("m", "Mohira", "Q", "2026-02-25T09:00:00.000", "", "green", 20, 3),
                                 row("a", "Anvar", "Q", "2026-03-09T09:00:00.000", "", "green", 90, 1),
                                 row("n", "Nodir", "Q", "2026-03-10T09:00:00.000", "", "green", 0, 0)});
        // The last purchases: old's on 4 March, m's on 3, p's on 2, a's on 1; n's is its join.
        Harness h(rows, Json::array());
        SubscribersScreen *screen = h.open();
        // m is blocked while the sort runs and unblocked after it. Had the sort passed over
        // blocked pupils, m would come back in its old place and the store order would not match.
        h.teacher->blockSubscriber("m");
        screen->setFilter(Filter::Barchasi);
        screen->chooseSort(key);
        h.teacher->unblockSubscriber("m");
        // The order of the store and that of the tiles are compared apart, since the headings
        // regroup the tiles without changing the store.
        QCOMPARE(storeIds(*h.teacher), store);
        QCOMPARE(tileIds(screen), tiles);
        QCOMPARE(screen->headings(), (QStringList{"Bugun", "Kecha", "Bu oy", "Oldingi"}));
        QCOMPARE(screen->sortKey(), key);
        // A new screen starts at "newest" whatever order the store keeps.
        h.navigator->pop();
        // The teacher store lives on after the screen is popped and keeps its last order; the
        // chosen sort key goes with the screen.
        auto *again = h.push(new SubscribersScreen);
        QCOMPARE(again->sortKey(), QStringLiteral("newest"));
    }

    // Only "Faol" and "Barchasi" list the same; each tab has its own empty text after a search.
    void tabsAndSearch_data()
    {
        // The tab travels as an int because a test column needs a type known to Qt's meta-object
        // system; it is also used as an index below.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("empty");
        QTest::newRow("all by first name, any case")
            << int(Filter::Barchasi) << "BOB" << QStringList{"s2"} << "";
        QTest::newRow("active by code") << int(Filter::Faol) << "j4" << QStringList{"s4"} << "";
        // The text spans both names, so it matches only if first and last name are searched as one
        // string. s2, Bobur Aliyev, contains "ali" but not the whole text.
        QTest::newRow("by last name and first")
            << int(Filter::Barchasi) << "ali valiyev" << QStringList{"s1"} << "";
        QTest::newRow("none found") << int(Filter::Barchasi) << "qqq" << QStringList{}
                                    << "Obunachi topilmadi";
        QTest::newRow("my pupils") << int(Filter::Oquvchilarim) << "" << QStringList{"s1", "s2"} << "";
        // Dilnoza (s3) is in the list but in no group, so this tab finds nobody and shows its own
        // text.
        QTest::newRow("my pupils, none found") << int(Filter::Oquvchilarim) << "Dilnoza" << QStringList{}
                                               << "Hali hech bir guruhga qo'shilmagan";
        QTest::newRow("blocked") << int(Filter::Bloklangan) << "" << QStringList{"s3"} << "";
        // "Ali" matches s1 and s2, but only s3 is blocked: the search works within the tab and
        // does not widen it.
        QTest::newRow("blocked, none found")
            << int(Filter::Bloklangan) << "Ali" << QStringList{} << "Bloklangan o'quvchilar yo'q";
    }
    void tabsAndSearch()
    {
        QFETCH(int, filter);
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        QFETCH(QString, empty);
        Harness h(fiveRows(), fiveGroups());
        SubscribersScreen *screen = h.open();
        // s3 and s5 are taken out of the ordinary tabs, so a row that wrongly showed a blocked or
        // removed pupil would fail on its ids.
        h.teacher->blockSubscriber("s3");
        h.teacher->removeSubscriber("s5");
        setSearch(screen, search);
        // The names must stand in the order of the Filter values, since `filter` picks one by
        // index. The real button is clicked here, so its link to the filter is tested as well.
        click(screen->findChild<QAbstractButton *>(QStringList{
            "filter_barchasi", "filter_faol", "filter_oquvchilarim", "filter_bloklangan"}[filter]));
        QCOMPARE(int(screen->filter()), filter);
        QStringList shown = tileIds(screen);
        // Only which pupils are shown matters in this test; sorting the ids keeps it independent
        // of the order of the tiles.
        shown.sort();
        QCOMPARE(shown, ids);
        // The text is empty as long as at least one tile is shown.
        QCOMPARE(screen->emptyText(), empty);
        const bool blocked = filter == int(Filter::Bloklangan);
        QCOMPARE(screen->findChild<QWidget *>("hintLine")->isVisible(), !blocked);
        if (blocked) {
            // The blocked tab is a plain list without join-date headings. In the row that finds
            // nobody the loop below has nothing to check.
            QVERIFY(screen->headings().isEmpty());
            for (SubscriberTile *tile : screen->tiles())
                QVERIFY(tile->isBlocked());
        }
        // The search stays when the tab changes.
        screen->setFilter(Filter::Faol);
        QCOMPARE(screen->searchField()->edit()->text(), search);
    }

    // The headings count whole days back from midnight, any part of a day before it being that
    // day; an unreadable join date is neither today's nor recent.
    void joinGroups_data()
    {
        QTest::addColumn<qint64>("hoursBefore");
        QTest::addColumn<QString>("heading");
        // The rows fit a count of days rounded up: 0 is "Bugun", 1 "Kecha", up to 6 "Bu hafta", up
        // to 29 "Bu oy", and from 30 "Oldingi".
        QTest::newRow("at midnight") << qint64(0) << "Bugun";
        QTest::newRow("later today") << qint64(-11) << "Bugun";
        QTest::newRow("an hour before midnight") << qint64(1) << "Kecha";
        QTest::newRow("24 h before") << qint64(24) << "Kecha";
        // One hour more than the row above: 25 / 24 rounds up to 2 days, so 23:00 on 8 March is no
        // longer "Kecha".
        QTest::newRow("25 h before") << qint64(25) << "Bu hafta";
        QTest::newRow("6 days before") << qint64(6 * 24) << "Bu hafta";
        QTest::newRow("7 × 24 h before") << qint64(7 * 24) << "Bu oy";
        QTest::newRow("29 days before") << qint64(29 * 24) << "Bu oy";
        QTest::newRow("30 × 24 h before") << qint64(30 * 24) << "Oldingi";
        // 06:00 on the following day is neither today nor yesterday, yet it is not 7 days back
        // either, so it falls under "Bu hafta".
        QTest::newRow("30 h after") << qint64(-30) << "Bu hafta";
    }
    void joinGroups()
    {
        QFETCH(qint64, hoursBefore);
        QFETCH(QString, heading);
        // Holds the time still while the test runs, so startOfDay gives the same midnight even
        // when the real date changes meanwhile.
        StillClock clock;
        const DateTime midnight = subscribers::startOfDay(clock.now());
        QCOMPARE(midnight, DateTime::local(2026, 3, 10));
        Subscriber s;
        // The sign is turned round: 25 hours before becomes midnight plus -25 hours, and a
        // negative row value lands after midnight.
        s.joinedAt = midnight.plus(std::chrono::hours(-hoursBefore));
        QCOMPARE(subscribers::joinGroupTitle(subscribers::joinGroupOf(s, midnight)), heading);
    }

    void unreadableJoinDate()
    {
        Json rows = fiveRows();
        // s5 was the only one to join today, so spoiling its date must take the figure from +1 to
        // +0. s4 loses the field altogether, which covers a missing date beside an unreadable one.
        rows[4]["joinedAt"] = "yesterday-ish";
        rows[3].erase("joinedAt");
        Harness h(rows, Json::array());
        SubscribersScreen *screen = h.open();
        QCOMPARE(screen->figures()[1], QStringLiteral("+0"));
        QCOMPARE(h.teacher->newSubscribersToday(DateTime::now()), 0);
        // s2, who joined 37 days before, brings up this heading anyway, so the two checks on the
        // last tiles are what place s4 and s5 under it.
        QCOMPARE(screen->headings().last(), QStringLiteral("Oldingi"));
        const QList<SubscriberTile *> tiles = screen->tiles();
        // Pupils without a usable date come after the dated ones and keep the order of the rows:
        // s4, then s5.
        QCOMPARE(tiles[tiles.size() - 1]->subscriber().id, QStringLiteral("s5"));
        QCOMPARE(tiles[tiles.size() - 2]->subscriber().id, QStringLiteral("s4"));
    }

    // One column below 720 whatever the room; two from 720 with at least 680 for the list.
    void columns_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << QSize(600, 900) << 1;
        // Just under the limit of 720, so the width alone keeps it at one column.
        QTest::newRow("700 wide") << QSize(700, 900) << 1;
        QTest::newRow("wide") << QSize(1280, 800) << 2;
    }
    void columns()
    {
        QFETCH(QSize, size);
        QFETCH(int, columns);
        Harness h(fiveRows(), Json::array(), {}, size);
        SubscribersScreen *screen = h.open();
        // The column count settles only after the window has been laid out, so it is retried
        // rather than read once.
        QTRY_COMPARE(screen->columns(), columns);
        if (columns == 2) {
            SubscriberTile *first = screen->tiles()[0];
            QTRY_VERIFY(first->width() > 300);
        }
    }

    // Tile texts: initials by grapheme, the activity mark, the purchases, the join time as stored.
    void tileTexts_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("mark");
        QTest::newRow("plain") << "ali"
                               << "Valiyev"
                               << "fire"
                               << "aV"
                               << "🔥";
        // The flag is two code points, four UTF-16 units, that form one visible character. Taking
        // the first QChar or the first code point would cut it apart.
        QTest::newRow("emoji first name") << "🇺🇿Zuhra"
                                          << "Ota"
                                          << "green"
                                          << "🇺🇿O"
                                          << "🟢";
        QTest::newRow("no first name") << ""
                                       << "Karimov"
                                       << "yellow"
                                       << "?K"
                                       << "🟡";
        // With both names empty there is a single "?", not one for each name.
        QTest::newRow("no names") << ""
                                  << ""
                                  << ""
                                  << "?"
                                  << "🔴";
        // A level that is not known gets the same mark as an empty one, the lowest.
        QTest::newRow("unknown level") << "Bek"
                                       << ""
                                       << "blue"
                                       << "B"
                                       << "🔴";
    }
    void tileTexts()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, level);
        QFETCH(QString, initials);
        QFETCH(QString, mark);
        // The byte arrays made by toUtf8 live until this statement ends, so the pointers are good
        // for the call to row and no longer.
        Json r = row("x", first.toUtf8().constData(), last.toUtf8().constData(), "2026-03-05T09:07:00.000Z",
                     "<b>X</b>", level.toUtf8().constData(), 1, 2);
        Harness h(Json::array({r}), Json::array());
        SubscribersScreen *screen = h.open();
        SubscriberTile *tile = screen->tileOf("x");
        QVERIFY(tile);
        // The letters keep their case, so "ali" gives "a" and not "A".
        QCOMPARE(tile->avatar()->text(), initials);
        QCOMPARE(labelText(tile, "tileLevel"), mark);
        QCOMPARE(labelText(tile, "tilePurchases"), QStringLiteral("2 xarid"));
        QCOMPARE(labelText(tile, "tileJoined"), QStringLiteral("05.03.2026 | 09:07"));
        auto *code = tile->findChild<QLabel *>("tileCode");
        // A QLabel guesses the format by default and would draw this code as a bold X; plain text
        // shows the tags as they were typed.
        QCOMPARE(code->textFormat(), Qt::PlainText);
        QCOMPARE(code->text(), QStringLiteral("<b>X</b>"));
    }
};

TOVREL_REGISTER_TEST(SubscribersListTest);
#include "subscribers_list_test.moc"
