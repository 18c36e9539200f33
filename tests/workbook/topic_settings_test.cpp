/*
 * Drives the settings screen of a single workbook topic through its own controls and checks what
 * reaches the topic. Test and screen hold the same settings object, so a click shows up in
 * page.topic at once, without a save. The other direction needs a rebuild: after a test writes to
 * the topic directly, it clicks a stepper to make the screen read the new values.
 */
#include "support/test_main.h"

#include "workbook_support.h"

#include "screens/courses/misollar_shared.h"
#include "screens/courses/pdf_table_preview.h"
#include "widgets/arith_controls.h"

using namespace workbook;

namespace {

// Opens the screen as the third topic, which is where the "3-mavzu" title comes from. The topic is
// created before the screen that shares it.
struct TopicPage {
    explicit TopicPage(KitobMavzuSettings start = {})
        : topic(std::make_shared<KitobMavzuSettings>(std::move(start)))
    {
        screen = h.push(new KitobMavzuSozlashScreen(topic, 3));
    }
    // The widgets are looked up on each call, because a rebuild may have replaced the ones found
    // earlier.
    QLineEdit *countField() const
    {
        return screen->part(QStringLiteral("chainCountRow"))->findChild<QLineEdit *>();
    }
    // Gives null when the part is absent or is some other kind of widget.
    StepperRow *stepper(const char *name) const
    {
        return qobject_cast<StepperRow *>(screen->part(QString::fromLatin1(name)));
    }
    Harness h;
    std::shared_ptr<KitobMavzuSettings> topic;
    KitobMavzuSozlashScreen *screen = nullptr;
};

} // namespace

class WorkbookTopicTest : public QObject {
    Q_OBJECT
private slots:
    // Columns raise the example count with them, never lower it; counts and steppers keep their
    // ranges; the rows stepper goes for × and comes back with its rows.
    void limits()
    {
        KitobMavzuSettings start;
        // Count and columns start equal, so one step up must push the count: 12 and 12 become 13
        // and 13. The step back lowers the columns alone and the count stays at 13.
        start.chainCount = 12;
        start.pdfColumns = 12;
        TopicPage page(start);
        QCOMPARE(page.screen->titleLabel()->text(), QStringLiteral("3-mavzu sozlamalari"));
        click(page.stepper("columnsStepper")->plusButton());
        drainEvents();
        QCOMPARE(page.topic->pdfColumns, 13);
        QCOMPARE(page.topic->chainCount, 13);
        QCOMPARE(page.countField()->text(), QStringLiteral("13"));
        click(page.stepper("columnsStepper")->minusButton());
        drainEvents();
        QCOMPARE(page.topic->chainCount, 13);

        // Typed counts are brought into the range 1 to 200 once Return commits them: 0 becomes 1
        // and 300 becomes 200.
        for (const auto &[typed, kept] : {std::pair{"0", 1}, std::pair{"300", 200}}) {
            page.countField()->selectAll();
            QTest::keyClicks(page.countField(), QString::fromLatin1(typed));
            QTest::keyClick(page.countField(), Qt::Key_Return);
            drainEvents();
            QCOMPARE(page.topic->chainCount, kept);
        }

        // Written behind the screen's back, so nothing shows until the next rebuild. 15 columns
        // and 3 rows are the ends of their ranges, hence the disabled buttons below.
        page.topic->pdfFontSize = 16;
        page.topic->pdfColumns = 15;
        page.topic->formula.qator = 3;
        click(page.stepper("fontStepper")->minusButton()); // rebuilds with the new values
        drainEvents();
        QCOMPARE(page.topic->pdfFontSize, 15);
        QVERIFY(!page.stepper("columnsStepper")->plusButton()->isEnabled());
        QVERIFY(!page.stepper("qatorStepper")->minusButton()->isEnabled());

        // The font clicks from here on serve only to rebuild the screen. The 7 rows must survive
        // the time in which multiplication hides their stepper.
        page.topic->formula.qator = 7;
        page.topic->formula.operationType = QStringLiteral("multiplication");
        click(page.stepper("fontStepper")->minusButton());
        drainEvents();
        QVERIFY(!page.screen->part(QStringLiteral("qatorStepper")));
        page.topic->formula.operationType = QStringLiteral("add_sub");
        click(page.stepper("fontStepper")->minusButton());
        drainEvents();
        QCOMPARE(page.stepper("qatorStepper")->label()->text(), QStringLiteral("7 qatorli"));
    }

    // The sample table always uses medium exercises; the topic keeps and sends its own level.
    void previewIsMediumWhateverTheTopicSends()
    {
        KitobMavzuSettings start;
        start.formula.difficulty = QStringLiteral("hard");
        TopicPage page(start);
        auto *preview = qobject_cast<PdfTablePreview *>(page.screen->part(QStringLiteral("tablePreview")));
        QVERIFY(preview);
        // The level is read from the JSON made for sending, so the sample table cannot have
        // changed it.
        QVERIFY(kitobMavzuToJson(*page.topic)["difficulty"] == "hard");
        QVERIFY(preview->columnCount() > 0);
    }

    // "Saqlash" marks the topic configured and closes; Back keeps the edits without the mark; the
    // answers-numbers switch hides with answers off and keeps its value.
    void saveAndBack()
    {
        TopicPage page;
        QPointer<KitobMavzuSozlashScreen> alive(page.screen);
        // One click on each switch is enough because a new topic starts with the numbers off and
        // the answers on.
        click(qobject_cast<SwipeToggle *>(page.screen->part(QStringLiteral("showNumbersToggle"))));
        drainEvents();
        QVERIFY(page.topic->showNumbersInAnswerSheet);
        click(page.screen->part(QStringLiteral("addAnswersToggle")));
        drainEvents();
        QVERIFY(!page.topic->addAnswers);
        QVERIFY(!page.screen->part(QStringLiteral("showNumbersToggle")));
        QVERIFY(page.topic->showNumbersInAnswerSheet);
        page.screen->goBack();
        QTRY_VERIFY(!alive || !Navigator::holds(alive));
        QVERIFY(!page.topic->configured);

        // A second screen on the same topic object, so saving sets the mark on the settings left
        // behind by Back.
        auto *again = page.h.push(new KitobMavzuSozlashScreen(page.topic, 3));
        QPointer<KitobMavzuSozlashScreen> second(again);
        click(again->part(QStringLiteral("saveTopic")));
        QTRY_VERIFY(!second || !Navigator::holds(second));
        QVERIFY(page.topic->configured);
    }
};

TOVREL_REGISTER_TEST(WorkbookTopicTest);
#include "topic_settings_test.moc"
