/*
 * Drives the test-result entry screen through its widgets, then checks what leaves it: a POST to
 * /test-results when the screen was given a group, or a text on the share sheet when it was given
 * title numbers. Each test that opens a screen builds its own application or harness with a fake
 * backend, fills Args, pushes the screen and types into cells addressed by row and subject slot. A
 * subject slot counts as filled once it has a name and a question count, and only then can results
 * be entered and sent. Scores are checked twice, as the label text on the screen and as numbers in
 * the JSON body.
 */
#include "support/test_main.h"

#include "journal_support.h"
#include "pupils_support.h"

#include "screens/jurnal/test_natijasi_screen.h"
#include "support/settled.h"
#include "widgets/app_bar.h"
#include "widgets/field_look.h"
#include "widgets/form_controls.h"

#include <QLineEdit>

using namespace journal;

namespace {

// The system share sheet as a recorder of the texts handed to it.
struct ShareSheet {
    // Creates a bare engine, makes it the platform's current one and answers the "tovrel/share"
    // channel on it. The handler is registered with this as its data, so the object has to stay at
    // one address while the engine lives.
    ShareSheet()
    {
        TovrelEngineProperties properties{};
        engine = TovrelEngineCreate(&properties);
        platform::setEngine(engine);
        TovrelPluginRegistrarSetMethodHandler(TovrelEngineGetPluginRegistrar(engine, "SharePlugin"),
                                              "tovrel/share", &ShareSheet::share, this);
    }
    // The platform lets go of the engine before it is destroyed, so it is never left pointing at a
    // dead one.
    ~ShareSheet()
    {
        platform::setEngine(nullptr);
        TovrelEngineDestroy(engine);
    }
    // Static because the registrar takes a plain C callback; the recorder comes back through data.
    // Arguments arrive as a JSON object, of which only "text" is kept, and the reply reports
    // success so that the sender can carry on.
    static void share(const char *, const char *arguments, TovrelMethodReplyRef reply, void *data)
    {
        static_cast<ShareSheet *>(data)->texts << QJsonDocument::fromJson(QByteArray(arguments))
                                                      .object()
                                                      .value(QStringLiteral("text"))
                                                      .toString();
        TovrelMethodReplySuccess(reply, "true");
    }
    TovrelEngineRef engine = nullptr;
    QStringList texts;
};

// The id "g1" is the one expected back as "groupId" in the request body. Pass an empty array for a
// group without pupils.
Guruh group(Json students)
{
    Json data{{"id", "g1"}, {"name", "7-A"}, {"createdAt", "2026-01-10T09:00:00.000"}};
    data["students"] = std::move(students);
    return Guruh::fromJson(data);
}

// The order matters: tests address pupils by row, so row 0 is s1, row 1 is s2 and row 2 is s3. The
// second pupil differs in its last argument and still gets its row.
Json threePupils()
{
    return Json::array({pupil("s1", "Ali", "Valiyev", "2024-01-01T00:00:00.000Z"),
                        pupil("s2", "Bobur", "Aliyev", "2024-01-01T00:00:00.000Z", true),
                        pupil("s3", "Soli", "Karimov", "2024-01-01T00:00:00.000Z")});
}

// Types key by key, so the screen sees each intermediate text: "1,5" arrives as "1", "1," and
// "1,5". The field is also empty for a moment, so retyping a question count passes through a state
// where the slot is not filled, and the counts entered below must survive it.
void testResultsType(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestResultsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the text before an edit, the text after it and what the field should hold. A
    // refused edit returns the previous text whole: "-1" typed over nothing gives "", not "1". An
    // empty text is accepted, or a field could never be cleared.
    void decimalFilter_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("kept");
        QTest::newRow("comma becomes point") << "1"
                                             << "1,5"
                                             << "1.5";
        QTest::newRow("a second point") << "1.5"
                                        << "1.5."
                                        << "1.5";
        QTest::newRow("a letter") << "2"
                                  << "2a"
                                  << "2";
        QTest::newRow("a lone point") << ""
                                      << "."
                                      << ".";
        QTest::newRow("cleared") << "3"
                                 << ""
                                 << "";
        QTest::newRow("minus") << ""
                               << "-1"
                               << "";
    }
    void decimalFilter()
    {
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QFETCH(QString, kept);
        QCOMPARE(TestNatijasiScreen::filterDecimal(previous, next), kept);
    }

    // Whole scores are shown without a decimal part, so a label reads "8" where the JSON body
    // carries 8.0.
    void scoreText()
    {
        QCOMPARE(TestNatijasiScreen::scoreText(8), QStringLiteral("8"));
        QCOMPARE(TestNatijasiScreen::scoreText(4.5), QStringLiteral("4.5"));
        QCOMPARE(TestNatijasiScreen::scoreText(0), QStringLiteral("0"));
    }

