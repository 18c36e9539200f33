// Editing a saved problem collection: the hub's summaries, the topics page's whole-record updates
// and their queue, the topic page's form switch and the information page's price and cover.
#include "support/test_main.h"

#include "collection_app.h"

#include "widgets/hub_card.h"

using namespace collections;

namespace {

// The rows are built with the same id text, so pages opened with this constant find the collection
// the test server returned.
const QString kId = QStringLiteral("m1");

// Picks the nested record out of the request body; some fields, such as the price, also stand
// beside it at the top level. Returned by value, so a caller can keep it without keeping the
// request.
Json patchData(const FakeBackend::Request &request)
{
    return request.json()["data"];
}

// Lists the names in the order they were sent, so one comparison covers order, additions and
// removals. Each topic must carry a string name: an unnamed one comes out as an empty string and
// still takes its place in the list.
QStringList topicNames(const Json &data)
{
    QStringList names;
    for (const Json &topic : data["topics"])
        names << QString::fromStdString(topic["name"].get<std::string>());
    return names;
}

// A card that isn't found gives a null string, so a comparison with real text fails with a
// readable message instead of crashing.
QString hubSubtitle(TestToplamEditScreen *hub, const QString &name)
{
    auto *card = hub->findChild<HubCard *>(name);
    return card ? card->subtitle() : QString();
}

// A valid one-pixel PNG.
const std::string kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

} // namespace

