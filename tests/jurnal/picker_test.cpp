/*
 * Drives the screen for picking a group and then pupils in it, from the list of groups to the
 * value handed back to the caller. A fake backend serves fixed groups, and the screen tests push a
 * picker on a fresh harness, click its widgets and read the labels back. The sort and search rule
 * is also checked alone, through a static function that needs no screen. Where a result is
 * expected, the task from pushForResult is kept and awaited only after the picker has left the
 * top.
 */
#include "support/test_main.h"

#include "journal_support.h"

#include "screens/courses/guruh_student_picker_screen.h"
#include "screens/jurnal/guruh_card.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"

using namespace journal;

namespace {

// Pupils stored out of name order: the display sorts them, the result does not.
Json pickerGroups()
{
    Json data{{"createdAt", "2026-03-05T09:00:00.000"}};
    // p2 begins with a small letter and p4 has no last name, so the sort is tried on both. The
    // true flag makes p2 show the offline mark where p3 shows its code.
    data["students"] = Json::array({pupil("p1", "Zarina", "Olimova", "2025-12-09T10:00:00.000", false, "Z9"),
                                    pupil("p2", "aziz", "Karimov", "2026-03-05T10:00:00.000", true),
                                    pupil("p3", "Bekzod", "Azizov", "2024-06-07T10:00:00.000", false, "B2"),
                                    pupil("p4", "Dilnoza", "", "2024-06-07T10:00:00.000", false, "D4")});
    // The second group has no name and no pupils, only a colour, which serves the checks of the
    // fallback initial and of the empty group.
    return Json::array({groupRow("g1", "10-B", data), groupRow("g2", "", J(R"({"color":"#10B981"})"))});
}

// Reads the ids back from the tiles' object names, in tile order, by cutting off the
// "pickerPupil_" prefix. The prefix here has to match the one the screen gives its tiles.
QStringList pickerShownIds(const GuruhStudentPickerScreen *picker)
{
    QStringList ids;
    for (QAbstractButton *tile : picker->pupilTiles())
        ids << tile->objectName().mid(int(strlen("pickerPupil_")));
    return ids;
}

} // namespace

class PickerTest : public QObject {
    Q_OBJECT
private slots:
    void shown_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        // A case-sensitive sort would put "aziz" last, after "Zarina"; lower-cased it comes first.
        QTest::newRow("all, by lower-cased full name") << "" << QStringList{"p2", "p3", "p4", "p1"};
        // p2 matches by first name and p3 by last name, "Azizov".
        QTest::newRow("a query matches any part") << "aziz" << QStringList{"p2", "p3"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void shown()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        // The group is built without the store, so the id and name are added to the row's data by
        // hand before parsing.
        Guruh guruh = Guruh::fromJson([] {
            Json g = pickerGroups()[0]["data"];
            g["id"] = "g1";
            g["name"] = "10-B";
            return g;
        }());
        QStringList result;
        for (const Subscriber &s : GuruhStudentPickerScreen::shownStudents(guruh, query))
            result << s.id;
        QCOMPARE(result, ids);
    }

    // The whole road: a group, a search, select all within it, a tap, and the result in the
    // group's stored order.
    void picking()
    {
        Harness h(
            [](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 200, pickerGroups()); });
        await(h.guruh->load());
        auto *picker = new GuruhStudentPickerScreen;
        // Not awaited yet: the result comes only from the clicks further down.
        Task<QVariant> result = h.navigator->pushForResult(picker);
        drainEvents();
        QCOMPARE(picker->appBar()->title()->text(), QStringLiteral("Guruh tanlash"));
        QCOMPARE(picker->guruhCards().size(), 2);
        GuruhCard *second = picker->guruhCards()[1];
        // The name is empty, so the initial falls back to "G".
        QCOMPARE(second->initialTile()->text(), QStringLiteral("G"));
        QCOMPARE(second->color(), QColor(0x10, 0xB9, 0x81));
        QCOMPARE(picker->guruhCards()[0]->dateLabel()->text(), QStringLiteral("5 mar 2026"));
        QVERIFY(!picker->okButton()->isVisible());

        click(picker->guruhCards()[0]);
        QCOMPARE(picker->appBar()->title()->text(), QStringLiteral("10-B"));
        QCOMPARE(pickerShownIds(picker), (QStringList{"p2", "p3", "p4", "p1"}));
        // The count is that of the whole group: it is still 4 below, when the search leaves two
        // tiles.
        QCOMPARE(labelText(picker, "pickerCount"), QStringLiteral("4 ta o'quvchi"));
        QCOMPARE(labelText(picker->pupilTiles()[0], "pickerPupilMark"), QStringLiteral("Oflayn"));
        QCOMPARE(labelText(picker->pupilTiles()[1], "pickerPupilMark"), QStringLiteral("#B2"));
        QCOMPARE(labelText(picker->pupilTiles()[0], "pupilAvatar"), QStringLiteral("A"));
        QVERIFY(!picker->okButton()->isEnabled());
        QCOMPARE(picker->okButton()->text(), QStringLiteral("OK"));

        // Spaces around the query and its case must not matter.
        picker->searchField()->edit()->setText("  AZIZ ");
        QCOMPARE(pickerShownIds(picker), (QStringList{"p2", "p3"}));
        QCOMPARE(labelText(picker, "pickerCount"), QStringLiteral("4 ta o'quvchi"));
        QCOMPARE(picker->selectAllButton()->text(), QStringLiteral("Barchasini belgilash"));
        // Selects just the two tiles the search left, p2 and p3, hence "OK (2)".
        click(picker->selectAllButton());
        QCOMPARE(picker->selectAllButton()->text(), QStringLiteral("Belgilarni olib tashlash"));
        QCOMPARE(picker->okButton()->text(), QStringLiteral("OK (2)"));
        // The two stay selected, but with four tiles shown not all are marked, so the button
        // offers to select all again.
        picker->searchField()->edit()->clear();
        QCOMPARE(picker->selectAllButton()->text(), QStringLiteral("Barchasini belgilash"));
        // The selection goes from p2, p3 to p1, p2, p3, and the next click leaves p1, p3: two
        // again.
        click(picker->pupilTiles()[3]); // Zarina, stored first
        click(picker->pupilTiles()[0]); // aziz off again
        QCOMPARE(picker->okButton()->text(), QStringLiteral("OK (2)"));
        QVERIFY(picker->okButton()->isEnabled() && picker->okButton()->isVisible());
        click(picker->okButton());
        QTRY_VERIFY(h.top() != picker);
        const QVariant value = await(std::move(result));
        QVERIFY(value.canConvert<GuruhStudentSelection>());
        const auto selection = value.value<GuruhStudentSelection>();
        QCOMPARE(selection.guruhId, QStringLiteral("g1"));
        QCOMPARE(selection.guruhName, QStringLiteral("10-B"));
        QStringList chosen;
        for (const Subscriber &s : selection.students)
            chosen << s.id;
        // p3 was marked first and is shown first, yet p1 leads because it is stored first.
        QCOMPARE(chosen, (QStringList{"p1", "p3"}));
    }

    // Select all over a pupil-less group does nothing; back returns to the list, then leaves
    // without a value.
    void emptyGroupAndBack()
    {
        Harness h(
            [](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 200, pickerGroups()); });
        await(h.guruh->load());
        auto *picker = new GuruhStudentPickerScreen;
        Task<QVariant> result = h.navigator->pushForResult(picker);
        drainEvents();
        click(picker->guruhCards()[1]);
        QCOMPARE(labelText(picker, "pickerCount"), QStringLiteral("0 ta o'quvchi"));
        QVERIFY(child(picker, "pickerNoPupils")->isVisible());
        // With no pupils, "all are selected" would hold trivially; the label must not flip and OK
        // must stay disabled.
        click(picker->selectAllButton());
        QCOMPARE(picker->selectAllButton()->text(), QStringLiteral("Barchasini belgilash"));
        QVERIFY(!picker->okButton()->isEnabled());
        click(picker->appBar()->backButton());
        // The first back only changes the view inside the same screen; the second one closes it.
        QCOMPARE(h.top(), picker);
        QCOMPARE(picker->appBar()->title()->text(), QStringLiteral("Guruh tanlash"));
        click(picker->appBar()->backButton());
        QTRY_VERIFY(h.top() != picker);
        // An invalid QVariant tells the caller that nothing was picked.
        QVERIFY(!await(std::move(result)).isValid());
    }

    // An empty list from the backend shows the placeholder, and OK stays hidden as it does on the
    // list of groups.
    void noGroups()
    {
        Harness h(
            [](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 200, Json::array()); });
        auto *picker = h.push(new GuruhStudentPickerScreen);
        QVERIFY(child(picker, "pickerNoGroups")->isVisible());
        QVERIFY(!picker->okButton()->isVisible());
    }
};

TOVREL_REGISTER_TEST(PickerTest);
#include "picker_test.moc"
