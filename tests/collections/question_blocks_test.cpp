/*
 * Tests the question blocks of the solution editor against a fake search server. A block goes from
 * editing to locked, through checking to a result with or without matches, and ends as saved,
 * which also adds a new empty block. A failed check takes it back to locked, so it can be asked
 * again. Other tests open a found collection in the read-only preview, whose videos pass through
 * the shared ContentDataStore, and close the editor while replies are still on their way.
 */
#include "support/test_main.h"

#include "collections_support.h"

#include "data/content_data_store.h"
#include "screens/contents/content_preview_screen.h"
#include "widgets/app_bar.h"

using namespace collections;

namespace {

const QString kCheckRoute = QStringLiteral("/teacher/masalalar-search/check");

// Types a problem into the first block, locks it and asks the search.
void lockAndCheck(SolutionStage &stage, int block = 0)
{
    stage.typeQuestion(block, kProblem);
    stage.clickAction(block);
    QTRY_COMPARE(stage.screen->blockStatus(block), BlockStatus::locked);
    // The same button now starts the search. Its meaning follows the block's state, so this second
    // click must not come before the block is locked.
    stage.clickAction(block);
}

// A block has no button while it is checking or once it is saved; that gives an empty text here.
QString actionText(SolutionStage &stage, int block)
{
    QAbstractButton *action = stage.screen->blockCard(block)->action();
    return action ? action->text() : QString();
}

// The link is needed even where a test looks only at names: a video without one makes opening the
// whole collection fail.
Json videoJson(const char *id)
{
    return Json{{"id", id}, {"youtubeUrl", "https://youtu.be/AAAAAAAAAAA"}, {"description", "masala"}};
}

} // namespace

