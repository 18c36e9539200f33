// The composer in its contexts: checks before going on, the wide layout's operations, drafts,
// and the saves that follow through the settings step against the fake backend.
#include "composer_support.h"
#include "kit/kit_support.h"
#include "support/test_main.h"

#include "screens/courses/jonli_test_sozlamalari_screen.h"
#include "screens/tests/composer_controls.h"
#include "screens/tests/composer_pictures.h"
#include "screens/tests/question_card.h"

#include <QPointer>
#include <QTemporaryDir>

using namespace composer;

namespace {

// Builds one test as the list request returns it: a row with the item itself under "data". The
// settings carry recognisable values, so a test can follow each one from the reply to the form and
// back into the request, such as 2.5 shown as "2,5" and sent as 2.5. The question has a picture of
// its own and one on its first answer, whatever questionType says.
Json storedTestRow(const std::string &questionType = "textVariants", const std::string &id = "t1")
{
    Json questions = Json::array();
    questions.push_back(Json{
        {"id", "x1"},
        {"text", "Suv formulasi?"},
        {"imageEmoji", ""},
        {"imageBase64", "iVBORw0KGgoAAAANSUhEUg=="},
        {"type", questionType},
        {"answers",
         Json::array({Json{{"id", "a"}, {"text", "H2O"}, {"imageEmoji", ""}, {"imageBase64", "R0lGODlhAQAB"}},
                      Json{{"id", "b"}, {"text", "CO2"}, {"imageEmoji", ""}, {"imageBase64", ""}},
                      Json{{"id", "c"}, {"text", "O2"}, {"imageEmoji", ""}, {"imageBase64", ""}},
                      Json{{"id", "d"}, {"text", "N2"}, {"imageEmoji", ""}, {"imageBase64", ""}}})},
        {"correctIndex", 0},
        {"ball", 1},
        {"multiChoice", false},
        {"correctIndexes", Json::array()},
        {"difficulty", 2}});
    // The id goes into both the row and its data, so that looking the test up by id and the
    // address it is saved under agree.
    return Json{{"id", id},
                {"title", "Kimyo"},
                {"type", "test"},
                {"status", "published"},
                {"data", Json{{"subtype", "item"},
                              {"id", id},
                              {"title", "Kimyo"},
                              {"status", "published"},
                              {"price", 0},
                              {"isFree", true},
                              {"questionCount", 1},
                              {"timeLimitMinutes", 25},
                              {"createdAt", "2025-03-01T08:00:00"},
                              {"shuffleQuestions", true},
                              {"shuffleQMode", 2},
                              {"shuffleQRanges", Json::array({Json{{"from", 1}, {"to", 3}}})},
                              {"shuffleVariants", false},
                              {"shuffleVMode", 1},
                              {"ballMode", 1},
                              {"singleBall", 2.5},
                              {"questions", questions}}}};
}

// The start screen's save: a new test from what the composer and the settings step give.
TestSaveHandler newTestSave(QPointer<TestTuzishScreen> *screen, TestState **store)
{
    // The store comes as a pointer to a pointer because the handler is made before the store is
    // known: open takes the handler, and the test fills in the store afterwards. It is read only
    // when a save runs. The captures live in the lambda and not in the coroutine's frame, so the
    // handler has to outlive the task it returns.
    return [screen, store](TestSaveRequest request) -> Task<std::optional<QString>> {
        TestItem item;
        // This id is provisional. Once the backend has answered, the store is expected to hold the
        // test under the id from the reply.
        item.id = QStringLiteral("test_1");
        item.title = QStringLiteral("Kimyo testi");
        item.status = request.status;
        item.isFree = true;
        item.questionCount = request.questionCount;
        item.questions = request.questions;
        item = request.settings.applyTo(item);
        Q_UNUSED(screen);
        Task<std::optional<QString>> adding = (*store)->addTest(item);
        // The result is an error text. An empty optional means the save went through; a text ends
        // up in the snack after "Xato: ".
        co_return co_await std::move(adding);
    };
}

} // namespace

