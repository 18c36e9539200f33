/*
 * Drives the library's contents screen against a fake backend and checks what it shows and what it
 * sends. A case builds a LibraryApp from JSON rows, acts on the screen, its cards or its dialogs,
 * then reads back titles, badges, snack texts or the requests the backend recorded. Replies,
 * dialogs and rebuilds arrive through the event loop, so the cases wait with settle(),
 * waitUntil(), waitLayer() or waitSnack() before checking. A canned reply has to be registered
 * before the action that asks for it. Many expected values rest on the counts, prices and order of
 * the rows in mixedLibrary().
 */
#include "support/test_main.h"

#include "library_support.h"

#include "screens/contents/content_preview_screen.h"
#include "screens/contents/reorder_list.h"
#include "screens/contents/results_sheet.h"
#include "state/course_state.h"
#include "state/lesson_state.h"
#include "state/pdf_book_state.h"
#include "state/test_state.h"
#include "support/held_reply.h"
#include "support/hold_meter.h"
#include "widgets/app_bar.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>

#include <algorithm>
#include <limits>

using namespace library_test;
using library::Cat;

namespace {

// Six rows that make the filters give different answers. Of the three courses c1 is paid, c2 and
// c3 are free, c2 is a draft and the other two are published. The one lesson is archived, and
// there is no live row, so Cat::jonli is the empty category. Adding or reordering rows here shifts
// the badges and title lists expected below.
Json mixedLibrary()
{
    return Json::array({
        course("c1", "Algebra", st("published", false, 49000)),
        course("c2", "Kimyo kursi", st("draft", true)),
        course("c3", "Geometriya", st("published", true)),
        lesson("l1", "Foizlar", st("archived", false, 12500)),
        test("t1", "Kasrlar", st("draft"), 3),
        book("b1", "Masalalar", st("published", false, 25000)),
    });
}

} // namespace

// Qt Test runs the private slots by name, and a slot ending in _data fills the table for the slot
// it is named after. The class keeps no fields and has no init(): a case builds its own
// LibraryApp, so replies, requests and selections do not carry over from one case to the next.
class ContentsScreenTest : public QObject {
    Q_OBJECT
private slots:
    // A store's change reads the rows of the category shown once; the other chips count their
    // lists without making rows. Before, every change made the rows of all eight categories and
    // those of the shown one ten times over, and held the window for each store's reply.
    void aChangeOfABigLibraryReadsItsRowsOnce()
    {
        // Gives the eight kinds the same number of published rows, so library(20) makes 160 rows
        // and library(3000) makes 24000. The kind is part of the id, as in "k3-17", which keeps
        // ids unique across kinds.
        const auto library = [](int perKind) {
            Json rows = Json::array();
            for (int kind = 0; kind < 8; ++kind)
                for (int i = 0; i < perKind; ++i) {
                    const std::string id = "k" + std::to_string(kind) + "-" + std::to_string(i);
                    rows.push_back(ofKind(kind, id, "Mavzu " + std::to_string(i), st("published")));
                }
            return rows;
        };
        // Measures the screen's reaction alone: changed() is emitted with no change in the data,
        // so no request or parsing is in the figure. The smallest of three runs is kept, which
        // drops a run lengthened by unrelated work.
        const auto changeCost = [](LibraryApp &lib) {
            auto *courses = lib.screen->bound<CourseState>();
            // Starts at the largest value so that the first measured run replaces it.
            qint64 best = std::numeric_limits<qint64>::max();
            for (int i = 0; i < 3; ++i) {
                const qint64 before = threadCpuMs();
                emit courses->changed();
                // Delivers the queued calls posted to the screen right now, so that work put off
                // by the signal falls between the two clock readings. Without it a deferred
                // rebuild would run after the measurement and the cost would look close to zero.
                QCoreApplication::sendPostedEvents(lib.screen, QEvent::MetaCall);
                best = std::min(best, threadCpuMs() - before);
            }
            return best;
        };
        // The small library is the baseline. Comparing against it on the same machine and build
        // keeps the check from depending on how fast that machine is.
        LibraryApp small(library(20));
        const qint64 smallCost = changeCost(small);
        LibraryApp big(library(3000));
        // Each kind's store reads its rows on its own; all of them are in before the change. On
        // two loaded cores the Debug build took 26 s for the last of them.
        for (const Cat kind : {Cat::maqolalar, Cat::kitoblar})
            QTRY_COMPARE_WITH_TIMEOUT(big.screen->chipBadge(kind), QStringLiteral("3000"),
                                      4 * LibraryApp::kWaitMs);
        const qint64 bigCost = changeCost(big);
        qInfo("a change of the library: %lld ms with 3000 rows a kind, %lld ms with 20", bigCost, smallCost);
        // The big library has 150 times the rows and may cost less than 30 ms more. With 5 ms for
        // the small one, 34 ms passes and 35 ms fails. The margin absorbs one reading of the shown
        // rows; work repeated over them would go past it.
        QVERIFY2(bigCost < smallCost + 30,
                 qPrintable(QStringLiteral("%1 ms against %2 ms").arg(bigCost).arg(smallCost)));
        // Being quick must not cost correctness: after the three signals the badge of a category
        // that is not shown still holds the full count.
        QCOMPARE(big.screen->chipBadge(Cat::kitoblar), QStringLiteral("3000"));
    }

