/*
 * Plays a teacher's clicks on the assign screen and on the two set forms against a fake backend,
 * then checks the exact JSON text posted, the snack shown and the navigator's depth. Data-driven
 * tests carry their clicks or settings changes as functions in the rows, and a shared test body
 * runs them. The forms write to settings that live outside the screens, so these are reset before
 * every test and row. A submitted set opens the assign screen, and a submitted assignment opens
 * the monitor for an olympiad or closes the screen for homework.
 */
#include "support/held_reply.h"
#include "support/test_main.h"

#include "olympiad_support.h"

#include "screens/courses/arifmetika_assign_screen.h"
#include "screens/courses/arifmetika_olympiad_monitor_screen.h"
#include "screens/courses/misollar_shared.h"
#include "screens/courses/onlayn_olimpiada_otkazish_screen.h"
#include "screens/courses/uyga_vazifa_berish_screen.h"
#include "state/misollar_settings.h"
#include "widgets/arith_controls.h"
#include "widgets/card_controls.h"

#include <QCalendarWidget>
#include <QLineEdit>

using namespace olympiad_test;

namespace {

// Both paths serve as route and as lookup key: a test registers a reply under the path and later
// counts the requests made to it, so the two uses must stay the same text.
const QString kAssignments = QStringLiteral("/mental-arifmetika/assignments");
const QString kSets = QStringLiteral("/mental-arifmetika/sets");

// The third group has no title on purpose. The tests expect three groups on the screen, so an
// entry without a title must still be listed.
Json groups()
{
    return Json::array({Json{{"id", "g1"}, {"type", "journal_class"}, {"title", "7-A"}},
                        Json{{"id", "g2"}, {"type", "journal_class"}, {"title", "8-B"}},
                        Json{{"id", "g3"}, {"type", "journal_class"}}});
}

// Keeps the rows in the order given; the tests compare the chosen ids as an ordered list and so
// depend on it.
Json pupils(std::initializer_list<std::pair<const char *, const char *>> rows)
{
    Json list = Json::array();
    for (const auto &[id, name] : rows)
        list.push_back(Json{{"studentId", id}, {"fullName", name}});
    return Json{{"students", list}};
}

// The replies hold the edge cases: g1 has a blank name and a padded one, and g3 answers with an
// object that has no "students" key, which the screen must read as a group without pupils.
void assignRoutes(FakeBackend &backend)
{
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my/journal"), 200, groups());
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/groups/g1/statistics"), 200,
                   pupils({{"s1", "Ali Valiyev"}, {"s2", "  "}, {"s3", " Malika "}}));
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/groups/g2/statistics"), 200,
                   pupils({{"s7", "Jasur"}}));
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/groups/g3/statistics"), 200,
                   Json::object());
    // The id returned here is the one in the monitor route below and in the check of the opened
    // monitor, so the three change together.
    backend.onJson(QStringLiteral("POST"), kAssignments, 200, Json{{"id", "a42"}});
    // The monitor an olympiad opens.
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/mental-arifmetika/assignments/a42/monitor"), 200,
                   Json{{"readyCount", 0}});
}

// One teacher's steps on the assign screen, before the main button.
using Steps = std::function<void(ArifmetikaAssignScreen *)>;

// Waits for the pupils because the steps that follow click their rows, which are there only after
// the reply. A test that needs two requests under way at once must click the group itself.
void chooseGroup(ArifmetikaAssignScreen *screen, const QString &id)
{
    click(named(screen, QStringLiteral("group_") + id));
    QTRY_VERIFY(!screen->isLoadingPupils());
}

// Local time with milliseconds and no zone suffix, as the posted "dueAt" has it. Adding a day to
// the date carries over month ends. The text is fixed when the data rows are built, before the
// date picker opens.
QString tomorrowMidnight()
{
    return QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("T00:00:00.000");
}

// Member order matters: the stepped time is built before the harness that runs under it, and
// destroyed after it. Both kinds of form are held through their common base, so the tests drive
// them alike.
struct Form {
    practice_test::SteppedTime time;
    std::unique_ptr<Harness> harness;
    ArifmetikaSetFormScreen *screen = nullptr;

