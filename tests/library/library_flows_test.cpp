/*
 * Drives the library screen through its folder, shared-test, results and course-editing flows and
 * checks both what the user sees and what reaches the backend. Every test case builds its own
 * LibraryApp over the same three courses, installs canned replies on its FakeBackend, then acts by
 * pressing buttons by their label or by calling the screen directly. Replies arrive
 * asynchronously, so the cases wait for a recorded request, a snack or a model change before they
 * compare. Where the order of replies matters, a ReplyGate holds one back until the test opens it.
 * Nothing is shared between cases except the helper functions at the top.
 */
#include "support/test_main.h"

#include "library_support.h"

#include "screens/contents/results_sheet.h"
#include "screens/courses/course_edit_pages.h"
#include "screens/courses/course_edit_screen.h"
#include "screens/daromad/sales_screen.h"
#include "state/test_state.h"
#include "widgets/form_controls.h"

#include <QLineEdit>

#include <atomic>

using namespace library_test;
using library::Cat;

namespace {

// The defaults describe a published folder of courses, the combination that serveFolders hands
// out, so most cases give only an id and a name. The same object also serves as the reply to a
// create request.
Json folder(const char *id, const char *name, const char *category = "kurslar",
            const char *status = "published")
{
    return Json{{"id", id}, {"name", name}, {"category", category}, {"status", status}};
}

// The three courses are chosen so that each filter leaves a distinct result: c1 is published and
// loose, c2 is published inside f1, c3 is a draft. The plain published list therefore shows only
// Algebra, and the open f1 only Geometriya. Changing a status or a folder here shifts the expected
// titles and counts in many cases.
Json foldered()
{
    Common inFolder = st("published");
    inFolder.folderId = "f1";
    return Json::array({course("c1", "Algebra", st("published")), course("c2", "Geometriya", inFolder),
                        course("c3", "Kimyo", st("draft"))});
}

// Folders of the courses' published tab; none elsewhere.
void serveFolders(LibraryApp &lib, Json published)
{
    // One handler answers every folder GET and tells them apart by the query text in the path.
    // Both conditions must hold, so a request for another category or status gets an empty array
    // instead of the courses' folders under the wrong heading.
    lib.backend().on(QStringLiteral("GET"), QStringLiteral("/content-folders"),
                     [published](const FakeBackend::Request &r) {
                         const bool courses = r.path.contains(QLatin1String("category=kurslar"));
                         const bool pub = r.path.contains(QLatin1String("status=published"));
                         return FakeBackend::json(200, courses && pub ? published : Json::array());
                     });
}

// Waits for the name dialog, which creating and renaming share, and returns its input. The result
// is null when the dialog does not appear or has no such field. The dialog has to be opened before
// this is called.
QLineEdit *nameField(LibraryApp &lib)
{
    ModalLayer *dialog = lib.waitLayer(QStringLiteral("folderNameDialog"));
    return dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("folderNameField")) : nullptr;
}

} // namespace

// Qt Test runs each private slot as a case of its own, and a slot whose name ends in _data
// supplies the rows for its namesake. Since each case makes a fresh LibraryApp, requests counted
// in one never include those of another.
class LibraryFlowsTest : public QObject {
    Q_OBJECT
private slots:
    void createFolderFromTheBar()
    {
        LibraryApp lib(foldered());
        serveFolders(lib, Json::array());
        // The reply is fixed and does not depend on what was sent, so the name's trimming has to
        // be checked on the request body further down.
        lib.backend().onJson(QStringLiteral("POST"), QStringLiteral("/content-folders"), 201,
                             folder("f7", "Yangi"));
        // Tab 2 is the published list. The status in the POST body comes from this choice, so
        // another tab here would change the expected JSON.
        lib.screen->selectStatusTab(2);
        QVERIFY(lib.click(QStringLiteral("Papka yaratish")));
        QLineEdit *field = nameField(lib);
        QVERIFY(field);
        // Blanks only: nothing is sent.
        field->setText(QStringLiteral("   "));
        QVERIFY(lib.click(QStringLiteral("Saqlash")));
        // Proving that nothing was sent needs a pause: without it the count could be read before a
        // wrongly sent request had been recorded.
        lib.settle();
        QCOMPARE(lib.count(QStringLiteral("POST"), QStringLiteral("/content-folders")), 0);
        // The create button is pressed again and the field looked up afresh, so the second attempt
        // does not rely on the dialog or the pointer from the first.
        QVERIFY(lib.click(QStringLiteral("Papka yaratish")));
        field = nameField(lib);
        field->setText(QStringLiteral("  Yangi  "));
        QVERIFY(lib.click(QStringLiteral("Saqlash")));
        // A successful create must be followed by two folder GETs. Only those after the POST
        // count, so earlier loads cannot satisfy the wait.
        QVERIFY(shell::waitUntil([&] {
            return lib.countAfter(QStringLiteral("GET"), QStringLiteral("/content-folders"),
                                  QStringLiteral("POST"), QStringLiteral("/content-folders")) == 2;
        }));
        const Json body = lib.last(QStringLiteral("POST"), QStringLiteral("/content-folders"))->json();
        // The whole body is compared, so an extra key fails as surely as a wrong one. The typed "
        // Yangi  " must arrive without its outer blanks.
        QVERIFY(body == (Json{{"name", "Yangi"}, {"category", "kurslar"}, {"status", "published"}}));
    }