    // A store's change rebuilds the list only when its category is the one shown; another
    // category's badge follows at once and its list shows the change when it is picked.
    void aStoreChangeRebuildsOnlyItsShownCategory_data()
    {
        // "shown" is the category on screen, "changed" the one whose store loads again, and
        // "rebuilt" tells whether the visible cards are expected to be replaced.
        QTest::addColumn<Cat>("shown");
        QTest::addColumn<Cat>("changed");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("another category's store") << Cat::kurslar << Cat::darslar << false;
        QTest::newRow("the shown category's store") << Cat::kurslar << Cat::kurslar << true;
        QTest::newRow("books while tests are shown") << Cat::testlar << Cat::kitoblar << false;
    }
    void aStoreChangeRebuildsOnlyItsShownCategory()
    {
        QFETCH(Cat, shown);
        QFETCH(Cat, changed);
        QFETCH(bool, rebuilt);
        LibraryApp lib(mixedLibrary());
        lib.screen->selectCategory(shown);
        lib.settle();
        const QStringList shownTitles = lib.titles();
        QVERIFY(!shownTitles.isEmpty());
        // A QPointer turns null when its object is destroyed, so this card works as a marker: a
        // rebuilt list deletes it, a list left alone keeps it. Comparing titles would not tell a
        // rebuild with equal rows from no rebuild.
        const QPointer<library::ContentCard> firstCard = lib.screen->cards().first();

        // The backend now holds a fourth course, a second lesson and a second book.
        Json more = mixedLibrary();
        more.push_back(course("c4", "Trigonometriya", st("published")));
        more.push_back(lesson("l2", "Tenglamalar", st("archived")));
        more.push_back(book("b2", "Misollar", st("published")));
        // Replaces the reply for later requests. The screen still holds the rows of its opening,
        // so the badge read next is the old count.
        lib.backend().onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 200, more);
        const QString before = lib.screen->chipBadge(changed);
        // The stores are reached through their common base ContentState, so the load is written
        // once. The last branch stands for books, the one category left among the "changed" values
        // of the data rows.
        ContentState *store = nullptr;
        if (changed == Cat::kurslar)
            store = lib.screen->bound<CourseState>();
        else if (changed == Cat::darslar)
            store = lib.screen->bound<LessonState>();
        else
            store = lib.screen->bound<PdfBookState>();
        QVERIFY(store);
        await(store->load());
        // Polls, because the screen's answer to the store may come a turn of the event loop after
        // the load has ended. The store gained one row, so the badge goes from "3" to "4" for
        // courses and from "1" to "2" for lessons or books.
        QTRY_VERIFY(lib.screen->chipBadge(changed) != before);
        QCOMPARE(lib.screen->chipBadge(changed), QString::number(before.toInt() + 1));
        // Lets queued work run before the marker card is looked at. Checked too early, a rebuild
        // that was still pending would pass as no rebuild.
        lib.settle();
        QCOMPARE(firstCard.isNull(), rebuilt);
        // For a category that is not shown, the visible titles stay as they were and the new row
        // appears once that category is picked: two lessons, or two books. For the shown one the
        // list has already grown by one.
        if (!rebuilt) {
            QCOMPARE(lib.titles(), shownTitles);
            lib.screen->selectCategory(changed);
            QVERIFY(lib.titles().size() == before.toInt() + 1);
        } else {
            QCOMPARE(lib.titles().size(), shownTitles.size() + 1);
        }
    }

    void countsAndBadgesFromOneLoad()
    {
        LibraryApp lib(mixedLibrary());
        QCOMPARE(lib.screen->chipBadge(Cat::kurslar), QStringLiteral("3"));
        QCOMPARE(lib.screen->chipBadge(Cat::darslar), QStringLiteral("1"));
        QCOMPARE(lib.screen->chipBadge(Cat::testlar), QStringLiteral("1"));
        QCOMPARE(lib.screen->chipBadge(Cat::kitoblar), QStringLiteral("1"));
        // A count of zero gives an empty badge, not "0".
        QCOMPARE(lib.screen->chipBadge(Cat::jonli), QString());
        const QStringList tabs{lib.screen->tabBadge(0), lib.screen->tabBadge(1), lib.screen->tabBadge(2),
                               lib.screen->tabBadge(3), lib.screen->tabBadge(4)};
        // The tabs split the shown category by status: three courses in all, one draft (c2) and
        // two published (c1 and c3). The archived lesson adds nothing to the last two, because the
        // tabs count courses here.
        QCOMPARE(tabs, (QStringList{"3", "1", "2", "", ""}));
        QCOMPARE(lib.titles(), (QStringList{"Algebra", "Kimyo kursi", "Geometriya"}));
        // The search and the paid-only switch change no count.
        lib.screen->searchField()->setText(QStringLiteral("zzz"));
        lib.screen->setPaidOnly(true);
        QCOMPARE(lib.screen->chipBadge(Cat::kurslar), QStringLiteral("3"));
        QCOMPARE(lib.screen->tabBadge(2), QStringLiteral("2"));
    }

    void queryAndPaidOnly_data()
    {
        QTest::addColumn<Cat>("cat");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("paidOnly");
        QTest::addColumn<QStringList>("expected");
        // The query is trimmed and compared without regard to case: "  KURS " becomes a match for
        // "Kimyo kursi", while the titles of the other two courses do not contain the word.
        QTest::newRow("blanks and case") << Cat::kurslar << "  KURS " << false << QStringList{"Kimyo kursi"};
        QTest::newRow("paid only drops free courses") << Cat::kurslar << "" << true << QStringList{"Algebra"};
        // The two filters are combined. "a" matches "Algebra" and "Geometriya", and the switch
        // then drops the free "Geometriya".
        QTest::newRow("paid only and a query") << Cat::kurslar << "a" << true << QStringList{"Algebra"};
        QTest::newRow("books ignore the switch") << Cat::kitoblar << "" << true << QStringList{"Masalalar"};
    }
    void queryAndPaidOnly()
    {
        QFETCH(Cat, cat);
        QFETCH(QString, typed);
        QFETCH(bool, paidOnly);
        QFETCH(QStringList, expected);
        LibraryApp lib(mixedLibrary());
        // The category is picked first, so that the query and the switch are applied to the list
        // being checked.
        lib.screen->selectCategory(cat);
        lib.screen->searchField()->setText(typed);
        lib.screen->setPaidOnly(paidOnly);
        QCOMPARE(lib.titles(), expected);
    }

    void emptyViewNamesTheQueryOrTab()
    {
        LibraryApp lib(mixedLibrary());
        // Tab 4 holds the scheduled records. No course is scheduled, so the empty view appears and
        // its text names the status, there being no query to name.
        lib.screen->selectStatusTab(4);
        auto *empty = lib.screen->body()->findChild<QWidget *>(QStringLiteral("contentsEmpty"));
        QVERIFY(empty);
        QStringList texts;
        for (QLabel *label : empty->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("Rejalashtirilgan holatda kurs yo'q")));
        // Back on the first tab the three courses would be listed, so it is the query alone that
        // empties the list, and the text has to quote it.
        lib.screen->selectStatusTab(0);
        lib.screen->searchField()->setText(QStringLiteral("xyz"));
        texts.clear();
        // Searches the whole body instead of reusing "empty": changing the tab or the query can
        // rebuild the view and leave that pointer dangling.
        for (QLabel *label : lib.screen->body()->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("\"xyz\" bo'yicha kurs yo'q")));
    }

    void cachedRowsWithAFailedLoadShowTheBanner()
    {
        LibraryApp lib(mixedLibrary());
        QVERIFY(!lib.screen->offlineBanner()->isVisible());
        // Set after the app was built, so the opening load succeeded and there are rows to keep.
        // From here on a load fails, which is the state the banner is meant for.
        lib.backend().onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 500,
                             Json{{"message", "down"}});
        // A refresh may join a request still in flight from the opening; a later one fails.
        for (int i = 0; i < 3 && !lib.screen->offlineBanner()->isVisible(); ++i)
            async::waitFor(lib.screen->refreshAll());
        // Refreshing ends with its notice whatever the loads did.
        QVERIFY(lib.waitSnack(QStringLiteral("Ma'lumotlar yangilandi")));
        QVERIFY(lib.screen->offlineBanner()->isVisible());
        // The failed refresh leaves the three loaded courses in place; the banner is shown in
        // addition to them, not instead of them.
        QCOMPARE(lib.titles().size(), 3);
        // A category with no records shows no banner, and it was loaded once: the empty view.
        lib.screen->selectCategory(Cat::jonli);
        QVERIFY(!lib.screen->offlineBanner()->isVisible());
        QVERIFY(lib.screen->body()->findChild<QWidget *>(QStringLiteral("contentsEmpty")));
    }

    // The failing handler goes in through the constructor, because a reply registered on the
    // backend afterwards could come too late for the requests of the opening. One success would
    // leave the screen in the loaded state, and neither view would appear.
    void neverLoadedShowsLoadingThenOffline()
    {
        // Slow, then failing, from the first request on: the loading view while it runs, then the
        // offline block.
        LibraryApp lib(Json::array(), QSize(1280, 800), false, [](const FakeBackend::Request &) {
            FakeBackend::Response r = FakeBackend::json(500, Json{{"message", "down"}});
            // Keeps the request pending for a second and a half, so that the first wait has time
            // to find the loading view. An immediate failure could remove that view between two
            // polls.
            r.delayMs = 1500;
            return r;
        });
        lib.screen->refreshAll();
        QVERIFY(shell::waitUntil([&] {
            return lib.screen->body()->findChild<QWidget *>(QStringLiteral("contentsLoading")) != nullptr;
        }));
        // With no rows ever received there is nothing to keep on screen, so the failure takes over
        // the body instead of adding the banner.
        QVERIFY(shell::waitUntil([&] {
            return lib.screen->body()->findChild<QWidget *>(QStringLiteral("contentsOffline")) != nullptr;
        }));
    }

    void reorderSendsTheShownIdsThenReloads_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("sent");
        // "to" is a gap counted before the dragged row is taken out. Moving row 0 to gap 3 puts it
        // after the last of three rows: p1, p2, p3 becomes p2, p3, p1. Passing 2 would put it
        // between p2 and p3.
        QTest::newRow("first below the last") << "" << 0 << 3 << QStringList{"p2", "p3", "p1"};
        QTest::newRow("last above the first") << "" << 2 << 0 << QStringList{"p3", "p1", "p2"};
        // The query leaves p1 and p3 on the published tab: p2 has no "kurs" in its title and d1 is
        // a draft. The positions count those two rows, so 1 to 0 sends p3, p1 and leaves out the
        // hidden p2.
        QTest::newRow("only the matching rows") << "kurs" << 1 << 0 << QStringList{"p3", "p1"};
    }
    void reorderSendsTheShownIdsThenReloads()
    {
        QFETCH(QString, query);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, sent);
        LibraryApp lib(Json::array(
            {course("p1", "Birinchi kurs", st("published")), course("p2", "Ikkinchi", st("published")),
             course("p3", "Uchinchi kurs", st("published")), course("d1", "Qoralama kurs", st("draft"))}));
        // Holds back the answer to the PATCH until open() is called. That stops the screen between
        // sending the order and reloading, so the locked state can be checked without racing the
        // reply. The gate is shared between the handler and this test.
        auto held = std::make_shared<ReplyGate>();
        lib.backend().on(QStringLiteral("PATCH"), QStringLiteral("/contents/reorder/published"),
                         heldReply(held, 200, Json::object()));
        lib.screen->selectStatusTab(2);
        lib.screen->searchField()->setText(query);
        auto *list = lib.screen->body()->findChild<library::ReorderList *>();
        QVERIFY(list);
        // "sent" has one id for each listed row, so its size also checks the filter: the "kurs"
        // case must list two rows and not the matching draft.
        QCOMPARE(list->rowCount(), sent.size());
        // The opening has made such requests already, so the reload is recognised later by growth
        // over this number.
        const int loadsBefore = lib.count(QStringLiteral("GET"), QStringLiteral("/contents/my"));
        // Calls the list's drop entry point directly, so exact positions can be tested. The way
        // from the mouse to this call is covered by dragByTheHandle().
        list->onReorder(from, to);
        QVERIFY(shell::waitUntil(
            [&] {
                return lib.count(QStringLiteral("PATCH"), QStringLiteral("/contents/reorder/published")) == 1;
            },
            10000));
        // Dragging is off while the reorder and its reload run: a second drop sends nothing.
        QVERIFY(!lib.screen->isDragEnabled());
        // Looks the list up again, since the view may have been rebuilt after the drop and "list"
        // may no longer exist.
        QVERIFY(!lib.screen->body()->findChild<library::ReorderList *>()->dragEnabled());
        // Goes past the list, whose dragging is off, straight to the screen's handler. The screen
        // has to refuse by itself while a reorder is running; the count of one PATCH further down
        // proves that it did.
        lib.screen->onReorderPublished(Cat::kurslar, sent, 0, 1);
        // Releases the answer. Dragging comes back once the reorder and the reload behind it are
        // over, so the wait on isDragEnabled() covers both.
        held->open();
        QVERIFY(shell::waitUntil([&] { return lib.screen->isDragEnabled(); }, 10000));
        lib.settle();
        QCOMPARE(lib.count(QStringLiteral("PATCH"), QStringLiteral("/contents/reorder/published")), 1);
        const auto body =
            lib.last(QStringLiteral("PATCH"), QStringLiteral("/contents/reorder/published"))->json();
        QStringList ids;
        for (const Json &id : body["orderedIds"])
            ids << QString::fromStdString(id.get<std::string>());
        QCOMPARE(ids, sent);
        QVERIFY(lib.count(QStringLiteral("GET"), QStringLiteral("/contents/my")) > loadsBefore);
        QVERIFY(lib.screen->body()->findChild<library::ReorderList *>()->dragEnabled());
    }

    void dragByTheHandle()
    {
        LibraryApp lib(Json::array({course("p1", "A", st("published")), course("p2", "B", st("published")),
                                    course("p3", "C", st("published"))}));
        lib.backend().onJson(QStringLiteral("PATCH"), QStringLiteral("/contents/reorder/published"), 200,
                             Json::object());
        lib.screen->selectStatusTab(2);
        auto *list = lib.screen->body()->findChild<library::ReorderList *>();
        QVERIFY(list);
        QWidget *handle = list->handle(0);
        // A mouse event carries positions in the receiver's own coordinates. The drop point, two
        // pixels above the list's lower edge, is therefore mapped from the list to the screen and
        // from there to the handle.
        const QPoint bottom = handle->mapFromGlobal(list->mapToGlobal(QPoint(10, list->height() - 2)));
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 5));
        // Built by hand so that it carries the state of a drag: a move has no button of its own,
        // and the held left button is given in the set of pressed buttons. sendEvent() handles it
        // before the release is sent.
        QMouseEvent move(QEvent::MouseMove, QPointF(bottom), handle->mapToGlobal(QPointF(bottom)),
                         Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, bottom);
        QVERIFY(shell::waitUntil([&] {
            return lib.count(QStringLiteral("PATCH"), QStringLiteral("/contents/reorder/published")) == 1;
        }));
        const auto body =
            lib.last(QStringLiteral("PATCH"), QStringLiteral("/contents/reorder/published"))->json();
        // Dropped at the lower end, row 0 takes the gap after the last row, so the order sent is
        // the one that onReorder(0, 3) gives.
        QVERIFY(body["orderedIds"] == Json::array({"p2", "p3", "p1"}));
        // Books and open folders have no handles.
        lib.screen->selectCategory(Cat::kitoblar);
        lib.screen->selectStatusTab(2);
        QVERIFY(!lib.screen->body()->findChild<library::ReorderList *>());
    }

    // Follows the number through three stages. Three courses are selected, the selection shrinks
    // to two when c3 leaves the store, and one is reported as deleted because the backend refuses
    // c2.
    void bulkDeleteCountsWhatWasDeleted()
    {
        LibraryApp lib(Json::array({course("c1", "Bir", st("draft")), course("c2", "Ikki", st("draft")),
                                    course("c3", "Uch", st("draft"))}));
        lib.backend().onPrefix(QStringLiteral("DELETE"), QStringLiteral("/contents/"),
                               [](const FakeBackend::Request &r) {
                                   // The answer depends on the route: c2 is refused and other ids
                                   // succeed, which makes the bulk delete end in part success and
                                   // part failure.
                                   if (r.route.endsWith(QLatin1String("/c2")))
                                       return FakeBackend::json(403, Json{{"message", "Ruxsat yo'q"}});
                                   return FakeBackend::json(200, Json::object());
                               });
        lib.screen->enterMultiSelect();
        QCOMPARE(lib.screen->titleLabel()->text(), QStringLiteral("Tanlang"));
        // With nothing selected the button may be missing or disabled; both keep an empty delete
        // from being started.
        QVERIFY(!lib.button(QStringLiteral("O'chirish")) ||
                !lib.button(QStringLiteral("O'chirish"))->isEnabled());
        // A tap selects in multi-select mode.
        lib.card(QStringLiteral("c1"))->onTap();
        lib.screen->toggleSelect(QStringLiteral("c2"));
        lib.screen->toggleSelect(QStringLiteral("c3"));
        QCOMPARE(lib.screen->titleLabel()->text(), QStringLiteral("3 ta tanlandi"));
        // c3 leaves the store: it is neither counted nor deleted.
        lib.backend().onJson(
            QStringLiteral("GET"), QStringLiteral("/contents/my"), 200,
            Json::array({course("c1", "Bir", st("draft")), course("c2", "Ikki", st("draft"))}));
        // A load may join a request still in flight from the opening; the next one reads the new rows.
        for (int i = 0; i < 3 && lib.screen->rowsFor(Cat::kurslar).size() != 2; ++i)
            async::waitFor(lib.screen->bound<CourseState>()->load());
        lib.settle();
        QCOMPARE(lib.screen->rowsFor(Cat::kurslar).size(), 2);
        // The selection follows the store, so the title drops from three to two with no tap by the
        // user. The delete button and the question in the dialog have to use the same number.
        QCOMPARE(lib.screen->titleLabel()->text(), QStringLiteral("2 ta tanlandi"));
        QCOMPARE(lib.screen->deleteBarButton()->text(), QStringLiteral("2 ta kontentni o'chirish"));
        lib.screen->confirmDeleteSelected();
        ModalLayer *dialog = lib.waitLayer();
        QVERIFY(dialog);
        QVERIFY(lib.layerTexts(dialog).contains(
            QStringLiteral("2 ta kontent o'chirilsa qayta tiklab bo'lmaydi. Davom etasizmi?")));
        QVERIFY(lib.click(QStringLiteral("Ha, o'chir")));
        // The snack tells both outcomes: it begins with the number really deleted, one of the two,
        // and carries the error of the refused one.
        QVERIFY(lib.waitSnack(QStringLiteral("Xato: ")));
        QVERIFY(lib.snack().startsWith(QStringLiteral("1 ta kontent o'chirildi")));
        QCOMPARE(lib.count(QStringLiteral("DELETE"), QStringLiteral("/contents/c3")), 0);
        QCOMPARE(lib.count(QStringLiteral("DELETE"), QStringLiteral("/contents/c1")), 1);
        // Multi-select ends after the run even though one of the deletes failed.
        QVERIFY(!lib.screen->model().multiSelect());
        // The refused one keeps its row.
        QCOMPARE(lib.titles(), QStringList{"Ikki"});
    }

    // Declining leaves both the mode and the selection as they were, so the user can change the
    // choice and ask again without starting over.
    void answeringNoKeepsTheSelection()
    {
        LibraryApp lib(mixedLibrary());
        lib.screen->enterMultiSelect();
        lib.screen->toggleSelect(QStringLiteral("c1"));
        lib.screen->confirmDeleteSelected();
        QVERIFY(lib.waitLayer());
        QVERIFY(lib.click(QStringLiteral("Yo'q")));
        QVERIFY(lib.screen->model().multiSelect());
        QCOMPARE(lib.screen->model().selection(), QStringList{"c1"});
        QCOMPARE(lib.count(QStringLiteral("DELETE"), QStringLiteral("/contents/c1")), 0);
    }

    void statusChangesAndReloads_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("sent");
        QTest::newRow("publish a draft") << "draft"
                                         << "Nashr etish"
                                         << "published";
        QTest::newRow("archive a draft") << "draft"
                                         << "Arxivlash"
                                         << "archived";
        // The label for archiving depends on the current status, as it also ends the publication,
        // but the status sent is the same as for a draft.
        QTest::newRow("archive a published one") << "published"
                                                 << "Nashr etishni tugatib, arxivlash"
                                                 << "archived";
    }
    void statusChangesAndReloads()
    {
        QFETCH(QString, status);
        QFETCH(QString, row);
        QFETCH(QString, sent);
        LibraryApp lib(Json::array({lesson("l1", "Foizlar", st(status.toLatin1().constData()))}));
        // Echoes the request body as the reply, so the status the store reads back is the one that
        // was sent.
        lib.backend().onPrefix(
            QStringLiteral("PATCH"), QStringLiteral("/contents/"),
            [](const FakeBackend::Request &r) { return FakeBackend::json(200, r.json()); });
        lib.screen->selectCategory(Cat::darslar);
        // Drops the requests made by the opening, so the lookups below see those caused by the
        // status change.
        lib.backend().clearRequests();
        lib.screen->showActionMenu(Cat::darslar, QStringLiteral("📗"), QStringLiteral("l1"),
                                   QStringLiteral("Foizlar"), status, true);
        QVERIFY(lib.click(row));
        QVERIFY(lib.click(QStringLiteral("Ha")));
        // countAfter() counts the GETs recorded after the PATCH. The second folder request ends
        // the chain of reloads, so waiting for it means the counts and rows checked next belong to
        // a finished reload.
        QVERIFY(shell::waitUntil([&] {
            return lib.countAfter(QStringLiteral("GET"), QStringLiteral("/content-folders"),
                                  QStringLiteral("PATCH"), QStringLiteral("/contents/l1")) == 2;
        }));
        const auto patch = lib.last(QStringLiteral("PATCH"), QStringLiteral("/contents/l1"));
        QVERIFY(patch);
        QCOMPARE(QString::fromStdString(patch->json().value("status", "")), sent);
        // The folders follow: the map from "/contents/my", then both folder lists.
        QCOMPARE(lib.countAfter(QStringLiteral("GET"), QStringLiteral("/contents/my"),
                                QStringLiteral("PATCH"), QStringLiteral("/contents/l1")),
                 1);
        QCOMPARE(lib.screen->rowsFor(Cat::darslar).first().status, sent);
    }

    // Goes through two dialogs in a row: OK in the day picker opens the time picker, and OK there
    // sends the PATCH. The waits for each layer matter because both buttons carry the same text.
    void scheduleTakesDayThenTime()
    {
        LibraryApp lib(Json::array({course("c1", "Algebra", st("draft"))}));
        lib.backend().onPrefix(
            QStringLiteral("PATCH"), QStringLiteral("/contents/"),
            [](const FakeBackend::Request &r) { return FakeBackend::json(200, r.json()); });
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c1"),
                                   QStringLiteral("Algebra"), QStringLiteral("draft"), true);
        QVERIFY(lib.click(QStringLiteral("Nashr etishni rejalashtirish")));
        ModalLayer *days = lib.waitLayer(QStringLiteral("DatePicker"));
        QVERIFY(days);
        auto *calendar = days->findChild<QCalendarWidget *>();
        // The suggested day is the date 24 hours from now, which is not the same as the next
        // calendar day when the clocks change: 23:30 before a day of 23 hours leads to 00:30 two
        // days on. The expected value uses the same arithmetic.
        QCOMPARE(calendar->selectedDate(), QDateTime::currentDateTime().addSecs(24 * 3600).date());
        // Today can still be picked although the suggestion is a later day; earlier days cannot.
        QCOMPARE(calendar->minimumDate(), QDate::currentDate());
        // Read once, so the day picked and the day looked for in the request are the same even if
        // midnight passes in between.
        const QDate today = QDate::currentDate();
        calendar->setSelectedDate(today);
        QVERIFY(lib.click(QStringLiteral("OK")));
        ModalLayer *times = lib.waitLayer(QStringLiteral("timePicker"));
        QVERIFY(times);
        auto *clock = times->findChild<QTimeEdit *>();
        QCOMPARE(clock->time(), QTime(9, 0));
        // A time already past today is accepted.
        clock->setTime(QTime(0, 1));
        QVERIFY(lib.click(QStringLiteral("OK")));
        QVERIFY(shell::waitUntil(
            [&] { return lib.last(QStringLiteral("PATCH"), QStringLiteral("/contents/c1")).has_value(); }));
        const QString body =
            QString::fromUtf8(lib.last(QStringLiteral("PATCH"), QStringLiteral("/contents/c1"))->body);
        QVERIFY2(body.contains(QStringLiteral("\"scheduled\"")), qPrintable(body));
        // The chosen day and time must appear in the body as picked, as in a date followed by
        // "T00:01". A check with contains() leaves the seconds and a zone suffix open.
        QVERIFY2(body.contains(today.toString(Qt::ISODate) + QStringLiteral("T00:01")), qPrintable(body));
    }

    void cancellingThePickerChangesNothing()
    {
        LibraryApp lib(Json::array({course("c1", "Algebra", st("draft"))}));
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c1"),
                                   QStringLiteral("Algebra"), QStringLiteral("draft"), true);
        QVERIFY(lib.click(QStringLiteral("Nashr etishni rejalashtirish")));
        QVERIFY(lib.waitLayer(QStringLiteral("DatePicker")));
        QVERIFY(lib.click(QStringLiteral("Bekor qilish")));
        // Gives a time picker or a request time to turn up before their absence is checked;
        // without it the two checks could pass too early.
        lib.settle();
        QVERIFY(!lib.openLayer(QStringLiteral("timePicker")));
        QCOMPARE(lib.count(QStringLiteral("PATCH"), QStringLiteral("/contents/c1")), 0);
    }

    void shareCopiesTheText()
    {
        LibraryApp lib(mixedLibrary());
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c1"),
                                   QStringLiteral("Algebra"), QStringLiteral("published"), false);
        QVERIFY(lib.click(QStringLiteral("Ulashish")));
        // The link is the backend's base address followed by the kind and the id, so a course c1
        // ends in "/go/content/course/c1". The base is asked of the backend instead of being
        // written out, and fromUtf8() is used because of the dash in the text.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromUtf8("\"Algebra\" — Tovrel ilovasida ko'ring: ") + lib.backend().baseUrl() +
                     QStringLiteral("/go/content/course/c1"));
        QVERIFY(lib.waitSnack(QStringLiteral("Havola nusxalandi")));
    }

    // The strong dialog with its own button text is shown when buyers are known to exist. If the
    // buyers request fails, the plain question is asked instead, so a failed lookup does not block
    // deleting. "buyersRequests" is the number of lookups expected, zero for free content and for
    // live tests.
    void deleteDialogs_data()
    {
        QTest::addColumn<Cat>("cat");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("isFree");
        QTest::addColumn<int>("buyersStatus");
        QTest::addColumn<int>("buyersRequests");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("confirm");
        QTest::newRow("paid with buyers") << Cat::kurslar << "c1" << false << 200 << 1 << "Muhim!"
                                          << "O'chirish";
        QTest::newRow("failed buyers request")
            << Cat::kurslar << "c1" << false << 500 << 1 << "O'chirishni tasdiqlang"
            << "Ha";
        QTest::newRow("free asks no buyers")
            << Cat::kurslar << "c3" << true << 200 << 0 << "O'chirishni tasdiqlang"
            << "Ha";
        // The live test is paid like c1, yet no lookup is made: here the category decides, not the
        // price.
        QTest::newRow("paid live test asks no buyers")
            << Cat::jonli << "j1" << false << 200 << 0 << "O'chirishni tasdiqlang"
            << "Ha";
    }
    void deleteDialogs()
    {
        QFETCH(Cat, cat);
        QFETCH(QString, id);
        QFETCH(bool, isFree);
        QFETCH(int, buyersStatus);
        QFETCH(int, buyersRequests);
        QFETCH(QString, title);
        QFETCH(QString, confirm);
        Json rows = mixedLibrary();
        // mixedLibrary() has no live row, so the one needed by the last case is added here.
        rows.push_back(jonli("j1", "Jonli", st("draft", false, 5000)));
        LibraryApp lib(rows);
        FakeBackend &b = lib.backend();
        b.onPrefix(QStringLiteral("GET"), QStringLiteral("/content-purchase/buyers/"),
                   [buyersStatus](const FakeBackend::Request &) {
                       // Three entries on success, which is where the "3 ta" in the warning comes
                       // from; with another status the body is an error message.
                       return FakeBackend::json(
                           buyersStatus, buyersStatus == 200 ? Json::array({Json{{"id", 1}}, Json{{"id", 2}},
                                                                            Json{{"id", 3}}})
                                                             : Json{{"message", "down"}});
                   });
        b.onPrefix(QStringLiteral("DELETE"), QStringLiteral("/contents/"),
                   [](const FakeBackend::Request &) { return FakeBackend::json(200, Json::object()); });
        lib.screen->selectCategory(cat);
        lib.screen->showActionMenu(cat, QStringLiteral("📚"), id, QStringLiteral("X"), QStringLiteral("draft"),
                                   isFree);
        QVERIFY(lib.click(QStringLiteral("O'chirish")));
        ModalLayer *dialog = lib.waitLayer();
        QVERIFY(dialog);
        const QStringList texts = lib.layerTexts(dialog);
        QVERIFY2(texts.contains(title), qPrintable(texts.join(QLatin1Char('|'))));
        // filter() returns the texts that contain the sentence, so this requires the buyer count
        // to be stated exactly once.
        if (title == QLatin1String("Muhim!"))
            QVERIFY(texts.filter(QStringLiteral("Bu kontent 3 ta o'quvchiga sotilgan.")).size() == 1);
        // Counted once the dialog is open, because the lookup has to be over before the screen
        // knows which dialog to show.
        QCOMPARE(lib.count(QStringLiteral("GET"), QStringLiteral("/content-purchase/buyers/") + id),
                 buyersRequests);
        QVERIFY(lib.click(confirm));
        QVERIFY(shell::waitUntil(
            [&] { return lib.count(QStringLiteral("DELETE"), QStringLiteral("/contents/") + id) == 1; }));
        // A separate wait: the DELETE being recorded does not mean that the grid has already
        // dropped the card.
        QVERIFY(shell::waitUntil([&] { return !lib.card(id); }));
    }

    void refusedDeleteKeepsTheRow()
    {
        LibraryApp lib(mixedLibrary());
        // The reason in the reply has to reach the user, so the snack is checked for this text and
        // not just for the error prefix. c3 is free, so no buyers reply is needed.
        lib.backend().onJson(QStringLiteral("DELETE"), QStringLiteral("/contents/c3"), 409,
                             Json{{"message", "Sotilgan"}});
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c3"),
                                   QStringLiteral("Geometriya"), QStringLiteral("published"), true);
        QVERIFY(lib.click(QStringLiteral("O'chirish")));
        QVERIFY(lib.waitLayer());
        QVERIFY(lib.click(QStringLiteral("Ha")));
        QVERIFY(lib.waitSnack(QStringLiteral("Xato: ")));
        QVERIFY(lib.snack().contains(QStringLiteral("Sotilgan")));
        // The store puts the row back at once; the grid rebuilds from its notification later.
        QVERIFY(shell::waitUntil([&] { return lib.card(QStringLiteral("c3")); }, 10000));
    }

    void topDialogOrderAndPayment()
    {
        LibraryApp lib(mixedLibrary());
        // The prices come out of order and with one for another ad type. The dialog must leave out
        // the "book" price and sort the rest by length, turning 7, 3, 30 into 3, 7, 30.
        lib.backend().onJson(
            QStringLiteral("GET"), QStringLiteral("/teacher/ad/pricing"), 200,
            Json::array({Json{{"adType", "boost"}, {"durationDays", 7}, {"price", 50000}},
                         Json{{"adType", "book"}, {"durationDays", 1}, {"price", 1}},
                         Json{{"adType", "boost"}, {"durationDays", 3}, {"price", 25000}},
                         Json{{"adType", "boost"}, {"durationDays", 30}, {"price", 1500000}}}));
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c1"),
                                   QStringLiteral("Algebra"), QStringLiteral("published"), false);
        QVERIFY(lib.click(QStringLiteral("TOP'ga chiqarish")));
        ModalLayer *dialog = lib.waitLayer(QStringLiteral("boostDialog"));
        QVERIFY(dialog);
        QStringList days;
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>(QStringLiteral("boostDays")))
            days << b->text();
        // Compared as a list, so the order counts as well as the texts. Prices are grouped in
        // threes with spaces: 1500000 is written as "1 500 000".
        QCOMPARE(days, (QStringList{QString::fromUtf8("3 kun — 25 000 so'm"),
                                    QString::fromUtf8("7 kun — 50 000 so'm"),
                                    QString::fromUtf8("30 kun — 1 500 000 so'm")}));
        QVERIFY(
            lib.layerTexts(dialog).contains(QStringLiteral("\"Algebra\" qancha muddat TOP'da ko'rinsin?")));
        QVERIFY(lib.click(QString::fromUtf8("7 kun — 50 000 so'm")));
        // The payment dialog carries the description of the promotion.
        QVERIFY(shell::waitUntil([&] {
            // Looks through the labels of the whole window, as the payment dialog is recognised by
            // its text alone. Hidden labels are passed over, so a dialog that was built but not
            // shown does not count.
            for (QLabel *label : lib.window()->findChildren<QLabel *>())
                if (label->isVisible() && label->text().contains(QString::fromUtf8(
                                              "Reklama (boost), 7 kun — 50 000 so'm\nReklama ID: c1")))
                    return true;
            return false;
        }));
    }

    // A failed price request is treated like having no prices: the user gets the notice and no
    // dialog without choices is opened.
    void topWithoutPricesSaysSo()
    {
        LibraryApp lib(mixedLibrary());
        lib.backend().onJson(QStringLiteral("GET"), QStringLiteral("/teacher/ad/pricing"), 500,
                             Json::object());
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c1"),
                                   QStringLiteral("Algebra"), QStringLiteral("published"), false);
        QVERIFY(lib.click(QStringLiteral("TOP'ga chiqarish")));
        QVERIFY(lib.waitSnack(QStringLiteral("TOP narxlari hali sozlanmagan")));
        QVERIFY(!lib.openLayer(QStringLiteral("boostDialog")));
    }

    void cardsOpenTheirScreens()
    {
        Json rows = mixedLibrary();
        rows.push_back(jonli("j1", "Jonli A", st("published")));
        rows.push_back(jonli("j2", "Jonli B", st("scheduled")));
        LibraryApp lib(rows);
        lib.card(QStringLiteral("c1"))->onTap();
        QVERIFY(
            shell::waitUntil([] { return qobject_cast<ContentPreviewScreen *>(Navigator::app()->top()); }));
        QCOMPARE(qobject_cast<ContentPreviewScreen *>(Navigator::app()->top())->appBar()->title()->text(),
                 QStringLiteral("Kurs ko'rinishi"));
        // Returns to the library, so that the check on the navigator's top after the book's tap
        // shows whether that tap opened something.
        Navigator::app()->pop();
        lib.settle();
        // A book's tap does nothing; its long press opens the sheet without an edit row.
        lib.screen->selectCategory(Cat::kitoblar);
        QVERIFY(!lib.card(QStringLiteral("b1"))->viewButton());
        lib.card(QStringLiteral("b1"))->onTap();
        lib.settle();
        QCOMPARE(Navigator::app()->top(), lib.screen);
        lib.card(QStringLiteral("b1"))->onLongPress();
        QVERIFY(lib.waitLayer(QStringLiteral("actionSheet")));
        // This row is found first to prove that the sheet has been filled; the missing edit row
        // would otherwise mean little.
        QVERIFY(lib.button(QStringLiteral("Nashr etishni tugatib, arxivlash")));
        QVERIFY(!lib.button(QStringLiteral("Tahrir qilish")));
        // Closes the sheet so that it does not lie over the steps that follow.
        lib.openLayer()->close();
        lib.settle();
        // Only a published live test has the monitor button.
        lib.screen->selectCategory(Cat::jonli);
        QVERIFY(lib.card(QStringLiteral("j1"))->monitorButton());
        QVERIFY(!lib.card(QStringLiteral("j2"))->monitorButton());
        // Multi-select takes the monitor button away even from the published live test. The card
        // is looked up again because changing the mode may replace it.
        lib.screen->enterMultiSelect();
        QVERIFY(!lib.card(QStringLiteral("j1"))->monitorButton());
    }

    // Titles come from data and must be shown as typed. A QLabel left at its default guesses the
    // format and would turn "<b>Qalin</b>" into bold text and "&amp;" into "&", so both the format
    // and the unchanged text are checked.
    void dataIsPlainText()
    {
        LibraryApp lib(Json::array({course("c1", "<b>Qalin</b> &amp;", st("draft"))}));
        library::ContentCard *card = lib.card(QStringLiteral("c1"));
        QVERIFY(card);
        QCOMPARE(card->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(card->titleLabel()->text(), QStringLiteral("<b>Qalin</b> &amp;"));
        lib.screen->showActionMenu(Cat::kurslar, QStringLiteral("📚"), QStringLiteral("c1"),
                                   QStringLiteral("<i>Sarlavha</i>"), QStringLiteral("draft"), true);
        ModalLayer *sheet = lib.waitLayer(QStringLiteral("actionSheet"));
        QVERIFY(sheet);
        // Labels that show the title are found by their angle bracket; those without markup are
        // not held to a format.
        for (QLabel *label : sheet->findChildren<QLabel *>())
            if (label->text().contains(QLatin1Char('<')))
                QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void longListsAreBuiltAsTheyAreScrolled_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QSize>("size");
        // The three rows cover the three layouts: a list with handles on the published tab, a grid
        // at 1280 pixels and a single column at 600. Each must build its cards in batches.
        QTest::newRow("published, reordered by handle") << "published" << 2 << QSize(1280, 800);
        QTest::newRow("drafts in a grid") << "draft" << 1 << QSize(1280, 800);
        QTest::newRow("drafts in a column") << "draft" << 1 << QSize(600, 800);
    }
    void longListsAreBuiltAsTheyAreScrolled()
    {
        QFETCH(QString, status);
        QFETCH(int, tab);
        QFETCH(QSize, size);
        constexpr int kRows = 150;
        Json rows = Json::array();
        QStringList all;
        for (int i = 0; i < kRows; ++i) {
            const QString title = QStringLiteral("Kurs %1").arg(i);
            rows.push_back(
                course("k" + std::to_string(i), title.toStdString(), st(status.toLatin1().constData())));
            // Records the titles in the order they are sent, "Kurs 0" to "Kurs 149", as the
            // reference for both the first batch and the full list.
            all << title;
        }
        LibraryApp lib(rows, size);
        lib.screen->selectStatusTab(tab);
        lib.settle();
        // A first batch, in the list's own order.
        const QStringList first = lib.titles();
        // The first batch must hold something and still be short of the 150 rows; a list built
        // whole at once fails here.
        QVERIFY2(!first.isEmpty() && first.size() < kRows, qPrintable(QString::number(first.size())));
        QCOMPARE(first, all.mid(0, first.size()));
        // Scrolled to its end again and again, the list is built whole.
        auto *scroll = lib.screen->body()->findChild<QScrollArea *>(QStringLiteral("statusList"));
        QVERIFY(scroll);
        QVERIFY(shell::waitUntil(
            [&] {
                // Scrolling is part of the polled condition on purpose. A new batch raises the
                // scroll bar's maximum, so what was the end no longer is, and the bar has to be
                // moved again until all 150 titles are there.
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                return lib.titles().size() == kRows;
            },
            10000));
        // Comparing the full lists shows that the batches join without a gap, a repeat or a change
        // of order.
        QCOMPARE(lib.titles(), all);
        // The draft tabs have no ReorderList, so the pointer is null there. Where it exists, its
        // row count must match the cards, since reordering works with row positions.
        if (auto *list = lib.screen->body()->findChild<library::ReorderList *>())
            QCOMPARE(list->rowCount(), kRows);
    }

    void gridFromDesktopWidth()
    {
        LibraryApp wide(mixedLibrary(), QSize(1280, 800));
        // Positions are meaningful once the layout has run, so the pending events are handled
        // before y() is read.
        wide.settle();
        // Equal heights mean that the first two cards stand side by side, as in a grid. In the
        // narrow window c1 must lie above c2, as in a column.
        QVERIFY(wide.card(QStringLiteral("c1"))->y() == wide.card(QStringLiteral("c2"))->y());
        LibraryApp narrow(mixedLibrary(), QSize(600, 800));
        narrow.settle();
        QVERIFY(narrow.card(QStringLiteral("c1"))->y() < narrow.card(QStringLiteral("c2"))->y());
    }

    void f5Refreshes()
    {
        LibraryApp lib(mixedLibrary());
        // Without this the requests of the opening would satisfy the counts below and the key
        // would prove nothing.
        lib.backend().clearRequests();
        QTest::keyClick(lib.screen, Qt::Key_F5);
        QVERIFY(lib.waitSnack(QStringLiteral("Ma'lumotlar yangilandi")));
        // Lower bounds, as a refresh may ask more than once; the two folder requests stand for the
        // two folder lists.
        QVERIFY(lib.count(QStringLiteral("GET"), QStringLiteral("/contents/my")) >= 1);
        QVERIFY(lib.count(QStringLiteral("GET"), QStringLiteral("/content-folders")) >= 2);
    }

    void categorySwitchLeavesModes()
    {
        LibraryApp lib(mixedLibrary());
        // Sets up three things that the switch must undo: a tab other than the first, multi-select
        // mode and a selected id. A selection that survived would refer to courses while lessons
        // are shown.
        lib.screen->selectStatusTab(2);
        lib.screen->enterMultiSelect();
        lib.screen->toggleSelect(QStringLiteral("c1"));
        lib.screen->selectCategory(Cat::darslar);
        QCOMPARE(lib.screen->statusTab(), 0);
        QVERIFY(!lib.screen->model().multiSelect());
        QVERIFY(lib.screen->model().selection().isEmpty());
        // The shared chip depends on the category: it is hidden for lessons and shown for tests.
        QVERIFY(!lib.screen->sharedChip()->isVisible());
        lib.screen->selectCategory(Cat::testlar);
        QVERIFY(lib.screen->sharedChip()->isVisible());
    }
};

// The .moc file included below is needed because a class with Q_OBJECT is defined in this source
// file and not in a header, so its meta-object code has to be compiled together with it.
TOVREL_REGISTER_TEST(ContentsScreenTest);
#include "contents_screen_test.moc"
