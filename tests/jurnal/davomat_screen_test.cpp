/*
 * Drives the attendance grid and the archive of closed months through their widgets, against a
 * fake backend that records the requests it gets. A test builds a Harness from a set of routes,
 * loads the group store, pushes a screen, then clicks widgets found by object name and waits for
 * layers, requests or snacks. The load comes before the push, because a screen is built from a
 * group looked up in the store. Results are read from the widgets, from the store behind h.guruh,
 * from the recorded requests and, for exports, from the files the share recorder caught.
 */
#include "support/test_main.h"

#include "export_recorder.h"
#include "journal_support.h"
#include "report_readers.h"

#include "screens/jurnal/davomat_arxiv_screen.h"
#include "screens/jurnal/davomat_screen.h"
#include "support/settled.h"
#include "widgets/app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"

#include <QCalendarWidget>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

using namespace journal;

namespace {

// 7-A: two pupils, two days, one mark; "Bo'sh": no pupils; "Yangi": pupils and no days.
Json attendanceGroups()
{
    // The pupils' ids "s1" and "s2" come back in the cell names, in the attendance map and in the
    // saved JSON, so renaming one here breaks lookups all over the tests.
    Json first{{"createdAt", "2026-01-10T09:00:00.000"}};
    first["students"] = Json::array({pupil("s1", "Ali", "Valiyev", "2024-01-01T00:00:00.000Z", false, "U1"),
                                     pupil("s2", "Bobur", "Aliyev", "2025-03-05T10:00:00.000Z", true)});
    // Two lesson days with a gap between them: ranges can then hold both, one or neither, and a
    // new day can be put in the middle.
    first["attendanceDates"] = Json::array({"2026-03-02", "2026-03-10"});
    // A mark is stored as presence, slash, task. Just one of the four cells is filled, so tests
    // can change or clear an existing mark (s1) as well as set a fresh one (s2).
    first["attendance"] = J(R"({"s1": {"2026-03-02": "B/G"}})");
    Json second{{"createdAt", "2026-01-10T09:00:00.000"}};
    // A day is present although there are no pupils, so this group reaches the "no pupils" text
    // and not the "no dates" one.
    second["attendanceDates"] = Json::array({"2026-03-02"});
    Json third{{"createdAt", "2026-01-10T09:00:00.000"}};
    third["students"] = Json::array({pupil("s3", "Vali", "Karimov", "2024-01-01T00:00:00.000Z")});
    return Json::array(
        {groupRow("a1", "7-A", first), groupRow("a2", "Bo'sh", second), groupRow("a3", "Yangi", third)});
}

// The status reaches the PATCH route alone. With 500 saves fail while loading and the notify route
// still answer 200.
void davomatScreenRoutes(FakeBackend &backend, int patchStatus = 200)
{
    // The answer is fixed: a PATCH does not alter it, so a later load brings back the marks above
    // even after a successful save. The reload tests depend on that.
    backend.onJson("GET", "/contents/my/journal", 200, attendanceGroups());
    backend.onJson("POST", "/attendance-telegram/notify", 200, J("{}"));
    echoPatches(backend, patchStatus);
}

// The id must belong to a group that the journal route serves, since the result of the lookup is
// dereferenced straight away.
DavomatScreen *openGrid(Harness &h, const char *id = "a1")
{
    await(h.guruh->load());
    return h.push(new DavomatScreen(*h.guruh->find(QString::fromLatin1(id))));
}

// Finds a cell by its composed name, such as cell_s1_2026-03-02. The result is null when that cell
// has not been built, which the long grid test uses to tell which columns exist.
QAbstractButton *cellOf(QWidget *screen, const char *student, const char *date)
{
    return screen->findChild<QAbstractButton *>(
        QStringLiteral("cell_%1_%2").arg(QLatin1String(student), QLatin1String(date)));
}

QString markIn(const Harness &h, const char *date, const char *student, const char *group = "a1")
{
    return h.guruh->find(QString::fromLatin1(group))
        ->attendance.value(QString::fromLatin1(student))
        .value(QString::fromLatin1(date), QStringLiteral("<none>"));
}

// Taps the cell, then the given chips of the mark picker and "OK".
void mark(Harness &h, QWidget *screen, const char *student, const char *date, const QStringList &chips)
{
    click(cellOf(screen, student, date));
    QTRY_VERIFY(layer(h, QStringLiteral("MarkPicker")));
    ModalLayer *sheet = layer(h, QStringLiteral("MarkPicker"));
    // Chips toggle within their own half of the mark. From "B/G", clicking presence_B empties the
    // presence, while presence_Y replaces it and leaves the task alone. An empty list just opens
    // the picker and confirms.
    for (const QString &chip : chips) {
        auto *button = sheet->findChild<QAbstractButton *>(chip);
        QVERIFY2(button, qPrintable(chip));
        button->click();
    }
    click(sheet->findChild<QAbstractButton *>(QStringLiteral("markOk")));
    // Waits until the picker is gone, so a caller can mark another cell at once without getting
    // hold of the old sheet.
    QTRY_VERIFY(!layer(h, QStringLiteral("MarkPicker")));
}

QColor cellColour(QAbstractButton *cell)
{
    // Renders the cell and samples one pixel near its top left corner, so the comparison is with
    // what is really painted and not with a style property.
    return cell->grab().toImage().pixelColor(4, 4);
}

// Matches by the start of the route and keeps the order in which the backend recorded the
// requests, so index 0 is the oldest. "/contents/" takes in all groups, "/contents/a1" narrows it
// to one.
QList<FakeBackend::Request> requestsUnder(const Harness &h, const QString &method, const QString &prefix)
{
    QList<FakeBackend::Request> found;
    for (const FakeBackend::Request &r : h.fixture.backend.requests())
        if (r.method == method && r.route.startsWith(prefix))
            found.append(r);
    return found;
}

GradientButton *saveButton(QWidget *screen)
{
    return screen->findChild<GradientButton *>(QStringLiteral("davomatSave"));
}

// Picks the export format, then the range, on the sheets the export opens.
void pickRange(Harness &h, const char *format, QDate from, QDate to)
{
    // The caller must have clicked the download button already. The two sheets open one after the
    // other, so each is awaited before its widgets are looked up.
    QTRY_VERIFY(layer(h, QStringLiteral("ExportFormatSheet")));
    click(layer(h, QStringLiteral("ExportFormatSheet"))
              ->findChild<QAbstractButton *>(QString::fromLatin1(format)));
    QTRY_VERIFY(layer(h, QStringLiteral("DateRangePicker")));
    ModalLayer *picker = layer(h, QStringLiteral("DateRangePicker"));
    picker->findChild<QCalendarWidget *>(QStringLiteral("rangeStart"))->setSelectedDate(from);
    picker->findChild<QCalendarWidget *>(QStringLiteral("rangeEnd"))->setSelectedDate(to);
    click(picker->findChild<QAbstractButton *>(QStringLiteral("rangeConfirm")));
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. Every test has its own Harness, so no marks or
// requests carry over.
class DavomatScreenTest : public QObject {
    Q_OBJECT

private slots:
    // "shown" is the object name of the part expected on screen. In the two gap cases the download
    // button stays in place but disabled, whereas the save button is hidden.
    void showsTheGroupOrItsGaps_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("saveBar");
        QTest::newRow("grid") << "a1"
                              << "davomatGrid" << true << true;
        QTest::newRow("no pupils") << "a2"
                                   << "davomatNoPupils" << false << false;
        QTest::newRow("no dates") << "a3"
                                  << "davomatNoDates" << false << false;
    }
    void showsTheGroupOrItsGaps()
    {
        QFETCH(QString, group);
        QFETCH(QString, shown);
        QFETCH(bool, download);
        QFETCH(bool, saveBar);
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b); });
        // The temporary byte array lives until the end of this full expression, so the pointer
        // stays valid for the whole openGrid call.
        DavomatScreen *screen = openGrid(h, group.toLatin1().constData());
        QWidget *part = screen->findChild<QWidget *>(shown);
        QVERIFY(part && part->isVisible());
        QCOMPARE(screen->findChild<QWidget *>(QStringLiteral("davomatDownload"))->isEnabled(), download);
        QCOMPARE(saveButton(screen)->isVisible(), saveBar);
        // The text is compared for the gap cases alone, where the part is a label; the grid of
        // "a1" is not read as one.
        if (group == QLatin1String("a2"))
            QCOMPARE(qobject_cast<QLabel *>(part)->text(), QStringLiteral("Bu sinfda o'quvchilar yo'q"));
        if (group == QLatin1String("a3"))
            QCOMPARE(qobject_cast<QLabel *>(part)->text(),
                     QStringLiteral("Hali sana qo'shilmagan.\nYuqoridagi + tugmasi orqali qo'shing."));
    }

    void laysOutTheGrid()
    {
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b); });
        DavomatScreen *screen = openGrid(h);
        QCOMPARE(labelText(screen, "davomatTitle"), QStringLiteral("Davomat — 7-A"));
        QAbstractButton *cell = cellOf(screen, "s1", "2026-03-02");
        QVERIFY(cell);
        QCOMPARE(cell->size(), QSize(DavomatScreen::kDateWidth, DavomatScreen::kRowHeight));
        // The stored "B/G" is split over two signals: the presence letter is the cell's text and
        // the task half shows as its background, here green for G.
        QCOMPARE(cell->text(), QStringLiteral("B"));
        QCOMPARE(cellColour(cell), QColor(0x86, 0xEF, 0xAC));
        // The pupil s2 has no mark that day, so a cell painted green regardless of its data would
        // be caught here.
        QVERIFY(cellColour(cellOf(screen, "s2", "2026-03-02")) != QColor(0x86, 0xEF, 0xAC));
        // The names stay while the days scroll sideways.
        auto *dates = screen->findChild<QScrollArea *>(QStringLiteral("davomatDates"));
        QVERIFY(dates);
        // Both left edges are mapped into the screen's coordinates to make them comparable. A
        // difference of 0 means the scroll area and the widget two levels above the cell start at
        // the same x.
        QCOMPARE(dates->mapTo(screen, QPoint()).x() -
                     cell->parentWidget()->parentWidget()->mapTo(screen, QPoint()).x(),
                 0);
        // 2 March 2026 is a Monday and 8 March a Sunday, the two ends of the week. Text that is
        // not a date gives an empty name.
        QCOMPARE(DavomatScreen::weekdayName(QStringLiteral("2026-03-02")), QStringLiteral("Dush"));
        QCOMPARE(DavomatScreen::weekdayName(QStringLiteral("2026-03-08")), QStringLiteral("Yak"));
        QCOMPARE(DavomatScreen::weekdayName(QStringLiteral("dars")), QString());
    }

    // A year of lessons builds only the day columns in sight, not thousands of cells at once: the
    // rest come as the days are scrolled to, each in its column.
    void aLongGridBuildsTheDaysInSight()
    {
        // With 25 pupils, 400 days make 10,000 cells if the whole grid is built. The days run from
        // 2025-01-01 to 2026-02-04.
        constexpr int kDays = 400;
        Json data{{"createdAt", "2026-01-10T09:00:00.000"}};
        Json students = Json::array();
        for (int p = 0; p < 25; ++p) {
            const std::string id = "p" + std::to_string(p);
            students.push_back(pupil(id.c_str(), "Ali", "Valiyev", "2024-01-01T00:00:00.000Z"));
        }
        data["students"] = students;
        Json days = Json::array();
        const QDate first(2025, 1, 1);
        for (int d = 0; d < kDays; ++d)
            days.push_back(first.addDays(d).toString(Qt::ISODate).toStdString());
        data["attendanceDates"] = days;
        // The single mark sits on the very last day, so a column built late proves that it fetched
        // its own data. It has no slash, and the whole text counts as the presence.
        data["attendance"] =
            Json{{"p0", {{first.addDays(kDays - 1).toString(Qt::ISODate).toStdString(), "Y"}}}};
        Harness h([data](FakeBackend &b) {
            b.onJson("GET", "/contents/my/journal", 200, Json::array({groupRow("long", "Yil", data)}));
        });
        DavomatScreen *screen = openGrid(h, "long");
        // Searches anew on each call, because cells are created while the grid is in use and an
        // earlier list would be out of date.
        const auto cells = [screen] {
            return screen->findChildren<QAbstractButton *>(QRegularExpression("^cell_"));
        };
        QVERIFY(!cells().isEmpty());
        // The limit is 25 * 400 / 4 = 2,500 cells, or 100 day columns. It leaves room for wide
        // windows and still fails if the whole grid is built.
        QVERIFY2(cells().size() < 25 * kDays / 4, qPrintable(QString::number(cells().size())));
        QVERIFY(cellOf(screen, "p0", "2025-01-01"));
        const QString last = first.addDays(kDays - 1).toString(Qt::ISODate);
        // The last day must be missing before the scroll; otherwise finding it afterwards would
        // prove nothing.
        QVERIFY(!cellOf(screen, "p0", last.toLatin1().constData()));
        auto *dates = screen->findChild<QScrollArea *>(QStringLiteral("davomatDates"));
        // Until the layout has run, the scroll bar's maximum is 0 and setting it would move
        // nothing.
        QTRY_VERIFY(dates->horizontalScrollBar()->maximum() > 0);
        dates->horizontalScrollBar()->setValue(dates->horizontalScrollBar()->maximum());
        // There is no wait after the scroll: the columns now in sight must have been built by the
        // time setValue returns.
        QAbstractButton *cell = cellOf(screen, "p0", last.toLatin1().constData());
        QVERIFY(cell);
        QCOMPARE(cell->text(), QStringLiteral("Y"));
        // The position follows from the day's index in the full list, 399 * kDateWidth, and not
        // from the order in which columns were built.
        QCOMPARE(cell->x(), (kDays - 1) * DavomatScreen::kDateWidth);
        QVERIFY(cell->isVisible());
    }

    // "stored" is the mark expected in the store and "presence" the text expected in the cell. The
    // two differ because the task half shows as colour alone.
    void marksThroughThePicker_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("presence");
        QTest::addColumn<QColor>("colour");
        // A default QColor is invalid and stands for "no task colour", which the test below checks
        // in a different way.
        const QColor none;
        QTest::newRow("set both") << "s2" << QStringList{"presence_K", "task_R"} << "K/R"
                                  << "K" << QColor(0xFC, 0xA5, 0xA5);
        // The slash stays when the presence is empty, so "/S" can be told from a presence mark
        // such as "Y/".
        QTest::newRow("task only: empty, coloured cell") << "s2" << QStringList{"task_S"} << "/S"
                                                         << "" << QColor(0xFD, 0xE6, 0x8A);
        QTest::newRow("presence only") << "s2" << QStringList{"presence_Y"} << "Y/"
                                       << "Y" << none;
        // s1 starts with "B/G", so both clicks hit chips that are already chosen and switch them
        // off. The entry is then removed from the store instead of being kept as a bare slash.
        QTest::newRow("clearing both removes the mark")
            << "s1" << QStringList{"presence_B", "task_G"} << "<none>"
            << "" << none;
        // Choosing Y drops B, as one presence can be chosen at a time; the untouched task G
        // survives, giving "Y/G" and the green background.
        QTest::newRow("switching the chosen one") << "s1" << QStringList{"presence_Y"} << "Y/G"
                                                  << "Y" << QColor(0x86, 0xEF, 0xAC);
        QTest::newRow("confirming unchanged") << "s1" << QStringList{} << "B/G"
                                              << "B" << QColor(0x86, 0xEF, 0xAC);
    }
    void marksThroughThePicker()
    {
        QFETCH(QString, student);
        QFETCH(QStringList, chips);
        QFETCH(QString, stored);
        QFETCH(QString, presence);
        QFETCH(QColor, colour);
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b); });
        DavomatScreen *screen = openGrid(h);
        // Kept in a named variable because its pointer is used in several statements; a temporary
        // would be gone after the first.
        const QByteArray id = student.toLatin1();
        QVERIFY(!saveButton(screen)->isEnabled());
        mark(h, screen, id.constData(), "2026-03-02", chips);
        QCOMPARE(markIn(h, "2026-03-02", id.constData()), stored);
        QAbstractButton *cell = cellOf(screen, id.constData(), "2026-03-02");
        QCOMPARE(cell->text(), presence);
        // Rows without a task have no exact background to compare with, so the check is that the
        // cell is neither the green of G nor the red of R.
        if (colour.isValid())
            QCOMPARE(cellColour(cell), colour);
        else
            QVERIFY(cellColour(cell) != QColor(0x86, 0xEF, 0xAC) &&
                    cellColour(cell) != QColor(0xFC, 0xA5, 0xA5));
        // Nothing is sent before "Saqlash"; confirming always enables it.
        QVERIFY(requestsUnder(h, "PATCH", "/contents/").isEmpty());
        QVERIFY(saveButton(screen)->isEnabled());
        // The day counts as changed once the picker is confirmed, even in the row where the mark
        // itself stays "B/G".
        QCOMPARE(screen->changedDates(), QStringList{"2026-03-02"});
    }

    void dismissingThePickerChangesNothing()
    {
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b); });
        DavomatScreen *screen = openGrid(h);
        click(cellOf(screen, "s1", "2026-03-02"));
        QTRY_VERIFY(layer(h, QStringLiteral("MarkPicker")));
        layer(h, QStringLiteral("MarkPicker"))->close();
        // Nothing is expected to happen, so there is no event to wait for. Letting the network go
        // idle first gives a late change the time to show up.
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(markIn(h, "2026-03-02", "s1"), QStringLiteral("B/G"));
        QVERIFY(screen->changedDates().isEmpty());
    }

    void savesAndNotifiesTheChangedDays()
    {
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b); });
        DavomatScreen *screen = openGrid(h);
        // The steps build on each other: s2 gets "B/", then the third call adds the task and makes
        // it "B/S", while s1 goes from "B/G" to "B/". One day is touched twice to test for
        // duplicates.
        mark(h, screen, "s2", "2026-03-10", {"presence_B"});
        mark(h, screen, "s1", "2026-03-02", {"task_G"});
        mark(h, screen, "s2", "2026-03-10", {"task_S"});
        click(saveButton(screen));
        // The notify request follows a successful save, so once it has been recorded the PATCH is
        // there too and can be read without waiting.
        QTRY_COMPARE(requestsUnder(h, "POST", "/attendance-telegram/notify").size(), 1);
        Json body = requestsUnder(h, "POST", "/attendance-telegram/notify")[0].json();
        QVERIFY(body["guruhId"] == "a1");
        // The days are listed in the order they were first marked, not by date, and 2026-03-10
        // comes once although it was marked twice.
        QVERIFY(body["dates"] == J(R"(["2026-03-10", "2026-03-02"])"));
        Json saved = requestsUnder(h, "PATCH", "/contents/a1")[0].json();
        QVERIFY(saved["data"]["attendance"]["s2"]["2026-03-10"] == "B/S");
        QVERIFY(saved["data"]["attendance"]["s1"]["2026-03-02"] == "B/");
        // The changed days are awaited because the notify request can be recorded before the
        // screen has finished with the save. Emptying the list is also what disables the save
        // button again.
        QTRY_VERIFY(screen->changedDates().isEmpty());
        QCOMPARE(snack(h)->text, QStringLiteral("Davomat saqlandi"));
        QCOMPARE(snack(h)->background, QColor(0x10, 0xB9, 0x81));
        QVERIFY(!saveButton(screen)->isEnabled());
    }

    void aFailedSaveKeepsTheMarks()
    {
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b, 500); });
        DavomatScreen *screen = openGrid(h);
        mark(h, screen, "s2", "2026-03-10", {"presence_Y"});
        click(saveButton(screen));
        QTRY_VERIFY(snack(h).has_value());
        QCOMPARE(snack(h)->text, QStringLiteral("Saqlashda xatolik yuz berdi"));
        QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        // After a failure the day must stay in the list and the button stay enabled, so the user
        // can simply press save again.
        QCOMPARE(screen->changedDates(), QStringList{"2026-03-10"});
        QVERIFY(saveButton(screen)->isEnabled());
        QCOMPARE(markIn(h, "2026-03-10", "s2"), QStringLiteral("Y/"));
        // Notifying after a failed save would announce marks the backend does not have.
        QVERIFY(requestsUnder(h, "POST", "/attendance-telegram/notify").isEmpty());
        // A reload of the groups brings the old data, and the unsaved mark stays on top of it.
        await(h.guruh->load());
        QCOMPARE(markIn(h, "2026-03-10", "s2"), QStringLiteral("Y/"));
        QCOMPARE(markIn(h, "2026-03-02", "s1"), QStringLiteral("B/G"));
        QCOMPARE(cellOf(screen, "s2", "2026-03-10")->text(), QStringLiteral("Y"));
    }

    void aReloadKeepsPendingMarksUntilSaved()
    {
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b); });
        DavomatScreen *screen = openGrid(h);
        // Taking a mark away is a pending change as well. Each load brings "B/G" back for s1, so
        // the removal has to be laid over the loaded data just like a new mark.
        mark(h, screen, "s1", "2026-03-02", {"presence_B", "task_G"}); // cleared
        mark(h, screen, "s2", "2026-03-02", {"presence_K"});
        // Two loads in a row check that the pending marks are applied to every reload and are not
        // used up by the first one.
        await(h.guruh->load());
        await(h.guruh->load());
        QCOMPARE(markIn(h, "2026-03-02", "s1"), QStringLiteral("<none>"));
        QCOMPARE(markIn(h, "2026-03-02", "s2"), QStringLiteral("K/"));
        click(saveButton(screen));
        QTRY_VERIFY(screen->changedDates().isEmpty());
        // Saved: now the backend's data has the last word.
        await(h.guruh->load());
        // The journal route still serves the fixture, which knows nothing of the save. So s2 falls
        // back to no mark and s1 to "B/G", showing that nothing pending is left over.
        QCOMPARE(markIn(h, "2026-03-02", "s2"), QStringLiteral("<none>"));
        QCOMPARE(markIn(h, "2026-03-02", "s1"), QStringLiteral("B/G"));
    }

    void notifiesEvenWhenThePageClosedDuringTheSave()
    {
        Harness h([](FakeBackend &b) {
            davomatScreenRoutes(b);
            b.onPrefix("PATCH", "/contents/", [](const FakeBackend::Request &request) {
                FakeBackend::Response response =
                    FakeBackend::json(200, Json{{"id", "a1"}, {"data", request.json()["data"]}});
                // The 300 ms delay holds the save open long enough for the page to be closed while
                // the request is under way.
                response.delayMs = 300;
                return response;
            });
        });
        DavomatScreen *screen = openGrid(h);
        mark(h, screen, "s2", "2026-03-10", {"presence_B"});
        click(saveButton(screen));
        QVERIFY(screen->isSaving());
        // The QPointer turns null when the screen is destroyed. The raw pointer must not be used
        // after the wait on it below.
        QPointer<DavomatScreen> watch(screen);
        h.navigator->popScreen(screen, {});
        QTRY_VERIFY(!watch);
        // The page is gone by now, yet exactly one notify request must arrive, so the step after
        // the save cannot depend on the page still being alive.
        QTRY_COMPARE(requestsUnder(h, "POST", "/attendance-telegram/notify").size(), 1);
        QVERIFY(requestsUnder(h, "POST", "/attendance-telegram/notify")[0].json()["dates"] ==
                J(R"(["2026-03-10"])"));
    }

    void leavingWithUnsavedDaysAsksFirst_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("left");
        // Without unsaved days no dialog opens, so the "confirm" value has no effect in this row.
        QTest::newRow("nothing unsaved") << false << false << true;
        QTest::newRow("unsaved, stays") << true << false << false;
        QTest::newRow("unsaved, leaves") << true << true << true;
    }
    void leavingWithUnsavedDaysAsksFirst()
    {
        QFETCH(bool, marked);
        QFETCH(bool, confirm);
        QFETCH(bool, left);
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b); });
        DavomatScreen *screen = openGrid(h);
        QPointer<DavomatScreen> watch(screen);
        if (marked)
            mark(h, screen, "s2", "2026-03-10", {"presence_B"});
        screen->appBar()->backButton()->click();
        if (marked) {
            ModalLayer *dialog = nullptr;
            // The lambda is run again on each retry and returns the first open layer that has a
            // title label. Closed layers are skipped, as they can remain children of the window
            // for a while.
            QTRY_VERIFY((dialog = [&h]() -> ModalLayer * {
                for (ModalLayer *l : h.window->findChildren<ModalLayer *>())
                    if (!l->isClosed() && l->findChild<QLabel *>(QStringLiteral("dialogTitle")))
                        return l;
                return nullptr;
            }()));
            // While the question is open the page must still exist; leaving has to wait for the
            // answer.
            QVERIFY(watch);
            QList<DialogAction *> actions = dialog->findChildren<DialogAction *>();
            QCOMPARE(actions.size(), 2);
            // The first action stays on the page and the second leaves it, so the order of the
            // buttons matters to this test.
            click(actions[confirm ? 1 : 0]);
        }
        // Leaving counts as done when the screen is destroyed or merely no longer on top, as it
        // may outlive the moment it is popped.
        if (left)
            QTRY_VERIFY(!watch || h.top() != watch);
        else {
            QVERIFY(networkIdle(*h.fixture.api));
            QVERIFY(watch && h.top() == watch);
            // The marks are still in the store and the page.
            QCOMPARE(markIn(h, "2026-03-10", "s2"), QStringLiteral("B/"));
        }
    }

    void addsADateInOrder()
    {
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b); });
        DavomatScreen *screen = openGrid(h);
        // 5 March is new and falls between the two existing days, so it must be inserted and not
        // appended. 10 March is already there and must not be added twice.
        for (const QDate &date : {QDate(2026, 3, 5), QDate(2026, 3, 10)}) {
            click(screen->findChild<QAbstractButton *>(QStringLiteral("davomatAddDate")));
            QTRY_VERIFY(layer(h, QStringLiteral("DatePicker")));
            ModalLayer *picker = layer(h, QStringLiteral("DatePicker"));
            auto *calendar = picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
            QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
            QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
            calendar->setSelectedDate(date);
            click(picker->findChild<QAbstractButton *>(QStringLiteral("datePickerConfirm")));
            QTRY_VERIFY(!layer(h, QStringLiteral("DatePicker")));
        }
        QTRY_COMPARE(h.guruh->find("a1")->attendanceDates,
                     (QStringList{"2026-03-02", "2026-03-05", "2026-03-10"}));
        QVERIFY(cellOf(screen, "s1", "2026-03-05"));
        // An added day has no marks yet, so it does not count as changed and nobody is notified
        // about it.
        QVERIFY(screen->changedDates().isEmpty());
        // The new day is sent at once, without the save button. One PATCH for two picks means the
        // duplicate day caused no request.
        QTRY_COMPARE(requestsUnder(h, "PATCH", "/contents/a1").size(), 1);
        QVERIFY(requestsUnder(h, "POST", "/attendance-telegram/notify").isEmpty());
    }

    void exportsTheChosenRange_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("days");
        // "days" holds the expected column headings. The other two rows place a lesson day on the
        // edge of the range, so both ends must count as inside: 3 to 10 March keeps 10.03, 2 to 9
        // March keeps 02.03.
        QTest::newRow("workbook, both days")
            << "exportExcel" << QDate(2026, 3, 1) << QDate(2026, 3, 31) << QStringList{"02.03", "10.03"};
        QTest::newRow("workbook, range ending on a lesson day")
            << "exportExcel" << QDate(2026, 3, 3) << QDate(2026, 3, 10) << QStringList{"10.03"};
        QTest::newRow("pdf, range starting on a lesson day")
            << "exportPdf" << QDate(2026, 3, 2) << QDate(2026, 3, 9) << QStringList{"02.03"};
    }
    void exportsTheChosenRange()
    {
        QFETCH(QString, format);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, days);
        // Declared before the harness, so it is destroyed after it and outlives the screens that
        // share files through it.
        ShareRecorder recorder;
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b); });
        DavomatScreen *screen = openGrid(h);
        // An unsaved mark is part of the export.
        mark(h, screen, "s2", "2026-03-10", {"presence_Y", "task_R"});
        click(screen->findChild<QAbstractButton *>(QStringLiteral("davomatDownload")));
        pickRange(h, format.toLatin1().constData(), from, to);
        QTRY_COMPARE(recorder.shared.size(), 1);
        const QString period =
            from.toString(QStringLiteral("dd.MM.yyyy")) + " — " + to.toString("dd.MM.yyyy");
        QCOMPARE(recorder.shared[0].second, "Davomat — " + period);
        const QString ext = format == QLatin1String("exportPdf") ? ".pdf" : ".xlsx";
        // The file name carries the chosen range in ISO form, not the lesson days found in it,
        // whereas the title shows the same dates as dd.MM.yyyy.
        QCOMPARE(QFileInfo(recorder.shared[0].first).fileName(),
                 "davomat_7-A_" + from.toString(Qt::ISODate) + "_" + to.toString(Qt::ISODate) + ext);
        QString header;
        if (ext == QLatin1String(".xlsx")) {
            const readers::Workbook book = readers::readWorkbook(recorder.shared[0].first);
            QCOMPARE(book.text("A1"), "7-A — " + period);
            // The day columns start at C in row 2: the first day is in C2, the second in D2.
            for (int i = 0; i < days.size(); ++i)
                QCOMPARE(book.text(QChar(char16_t(u'C' + i)) + QStringLiteral("2")), days[i]);
            // The heading "B" comes right after the last day, so it is in E2 for two days and in
            // D2 for one. A day outside the range would push it to the right.
            QCOMPARE(book.text(QChar(char16_t(u'C' + days.size())) + QStringLiteral("2")),
                     QStringLiteral("B"));
            // Row 4 belongs to s2, the second pupil. The unsaved "Y/R" is written as Y with a real
            // minus sign (U+2212), not a hyphen, so the escape must be kept.
            if (days.contains("10.03"))
                QCOMPARE(book.text(QChar(char16_t(u'C' + days.indexOf("10.03"))) + QStringLiteral("4")),
                         QStringLiteral("Y\u2212"));
        } else {
            const QString text = readers::pdfPageText(recorder.shared[0].first, 1);
            for (const QString &day : days)
                QVERIFY2(text.contains(day), qPrintable(text));
            // This holds because the PDF row ends on 9 March. A new PDF row whose range includes
            // 10 March would need a different check.
            QVERIFY(!text.contains(QLatin1String("10.03")));
        }
        QVERIFY(!screen->isExporting());
    }

    void aRangeWithoutLessonsExportsNothing()
    {
        ShareRecorder recorder;
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b); });
        DavomatScreen *screen = openGrid(h);
        click(screen->findChild<QAbstractButton *>(QStringLiteral("davomatDownload")));
        // 3 to 9 March lies strictly between the lessons on the 2nd and the 10th, so the range is
        // valid but empty.
        pickRange(h, "exportExcel", QDate(2026, 3, 3), QDate(2026, 3, 9));
        QTRY_VERIFY(layer(h, QStringLiteral("NoticeDialog")));
        ModalLayer *notice = layer(h, QStringLiteral("NoticeDialog"));
        QCOMPARE(labelText(notice, "dialogTitle"), QStringLiteral("Kechirasiz"));
        QCOMPARE(labelText(notice, "dialogText"), QStringLiteral("Bu kunlari darslar bo'lmagan."));
        click(notice->findChild<QAbstractButton *>(QStringLiteral("noticeClose")));
        // The export counts as running until the notice has been closed.
        QTRY_VERIFY(!screen->isExporting());
        QVERIFY(recorder.shared.isEmpty());
        // Besides sharing nothing, the export must not leave a file behind in the folder.
        QVERIFY(QDir(recorder.folder.path()).isEmpty());
    }

    void aSecondTapWhileExportingDoesNothing()
    {
        ShareRecorder recorder;
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b); });
        DavomatScreen *screen = openGrid(h);
        auto *download = screen->findChild<QAbstractButton *>(QStringLiteral("davomatDownload"));
        click(download);
        QTRY_VERIFY(layer(h, QStringLiteral("ExportFormatSheet")));
        // The flag is set as soon as the format sheet is open, before a format is chosen; this is
        // what makes the second tap do nothing.
        QVERIFY(screen->isExporting());
        download->click();
        QVERIFY(networkIdle(*h.fixture.api));
        // Counts open sheets, because a closed one can still be a child of the window and would
        // spoil a plain count.
        int sheets = 0;
        for (ModalLayer *l : h.window->findChildren<ModalLayer *>(QStringLiteral("ExportFormatSheet")))
            sheets += l->isClosed() ? 0 : 1;
        QCOMPARE(sheets, 1);
        // Closing the sheet without a choice cancels the export. The flag must be cleared then
        // too, or the download button would stay blocked.
        layer(h, QStringLiteral("ExportFormatSheet"))->close();
        QTRY_VERIFY(!screen->isExporting());
        QVERIFY(recorder.shared.isEmpty());
    }

    void aFailedExportShowsARedSnack()
    {
        ShareRecorder recorder;
        exportfile::setFolderForTests(QString());
        Harness h([](FakeBackend &b) { davomatScreenRoutes(b); });
        DavomatScreen *screen = openGrid(h);
        click(screen->findChild<QAbstractButton *>(QStringLiteral("davomatDownload")));
        pickRange(h, "exportPdf", QDate(2026, 3, 1), QDate(2026, 3, 31));
        // A failure uses the same red as a failed save. Nothing is shared and the flag is cleared,
        // so the export can be tried again.
        QTRY_VERIFY(snack(h).has_value());
        QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        QCOMPARE(snack(h)->text, QStringLiteral("Faylni yaratishda xatolik yuz berdi"));
        QVERIFY(recorder.shared.isEmpty());
        QVERIFY(!screen->isExporting());
    }

    // The archive.

    void listsArchiveCards()
    {
        Harness h([](FakeBackend &b) {
            davomatScreenRoutes(b);
            // The second archive has no end date. Its card must show a lone dash and not half a
            // period, as the comparison below expects.
            b.onJson("GET", "/attendance-archives/group/a1", 200,
                     J(R"([{"id": "r1", "periodStart": "2026-02-01", "periodEnd": "2026-02-28"},
                           {"id": "r2", "periodStart": "2026-01-01"}])"));
        });
        await(h.guruh->load());
        auto *screen = h.push(new DavomatArxivScreen(*h.guruh->find("a1")));
        QTRY_VERIFY(!screen->isLoading());
        QStringList periods;
        for (QLabel *label : screen->findChildren<QLabel *>(QStringLiteral("archivePeriod")))
            periods << label->text();
        QCOMPARE(periods, (QStringList{"01.02.2026 — 28.02.2026", "—"}));
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("O'tgan oy davomatlari"));
    }

    void anEmptyOrFailedListShowsTheEmptyText_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("empty") << 200;
        QTest::newRow("failed") << 500;
    }
    // An empty list and a failed request must look alike: the same explaining text, and no snack
    // even for status 500.
    void anEmptyOrFailedListShowsTheEmptyText()
    {
        QFETCH(int, status);
        Harness h([status](FakeBackend &b) {
            davomatScreenRoutes(b);
            b.onJson("GET", "/attendance-archives/group/a1", status,
                     status == 200 ? J("[]") : J(R"({"message": "x"})"));
        });
        await(h.guruh->load());
        auto *screen = h.push(new DavomatArxivScreen(*h.guruh->find("a1")));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(labelText(screen, "archiveEmpty"),
                 QStringLiteral(
                     "Hali o'tgan oy davomati yo'q.\nJoriy oy tugagach, avtomatik shu yerga qo'shiladi."));
        QVERIFY(!snack(h));
    }

    // "detail" is the body served for the archive r1, or the word FAIL to make that request answer
    // 500. An empty "snackText" means no snack is checked.
    void downloadsAnArchive_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("file"); // empty: nothing written
        QTest::addColumn<QString>("snackText");
        // The header row from column C on, and Ali's cells under it.
        QTest::addColumn<QStringList>("heads");
        QTest::addColumn<QStringList>("aliCells");
        // The apostrophe is written as JSON's \u0027: a bare one inside a raw string makes moc
        // lose its place, and every test function after it silently drops out of the class.
        const QString students = R"("students": [
              {"id": "s1", "firstName": "Ali", "lastName": "Valiyev", "userCode": "U1"},
              {"id": 7, "firstName": ["unreadable"]},
              {"id": "old", "firstName": "Eski", "lastName": "O\u0027quvchi"}])";
        // The days are listed as 10, then 3 February, and must come out sorted. Ali has nothing on
        // the 3rd and "B/G" on the 10th, which gives "", "B+" and a count of 1 in the closing B
        // column.
        QTest::newRow("month")
            << R"({"periodStart": "2026-02-01", "periodEnd": "2026-02-28", "data": {)" + students +
                   R"(, "attendance": {"s1": {"2026-02-10": "B/G"}, "old": {"2026-02-03": "Y/R"}},
                                      "attendanceDates": ["2026-02-10", "2026-02-03"]}})"
            << "davomat_7-A renamed_2026-02-01_2026-02-28.xlsx"
            << "" << QStringList{"03.02", "10.02", "B"} << QStringList{"", "B+", "1"};
        // The missing start date is replaced by today's date in the file name. There is no
        // attendance map either, so Ali's cell is empty and his count is 0.
        QTest::newRow("no start: today")
            << R"({"periodEnd": "2026-02-28", "data": {)" + students +
                   R"(, "attendanceDates": ["2026-02-10"]}})"
            << "davomat_7-A renamed_" + QDate::currentDate().toString(Qt::ISODate) + "_2026-02-28.xlsx"
            << "" << QStringList{"10.02", "B"} << QStringList{"", "0"};
        // This row and the next end without a file: one has no data at all, the other has data but
        // an empty list of days.
        QTest::newRow("no data") << R"({"periodStart": "2026-02-01"})"
                                 << ""
                                 << "" << QStringList() << QStringList();
        QTest::newRow("no days") << R"({"data": {"attendanceDates": []}})"
                                 << ""
                                 << "" << QStringList() << QStringList();
        QTest::newRow("failed") << "FAIL"
                                << ""
                                << "Arxivni yuklashda xatolik yuz berdi" << QStringList() << QStringList();
    }
    void downloadsAnArchive()
    {
        QFETCH(QString, detail);
        QFETCH(QString, file);
        QFETCH(QString, snackText);
        QFETCH(QStringList, heads);
        QFETCH(QStringList, aliCells);
        ShareRecorder recorder;
        Harness h([&detail](FakeBackend &b) {
            davomatScreenRoutes(b);
            b.onJson("GET", "/attendance-archives/group/a1", 200,
                     J(R"([{"id": "r1", "periodStart": "2026-02-01", "periodEnd": "2026-02-28"}])"));
            // FAIL is not JSON, so it has to be caught before the text is parsed.
            if (detail == QLatin1String("FAIL"))
                b.onJson("GET", "/attendance-archives/r1", 500, J(R"({"message": "down"})"));
            else
                b.onJson("GET", "/attendance-archives/r1", 200, Json::parse(detail.toStdString()));
        });
        await(h.guruh->load());
        auto *screen = h.push(new DavomatArxivScreen(*h.guruh->find("a1")));
        QTRY_VERIFY(!screen->isLoading());
        // Renamed since the month closed: the file carries today's name.
        await(h.guruh->renameGuruh("a1", "7-A renamed"));
        // The rename changes the group the screen was opened with and may set the list loading
        // again, so the button is looked up after loading has ended.
        QTRY_VERIFY(!screen->isLoading());
        click(screen->findChild<QAbstractButton *>(QStringLiteral("archiveDownload")));
        QTRY_VERIFY(layer(h, QStringLiteral("ExportFormatSheet")));
        click(layer(h, QStringLiteral("ExportFormatSheet"))
                  ->findChild<QAbstractButton *>(QStringLiteral("exportExcel")));
        // Waits for the end of the export whatever its outcome, so the checks below can read the
        // recorder directly.
        QTRY_VERIFY(!screen->isExporting());
        if (!snackText.isEmpty()) {
            QTRY_VERIFY(snack(h).has_value());
            QCOMPARE(snack(h)->text, snackText);
            QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        }
        if (file.isEmpty()) {
            QVERIFY(recorder.shared.isEmpty());
            return;
        }
        QCOMPARE(recorder.shared.size(), 1);
        QCOMPARE(QFileInfo(recorder.shared[0].first).fileName(), file);
        // The title and the heading take the period of the list entry, so they are complete even
        // in the row whose detail has no start date.
        QCOMPARE(recorder.shared[0].second, QStringLiteral("Davomat — 01.02.2026 — 28.02.2026"));
        const readers::Workbook book = readers::readWorkbook(recorder.shared[0].first);
        QCOMPARE(book.text("A1"), QStringLiteral("7-A renamed — 01.02.2026 — 28.02.2026"));
        // The unreadable pupil is skipped, the one who left is still there; days sorted.
        QCOMPARE(book.text("B3"), QStringLiteral("Ali Valiyev"));
        QCOMPARE(book.text("B4"), QStringLiteral("Eski O'quvchi"));
        // The two readable pupils fill rows 3 and 4. A blank row left for the skipped one would
        // have pushed the last pupil to row 5.
        QVERIFY(!book.cells.contains(QStringLiteral("A5")));
        // Days sorted whatever order the archive lists them in, each with its own marks.
        QStringList shownHeads, shownCells;
        // Walks the columns from C on, as many as the row expects: headings from row 2, Ali's
        // cells from row 3.
        for (qsizetype i = 0; i < heads.size(); ++i) {
            const QString column(QChar(char16_t(u'C' + i)));
            shownHeads << book.text(column + "2");
            shownCells << book.text(column + "3");
        }
        QCOMPARE(shownHeads, heads);
        QCOMPARE(shownCells, aliCells);
        // Three headings occur in the "month" row alone, the one with attendance for the pupil
        // "old". The "Y/R" of 3 February lands in C, as that day is sorted first.
        if (heads.size() == 3)
            QCOMPARE(book.text("C4"), QStringLiteral("Y\u2212"));
    }
};

// The .moc file is included after this because the Q_OBJECT class is defined in a .cpp file; the
// include has to come after the class.
TOVREL_REGISTER_TEST(DavomatScreenTest);
#include "davomat_screen_test.moc"