    void failedCreateSaysSo()
    {
        LibraryApp lib(foldered());
        lib.backend().onJson(QStringLiteral("POST"), QStringLiteral("/content-folders"), 500, Json::object());
        // Calls the screen directly with a status, so no tab has to be selected first. The 500
        // reply must surface as a snack.
        lib.screen->createFolder(QStringLiteral("archived"));
        nameField(lib)->setText(QStringLiteral("Arxiv"));
        QVERIFY(lib.click(QStringLiteral("Saqlash")));
        QVERIFY(lib.waitSnack(QStringLiteral("Papka yaratib bo'lmadi")));
    }

    void folderTilesCountAndOpen()
    {
        LibraryApp lib(foldered());
        serveFolders(lib, Json::array({folder("f1", "Geometriya papka"), folder("f2", "Bo'sh")}));
        // Waits for the load to complete before the tab is chosen, so that the tiles and the plain
        // list are built from the folders served above.
        async::waitFor(lib.screen->reloadFolders());
        lib.screen->selectStatusTab(2);
        // A content in a folder leaves the plain published list.
        QCOMPARE(lib.titles(), QStringList{"Algebra"});
        // One of the three courses carries folderId f1 and none carries f2, hence "1 ta" and "0
        // ta". The order is that of the reply: sorted by name, "Bo'sh" would come first and the
        // two figures would swap.
        QStringList counts;
        for (QLabel *label : lib.screen->body()->findChildren<QLabel *>(QStringLiteral("folderCount")))
            counts << label->text();
        QCOMPARE(counts, (QStringList{"1 ta", "0 ta"}));
        lib.screen->openFolder(lib.screen->model().foldersFor(QStringLiteral("published")).first());
        QCOMPARE(lib.titles(), QStringList{"Geometriya"});
        // Inside a folder nothing is dragged.
        lib.settle();
        // Passes both when the screen has no handles at all and when it has some that are hidden.
        // What must not happen is a visible one.
        for (QWidget *handle : lib.screen->findChildren<QWidget *>(QStringLiteral("dragHandle")))
            QVERIFY(!handle->isVisible());
    }

