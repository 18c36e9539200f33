// Creating a problem collection: the first step's cover, name, price and exit dialog, the topics
// step with its save types and congratulation, and the topic detail, against the fake backend.
#include "support/test_main.h"

#include "collection_app.h"

#include <QImage>
#include <QTemporaryDir>

using namespace collections;

namespace {

MasalalarScreen *openStep1(CollectionApp &app)
{
    return app.push(new MasalalarScreen);
}

// Skips the first step by passing its arguments directly. The fixed id "masala_1" is what a later
// check uses to look up the handed-over topics.
MavzularScreen *openStep2(CollectionApp &app, bool isFree = true)
{
    MavzularArgs args;
    args.id = QStringLiteral("masala_1");
    args.name = QStringLiteral("Algebra");
    args.emoji = QStringLiteral("📐");
    args.isFree = isFree;
    args.price = isFree ? 0 : 20000;
    return app.push(new MavzularScreen(args));
}

// Lists names in child order, which the tests compare with the topic order; hidden tiles are
// skipped.
QStringList tileNames(QWidget *screen)
{
    QStringList names;
    for (auto *tile : screen->findChildren<collection::TopicTile *>())
        if (tile->isVisibleTo(screen))
            names << tile->accessibleName();
    return names;
}

// The collection's fields travel under "data" in the request body.
Json sentData(const FakeBackend::Request &request)
{
    return request.json()["data"];
}

} // namespace

// Slots that need the application create a server first and the application second, so destruction
// runs the other way round and the handlers do not outlive the server. A slot ending in _data
// supplies the rows for the slot of the same name, which runs once per row.
class CollectionCreationTest : public QObject {
    Q_OBJECT

private slots:
    void stepOneStartsPaidWithTheDefaultEmojiAndNoPromo()
    {
        CollectionServer server;
        CollectionApp app(server);
        MasalalarScreen *screen = openStep1(app);
        QCOMPARE(screen->emoji(), QStringLiteral("📐"));
        QVERIFY(!screen->galleryMode());
        QVERIFY(!screen->priceChoice()->isFree());
        QVERIFY(screen->priceChoice()->priceEdit()->text().isEmpty());
        // The promo card belongs to a paid collection, so it shows from the start although its
        // switch is off.
        QVERIFY(screen->promo()->isVisible());
        QVERIFY(!screen->promoOn());
        // The preset emoji does not count as entered data.
        QVERIFY(!screen->hasData());
    }

