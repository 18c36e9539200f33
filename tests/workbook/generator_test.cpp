/*
 * Drives the book composition screen against a fake backend and checks both what the user sees and
 * what is sent: topic limits, page estimates, creation, stored templates and the guard on leaving.
 * Generator registers the backend routes, pushes the screen and waits for its first requests. A
 * case then acts through the screen's methods or by typing and clicking in its named parts, and
 * compares settings, labels and recorded request bodies. Dialogs, screen changes and replies can
 * arrive later than the call that causes them, so cases drain events or wait for the network
 * before comparing.
 */
#include "support/snack_log.h"
#include "support/test_main.h"

#include "workbook_support.h"

#include "screens/courses/misollar_shared.h"

#include <QLineEdit>

using namespace workbook;

namespace {

// The estimate answers pages = 10 × the topic count, after `delayMs` for the first request.
void estimates(FakeBackend &b, std::shared_ptr<std::atomic<int>> calls = nullptr, int firstDelayMs = 0)
{
    // The handler outlives this function, so it holds the counter through its own shared_ptr copy;
    // the test reads or resets the same counter while requests are being answered.
    b.on("POST", kEstimate, [calls, firstDelayMs](const FakeBackend::Request &request) {
        // Counting starts at 1 for the first request. Without a counter the value stays 0, so the
        // comparison with 1 below fails and firstDelayMs has no effect.
        const int call = calls ? ++*calls : 0;
        FakeBackend::Response reply =
            FakeBackend::json(200, Json{{"pages", 10 * int(request.json()["topics"].size())}});
        if (call == 1)
            reply.delayMs = firstDelayMs;
        return reply;
    });
}

// Common start of the cases that need no control over estimate timing: a harness with the estimate
// route and a freshly pushed screen, which begins with ten topics.
struct Generator {
    explicit Generator(std::function<void(FakeBackend &)> more = {})
        : h([more](FakeBackend &b) {
              // The estimate route has to exist before the screen is pushed, because the screen
              // asks for an estimate on its own. Routes of the single case are added after it.
              estimates(b);
              if (more)
                  more(b);
          })
    {
        screen = h.push(new KitobTayyorlashScreen);
        // Lets the start-up requests finish, so that they cannot mix with the requests a case
        // triggers and counts.
        QVERIFY(networkIdle(*h.fixture.api));
    }
    // Writes the flags straight into the settings that topic() refers to, without opening a
    // settings screen for each topic. No method of the screen is told about the change.
    void configureAll()
    {
        for (int i = 0; i < screen->topicCount(); ++i)
            const_cast<KitobMavzuSettings &>(screen->topic(i)).configured = true;
    }
    Harness h;
    // Does not own the screen. A case that makes the screen leave watches it through a QPointer,
    // since this pointer would not show that it was destroyed.
    KitobTayyorlashScreen *screen = nullptr;
};

} // namespace