    // The caller's routes are registered last and replace a default for the same method and path;
    // that is how a test turns the good set reply into a 500.
    explicit Form(bool olympiad, std::function<void(FakeBackend &)> routes = {})
    {
        // Captures the routes by value, so the stored function doesn't refer to a parameter that
        // ends with the constructor.
        harness = std::make_unique<Harness>([routes](FakeBackend &backend) {
            backend.onJson(QStringLiteral("POST"), kSets, 200, Json{{"id", "set5"}, {"title", "Bahor"}});
            backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my/journal"), 200, groups());
            if (routes)
                routes(backend);
        });
        if (olympiad)
            screen = harness->push(new OnlaynOlimpiadaOtkazishScreen);
        else
            screen = harness->push(new UygaVazifaBerishScreen);
    }
    // Gives null when the form has no such part or it isn't a stepper. The tests use that null to
    // check that a stepper is hidden.
    StepperRow *stepper(const QString &name) const { return qobject_cast<StepperRow *>(screen->part(name)); }
    // Finds the row anew on each press, so no pointer is carried over from before an earlier
    // click, and settles afterwards so that the next check sees the form's new state.
    void press(const QString &stepperName, bool plus)
    {
        StepperRow *row = stepper(stepperName);
        QVERIFY(row);
        // The cast gives both branches of the conditional the same pointer type.
        click(plus ? static_cast<QWidget *>(row->plusButton()) : row->minusButton());
        practice_test::settle();
    }
};

using Setup = std::function<void()>;

} // namespace

// Lets QtTest store the functions in data columns and fetch them again. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Setup)

class ArifmetikaAssignTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    // QtTest pairs a slot ending in _data with the test of the same name: it runs first to fill
    // the rows and isn't counted as a test itself.
    void assignBody_data();
    void assignBody();
    void choosingAGroupTicksItsPupils();
    void lateGroupReplyIsIgnored();
    void failedListsShowTheirTexts();
    void failedAssignmentKeepsTheChoices();
    void formLimits();
    void setBody_data();
    void setBody();
    void setFormRefusesAndFails();
    void settingsOutliveTheScreen();
};

// QtTest calls this before each test and each data row. Without it a row that sets division, say,
// would leave the next one without its default mixed steps.
void ArifmetikaAssignTest::init()
{
    olimpiadaSettings() = OlimpiadaSettings();
    vazifaSettings() = VazifaSettings();
}

// An empty body marks a row in which the screen must refuse to post, and the snack is then the
// reason it gives. For an olympiad that does post, the snack column isn't compared.
void ArifmetikaAssignTest::assignBody_data()
{
    QTest::addColumn<bool>("olympiad");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<bool>("pickDate");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("snack");
    // The keys that most rows share, in posting order. The row with a date writes its body out in
    // full, because "dueAt" falls between "title" and "outputType".
    const QString tail = QStringLiteral(R"("setIds":["set1"],"title":"Bahor","outputType":"single_number")");
    // With no group chosen, the body has neither "groupId" nor "studentIds".
    QTest::newRow("olympiad without a group")
        << true << Steps([](ArifmetikaAssignScreen *) {}) << false << "{" + tail + R"(,"isOlympiad":true})"
        << "";
    // With all three pupils ticked the body names the group and lists no pupils.
    QTest::newRow("whole group") << false << Steps([](ArifmetikaAssignScreen *s) { chooseGroup(s, "g1"); })
                                 << false << R"({"groupId":"g1",)" + tail + R"(,"isOlympiad":false})"
                                 << "Vazifa berildi ✅";
    // One pupil short of the group switches the body to ids: s1, s2, s3 without s2 gives
    // ["s1","s3"].
    QTest::newRow("one pupil removed") << false << Steps([](ArifmetikaAssignScreen *s) {
        chooseGroup(s, "g1");
        click(named(s, QStringLiteral("pupil_s2")));
    }) << false << R"({"studentIds":["s1","s3"],)" + tail + R"(,"isOlympiad":false})"
                                       << "Vazifa berildi ✅";
    // What counts is the state at submit: two clicks on s1 bring back 3 of 3, so the group id is
    // sent again.
    QTest::newRow("removed and ticked again is the whole group")
        << false << Steps([](ArifmetikaAssignScreen *s) {
               chooseGroup(s, "g1");
               click(named(s, QStringLiteral("pupil_s1")));
               click(named(s, QStringLiteral("pupil_s1")));
           })
        << false << R"({"groupId":"g1",)" + tail + R"(,"isOlympiad":false})"
        << "Vazifa berildi ✅";
    // Zero of zero ticked is neither the whole group nor a refusal: an empty id list is posted.
    // Compare "nobody ticked", where three pupils are there and none is chosen.
    QTest::newRow("group without pupils")
        << false << Steps([](ArifmetikaAssignScreen *s) { chooseGroup(s, "g3"); }) << false
        << R"({"studentIds":[],)" + tail + R"(,"isOlympiad":false})"
        << "Vazifa berildi ✅";
    // Choosing one of g2's single pupil out of one is the whole group, so "groupId" is sent for an
    // olympiad too.
    QTest::newRow("olympiad for a group, with a date and another output")
        << true << Steps([](ArifmetikaAssignScreen *s) {
               chooseGroup(s, "g2");
               click(named(s, QStringLiteral("output_moving_number")));
           })
        << true
        << QStringLiteral(
               R"({"groupId":"g2","setIds":["set1"],"title":"Bahor","dueAt":"%1","outputType":"moving_number","isOlympiad":true})")
               .arg(tomorrowMidnight())
        << "";
    // Choosing the group ticks everyone, so a single click on the toggle clears all three.
    QTest::newRow("nobody ticked") << false << Steps([](ArifmetikaAssignScreen *s) {
        chooseGroup(s, "g1");
        click(named(s, QStringLiteral("assignToggleAll")));
    }) << false << ""
                                   << "Kamida bitta o'quvchi tanlang";
    // Only homework needs a group; the same empty steps go through for an olympiad in the first
    // row.
    QTest::newRow("homework without a group")
        << false << Steps([](ArifmetikaAssignScreen *) {}) << false << ""
        << "Guruhni tanlang";
}