    // An empty message marks a row where Next must succeed.
    void nextChecksNameAndPrice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << "   " << false << "10 000"
                                    << "Test to'plam nomini kiriting";
        QTest::newRow("no price") << "Algebra" << false << ""
                                  << "Narxni belgilang";
        QTest::newRow("zero price") << "Algebra" << false << "0"
                                    << "Narxni belgilang";
        // The spaces around the name check that it is trimmed, and the empty price that a free
        // collection needs none.
        QTest::newRow("free") << "  Algebra " << true << ""
                              << "";
        QTest::newRow("paid") << "Algebra" << false << "25 000"
                              << "";
    }
    void nextChecksNameAndPrice()
    {
        QFETCH(QString, name);
        QFETCH(bool, free);
        QFETCH(QString, price);
        QFETCH(QString, message);
        CollectionServer server;
        CollectionApp app(server);
        MasalalarScreen *screen = openStep1(app);
        screen->nameEdit()->setText(name);
        screen->priceChoice()->priceEdit()->setText(price);
        screen->priceChoice()->setFree(free);
        // The return value tells whether the step was passed, so it must agree with the row having
        // no message.
        QCOMPARE(screen->goNext(), message.isEmpty());
        if (!message.isEmpty()) {
            // A refused Next explains itself in the snack bar and leaves the first step on top.
            QCOMPARE(app.snack(), message);
            QCOMPARE(app.top(), screen);
            return;
        }
        auto *step2 = qobject_cast<MavzularScreen *>(app.top());
        QVERIFY(step2);
        QCOMPARE(step2->args().name, QStringLiteral("Algebra"));
        // The grouping space is dropped on the way: "25 000" arrives as 25000, while a free
        // collection arrives with 0.
        QCOMPARE(step2->args().price, free ? 0.0 : 25000.0);
        // The first step makes up the id itself, before the backend knows of the collection.
        QVERIFY(step2->args().id.startsWith(QStringLiteral("masala_")));
        // Going on to the topics sends nothing; the creation waits for a save.
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 0);
    }

    void choosingFreeTurnsThePromoOff()
    {
        CollectionServer server;
        CollectionApp app(server);
        MasalalarScreen *screen = openStep1(app);
        // Calls the card's callback directly, as a change of its switch would.
        screen->promo()->onChanged(true);
        QVERIFY(screen->promoOn());
        screen->priceChoice()->setFree(true);
        QVERIFY(!screen->promoOn());
        QVERIFY(!screen->promo()->isVisible());
        // Going back to paid must not bring the earlier promo choice back.
        screen->priceChoice()->setFree(false);
        QVERIFY(!screen->promoOn());
    }

    // The count is held between 5 and 10: a width of 300 gives 5, 500 gives 7, and both 1200 and
    // 2000 give 10.
    void emojiSheetColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide, capped to 10") << 1200 << 10;
        QTest::newRow("narrow, raised to 5") << 300 << 5;
        QTest::newRow("between") << 500 << 7;
        QTest::newRow("900 limit") << 2000 << 10;
    }
    void emojiSheetColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(collection::emojiSheetColumns(width), columns);
    }

    void anEmojiDropsThePictureButTheTabAloneKeepsIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cover.png"));
        // Larger than 600 by 400 in both directions, so the size check further down would fail if
        // the picture were stored unshrunk.
        QImage picture(1200, 900, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path));
        auto saved = VideoDarsQoshishScreen::imagePicker();
        // A coroutine lambda keeps its captures in the function object, not in the coroutine's
        // frame. The stored picker must therefore stay in place until the awaited pick has
        // finished.
        VideoDarsQoshishScreen::imagePicker() = [path](QWidget *) -> Task<std::optional<QString>> {
            co_return path;
        };

        CollectionServer server;
        CollectionApp app(server);
        MasalalarScreen *screen = openStep1(app);
        screen->setGalleryMode(true);
        // Blocks until the pick is through, so the picture can be checked on the next line.
        async::waitFor(screen->pickImage());
        QVERIFY(!screen->pickedImage().isEmpty());
        // Shrunk to the gallery's bounds.
        const QImage read = QImage::fromData(screen->pickedImage());
        QVERIFY(read.width() <= 600 && read.height() <= 400);

        // Leaving the gallery tab only changes the view: the cover must still be the picked
        // picture.
        screen->setGalleryMode(false);
        QVERIFY(!screen->coverImageBase64().isEmpty());

        screen->openEmojiSheet();
        QTRY_VERIFY(app.layer(QStringLiteral("emojiSheet")));
        EmojiPickerTile *tile = nullptr;
        // Looks for an emoji other than the preset one, so that the changed value proves the tap
        // was taken.
        for (auto *t : app.layer(QStringLiteral("emojiSheet"))->findChildren<EmojiPickerTile *>())
            if (t->emoji() == QStringLiteral("🧮"))
                tile = t;
        QVERIFY(tile);
        tile->onTap();
        QTRY_VERIFY(!app.layer(QStringLiteral("emojiSheet")));
        QCOMPARE(screen->emoji(), QStringLiteral("🧮"));
        // Picking the emoji is what discards the picture, and it also leaves the gallery mode.
        QVERIFY(screen->pickedImage().isEmpty());
        QVERIFY(!screen->galleryMode());
        // The picker is shared by the whole process, so the former one is put back for the tests
        // that follow.
        VideoDarsQoshishScreen::imagePicker() = saved;
    }

    // The clicks are object names, except "dismiss", which closes the save sheet without a choice.
    // An empty status means that no creation may be sent, and "closes" tells whether the step is
    // gone at the end.
    void stepOneExitDialogPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("createStatus");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("closes");
        QTest::newRow("no name: no question") << "" << QStringList() << 200 << ""
                                              << "" << true;
        // Answering no leaves without saving, so the step closes and nothing is posted.
        QTest::newRow("no") << "Algebra" << QStringList{"exitNo"} << 200 << ""
                            << "" << true;
        // Dismissing the sheet calls off the leaving as well: the step stays open with its name.
        QTest::newRow("yes, sheet dismissed") << "Algebra" << QStringList{"exitYes", "dismiss"} << 200 << ""
                                              << "" << false;
        QTest::newRow("archive") << "Algebra" << QStringList{"exitYes", "saveToArchive"} << 200 << "archived"
                                 << "Testlar ishlanishi arxivga saqlandi" << true;
        QTest::newRow("draft") << "Algebra" << QStringList{"exitYes", "saveToDraft"} << 200 << "draft"
                               << "Testlar ishlanishi qoralamaga saqlandi" << true;
        // The request does go out with status "draft", but the refusal must keep the step open and
        // show the error.
        QTest::newRow("failing save stays")
            << "Algebra" << QStringList{"exitYes", "saveToDraft"} << 500 << "draft"
            << "Xato: ApiException(500): Server band" << false;
    }
    void stepOneExitDialogPaths()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, clicks);
        QFETCH(int, createStatus);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(bool, closes);
        CollectionServer server;
        server.createStatus = createStatus;
        CollectionApp app(server);
        // Closing deletes the screen, which turns this pointer null; the check at the end relies
        // on that.
        QPointer<MasalalarScreen> screen = openStep1(app);
        screen->nameEdit()->setText(name);
        screen->priceChoice()->setFree(true);
        screen->goBack();
        for (const QString &click : clicks) {
            if (click == QLatin1String("dismiss")) {
                QTRY_VERIFY(app.layer(QStringLiteral("exitSaveSheet")));
                app.layer(QStringLiteral("exitSaveSheet"))->close();
            } else {
                // The prefix of the name selects the layer: "exitYes" is looked up in the dialog,
                // "saveToDraft" in the sheet that follows it.
                app.clickIn(click.startsWith(QLatin1String("exit")) ? QStringLiteral("exitDialog")
                                                                    : QStringLiteral("exitSaveSheet"),
                            click);
            }
        }
        if (!status.isEmpty())
            QTRY_COMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        if (!message.isEmpty())
            QTRY_COMPARE(app.snack(), message);
        if (closes) {
            QTRY_VERIFY(!screen);
        } else {
            // Waits for the traffic to end first, since an answer still under way could close the
            // step after the check.
            QVERIFY(networkIdle(*app.composerApp.app.fixture.api));
            QVERIFY(screen && Navigator::holds(screen));
            QCOMPARE(screen->nameEdit()->text(), name);
        }
        const auto posts = app.requests(QStringLiteral("POST"), QStringLiteral("/contents"));
        QCOMPARE(posts.size(), status.isEmpty() ? 0 : 1);
        if (!status.isEmpty()) {
            QCOMPARE(QString::fromStdString(sentData(posts.first())["status"].get<std::string>()), status);
            // The first step has no topics yet, so a collection saved from here is created with a
            // count of 0.
            QCOMPARE(sentData(posts.first())["topicCount"].get<int>(), 0);
        }
    }

    void theTopicListAddsRenamesAndRenumbers()
    {
        CollectionServer server;
        CollectionApp app(server);
        MavzularScreen *screen = openStep2(app);
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("emptyTopics"))->isVisible());
        composer::click(screen->findChild<QWidget *>(QStringLiteral("emptyAddTopic")));
        // A blank name is refused and the sheet stays open, so the next call types into the same
        // sheet and not a new one.
        app.enterName(QStringLiteral("   "));
        QVERIFY(app.layer(QStringLiteral("nameSheet")));
        QVERIFY(screen->mavzular().isEmpty());
        app.enterName(QStringLiteral("  Kasrlar  "));
        QTRY_COMPARE(tileNames(screen), QStringList{QStringLiteral("Kasrlar")});
        // A topic without a video offers no saving: both save buttons stay hidden.
        QVERIFY(!screen->saveBarButton()->isVisible());
        QVERIFY(!screen->saveAppBarButton()->isVisible());
        for (const char *name : {"Tenglamalar", "Foizlar"}) {
            screen->showAddMavzuSheet();
            app.enterName(QString::fromUtf8(name));
        }
        QTRY_COMPARE(screen->mavzular().size(), 3);

        const QString id = screen->mavzular().at(1)->id;
        // Gives the topic a subtopic behind the sheet's back, so the rename can be shown to touch
        // the name alone and to keep the id and the contents.
        screen->mavzular().at(1)->mavzuchalar.append(
            {QStringLiteral("mavzucha_9"), QStringLiteral("Bir"), 0, {}});
        // Passing an existing topic makes the sheet rename it; called without one, it adds a new
        // topic.
        screen->showAddMavzuSheet(screen->mavzular().at(1));
        app.enterName(QStringLiteral("Tenglamalar 2"));
        QTRY_COMPARE(screen->mavzular().at(1)->name, QStringLiteral("Tenglamalar 2"));
        QCOMPARE(screen->mavzular().at(1)->id, id);
        QCOMPARE(screen->mavzular().at(1)->mavzuchalar.size(), 1);

        // Deleting a topic asks first, so the button of the confirmation has to be clicked before
        // the list changes.
        screen->deleteMavzu(1);
        app.clickText(QStringLiteral("O'chirish"));
        QTRY_COMPARE(tileNames(screen), (QStringList{QStringLiteral("Kasrlar"), QStringLiteral("Foizlar")}));
        // Numbers follow the position: "Foizlar" was third and must show 2 once the second topic
        // is gone. The tiles are looked up afresh on each try, as the list may have been rebuilt
        // in between.
        QTRY_VERIFY([&] {
            for (auto *tile : screen->findChildren<collection::TopicTile *>())
                if (tile->isVisibleTo(screen) && tile->accessibleName() == QStringLiteral("Foizlar"))
                    return tile->findChild<QWidget *>(QStringLiteral("topicNumber"))->accessibleName() ==
                           QStringLiteral("2");
            return false;
        }());
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 0);
    }

    void aSecondSubmitOnAClosingNameSheetChangesNothing()
    {
        CollectionServer server;
        CollectionApp app(server);
        MavzularScreen *screen = openStep2(app);
        screen->showAddMavzuSheet();
        QTRY_VERIFY(app.layer(QStringLiteral("nameSheet")));
        // Guarded because handling events after the first submit may already delete the sheet.
        QPointer<ModalLayer> sheet = app.layer(QStringLiteral("nameSheet"));
        sheet->findChild<QLineEdit *>(QStringLiteral("nameField"))->setText(QStringLiteral("Bir"));
        auto *submit = sheet->findChild<QAbstractButton *>(QStringLiteral("nameSubmit"));
        submit->click();
        QCoreApplication::processEvents();
        // The closing sheet is still there for a moment; a late click must not reach the ended ask.
        if (sheet)
            submit->click();
        QTRY_COMPARE(screen->mavzular().size(), 1);
        // A second topic could arrive late, so the count is checked again after things have
        // settled.
        QVERIFY(networkIdle(*app.composerApp.app.fixture.api));
        QCOMPARE(screen->mavzular().size(), 1);
    }

    void theDetailKeepsBothFormsAndTheSaveSendsTheChosenOne()
    {
        CollectionServer server;
        CollectionApp app(server);
        MavzularScreen *screen = openStep2(app, false);
        screen->showAddMavzuSheet();
        app.enterName(QStringLiteral("Kasrlar"));
        QTRY_COMPARE(screen->mavzular().size(), 1);
        screen->openMavzu(0);
        auto *detail = qobject_cast<MavzuDetailScreen *>(app.top());
        QVERIFY(detail);
        QVERIFY(visibleTexts(detail).contains(QStringLiteral("Bu mavzuga video ishlanish qo'shing")));

        // Without an index the video belongs to the topic itself; with one, as in openVideo(1)
        // below, it belongs to that subtopic.
        detail->openVideo(std::nullopt);
        app.returnVideo(sampleVideo(QStringLiteral("direct")));
        QTRY_COMPARE(app.top(), detail);
        QTRY_VERIFY(visibleTexts(detail).contains(QStringLiteral("1 ta video qo'shilgan")));

        // Switching to subtopics shows their empty form although the topic already has a direct
        // video.
        detail->setHasMavzucha(true);
        QTRY_VERIFY(visibleTexts(detail).contains(QStringLiteral("Mavzucha qo'shilmagan")));
        // Two added within one millisecond keep ids of their own: renaming one leaves the other.
        for (int i = 0; i < 2; ++i) {
            detail->showAddMavzuchaSheet();
            app.enterName(QStringLiteral("Bir"));
        }
        QTRY_COMPARE(detail->mavzu().mavzuchalar.size(), 2);
        // An index makes the sheet rename that subtopic. Both are called "Bir" so far, so only
        // their ids can tell them apart.
        detail->showAddMavzuchaSheet(1);
        app.enterName(QStringLiteral("Ikki"));
        QTRY_COMPARE(detail->mavzu().mavzuchalar.at(1).name, QStringLiteral("Ikki"));
        QCOMPARE(detail->mavzu().mavzuchalar.at(0).name, QStringLiteral("Bir"));
        QVERIFY(detail->mavzu().mavzuchalar.at(0).id.startsWith(QLatin1String("mavzucha_")));
        detail->openVideo(1);
        app.returnVideo(sampleVideo(QStringLiteral("sub")));
        QTRY_COMPARE(detail->mavzu().mavzuchalar.at(1).videoCount, 1);
        // Switching there and back must lose neither the two subtopics nor the direct video.
        detail->setHasMavzucha(false);
        detail->setHasMavzucha(true);
        QCOMPARE(detail->mavzu().mavzuchalar.size(), 2);
        QVERIFY(detail->mavzu().video.has_value());
        // Unlike a topic, a subtopic goes at once, without a confirmation; "Ikki" moves up to the
        // first place with its video.
        detail->deleteMavzucha(0);
        QCOMPARE(detail->mavzu().mavzuchalar.first().name, QStringLiteral("Ikki"));
        // Nothing is sent while the collection is being authored.
        QCOMPARE(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size(), 0);

        detail->goBack();
        QTRY_COMPARE(app.top(), screen);
        // The video of the remaining subtopic is enough to make the collection savable, so the
        // save button appears.
        QVERIFY(screen->hasVideo());
        QTRY_VERIFY(screen->saveBarButton()->isVisible());

        // With subtopics the direct video is not saved, yet it is the topic's hand-over video.
        screen->onSelect(QStringLiteral("published"), std::nullopt);
        QTRY_COMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        const Json topic =
            sentData(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).first())["topics"][0];
        // The chosen form decides what is sent: the "video" key is missing, and the one subtopic
        // left carries "sub".
        QVERIFY(!topic.contains("video"));
        QCOMPARE(topic["mavzuchalar"].size(), 1u);
        QCOMPARE(topic["mavzuchalar"][0]["video"]["id"].get<std::string>(), std::string("sub"));
        // The hand-over is stored under the id given to the topics step, not under the "srv_1" the
        // backend answered with.
        QCOMPARE(ContentDataStore::toplamMavzular().value(QStringLiteral("masala_1")).first().video->id,
                 QStringLiteral("direct"));
    }

    // Works on the topic data alone, without application or backend. The two rules are uneven:
    // subtopic videos count whatever the switch says, while a direct video counts only with the
    // switch off.
    void subtopicVideosCountEvenWithoutTheSwitch()
    {
        collection::MavzuList topics;
        auto topic = collection::MavzuData::create(QStringLiteral("Bir"));
        topic->mavzuchalar.append(
            {QStringLiteral("mavzucha_1"), QStringLiteral("A"), 1, sampleVideo(QStringLiteral("s"))});
        topics.append(topic);
        QVERIFY(collection::hasVideo(topics));
        const QList<ToplamMavzu> built = collection::buildTopics(topics);
        // Building keeps the switch as it was and still carries the subtopic along with its video.
        QVERIFY(!built.first().hasMavzucha);
        QCOMPARE(built.first().mavzuchalar.size(), 1);
        QVERIFY(built.first().mavzuchalar.first().video.has_value());
        // A direct video under the subtopic switch does not count.
        auto switched = collection::MavzuData::create(QStringLiteral("Ikki"));
        switched->hasMavzucha = true;
        switched->video = sampleVideo(QStringLiteral("d"));
        switched->videoCount = 1;
        // The switch is on and there are no subtopics, so the direct video alone leaves the
        // collection without a video.
        QVERIFY(!collection::hasVideo({switched}));
    }

    void eachSaveTypeSendsOneCreationAndCongratulatesAfterIt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        QTest::newRow("publish") << "save_published"
                                 << "published";
        QTest::newRow("draft") << "save_draft"
                               << "draft";
        QTest::newRow("archive") << "save_archived"
                                 << "archived";
    }
    void eachSaveTypeSendsOneCreationAndCongratulatesAfterIt()
    {
        QFETCH(QString, button);
        QFETCH(QString, status);
        CollectionServer server;
        // The delay opens a gap between the request and its answer, in which the congratulation
        // must not be showing yet.
        server.createDelayMs = 150;
        CollectionApp app(server);
        MavzularScreen *screen = openStep2(app);
        for (const char *name : {"Bir", "Ikki", "Uch"}) {
            screen->showAddMavzuSheet();
            app.enterName(QString::fromUtf8(name));
        }
        // The list holds shared topic objects, so writing through it changes the screen's own
        // data. The count is a separate field and has to be set along with the video.
        screen->mavzular().first()->video = sampleVideo(QStringLiteral("v"));
        screen->mavzular().first()->videoCount = 1;
        screen->showSaveTuri();
        QTRY_VERIFY(app.layer(QStringLiteral("saveTypeSheet")));
        app.clickIn(QStringLiteral("saveTypeSheet"), button);
        // A second choice while the first runs starts nothing.
        screen->onSelect(QStringLiteral("published"), std::nullopt);
        QTRY_COMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        // The request has been recorded here but not yet answered, so a dialog at this point would
        // have come too early.
        QVERIFY(!app.layer(QStringLiteral("congratsDialog")));
        QTRY_VERIFY(app.layer(QStringLiteral("congratsDialog")));
        const Json data = sentData(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).first());
        QCOMPARE(QString::fromStdString(data["status"].get<std::string>()), status);
        QCOMPARE(data["topicCount"].get<int>(), 3);
        // The schedule is sent as an explicit null for these save types, and the free collection
        // is sent with price 0.
        QVERIFY(data["scheduledAt"].is_null());
        QCOMPARE(data["price"].get<double>(), 0.0);
        app.clickIn(QStringLiteral("congratsDialog"), QStringLiteral("congratsContinue"));
        // Continuing closes the topics step too and leaves just the main screen on the stack.
        QTRY_COMPARE(Navigator::app()->depth(), 1);
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
    }

    // Checks the built record directly, without sending it. The day is taken relative to today so
    // that it lies in the future whenever the test runs.
    void scheduledSavesThePickedDayAtMidnight()
    {
        CollectionServer server;
        CollectionApp app(server);
        MavzularScreen *screen = openStep2(app);
        const QDate day = QDate::currentDate().addDays(3);
        const TestToplam record = screen->buildRecord(QStringLiteral("scheduled"),
                                                      DateTime::local(day.year(), day.month(), day.day()));
        QVERIFY(record.scheduledAt.has_value());
        QCOMPARE(record.scheduledAt->toQDateTime().date(), day);
        QCOMPARE(record.scheduledAt->toQDateTime().time(), QTime(0, 0));
    }

    void aFailedCreationKeepsTheStepAndShowsTheError()
    {
        CollectionServer server;
        server.createStatus = 500;
        CollectionApp app(server);
        QPointer<MavzularScreen> screen = openStep2(app);
        screen->showAddMavzuSheet();
        app.enterName(QStringLiteral("Bir"));
        QTRY_COMPARE(screen->mavzular().size(), 1);
        screen->onSelect(QStringLiteral("published"), std::nullopt);
        QTRY_COMPARE(app.snack(), QStringLiteral("Xato: ApiException(500): Server band"));
        QVERIFY(!app.layer(QStringLiteral("congratsDialog")));
        // The topics exist nowhere but on this screen until a creation succeeds, so a refusal must
        // not close it.
        QVERIFY(screen && Navigator::holds(screen));
        // The saving flag must be cleared after a failure as well; otherwise the second attempt
        // below would be ignored.
        QVERIFY(!screen->isSaving());
        QCOMPARE(screen->mavzular().size(), 1);
        // It may be tried again.
        server.createStatus = 200;
        screen->onSelect(QStringLiteral("draft"), std::nullopt);
        QTRY_VERIFY(app.layer(QStringLiteral("congratsDialog")));
        // The refused attempt counts too, so two creations have been requested in total.
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 2);
    }

    // While one creation of the topics step runs, neither the save type nor the exit question
    // sends another: published first and the leave then, or a draft from the leave first and the
    // save type then. The page shows that it is busy.
    void aRunningCreationOfTheTopicsStepTakesNoSecond_data()
    {
        QTest::addColumn<bool>("publishFirst");
        QTest::newRow("published, then left as a draft") << true;
        QTest::newRow("left as a draft, then published") << false;
    }
    void aRunningCreationOfTheTopicsStepTakesNoSecond()
    {
        QFETCH(bool, publishFirst);
        CollectionServer server;
        // Long enough for the second attempt to be made while the first creation is still waiting
        // for its answer.
        server.createDelayMs = 1500;
        CollectionApp app(server);
        QPointer<MavzularScreen> screen = openStep2(app);
        screen->showAddMavzuSheet();
        app.enterName(QStringLiteral("Bir"));
        QTRY_COMPARE(screen->mavzular().size(), 1);
        const auto posts = [&app] {
            return app.requests(QStringLiteral("POST"), QStringLiteral("/contents"));
        };
        // While the page is busy the sheet is not expected to open. The check keeps this usable as
        // the blocked second attempt, where clickIn would wait and then fail.
        const auto publish = [&] {
            composer::click(screen->saveBarButton());
            QCoreApplication::processEvents();
            if (app.layer(QStringLiteral("saveTypeSheet")))
                app.clickIn(QStringLiteral("saveTypeSheet"), QStringLiteral("save_published"));
        };
        // Guarded in the same way: a busy page puts no exit question, and the clicks are then left
        // out.
        const auto leaveAsDraft = [&] {
            screen->goBack();
            QCoreApplication::processEvents();
            if (app.layer(QStringLiteral("exitDialog"))) {
                app.clickIn(QStringLiteral("exitDialog"), QStringLiteral("exitYes"));
                app.clickIn(QStringLiteral("exitSaveSheet"), QStringLiteral("saveToDraft"));
            }
        };
        if (publishFirst)
            publish();
        else
            leaveAsDraft();
        // The first creation must really be on its way before the second is tried, or the order
        // under test would not be certain.
        QTRY_COMPARE(posts().size(), 1);
        QVERIFY(screen->isBusy());
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("pageBusy"))->isVisible());
        // The end shows which save ran: publishing finishes with the congratulation, leaving as a
        // draft finishes with the screen closed.
        if (publishFirst) {
            leaveAsDraft();
            QVERIFY(!app.layer(QStringLiteral("exitDialog")));
            QTRY_VERIFY(app.layer(QStringLiteral("congratsDialog")));
        } else {
            publish();
            QVERIFY(!app.layer(QStringLiteral("saveTypeSheet")));
            QTRY_VERIFY(!screen);
        }
        // Counted after the first save has ended, so a second creation sent in the meantime would
        // show up here.
        QCOMPARE(posts().size(), 1);
        const std::string status = publishFirst ? "published" : "draft";
        QCOMPARE(sentData(posts().first())["status"].get<std::string>(), status);
    }

    // The first step's exit save runs: Next opens no topics step, which the save's end would
    // close again.
    void theFirstStepsExitSaveTakesNoNext()
    {
        CollectionServer server;
        server.createDelayMs = 1500;
        CollectionApp app(server);
        QPointer<MasalalarScreen> screen = openStep1(app);
        screen->nameEdit()->setText(QStringLiteral("Algebra"));
        screen->priceChoice()->setFree(true);
        screen->goBack();
        app.clickIn(QStringLiteral("exitDialog"), QStringLiteral("exitYes"));
        app.clickIn(QStringLiteral("exitSaveSheet"), QStringLiteral("saveToDraft"));
        QTRY_COMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        QVERIFY(screen->isBusy());
        // The name is filled in and the collection is free, so the running save is the only thing
        // left that can refuse Next.
        QVERIFY(!screen->goNext());
        QCOMPARE(app.top(), static_cast<QWidget *>(screen.data()));
        // The answer then closes the first step as usual, back to the main screen and with the
        // draft message shown.
        QTRY_VERIFY(!screen);
        QCOMPARE(Navigator::app()->depth(), 1);
        QCOMPARE(app.snack(), QStringLiteral("Testlar ishlanishi qoralamaga saqlandi"));
        QCOMPARE(app.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
    }

    void leavingTheTopicsStep()
    {
        CollectionServer server;
        CollectionApp app(server);
        QPointer<MavzularScreen> empty = openStep2(app);
        empty->goBack();
        // Without topics there is nothing to ask about, so the step leaves at once. It counts as
        // gone when it is deleted or merely no longer held by the navigator.
        QTRY_VERIFY(!empty || !Navigator::holds(empty));

        // A second topics step, this time with a topic, so leaving it goes through the question
        // and the save sheet.
        QPointer<MavzularScreen> screen = openStep2(app);
        screen->showAddMavzuSheet();
        app.enterName(QStringLiteral("Bir"));
        QTRY_COMPARE(screen->mavzular().size(), 1);
        screen->goBack();
        app.clickIn(QStringLiteral("exitDialog"), QStringLiteral("exitYes"));
        app.clickIn(QStringLiteral("exitSaveSheet"), QStringLiteral("saveToArchive"));
        QTRY_COMPARE(app.snack(), QStringLiteral("Testlar ishlanishi arxivga saqlandi"));
        QTRY_COMPARE(Navigator::app()->depth(), 1);
        const auto posts = app.requests(QStringLiteral("POST"), QStringLiteral("/contents"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(sentData(posts.first())["status"].get<std::string>(), std::string("archived"));
        // The topic is counted even though it has no video, as saving on the way out does not ask
        // for one.
        QCOMPARE(sentData(posts.first())["topicCount"].get<int>(), 1);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
TOVREL_REGISTER_TEST(CollectionCreationTest);
#include "collection_creation_test.moc"