// Each test starts its own CollectionServer, gives it rows and opens a CollectionApp on it. It
// then pushes a page, drives it through its public methods, and checks the PATCH bodies the server
// received, what the page shows, or both. Requests are counted from the start of the test, so the
// expected counts add up: a second save is awaited as size 2. Saves are asynchronous, so their
// results are awaited with the QTRY macros, while refusals made before a request are mostly
// compared at once.
class CollectionEditTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the function of the same name without _data once for each row. The rows fix a
    // ranking for the subtitle: the cover note first, then the description, then the hint to edit.
    void theHubSummarisesCoverDescriptionAndTopics_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("picture");
        // Both cover and description are filled in here, and the cover note wins.
        QTest::newRow("cover") << QString::fromStdString(kPng) << "Tavsif"
                               << "Muqova rasm mavjud" << true;
        QTest::newRow("description") << ""
                                     << "Tavsif"
                                     << "Tavsif" << false;
        QTest::newRow("neither") << ""
                                 << ""
                                 << "Nom va tavsifni tahrirlash" << false;
        // The subtitle asks only whether a cover text is stored, while the picture needs data that
        // decodes. This text therefore gives the cover note but no picture.
        QTest::newRow("broken cover") << "@@not base64@@"
                                      << ""
                                      << "Muqova rasm mavjud" << false;
    }
    void theHubSummarisesCoverDescriptionAndTopics()
    {
        QFETCH(QString, cover);
        QFETCH(QString, description);
        QFETCH(QString, subtitle);
        QFETCH(bool, picture);
        CollectionServer server;
        server.rows =
            Json::array({collectionRow("m1", false, 150000, cover.toStdString(), description.toStdString())});
        CollectionApp app(server);
        // The hub takes the collection itself rather than an id, so the test needs the loaded item
        // before it can build the screen.
        const TestToplam item = app.stored(kId);
        auto *hub = app.push(new TestToplamEditScreen(item));
        QCOMPARE(hubSubtitle(hub, QStringLiteral("infoSection")), subtitle);
        // The row comes with three topics, and this card's text doesn't depend on the cover or the
        // description.
        QCOMPARE(hubSubtitle(hub, QStringLiteral("topicsSection")), QStringLiteral("3 ta mavzu"));
        QCOMPARE(hub->findChild<collection::ItemCover *>()->showsPicture(), picture);
    }

    // Follows one edit through both pages: the hub opens the information page, the save closes it,
    // and the hub must then show the new values without being opened again.
    void theHubFollowsTheInformationPageAfterItsSave()
    {
        CollectionServer server;
        server.rows = Json::array({collectionRow("m1")});
        CollectionApp app(server);
        auto *hub = app.push(new TestToplamEditScreen(app.stored(kId)));
        hub->openInfo();
        // The cast gives null when another page is on top, and the check below then ends the test
        // before the pointer is used.
        auto *info = qobject_cast<TestToplamInfoPage *>(app.top());
        QVERIFY(info);
        // Being on top doesn't yet mean being bound to the state, so the test waits for the
        // binding before it types and saves.
        QTRY_VERIFY(info->bound<TestToplamState>());
        // The blanks on both sides must be gone after the save: "  Yangi nom " is stored as "Yangi
        // nom".
        info->nameEdit()->setText(QStringLiteral("  Yangi nom "));
        info->description()->setText(QStringLiteral("Qisqa"));
        info->save();
        // The return to the hub marks the end of the save, which is why the checks after it need
        // no waiting of their own.
        QTRY_COMPARE(app.top(), hub);
        QCOMPARE(hub->item().name, QStringLiteral("Yangi nom"));
        // The description can appear because this row has no cover; a cover note would take its
        // place.
        QCOMPARE(hubSubtitle(hub, QStringLiteral("infoSection")), QStringLiteral("Qisqa"));
        QCOMPARE(app.snack(), QStringLiteral("Saqlandi"));
    }

    void anEmptyCollectionShowsTheEmptyStateAndZeroTopics()
    {
        CollectionServer server;
        Json row = collectionRow("m1");
        // Replaces just the list inside the built row, so the collection stays valid in every
        // other field.
        row["data"]["topics"] = Json::array();
        server.rows = Json::array({row});
        CollectionApp app(server);
        auto *hub = app.push(new TestToplamEditScreen(app.stored(kId)));
        QCOMPARE(hubSubtitle(hub, QStringLiteral("topicsSection")), QStringLiteral("0 ta mavzu"));
        auto *page = app.push(new TestToplamMavzularPage(kId));
        // The page was given an id and reads the topics from the store, so the empty state may
        // need some turns of the event loop to appear.
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("emptyTopics"))->isVisible());
    }

    // The row's three topics cover the cases in turn: the first has its own video, the second has
    // two subtopics of which one has a video, and the third has neither and no name.
    void topicBadgesFollowTheTopicsForm()
    {
        CollectionServer server;
        server.rows = Json::array({collectionRow("m1")});
        CollectionApp app(server);
        auto *page = app.push(new TestToplamMavzularPage(kId));
        QTRY_COMPARE(page->topics().size(), 3);
        QCOMPARE(TestToplamMavzularPage::badgeTexts(page->topics().at(0)),
                 QStringList{QStringLiteral("Video mavjud")});
        // Subtopics and their videos are counted apart: two subtopics with one video between them
        // give two badges.
        QCOMPARE(TestToplamMavzularPage::badgeTexts(page->topics().at(1)),
                 (QStringList{QStringLiteral("2 mavzucha"), QStringLiteral("1 video")}));
        QCOMPARE(TestToplamMavzularPage::badgeTexts(page->topics().at(2)),
                 QStringList{QStringLiteral("Video yo'q")});
        // A topic in the subtopic form with an empty list. Its badge counts subtopics and says
        // nothing of a missing video, because the form decides which badges apply, and a video
        // count of zero gets no badge.
        ToplamMavzu none{QStringLiteral("x"), QStringLiteral("x"), true, std::nullopt, {}};
        QCOMPARE(TestToplamMavzularPage::badgeTexts(none), QStringList{QStringLiteral("0 mavzucha")});
        // The tiles follow the list on the page's next rebuild.
        auto tiles = [page] {
            QStringList names;
            // Hidden tiles are left out. isVisibleTo looks only at the widgets between the tile
            // and the page, so it doesn't matter whether the window itself is shown.
            for (auto *tile : page->findChildren<collection::TopicTile *>())
                if (tile->isVisibleTo(page))
                    names << tile->accessibleName();
            return names;
        };
        // The third topic is stored with an empty name, and its tile must show this substitute
        // text.
        QTRY_VERIFY(tiles().contains(QStringLiteral("Nomsiz mavzu")));
    }

    // Runs an add, a rename and four deletions through one page. Each must send the full
    // collection, so fields and nested videos this page doesn't edit are checked in the body too.
    void everyTopicChangeSendsTheWholeRecord()
    {
        CollectionServer server;
        server.rows = Json::array({collectionRow("m1", false, 150000, kPng, "Tavsif")});
        CollectionApp app(server);
        auto *page = app.push(new TestToplamMavzularPage(kId));
        QTRY_COMPARE(page->topics().size(), 3);

        // Without an argument the sheet adds a topic; with an index it renames the topic at that
        // position.
        page->showAddMavzuSheet();
        app.enterName(QStringLiteral("   "));
        // A name of blanks is refused and the sheet stays open, so the next name goes into the
        // same sheet.
        QVERIFY(app.layer(QStringLiteral("nameSheet")));
        app.enterName(QStringLiteral("  Geometriya "));
        // A count of exactly one also shows that the blank name sent nothing.
        QTRY_COMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size(), 1);
        Json data = patchData(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).last());
        // The new topic goes to the end with its name trimmed, and the unnamed third topic keeps
        // its place.
        QCOMPARE(topicNames(data), (QStringList{QStringLiteral("Sonlar"), QStringLiteral("Kombinatorika"),
                                                QString(), QStringLiteral("Geometriya")}));
        QCOMPARE(data["topicCount"].get<int>(), 4);
        // The cover and the collection's name aren't edited on this page, yet they must be in the
        // body unchanged.
        QCOMPARE(data["coverImage"].get<std::string>(), kPng);
        QCOMPARE(data["name"].get<std::string>(), std::string("Olimpiada masalalari"));
        // The video sits two levels down, in the first subtopic of the second topic, and must
        // survive an edit made elsewhere in the list.
        QCOMPARE(data["topics"][1]["mavzuchalar"][0]["video"]["id"].get<std::string>(), std::string("v2"));
        // The part of the id after the prefix is generated, so only the prefix can be compared.
        QVERIFY(QString::fromStdString(data["topics"][3]["id"].get<std::string>())
                    .startsWith(QStringLiteral("mavzu_")));
        // Waits until the page is idle. An edit made during a running save would join the queue,
        // and the request counts below would no longer match one edit each.
        QTRY_VERIFY(!page->isSaving());

        // A rename keeps the id, the videos and the subtopics.
        page->showAddMavzuSheet(1);
        app.enterName(QStringLiteral("Sanash"));
        QTRY_COMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size(), 2);
        data = patchData(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).last());
        QCOMPARE(data["topics"][1]["id"].get<std::string>(), std::string("mavzu_2"));
        QCOMPARE(data["topics"][1]["name"].get<std::string>(), std::string("Sanash"));
        // Both subtopics are still there, so the rename changed the name inside the existing topic
        // and didn't build a new one.
        QCOMPARE(data["topics"][1]["mavzuchalar"].size(), 2u);
        QTRY_VERIFY(!page->isSaving());

        // Four topics exist by now: three from the row and one added. Deleting position 0 each
        // time empties the list, because the rest move up after each deletion.
        for (int i = 0; i < 4; ++i) {
            page->deleteMavzu(0);
            // deleteMavzu only asks; the deletion goes ahead once this button of the question is
            // clicked.
            app.clickText(QStringLiteral("O'chirish"));
            // The add and the rename made two requests, so the deletions are numbers 3, 4, 5 and
            // 6.
            QTRY_COMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size(), 3 + i);
            QTRY_VERIFY(!page->isSaving());
        }
        data = patchData(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).last());
        // Deleting the last topic still sends the list, now empty, and the count goes to 0 with
        // it.
        QCOMPARE(data["topics"].size(), 0u);
        QCOMPARE(data["topicCount"].get<int>(), 0);
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("emptyTopics"))->isVisible());
    }

    // Covers the queue: edits made while a save is running must build on its result and on each
    // other, and be written once it has ended.
    void twoEditsDuringOneRunningSaveBothSurvive()
    {
        CollectionServer server;
        server.rows = Json::array({collectionRow("m1")});
        // The delay keeps the first save running while the test makes the other two edits.
        server.updateDelayMs = 300;
        CollectionApp app(server);
        auto *page = app.push(new TestToplamMavzularPage(kId));
        QTRY_COMPARE(page->topics().size(), 3);
        page->showAddMavzuSheet();
        app.enterName(QStringLiteral("Birinchi"));
        QTRY_VERIFY(page->isSaving());
        // Only adding is blocked during a save; the spinner tells the user why.
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("savingSpinner"))->isVisible());
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("addTopic"))->isEnabled());
        // The tiles stay active: a rename and a delete while the save runs.
        page->showAddMavzuSheet(0);
        app.enterName(QStringLiteral("Sonlar 2"));
        // Position 2 is the unnamed topic. The added one stands at the end, so positions 0 and 2
        // mean the same topics whether or not the list already shows it.
        page->deleteMavzu(2);
        app.clickText(QStringLiteral("O'chirish"));
        // The page must count as saving until the queued edits are written too, since the request
        // count below is read without another wait.
        QTRY_VERIFY(!page->isSaving());
        const auto patches = app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/"));
        // Three edits make two requests: the add goes first, then the rename and the deletion
        // together.
        QCOMPARE(patches.size(), 2);
        const QStringList expected{QStringLiteral("Sonlar 2"), QStringLiteral("Kombinatorika"),
                                   QStringLiteral("Birinchi")};
        // The second body still holds "Birinchi" from the first save. Had the queued edits started
        // from the list as it was before that save, the added topic would be lost here.
        QCOMPARE(topicNames(patchData(patches.last())), expected);
        // Held by name: a range over a member of the temporary would outlive it.
        const std::optional<TestToplam> item = app.find(kId);
        QVERIFY(item);
        QStringList stored;
        for (const ToplamMavzu &topic : item->topics)
            stored << topic.name;
        // The store must agree with the last request, so no earlier answer has overwritten the
        // later edits.
        QCOMPARE(stored, expected);
    }

    void aFailedTopicsSaveSaysSoAndShowsTheStoredList()
    {
        CollectionServer server;
        server.rows = Json::array({collectionRow("m1")});
        // The server refuses each update but still serves the row, so the page can load before the
        // save fails.
        server.updateStatus = 500;
        CollectionApp app(server);
        auto *page = app.push(new TestToplamMavzularPage(kId));
        QTRY_COMPARE(page->topics().size(), 3);
        page->showAddMavzuSheet();
        app.enterName(QStringLiteral("Yangi"));
        QTRY_COMPARE(app.snack(), QStringLiteral("Xato: ApiException(500): Saqlab bo'lmadi"));
        // The saving state has to end after a failure as well, or the page would stay locked for
        // adding.
        QTRY_VERIFY(!page->isSaving());
        // Back to the three stored topics: the fourth, which was never saved, is not left on the
        // page.
        QCOMPARE(page->topics().size(), 3);
    }

    void aCollectionTheStoreLacksGetsNoTopicWrite()
    {
        CollectionServer server;
        server.rows = Json::array({collectionRow("m1")});
        CollectionApp app(server);
        // Called for its effect, not its result: with the collections loaded, the id "gone" is
        // truly absent and not merely late.
        app.stored(kId);
        auto *page = app.push(new TestToplamMavzularPage(QStringLiteral("gone")));
        page->showAddMavzuSheet();
        app.enterName(QStringLiteral("Yangi"));
        QTRY_COMPARE(app.snack(), QStringLiteral("Xato: Test to'plam topilmadi"));
        // The lookup fails before anything is sent, so the message comes without a PATCH.
        QCOMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size(), 0);
    }

    void theTopicPagesSwitchDecidesWhatSurvives_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("subtopics");
        // Position 0 is the topic with its own video, position 1 the one with two subtopics. Each
        // row saves its topic in the opposite form.
        QTest::newRow("direct topic saved with subtopics") << 0 << true;
        QTest::newRow("subtopic topic saved direct") << 1 << false;
    }
    // While the page is open it keeps the data of both forms; the save writes only the form the
    // switch is on.
    void theTopicPagesSwitchDecidesWhatSurvives()
    {
        QFETCH(int, position);
        QFETCH(bool, subtopics);
        CollectionServer server;
        server.rows = Json::array({collectionRow("m1")});
        CollectionApp app(server);
        // The page may be deleted once its save closes it, and QPointer then turns null instead of
        // dangling. Ids count from 1, so position 0 is "mavzu_1".
        QPointer<TopicEditPage> page =
            app.push(new TopicEditPage(kId, QStringLiteral("mavzu_%1").arg(position + 1)));
        // A filled name field shows that the topic has been loaded; before that, the switch and
        // the video would be those of an empty form.
        QTRY_VERIFY(!page->nameEdit()->text().isEmpty());
        // Switching back and forth loses nothing.
        const bool start = page->hasMavzucha();
        // For the direct topic the switch goes on, off and on again; for the subtopic topic it
        // goes off, on and off.
        page->setHasMavzucha(!start);
        page->setHasMavzucha(start);
        page->setHasMavzucha(subtopics);
        if (subtopics) {
            // The switch already stands on subtopics, yet the page still holds the video, so going
            // back would restore it.
            QVERIFY(page->video().has_value());
            page->showAddMavzuchaSheet();
            app.enterName(QStringLiteral("Yangi mavzucha"));
            QTRY_COMPARE(page->mavzuchalar().size(), 1);
        } else {
            // The same the other way round: both subtopics remain on the page although the topic
            // is now direct.
            QCOMPARE(page->mavzuchalar().size(), 2);
        }
        page->save();
        QTRY_COMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size(), 1);
        // Copied into its own object, because the record it is taken from is a temporary.
        const Json topic = patchData(
            app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).first())["topics"][position];
        QCOMPARE(topic["hasMavzucha"].get<bool>(), subtopics);
        if (subtopics) {
            // Saving in the subtopic form drops the topic's own video, and only the newly added
            // subtopic is written.
            QVERIFY(!topic.contains("video"));
            QCOMPARE(topic["mavzuchalar"].size(), 1u);
        } else {
            // This topic never had its own video, so the key is left out rather than sent as null.
            // Its two subtopics are dropped and the list goes out empty.
            QVERIFY(!topic.contains("video"));
            QCOMPARE(topic["mavzuchalar"].size(), 0u);
        }
        // Either the page object is already deleted or it has only left the navigator; both mean
        // that it closed.
        QTRY_VERIFY(!page || !Navigator::holds(page));
        QCOMPARE(app.snack(), QStringLiteral("Mavzu saqlandi"));
    }

    // The first tile tapped while a deletion of the first topic waits opens the topic it shows,
    // and its save writes that topic under its own id: the deleted one's data never lands on it.
    void aTopicPageOpensAndSavesItsTopicByIdWhileTheListMoves()
    {
        CollectionServer server;
        server.rows = Json::array({collectionRow("m1")});
        // Long enough for the tap and the page's loading to happen before the deletion is
        // answered.
        server.updateDelayMs = 1500;
        CollectionApp app(server);
        auto *page = app.push(new TestToplamMavzularPage(kId));
        QTRY_COMPARE(page->topics().size(), 3);
        page->deleteMavzu(0);
        app.clickText(QStringLiteral("O'chirish"));
        // The request has reached the server but its answer is still held back, which is the
        // moment this test is about.
        QTRY_COMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size(), 1);
        QVERIFY(page->isSaving());
        collection::TopicTile *first = nullptr;
        // The tiles are searched again on each try, because a rebuild of the list can replace
        // them. The search goes by name, so it ends only once a visible tile shows
        // "Kombinatorika".
        QTRY_VERIFY([&] {
            for (auto *tile : page->findChildren<collection::TopicTile *>())
                if (tile->isVisibleTo(page) &&
                    tile->accessibleName().contains(QStringLiteral("Kombinatorika")))
                    first = tile;
            return first != nullptr;
        }());
        // Opens the tile from the keyboard, so no position on the screen is needed.
        QTest::keyClick(first, Qt::Key_Return);
        QPointer<TopicEditPage> topic;
        // The assignment inside the condition keeps the page as soon as it is on top; until then
        // the cast gives null and the macro tries again.
        QTRY_VERIFY((topic = qobject_cast<TopicEditPage *>(app.top())) != nullptr);
        // The deletion hasn't been answered yet, so "Sonlar" may still be first in the stored
        // list. A page that looked up its topic by position 0 could load the wrong one here.
        QTRY_COMPARE(topic->nameEdit()->text(), QStringLiteral("Kombinatorika"));
        QVERIFY(topic->hasMavzucha());
        QCOMPARE(topic->mavzuchalar().size(), 2);
        QVERIFY(!topic->video().has_value());
        // The deletion lands while the page is open; the save follows it.
        QTRY_VERIFY(!page->isSaving());
        // The held answer has arrived, so the next save can be answered without a delay.
        server.updateDelayMs = 0;
        topic->nameEdit()->setText(QStringLiteral("Sanash"));
        topic->save();
        QTRY_COMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size(), 2);
        const Json data =
            patchData(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).last());
        // Two topics remain: the renamed one and the unnamed one. The deleted topic must not come
        // back with this save.
        QCOMPARE(topicNames(data), (QStringList{QStringLiteral("Sanash"), QString()}));
        // The topic now stands at position 0 but keeps the id it was opened with.
        QCOMPARE(data["topics"][0]["id"].get<std::string>(), std::string("mavzu_2"));
        QCOMPARE(data["topics"][0]["mavzuchalar"][0]["video"]["id"].get<std::string>(), std::string("v2"));
        // Without this key, the deleted topic's own video has not moved to the one that took its
        // place.
        QVERIFY(!data["topics"][0].contains("video"));
    }

    // The third topic starts with no video and no name, so the video and name found in the request
    // can only come from this page.
    void aVideoFromTheEditorReachesTheSave()
    {
        CollectionServer server;
        server.rows = Json::array({collectionRow("m1", true, 0)});
        CollectionApp app(server);
        // Bound is not loaded: the page reads the collection once the store holds it.
        app.stored(kId);
        auto *page = app.push(new TopicEditPage(kId, QStringLiteral("mavzu_3")));
        QTRY_VERIFY(page->bound<TestToplamState>());
        // The page takes this from the collection, which was built as free with a price of 0.
        QVERIFY(page->isItemFree());
        QVERIFY(!page->video().has_value());
        auto *card = page->findChild<QWidget *>(QStringLiteral("videoCard"));
        QVERIFY(card);
        composer::click(card);
        // Hands the page a finished video in the editor's place, with three sections, which the
        // card then shows as its count.
        app.returnVideo(sampleVideo(QStringLiteral("fresh"), 3));
        QTRY_VERIFY(page->video().has_value());
        QTRY_VERIFY(visibleTexts(page).contains(QStringLiteral("3 ta bo'lim")));
        // The topic is stored without a name and a blank name is refused, so it needs one before
        // the save.
        page->nameEdit()->setText(QStringLiteral("Geometriya"));
        page->save();
        QTRY_COMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size(), 1);
        const Json topic = patchData(
            app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).first())["topics"][2];
        QCOMPARE(topic["video"]["id"].get<std::string>(), std::string("fresh"));
        QCOMPARE(topic["id"].get<std::string>(), std::string("mavzu_3"));
        QCOMPARE(topic["name"].get<std::string>(), std::string("Geometriya"));
    }

    // Goes through three refusals: a blank name, a topic that no longer exists and a failing
    // server. In each case the page stays open.
    void theTopicPageRefusesWhatItCannotSave()
    {
        CollectionServer server;
        server.rows = Json::array({collectionRow("m1")});
        CollectionApp app(server);
        // A name of blanks.
        QPointer<TopicEditPage> page = app.push(new TopicEditPage(kId, QStringLiteral("mavzu_1")));
        QTRY_VERIFY(!page->nameEdit()->text().isEmpty());
        page->nameEdit()->setText(QStringLiteral("   "));
        page->save();
        // The name is checked before anything is sent, so the message is there as soon as save
        // returns.
        QCOMPARE(app.snack(), QStringLiteral("Mavzu nomini kiriting"));
        // A topic the collection no longer has says so as it opens, and again on a save.
        QPointer<TopicEditPage> gone = app.push(new TopicEditPage(kId, QStringLiteral("mavzu_8")));
        QTRY_COMPARE(app.snack(), QStringLiteral("Xato: Mavzu topilmadi"));
        // Nothing was found to load, so the field stays empty.
        QCOMPARE(gone->nameEdit()->text(), QString());
        gone->nameEdit()->setText(QStringLiteral("Yangi"));
        gone->save();
        QTRY_COMPARE(app.snack(), QStringLiteral("Xato: Mavzu topilmadi"));
        QVERIFY(gone && Navigator::holds(gone));
        // A failing backend keeps the page and its input.
        server.updateStatus = 500;
        // Removes the second page, so the first one, still open beneath it, can be used again.
        Navigator::app()->popScreen(gone);
        page->nameEdit()->setText(QStringLiteral("Sonlar 2"));
        page->save();
        QTRY_COMPARE(app.snack(), QStringLiteral("Xato: ApiException(500): Saqlab bo'lmadi"));
        QVERIFY(page && Navigator::holds(page));
        // By the time the message shows, the page must be ready for another try with the text
        // still in its field.
        QVERIFY(!page->isSaving());
        QCOMPARE(page->nameEdit()->text(), QStringLiteral("Sonlar 2"));
        // One request for the whole test: the blank name and the missing topic were both stopped
        // before sending.
        QCOMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size(), 1);
    }

    void theInformationPagesPriceForms_data()
    {
        QTest::addColumn<bool>("free");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("switchToFree");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("sent");
        // The first three columns describe the collection as it opens, the others what a save
        // does. The field groups thousands, while the request carries the plain number.
        QTest::newRow("grouped") << false << 150000.0 << "150 000" << false << "" << 150000.0;
        // The field holds whole numbers, so 1500.5 opens as "1 500" and a save without any edit
        // sends 1500.
        QTest::newRow("fraction cut") << false << 1500.5 << "1 500" << false << "" << 1500.0;
        // A paid collection with no price opens with an empty field and can't be saved. The -1 is
        // never compared, because the test returns after checking the message.
        QTest::newRow("paid at zero") << false << 0.0 << "" << false << "Narxni belgilang" << -1.0;
        // Turning the switch to free sends 0, although 30000 was in the field.
        QTest::newRow("to free") << false << 30000.0 << "30 000" << true << "" << 0.0;
        QTest::newRow("free") << true << 0.0 << "" << false << "" << 0.0;
    }
    void theInformationPagesPriceForms()
    {
        QFETCH(bool, free);
        QFETCH(double, price);
        QFETCH(QString, shown);
        QFETCH(bool, switchToFree);
        QFETCH(QString, message);
        QFETCH(double, sent);
        CollectionServer server;
        server.rows = Json::array({collectionRow("m1", free, price)});
        CollectionApp app(server);
        QPointer<TestToplamInfoPage> page = app.push(new TestToplamInfoPage(app.stored(kId)));
        QCOMPARE(page->priceChoice()->isFree(), free);
        QCOMPARE(page->priceChoice()->priceEdit()->text(), shown);
        // The promo part belongs to paid collections and stays hidden for a free one.
        QCOMPARE(page->promo()->isVisible(), !free);
        if (switchToFree)
            page->priceChoice()->setFree(true);
        page->save();
        // A refused save has its message ready at once and sends nothing, so there is no body to
        // look at.
        if (!message.isEmpty()) {
            QCOMPARE(app.snack(), message);
            QCOMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size(), 0);
            return;
        }
        QTRY_COMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size(), 1);
        const FakeBackend::Request patch =
            app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).first();
        const Json data = patchData(patch);
        QCOMPARE(data["price"].get<double>(), sent);
        // The price is sent twice, at the top level and inside the record, and the two must agree.
        QCOMPARE(patch.json()["price"].get<double>(), sent);
        QCOMPARE(data["isFree"].get<bool>(), free || switchToFree);
        // A free collection must go out with this option off. A paid one keeps its own setting,
        // which isn't checked here.
        if (free || switchToFree)
            QVERIFY(!data["oneTimeReferralEnabled"].get<bool>());
        // Everything else goes as it was.
        QCOMPARE(data["status"].get<std::string>(), std::string("published"));
        QCOMPARE(data["topics"].size(), 3u);
        QTRY_VERIFY(!page || !Navigator::holds(page));
    }

    void theInformationPageKeepsTheCoverWithAnEmojiAndReportsFailures()
    {
        CollectionServer server;
        server.rows = Json::array({collectionRow("m1", false, 20000, kPng)});
        // Updates fail from the start, so the request can be inspected while the stored collection
        // stays as it was.
        server.updateStatus = 500;
        CollectionApp app(server);
        QPointer<TestToplamInfoPage> page = app.push(new TestToplamInfoPage(app.stored(kId)));
        QVERIFY(page->showsCover());
        page->nameEdit()->setText(QStringLiteral("   "));
        page->save();
        QCOMPARE(app.snack(), QStringLiteral("Nom kiriting"));
        page->nameEdit()->setText(QStringLiteral("Nom"));
        // Choosing an emoji must not remove the cover: the request below carries both.
        page->emojiChooser()->select(QStringLiteral("🧠"));
        page->save();
        QTRY_COMPARE(app.snack(), QStringLiteral("Xato: ApiException(500): Saqlab bo'lmadi"));
        QVERIFY(page && Navigator::holds(page));
        QVERIFY(!page->isSaving());
        // The blank name above sent nothing, so the first request is the one with the emoji.
        const Json data =
            patchData(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).first());
        QCOMPARE(data["emoji"].get<std::string>(), std::string("🧠"));
        QCOMPARE(data["coverImage"].get<std::string>(), kPng);
        // The store still holds the old collection.
        QCOMPARE(app.find(kId)->name, QStringLiteral("Olimpiada masalalari"));
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this source file, not
// in a header.
TOVREL_REGISTER_TEST(CollectionEditTest);
#include "collection_edit_test.moc"