// The body the backend receives, in its key order; an olympiad then shows its monitor in place of
// the assign screen, homework closes it.
void ArifmetikaAssignTest::assignBody()
{
    QFETCH(bool, olympiad);
    QFETCH(Steps, steps);
    QFETCH(bool, pickDate);
    QFETCH(QString, body);
    QFETCH(QString, snack);
    practice_test::SteppedTime time;
    Harness harness(assignRoutes);
    auto *screen =
        harness.push(new ArifmetikaAssignScreen(QStringLiteral("set1"), QStringLiteral("Bahor"), olympiad));
    QPointer<ArifmetikaAssignScreen> alive(screen);
    QTRY_VERIFY(!screen->isLoadingGroups());
    // The shared tail of the expected bodies relies on this default, since most rows never touch
    // the output type.
    QCOMPARE(screen->outputType(), QStringLiteral("single_number"));
    steps(screen);
    // The picker is confirmed without a day being clicked, so this also checks that it opens on
    // tomorrow. Time is stepped by hand once for its opening and once for its closing.
    if (pickDate) {
        click(named(screen, QStringLiteral("assignDueDate")));
        time.advance(400);
        QTRY_VERIFY(harness.layer());
        click(named(harness.layer(), QStringLiteral("datePickerConfirm")));
        time.advance(400);
        QTRY_VERIFY(screen->dueDate().has_value());
        QCOMPARE(named<QAbstractButton>(screen, QStringLiteral("assignDueDate"))->text(),
                 ArifmetikaAssignScreen::dueText(QDate::currentDate().addDays(1)));
    }
    click(named(screen, QStringLiteral("assignSubmit")));
    // The snack is awaited first, so that the count of zero is taken after the screen has dealt
    // with the click and not before.
    if (body.isEmpty()) {
        QTRY_COMPARE(harness.snack(), snack);
        QCOMPARE(harness.count(QStringLiteral("POST"), kAssignments), 0);
        QCOMPARE(harness.top(), screen);
        return;
    }
    // This wait must pass before the next line dereferences the last request; on a timeout the
    // macro leaves the test.
    QTRY_COMPARE(harness.count(QStringLiteral("POST"), kAssignments), 1);
    QCOMPARE(bodyText(*harness.last(QStringLiteral("POST"), kAssignments)), body);
    if (olympiad) {
        QTRY_VERIFY(qobject_cast<ArifmetikaOlympiadMonitorScreen *>(harness.top()));
        QCOMPARE(static_cast<ArifmetikaOlympiadMonitorScreen *>(harness.top())->assignmentId(),
                 QStringLiteral("a42"));
        // In the assign screen's place: back leads to what was under it.
        QCOMPARE(harness.navigator->depth(), 2);
    } else {
        QTRY_COMPARE(harness.snack(), snack);
        // Only the screen beneath the assign screen is left.
        QTRY_COMPARE(harness.navigator->depth(), 1);
    }
}

