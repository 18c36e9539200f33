/*
 * Exercises the content stores, one for each kind of content, over one API client and a scripted
 * fake backend. Rows come from the cache or from GET /contents/my, and each store picks those of
 * its kind; saves go out as POST, PATCH or DELETE, and their outcome is written back into the
 * store's list. The tests check three things together: the list, the change notifications and the
 * request body that was sent. Several delay a reply on purpose, so that a load and a save overlap.
 * Replies must be scripted before the call that triggers them, and a task must be awaited before
 * its result is checked.
 */
#include "store_test_util.h"
#include "support/test_main.h"

#include "state/article_state.h"
#include "state/course_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/pdf_book_state.h"
#include "state/reklama_state.h"
#include "state/story_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "support/settled.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace stores_test;

// What a listener saw at each notification of a store.
struct Seen {
    // Rows in the store at the moment of the notification, which separates a list shown from the
    // cache from one that came by network.
    qsizetype count;
    bool isLoading;
    bool hasError;
    // Turns true with the first successful network load. Showing cached rows does not set it, and
    // a later failure does not clear it.
    bool loadedOnce;
    // Memberwise equality lets a whole sequence of snapshots be compared in one step.
    bool operator==(const Seen &) const = default;
};
// Lets the list be carried as a column of a data-driven test.
Q_DECLARE_METATYPE(QList<Seen>)

namespace {

// Records a snapshot inside the signal itself, so short-lived states such as isLoading are caught.
// The store is also the context object, so the connection ends with it; the list is held by
// reference and must exist for as long as notifications may come.
void watch(LessonState &store, QList<Seen> &seen)
{
    QObject::connect(&store, &ContentState::changed, &store, [&store, &seen] {
        seen.append({store.lessons().size(), store.isLoading(), store.hasError(), store.loadedOnce()});
    });
}

// Builds a lesson named "Dars " plus its id. The extra keys are set on the row, not inside its
// data, and replace what is there: an extra "data" drops the default name along with the rest of
// the old data.
Json lessonRow(const char *id, Json extra = Json::object())
{
    Json data = Json::object();
    data["name"] = std::string("Dars ") + id;
    Json r = row(id, "lesson", data);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

// Stores the rows as JSON text under the preference key that a load reads before it turns to the
// network. With another key the cached cases would look like empty ones.
void cacheRows(ApiFixture &f, const Json &rows)
{
    f.preferences.setString(QStringLiteral("cache_my_contents"), QString::fromStdString(rows.dump()));
}

// A local lesson with a fixed name. The id is the one given by the caller, and after a successful
// creation the backend's id takes its place.
Lesson lesson(const char *id, double price = 0)
{
    Lesson l;
    l.id = QString::fromLatin1(id);
    l.name = QStringLiteral("Algebra");
    l.price = price;
    return l;
}

// Two lessons in the store, read from the network.
void loadTwoLessons(ApiFixture &f, LessonState &store)
{
    f.backend.onJson("GET", "/contents/my", 200, Json::array({lessonRow("a"), lessonRow("b")}));
    await(store.load());
    QCOMPARE(store.lessons().size(), 2);
    // Forgets the GET, so counts and lookups in the calling test see only the requests made after
    // this setup.
    f.backend.clearRequests();
}

} // namespace

class ContentStoresTest : public QObject {
    Q_OBJECT
private slots:
    void loadWithoutTokenDoesNothing()
    {
        ApiFixture f;
        // The cache is filled on purpose: without a token even the stored rows must stay unread,
        // not only the network untouched.
        cacheRows(f, Json::array({lessonRow("a")}));
        LessonState store(*f.api, "math");
        QSignalSpy spy(&store, &ContentState::changed);
        await(store.load());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.backend.requestCount(), 0);
        QVERIFY(store.lessons().isEmpty());
        QVERIFY(!store.isLoading() && !store.hasError() && !store.loadedOnce());
    }