    void renameAndDeleteTheOpenFolder()
    {
        LibraryApp lib(foldered());
        serveFolders(lib, Json::array({folder("f1", "Eski nom")}));
        // Rename and delete both get an empty object back, so neither reply can supply the new
        // name or any other folder data to the screen.
        lib.backend().onPrefix(
            QStringLiteral("PATCH"), QStringLiteral("/content-folders/"),
            [](const FakeBackend::Request &) { return FakeBackend::json(200, Json::object()); });
        lib.backend().onPrefix(
            QStringLiteral("DELETE"), QStringLiteral("/content-folders/"),
            [](const FakeBackend::Request &) { return FakeBackend::json(200, Json::object()); });
        async::waitFor(lib.screen->reloadFolders());
        // This copy keeps the name "Eski nom" for the rest of the test. The delete step below
        // therefore takes the folder from the model again instead of reusing it.
        const library::Folder f1 = lib.screen->model().foldersFor(QStringLiteral("published")).first();
        lib.screen->openFolder(f1);
        lib.screen->renameFolder(f1);
        QLineEdit *field = nameField(lib);
        // The dialog must start with the current name when renaming, unlike a create, where the
        // test types into it straight away.
        QCOMPARE(field->text(), QStringLiteral("Eski nom"));
        field->setText(QStringLiteral(" Yangi nom "));
        QVERIFY(lib.click(QStringLiteral("Saqlash")));
        QVERIFY(shell::waitUntil(
            [&] { return lib.count(QStringLiteral("PATCH"), QStringLiteral("/content-folders/f1")) == 1; }));
        QVERIFY(lib.last(QStringLiteral("PATCH"), QStringLiteral("/content-folders/f1"))->json() ==
                (Json{{"name", "Yangi nom"}}));
        // The folder GET still answers "Eski nom" and the PATCH reply is empty, so the new name
        // can only come from the text that was typed. The title label is checked separately
        // because the model could change without the heading following.
        QVERIFY(shell::waitUntil(
            [&] { return lib.screen->model().openFolder()->name == QLatin1String("Yangi nom"); }));
        QCOMPARE(lib.screen->findChild<QLabel *>(QStringLiteral("folderTitle"))->text(),
                 QStringLiteral("Yangi nom"));

        // Passes the renamed folder from the model, so the confirmation has to quote "Yangi nom".
        lib.screen->deleteFolder(*lib.screen->model().openFolder());
        ModalLayer *dialog = lib.waitLayer();
        QVERIFY(lib.layerTexts(dialog).contains(QString::fromUtf8(
            "\"Yangi nom\" papkasi o'chiriladi. Ichidagi kontentlar o'chmaydi — oddiy ro'yxatga qaytadi.")));
        // Clearing the log before confirming makes the counts below start at zero. The loads done
        // while the screen opened would otherwise add to the /contents/my count, and the exact
        // comparison with 1 could not hold.
        lib.backend().clearRequests();
        QVERIFY(lib.click(QStringLiteral("O'chirish")));
        // Deleting the folder that is open must also leave it. The wait is on that model change,
        // and the DELETE is counted afterwards.
        QVERIFY(shell::waitUntil([&] { return !lib.screen->model().openFolder(); }));
        QCOMPARE(lib.count(QStringLiteral("DELETE"), QStringLiteral("/content-folders/f1")), 1);
        // The map is reloaded from the backend, then the lists.
        QVERIFY(shell::waitUntil(
            [&] { return lib.count(QStringLiteral("GET"), QStringLiteral("/contents/my")) == 1; }));
    }

    // Two loads of the same category overlap and finish in reverse order. The model must keep the
    // result of the load that started last, not of the reply that arrived last.
    void aLateFolderReplyDoesNotUndoANewerOne()
    {
        LibraryApp lib(foldered());
        // The first load's reply (no folders) comes back after the second load's (one folder).
        auto calls = std::make_shared<std::atomic<int>>(0);
        auto held = std::make_shared<ReplyGate>();
        lib.backend().on(QStringLiteral("GET"), QStringLiteral("/content-folders"),
                         [calls, held](const FakeBackend::Request &r) {
                             const bool pub = r.path.contains(QLatin1String("status=published")) &&
                                              r.path.contains(QLatin1String("category=kurslar"));
                             // Other statuses and categories return before the counter, so one
                             // reload adds exactly one to it per published-courses request.
                             // Counting them too would make it unclear which load holds call
                             // number 1.
                             if (!pub)
                                 return FakeBackend::json(200, Json::array());
                             // The increment happens before the comparison: the first request sees
                             // 1 and blocks at the gate, the second sees 2 and returns f1
                             // immediately.
                             const bool first = ++*calls == 1;
                             if (first)
                                 held->wait();
                             return FakeBackend::json(200, first ? Json::array()
                                                                 : Json::array({folder("f1", "Papka")}));
                         });
        Task<> older = lib.screen->reloadFolders();
        // The second load may start only once the first has claimed call number 1. Otherwise the
        // newer load could be the one stuck at the gate, and waiting for it below would stall
        // because the gate is opened only afterwards.
        QVERIFY(shell::waitUntil([&] { return calls->load() == 1; }));
        async::waitFor(lib.screen->reloadFolders());
        QCOMPARE(lib.screen->model().foldersFor(QStringLiteral("published")).size(), 1);
        held->open();
        // The older load has to run to its end before the last comparison, or its empty reply
        // might not have been handled yet and the check would prove nothing.
        async::waitFor(std::move(older));
        QCOMPARE(lib.screen->model().foldersFor(QStringLiteral("published")).size(), 1);
    }