// Follows the ticks through choosing, clearing, partial choice and reloading. The toggle clears
// only when everyone is ticked; in any lesser state it ticks all.
void ArifmetikaAssignTest::choosingAGroupTicksItsPupils()
{
    practice_test::SteppedTime time;
    Harness harness(assignRoutes);
    auto *screen =
        harness.push(new ArifmetikaAssignScreen(QStringLiteral("set1"), QStringLiteral("Bahor"), false));
    QTRY_VERIFY(!screen->isLoadingGroups());
    QCOMPARE(screen->groups().size(), 3);
    QCOMPARE(textOf(screen, QStringLiteral("assignSetTitle")), QStringLiteral("Bahor"));
    // The info box belongs to olympiads; the test of the failed lists finds it there.
    QVERIFY(!named(screen, QStringLiteral("assignInfo")));
    chooseGroup(screen, QStringLiteral("g1"));
    QCOMPARE(screen->chosenPupils(), QStringList({"s1", "s2", "s3"}));
    QCOMPARE(textOf(screen, QStringLiteral("assignPupilCount")), QStringLiteral("O'quvchilar (3/3)"));
    // Blank names read as "O'quvchi"; names are trimmed.
    QCOMPARE(named<CheckRow>(screen, QStringLiteral("pupil_s2"))->text(), QStringLiteral("O'quvchi"));
    QCOMPARE(named<CheckRow>(screen, QStringLiteral("pupil_s3"))->text(), QStringLiteral("Malika"));
    auto *all = named<QAbstractButton>(screen, QStringLiteral("assignToggleAll"));
    QCOMPARE(all->text(), QStringLiteral("Hammasini bekor qilish"));
    click(all);
    QCOMPARE(screen->chosenPupils(), QStringList());
    QCOMPARE(textOf(screen, QStringLiteral("assignPupilCount")), QStringLiteral("O'quvchilar (0/3)"));
    // Looked up by name again instead of through the earlier pointer, so the check doesn't depend
    // on that button outliving the click.
    QCOMPARE(named<QAbstractButton>(screen, QStringLiteral("assignToggleAll"))->text(),
             QStringLiteral("Hammasini tanlash"));
    click(named(screen, QStringLiteral("pupil_s3")));
    QCOMPARE(named<CheckRow>(screen, QStringLiteral("pupil_s3"))->isChecked(), true);
    // From 1 of 3 the toggle fills up the rest. The ids come back in list order, although s3 was
    // ticked first.
    click(named(screen, QStringLiteral("assignToggleAll")));
    QCOMPARE(screen->chosenPupils(), QStringList({"s1", "s2", "s3"}));
    // Tapping the chosen group again loads it again, all ticked.
    click(named(screen, QStringLiteral("pupil_s1")));
    chooseGroup(screen, QStringLiteral("g1"));
    // One request for the first choice and one for the second tap: the pupils aren't served from
    // what was loaded before.
    QCOMPARE(harness.count(QStringLiteral("GET"), QStringLiteral("/teacher/groups/g1/statistics")), 2);
    QCOMPARE(screen->chosenPupils(), QStringList({"s1", "s2", "s3"}));

    // Never pushed on a navigator: the title must be in place as soon as the screen is
    // constructed.
    ArifmetikaAssignScreen olympiad(QStringLiteral("set1"), QStringLiteral("Bahor"), true);
    QCOMPARE(olympiad.appBar()->title()->text(), QStringLiteral("Olimpiada o'tkazish"));
    QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Vazifa berish"));
}