    // From the class screen: the subject defaults to the teacher's specialisation, slots grow as
    // they fill, points score the counts and the result goes to the backend.
    void groupMode()
    {
        shell::ShellApp app(QStringLiteral("token-1"), QSize(1280, 900), std::nullopt, std::nullopt,
                            [](FakeBackend &b) { b.onJson("POST", "/test-results", 201, Json::object()); });
        // The start-up requests have to finish first, since no subject name is passed and the
        // screen takes its default from the teacher.
        app.waitForMain();
        QVERIFY(networkIdle(*app.fixture.api));
        TestNatijasiScreen::Args args;
        args.guruh = group(threePupils());
        auto *screen = new TestNatijasiScreen(args);
        Navigator::app()->push(screen);
        drainEvents();
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Test natijasi — 7-A"));
        QCOMPARE(screen->slotName(0)->text(), QStringLiteral("Matematika"));
        // slotCount() without an argument is the number of subject slots; slotCount(i) is the
        // question count field of slot i.
        QCOMPARE(screen->slotCount(), 1);
        QCOMPARE(labelText(screen, "natijaNotice"),
                 QStringLiteral("Avval yuqorida kamida bitta fan kiriting"));
        QVERIFY(!screen->sendButton()->isEnabled());
        // The name is already there, so the count completes slot 0. That adds an empty slot 1,
        // reveals the results and enables sending.
        testResultsType(screen->slotCount(0), QStringLiteral("10"));
        QCOMPARE(screen->slotCount(), 2);
        QVERIFY(child(screen, "natijaResults")->isVisible());
        QVERIFY(screen->sendButton()->isEnabled());
        QCOMPARE(screen->rows().size(), 3);
        QCOMPARE(screen->rows()[1].name, QStringLiteral("Bobur Aliyev"));

        testResultsType(screen->slotBall(0), QStringLiteral("1,5"));
        QCOMPARE(screen->slotBall(0)->text(), QStringLiteral("1.5"));
        // Three right answers at 1.5 points each score 4.5.
        testResultsType(screen->correctInput(0, 0), QStringLiteral("3"));
        QCOMPARE(labelText(screen, "score_0_0"), QStringLiteral("4.5"));
        testResultsType(screen->correctInput(1, 0), QStringLiteral("10")); // as many as the questions: fine

        // A second subject keeps the first one's counts; its own start empty.
        testResultsType(screen->slotName(1), QStringLiteral("Fizika"));
        // Filling slot 1 opens a third one. It stays blank and is left out of the body, where
        // "subjects" has two entries.
        testResultsType(screen->slotCount(1), QStringLiteral("5"));
        QCOMPARE(screen->slotCount(), 3);
        QCOMPARE(screen->correctInput(0, 0)->text(), QStringLiteral("3"));
        QVERIFY(screen->correctInput(0, 1)->text().isEmpty());
        // Four answers at 2 points score 8, and with the 4.5 of the first subject the row's total
        // is 12.5.
        testResultsType(screen->slotBall(1), QStringLiteral("2"));
        testResultsType(screen->correctInput(0, 1), QStringLiteral("4"));
        QCOMPARE(labelText(screen, "score_0_1"), QStringLiteral("8"));
        QCOMPARE(screen->totalFor(0), 12.5);
        QCOMPARE(labelText(screen, "headSlot_1"), QStringLiteral("Fizika"));

        click(screen->sendButton());
        // The screen closes itself after sending, so its leaving the navigator is the sign that
        // the request can be examined.
        QVERIFY(shell::waitUntil([&] { return !Navigator::app()->contains(screen); }));
        const auto sent = requestsTo(app.fixture.backend, "POST", "/test-results");
        QCOMPARE(sent.size(), 1);
        const Json body = sent[0].json();
        PUPILS_COMPARE_JSON(body["groupId"], Json("g1"));
        PUPILS_COMPARE_JSON(body["subjects"],
                            J(R"([{"name":"Matematika","questionCount":10,"ballPerQuestion":1.5},
                                  {"name":"Fizika","questionCount":5,"ballPerQuestion":2.0}])"));
        PUPILS_COMPARE_JSON(body["results"][0],
                            J(R"({"guruhStudentId":"s1","studentName":"Ali Valiyev","subjectScores":[
                                  {"correctCount":3,"score":4.5},{"correctCount":4,"score":8.0}],"totalScore":12.5})"));
        // An untouched cell is sent as a null count with a score of 0.0, which keeps "not entered"
        // apart from "none right". The first subject gives 10 × 1.5 = 15.
        PUPILS_COMPARE_JSON(body["results"][1]["subjectScores"],
                            J(R"([{"correctCount":10,"score":15.0},{"correctCount":null,"score":0.0}])"));
        // A pupil with no counts at all is still sent, with a total of 0.0.
        PUPILS_COMPARE_JSON(body["results"][2]["totalScore"], Json(0.0));
    }

    // More right answers than questions is a slip: the cell says so and nothing goes out until
    // it is mended; as many as the questions is a full mark.
    void impossibleCountsAreRefused_data()
    {
        QTest::addColumn<bool>("titleMode");
        QTest::newRow("sent to the group") << false;
        QTest::newRow("shared by title") << true;
    }
    void impossibleCountsAreRefused()
    {
        QFETCH(bool, titleMode);
        // Set up in both modes, so that the refusal can be checked against both ways out. Declared
        // before the harness, it is destroyed after it.
        ShareSheet sheet;
        Harness h([](FakeBackend &b) { b.onJson("POST", "/test-results", 201, Json::object()); });
        TestNatijasiScreen::Args args;
        if (titleMode) {
            // Title numbers without a group put the screen in title mode.
            args.titulNumbers = {101, 205};
        } else {
            args.guruh = group(threePupils());
        }
        // Name and question count are given up front, so slot 0 is filled and the cells can be
        // typed into at once.
        args.subjectName = QStringLiteral("Matematika");
        args.questionCount = 10;
        auto *screen = h.push(new TestNatijasiScreen(args));
        testResultsType(screen->correctInput(0, 0), QStringLiteral("12"));
        QCOMPARE(labelText(screen, "score_0_0"), QStringLiteral("ko'pi bilan 10"));
        QVERIFY(hasFieldError(screen->correctInput(0, 0)));
        // The button stays pressable despite the bad cell; the press itself is refused with a
        // snack and the screen stays open.
        click(screen->sendButton());
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, QStringLiteral("To'g'ri javoblar soni savollar sonidan oshmasin"));
        QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        QCOMPARE(h.top(), screen);
        QVERIFY(requestsTo(h.fixture.backend, "POST", "/test-results").isEmpty());
        QVERIFY(sheet.texts.isEmpty());
        // A count above a smaller question count is the same slip.
        testResultsType(screen->correctInput(0, 0), QStringLiteral("10"));
        QVERIFY(!hasFieldError(screen->correctInput(0, 0)));
        QCOMPARE(labelText(screen, "score_0_0"), QStringLiteral("10"));
        // The cell is not touched here: changing the question count alone must recheck it. Its 10
        // is too many for 8 questions and fits again once the count is back at 10.
        testResultsType(screen->slotCount(0), QStringLiteral("8"));
        QVERIFY(hasFieldError(screen->correctInput(0, 0)));
        testResultsType(screen->slotCount(0), QStringLiteral("10"));
        QVERIFY(!hasFieldError(screen->correctInput(0, 0)));
        click(screen->sendButton());
        QVERIFY(shell::waitUntil([&] { return h.top() != screen; }));
        if (titleMode) {
            QCOMPARE(sheet.texts.size(), 1);
            QVERIFY(sheet.texts[0].contains(QStringLiteral(" — 10 ta to'g'ri javob")));
        } else {
            const auto sent = requestsTo(h.fixture.backend, "POST", "/test-results");
            QCOMPARE(sent.size(), 1);
            // No points were entered, so each right answer scores one: 10 answers give 10.0.
            PUPILS_COMPARE_JSON(sent[0].json()["results"][0]["subjectScores"][0],
                                J(R"({"correctCount":10,"score":10.0})"));
        }
    }

    // After a failed request the screen stays open with its input and an enabled button, so the
    // teacher can send again. The second half opens a group without pupils.
    void groupModeFailureAndEmpty()
    {
        Harness h([](FakeBackend &b) { b.onJson("POST", "/test-results", 500, Json{{"message", "x"}}); });
        TestNatijasiScreen::Args args;
        args.guruh = group(threePupils());
        args.subjectName = QStringLiteral("Kimyo");
        args.questionCount = 20;
        auto *screen = h.push(new TestNatijasiScreen(args));
        // Points left blank, or a lone ".", score the count itself.
        testResultsType(screen->slotBall(0), QStringLiteral("."));
        testResultsType(screen->correctInput(2, 0), QStringLiteral("7"));
        QCOMPARE(labelText(screen, "score_2_0"), QStringLiteral("7"));
        click(screen->sendButton());
        QVERIFY(shell::waitUntil([&] { return snack(h).has_value(); }));
        QCOMPARE(snack(h)->text, QStringLiteral("Yuborishda xatolik yuz berdi"));
        QCOMPARE(h.top(), screen);
        QVERIFY(screen->sendButton()->isEnabled());
        QCOMPARE(screen->correctInput(2, 0)->text(), QStringLiteral("7"));
        // The lone "." goes out as null, not as zero points.
        PUPILS_COMPARE_JSON(requestsTo(h.fixture.backend, "POST", "/test-results")[0].json()["subjects"][0],
                            J(R"({"name":"Kimyo","questionCount":20,"ballPerQuestion":null})"));

        TestNatijasiScreen::Args none;
        none.guruh = group(Json::array());
        auto *empty = h.push(new TestNatijasiScreen(none));
        QCOMPARE(labelText(empty, "natijaNotice"), QStringLiteral("Bu guruhda o'quvchilar yo'q"));
        QVERIFY(!empty->sendButton()->isEnabled());
        // The same steps that enable sending for a group with pupils change nothing here, as there
        // are no rows to send.
        testResultsType(empty->slotName(0), QStringLiteral("Fan"));
        testResultsType(empty->slotCount(0), QStringLiteral("3"));
        QVERIFY(!empty->sendButton()->isEnabled());
    }

    // From the paper-test checking: rows by scanned count, highest first, equal counts in the
    // order given; the shared text names the first subject's counts.
    void titleMode()
    {
        ShareSheet sheet;
        Harness h;
        TestNatijasiScreen::Args args;
        args.titulNumbers = {101, 205, 310, 402, 150};
        args.subjectName = QStringLiteral("Matematika");
        args.questionCount = 30;
        // Counts are keyed by the number as text. 310 has none, so it sorts last, below the three
        // sevens, which keep the order of titulNumbers: 101, 402, 150.
        args.correctCounts = {{"101", 7}, {"205", 12}, {"402", 7}, {"150", 7}};
        auto *screen = h.push(new TestNatijasiScreen(args));
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Test natijasi — titul bo'yicha"));
        QStringList order;
        for (const TestNatijasiScreen::Row &row : screen->rows())
            order << row.id;
        QCOMPARE(order, (QStringList{"205", "101", "402", "150", "310"}));
        // The given subject fills slot 0, so an empty second slot is already open.
        QCOMPARE(screen->slotCount(), 2);
        QCOMPARE(screen->correctInput(0, 0)->text(), QStringLiteral("12"));
        // Row 4 is 310: a missing count leaves the cell empty rather than showing 0, and the
        // shared text prints "-" for it.
        QVERIFY(screen->correctInput(4, 0)->text().isEmpty());
        QCOMPARE(labelText(screen, "headName"), QStringLiteral("Titul"));
        QCOMPARE(screen->sendButton()->text(), QStringLiteral("Ulashish"));
        click(screen->sendButton());
        QVERIFY(shell::waitUntil([&] { return h.top() != screen; }));
        QCOMPARE(sheet.texts, QStringList{QStringLiteral("Test natijalari — Matematika\n\n"
                                                         "Titul: 205 — 12 ta to'g'ri javob\n"
                                                         "Titul: 101 — 7 ta to'g'ri javob\n"
                                                         "Titul: 402 — 7 ta to'g'ri javob\n"
                                                         "Titul: 150 — 7 ta to'g'ri javob\n"
                                                         "Titul: 310 — - ta to'g'ri javob\n")});

        TestNatijasiScreen::Args blank;
        auto *none = h.push(new TestNatijasiScreen(blank));
        QCOMPARE(labelText(none, "natijaNotice"), QStringLiteral("Hali skaner qilingan varaq yo'q"));
        // Calls send() directly, without the button, to reach its own check for a filled subject.
        // The snack is expected at once, with no waiting.
        none->send();
        QCOMPARE(snack(h)->text, QStringLiteral("Kamida bitta fan (nomi va savollar soni) kiriting"));
    }

    void englishTexts()
    {
        Harness h;
        TestNatijasiScreen::Args args;
        args.guruh = group(threePupils());
        auto *screen = h.push(new TestNatijasiScreen(args));
        // English is switched on after the screen was built, so this checks that an open screen
        // changes its texts in place.
        EnglishForAWhile english(h.window.get());
        QCOMPARE(labelText(screen, "headCount"), QStringLiteral("Number of questions"));
        QCOMPARE(screen->sendButton()->text(), QStringLiteral("Send test result"));
    }
};

TOVREL_REGISTER_TEST(TestResultsTest);
#include "test_results_test.moc"