    void loadFlags_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("networkOk");
        QTest::addColumn<QList<Seen>>("expected");
        // With nothing cached, the first notification is an empty list in the loading state. The
        // second ends the loading, either with an error and still no rows or with the three
        // fetched rows.
        QTest::newRow("no cache, failing")
            << false << false << QList<Seen>{{0, true, false, false}, {0, false, true, false}};
        QTest::newRow("no cache, ok")
            << false << true << QList<Seen>{{0, true, false, false}, {3, false, false, true}};
        // A cached row is shown at once and the loading state is skipped. A failure then keeps
        // that row and only raises the error flag, and loadedOnce stays false because the network
        // has not delivered anything.
        QTest::newRow("cache, failing")
            << true << false << QList<Seen>{{1, false, false, false}, {1, false, true, false}};
        QTest::newRow("cache, ok") << true << true
                                   << QList<Seen>{{1, false, false, false}, {3, false, false, true}};
    }

    void loadFlags()
    {
        QFETCH(bool, cached);
        QFETCH(bool, networkOk);
        QFETCH(QList<Seen>, expected);
        ApiFixture f(QStringLiteral("tok"));
        if (cached)
            cacheRows(f, Json::array({lessonRow("c")}));
        if (networkOk)
            f.backend.onJson("GET", "/contents/my", 200,
                             Json::array({lessonRow("a"), lessonRow("b"), lessonRow("d")}));
        else
            f.backend.onJson("GET", "/contents/my", 500, {{"message", "down"}});
        LessonState store(*f.api, "math");
        QList<Seen> seen;
        watch(store, seen);
        await(store.load());
        // The full sequence is compared, so an additional notification or a swapped order fails as
        // well as a wrong flag.
        QCOMPARE(seen, expected);
        // A failed fetch leaves the cache as it was.
        if (!networkOk)
            QCOMPARE(f.api->getContentsFromCache().has_value(), cached);
    }

    void laterSuccessClearsErrorAndLoadedOnceStays()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("GET", "/contents/my", 200, Json::array({lessonRow("a")}));
        LessonState store(*f.api, "math");
        await(store.load());
        QVERIFY(store.loadedOnce());
        // Replaces the earlier reply for the same route, so the second load fails after a first
        // one that succeeded.
        f.backend.onJson("GET", "/contents/my", 503, {{"message", "busy"}});
        await(store.load());
        QVERIFY(store.hasError());
        QVERIFY(store.loadedOnce());
        // The failed load must not empty the list; the row from the first load is still shown
        // beside the error.
        QCOMPARE(store.lessons().size(), 1);
        // An empty array is a successful answer. It clears the error and also the old row, unlike
        // the 503 before it.
        f.backend.onJson("GET", "/contents/my", 200, Json::array());
        await(store.load());
        QVERIFY(!store.hasError());
        QVERIFY(store.lessons().isEmpty());
    }

    void nineStoresShareOneRequestAndKeepTheirKind()
    {
        ApiFixture f(QStringLiteral("tok"));
        Json article = row("art1", "article", {{"title", "Maqola"}});
        Json bookData = {{"pdfKey", "k"}, {"pageCount", 3}};
        Json book = {{"type", "book"}, {"title", "Kitob"}, {"data", bookData}}; // no id
        Json story = {{"type", "story"}, {"data", {{"title", "Hikoya"}}}};      // no id
        // One list with every kind mixed, plus rows that must be left out. A store has to ignore
        // the other kinds and the malformed entries without failing the whole load.
        Json rows = Json::array({
            row("c1", "course", courseData("Kurs")),
            lessonRow("l1"),
            row("t1", "test", testData("Test")), // no subtype: a test
            row("t2", "test", testData("Toplam emas", "item")),
            row("m1", "test", toplamData("Masalalar")),
            row("j1", "live_test", jonliData("Jonli")),
            row("r1", "advertisement", {{"name", "Reklama"}}),
            article,
            book,
            story,
            {{"id", 7}, {"type", "lesson"}, {"data", Json::object()}}, // numeric id
            {{"type", "lesson"}, {"data", Json::object()}},            // no id
            "not an object",
        });
        f.backend.on("GET", "/contents/my", [rows](const FakeBackend::Request &) {
            FakeBackend::Response response = FakeBackend::json(200, rows);
            // Holds the reply back until the nine loads have started, so the later ones find the
            // first request still under way and can share it.
            response.delayMs = 100;
            return response;
        });
        CourseState courses(*f.api, "math");
        LessonState lessons(*f.api, "math");
        TestState tests(*f.api, "math");
        TestToplamState toplam(*f.api, "math");
        JonliTestState jonli(*f.api, "math");
        ReklamaState reklama(*f.api, "math");
        ArticleState articles(*f.api, "math");
        PdfBookState books(*f.api);
        StoryState stories(*f.api, "math");
        // The loads are started together and awaited afterwards. Awaiting them one by one would
        // let a request finish before the next load begins, and nothing would be shared.
        std::vector<Task<>> loads;
        for (ContentState *store : std::initializer_list<ContentState *>{
                 &courses, &lessons, &tests, &toplam, &jonli, &reklama, &articles, &books, &stories})
            loads.push_back(store->load());
        for (Task<> &load : loads)
            await(std::move(load));
        QCOMPARE(countOf(f.backend, "GET", "/contents/my"), 1);

        QCOMPARE(courses.courses().size(), 1);
        // Three rows say "lesson", but the one with a numeric id and the one without an id are
        // skipped, so only "l1" is left.
        QCOMPARE(lessons.lessons().size(), 1);
        QCOMPARE(lessons.lessons().first().id, QStringLiteral("l1"));
        // The subtype decides, not the title: "t1" has none and counts as a test, and "t2" is an
        // item in spite of its title. "m1" goes to the collections instead.
        QCOMPARE(tests.tests().size(), 2);
        QCOMPARE(toplam.items().size(), 1);
        QCOMPARE(toplam.items().first().id, QStringLiteral("m1"));
        QCOMPARE(jonli.items().size(), 1);
        QCOMPARE(reklama.items().size(), 1);
        QCOMPARE(articles.items().size(), 1);
        QCOMPARE(books.items().size(), 1);
        // A book or a story without an id is kept with an empty one, whereas a lesson without an
        // id is dropped.
        QCOMPARE(books.items().first().id, QString());
        QCOMPARE(stories.stories().size(), 1);
        QCOMPARE(stories.stories().first().id, QString());
        // The row names no subject, so the story takes the subject its store was built with.
        QCOMPARE(stories.stories().first().subject, QStringLiteral("math"));
    }

    void rowValuesWinOverData()
    {
        ApiFixture f(QStringLiteral("tok"));
        // The same field is given twice with different values: likes is 4.9 on the row and 100 in
        // the data. The row wins and its fraction is cut off, which gives 4.
        Json counted = lessonRow("l1", {{"likes", 4.9}, {"rating", 4.5}, {"viewCount", 12}});
        counted["data"]["likes"] = 100;
        // This status sits in the data and the row has none, so the data value is used. An
        // advertisement with the same layout is treated differently at the end of this test.
        Json articleNoStatus =
            row("a1", "article", {{"title", "A"}, {"status", "published"}, {"viewCount", 9}});
        Json jonliNoStatus = row("j1", "live_test", jonliData("J"));
        jonliNoStatus["data"]["status"] = "scheduled";
        Json jonliNone = row("j2", "live_test", jonliData("J2"));
        // "hidden" is not a status that a course knows. The course is still read, but as a draft,
        // in contrast to a status that is not text at all.
        Json courseOdd = row("c1", "course", courseData("K"));
        courseOdd["status"] = "hidden";
        Json coursePublished = row("c2", "course", courseData("K2"));
        coursePublished["status"] = "published";
        Json reklamaRow = row("r1", "advertisement", {{"name", "R"}, {"status", "published"}});
        // A number where text is expected makes the whole row unreadable, so the store skips "l2"
        // and keeps its neighbour.
        Json badStatus = lessonRow("l2", {{"status", 3}});
        f.backend.onJson("GET", "/contents/my", 200,
                         Json::array({counted, badStatus, articleNoStatus, jonliNoStatus, jonliNone,
                                      courseOdd, coursePublished, reklamaRow}));
        LessonState lessons(*f.api, "math");
        ArticleState articles(*f.api, "math");
        JonliTestState jonli(*f.api, "math");
        CourseState courses(*f.api, "math");
        ReklamaState reklama(*f.api, "math");
        await(lessons.load());
        await(articles.load());
        await(jonli.load());
        await(courses.load());
        await(reklama.load());

        QCOMPARE(lessons.lessons().size(), 1); // a status of another kind skips the row
        const Lesson l = lessons.lessons().first();
        QCOMPARE(l.status, QStringLiteral("draft"));
        QCOMPARE(l.likes, 4);
        QCOMPARE(l.rating, 4.5);
        QCOMPARE(l.views, 12);
        QCOMPARE(articles.items().first().status, QStringLiteral("published"));
        QCOMPARE(articles.items().first().views, 9);
        QCOMPARE(jonli.items().size(), 2);
        QCOMPARE(jonli.items()[0].status, QStringLiteral("scheduled"));
        // With no status on the row or in the data the entry reads as a draft.
        QCOMPARE(jonli.items()[1].status, QStringLiteral("draft"));
        QCOMPARE(courses.courses()[0].status, CourseStatus::draft);
        QCOMPARE(courses.courses()[1].status, CourseStatus::published);
        // An advertisement takes the row's status only: absent reads as draft.
        QCOMPARE(reklama.items().first().status, QStringLiteral("draft"));
        QCOMPARE(reklama.items().first().id, QStringLiteral("r1"));
    }

    void gettersReturnCopies()
    {
        ApiFixture f(QStringLiteral("tok"));
        LessonState store(*f.api, "math");
        loadTwoLessons(f, store);
        // Taken before the deletion and checked after it. A caller that goes through this list
        // while the store changes must keep seeing the two original lessons.
        const QList<Lesson> before = store.lessons();
        f.backend.onPrefix("DELETE", "/contents/", [](const FakeBackend::Request &) {
            return FakeBackend::json(200, Json::object());
        });
        QCOMPARE(await(store.deleteLesson("a")), std::nullopt);
        QCOMPARE(before.size(), 2);
        QCOMPARE(store.lessons().size(), 1);
    }

    // The key lists are in the order in which the body is written, and the comparison respects
    // that order. Price and description have their own columns because a key left out and a key
    // with a zero or empty value mean different things.
    void createBodies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("price");       // dump of "price", or empty when absent
        QTest::addColumn<QString>("description"); // or "<none>"
        QTest::newRow("free lesson") << "lesson-free" << QStringList{"title", "type", "status", "data"} << ""
                                     << "<none>";
        // A paid price is written as a real number, so it dumps as "15000.0", while the zero of a
        // free collection below is the integer "0".
        QTest::newRow("paid lesson") << "lesson-paid"
                                     << QStringList{"title", "type", "status", "price", "data"} << "15000.0"
                                     << "<none>";
        // A collection differs from a lesson or a book: it sends a price of 0 when it is free,
        // where those leave the key out.
        QTest::newRow("free collection")
            << "toplam-free" << QStringList{"title", "type", "status", "price", "data"} << "0"
            << "<none>";
        QTest::newRow("course with description")
            << "course" << QStringList{"title", "type", "status", "description", "data"} << ""
            << "Zo'r kurs";
        QTest::newRow("free book") << "book-free"
                                   << QStringList{"title", "type", "status", "description", "data"} << ""
                                   << "Tavsif";
        QTest::newRow("ad without price")
            << "reklama" << QStringList{"title", "type", "status", "description", "data"} << ""
            << "";
        QTest::newRow("story") << "story" << QStringList{"title", "type", "status", "data"} << ""
                               << "<none>";
    }

    void createBodies()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, keys);
        QFETCH(QString, price);
        QFETCH(QString, description);
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("POST", "/contents", 201, {{"id", "srv1"}});
        std::optional<QString> result;
        QString subjectSeen;
        if (kind.startsWith("lesson")) {
            LessonState store(*f.api, "math");
            result = await(store.addLesson(lesson("lesson_1", kind == "lesson-paid" ? 15000 : 0)));
            // The lesson went in as "lesson_1". The store must hold it under the id from the
            // reply, since later saves and deletions address the backend by that id.
            QCOMPARE(store.lessons().first().id, QStringLiteral("srv1"));
            subjectSeen = store.lessons().first().subject;
        } else if (kind == "toplam-free") {
            TestToplamState store(*f.api, "math");
            TestToplam item;
            item.id = "masala_1";
            item.name = "M";
            item.isFree = true;
            // A price left over from before the collection was made free. The flag has priority,
            // so 5000 must not reach the body.
            item.price = 5000;
            result = await(store.addItem(item));
            subjectSeen = store.items().first().subject;
        } else if (kind == "course") {
            CourseState store(*f.api, "math");
            Course course;
            course.id = "c_1";
            course.name = "K";
            course.description = "Zo'r kurs";
            result = await(store.addCourse(course));
            // The id from the reply is also kept apart, so a caller can find the new course, as
            // the next line does.
            QCOMPARE(store.lastAddedId(), std::optional<QString>("srv1"));
            QCOMPARE(store.getCourse("srv1")->name, QStringLiteral("K"));
            subjectSeen = store.courses().first().subject;
        } else if (kind == "book-free") {
            PdfBookState store(*f.api);
            PdfBook book;
            book.pdfKey = "k";
            result = await(store.addBook(book, "Tavsif", "Kitob"));
            QCOMPARE(store.items().first().title, QStringLiteral("Kitob"));
            QCOMPARE(store.items().first().description, QStringLiteral("Tavsif"));
            // A book store is built without a subject. The expected value is filled in here so
            // that the shared comparison below holds for this kind too.
            subjectSeen = "math";
        } else if (kind == "reklama") {
            ReklamaState store(*f.api, "math");
            Reklama ad;
            ad.name = "R";
            result = await(store.addItem(ad, 0.0));
            // The advertisement screens start the paid placement with the first element.
            QCOMPARE(store.items().first().id, QStringLiteral("srv1"));
            subjectSeen = store.items().first().subject;
        } else if (kind == "story") {
            StoryState store(*f.api, "math");
            Story story;
            story.title = "S";
            result = await(store.addStory(story));
            QCOMPARE(store.stories().first().id, QStringLiteral("srv1"));
            subjectSeen = store.stories().first().subject;
        }
        QCOMPARE(result, std::nullopt);
        QCOMPARE(subjectSeen, QStringLiteral("math"));
        const auto request = lastOf(f.backend, "POST", "/contents");
        // Checked before it is dereferenced; without a recorded POST there would be no request to
        // read.
        QVERIFY(request);
        const Json body = request->json();
        QCOMPARE(keysOf(body), keys);
        // Compares the dumped text rather than the number, so 0 and 0.0 stay distinct. A missing
        // key gives an empty string, matching the empty cells of the table.
        QCOMPARE(body.contains("price") ? QString::fromStdString(body["price"].dump()) : QString(), price);
        QCOMPARE(body.contains("description") ? QString::fromStdString(body["description"].get<std::string>())
                                              : QStringLiteral("<none>"),
                 description);
        // The other kinds carry the subject inside their data. For a book the key must be absent
        // altogether, not merely empty.
        if (kind == "book-free")
            QVERIFY(!body["data"].contains("subject"));
        else
            COMPARE_JSON(body["data"]["subject"], Json("math"));
        if (kind == "toplam-free")
            COMPARE_JSON(body["data"]["subtype"], Json("toplam"));
        if (kind == "story")
            COMPARE_JSON(body["status"], Json("published"));
    }

    void createFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        // Only the start of the error is fixed, because the rest of a parsing message depends on
        // details that are not tested here.
        QTest::addColumn<QString>("startsWith");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("refused") << 400 << QByteArray("{\"message\":\"title bo'sh\"}")
                                 << "ApiException(400): title bo'sh" << false;
        // The status says created, but the id is a number where text is required. This is reported
        // as an error and still leads to a reload, since the content exists on the backend.
        QTest::newRow("no text id") << 201 << QByteArray("{\"id\":17}") << "TypeError" << true;
        QTest::newRow("not an object") << 201 << QByteArray("[1]") << "TypeError" << true;
        QTest::newRow("not JSON") << 201 << QByteArray("created") << "FormatException" << true;
    }

    // A reply that names no id still means the backend took the content: the store loads, so the
    // new row shows at once and the teacher does not create it again.
    void createFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, startsWith);
        QFETCH(bool, reloads);
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onText("POST", "/contents", status, reply, "application/json");
        f.backend.onJson("GET", "/contents/my", 200, Json::array({lessonRow("srv1")}));
        LessonState store(*f.api, "math");
        QSignalSpy spy(&store, &ContentState::changed);
        const std::optional<QString> result = await(store.addLesson(lesson("lesson_1")));
        QVERIFY(result);
        QVERIFY2(result->startsWith(startsWith), qPrintable(*result));
        if (!reloads) {
            // Waits until the network is quiet, so that a reload sent by mistake would have been
            // counted by now.
            QVERIFY(networkIdle(*f.api));
            QVERIFY(store.lessons().isEmpty());
            QCOMPARE(spy.count(), 0);
            // The single request is the refused POST. The lesson was not shown in the meantime
            // either, as the notification count of zero proves.
            QCOMPARE(f.backend.requestCount(), 1);
            return;
        }
        // The reload is not part of the awaited result, so its request may still be on the way
        // when addLesson has already returned its error.
        QVERIFY(f.backend.waitForRequests(2));
        const QList<FakeBackend::Request> sent = f.backend.requests();
        QCOMPARE(sent[0].method + ' ' + sent[0].route, QStringLiteral("POST /contents"));
        QCOMPARE(sent[1].method + ' ' + sent[1].route, QStringLiteral("GET /contents/my"));
        // The request has arrived at this point but its reply may not have been applied, so the
        // list is polled rather than read once.
        QTRY_COMPARE(store.lessons().size(), 1);
        QCOMPARE(store.lessons()[0].id, QStringLiteral("srv1"));
    }

    void updateLessonReplacesByIdOrInsertsAtHead()
    {
        ApiFixture f(QStringLiteral("tok"));
        LessonState store(*f.api, "math");
        loadTwoLessons(f, store);
        f.backend.onPrefix("PATCH", "/contents/", [](const FakeBackend::Request &) {
            return FakeBackend::json(200, Json::object());
        });
        Lesson changed = store.lessons()[1];
        changed.name = "Yangi nom";
        QCOMPARE(await(store.updateLesson(changed)), std::nullopt);
        // The edited lesson keeps its place: "b" was at index 1 and is still there, with the list
        // at two entries.
        QCOMPARE(store.lessons()[1].name, QStringLiteral("Yangi nom"));
        QCOMPARE(store.lessons().size(), 2);
        const Json fields = lastOf(f.backend, "PATCH", "/contents/b")->json();
        QCOMPARE(keysOf(fields), (QStringList{"title", "status", "price", "data"}));
        COMPARE_JSON(fields["data"]["subject"], Json("math"));

        // No loaded lesson has this id. The save is sent all the same and the lesson is put at the
        // head, unlike courses and advertisements, which refuse an unknown id.
        QCOMPARE(await(store.updateLesson(lesson("other", 9000))), std::nullopt);
        QCOMPARE(store.lessons().size(), 3);
        QCOMPARE(store.lessons().first().id, QStringLiteral("other"));
        COMPARE_JSON(lastOf(f.backend, "PATCH", "/contents/other")->json()["price"], Json(9000.0));
    }

    void saveLooksUpTheEntryWhenTheAnswerArrives()
    {
        ApiFixture f(QStringLiteral("tok"));
        LessonState store(*f.api, "math");
        loadTwoLessons(f, store);
        f.backend.on("PATCH", "/contents/b", [](const FakeBackend::Request &) {
            FakeBackend::Response response = FakeBackend::json(200, Json::object());
            // Long enough for the load below to finish first, so the answer to the save meets a
            // list that has been rebuilt.
            response.delayMs = 300;
            return response;
        });
        Lesson changed = store.lessons()[1];
        changed.name = "Saqlangan";
        // When the save starts, "b" is at index 1. After the load the order is b, x, a, so writing
        // to the remembered index would overwrite "x"; the entry has to be found again by its id.
        Task<std::optional<QString>> save = store.updateLesson(changed);
        // A load rebuilds the list in another order while the save is under way.
        f.backend.onJson("GET", "/contents/my", 200,
                         Json::array({lessonRow("b"), lessonRow("x"), lessonRow("a")}));
        await(store.load());
        QCOMPARE(await(std::move(save)), std::nullopt);
        const QList<Lesson> now = store.lessons();
        QCOMPARE(now.size(), 3);
        // The load brought back "Dars b", and the answer to the save then put the new name on that
        // entry, now at index 0.
        QCOMPARE(now[0].name, QStringLiteral("Saqlangan"));
        QCOMPARE(now[1].id, QStringLiteral("x"));
        QCOMPARE(now[2].name, QStringLiteral("Dars a"));
    }

    // A list asked for before a save and answered after it is older than the save: showing it
    // would put the old name back, and the next save built on the list would send it.
    void aListReplyOlderThanASaveDoesNotUndoIt()
    {
        ApiFixture f(QStringLiteral("tok"));
        LessonState store(*f.api, "math");
        loadTwoLessons(f, store);
        // Stands for what the backend has stored. Both handlers share it, so a list asked for
        // after the PATCH carries the new name.
        auto backendName = std::make_shared<std::string>("Dars b");
        // Only the first list reply is slow. A repeated request gets its answer without the delay.
        auto slowReplies = std::make_shared<int>(1);
        f.backend.on("GET", "/contents/my", [backendName, slowReplies](const FakeBackend::Request &) {
            // The body is built when the request arrives and only its delivery is delayed. The
            // slow reply therefore still says "Dars b", although it comes in after the save has
            // succeeded.
            FakeBackend::Response response = FakeBackend::json(
                200, Json::array({lessonRow("a"), lessonRow("b", {{"data", {{"name", *backendName}}}})}));
            if (*slowReplies > 0) {
                --*slowReplies;
                response.delayMs = 400;
            }
            return response;
        });
        f.backend.on("PATCH", "/contents/b", [backendName](const FakeBackend::Request &) {
            *backendName = "Saqlangan";
            return FakeBackend::json(200, Json::object());
        });
        // Started but not awaited: the list request has to be under way before the save begins.
        Task<> loading = store.load();
        Lesson changed = store.lessons()[1];
        changed.name = "Saqlangan";
        QCOMPARE(await(store.updateLesson(changed)), std::nullopt);
        await(std::move(loading));
        QCOMPARE(store.lessons()[1].name, QStringLiteral("Saqlangan"));
        // One request brought the outdated list and a second one fetched it again. The GET of the
        // setup is not counted, because the helper cleared the record.
        QCOMPARE(countOf(f.backend, "GET", "/contents/my"), 2);
        // The repeated request belongs to the same load, so awaiting that load must also leave the
        // loading flag down.
        QVERIFY(!store.isLoading());
        QVERIFY(store.loadedOnce());
    }

    void refusedSavesOfUnknownIdsSendNothing()
    {
        ApiFixture f(QStringLiteral("tok"));
        CourseState courses(*f.api, "math");
        ReklamaState reklama(*f.api, "math");
        Course course;
        course.id = "missing";
        // A full save of an unknown id is reported to the caller as not found, while a status
        // change of an unknown id, below, ends quietly without an error. Neither sends a request.
        QCOMPARE(await(courses.updateCourse(course)), std::optional<QString>("Kurs topilmadi"));
        QCOMPARE(await(reklama.updateItem("missing", Reklama())),
                 std::optional<QString>("Reklama topilmadi"));
        QCOMPARE(await(reklama.updateItemStatus("missing", "published")), std::nullopt);
        QCOMPARE(await(courses.updateCourseStatus("missing", CourseStatus::published)), std::nullopt);
        QCOMPARE(f.backend.requestCount(), 0);
    }

    void statusChangesFollowTheScheduleRule_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("giveDate");
        QTest::addColumn<QString>("expectedSchedule"); // "" for none
        QTest::newRow("publish clears") << "published" << false << "";
        QTest::newRow("archive clears") << "archived" << false << "";
        // Without a new date, a scheduled entry keeps the date it was loaded with; moving to
        // published or archived removes it.
        QTest::newRow("scheduled keeps") << "scheduled" << false << "2030-01-01T08:00:00.000Z";
        QTest::newRow("given date set") << "scheduled" << true << "2031-02-03T04:05:00.000Z";
    }

    void statusChangesFollowTheScheduleRule()
    {
        QFETCH(QString, status);
        QFETCH(bool, giveDate);
        QFETCH(QString, expectedSchedule);
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("GET", "/contents/my", 200,
                         Json::array({lessonRow("a", {{"status", "scheduled"}})}));
        LessonState store(*f.api, "math");
        // The schedule lives in the data.
        Json rows = Json::array({lessonRow("a", {{"status", "scheduled"}})});
        // The date is placed inside the data, where the store reads it; the row itself carries
        // only the status.
        rows[0]["data"]["scheduledAt"] = "2030-01-01T08:00:00.000Z";
        f.backend.onJson("GET", "/contents/my", 200, rows);
        await(store.load());
        // Makes sure a date was there to begin with. Otherwise the cases that expect it to be
        // cleared would pass without testing anything.
        QVERIFY(store.lessons().first().scheduledAt);
        f.backend.onJson("PATCH", "/contents/a", 200, Json::object());
        // Left empty unless the case gives a date. Empty does not mean "clear": what happens to
        // the stored date then depends on the new status.
        std::optional<DateTime> date;
        if (giveDate)
            date = DateTime::utc(2031, 2, 3, 4, 5);
        QCOMPARE(await(store.updateLessonStatus("a", status, date)), std::nullopt);
        const Lesson now = store.lessons().first();
        QCOMPARE(now.status, status);
        // Brought to UTC text before comparing, so the time zone of the machine has no effect; no
        // schedule becomes the empty string of the table.
        QCOMPARE(now.scheduledAt ? now.scheduledAt->toUtc().toIso8601() : QString(), expectedSchedule);
        const Json sent = lastOf(f.backend, "PATCH", "/contents/a")->json();
        COMPARE_JSON(sent["status"], Json(status.toStdString()));
    }

    // A refused status change keeps the entry and tells its caller why.
    void refusedStatusChangesReturnTheirError()
    {
        ApiFixture f(QStringLiteral("tok"));
        // One row for each store under test, so the first entry of a store is the one whose change
        // is refused.
        Json rows =
            Json::array({lessonRow("l1"),
                         row("t1", "test", testData("T")),
                         row("a1", "article", {{"title", "A"}}),
                         row("r1", "advertisement", {{"name", "R"}}),
                         row("c1", "course", courseData("K")),
                         row("j1", "live_test", jonliData("J")),
                         row("m1", "test", toplamData("M")),
                         {{"id", "b1"}, {"type", "book"}, {"title", "B"}, {"data", {{"pdfKey", "k"}}}}});
        f.backend.onJson("GET", "/contents/my", 200, rows);
        // Refuses a PATCH to whatever id, so the same error text is expected from all eight
        // stores.
        f.backend.onPrefix("PATCH", "/contents/", [](const FakeBackend::Request &) {
            return FakeBackend::json(403, {{"message", "ruxsat yo'q"}});
        });
        const std::optional<QString> refused("ApiException(403): ruxsat yo'q");
        LessonState lessons(*f.api, "math");
        TestState tests(*f.api, "math");
        ArticleState articles(*f.api, "math");
        ReklamaState reklama(*f.api, "math");
        CourseState courses(*f.api, "math");
        JonliTestState jonli(*f.api, "math");
        TestToplamState toplam(*f.api, "math");
        PdfBookState books(*f.api);
        for (ContentState *store : std::initializer_list<ContentState *>{
                 &lessons, &tests, &articles, &reklama, &courses, &jonli, &toplam, &books})
            await(store->load());
        QCOMPARE(await(lessons.updateLessonStatus("l1", "published")), refused);
        QCOMPARE(await(tests.updateTestStatus("t1", "archived")), refused);
        QCOMPARE(await(articles.updateArticleStatus("a1", "published")), refused);
        QCOMPARE(await(reklama.updateItemStatus("r1", "published")), refused);
        QCOMPARE(await(courses.updateCourseStatus("c1", CourseStatus::archived)), refused);
        QCOMPARE(await(jonli.updateJonliTestStatus("j1", "published")), refused);
        QCOMPARE(await(toplam.updateItemStatus("m1", "published")), refused);
        QCOMPARE(await(books.updateBookStatus("b1", "published")), refused);
        // The rows name no status and were read as drafts. A store that kept the requested status
        // after the refusal would show "published" or "archived" here.
        QCOMPARE(lessons.lessons().first().status, QStringLiteral("draft"));
        QCOMPARE(courses.courses().first().status, CourseStatus::draft);
        QCOMPARE(reklama.items().first().status, QStringLiteral("draft"));
        QCOMPARE(books.items().first().status, QStringLiteral("draft"));
    }

    void reklamaStatusSendsOnlyStatusAndData()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("GET", "/contents/my", 200,
                         Json::array({row("r1", "advertisement", {{"name", "R"}})}));
        f.backend.onJson("PATCH", "/contents/r1", 200, Json::object());
        ReklamaState store(*f.api, "fizika");
        await(store.load());
        QCOMPARE(await(store.updateItemStatus("r1", "published")), std::nullopt);
        const Json sent = lastOf(f.backend, "PATCH", "/contents/r1")->json();
        // A status change leaves out title and price, so it cannot overwrite them on the backend.
        QCOMPARE(keysOf(sent), (QStringList{"status", "data"}));
        COMPARE_JSON(sent["data"]["subject"], Json("fizika"));
        // The status is sent twice, on the row and inside the data, and the two must agree.
        COMPARE_JSON(sent["data"]["status"], Json("published"));
        QCOMPARE(store.items().first().status, QStringLiteral("published"));
    }

    void priceRulesOfSaves()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onPrefix("PATCH", "/contents/", [](const FakeBackend::Request &) {
            return FakeBackend::json(200, Json::object());
        });
        PdfBookState books(*f.api);
        PdfBook book;
        book.id = "b1";
        book.title = "Kitob";
        // The store was not loaded, so the book is unknown to it. The save is accepted and the
        // book is added to the list, as the last check on books shows.
        QCOMPARE(await(books.updateBook(book)), std::nullopt);
        Json sent = lastOf(f.backend, "PATCH", "/contents/b1")->json();
        QCOMPARE(keysOf(sent), (QStringList{"title", "description", "status", "price", "data"}));
        // The book has no price set. A save writes this as 0, where a creation would omit the key.
        COMPARE_JSON(sent["price"], Json(0));
        QCOMPARE(books.items().first(), book);

        TestToplamState toplam(*f.api, "math");
        TestToplam item;
        item.id = "m1";
        item.isFree = true;
        // A leftover price on a free collection: the flag decides, so 0 is sent and not 700.
        item.price = 700;
        QCOMPARE(await(toplam.updateItem(item)), std::nullopt);
        sent = lastOf(f.backend, "PATCH", "/contents/m1")->json();
        COMPARE_JSON(sent["price"], Json(0));
        COMPARE_JSON(sent["data"]["subtype"], Json("toplam"));

        ArticleState articles(*f.api, "math");
        Article article;
        article.id = "a1";
        QCOMPARE(await(articles.updateArticle(article)), std::nullopt);
        // An article save carries no price key at all, not even a zero.
        QCOMPARE(keysOf(lastOf(f.backend, "PATCH", "/contents/a1")->json()),
                 (QStringList{"title", "status", "data"}));
    }

    void deletion_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << 200;
        QTest::newRow("refused") << 409;
    }

    // Gone from the list at once; a refusal puts the entry back at its former place.
    void deletion()
    {
        QFETCH(int, status);
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("GET", "/contents/my", 200,
                         Json::array({lessonRow("a"), lessonRow("b"), lessonRow("c")}));
        f.backend.on("DELETE", "/contents/b", [status](const FakeBackend::Request &) {
            FakeBackend::Response response = FakeBackend::json(status, {{"message", "sotilgan"}});
            // Leaves a gap between the request and its answer, in which the entry must already be
            // gone from the list.
            response.delayMs = 150;
            return response;
        });
        LessonState store(*f.api, "math");
        await(store.load());
        QSignalSpy spy(&store, &ContentState::changed);
        Task<std::optional<QString>> removal = store.deleteLesson("b");
        // Checked before anything is awaited: the call itself removes the entry and notifies,
        // without waiting for the network.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(store.lessons().size(), 2);
        const std::optional<QString> result = await(std::move(removal));
        QStringList ids;
        for (const Lesson &l : store.lessons())
            ids << l.id;
        if (status == 200) {
            QCOMPARE(result, std::nullopt);
            QCOMPARE(ids, (QStringList{"a", "c"}));
            // Success adds no second notification, since the list does not change again.
            QCOMPARE(spy.count(), 1);
        } else {
            QCOMPARE(result, std::optional<QString>("ApiException(409): sotilgan"));
            QCOMPARE(ids, (QStringList{"a", "b", "c"}));
            // One notification for the removal and one for putting the entry back between "a" and
            // "c".
            QCOMPARE(spy.count(), 2);
        }
    }

    void refusedDeletionIsNotDoubledWhenALoadBroughtItBack()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("GET", "/contents/my", 200, Json::array({lessonRow("a"), lessonRow("b")}));
        f.backend.on("DELETE", "/contents/a", [](const FakeBackend::Request &) {
            FakeBackend::Response response = FakeBackend::json(500, {{"message", "x"}});
            // The load below has to finish within this time, so the refusal arrives when the list
            // already contains "a" again.
            response.delayMs = 300;
            return response;
        });
        LessonState store(*f.api, "math");
        await(store.load());
        Task<std::optional<QString>> removal = store.deleteLesson("a");
        // The removal leaves only "b", and this load brings back a, b. Restoring "a" without
        // looking for it first would then give three entries.
        await(store.load());
        QVERIFY(await(std::move(removal)));
        QCOMPARE(store.lessons().size(), 2);
    }

    void storyDeletionWaitsForTheBackend()
    {
        ApiFixture f(QStringLiteral("tok"));
        // Two stories with opposite replies, so the refused and the accepted deletion run against
        // the same list.
        f.backend.onJson(
            "GET", "/contents/my", 200,
            Json::array({row("s1", "story", {{"title", "A"}}), row("s2", "story", {{"title", "B"}})}));
        f.backend.onJson("DELETE", "/contents/s1", 500, {{"message", "xato"}});
        f.backend.onJson("DELETE", "/contents/s2", 200, Json::object());
        StoryState store(*f.api, "math");
        await(store.load());
        QSignalSpy spy(&store, &ContentState::changed);
        QCOMPARE(await(store.deleteStory("s1")), std::optional<QString>("ApiException(500): xato"));
        QCOMPARE(store.stories().size(), 2);
        // A story stays visible until the backend agrees. A refusal therefore changes nothing and
        // notifies nobody, unlike a lesson, which disappears at once and comes back.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(await(store.deleteStory("s2")), std::nullopt);
        QCOMPARE(store.stories().size(), 1);
        QCOMPARE(spy.count(), 1);
    }

    void storyLoadIsQuiet()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("GET", "/contents/my", 500, {{"message", "down"}});
        StoryState store(*f.api, "math");
        QSignalSpy spy(&store, &ContentState::changed);
        await(store.load());
        // Neither the start of the load nor its failure is announced, in contrast to the lesson
        // store, which notifies for both.
        QCOMPARE(spy.count(), 0);
        // The backend still fails, so what the next load shows can only come from these cached
        // rows.
        cacheRows(f, Json::array({row("s1", "story", {{"title", "A"}}), {{"id", 5}, {"type", "story"}}}));
        await(store.load());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(store.stories().size(), 1); // a non-text id is skipped
    }

    void sharedTests()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("GET", "/contents/my", 200, Json::array({row("own", "test", testData("Own"))}));
        f.backend.onPrefix("PATCH", "/contents/", [](const FakeBackend::Request &) {
            return FakeBackend::json(200, Json::object());
        });
        f.backend.onPrefix("DELETE", "/contents/", [](const FakeBackend::Request &) {
            return FakeBackend::json(200, Json::object());
        });
        TestState store(*f.api, "math");
        await(store.load());
        // Created after the load, so the count covers only the change of the shared tests.
        QSignalSpy spy(&store, &ContentState::changed);
        // The type of a shared row is not looked at: "anything" is accepted as long as the data
        // reads as a test.
        Json shared = row("sh1", "anything", testData("Shared"));
        shared["data"]["views"] = 3;
        // For shared tests the number in the data counts and the one on the row is ignored, so 3
        // is expected and not 99.
        shared["views"] = 99;
        // Of the three entries only the first is usable. A title that is a number and a bare
        // string are skipped, and the whole list is set with one notification.
        store.setSharedTests(Json::array({shared, row("bad", "test", {{"title", 1}}), "x"}));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(store.sharedTests().size(), 1);
        QCOMPARE(store.sharedTests().first().id, QStringLiteral("sh1"));
        QCOMPARE(store.sharedTests().first().status, QStringLiteral("draft"));
        QCOMPARE(store.sharedTests().first().views, 3);
        // The lookup by id also covers the shared tests, not only the teacher's own list.
        QCOMPARE(store.findById("sh1")->title, QStringLiteral("Shared"));

        // A save of a test that is only among the shared ones stays there.
        QCOMPARE(await(store.updateTestStatus("sh1", "published")), std::nullopt);
        QCOMPARE(store.sharedTests().first().status, QStringLiteral("published"));
        // The saved shared test must not slip into the own list, which still holds only "own".
        QCOMPARE(store.tests().size(), 1);
        COMPARE_JSON(lastOf(f.backend, "PATCH", "/contents/sh1")->json()["data"]["subtype"], Json("item"));

        // A reload leaves the shared tests alone; a deletion touches only the own ones.
        await(store.load());
        QCOMPARE(store.sharedTests().size(), 1);
        // The deletion is reported as successful, but the shared list keeps its entry; that list
        // is replaced only through setSharedTests in this test.
        QCOMPARE(await(store.deleteTest("sh1")), std::nullopt);
        QCOMPARE(store.sharedTests().size(), 1);
        QCOMPARE(await(store.deleteTest("own")), std::nullopt);
        QVERIFY(store.tests().isEmpty());
    }

    // A row without "price" keeps the old one on the backend, so a content turned free must say 0;
    // creating a free content still leaves the key out.
    void savesOfEveryKindSendTheirPriceAndZeroWhenFree()
    {
        ApiFixture f(QStringLiteral("tok"));
        Json rows =
            Json::array({lessonRow("l1"),
                         row("t1", "test", testData("T")),
                         row("c1", "course", courseData("K")),
                         row("j1", "live_test", jonliData("J")),
                         row("m1", "test", toplamData("M")),
                         {{"id", "b1"}, {"type", "book"}, {"title", "B"}, {"data", {{"pdfKey", "k"}}}}});
        f.backend.onJson("GET", "/contents/my", 200, rows);
        f.backend.onPrefix("PATCH", "/contents/", [](const FakeBackend::Request &) {
            return FakeBackend::json(200, Json::object());
        });
        f.backend.onJson("POST", "/contents", 200, {{"id", "new"}});
        LessonState lessons(*f.api, "math");
        TestState tests(*f.api, "math");
        CourseState courses(*f.api, "math");
        JonliTestState jonli(*f.api, "math");
        TestToplamState toplam(*f.api, "math");
        PdfBookState books(*f.api);
        for (ContentState *store :
             std::initializer_list<ContentState *>{&lessons, &tests, &courses, &jonli, &toplam, &books})
            await(store->load());
        // Reads the price from the latest PATCH for that id. It dereferences the request, so it
        // may only be used after a save of that id has been sent.
        auto sentPrice = [&f](const char *id) {
            return lastOf(f.backend, "PATCH", QStringLiteral("/contents/") + QLatin1String(id))
                ->json()["price"];
        };
        // Each kind saved once paid and once turned free.
        for (const double price : {12000.0, 0.0}) {
            // The paid round runs first. In the second round the entry taken from the store
            // already has the price 12000, so the change from paid to free is really exercised.
            const bool free = price == 0;
            const Json expected = free ? Json(0) : Json(price);
            // Takes a copy of the current entry, changes it and hands it back; the store's own
            // list changes only through the save.
            Lesson lesson = lessons.lessons().first();
            lesson.price = price;
            lesson.isFree = free;
            QCOMPARE(await(lessons.updateLesson(lesson)), std::nullopt);
            COMPARE_JSON(sentPrice("l1"), expected);
            QCOMPARE(
                await(tests.updateTest(tests.tests().first().copyWith({.price = price, .isFree = free}))),
                std::nullopt);
            COMPARE_JSON(sentPrice("t1"), expected);
            Course course = courses.courses().first();
            course.price = price;
            course.isFree = free;
            QCOMPARE(await(courses.updateCourse(course)), std::nullopt);
            COMPARE_JSON(sentPrice("c1"), expected);
            JonliTest live = jonli.items().first();
            live.price = price;
            live.isFree = free;
            QCOMPARE(await(jonli.updateJonliTest(live)), std::nullopt);
            COMPARE_JSON(sentPrice("j1"), expected);
            TestToplam collection = toplam.items().first();
            collection.price = price;
            collection.isFree = free;
            QCOMPARE(await(toplam.updateItem(collection)), std::nullopt);
            COMPARE_JSON(sentPrice("m1"), expected);
            PdfBook book = books.items().first();
            // A book expresses being free by having no price, where the other kinds in this loop
            // use a flag beside the price. The body must carry 0 in both forms.
            book.price = free ? std::nullopt : std::optional<double>(price);
            QCOMPARE(await(books.updateBook(book)), std::nullopt);
            COMPARE_JSON(sentPrice("b1"), expected);
        }
        // The counterpart to the saves above: on creation there is no old price on the backend to
        // replace, so the key may be absent.
        TestItem fresh;
        fresh.id = QStringLiteral("test_1");
        fresh.title = QStringLiteral("Yangi");
        fresh.status = QStringLiteral("draft");
        QCOMPARE(await(tests.addTest(fresh)), std::nullopt);
        QVERIFY(!lastOf(f.backend, "POST", "/contents")->json().contains("price"));
    }

    void jonliEntriesAreReadBackFromTheirJson()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("POST", "/contents", 200, {{"id", "srv-j"}});
        JonliTestState store(*f.api, "kimyo");
        JonliTest test;
        // A local id that must not survive: after the reply the entry is found under "srv-j".
        test.id = "jt_1";
        test.title = "Jonli";
        test.status = "draft";
        test.startAt = DateTime::utc(2030, 1, 1, 9);
        test.endAt = DateTime::utc(2030, 1, 1, 10);
        QCOMPARE(await(store.addJonliTest(test)), std::nullopt);
        QCOMPARE(store.items().first().id, QStringLiteral("srv-j"));
        // The test was given no subject, so "kimyo" can only come from the store.
        QCOMPARE(store.items().first().subject, QStringLiteral("kimyo"));
        const Json body = lastOf(f.backend, "POST", "/contents")->json();
        COMPARE_JSON(body["type"], Json("live_test"));
        // Creating a live test that has no price leaves the key out, in line with lessons and
        // tests.
        QVERIFY(!body.contains("price"));
    }
};

TOVREL_REGISTER_TEST(ContentStoresTest);
#include "content_stores_test.moc"