// The pupils of a group chosen earlier come back after those of the group chosen last: they are
// dropped, so the homework goes to the group on the screen.
void ArifmetikaAssignTest::lateGroupReplyIsIgnored()
{
    practice_test::SteppedTime time;
    Harness harness([](FakeBackend &backend) {
        assignRoutes(backend);
        // Registered after the common routes, so the delayed reply takes the place of g1's usual
        // one.
        backend.on(
            QStringLiteral("GET"), QStringLiteral("/teacher/groups/g1/statistics"),
            [](const FakeBackend::Request &) {
                FakeBackend::Response slow = FakeBackend::json(200, pupils({{"s1", "Ali"}, {"s2", "Vali"}}));
                // Long enough for g2's undelayed reply to arrive first, which makes g1's the late
                // one.
                slow.delayMs = 800;
                return slow;
            });
    });
    auto *screen =
        harness.push(new ArifmetikaAssignScreen(QStringLiteral("set1"), QStringLiteral("Bahor"), false));
    QTRY_VERIFY(!screen->isLoadingGroups());
    // Clicked directly, since the helper would wait for g1's pupils and the two requests would
    // never overlap.
    click(named(screen, QStringLiteral("group_g1")));
    click(named(screen, QStringLiteral("group_g2")));
    // Waits until no pupil request is running, so the late g1 reply has arrived before the checks.
    // Looking earlier would prove nothing about its being dropped.
    QTRY_COMPARE(screen->pupilRequestsRunning(), 0);
    QCOMPARE(*screen->chosenGroup(), QStringLiteral("g2"));
    QCOMPARE(screen->pupils().size(), 1);
    QCOMPARE(screen->chosenPupils(), QStringList({"s7"}));
    QVERIFY(!screen->isLoadingPupils());
    click(named(screen, QStringLiteral("assignSubmit")));
    QTRY_COMPARE(harness.count(QStringLiteral("POST"), kAssignments), 1);
    QVERIFY(bodyText(*harness.last(QStringLiteral("POST"), kAssignments)).startsWith(R"({"groupId":"g2",)"));
}

// A failed load looks like an empty list: the groups and then the pupils each show their "nothing
// here" text.
void ArifmetikaAssignTest::failedListsShowTheirTexts()
{
    practice_test::SteppedTime time;
    // The refusal waits until the test has seen the list loading.
    auto gate = std::make_shared<ReplyGate>();
    Harness harness([gate](FakeBackend &backend) {
        backend.on(QStringLiteral("GET"), QStringLiteral("/contents/my/journal"),
                   heldReply(gate, 500, Json{{"message", "x"}}));
    });
    auto *screen =
        harness.push(new ArifmetikaAssignScreen(QStringLiteral("set1"), QStringLiteral("Bahor"), true));
    QVERIFY(named(screen, QStringLiteral("assignLoading")));
    gate->open();
    QTRY_VERIFY(!screen->isLoadingGroups());
    QCOMPARE(textOf(screen, QStringLiteral("assignNoGroups")),
             QStringLiteral("Sizda hali guruh yo'q — avval Jurnal bo'limidan guruh yarating."));
    QVERIFY(named(screen, QStringLiteral("assignInfo")));
    // The failed group list raises no snack; the text in its place is all the teacher sees.
    QVERIFY(harness.snack().isEmpty());

    // Registering the path again replaces the held refusal, so the same screen can load its groups
    // on a second call.
    harness.backend().onJson(QStringLiteral("GET"), QStringLiteral("/contents/my/journal"), 200, groups());
    harness.backend().onJson(QStringLiteral("GET"), QStringLiteral("/teacher/groups/g2/statistics"), 404,
                             Json{{"message", "yo'q"}});
    (void)screen->loadGroups();
    QTRY_COMPARE(screen->groups().size(), 3);
    chooseGroup(screen, QStringLiteral("g2"));
    // The group stays chosen although its pupils failed to load with a 404.
    QCOMPARE(*screen->chosenGroup(), QStringLiteral("g2"));
    QCOMPARE(textOf(screen, QStringLiteral("assignNoPupils")),
             QStringLiteral("Bu guruhda hali o'quvchi yo'q"));
    QVERIFY(!named(screen, QStringLiteral("assignToggleAll")));
}

// A refused post must leave the teacher where they were, with the unticked pupil still unticked
// and the button ready for another go.
void ArifmetikaAssignTest::failedAssignmentKeepsTheChoices()
{
    practice_test::SteppedTime time;
    Harness harness([](FakeBackend &backend) {
        assignRoutes(backend);
        backend.onJson(QStringLiteral("POST"), kAssignments, 400, Json{{"message", "Set topilmadi"}});
    });
    auto *screen =
        harness.push(new ArifmetikaAssignScreen(QStringLiteral("set1"), QStringLiteral("Bahor"), false));
    QTRY_VERIFY(!screen->isLoadingGroups());
    chooseGroup(screen, QStringLiteral("g1"));
    click(named(screen, QStringLiteral("pupil_s1")));
    click(named(screen, QStringLiteral("assignSubmit")));
    // The snack is built from the status code and the reply's "message" field.
    QTRY_COMPARE(harness.snack(), QStringLiteral("Xatolik: ApiException(400): Set topilmadi"));
    // The button has to be enabled again before the second click below, because a disabled button
    // ignores clicks.
    QTRY_VERIFY(named(screen, QStringLiteral("assignSubmit"))->isEnabled());
    QCOMPARE(harness.top(), screen);
    QCOMPARE(screen->chosenPupils(), QStringList({"s2", "s3"}));
    // The teacher may try again.
    click(named(screen, QStringLiteral("assignSubmit")));
    QTRY_COMPARE(harness.count(QStringLiteral("POST"), kAssignments), 2);
}