    void moveIntoAFolderFromTheSheet()
    {
        LibraryApp lib(foldered());
        serveFolders(lib, Json::array({folder("f1", "Geometriya papka")}));
        lib.backend().onJson(QStringLiteral("POST"), QStringLiteral("/content-folders/move"), 200,
                             Json::object());
        async::waitFor(lib.screen->reloadFolders());
        lib.screen->selectStatusTab(2);
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c1"),
                                   QStringLiteral("Algebra"), QStringLiteral("published"), true);
        QVERIFY(lib.click(QStringLiteral("Papkaga ko'chirish")));
        QVERIFY(lib.waitLayer(QStringLiteral("folderPicker")));
        QVERIFY(lib.click(QStringLiteral("Geometriya papka")));
        QVERIFY(lib.waitSnack(QStringLiteral("Papkaga ko'chirildi")));
        // The move request names the content and its target folder, nothing else. The same route
        // serves both directions.
        QVERIFY(lib.last(QStringLiteral("POST"), QStringLiteral("/content-folders/move"))->json() ==
                (Json{{"contentId", "c1"}, {"folderId", "f1"}}));
        // Algebra was the only loose published course, and the course data gives it no folder, so
        // an empty list here shows that the move itself took effect on screen.
        QVERIFY(lib.titles().isEmpty());