class QuestionBlocksTest : public QObject {
    Q_OBJECT
private slots:
    // Stored text is either plain or a JSON list of inserts. Text that doesn't parse as a list is
    // taken as it stands, so a person's own braces are not lost.
    void plainTextOfABlock_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << "   "
                               << "";
        QTest::newRow("plain text trimmed") << "  Bir masala \n"
                                            << "Bir masala";
        // The pieces are joined without separators and their formatting is dropped. The line break
        // inside the text stays, while the one at the end is trimmed.
        QTest::newRow("delta texts joined, line breaks kept")
            << "[{\"insert\":\"Suv "
               "\"},{\"insert\":\"H₂O\",\"attributes\":{\"bold\":true}},{\"insert\":\"\\nikkinchi "
               "qator\\n\"}]"
            << "Suv H₂O\nikkinchi qator";
        // The formula leaves nothing behind, so the space before it and the space after it both
        // remain: "x = " and " bo'lsa" give two spaces in a row.
        QTest::newRow("formula adds nothing")
            << "[{\"insert\":\"x = \"},{\"insert\":{\"formula\":\"\\\\frac{1}{2}\"}},{\"insert\":\" "
               "bo'lsa\\n\"}]"
            << "x =  bo'lsa";
        QTest::newRow("only a formula") << "[{\"insert\":{\"formula\":\"x^{2}\"}},{\"insert\":\"\\n\"}]"
                                        << "";
        // Valid JSON, but an object and not a list, so the text is returned unchanged.
        QTest::newRow("JSON that is not a list") << "{\"insert\":\"x\"}"
                                                 << "{\"insert\":\"x\"}";
        // This is a list, so it is read as inserts; none of its entries has one, and the result is
        // empty, not the raw text.
        QTest::newRow("a list of other things") << "[1, \"a\", {\"text\":\"b\"}]"
                                                << "";
        QTest::newRow("broken JSON") << "[{\"insert\":"
                                     << "[{\"insert\":";
    }
    void plainTextOfABlock()
    {
        QFETCH(QString, stored);
        QFETCH(QString, plain);
        QCOMPARE(MasalalarVideoScreen::plainTextOf(stored), plain);
    }

    // "Tayyor" does nothing on an empty block or one that holds only a formula.
    void lockingNeedsText()
    {
        SolutionStage stage;
        MasalalarVideoScreen *screen = stage.open(std::nullopt, false);
        QCOMPARE(actionText(stage, 0), QStringLiteral("Tayyor"));
        stage.clickAction(0);
        QCOMPARE(screen->blockStatus(0), BlockStatus::editing);
        // Puts the formula in as stored text, since typing would only produce plain characters.
        // Its plain text is empty, which is what blocks the lock.
        screen->blockText(0)->setText(
            QStringLiteral("[{\"insert\":{\"formula\":\"x^{2}\"}},{\"insert\":\"\\n\"}]"));
        // Called directly, past the button, to show that the rule is kept by lockBlock itself.
        screen->lockBlock(0);
        QCOMPARE(screen->blockStatus(0), BlockStatus::editing);
        screen->blockText(0)->setText(QString());
        stage.typeQuestion(0, QStringLiteral("123456789"));
        QVERIFY(!screen->hasValidQuestion()); // nine characters
        // Locking asks for less than hasValidQuestion does: the nine characters that fail there
        // are enough here.
        stage.clickAction(0);
        QTRY_COMPARE(screen->blockStatus(0), BlockStatus::locked);
        // A locked block can't be edited, so the text that is searched stays the text on the
        // screen.
        QVERIFY(screen->blockCard(0)->field()->editor()->isReadOnly());
        QCOMPARE(actionText(stage, 0), QStringLiteral("Shu savol platformada bormi"));
    }

    // The search's reply drives the block: nothing found, found with and without a name, failure.
    void searchStates_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        // The state travels as an int, so the enum needn't be registered with Qt's meta-type
        // system.
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no matches") << 200 << QByteArray("{\"matches\":[]}") << int(BlockStatus::noMatches)
                                    << "Saqlansin" << QStringList();
        // A reply without the list counts as an empty list, not as a failure.
        QTest::newRow("no matches key")
            << 200 << QByteArray("{}") << int(BlockStatus::noMatches) << "Saqlansin" << QStringList();
        // Each match gets a row. The second has no teacher's name, so a general word stands in for
        // it.
        QTest::newRow("matches with and without a name")
            << 200
            << QByteArray("{\"matches\":[{\"contentId\":\"c1\",\"teacherName\":\"Dilshod "
                          "Qodirov\"},{\"contentId\":\"c2\"}]}")
            << int(BlockStatus::foundMatches) << "Baribir saqlansin"
            << QStringList{"Topildi: Dilshod Qodirov joyladi", "Topildi: Ustoz joyladi"};
        // A failed search puts the block back to locked with the same button as before, so nothing
        // typed is lost.
        QTest::newRow("failure") << 500 << QByteArray("{\"message\":\"Server band\"}")
                                 << int(BlockStatus::locked) << "Shu savol platformada bormi"
                                 << QStringList();
    }
    void searchStates()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(int, expected);
        QFETCH(QString, action);
        QFETCH(QStringList, rows);
        SolutionStage stage;
        // The delay leaves time to see the checking state before the reply ends it.
        stage.fixture.backend.on("POST", kCheckRoute,
                                 video::slowly(300, status, Json::parse(reply.toStdString())));
        MasalalarVideoScreen *screen = stage.open(std::nullopt, false);
        lockAndCheck(stage);
        QTRY_COMPARE(screen->blockStatus(0), BlockStatus::checking);
        // With no button there is nothing to click twice while the search runs; a status mark
        // takes its place.
        QVERIFY(!screen->blockCard(0)->action());
        QVERIFY(screen->blockCard(0)->statusMark());
        QTRY_COMPARE(int(screen->blockStatus(0)), expected);
        // The search gets the plain text of the block, not its rich text form.
        QCOMPARE(
            QString::fromStdString(stage.fixture.backend.requests().last().json()["text"].get<std::string>()),
            kProblem);
        QCOMPARE(actionText(stage, 0), action);
        QStringList shown;
        for (MatchTile *tile : screen->blockCard(0)->matchTiles())
            shown << tile->shownText();
        QCOMPARE(shown, rows);
        if (status != 200) {
            QVERIFY(windowShows(&stage.window,
                                QStringLiteral("Tekshirishda xatolik: ApiException(500): Server band")));
            // Replaces the failing answer with an empty result. The failure row then ends in a
            // finished check like the others and can go on to the confirmation below.
            stage.fixture.backend.onJson("POST", kCheckRoute, 200, Json{{"matches", Json::array()}});
            stage.clickAction(0); // the check can be repeated
            QTRY_COMPARE(screen->blockStatus(0), BlockStatus::noMatches);
        }
        // Confirming saves the block and appends a new one; nothing leaves "saved".
        stage.clickAction(0);
        QTRY_COMPARE(screen->blockCount(), 2);
        QCOMPARE(screen->blockStatus(0), BlockStatus::saved);
        QVERIFY(!screen->blockCard(0)->action());
        QVERIFY(screen->blockCard(0)->matchTiles().isEmpty());
        QCOMPARE(screen->blockStatus(1), BlockStatus::editing);
        QCOMPARE(screen->blockCard(1)->field()->accessibleName(),
                 QStringLiteral("Keyingi savol matnini yozing..."));
        // Both calls must be ignored on a saved block. A second confirmation that went through
        // would add a third block.
        screen->lockBlock(0);
        screen->confirmSaveBlock(0);
        QCOMPARE(screen->blockStatus(0), BlockStatus::saved);
        QCOMPARE(screen->blockCount(), 2);
    }

    // Two blocks checking at once each get their own reply.
    void blocksCheckOnTheirOwn()
    {
        SolutionStage stage;
        stage.fixture.backend.on("POST", kCheckRoute, [](const FakeBackend::Request &request) {
            // The reply is chosen by the text in the request, so each block's result depends on
            // its own question and not on the order of arrival.
            const bool first = request.json()["text"].get<std::string>() == "birinchi masala";
            FakeBackend::Response response =
                FakeBackend::json(200, first ? Json{{"matches", Json::array({{{"contentId", "c1"}}})}}
                                             : Json{{"matches", Json::array()}});
            response.delayMs = first ? 500 : 0;
            return response;
        });
        MasalalarVideoScreen *screen = stage.open(std::nullopt, false);
        screen->blockText(0)->setText(QStringLiteral("birinchi masala"));
        screen->lockBlock(0);
        screen->checkSimilar(0);
        // The state changes inside the call itself, before any reply, and that is what lets the
        // next call be refused.
        QCOMPARE(screen->blockStatus(0), BlockStatus::checking);
        screen->checkSimilar(0); // no second check while one runs
        QTRY_COMPARE(stage.requestsTo(kCheckRoute), 1);
        screen->confirmSaveBlock(0); // not before a finished check
        QCOMPARE(screen->blockCount(), 1);
        QTRY_COMPARE(screen->blockStatus(0), BlockStatus::foundMatches);
        // Still one request after the reply has come, so the repeated call was dropped and not
        // kept for later.
        QCOMPARE(stage.requestsTo(kCheckRoute), 1);
        screen->confirmSaveBlock(0);
        screen->blockText(1)->setText(QStringLiteral("ikkinchi masala"));
        screen->lockBlock(1);
        screen->checkSimilar(1);
        QTRY_COMPARE(screen->blockStatus(1), BlockStatus::noMatches);
        // The second block's result must not touch the first one, which was saved before that
        // search began.
        QCOMPARE(screen->blockStatus(0), BlockStatus::saved);
    }

    // "Ko'rish" opens another teacher's collection read-only: a topic's own video and every
    // subtopic video become numbered entries of the preview.
    void foreignCollectionOpensInThePreview()
    {
        SolutionStage stage;
        // The first id holds a slash, a space and a question mark, each of which would break a
        // path if sent as it is. The second match has no id at all.
        stage.fixture.backend.onJson(
            "POST", kCheckRoute, 200,
            Json{{"matches", Json::array({{{"contentId", "boshqa/1 ?x"}, {"teacherName", "Dilshod"}},
                                          {{"teacherName", "Idsiz ustoz"}}})}});
        // Three topics for three cases: one with three subtopics of which the middle one has no
        // video, one with its own video, and one with neither. That makes three videos to show.
        Json topics = Json::array();
        topics.push_back(
            {{"id", "mavzu_1"},
             {"name", "Gazlar"},
             {"hasMavzucha", true},
             {"mavzuchalar", Json::array({{{"id", "a"}, {"name", "Hajm"}, {"video", videoJson("v1")}},
                                          {{"id", "b"}, {"name", "Yozilmagan"}},
                                          {{"id", "c"}, {"name", "Massa"}, {"video", videoJson("v2")}}})}});
        topics.push_back({{"id", "mavzu_2"}, {"name", "Tuzlar"}, {"video", videoJson("v3")}});
        topics.push_back({{"id", "mavzu_3"}, {"name", "Bo'sh mavzu"}});
        // Answers any id under this path, so the encoded form can be checked on the request
        // itself.
        stage.fixture.backend.onPrefix(
            "GET", "/teacher/masalalar-search/content/", [topics](const FakeBackend::Request &) {
                return FakeBackend::json(200, Json{{"title", "Kimyo masalalari"},
                                                   {"description", "**DTM** uchun"},
                                                   {"data", {{"topics", topics}}}});
            });
        MasalalarVideoScreen *screen = stage.open(std::nullopt, false);
        lockAndCheck(stage);
        QTRY_COMPARE(screen->blockStatus(0), BlockStatus::foundMatches);
        const QList<MatchTile *> tiles = screen->blockCard(0)->matchTiles();
        QCOMPARE(tiles.size(), 2);
        QVERIFY(!tiles[1]->viewButton()); // a result without an id offers nothing to open
        QVERIFY(tiles[0]->viewButton());
        QCOMPARE(tiles[0]->viewButton()->text(), QStringLiteral("Ko'rish"));
        QTest::mouseClick(tiles[0]->viewButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ContentPreviewScreen *>(stage.navigator->top()));
        // The id travels as one path segment.
        QCOMPARE(stage.fixture.backend.requests().last().path,
                 QStringLiteral("/teacher/masalalar-search/content/boshqa%2F1%20%3Fx"));

        auto *preview = qobject_cast<ContentPreviewScreen *>(stage.navigator->top());
        QCOMPARE(preview->appBar()->title()->text(), QStringLiteral("Testlar ishlanishi ko'rinishi"));
        const TestToplam &shown = std::get<TestToplam>(preview->item);
        // The preview's item keeps the original id; only the request path was encoded.
        QCOMPARE(shown.id, QStringLiteral("boshqa/1 ?x"));
        QCOMPARE(shown.name, QStringLiteral("Kimyo masalalari"));
        QCOMPARE(shown.emoji, QStringLiteral("📐"));
        QCOMPARE(shown.status, QStringLiteral("published"));
        QCOMPARE(shown.topicCount, 3);
        QVERIFY(!shown.isFree);
        // The item carries no topics. The preview's videos are found in ContentDataStore under the
        // item's id, so that entry must be filled for the preview to show them.
        QVERIFY(shown.topics.isEmpty());
        QStringList names;
        for (const MavzuVideoData &entry : ContentDataStore::toplamMavzular().value(shown.id))
            names << entry.label;
        // A subtopic's video is labelled with topic and subtopic, a topic's own video with the
        // topic alone. "Yozilmagan" and "Bo'sh mavzu" have no video and get no entry.
        QCOMPARE(names, (QStringList{"Gazlar — Hajm", "Gazlar — Massa", "Tuzlar"}));
        QStringList cards;
        for (QLabel *label : preview->findChildren<QLabel *>(QStringLiteral("topicName")))
            cards << label->text();
        QCOMPARE(cards, names);
        QCOMPARE(preview->findChild<QLabel *>(QStringLiteral("collectionName"))->text(), shown.name);
        QCOMPARE(preview->findChild<QLabel *>(QStringLiteral("collectionTopicCount"))->text(),
                 QStringLiteral("3 mavzu"));
        QVERIFY(windowShows(&stage.window, QStringLiteral("📐 Mavzular")));
        QVERIFY(windowShows(&stage.window, QStringLiteral("Nashr etilgan")));
        stage.navigator->pop();
        QTRY_COMPARE(stage.navigator->top(), static_cast<QWidget *>(screen));
        // Looking at a collection decides nothing: the block still shows its matches and waits for
        // the confirmation.
        QCOMPARE(screen->blockStatus(0), BlockStatus::foundMatches);
    }

    void foreignCollectionFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << 404 << QByteArray("{\"message\":\"Topilmadi\"}")
                                 << "Kontentni ochib bo'lmadi: ApiException(404): Topilmadi";
        // The request succeeds, but the video can't be read without its link. Only the start of
        // the message is fixed here, so the test compares just that part.
        QTest::newRow("a video without its link")
            << 200
            << QByteArray(
                   "{\"title\":\"T\",\"data\":{\"topics\":[{\"name\":\"A\",\"video\":{\"id\":\"v\"}}]}}")
            << "Kontentni ochib bo'lmadi: ";
    }
    void foreignCollectionFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        SolutionStage stage;
        stage.fixture.backend.onJson("GET", "/teacher/masalalar-search/content/x1", status,
                                     Json::parse(reply.toStdString()));
        MasalalarVideoScreen *screen = stage.open(std::nullopt, false);
        screen->openForeignContent(QStringLiteral("x1"));
        QTRY_VERIFY([&] {
            for (QLabel *label : stage.window.findChildren<QLabel *>())
                if (label->isVisible() && label->text().startsWith(message))
                    return true;
            return false;
        }());
        // The editor is still on top, so no half-filled preview was opened.
        QCOMPARE(stage.navigator->top(), static_cast<QWidget *>(screen));
    }

    void aCollectionWithoutVideosShowsTheEmptyNote()
    {
        TestToplam empty;
        empty.id = QStringLiteral("bo'sh-to'plam");
        empty.name = QStringLiteral("Bo'sh");
        empty.emoji = QStringLiteral("📐");
        empty.status = QStringLiteral("published");
        // The store is shared by the whole process, so an entry left under this id would fill the
        // preview that should be empty.
        ContentDataStore::toplamMavzular().remove(empty.id);
        ContentPreviewScreen preview(empty);
        preview.resize(800, 900);
        preview.show();
        QVERIFY(windowShows(&preview, QStringLiteral("Mavzular hali qo'shilmagan")));
        // With no description the widget isn't created at all, rather than left empty.
        QVERIFY(!preview.findChild<QWidget *>(QStringLiteral("collectionDescription")));
        QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("collectionTopicCount"))->text(),
                 QStringLiteral("0 mavzu"));
    }

    // A reply that ends after the editor closed changes nothing and pushes nothing.
    void closingDuringASearchOrAnOpen()
    {
        SolutionStage stage;
        // Both replies are held back for 300 ms, so the editor can be closed while the search and
        // the opening are still waiting.
        stage.fixture.backend.on("POST", kCheckRoute,
                                 video::slowly(300, 200, Json{{"matches", Json::array()}}));
        stage.fixture.backend.on("GET", "/teacher/masalalar-search/content/c9",
                                 video::slowly(300, 200, Json{{"title", "T"}}));
        MasalalarVideoScreen *screen = stage.open(std::nullopt, false);
        lockAndCheck(stage);
        screen->openForeignContent(QStringLiteral("c9"));
        stage.navigator->popScreen(screen);
        QTRY_VERIFY(stage.done);
        // Leaving the navigator and being deleted are separate steps; the late replies have to
        // meet an editor that no longer exists.
        QTRY_VERIFY(!stage.screen);
        // The top page is checked only once no request is left, since a reply still on its way
        // could push a preview after the check.
        QVERIFY(networkIdle(*stage.fixture.api));
        QVERIFY(!qobject_cast<ContentPreviewScreen *>(stage.navigator->top()));
    }
};

TOVREL_REGISTER_TEST(QuestionBlocksTest);
#include "question_blocks_test.moc"