// Rows 3 to 20 and speed 0.1 to 2.0 in exact tenths; the rows stepper hides for × and ÷.
void ArifmetikaAssignTest::formLimits()
{
    Form form(true);
    QCOMPARE(form.stepper(QStringLiteral("tezlikStepper"))->label()->text(), QStringLiteral("1.0 soniya"));
    // Ten steps of a tenth from 1.0 reach the upper limit of 2.0, where the plus button switches
    // off.
    for (int i = 0; i < 10; ++i)
        form.press(QStringLiteral("tezlikStepper"), true);
    QCOMPARE(olimpiadaSettings().tezlik, 2.0);
    QCOMPARE(form.stepper(QStringLiteral("tezlikStepper"))->label()->text(), QStringLiteral("2.0 soniya"));
    QVERIFY(!form.stepper(QStringLiteral("tezlikStepper"))->plusButton()->isEnabled());
    QVERIFY(form.stepper(QStringLiteral("tezlikStepper"))->minusButton()->isEnabled());
    // Nineteen steps down: 2.0 - 1.9 = 0.1, the lower limit.
    for (int i = 0; i < 19; ++i)
        form.press(QStringLiteral("tezlikStepper"), false);
    QCOMPARE(olimpiadaSettings().tezlik, 0.1);
    QCOMPARE(form.stepper(QStringLiteral("tezlikStepper"))->label()->text(), QStringLiteral("0.1 soniya"));
    QVERIFY(!form.stepper(QStringLiteral("tezlikStepper"))->minusButton()->isEnabled());

    // The rows start at 5, so two presses reach 3, and the seventeen presses further down go from
    // 3 to 20.
    for (int i = 0; i < 2; ++i)
        form.press(QStringLiteral("qatorStepper"), false);
    QCOMPARE(olimpiadaSettings().formula.qator, 3);
    QCOMPARE(form.stepper(QStringLiteral("qatorStepper"))->label()->text(), QStringLiteral("3 qatorli"));
    QVERIFY(!form.stepper(QStringLiteral("qatorStepper"))->minusButton()->isEnabled());
    for (int i = 0; i < 17; ++i)
        form.press(QStringLiteral("qatorStepper"), true);
    QCOMPARE(olimpiadaSettings().formula.qator, 20);
    QVERIFY(!form.stepper(QStringLiteral("qatorStepper"))->plusButton()->isEnabled());

    // The count is corrected rather than refused: 0 becomes 1 and 500 becomes 200. Selecting
    // everything first makes the typed digits replace the old number, and the setting follows the
    // typing without Enter.
    auto *count = qobject_cast<CountInputRow *>(form.screen->part(QStringLiteral("chainCountRow")));
    count->field()->selectAll();
    QTest::keyClicks(count->field(), QStringLiteral("0"));
    QCOMPARE(olimpiadaSettings().chainCount, 1);
    count->field()->selectAll();
    QTest::keyClicks(count->field(), QStringLiteral("500"));
    QCOMPARE(olimpiadaSettings().chainCount, 200);

    // The answers switch and its two texts.
    QCOMPARE(textOf(form.screen, QStringLiteral("answersTitle")), QStringLiteral("Oxirida ko'rsatish"));
    click(form.screen->part(QStringLiteral("answersToggle")));
    practice_test::settle();
    QCOMPARE(olimpiadaSettings().showAnswerAtEnd, false);
    QCOMPARE(textOf(form.screen, QStringLiteral("answersTitle")),
             QStringLiteral("Har bir misoldan keyin ko'rsatish"));
    QCOMPARE(textOf(form.screen, QStringLiteral("answersText")),
             QStringLiteral("Har bir misoldan so'ng darhol \"To'g'ri\"/\"Noto'g'ri\" ko'rsatiladi va "
                            "keyingisiga o'tiladi"));

    // Set before the form is built, as the form takes its first state from the settings.
    olimpiadaSettings().formula.operationType = QStringLiteral("division");
    Form divide(true);
    QVERIFY(!divide.stepper(QStringLiteral("qatorStepper")));
    QVERIFY(divide.stepper(QStringLiteral("tezlikStepper")));
    // Homework has no answers switch.
    Form homework(false);
    QVERIFY(!homework.screen->part(QStringLiteral("answersToggle")));
    // The division chosen above belongs to the olympiad settings alone; homework has its own,
    // still on mixed steps, so its rows stepper shows.
    QVERIFY(homework.stepper(QStringLiteral("qatorStepper")));
}