        // Out again: the content is back in the plain list at once.
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c1"),
                                   QStringLiteral("Algebra"), QStringLiteral("published"), true);
        QVERIFY(lib.click(QStringLiteral("Papkadan chiqarish")));
        QVERIFY(lib.waitSnack(QStringLiteral("Papkadan chiqarildi")));
        // Taking a content out sends folderId as an explicit null. The key must be present: a body
        // with contentId alone would not equal this one.
        QVERIFY(lib.last(QStringLiteral("POST"), QStringLiteral("/content-folders/move"))->json() ==
                (Json{{"contentId", "c1"}, {"folderId", nullptr}}));
        QCOMPARE(lib.titles(), QStringList{"Algebra"});
    }

    void moveToANewFolderWhenNoneIsLeft()
    {
        LibraryApp lib(foldered());
        serveFolders(lib, Json::array({folder("f1", "Yagona")}));
        // The id f9 occurs only in this reply. Finding it in the later move request proves that
        // the two calls are chained: create first, then move into the folder just created.
        lib.backend().onJson(QStringLiteral("POST"), QStringLiteral("/content-folders"), 201,
                             folder("f9", "Boshqa"));
        lib.backend().onJson(QStringLiteral("POST"), QStringLiteral("/content-folders/move"), 200,
                             Json::object());
        async::waitFor(lib.screen->reloadFolders());
        // c2's folder is the only one of its status: the new-folder path instead of the picker.
        lib.screen->moveContentToFolder(QStringLiteral("c2"), QStringLiteral("published"),
                                        QStringLiteral("f1"));
        QVERIFY(!lib.openLayer(QStringLiteral("folderPicker")));
        nameField(lib)->setText(QStringLiteral("Boshqa"));
        QVERIFY(lib.click(QStringLiteral("Saqlash")));
        QVERIFY(lib.waitSnack(QStringLiteral("Papkaga ko'chirildi")));
        QVERIFY(lib.last(QStringLiteral("POST"), QStringLiteral("/content-folders/move"))->json() ==
                (Json{{"contentId", "c2"}, {"folderId", "f9"}}));
        // The model must follow the move too: c2 started in f1 and now maps to f9, although the
        // folder GET still lists only f1.
        QCOMPARE(lib.screen->model().folderOf(QStringLiteral("c2")),
                 std::optional<QString>(QStringLiteral("f9")));
    }

    // The model must not take folders that belong to a category the user has already left. Only
    // the courses' replies are held, so the lessons' empty replies can arrive first.
    void lateFolderReplyAfterACategorySwitchIsIgnored()
    {
        LibraryApp lib(foldered());
        auto held = std::make_shared<ReplyGate>();
        lib.backend().on(QStringLiteral("GET"), QStringLiteral("/content-folders"),
                         [held](const FakeBackend::Request &r) {
                             const bool courses = r.path.contains(QLatin1String("category=kurslar"));
                             if (courses)
                                 held->wait();
                             return FakeBackend::json(
                                 200, courses ? Json::array({folder("f1", "Kurs papkasi")}) : Json::array());
                         });
        lib.screen->loadFoldersForCat();
        lib.screen->selectCategory(Cat::darslar);
        // The courses' folders answer last, after the lessons' were asked for.
        QVERIFY(shell::waitUntil(
            [&] {
                for (const FakeBackend::Request &r : lib.backend().requests())
                    if (r.route == QLatin1String("/content-folders") &&
                        !r.path.contains(QLatin1String("kurslar")))
                        return true;
                return false;
            },
            10000));
        held->open();
        lib.settle();
        // An accepted late reply would leave "Kurs papkasi" in the model. The tiles are checked as
        // well, on the published tab, where they would be drawn.
        QVERIFY(lib.screen->model().foldersFor(QStringLiteral("published")).isEmpty());
        lib.screen->selectStatusTab(2);
        QVERIFY(lib.screen->body()->findChildren<QWidget *>(QStringLiteral("folderTile")).isEmpty());
    }

    // The first entry is complete and the second has just an id and a title, so s2 exercises every
    // fallback: an unknown owner, draft status and today's date.
    void sharedTestsView()
    {
        LibraryApp lib(foldered());
        lib.backend().onJson(
            QStringLiteral("GET"), QStringLiteral("/teacher/test-share/shared-with-me"), 200,
            Json::array({Json{{"id", "s1"},
                              {"title", "Trigonometriya"},
                              {"status", "published"},
                              {"ownerName", "Dilnoza"},
                              {"sharedAt", "2025-03-01T14:20:00.000"},
                              {"data", test("s1", "Trigonometriya", st("published"))["data"]}},
                         Json{{"id", "s2"}, {"title", "Logarifm"}}}));
        lib.screen->selectCategory(Cat::testlar);
        lib.screen->openSharedMode();
        QVERIFY(shell::waitUntil([&] { return lib.screen->cards().size() == 2; }));
        const library::CardData second = lib.card(QStringLiteral("s2"))->data();
        QCOMPARE(*second.summary, QStringLiteral("Ulashuvchi: Noma'lum ustoz"));
        QCOMPARE(second.status, QStringLiteral("draft"));
        QCOMPARE(lib.card(QStringLiteral("s2"))->dateLabel()->text(), library::fmtDate(DateTime::now()));
        // With a sharedAt value the card shows that day: 2025-03-01T14:20 becomes 01.03.2025, and
        // the time is dropped.
        QCOMPARE(lib.card(QStringLiteral("s1"))->dateLabel()->text(), QStringLiteral("01.03.2025"));
        // Two cards are shown, yet TestState holds a single shared test. The entry s2 comes with
        // neither data nor a status.
        QCOMPARE(lib.screen->bound<TestState>()->sharedTests().size(), 1);
        // The tests tab badges count own tests only.
        QCOMPARE(lib.screen->chipBadge(Cat::testlar), QString());
        // Neither title contains "zzz", so the filter removes both cards and the shared view's own
        // empty message has to appear.
        lib.screen->searchField()->setText(QStringLiteral("zzz"));
        QVERIFY(lib.screen->body()->findChild<QLabel *>(QStringLiteral("sharedEmpty")));
        // A tab leaves the mode.
        lib.screen->selectStatusTab(1);
        QVERIFY(!lib.screen->model().sharedMode());
    }

    // Each row pairs a reply status with the text the user must see. A 400 shows the server's
    // message as it is, while a 500 puts the exception prefix in front of the same message.
    void shareDialog_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("shared") << 200 << "(1234567) ID egasi (Bekzod) ustozga ulashildi";
        QTest::newRow("refused: the message alone") << 400 << "Topilmadi";
        QTest::newRow("other failures keep the prefix") << 500 << "ApiException(500): Topilmadi";
    }
    void shareDialog()
    {
        QFETCH(int, status);
        QFETCH(QString, expected);
        LibraryApp lib(foldered());
        lib.backend().onPrefix(QStringLiteral("POST"), QStringLiteral("/teacher/test-share/"),
                               [status](const FakeBackend::Request &) {
                                   // Success returns the teacher's name, which the confirmation
                                   // puts in brackets after the code. The failures return a
                                   // message instead.
                                   return FakeBackend::json(status, status == 200
                                                                        ? Json{{"teacherName", "Bekzod"}}
                                                                        : Json{{"message", "Topilmadi"}});
                               });
        lib.screen->openShareTestDialog(QStringLiteral("t1"));
        ModalLayer *dialog = lib.waitLayer(QStringLiteral("shareTestDialog"));
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("shareCodeField"));
        // A code of blanks must not send anything. The dialog stays usable afterwards, since the
        // same field is filled in again below.
        field->setText(QStringLiteral("  "));
        QVERIFY(lib.click(QStringLiteral("Ulashish")));
        lib.settle();
        QCOMPARE(lib.count(QStringLiteral("POST"), QStringLiteral("/teacher/test-share/t1")), 0);
        // The outer blanks must be gone from the request, while the field itself keeps the text as
        // typed. The failure branch relies on that difference.
        field->setText(QStringLiteral(" 1234567 "));
        QVERIFY(lib.click(QStringLiteral("Ulashish")));
        QVERIFY(shell::waitUntil([&] {
            return lib.count(QStringLiteral("POST"), QStringLiteral("/teacher/test-share/t1")) == 1;
        }));
        QVERIFY(lib.last(QStringLiteral("POST"), QStringLiteral("/teacher/test-share/t1"))->json() ==
                (Json{{"targetShortCode", "1234567"}}));
        // Success replaces the form with a confirmation inside the dialog. A failure reports
        // through the snack and leaves the dialog open with the input intact, so the user can
        // correct the code and try again.
        if (status == 200) {
            QVERIFY(shell::waitUntil([&] { return lib.layerTexts(dialog).contains(expected); }));
            QVERIFY(lib.button(QStringLiteral("Tushindim")));
        } else {
            QVERIFY(shell::waitUntil([&] { return lib.snack() == expected; }));
            QCOMPARE(field->text(), QStringLiteral(" 1234567 "));
            QVERIFY(!dialog->isClosed());
        }
    }

    // A second "Ulashish" while the first request runs sends nothing.
    void aSecondShareWhileOneRunsSendsNothing()
    {
        LibraryApp lib(foldered());
        // The first share's reply is held until the second press is done.
        auto held = std::make_shared<ReplyGate>();
        lib.backend().onPrefix(QStringLiteral("POST"), QStringLiteral("/teacher/test-share/"),
                               [held](const FakeBackend::Request &) {
                                   // Held until the second press is done, however long a loaded
                                   // machine takes: a reply let go earlier hides the button.
                                   held->wait(60000);
                                   return FakeBackend::json(200, Json{{"teacherName", "Bekzod"}});
                               });
        lib.screen->openShareTestDialog(QStringLiteral("t1"));
        ModalLayer *dialog = lib.waitLayer(QStringLiteral("shareTestDialog"));
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("shareCodeField"))->setText(QStringLiteral("1234567"));
        QVERIFY(lib.click(QStringLiteral("Ulashish")));
        // The first request must be on record before the second press, otherwise the presses would
        // not overlap in the way this case is about.
        QVERIFY(shell::waitUntil([&] {
            return lib.count(QStringLiteral("POST"), QStringLiteral("/teacher/test-share/t1")) == 1;
        }));
        QVERIFY(lib.click(QStringLiteral("Ulashish")));
        held->open();
        const QString shared = QStringLiteral("(1234567) ID egasi (Bekzod) ustozga ulashildi");
        QVERIFY(shell::waitUntil([&] { return lib.layerTexts(dialog).contains(shared); }));
        // Gives a second request, had one been queued, time to show up before the exact count is
        // taken.
        lib.settle();
        QCOMPARE(lib.count(QStringLiteral("POST"), QStringLiteral("/teacher/test-share/t1")), 1);
    }

    void sharedSheetChangesThenReloads()
    {
        LibraryApp lib(foldered());
        lib.backend().onJson(QStringLiteral("GET"), QStringLiteral("/teacher/test-share/shared-with-me"), 200,
                             Json::array({Json{{"id", "s1"},
                                               {"title", "Trig"},
                                               {"status", "published"},
                                               {"data", test("s1", "Trig", st("published"))["data"]}}}));
        // Echoes the request body back, so the reply always agrees with the status that was sent.
        lib.backend().onPrefix(
            QStringLiteral("PATCH"), QStringLiteral("/contents/"),
            [](const FakeBackend::Request &r) { return FakeBackend::json(200, r.json()); });
        lib.backend().onPrefix(
            QStringLiteral("DELETE"), QStringLiteral("/teacher/test-share/"),
            [](const FakeBackend::Request &) { return FakeBackend::json(200, Json::object()); });
        lib.screen->selectCategory(Cat::testlar);
        lib.screen->openSharedMode();
        QVERIFY(shell::waitUntil([&] { return lib.screen->cards().size() == 1; }));
        lib.card(QStringLiteral("s1"))->onLongPress();
        QVERIFY(lib.click(QStringLiteral("Arxivlash")));
        QVERIFY(lib.click(QStringLiteral("Ha")));
        // Only a GET that follows the PATCH counts. The one made by opening the shared view came
        // earlier and cannot satisfy the wait, so this proves a reload after the change.
        QVERIFY(shell::waitUntil([&] {
            return lib.countAfter(QStringLiteral("GET"), QStringLiteral("/teacher/test-share/shared-with-me"),
                                  QStringLiteral("PATCH"), QStringLiteral("/contents/s1")) == 1;
        }));
        QCOMPARE(QString::fromStdString(lib.last(QStringLiteral("PATCH"), QStringLiteral("/contents/s1"))
                                            ->json()
                                            .value("status", "")),
                 QStringLiteral("archived"));
        // Opens the menu directly this time instead of by a long press. Deleting must go to the
        // test-share route, which removes the entry from this teacher's list, and not to
        // /contents.
        lib.screen->showSharedTestActionMenu(QStringLiteral("s1"), QStringLiteral("published"));
        QVERIFY(lib.click(QStringLiteral("O'chirish (faqat ro'yxatimdan)")));
        QVERIFY(lib.click(QStringLiteral("O'chirish")));
        QVERIFY(shell::waitUntil([&] {
            return lib.countAfter(QStringLiteral("GET"), QStringLiteral("/teacher/test-share/shared-with-me"),
                                  QStringLiteral("DELETE"), QStringLiteral("/teacher/test-share/s1")) == 1;
        }));
    }

    void resultsSheet()
    {
        LibraryApp lib(foldered());
        lib.backend().onJson(QStringLiteral("GET"), QStringLiteral("/live-session/content/t1/results"), 200,
                             Json{{"questionCount", 25},
                                  {"results", Json::array({Json{{"fullName", "Ali"},
                                                                {"completedAt", "2025-03-04T10:00:00.000"},
                                                                {"correctCount", 22},
                                                                {"totalTimeSeconds", 125}},
                                                           Json{{"fullName", "Vali"},
                                                                {"completedAt", "2025-03-05T10:00:00.000"},
                                                                {"correctCount", 10},
                                                                {"totalTimeSeconds", 60}}})}});
        lib.screen->showNatijalar(QColor(0xF5, 0x9E, 0x0B), QStringLiteral("📋"), QStringLiteral("t1"),
                                  QStringLiteral("Kasrlar"), 5, QStringLiteral("Test"));
        TestNatijalariSheet *sheet = nullptr;
        // The sheet is looked up again on every poll, because it may not exist yet at first, and
        // it counts as ready only once loading has ended.
        QVERIFY(shell::waitUntil([&] {
            sheet = lib.window()->findChild<TestNatijalariSheet *>();
            return sheet && !sheet->isLoading();
        }));
        QCOMPARE(sheet->headerCount()->text(), QStringLiteral("25 ta savol"));
        QStringList figures;
        for (QLabel *label : sheet->figureValues())
            figures << label->text();
        // The figures are the number of results, the average and the best: (22 + 10) / 2 = 16, and
        // 22 is the higher score, each out of 25.
        QCOMPARE(figures, (QStringList{"2", "16/25", "22/25"}));
        // Collects the labels anew at each call, so the result reflects the rows as they stand
        // after the sort mode changes.
        auto names = [&] {
            QStringList out;
            for (QLabel *label : sheet->resultsBody()->findChildren<QLabel *>(QStringLiteral("resultName")))
                out << label->text();
            return out;
        };
        QCOMPARE(names(), (QStringList{"Ali", "Vali"}));
        const QList<QLabel *> scores =
            sheet->resultsBody()->findChildren<QLabel *>(QStringLiteral("resultScore"));
        QCOMPARE(scores.first()->text(), QStringLiteral("22/25"));
        // The colour depends on the score: 22 of 25 is 88 percent and green, 10 of 25 is 40
        // percent and red. The limits between them are not pinned down here.
        QCOMPARE(scores.first()->property("scoreColor").value<QColor>(), QColor(0x10, 0xB9, 0x81));
        QCOMPARE(scores.last()->property("scoreColor").value<QColor>(), QColor(0xEF, 0x44, 0x44));
        // Ali's 125 seconds are split into minutes and seconds: 125 = 2 * 60 + 5.
        QVERIFY(sheet->resultsBody()
                    ->findChildren<QLabel *>(QStringLiteral("resultWhen"))
                    .first()
                    ->text()
                    .contains(QStringLiteral("2m 5s")));
        sheet->setSortMode(1);
        QCOMPARE(names(), (QStringList{"Vali", "Ali"}));
        // The medal belongs to the position in the current order, not to the best score: Vali now
        // leads the list with 10 points against Ali's 22.
        QCOMPARE(sheet->resultsBody()->findChildren<QLabel *>(QStringLiteral("resultPlace")).first()->text(),
                 QString::fromUtf8("🥇"));
    }

    // When the request fails there is no questionCount, so the header and the average fall back to
    // the 30 passed by the caller. The sheet must still finish loading and show its failure view.
    void resultsSheetFailure()
    {
        LibraryApp lib(foldered());
        lib.backend().onJson(QStringLiteral("GET"), QStringLiteral("/live-session/content/c1/results"), 500,
                             Json::object());
        lib.screen->showNatijalar(QColor(0x6C, 0x63, 0xFF), QStringLiteral("📚"), QStringLiteral("c1"),
                                  QStringLiteral("Algebra"), 30, QStringLiteral("Kurs"));
        TestNatijalariSheet *sheet = nullptr;
        QVERIFY(shell::waitUntil([&] {
            sheet = lib.window()->findChild<TestNatijalariSheet *>();
            return sheet && !sheet->isLoading();
        }));
        QVERIFY(sheet->resultsBody()->findChild<QWidget *>(QStringLiteral("resultsFailed")));
        QCOMPARE(sheet->headerCount()->text(), QStringLiteral("30 ta savol"));
        QCOMPARE(sheet->figureValues().at(1)->text(), QStringLiteral("0/30"));
    }

    void editSellAndHomework()
    {
        LibraryApp lib(foldered());
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c3"),
                                   QStringLiteral("Kimyo"), QStringLiteral("draft"), false);
        QVERIFY(lib.click(QStringLiteral("Tahrir qilish")));
        auto *edit = qobject_cast<CourseEditScreen *>(Navigator::app()->top());
        QVERIFY(edit);
        QCOMPARE(edit->course().id, QStringLiteral("c3"));
        // Each detour returns to the library and settles before the next menu opens, so the next
        // check of the top page cannot see the previous one.
        Navigator::app()->pop();
        lib.settle();
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c3"),
                                   QStringLiteral("Kimyo"), QStringLiteral("draft"), false);
        QVERIFY(lib.click(QStringLiteral("Sotish")));
        auto *sales = qobject_cast<SalesScreen *>(Navigator::app()->top());
        // The null test comes first, so a page of another type fails the check instead of being
        // dereferenced.
        QVERIFY(sales && sales->showSell && sales->showBuyers);
        QCOMPARE(sales->contentId, QStringLiteral("c3"));
        Navigator::app()->pop();
        lib.settle();
        // Without a journal group the homework row says where to start.
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c3"),
                                   QStringLiteral("Kimyo"), QStringLiteral("draft"), false);
        QVERIFY(lib.click(QStringLiteral("Vazifa qilib berish")));
        QVERIFY(lib.waitSnack(QStringLiteral("Avval Jurnal bo'limida guruh yarating")));
    }

    // The course edit hub opened from the library: "Saqlash va kontentlarga o'tish" on a page
    // leads back to the library itself.
    void courseEditSavesBackToTheLibrary()
    {
        LibraryApp lib(foldered());
        lib.backend().onJson(QStringLiteral("PATCH"), QStringLiteral("/contents/c3"), 200,
                             Json{{"ok", true}});
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c3"),
                                   QStringLiteral("Kimyo"), QStringLiteral("draft"), false);
        QVERIFY(lib.click(QStringLiteral("Tahrir qilish")));
        auto *hub = qobject_cast<CourseEditScreen *>(Navigator::app()->top());
        QVERIFY(hub);
        // Goes one level deeper, which puts the library, the hub and the mode page on top of one
        // another. Leaving must go past the hub as well.
        hub->openMode();
        CourseModeEditPage *page = nullptr;
        QVERIFY(shell::waitUntil([&] {
            page = qobject_cast<CourseModeEditPage *>(Navigator::app()->top());
            return page && page->isVisible();
        }));
        page->saveBar()->leaveButton()->click();
        // Saving is asynchronous, so the top page is polled until it is the library screen. The
        // cast gives both sides the same pointer type.
        QTRY_COMPARE(Navigator::app()->top(), static_cast<QWidget *>(lib.screen));
        // Nothing was edited on the page, yet leaving through this button saves exactly once.
        QCOMPARE(lib.count(QStringLiteral("PATCH"), QStringLiteral("/contents/c3")), 1);
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so the moc output has to be included after
// it, as the next line does.
TOVREL_REGISTER_TEST(LibraryFlowsTest);
#include "library_flows_test.moc"