// Runs the composer as a user would, from opening through "goNext" to the settings step and the
// save, with FakeBackend answering the requests. Each test builds its own ComposerApp, but drafts
// and ContentDataStore live as long as the process, so each test and data row needs a test id of
// its own. What follows from a click may arrive through the event loop and is awaited with the
// QTRY macros; a plain QCOMPARE states that something holds at that very moment.
class ComposerScreenTest : public QObject {
    Q_OBJECT
private slots:
    // The setup column lists the cards to add, separated by commas: "ok" is a complete card,
    // "nodiff" a complete one without difficulty, and "empty" one left as it was added.
    void goNextChecksInOrder_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("message");
        QTest::newRow("no cards") << "" << false << "Kamida 1 ta savol bo'lishi kerak";
        QTest::newRow("third card empty") << "ok,ok,empty" << false << "3-savol: Savol matni bo'sh bo'lmasin";
        QTest::newRow("second without difficulty")
            << "ok,nodiff" << false << "2-savol: Savol qiyinlik darajasini belgilang";
        QTest::newRow("live asks no difficulty, then the title")
            << "ok,nodiff" << true << "Jonli test nomini yozing";
        // The title is missing here too, but the cards are checked first, so the message of the
        // second card wins.
        QTest::newRow("live card before title")
            << "ok,empty" << true << "2-savol: Savol matni bo'sh bo'lmasin";
    }
    void goNextChecksInOrder()
    {
        QFETCH(QString, setup);
        QFETCH(bool, live);
        QFETCH(QString, message);
        // In this narrow window the composer opens without a card, where the default window starts
        // with one. The row without cards depends on that.
        ComposerApp app({}, QSize(600, 900));
        // The row's tag is part of the id; otherwise the draft of one row could bring its cards
        // into the next.
        TestTuzishScreen *screen = app.open(QStringLiteral("t-order-") + QTest::currentDataTag(), {},
                                            TestContext::standalone, false, live);
        QVERIFY(screen->entries().empty());
        // Splitting an empty string would give one empty part and so add a card. Skipping empty
        // parts gives no cards for the first row.
        for (const QString &kind : setup.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            screen->addQuestion();
            QuestionEntry &e = *screen->entries().back();
            if (kind != QLatin1String("empty"))
                fill(e, QStringLiteral("Savol"));
            // Cleared after fill, so that the difficulty is the only thing the card lacks.
            if (kind == QLatin1String("nodiff"))
                e.difficulty = 0;
        }
        click(app.child(screen, QStringLiteral("goNext")));
        QTRY_COMPARE(app.snack(), message);
        QCOMPARE(Navigator::app()->top(), screen);
        // A refused step must store nothing, not even the cards that were complete.
        QVERIFY(!ContentDataStore::testQuestions().contains(QStringLiteral("t-order-") +
                                                            QTest::currentDataTag()));
    }

    // Follows one list of entries through adding, copying and removing. The ids show what
    // happened: Done adds q2, the copy is q3 and gives q1, q3, q2; removing the active q2 puts q4
    // in its place; after the list is emptied the next card is q5. Ids keep counting up and are
    // not used again, so a card can be found by its id after any change of order.
    void wideLayoutEditsOneCardAtATime()
    {
        ComposerApp app;
        TestTuzishScreen *screen = app.open(QStringLiteral("t-wide"));
        QTRY_COMPARE(int(screen->entries().size()), 1);
        QCOMPARE(screen->entries().front()->id, QStringLiteral("q1"));
        QVERIFY(app.child(screen, QStringLiteral("readyHint")));

        // An unfinished card shows its own message, without a number.
        click(app.child(screen, QStringLiteral("doneButton")));
        QTRY_COMPARE(app.snack(), QStringLiteral("Savol matni bo'sh bo'lmasin"));
        fill(*screen->entries().front(), QStringLiteral("Birinchi"));
        click(app.child(screen, QStringLiteral("doneButton")));
        QTRY_COMPARE(int(screen->entries().size()), 2);
        QCOMPARE(screen->activeIndex(), 1);
        QTRY_VERIFY(app.child(screen, QStringLiteral("doneCard_q1")));
        QCOMPARE(app.child<QLabel>(screen, QStringLiteral("readyHeading"))->text(),
                 QStringLiteral("Tayyor savollar (1)"));

        // A copy of a card before the active one keeps the same card active, and is its own.
        fill(*screen->entries().back(), QStringLiteral("Ikkinchi"));
        screen->duplicateQuestionAt(0);
        // The copy goes in right behind its source, which pushes q2 from index 1 to 2. activeIndex
        // is a position and not an id, so it has to move along.
        QCOMPARE(screen->entries().at(1)->id, QStringLiteral("q3"));
        QCOMPARE(screen->activeIndex(), 2);
        QCOMPARE(screen->entries().at(screen->activeIndex())->id, QStringLiteral("q2"));
        screen->entries().at(1)->questionCtrl->setText(QStringLiteral("Nusxa"));
        QCOMPARE(screen->entries().at(0)->questionCtrl->text(), QStringLiteral("Birinchi"));

        // Resting on a finished card shows its preview after half a second; leaving hides it.
        QWidget *done = nullptr;
        // QTRY_VERIFY evaluates its argument repeatedly, so the assignment inside it repeats the
        // lookup until the card exists. The extra parentheses make the assigned pointer the value
        // that is tested.
        QTRY_VERIFY((done = app.child(screen, QStringLiteral("doneCard_q1"))));
        auto *card = qobject_cast<DoneQuestionCard *>(done);
        kit::hover(card);
        QVERIFY(!card->preview());
        QTRY_VERIFY(card->preview());
        QVERIFY(card->preview()->isVisible());
        // mapTo gives the card's left edge in window coordinates. The preview has to end before
        // it, so that it does not cover the card the mouse rests on.
        QVERIFY(card->preview()->geometry().right() < card->mapTo(card->window(), QPoint(0, 0)).x());
        kit::unhover(card);
        QVERIFY(!card->preview());
        // Passing over a card quickly opens nothing.
        kit::hover(card);
        kit::unhover(card);
        // Leaving must cancel the waiting preview, and asking for that directly saves the test
        // from sitting out the half second.
        QVERIFY(!card->previewPending());
        drainEvents();
        QVERIFY(!card->preview());

        // Removing the active card puts a fresh one in the editor: the finished ones stay ready.
        screen->removeQuestion(2);
        // The list goes from q1, q3, q2 to q1, q3, q4: the active card is replaced, so the size
        // stays at 3 and neither finished card slides into the editor.
        QCOMPARE(int(screen->entries().size()), 3);
        QCOMPARE(screen->activeIndex(), 2);
        QCOMPARE(screen->entries().at(2)->id, QStringLiteral("q4"));
        QVERIFY(screen->entries().at(2)->questionCtrl->text().isEmpty());
        QTRY_VERIFY(app.child(screen, QStringLiteral("doneCard_q3")));
        QVERIFY(app.child(screen, QStringLiteral("doneCard_q1")));
        // Removing the others keeps the fresh one active; removing it last leaves none.
        screen->removeQuestion(0);
        // With q1 and q3 gone from the front, the list is down to q4 and the active position has
        // dropped from 2 to 0 with it.
        screen->removeQuestion(0);
        QCOMPARE(screen->entries().at(screen->activeIndex())->id, QStringLiteral("q4"));
        screen->removeQuestion(0);
        QVERIFY(screen->entries().empty());
        // The index is 0 for an empty list too, so at(activeIndex()) may be used only while there
        // are entries.
        QCOMPARE(screen->activeIndex(), 0);
        screen->addQuestion();
        QCOMPARE(screen->entries().front()->id, QStringLiteral("q5"));
    }

    // "Tayyor" on the last question opens an empty one; going on without touching it drops it,
    // and removing it leaves the finished questions where they are.
    void trailingQuestion_data()
    {
        // The column picks what happens to the third, empty question once two are finished.
        QTest::addColumn<QString>("then");
        QTest::newRow("going on drops the untouched question") << "next";
        QTest::newRow("a question written in is checked") << "write";
        QTest::newRow("removing it keeps the finished ones ready") << "remove";
    }
    void trailingQuestion()
    {
        QFETCH(QString, then);
        ComposerApp app;
        TestTuzishScreen *screen = app.open(QStringLiteral("t-trailing-") + QTest::currentDataTag());
        QTRY_COMPARE(int(screen->entries().size()), 1);
        for (const QString &text : {QStringLiteral("Birinchi"), QStringLiteral("Ikkinchi")}) {
            fill(*screen->entries().back(), text);
            click(app.child(screen, QStringLiteral("doneButton")));
            // Waits for the new empty card. Without this the next round could fill the card just
            // finished, which is still the last one, and replace its text.
            QTRY_VERIFY(screen->entries().back()->questionCtrl->text().isEmpty());
        }
        // Two finished questions and the empty q3, which is the active one.
        QCOMPARE(int(screen->entries().size()), 3);
        QCOMPARE(screen->activeIndex(), 2);
        if (then == QLatin1String("remove")) {
            screen->removeQuestion(2);
            QCOMPARE(int(screen->entries().size()), 3);
            // Removing the empty q3 does not shrink the list: q4 takes its place, so neither q1
            // nor q2 is pulled back into the editor.
            QCOMPARE(screen->entries().at(screen->activeIndex())->id, QStringLiteral("q4"));
            QTRY_VERIFY(app.child(screen, QStringLiteral("doneCard_q2")));
            QVERIFY(app.child(screen, QStringLiteral("doneCard_q1")));
            QCOMPARE(app.child<QLabel>(screen, QStringLiteral("readyHeading"))->text(),
                     QStringLiteral("Tayyor savollar (2)"));
            return;
        }
        if (then == QLatin1String("write")) {
            fill(*screen->entries().back(), QStringLiteral("Uchinchi"));
            // With text but no difficulty the question is no longer untouched, so it must be
            // checked as number 3 and not dropped quietly.
            screen->entries().back()->difficulty = 0;
        }
        click(app.child(screen, QStringLiteral("goNext")));
        if (then == QLatin1String("write")) {
            QTRY_COMPARE(app.snack(), QStringLiteral("3-savol: Savol qiyinlik darajasini belgilang"));
            QCOMPARE(int(screen->entries().size()), 3);
            return;
        }
        // The questions are stored on the way to the settings step, so once that screen is on top
        // the map can be read without waiting. It must hold two questions although the list had
        // three.
        QTRY_VERIFY(app.top<TestSozlamalariScreen>());
        QCOMPARE(ContentDataStore::testQuestions()
                     .value(QStringLiteral("t-trailing-") + QTest::currentDataTag())
                     .size(),
                 2);
    }

    // A phone photo is read once, on a worker, straight at the size its card shows it at, and kept:
    // the cards rebuilt by an add and a removal show it at once without reading it again.
    void aPhonePhotoIsDecodedOnceAtItsShownSize()
    {
        QTemporaryDir folder;
        const QString photo = folder.filePath(QStringLiteral("photo.jpg"));
        {
            // The inner block frees this image before the composer starts: 4000 x 3000 pixels at 4
            // bytes each are 48 MB.
            QImage image(4000, 3000, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(photo, "JPG", 80));
        }
        ComposerApp app;
        TestTuzishScreen *screen = app.open(QStringLiteral("t-photo"));
        screen->addQuestion();
        screen->addQuestion();
        // The counter runs on across tests, so only the difference from this value says anything
        // about this photo.
        const int decodesBefore = composer_pictures::decodeCount();
        // The fake is not handed to the card; creating it is enough to have it answer the pick. It
        // gives out the queued paths and notes in sources where a picture was asked from.
        FakeImagePicker picker;
        picker.paths << photo;
        auto *card = app.child<QuestionCard>(screen, QStringLiteral("questionCard_q1"));
        QVERIFY(card);
        card->pickQuestionImage();
        ModalLayer *sheet = nullptr;
        QTRY_VERIFY((sheet = app.layer(QStringLiteral("imageSourceSheet"))));
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("gallery")));
        // Looks the card and its preview up on each call, because the cards are rebuilt and a kept
        // pointer would go stale. It gives null while either of them is missing.
        const auto preview = [&] {
            auto *shown = app.child<QuestionCard>(screen, QStringLiteral("questionCard_q1"));
            return shown ? shown->findChild<ImagePreview *>() : nullptr;
        };
        // Reading the large photo on a worker can outlast the usual five seconds of QTRY_VERIFY on
        // a slow machine, hence the longer limit.
        QTRY_VERIFY_WITH_TIMEOUT(preview() && preview()->loaded(), 20000);
        QCOMPARE(composer_pictures::decodeCount(), decodesBefore + 1);
        // The limits follow from the preview's height and its pixel ratio, so the expected size
        // fits the screen the test runs on. The kept picture must reach that height without going
        // over the width.
        const QSize bounds =
            composer_pictures::shownBounds(preview()->height(), preview()->devicePixelRatioF());
        const QSize kept = preview()->picture().size();
        QVERIFY2(kept.width() <= bounds.width() && kept.width() < 4000,
                 qPrintable(QStringLiteral("%1x%2").arg(kept.width()).arg(kept.height())));
        QVERIFY(kept.height() >= bounds.height());
        // Scaling rounds to whole pixels, so the ratio is compared loosely. A picture of 301 x
        // 226, for example, has 1.3319 instead of 1.3333, well within 0.01.
        QVERIFY(qAbs(double(kept.width()) / kept.height() - 4000.0 / 3000.0) < 0.01);

        // Adding a card and removing one changes the list twice and forces the rebuild, while q1
        // keeps its place at the front.
        screen->addQuestion();
        screen->removeQuestion(2);
        // No waiting from here on: the new preview must have the kept picture as soon as it
        // exists, and the unchanged count below shows that it was not read again.
        QVERIFY(preview());
        QVERIFY(preview()->loaded());
        QCOMPARE(preview()->picture().size(), kept);
        QCOMPARE(composer_pictures::decodeCount(), decodesBefore + 1);
    }

    void draftsSurviveLeavingAndReopening()
    {
        QTemporaryDir folder;
        const QString picture = folder.filePath(QStringLiteral("formula.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        QFile read(picture);
        QVERIFY(read.open(QIODevice::ReadOnly));
        // The expected text comes from the bytes of the file and not from the QImage, so the
        // composer has to keep the picked file as it is; encoding it anew could give other bytes.
        const QString base64 = QString::fromLatin1(read.readAll().toBase64());

        ComposerApp app({}, QSize(600, 900));
        const QString id = QStringLiteral("jt-draft");
        TestTuzishScreen *screen =
            app.open(id, {}, TestContext::standalone, false, true, QStringLiteral("Jonli"));
        screen->addQuestion();
        screen->addQuestion();
        // The list holds pointers to its entries, so these references stay good while cards are
        // added or rebuilt, as long as the entry itself stays in the list.
        QuestionEntry &first = *screen->entries().at(0);
        fill(first, QStringLiteral("Bir"));
        // Multiple choice keeps its marks in a list, which must read {1} after reopening. The
        // other question uses a written answer, so the draft has to carry both forms.
        first.setMode(true, true);
        first.toggleCorrect(1);
        first.timeEnabled = true;
        first.timeSeconds = -1;
        first.customTimeCtrl->setText(QStringLiteral("90"));
        QuestionEntry &second = *screen->entries().at(1);
        second.questionCtrl->setText(QStringLiteral("Ikki"));
        second.setMode(false, false);
        second.writtenAnswerCtrl->setText(QStringLiteral("42"));
        second.difficulty = 5;
        // A picture picked through the card's sheet.
        FakeImagePicker picker;
        picker.paths << picture;
        auto *card = app.child<QuestionCard>(screen, QStringLiteral("questionCard_q2"));
        QVERIFY(card);
        card->pickQuestionImage();
        ModalLayer *sheet = nullptr;
        QTRY_VERIFY((sheet = app.layer(QStringLiteral("imageSourceSheet"))));
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("gallery")));
        QTRY_VERIFY(second.questionImage.has_value());
        QCOMPARE(picker.sources, QList<ImageSource>{ImageSource::gallery});
        // This title is there to be lost: the draft brings back the questions, but the reopened
        // field shows the title given to open.
        screen->liveTitle()->setText(QStringLiteral("Boshqa nom"));
        app.leave();
        QVERIFY(TestTuzishScreen::draftFor(id));
        QCOMPARE(TestTuzishScreen::draftFor(id)->questions.size(), 2);

        // The entries belong to the screen just left, so first and second must not be used from
        // here on. All values are read from the new screen.
        screen = app.open(id, {}, TestContext::standalone, false, true, QStringLiteral("Jonli"));
        QCOMPARE(int(screen->entries().size()), 2);
        QCOMPARE(screen->entries().at(0)->id, QStringLiteral("q1"));
        QCOMPARE(screen->entries().at(0)->toSnapshot().correctIndexes, QList<int>{1});
        QCOMPARE(screen->entries().at(0)->customTimeCtrl->text(), QStringLiteral("90"));
        QCOMPARE(screen->entries().at(1)->writtenAnswerCtrl->text(), QStringLiteral("42"));
        QCOMPARE(screen->entries().at(1)->difficulty, 5);
        QCOMPARE(screen->liveTitle()->text(), QStringLiteral("Jonli"));
        // The picture came back with the draft and is saved with the question.
        click(app.child(screen, QStringLiteral("goNext")));
        QTRY_VERIFY(app.top<JonliTestSozlamalarScreen>());
        // Going on has already stored the questions at this point, before anything is saved in the
        // settings step.
        const QList<Question> saved = ContentDataStore::testQuestions().value(id);
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1).imageBase64, base64);
        QCOMPARE(app.top<JonliTestSozlamalarScreen>()->questionCount, 2);
        QCOMPARE(*app.top<JonliTestSozlamalarScreen>()->title, QStringLiteral("Jonli"));
    }

    // Reopening a test of ten questions builds its body once, for the window's width. Built before
    // the screen was placed, it came out narrow and was thrown away for the wide one when shown.
    void aReopenedTestIsBuiltOnce_data()
    {
        // Both layouts are covered, since a body built for the wrong width would be replaced only
        // in one of them.
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 800);
        QTest::newRow("narrow") << QSize(600, 900);
    }
    void aReopenedTestIsBuiltOnce()
    {
        QFETCH(QSize, size);
        ComposerApp app({}, size);
        const QString id = QStringLiteral("t-once-") + QTest::currentDataTag();
        TestTuzishScreen *screen = app.open(id);
        // Counting up to ten instead of adding ten works for both layouts: the wide one may
        // already have its first card, the narrow one starts with none.
        while (screen->entries().size() < 10)
            screen->addQuestion();
        for (const auto &entry : screen->entries())
            entry->questionCtrl->setText(QStringLiteral("Savol ") + entry->id);
        app.leave();
        QCOMPARE(TestTuzishScreen::draftFor(id)->questions.size(), 10);

        // Every widget made while the screen opens, by what it is made in.
        struct Made : QObject {
            // A QPointer turns null when its object is destroyed, so after opening the null ones
            // are exactly the widgets that were made and thrown away again.
            QList<QPointer<QObject>> widgets;
            bool eventFilter(QObject *, QEvent *event) override
            {
                // ChildAdded can arrive while the child is still being constructed, so it is asked
                // only whether it is a widget and otherwise just remembered. Returning false lets
                // the event go on to its receiver.
                if (event->type() == QEvent::ChildAdded)
                    if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
                        widgets << child;
                return false;
            }
        } made;
        // A filter on the application sees the events of all objects in the main thread, including
        // those of widgets that do not exist yet. It is installed only around open, so the earlier
        // building is not counted.
        qApp->installEventFilter(&made);
        screen = app.open(id);
        qApp->removeEventFilter(&made);
        // Widgets dropped with deleteLater are still alive until their deferred delete is handled.
        // Without this line they would not be null yet, and a body built twice would go unnoticed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(int(screen->entries().size()), 10);
        QVERIFY(
            app.child<QuestionCard>(screen, QStringLiteral("questionCard_") + screen->entries().front()->id));
        const auto thrownAway =
            std::count_if(made.widgets.cbegin(), made.widgets.cend(),
                          [](const QPointer<QObject> &widget) { return widget.isNull(); });
        QCOMPARE(thrownAway, 0);
    }

    // Takes a new test from the composer through the settings step, the choice of status and the
    // congratulation, then compares the one request sent with what was entered.
    void standaloneSaveCreatesTheTestOnce()
    {
        ComposerApp app([](FakeBackend &backend) {
            backend.onJson("POST", "/contents", 201, Json{{"id", "c-new"}});
        });
        QPointer<TestTuzishScreen> screen;
        TestState *store = nullptr;
        screen = app.open(QStringLiteral("test_42"), newTestSave(&screen, &store));
        // From here the handler can reach the store. It was given the address of this variable
        // above and does not read it before the save.
        store = app.tests();
        QVERIFY(store);
        QTRY_COMPARE(int(screen->entries().size()), 1);
        fill(*screen->entries().front(), QStringLiteral("Suv"));
        screen->entries().front()->correctIndex = 2;
        click(app.child(screen, QStringLiteral("goNext")));
        TestSozlamalariScreen *settings = nullptr;
        QTRY_VERIFY((settings = app.top<TestSozlamalariScreen>()));
        settings->shuffleQ = true;
        settings->shuffleQMode = 2;
        // Two ranges for the questions and none for the variants, so the request must keep the two
        // lists apart. The numbers are texts here, as typed, and become integers in the request.
        settings->qRanges = {{QStringLiteral("1"), QStringLiteral("5"), {}},
                             {QStringLiteral("6"), QStringLiteral("9"), {}}};
        settings->shuffleV = true;
        settings->ballMode = 1;
        // Typed with a decimal comma; the request must carry the number 1.5.
        settings->singleBall = QStringLiteral("1,5");
        settings->timeEnabled = true;
        settings->timeText = QStringLiteral("30");
        // The values were written straight into the fields, past the controls, so the step has to
        // be told to bring itself up to date before the save.
        settings->refresh();
        click(app.child(settings, QStringLiteral("saveButton")));
        ModalLayer *sheet = nullptr;
        QTRY_VERIFY((sheet = app.layer(QStringLiteral("saveTypeSheet"))));
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("published")));
        QTRY_VERIFY(app.layer(QStringLiteral("congratsDialog")));
        QCOMPARE(app.count("POST", "/contents"), 1);
        // The backend also records other requests, such as loading lists, so the body is picked by
        // method and route. The count above makes sure there is just one match.
        Json body;
        for (const FakeBackend::Request &r : app.app.fixture.backend.requests())
            if (r.method == QLatin1String("POST") && r.route == QLatin1String("/contents"))
                body = r.json();
        QCOMPARE(js(body["type"]), js(Json("test")));
        QCOMPARE(js(body["status"]), js(Json("published")));
        const Json &data = body["data"];
        QCOMPARE(js(data["questionCount"]), js(Json(1)));
        QCOMPARE(js(data["shuffleQuestions"]), js(Json(true)));
        QCOMPARE(js(data["shuffleQMode"]), js(Json(2)));
        QCOMPARE(js(data["shuffleQRanges"]),
                 js(Json(Json::parse(R"([{"from":1,"to":5},{"from":6,"to":9}])"))));
        QCOMPARE(js(data["shuffleVariants"]), js(Json(true)));
        // Variant shuffling is on but no ranges were given, and that must arrive as an empty array
        // and not as a missing field.
        QCOMPARE(js(data["shuffleVRanges"]), js(Json(Json::array())));
        QCOMPARE(js(data["ballMode"]), js(Json(1)));
        QCOMPARE(js(data["singleBall"]), js(Json(1.5)));
        QCOMPARE(js(data["timeLimitMinutes"]), js(Json(30)));
        QCOMPARE(js(data["questions"][0]["id"]), js(Json("q1")));
        QCOMPARE(js(data["questions"][0]["correctIndex"]), js(Json(2)));
        QCOMPARE(data["questions"][0]["answers"].size(), std::size_t(4));
        // The composer's own data stays under the id it was opened with, test_42, while the store
        // below knows the saved test under the backend's id.
        QVERIFY(ContentDataStore::testShuffleQ(QStringLiteral("test_42")));
        QVERIFY(ContentDataStore::testShuffleV(QStringLiteral("test_42")));
        QCOMPARE(ContentDataStore::testGlobalTimeText(QStringLiteral("test_42")), QStringLiteral("30"));
        QCOMPARE(ContentDataStore::testQuestions().value(QStringLiteral("test_42")).size(), 1);
        // The provisional id test_1 has given way to the one from the reply, and the new test
        // stands first in the list.
        QCOMPARE(store->tests().first().id, QStringLiteral("c-new"));
        click(app.layer(QStringLiteral("congratsDialog"))
                  ->findChild<QAbstractButton *>(QStringLiteral("continueButton")));
        // Continuing closes both the settings step and the composer. The QPointer shows that the
        // composer was really destroyed and not just hidden.
        QTRY_COMPARE(Navigator::app()->depth(), 1);
        QTRY_VERIFY(!screen);
    }

    // The backend refuses the new test with status 500. The user must stay on the settings step,
    // with the error shown, no congratulation and nothing added to the list.
    void failedCreationKeepsTheStep()
    {
        ComposerApp app([](FakeBackend &backend) {
            backend.onJson("POST", "/contents", 500, Json{{"message", "Bazaga yozilmadi"}});
        });
        QPointer<TestTuzishScreen> screen;
        TestState *store = nullptr;
        screen = app.open(QStringLiteral("test_43"), newTestSave(&screen, &store));
        store = app.tests();
        // Taken before the save, so that a test added early and not removed after the error would
        // show up in the comparison below.
        const QList<TestItem> before = store->tests();
        QTRY_COMPARE(int(screen->entries().size()), 1);
        fill(*screen->entries().front(), QStringLiteral("Suv"));
        click(app.child(screen, QStringLiteral("goNext")));
        TestSozlamalariScreen *settings = nullptr;
        QTRY_VERIFY((settings = app.top<TestSozlamalariScreen>()));
        click(app.child(settings, QStringLiteral("saveButton")));
        ModalLayer *sheet = nullptr;
        QTRY_VERIFY((sheet = app.layer(QStringLiteral("saveTypeSheet"))));
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("draft")));
        QTRY_VERIFY(app.snack().startsWith(QStringLiteral("Xato: ")));
        QVERIFY(!app.layer(QStringLiteral("congratsDialog")));
        QCOMPARE(app.top<TestSozlamalariScreen>(), settings);
        QCOMPARE(store->tests(), before);
        // One save, one request: the failure must not set off a second attempt by itself.
        QCOMPARE(app.count("POST", "/contents"), 1);
    }

    // Opens a stored test, changes the text of one answer and saves. Everything else, the settings
    // and both pictures, must reach the request as it was stored.
    void editedTestKeepsItsSettingsAndPictures()
    {
        ComposerApp app([](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my", 200, Json::array({storedTestRow()}));
            backend.onJson("PATCH", "/contents/t1", 200, Json{{"id", "t1"}});
        });
        TestState *store = nullptr;
        QPointer<TestTuzishScreen> screen;
        TestSaveHandler update = [&store](TestSaveRequest request) -> Task<std::optional<QString>> {
            // The handler starts from the stored test and replaces only the questions, their count
            // and the settings, so the other fields stay as they were. It reads the result without
            // checking it, which is why the test waits for t1 to be in the store first.
            const std::optional<TestItem> stored = store->findById(QStringLiteral("t1"));
            TestItem item = request.settings.applyTo(
                stored->copyWith({.questionCount = request.questionCount, .questions = request.questions}));
            Task<std::optional<QString>> saving = store->updateTest(item);
            co_return co_await std::move(saving);
        };
        // The store has the test before the hub opens the composer.
        screen = app.open(QStringLiteral("warmup"));
        // The store is available only once a screen is open, so a throwaway composer is opened
        // under another id and left again.
        store = app.tests();
        QTRY_VERIFY(store->findById(QStringLiteral("t1")));
        app.leave();
        screen = app.open(QStringLiteral("t1"), update, TestContext::standalone, true);
        QTRY_COMPARE(int(screen->entries().size()), 1);
        // The stored question has the id x1; in the composer the entries are numbered afresh and
        // it becomes q1.
        QCOMPARE(screen->entries().front()->id, QStringLiteral("q1"));
        screen->entries().front()->variantCtrls[1]->setText(QStringLiteral("CO₂"));
        click(app.child(screen, QStringLiteral("goNext")));
        TestSozlamalariScreen *settings = nullptr;
        QTRY_VERIFY((settings = app.top<TestSozlamalariScreen>()));
        QVERIFY(settings->shuffleQ);
        QCOMPARE(settings->shuffleQMode, 2);
        QCOMPARE(settings->qRanges.size(), 1);
        QCOMPARE(settings->qRanges.first().to, QStringLiteral("3"));
        QCOMPARE(settings->ballMode, 1);
        // Stored as the number 2.5 and shown with a decimal comma; the request further down must
        // turn it back into 2.5.
        QCOMPARE(settings->singleBall, QStringLiteral("2,5"));
        QCOMPARE(settings->timeText, QStringLiteral("25"));
        click(app.child(settings, QStringLiteral("saveButton")));
        QTRY_COMPARE(app.count("PATCH", "/contents/t1"), 1);
        // Saving an existing test asks for no status and leads straight back past the settings
        // step and the composer.
        QTRY_COMPARE(Navigator::app()->depth(), 1);
        Json data;
        for (const FakeBackend::Request &r : app.app.fixture.backend.requests())
            if (r.method == QLatin1String("PATCH"))
                data = r.json()["data"];
        QCOMPARE(js(data["shuffleQMode"]), js(Json(2)));
        QCOMPARE(js(data["shuffleQRanges"]), js(Json(Json::parse(R"([{"from":1,"to":3}])"))));
        QCOMPARE(js(data["singleBall"]), js(Json(2.5)));
        QCOMPARE(js(data["timeLimitMinutes"]), js(Json(25)));
        const Json &question = data["questions"][0];
        // Neither picture was touched, so both must come back letter for letter as the backend had
        // sent them.
        QCOMPARE(js(question["imageBase64"]), js(Json("iVBORw0KGgoAAAANSUhEUg==")));
        QCOMPARE(js(question["answers"][0]["imageBase64"]), js(Json("R0lGODlhAQAB")));
        QCOMPARE(js(question["answers"][1]["text"]), js(Json("CO₂")));
    }

    void storedKindsSurviveReopeningAndSaving_data()
    {
        QTest::addColumn<QString>("kind");
        // The kind serves as row name, as part of the test's id and as the question type in the
        // stored row.
        for (const char *kind :
             {"textVariants", "imageQuestion", "imageVariants", "fullImage", "writtenAnswer"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // A picture question must come back as the kind it was stored as, also after a draft.
    void storedKindsSurviveReopeningAndSaving()
    {
        QFETCH(QString, kind);
        // Drafts and loaded questions live for the process: each kind gets its own test.
        const QString id = QStringLiteral("t_") + kind;
        const QString path = QStringLiteral("/contents/") + id;
        ComposerApp app([&](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my", 200,
                           Json::array({storedTestRow(kind.toStdString(), id.toStdString())}));
            backend.onJson("PATCH", path, 200, Json{{"id", id.toStdString()}});
        });
        TestState *store = nullptr;
        // The id is captured by value and the store by reference, because the store is assigned
        // only after the handler has been made.
        TestSaveHandler update = [&store, id](TestSaveRequest request) -> Task<std::optional<QString>> {
            const std::optional<TestItem> stored = store->findById(id);
            TestItem item = request.settings.applyTo(
                stored->copyWith({.questionCount = request.questionCount, .questions = request.questions}));
            Task<std::optional<QString>> saving = store->updateTest(item);
            co_return co_await std::move(saving);
        };
        QPointer<TestTuzishScreen> screen = app.open(QStringLiteral("warmup"));
        store = app.tests();
        QTRY_VERIFY(store->findById(id));
        app.leave();
        screen = app.open(id, update, TestContext::standalone, true);
        QTRY_COMPARE(int(screen->entries().size()), 1);
        // Closing leaves a draft; the reopened composer starts from it.
        app.leave();
        QVERIFY(TestTuzishScreen::draftFor(id));
        screen = app.open(id, update, TestContext::standalone, true);
        // The draft's question is there as soon as open returns, without the waiting that the
        // first opening needed.
        QCOMPARE(int(screen->entries().size()), 1);
        click(app.child(screen, QStringLiteral("goNext")));
        TestSozlamalariScreen *settings = nullptr;
        QTRY_VERIFY((settings = app.top<TestSozlamalariScreen>()));
        click(app.child(settings, QStringLiteral("saveButton")));
        QTRY_COMPARE(app.count("PATCH", path), 1);
        Json data;
        for (const FakeBackend::Request &r : app.app.fixture.backend.requests())
            if (r.method == QLatin1String("PATCH"))
                data = r.json()["data"];
        const Json &question = data["questions"][0];
        // The five rows differ only in their type, with the same pictures and answers. A kind
        // worked out again from the contents would come out the same for all of them, so the type
        // itself has to travel through the entry and the draft.
        QCOMPARE(js(question["type"]), js(Json(kind.toStdString())));
        QCOMPARE(js(question["imageBase64"]), js(Json("iVBORw0KGgoAAAANSUhEUg==")));
        QCOMPARE(js(question["answers"][0]["text"]), js(Json("H2O")));
    }

    // A stored single-choice question with eight answers keeps its mark on H through a tap on
    // the mode in force; a round through multiple choice hides H, and going on asks for a mark.
    void answerKeySurvivesTheModeTiles()
    {
        ComposerApp app({}, QSize(600, 900));
        Question eight;
        eight.id = QStringLiteral("x");
        eight.text = QStringLiteral("Sakkiz");
        eight.difficulty = 1;
        for (int i = 0; i < 8; ++i)
            eight.answers.append(Answer{QString::number(i), QuestionEntry::letters().at(i), {}, {}});
        // Index 7 is the last of the eight answers, the one with the letter H.
        eight.correctIndex = 7;
        const QString id = QStringLiteral("t-eight");
        // With the questions put in place first, the composer loads them on opening and no store
        // or backend is needed.
        ContentDataStore::saveTestQuestions(id, {eight});
        TestTuzishScreen *screen = app.open(id);
        QuestionEntry &entry = *screen->entries().front();
        QCOMPARE(entry.variantCount, 8);
        QCOMPARE(entry.correctIndex, 7);
        // Finds a mode tile by its label in the card as it is now, because a change of mode may
        // rebuild the card and its buttons. It gives null while no such tile is visible, so it can
        // be polled.
        const auto tile = [&](const char *label) -> MiniToggleBtn * {
            auto *card = app.child(screen, QStringLiteral("questionCard_") + entry.id);
            if (!card)
                return nullptr;
            for (MiniToggleBtn *button : card->findChildren<MiniToggleBtn *>())
                if (button->isVisible() && button->label() == QString::fromUtf8(label))
                    return button;
            return nullptr;
        };
        MiniToggleBtn *single = tile("Variantli");
        QVERIFY(single && single->isSelected());
        click(single);
        // That nothing changes cannot be awaited, so the pending events are run once before the
        // values are compared.
        QCoreApplication::processEvents();
        QCOMPARE(entry.variantCount, 8);
        QCOMPARE(entry.correctIndex, 7);
        // An empty result means that the entry has nothing to complain about.
        QVERIFY(!entry.validate(true));
        QCOMPARE(entry.toQuestion().correctIndex, 7);

        click(tile("Ko'p variantli"));
        QTRY_VERIFY(tile("Variantli"));
        click(tile("Variantli"));
        // Coming back from multiple choice the card shows six answers. The mark on index 7 would
        // point past them at an answer nobody can see, so it must be gone and not moved to another
        // one.
        QTRY_COMPARE(entry.variantCount, 6);
        QCOMPARE(entry.correctIndex, QuestionEntry::kNoMark);
        click(app.child(screen, QStringLiteral("goNext")));
        QTRY_COMPARE(app.snack(), QStringLiteral("1-savol: Kamida bitta to'g'ri javobni tanlang"));
        QCOMPARE(Navigator::app()->top(), screen);
        // The step was refused, so the stored question still has its old mark.
        QCOMPARE(ContentDataStore::testQuestions().value(id).first().correctIndex, 7);
    }

    // A stored question has twelve answers and the composer shows ten. Going on would lose two, so
    // it has to ask first, and cancelling must leave everything as it was.
    void tooManyAnswersAskBeforeSaving()
    {
        ComposerApp app({}, QSize(600, 900));
        Question big;
        big.id = QStringLiteral("x");
        big.text = QStringLiteral("Katta");
        big.difficulty = 1;
        for (int i = 0; i < 12; ++i)
            big.answers.append(Answer{QString::number(i), QStringLiteral("J") + QString::number(i), {}, {}});
        ContentDataStore::saveTestQuestions(QStringLiteral("t-big"), {big});
        TestTuzishScreen *screen = app.open(QStringLiteral("t-big"));
        QCOMPARE(screen->entries().front()->variantCount, 10);
        click(app.child(screen, QStringLiteral("goNext")));
        ModalLayer *dialog = nullptr;
        // The dialog is recognised by the label inside it. The lambda is called on the spot and
        // again on each try, skipping layers that are already closed, until one turns up.
        QTRY_VERIFY((dialog = [&app]() -> ModalLayer * {
            for (ModalLayer *layer : app.app.window->findChildren<ModalLayer *>())
                if (!layer->isClosed() && layer->findChild<QLabel *>(QStringLiteral("dialogText")))
                    return layer;
            return nullptr;
        }()));
        // The message names the question by number and how many answers would go: 12 - 10 = 2.
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("dialogText"))
                    ->text()
                    .contains(QStringLiteral("1-savol: 2 ta")));
        // Closing may destroy the layer, after which the plain pointer must not be used. The check
        // below accepts both outcomes, destroyed or closed.
        const QPointer<ModalLayer> guard(dialog);
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("Bekor qilish"))
                b->click();
        QTRY_VERIFY(!guard || guard->isClosed());
        QCOMPARE(Navigator::app()->top(), screen);
        // All twelve answers are still stored, so the question came before the saving and not
        // after it.
        QCOMPARE(ContentDataStore::testQuestions().value(QStringLiteral("t-big")).first().answers.size(), 12);
    }

    // In this context the button saves directly through the handler, with no settings step. A
    // failed save must leave the composer open for another try, and only a successful one may
    // close it.
    void liveEditWaitsForTheStore()
    {
        ComposerApp app({}, QSize(600, 900));
        // The handler reads this by reference on each call, so the test can change the outcome
        // between two clicks.
        std::optional<QString> reply = QStringLiteral("Tarmoq xatosi");
        QList<TestSaveRequest> calls;
        QString titleSeen;
        TestSaveHandler update = [&](TestSaveRequest request) -> Task<std::optional<QString>> {
            calls.append(request);
            // Read inside the handler to prove the order: the title must be stored, with the
            // spaces of " Final " trimmed, before the save is called.
            titleSeen = ContentDataStore::liveTestTitles().value(QStringLiteral("jt-edit"));
            co_return reply;
        };
        QPointer<TestTuzishScreen> screen =
            app.open(QStringLiteral("jt-edit"), update, TestContext::jonliEdit, true, false,
                     QStringLiteral(" Final "));
        screen->addQuestion();
        fill(*screen->entries().front(), QStringLiteral("Jonli"));
        // Editing a live test must not ask for a difficulty either, although the live flag passed
        // to open is false.
        screen->entries().front()->difficulty = 0;
        QCOMPARE(app.child<QAbstractButton>(screen, QStringLiteral("goNext"))->text(),
                 QStringLiteral("Saqlash"));
        click(app.child(screen, QStringLiteral("goNext")));
        QTRY_COMPARE(app.snack(), QStringLiteral("Xato: Tarmoq xatosi"));
        QVERIFY(screen);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().status, QStringLiteral("update"));
        QCOMPARE(calls.first().questionCount, 1);
        QCOMPARE(titleSeen, QStringLiteral("Final"));
        reply.reset();
        click(app.child(screen, QStringLiteral("goNext")));
        // The composer goes away only after the handler has reported success; after the error
        // above it was still there.
        QTRY_VERIFY(!screen);
        QCOMPARE(calls.size(), 2);
    }

    // A course test is preloaded, opened and sent through the settings step. No handler is passed,
    // so the outcome is read from ContentDataStore.
    void courseTestReturnsThroughTheSettingsStep()
    {
        ComposerApp app({}, QSize(600, 900));
        CourseTest course;
        course.shuffleQuestions = true;
        Question q;
        q.text = QStringLiteral("Kurs savoli");
        q.answers = {Answer{{}, QStringLiteral("a"), {}, {}}, Answer{{}, QStringLiteral("b"), {}, {}}};
        course.questions = {q};
        TestTuzishScreen::preloadFromCourseTest(QStringLiteral("ct1"), course);
        // The second preload has no questions and one more flag. The first question must survive
        // it, while the flag must arrive.
        course.questions.clear();
        course.shuffleVariants = true;
        // A draft is never overwritten by a later preload; the flags always are.
        TestTuzishScreen::preloadFromCourseTest(QStringLiteral("ct1"), course);
        QVERIFY(ContentDataStore::testShuffleV(QStringLiteral("ct1")));
        QPointer<TestTuzishScreen> screen = app.open(QStringLiteral("ct1"), {}, TestContext::kurs);
        QCOMPARE(int(screen->entries().size()), 1);
        // The question came with two answers and is shown with four fields, so fill finds as many
        // as on a new card.
        QCOMPARE(screen->entries().front()->variantCount, 4);
        fill(*screen->entries().front(), QStringLiteral("Kurs"));
        click(app.child(screen, QStringLiteral("goNext")));
        TestSozlamalariScreen *settings = nullptr;
        QTRY_VERIFY((settings = app.top<TestSozlamalariScreen>()));
        // Within a course the settings step offers no card for points.
        QVERIFY(!app.child(settings, QStringLiteral("ballCard")));
        // The preload had switched this on, so finding it off at the end shows that the settings
        // step wrote its own value back.
        settings->shuffleQ = false;
        click(app.child(settings, QStringLiteral("saveButton")));
        QTRY_VERIFY(!screen);
        QVERIFY(!ContentDataStore::testShuffleQ(QStringLiteral("ct1")));
    }
};

TOVREL_REGISTER_TEST(ComposerScreenTest);
#include "composer_screen_test.moc"