// Settings changes are kept as functions because the reset before each row would wipe out anything
// set here while the table is being filled.
void ArifmetikaAssignTest::setBody_data()
{
    QTest::addColumn<bool>("olympiad");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("body");
    // The closing part of each body: %1 is the answers flag and %2 the number pattern. The pattern
    // goes in as raw JSON, so a real one brings its own quotes and an absent one is a bare null.
    const QString common = QStringLiteral(
        R"("chainCount":10,"tezlik":1.0,"timeLimitSeconds":0,"numberFontSize":72,"showAnswerAtEnd":%1,)"
        R"("pdfColumns":10,"pdfFontSize":12,"numberPattern":%2,"difficulty":"medium"})");
    // Shows the defaults the other rows build on: one formula family with units 1 to 4, place 1
    // and five rows. The spaces around the name are gone in the posted title.
    QTest::newRow("olympiad, mixed steps, trimmed name")
        << true << Setup([] {}) << "  Bahor olimpiadasi "
        << R"({"title":"Bahor olimpiadasi","formulaUnits":{"kichik_plus":[1,2,3,4]},"operationType":"mixed","xona":[1],"qator":5,)" +
               common.arg("true", "null");
    QTest::newRow("olympiad, answers after each example")
        << true << Setup([] { olimpiadaSettings().showAnswerAtEnd = false; }) << "A"
        << R"({"title":"A","formulaUnits":{"kichik_plus":[1,2,3,4]},"operationType":"mixed","xona":[1],"qator":5,)" +
               common.arg("false", "null");
    QTest::newRow("homework, additions only, units in their order, places")
        << false << Setup([] {
               // Order matters: choosing additions only fills the families, and the line after it
               // then narrows one of them. Its units go out as 3, 1, unsorted, while the other
               // keeps 1 to 9. Toggling place 2 adds it to the default 1, giving [1,2].
               MisollarFormulaState &f = vazifaSettings().formula;
               f.selectFaqatQoshish();
               f.formulaUnits[QStringLiteral("kichik_plus")] = {3, 1};
               f.toggleXona(2);
               f.qator = 7;
           })
        << "Uy"
        << R"({"title":"Uy","formulaUnits":{"kichik_plus":[3,1],"katta_plus":[1,2,3,4,5,6,7,8,9]},"operationType":"addition","xona":[1,2],"qator":7,)" +
               common.arg("true", "null");
    // Having no formulas at all isn't refused: the set is posted with an empty object.
    QTest::newRow("homework, every family empty")
        << false << Setup([] { vazifaSettings().formula.clearFormulas(); }) << "Uy"
        << R"({"title":"Uy","formulaUnits":{},"operationType":"mixed","xona":[1],"qator":5,)" +
               common.arg("true", "null");
    // Multiplication ignores what was set for the steps: 9 rows go out as 2, the added place 3 is
    // left out, the formula families are empty, and the pattern is the default "1x2".
    QTest::newRow("olympiad, multiplication whatever the rows")
        << true << Setup([] {
               olimpiadaSettings().formula.operationType = QStringLiteral("multiplication");
               olimpiadaSettings().formula.qator = 9;
               olimpiadaSettings().formula.toggleXona(3);
           })
        << "Ko'paytirish"
        << R"({"title":"Ko'paytirish","formulaUnits":{},"operationType":"multiplication","xona":[1],"qator":2,)" +
               common.arg("true", "\"1x2\"");
    // The pattern chosen for division is posted under the common key "numberPattern".
    QTest::newRow("homework, division with its pattern")
        << false << Setup([] {
               vazifaSettings().formula.operationType = QStringLiteral("division");
               vazifaSettings().formula.divisionPattern = QStringLiteral("3/1");
           })
        << "Bo'lish"
        << R"({"title":"Bo'lish","formulaUnits":{},"operationType":"division","xona":[1],"qator":2,)" +
               common.arg("true", "\"3/1\"");
}