class WorkbookGeneratorTest : public QObject {
    Q_OBJECT
private slots:
    // Rows for the test of the same name: the number typed and the count expected. They cover both
    // limits (1 becomes 2, 250 becomes 200), shrinking from ten and growing past ten.
    void topicCountIsClampedAndDropsOrAppends_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("count");
        QTest::newRow("1 gives 2") << 1 << 2;
        QTest::newRow("250 gives 200") << 250 << 200;
        QTest::newRow("10 to 4 drops the rest") << 4 << 4;
        QTest::newRow("raised to 30") << 30 << 30;
    }

    void topicCountIsClampedAndDropsOrAppends()
    {
        QFETCH(int, typed);
        QFETCH(int, count);
        Generator g;
        KitobTayyorlashScreen *screen = g.screen;
        // The first and the last of the ten starting topics are marked. The first must keep its
        // flag for every row, while the last is dropped when the count falls to 4.
        const_cast<KitobMavzuSettings &>(screen->topic(0)).configured = true;
        const_cast<KitobMavzuSettings &>(screen->topic(9)).configured = true;
        auto *field = screen->part(QStringLiteral("topicCountRow"))->findChild<QLineEdit *>();
        // With the old text selected the typed digits replace it; otherwise 4 would be added to
        // the 10 already there.
        field->selectAll();
        QTest::keyClicks(field, QString::number(typed));
        QTest::keyClick(field, Qt::Key_Return);
        drainEvents();
        QCOMPARE(screen->topicCount(), count);
        // The field has to show the clamped number too, not what was typed: after 250 it reads
        // 200.
        QCOMPARE(field->text(), QString::number(count));
        QVERIFY(screen->topic(0).configured);
        // Index 10 is the first appended topic. A count of 30 checks 20 new topics and 200 checks
        // 190; for counts of ten or less the loop does not run.
        for (int i = 10; i < screen->topicCount(); ++i)
            QVERIFY(!screen->topic(i).configured);
        QVERIFY(screen->changed());
    }

    // A copy is deep, keeps the configured flag and the name typed in the row; at 200 it does
    // nothing; deleting asks, and at two topics only says why it cannot.
    void duplicateDeleteAndReorder()
    {
        Generator g;
        KitobTayyorlashScreen *screen = g.screen;
        // This reference points into the screen's own list, so it is used only before the copy is
        // inserted. Afterwards each topic is looked up again by index.
        auto &first = const_cast<KitobMavzuSettings &>(screen->topic(1));
        first.configured = true;
        first.chainCount = 33;
        auto *name =
            screen->part(QStringLiteral("topicRow_1"))->findChild<QLineEdit *>(QStringLiteral("topicName"));
        QTest::keyClicks(name, QStringLiteral(" Qo'shish "));
        click(screen->part(QStringLiteral("topicRow_1"))
                  ->findChild<QWidget *>(QStringLiteral("duplicateTopic")));
        drainEvents();
        QCOMPARE(screen->topicCount(), 11);
        // The copy lands directly behind its original, at index 2, and the spaces typed around the
        // name are gone from it.
        QCOMPARE(screen->topic(2).name, QStringLiteral("Qo'shish"));
        QCOMPARE(screen->topic(2).chainCount, 33);
        QVERIFY(screen->topic(2).configured);
        QCOMPARE(screen->topicRowName(2), QStringLiteral("Qo'shish"));
        // Editing the copy leaves the original alone.
        const_cast<KitobMavzuSettings &>(screen->topic(2)).chainCount = 5;
        QCOMPARE(screen->topic(1).chainCount, 33);

        // The target is a position counted before the topic is taken out. Removing index 2 moves
        // the later ones down by one, so target 5 ends as index 4.
        screen->reorderTopics(2, 5);
        QCOMPARE(screen->topicRowName(4), QStringLiteral("Qo'shish"));
        QCOMPARE(screen->topic(4).chainCount, 5);

        screen->setTopicCount(200);
        screen->duplicateTopic(0);
        QCOMPARE(screen->topicCount(), 200);

        // Three is one above the minimum: the first confirmed delete is still allowed, and the
        // next attempt meets the limit of two.
        screen->setTopicCount(3);
        click(
            screen->part(QStringLiteral("topicRow_0"))->findChild<QWidget *>(QStringLiteral("deleteTopic")));
        drainEvents();
        QCOMPARE(dialogTitle(g.h), QStringLiteral("Mavzuni o'chirish"));
        answerDialog(g.h, "dialogCancel");
        QCOMPARE(screen->topicCount(), 3);
        click(
            screen->part(QStringLiteral("topicRow_0"))->findChild<QWidget *>(QStringLiteral("deleteTopic")));
        drainEvents();
        answerDialog(g.h, "dialogConfirm");
        QCOMPARE(screen->topicCount(), 2);
        QCOMPARE(screen->part(QStringLiteral("topicCountRow"))->findChild<QLineEdit *>()->text(),
                 QStringLiteral("2"));

        click(
            screen->part(QStringLiteral("topicRow_0"))->findChild<QWidget *>(QStringLiteral("deleteTopic")));
        drainEvents();
        QVERIFY(!openDialog(g.h));
        QCOMPARE(snackText(g.h), QStringLiteral("Kamida 2 ta mavzu bo'lishi kerak"));
        QCOMPARE(screen->topicCount(), 2);
    }

    // Two quick changes: the badge ends with the reply to the later one even when the earlier
    // answers last; a failure after that keeps the number.
    void latestEstimateWins()
    {
        auto calls = std::make_shared<std::atomic<int>>(0);
        // Uses Harness directly because the shared counter has to be passed in. The delay is 0
        // here, so the first estimate, 10 topics giving 100 pages, arrives at once.
        Harness h([calls](FakeBackend &b) { estimates(b, calls, 0); });
        auto *screen = h.push(new KitobTayyorlashScreen);
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(*screen->estimatedPages(), 100);
        // The first of the next two requests is held back well past the second.
        calls->store(0);
        // With the counter back at 0, the request for 4 topics (40 pages) becomes call 1 and waits
        // 600 ms, while the one for 6 topics (60 pages) is answered immediately.
        h.fixture.backend.on("POST", kEstimate, [calls](const FakeBackend::Request &request) {
            FakeBackend::Response reply =
                FakeBackend::json(200, Json{{"pages", 10 * int(request.json()["topics"].size())}});
            if (++*calls == 1)
                reply.delayMs = 600;
            return reply;
        });
        screen->setTopicCount(4);
        screen->setTopicCount(6);
        QVERIFY(screen->estimating());
        QCOMPARE(journal::labelText(screen, "pageBadge"), QStringLiteral("Hisoblanmoqda..."));
        // Both requests must have reached the backend. If the two changes were merged into one
        // request, there would be no late reply and the case would prove nothing.
        QTRY_COMPARE(calls->load(), 2);
        // Idle means the delayed reply has arrived as well, so a badge of 60 shows that the late
        // 40 was ignored.
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(*screen->estimatedPages(), 60);
        QVERIFY(!screen->estimating());
        QCOMPARE(journal::labelText(screen, "pageBadge"), QStringLiteral("Jami: 60 varoq"));

        h.fixture.backend.onJson("POST", kEstimate, 500, Json{{"message", "down"}});
        screen->setTopicCount(7);
        QVERIFY(networkIdle(*h.fixture.api));
        QVERIFY(!screen->estimating());
        QCOMPARE(journal::labelText(screen, "pageBadge"), QStringLiteral("Jami: 60 varoq"));
    }

    // "Kitob yaratish" waits for every topic; the preview gets the names typed in the rows.
    void createNeedsEveryTopicAndSendsRowNames()
    {
        Generator g([](FakeBackend &b) {
            b.on("POST", kBookPdf, [](const auto &) { return pdfReply(smallPdf()); });
        });
        KitobTayyorlashScreen *screen = g.screen;
        NoRenderer renderer;
        QVERIFY(screen->part(QStringLiteral("configureWarning")));
        QVERIFY(!screen->part(QStringLiteral("createBook"))->isEnabled());
        g.configureAll();
        // The remaining three topics keep their flags, since shrinking drops topics from the end.
        // The warning and the button are checked after this call, not directly after the flags are
        // written.
        screen->setTopicCount(3);
        QVERIFY(!screen->part(QStringLiteral("configureWarning")));
        QVERIFY(screen->part(QStringLiteral("createBook"))->isEnabled());

        // Without a book name the click only shows a message. The single PDF request counted
        // further down also proves that this click sent none.
        click(screen->part(QStringLiteral("createBook")));
        QCOMPARE(snackText(g.h), QStringLiteral("Kitob nomini kiriting"));
        QTest::keyClicks(screen->part(QStringLiteral("bookName")), QStringLiteral("Mashqlar"));
        QTest::keyClicks(
            screen->part(QStringLiteral("topicRow_2"))->findChild<QLineEdit *>(QStringLiteral("topicName")),
            QStringLiteral("  Uchinchi "));
        click(screen->part(QStringLiteral("createBook")));
        QTRY_VERIFY(qobject_cast<KitobPreviewScreen *>(g.h.top()));
        QVERIFY(networkIdle(*g.h.fixture.api));
        const QList<Json> books = bodiesTo(g.h.fixture.backend, kBookPdf);
        QCOMPARE(books.size(), 1);
        QVERIFY(books[0]["title"] == "Mashqlar");
        QVERIFY(books[0]["topics"][2]["name"] == "Uchinchi");
        // Binding is never switched on in this case, and the PDF request then leaves the width
        // out. A saved template does carry it, as leaveGuard checks.
        QVERIFY(!books[0].contains("bindingCm"));
    }

    // A stored template replaces the composition: out-of-range numbers clamped, its topics
    // configured, the changed flag off; unreadable topics change nothing.
    void templatesAreAppliedWithinTheRanges()
    {
        Json big = Json::array();
        for (int i = 0; i < 250; ++i)
            big.push_back(topicJson("t", 10));
        // Each number lies outside its range, so the checks after opening show both directions:
        // 900 becomes 200, 40 becomes 15, 99 becomes 20, and the font size rises from 2 to 8.
        Json wild = topicJson("Keng", 900);
        wild["pdfColumns"] = 40;
        wild["pdfFontSize"] = 2;
        wild["qator"] = 99;
        Generator g([&](FakeBackend &b) {
            b.onJson("GET", kTemplates, 200,
                     Json::array({Json{{"id", "a"}, {"name", "A"}}, Json{{"id", "b"}, {"name", "B"}},
                                  Json{{"id", "c"}, {"name", "C"}}}));
            b.onJson("GET", kTemplates + "/a", 200,
                     Json{{"payload",
                           {{"title", "Bitta"},
                            {"topics", Json::array({wild})},
                            {"bindingEnabled", true},
                            {"bindingCm", 4}}}});
            b.onJson("GET", kTemplates + "/b", 200, Json{{"payload", {{"title", "Katta"}, {"topics", big}}}});
            b.onJson("GET", kTemplates + "/c", 200,
                     Json{{"payload",
                           {{"title", "Buzuq"}, {"topics", Json::array({Json{{"chainCount", "x"}}})}}}});
        });
        KitobTayyorlashScreen *screen = g.screen;
        // One full round trip: open the library over the screen, let its list load, pick a
        // template, then wait until the composition screen is on top again and its own requests
        // are done.
        const auto openTemplate = [&](const QString &id) {
            screen->openLibrary();
            QTRY_VERIFY(qobject_cast<KitobKutubxonaScreen *>(g.h.top()));
            auto *library = qobject_cast<KitobKutubxonaScreen *>(g.h.top());
            QVERIFY(networkIdle(*g.h.fixture.api));
            library->open(id);
            QTRY_COMPARE(g.h.top(), static_cast<QWidget *>(screen));
            QVERIFY(networkIdle(*g.h.fixture.api));
        };

        openTemplate(QStringLiteral("a"));
        QCOMPARE(screen->bookName(), QStringLiteral("Bitta"));
        // The template holds one topic, below the minimum of two, so a second is added. It did not
        // come from the template and stays unconfigured.
        QCOMPARE(screen->topicCount(), 2);
        QVERIFY(screen->topic(0).configured);
        QVERIFY(!screen->topic(1).configured);
        QCOMPARE(screen->topic(0).chainCount, 200);
        QCOMPARE(screen->topic(0).pdfColumns, 15);
        QCOMPARE(screen->topic(0).pdfFontSize, 8);
        QCOMPARE(screen->topic(0).formula.qator, 20);
        QCOMPARE(screen->topicRowName(0), QStringLiteral("Keng"));
        QVERIFY(screen->bindingEnabled());
        QCOMPARE(screen->bindingCm(), 2.5);
        QVERIFY(screen->combinedAnswers());
        QVERIFY(!screen->changed());

        openTemplate(QStringLiteral("b"));
        QCOMPARE(screen->topicCount(), 200);
        // Template b has no binding width, so the value returns to 2.0 instead of keeping the 2.5
        // left by template a.
        QCOMPARE(screen->bindingCm(), 2.0);
        QVERIFY(screen->allConfigured());

        // Starts recording before the template is opened, so the message is caught even when it
        // appears while the screens are changing.
        const SnackLog snacks;
        openTemplate(QStringLiteral("c"));
        QTRY_VERIFY(snacks.anyStartsWith(QStringLiteral("Ochilmadi: ")));
        // Title and topics are still those of template b. The readable title of c is not taken
        // over when its topics fail, so a template applies as a whole or not at all.
        QCOMPARE(screen->bookName(), QStringLiteral("Katta"));
        QCOMPARE(screen->topicCount(), 200);
    }

    // The leave guard: "Yo'q" leaves, a dismissed dialog stays, "Saqlansin" saves the template
    // (name dialog, body) and leaves; a cancelled name dialog stays with the flag on.
    void leaveGuard()
    {
        Generator g([](FakeBackend &b) { b.onJson("POST", kTemplates, 201, Json{{"id", "t9"}}); });
        KitobTayyorlashScreen *screen = g.screen;
        // Becomes null when the screen is destroyed. The final check accepts either that or a
        // screen the navigator no longer holds.
        QPointer<KitobTayyorlashScreen> alive(screen);
        g.configureAll();
        QTest::keyClicks(screen->part(QStringLiteral("bookName")), QStringLiteral("Kitob A"));
        QVERIFY(screen->changed());

        screen->goBack();
        drainEvents();
        QCOMPARE(dialogTitle(g.h), QStringLiteral("Kitob saqlansinmi?"));
        openDialog(g.h)->close();
        drainEvents();
        QCOMPARE(g.h.top(), static_cast<QWidget *>(screen));

        screen->goBack();
        drainEvents();
        answerDialog(g.h, "dialogConfirm");
        QCOMPARE(dialogTitle(g.h), QStringLiteral("Kitobni saqlash"));
        answerDialog(g.h, "dialogCancel");
        QCOMPARE(g.h.top(), static_cast<QWidget *>(screen));
        QVERIFY(screen->changed());

        screen->goBack();
        drainEvents();
        answerDialog(g.h, "dialogConfirm");
        auto *field = openDialog(g.h)->findChild<QLineEdit *>(QStringLiteral("dialogField"));
        // The name dialog starts with the book's name. The edited text, trimmed, becomes both the
        // template's name and the title inside its payload.
        QCOMPARE(field->text(), QStringLiteral("Kitob A"));
        field->setText(QStringLiteral(" Kitob B "));
        answerDialog(g.h, "dialogConfirm");
        QVERIFY(networkIdle(*g.h.fixture.api));
        QTRY_VERIFY(!alive || !Navigator::holds(alive));
        const QList<Json> saved = bodiesTo(g.h.fixture.backend, kTemplates);
        // The guard was opened three times, but only the confirmed name dialog may send a
        // template.
        QCOMPARE(saved.size(), 1);
        QVERIFY(saved[0]["name"] == "Kitob B");
        QVERIFY(saved[0]["payload"]["title"] == "Kitob B");
        QVERIFY(saved[0]["payload"]["topics"].size() == 10u);
        QVERIFY(saved[0]["payload"]["bindingCm"] == 2.0);
        QVERIFY(saved[0]["payload"]["combinedAnswers"] == true);
    }

    void leaveWithoutSaving()
    {
        Generator g;
        KitobTayyorlashScreen *screen = g.screen;
        QPointer<KitobTayyorlashScreen> alive(screen);
        // Any edit will do here: it gives the guard a reason to ask. Its cancel button is the
        // answer that leaves without saving.
        screen->setTopicCount(5);
        screen->goBack();
        drainEvents();
        answerDialog(g.h, "dialogCancel");
        QTRY_VERIFY(!alive || !Navigator::holds(alive));
        QVERIFY(bodiesTo(g.h.fixture.backend, kTemplates).isEmpty());
    }
};

TOVREL_REGISTER_TEST(WorkbookGeneratorTest);
#include "generator_test.moc"