// The set the backend receives, in the client's key order; the assign screen opens for it.
void ArifmetikaAssignTest::setBody()
{
    QFETCH(bool, olympiad);
    QFETCH(Setup, setup);
    QFETCH(QString, name);
    QFETCH(QString, body);
    // Runs after the reset and before the form is built, so the form opens with the row's
    // settings.
    setup();
    Form form(olympiad);
    form.screen->nameField()->setText(name);
    click(form.screen->part(QStringLiteral("submitButton")));
    QTRY_COMPARE(form.harness->count(QStringLiteral("POST"), kSets), 1);
    QCOMPARE(bodyText(*form.harness->last(QStringLiteral("POST"), kSets)), body);
    QTRY_VERIFY(qobject_cast<ArifmetikaAssignScreen *>(form.harness->top()));
    auto *assign = static_cast<ArifmetikaAssignScreen *>(form.harness->top());
    // The id comes from the backend's reply, not from anything the form held.
    QCOMPARE(assign->setId(), QStringLiteral("set5"));
    QCOMPARE(assign->isOlympiad(), olympiad);
    QTRY_VERIFY(!assign->isLoadingGroups());
    // This title is the reply's as well: the row that types "A" also sees "Bahor" here.
    QCOMPARE(textOf(assign, QStringLiteral("assignSetTitle")), QStringLiteral("Bahor"));
    // The form stays underneath, ready again.
    QCOMPARE(form.harness->navigator->depth(), 3);
    QVERIFY(!form.screen->isBusy());
}

// A missing name is caught before any request, with a text of its own for each kind of form; a
// failed request leaves the form open and usable.
void ArifmetikaAssignTest::setFormRefusesAndFails()
{
    Form olympiad(true, [](FakeBackend &backend) {
        backend.onJson(QStringLiteral("POST"), kSets, 500, Json{{"message", "Server xatosi"}});
    });
    // Spaces alone count as no name.
    olympiad.screen->nameField()->setText(QStringLiteral("   "));
    click(olympiad.screen->part(QStringLiteral("submitButton")));
    // Compared without waiting, as the refusal must come within the click itself.
    QCOMPARE(olympiad.harness->snack(), QStringLiteral("Olimpiada nomini kiriting"));
    QCOMPARE(olympiad.harness->count(QStringLiteral("POST"), kSets), 0);
    // Clears the first refusal, so the next wait can only be met by the server's failure.
    olympiad.harness->dropSnacks();
    olympiad.screen->nameField()->setText(QStringLiteral("Bahor"));
    click(olympiad.screen->part(QStringLiteral("submitButton")));
    QTRY_COMPARE(olympiad.harness->snack(), QStringLiteral("Xatolik: ApiException(500): Server xatosi"));
    QCOMPARE(olympiad.harness->top(), olympiad.screen);
    QTRY_VERIFY(!olympiad.screen->isBusy());

    Form homework(false);
    click(homework.screen->part(QStringLiteral("submitButton")));
    QCOMPARE(homework.harness->snack(), QStringLiteral("Vazifa nomini kiriting"));
    QCOMPARE(homework.harness->count(QStringLiteral("POST"), kSets), 0);
}

// Rules, speed and count are the run's; the name starts empty at every opening.
void ArifmetikaAssignTest::settingsOutliveTheScreen()
{
    {
        // The inner block destroys this form and its harness before the next one opens, so what
        // the second form shows can only come from the settings.
        Form form(false);
        form.screen->nameField()->setText(QStringLiteral("Birinchi"));
        form.press(QStringLiteral("tezlikStepper"), true);
        form.press(QStringLiteral("qatorStepper"), true);
    }
    Form again(false);
    QCOMPARE(again.screen->nameField()->text(), QString());
    // One press each from the defaults: 1.0 + 0.1 = 1.1 and 5 + 1 = 6.
    QCOMPARE(again.stepper(QStringLiteral("tezlikStepper"))->label()->text(), QStringLiteral("1.1 soniya"));
    QCOMPARE(again.stepper(QStringLiteral("qatorStepper"))->label()->text(), QStringLiteral("6 qatorli"));
    QCOMPARE(vazifaSettings().tezlik, 1.1);
}

// The moc include comes last because the Q_OBJECT class is defined in this source file: the
// generated code needs the full class above it.
TOVREL_REGISTER_TEST(ArifmetikaAssignTest);
#include "olympiad_assign_test.moc"
