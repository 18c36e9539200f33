/*
 * Drives the practice screen, the setup screen that starts it, and the session report by clicks,
 * key presses and stepped time, then compares what they show and record. The helpers look widgets
 * up by pane index or part name, so a test speaks of panes and parts instead of the widget tree.
 * The practice tests feed fixed numbers through a source function, answer pane by pane and move
 * the time on to see when the exercise counter changes. The setup tests work against the settings
 * object behind ishlashSettings(), which outlives each screen and is therefore reset before each
 * test. Popped screens may be deleted a little later, so tests that expect this hold them in a
 * QPointer and wait for it to turn null.
 */
#include "support/test_main.h"

#include "practice_support.h"

#include "models/misollar_generator.h"
#include "screens/courses/misollar_ishlash_screen.h"
#include "screens/courses/misollar_practice_screen.h"
#include "screens/courses/misollar_shared.h"
#include "state/misollar_settings.h"
#include "widgets/arith_controls.h"
#include "widgets/form_controls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

using namespace practice_test;

namespace {

// Multiplications answer at once, so a test drives the panes without waiting for numbers.
PracticeSettings timesSettings(int panes, int chainCount, bool atEnd = true)
{
    PracticeSettings settings;
    settings.operationType = QStringLiteral("multiplication");
    settings.numberPattern = QStringLiteral("1x1");
    settings.qator = 2;
    settings.windowCount = panes;
    settings.chainCount = chainCount;
    settings.showAnswerAtEnd = atEnd;
    settings.numberFontSize = 40;
    // The numbers depend on both pane and exercise, so a test can tell which exercise a pane
    // holds: pane 0 at exercise 1 gets {2, 4}, pane 1 gets {3, 4}. The list has two entries, in
    // line with qator = 2 above.
    settings.source = [](int pane, int exercise) { return QList<int>{pane + 2, exercise + 3}; };
    return settings;
}

TypedAnswerPlayer *playerOf(MisollarPracticeScreen *screen, int pane)
{
    // The cast gives null when the pane holds something other than a typed-answer player, for
    // example the report after the last exercise.
    return qobject_cast<TypedAnswerPlayer *>(screen->paneContent(pane));
}

// Answers pane `pane` rightly, or wrongly with a text that is no number.
void answer(MisollarPracticeScreen *screen, int pane, bool right = true)
{
    TypedAnswerPlayer *player = playerOf(screen, pane);
    // QVERIFY normally returns only from this helper, not from the calling test. The failure is
    // still recorded, but the test goes on with its next line.
    QVERIFY(player);
    // The expected result is read from the player itself, so the helper works for whatever numbers
    // the source gave.
    typeAnswer(player, right ? QString::number(player->sum()) : QStringLiteral("x"));
}

// Builds `total` records of which the first `right` are correct. records(2, 3) gives {0, true, 1},
// {1, true, 2} and {2, false, 3}.
QList<MisollarSessionReport::Record> records(int right, int total)
{
    QList<MisollarSessionReport::Record> list;
    for (int i = 0; i < total; ++i)
        list.append({i, i < right, i + 1});
    return list;
}

// Settles first and looks the row up anew on each call, because a press rebuilds the page and a
// row kept from before may no longer be the one shown. Null if there is no such stepper.
StepperRow *stepper(MisollarIshlashScreen *screen, const char *name)
{
    settle();
    return qobject_cast<StepperRow *>(screen->part(QLatin1String(name)));
}

void press(MisollarIshlashScreen *screen, const char *name, bool plus, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        // Fetched inside the loop, since the previous click may have replaced the row.
        StepperRow *row = stepper(screen, name);
        QVERIFY(row);
        QAbstractButton *button =
            plus ? static_cast<QAbstractButton *>(row->plusButton()) : row->minusButton();
        // A disabled button would swallow the click, so a test that presses past a limit fails
        // here, with the stepper's name, and not later on a puzzling value.
        QVERIFY2(button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    settle();
}

// Settles before the lookup so that the current page is searched, and after the click so that the
// caller sees its effect. Works only for parts that are buttons themselves; steppers go through
// press().
void tapPart(MisollarIshlashScreen *screen, const QString &name)
{
    settle();
    auto *part = qobject_cast<QAbstractButton *>(screen->part(name));
    QVERIFY2(part, qPrintable(name));
    QTest::mouseClick(part, Qt::LeftButton);
    settle();
}

bool chipSelected(MisollarIshlashScreen *screen, const QString &name)
{
    settle();
    auto *chip = qobject_cast<HoverScale *>(screen->part(name));
    // The selected state sits on the face inside the HoverScale, not on the wrapper that carries
    // the part name. The static_cast relies on the named part being a choice chip. An absent chip
    // counts as not selected.
    return chip && static_cast<ChoiceChipFace *>(chip->child())->isSelected();
}

// Counts only visible layers below the window, so a replaced preview that is hidden but not yet
// deleted is not counted.
int shownPreviews(QWidget *window)
{
    int shown = 0;
    for (QWidget *layer : window->findChildren<QWidget *>(QStringLiteral("sizePreview")))
        shown += layer->isVisible() ? 1 : 0;
    return shown;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row and reads its values with QFETCH.
class PracticeScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The setup tests write into these settings, so
    // without the reset the values left by one test would become the starting values of the next.
    void init() { ishlashSettings() = MisollarIshlashSettings(); }

    // The pane that answers first keeps its last state until the other answers; 500 ms after the
    // last answer both start the next exercise together.
    void panesMoveOnInLockStep_data()
    {
        QTest::addColumn<int>("first");
        QTest::newRow("left pane first") << 0;
        QTest::newRow("right pane first") << 1;
    }
    void panesMoveOnInLockStep()
    {
        QFETCH(int, first);
        // Turns 0 into 1 and 1 into 0, so both rows of the table run the same steps with the panes
        // swapped.
        const int second = 1 - first;
        // Locals are destroyed in reverse order, so declaring the time before the stack keeps it
        // in place until the stack is gone. The other tests keep this order too.
        SteppedTime time;
        Stack stack;
        auto *screen = stack.push(new MisollarPracticeScreen(timesSettings(2, 3)));
        QWidget *firstPlayer = screen->paneContent(first);
        QWidget *secondPlayer = screen->paneContent(second);
        // A player's object name is pane, dash, exercise index: "0-0" for the left pane at the
        // start, "0-1" after one step.
        QCOMPARE(firstPlayer->objectName(), QString::number(first) + QStringLiteral("-0"));
        answer(screen, first);
        QCOMPARE(screen->answeredPanes(), QSet<int>{first});
        // Six times the 500 ms pause, which shows that one answer alone does not start the
        // countdown.
        time.advance(3000);
        QCOMPARE(screen->exerciseCounter(), 0);
        // Compares pointers: the answered pane must still hold the very same widget, not a rebuilt
        // one with equal content.
        QCOMPARE(screen->paneContent(first), firstPlayer);
        answer(screen, second);
        // Stops 50 ms short of the pause, so a step that comes too early is caught. The next call
        // allows 200 ms more, enough to pass the 500 ms mark.
        time.advance(450);
        QCOMPARE(screen->exerciseCounter(), 0);
        QCOMPARE(screen->paneContent(second), secondPlayer);
        time.advanceUntil([screen] { return screen->exerciseCounter() == 1; }, 200);
        QCOMPARE(screen->exerciseCounter(), 1);
        // The set has to be emptied with the step; otherwise the answers of exercise 0 would count
        // for exercise 1 as well.
        QVERIFY(screen->answeredPanes().isEmpty());
        QCOMPARE(screen->paneContent(0)->objectName(), QStringLiteral("0-1"));
        QCOMPARE(screen->paneContent(1)->objectName(), QStringLiteral("1-1"));
        // From the source in timesSettings(): pane 0, exercise 1 gives 0 + 2 and 1 + 3.
        QCOMPARE(playerOf(screen, 0)->numbers(), (QList<int>{2, 4}));
        QCOMPARE(screen->results(first).size(), 1);
        QCOMPARE(screen->results(second).size(), 1);
    }

    // One pane: after its only answer and the pause it shows its report with "Tamom", which
    // closes the screen; several panes end on reports without it.
    void reportEndsThePractice_data()
    {
        QTest::addColumn<int>("panes");
        QTest::newRow("one pane") << 1;
        QTest::newRow("two panes") << 2;
    }
    void reportEndsThePractice()
    {
        QFETCH(int, panes);
        SteppedTime time;
        Stack stack;
        // The screen is deleted during the one-pane case, and a plain pointer could not show that.
        QPointer<MisollarPracticeScreen> screen =
            stack.push(new MisollarPracticeScreen(timesSettings(panes, 1)));
        // Pane 0 answers rightly and a second pane wrongly, so reports are made from both kinds of
        // result.
        for (int pane = 0; pane < panes; ++pane)
            answer(screen, pane, pane == 0);
        // With a chain of one exercise, counter value 1 is already past the last index, and that
        // is when the panes change to their reports.
        time.advanceUntil([&] { return screen->exerciseCounter() == 1; }, 1000);
        for (int pane = 0; pane < panes; ++pane) {
            auto *report = qobject_cast<MisollarSessionReport *>(screen->paneContent(pane));
            QVERIFY(report);
            // Counts the labels with the exact row title, so a missing row and a doubled row both
            // fail.
            int rows = 0;
            for (QLabel *label : report->findChildren<QLabel *>())
                rows += label->text() == QStringLiteral("1-misol") ? 1 : 0;
            QCOMPARE(rows, 1);
            QCOMPARE(bool(report->doneButton()), panes == 1);
        }
        if (panes == 1) {
            auto *report = qobject_cast<MisollarSessionReport *>(screen->paneContent(0));
            QCOMPARE(report->headline(), QStringLiteral("1 / 1 to'g'ri"));
            // The depth falls by one as soon as the button is clicked, while the deletion may need
            // further event processing. Hence a plain comparison for the first and QTRY_VERIFY for
            // the second.
            const int depth = stack.navigator->depth();
            QTest::mouseClick(report->doneButton(), Qt::LeftButton);
            QCOMPARE(stack.navigator->depth(), depth - 1);
            QTRY_VERIFY(!screen);
        }
    }

    void reportFigures_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("figures");
        QTest::newRow("8 of 10") << 8 << 10 << "🎉"
                                 << "8 / 10 to'g'ri"
                                 << "80% · 2 ta xato";
        // This row and the next lie close on either side of the change of emoji: 70% still gets
        // the first one, 2 of 3, shown as 67%, gets the second. The count of mistakes is total
        // minus right, here 10 - 7 = 3.
        QTest::newRow("7 of 10") << 7 << 10 << "🎉"
                                 << "7 / 10 to'g'ri"
                                 << "70% · 3 ta xato";
        QTest::newRow("2 of 3") << 2 << 3 << "💪"
                                << "2 / 3 to'g'ri"
                                << "67% · 1 ta xato";
        QTest::newRow("1 of 8, 12.5 rounds up") << 1 << 8 << "💪"
                                                << "1 / 8 to'g'ri"
                                                << "13% · 7 ta xato";
    }
    void reportFigures()
    {
        QFETCH(int, right);
        QFETCH(int, total);
        QFETCH(QString, emoji);
        QFETCH(QString, headline);
        QFETCH(QString, figures);
        Host host(QSize(400, 700));
        auto *report = host.hold(new MisollarSessionReport(records(right, total), false, {}));
        QCOMPARE(report->emoji(), emoji);
        QCOMPARE(report->headline(), headline);
        QCOMPARE(report->figures(), figures);
        QStringList rows;
        for (QLabel *label : report->findChildren<QLabel *>()) {
            if (label->text().endsWith(QStringLiteral("-misol")))
                rows << label->text();
        }
        QCOMPARE(rows.size(), total);
        // Each data row has at least three records, so a third title must exist; it also shows
        // that the titles count from 1.
        QVERIFY(rows.contains(QStringLiteral("3-misol")));
    }

    // Panes side by side when the body is at least as wide as high, else stacked; four always
    // 2 × 2; 2-pixel lines between.
    void panesFollowTheBodysShape_data()
    {
        QTest::addColumn<int>("panes");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("shape");
        QTest::newRow("two, wide") << 2 << QSize(1000, 600) << "row";
        QTest::newRow("two, tall") << 2 << QSize(500, 900) << "column";
        QTest::newRow("three, wide") << 3 << QSize(1000, 600) << "row";
        QTest::newRow("three, tall") << 3 << QSize(500, 900) << "column";
        QTest::newRow("four, wide") << 4 << QSize(1000, 600) << "grid";
        QTest::newRow("four, tall") << 4 << QSize(500, 900) << "grid";
        QTest::newRow("one") << 1 << QSize(500, 900) << "whole";
    }
    void panesFollowTheBodysShape()
    {
        QFETCH(int, panes);
        QFETCH(QSize, window);
        QFETCH(QString, shape);
        SteppedTime time;
        Stack stack(window);
        auto *screen = stack.push(new MisollarPracticeScreen(timesSettings(panes, 1)));
        // rect() starts at 0, 0 and a pane's geometry is relative to its parent, so the
        // comparisons below hold only while the panes lie directly in the split widget.
        const QRect body = screen->split()->rect();
        QList<QRect> cells;
        for (int i = 0; i < panes; ++i)
            cells << screen->split()->panes()[i]->geometry();
        const int line = practice::kSplitLine;
        if (shape == QLatin1String("whole")) {
            QCOMPARE(cells[0], body);
        } else if (shape == QLatin1String("row")) {
            for (int i = 0; i < panes; ++i) {
                QCOMPARE(cells[i].top(), 0);
                QCOMPARE(cells[i].height(), body.height());
                // QRect::right() is left + width - 1, hence the extra 1. A pane 499 wide at left 0
                // has right() 498; after a line of 2 pixels the next one starts at 501. The same
                // goes for bottom() in the other shapes.
                if (i > 0)
                    QCOMPARE(cells[i].left(), cells[i - 1].right() + 1 + line);
            }
            // Together with the gap checks this shows that the panes and lines fill the whole
            // width, with no pixels left over at the edge by the division.
            QCOMPARE(cells.last().right(), body.right());
        } else if (shape == QLatin1String("column")) {
            for (int i = 0; i < panes; ++i) {
                QCOMPARE(cells[i].left(), 0);
                QCOMPARE(cells[i].width(), body.width());
                if (i > 0)
                    QCOMPARE(cells[i].top(), cells[i - 1].bottom() + 1 + line);
            }
            QCOMPARE(cells.last().bottom(), body.bottom());
        } else {
            // The grid is filled row by row: panes 0 and 1 on top, 2 and 3 below.
            QCOMPARE(cells[0].top(), cells[1].top());
            QCOMPARE(cells[2].top(), cells[3].top());
            QCOMPARE(cells[0].left(), cells[2].left());
            QCOMPARE(cells[1].left(), cells[0].right() + 1 + line);
            QCOMPARE(cells[2].top(), cells[0].bottom() + 1 + line);
        }
        // Each player fills its own cell only.
        for (int i = 0; i < panes; ++i)
            QCOMPARE(screen->paneContent(i)->size(), cells[i].size());
    }

    void movingPanesAreTinted_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("panes");
        QTest::addColumn<QStringList>("tints");
        QTest::newRow("four moving") << "moving_number" << 4
                                     << QStringList{"#f0f0f0", "#e3f5e6", "#fde3ee", "#fff6d9"};
        QTest::newRow("two moving") << "moving_number" << 2 << QStringList{"#f0f0f0", "#e3f5e6"};
        // An empty string stands for no tint. A single moving pane has none, and neither do
        // several panes with another output type.
        QTest::newRow("one moving") << "moving_number" << 1 << QStringList{""};
        QTest::newRow("two flash") << "single_number" << 2 << QStringList{"", ""};
        QTest::newRow("two worksheets") << "single_example" << 2 << QStringList{"", ""};
    }
    void movingPanesAreTinted()
    {
        QFETCH(QString, output);
        QFETCH(int, panes);
        QFETCH(QStringList, tints);
        SteppedTime time;
        Stack stack;
        PracticeSettings settings = timesSettings(panes, 1);
        settings.outputType = output;
        // Replaces the multiplication set by timesSettings(), which the setup screen hands over
        // only with the flash player, as startHandsOverMultiplyAndDivide checks.
        settings.operationType = QStringLiteral("addition");
        auto *screen = stack.push(new MisollarPracticeScreen(settings));
        QStringList seen;
        for (int i = 0; i < panes; ++i) {
            const QColor tint = screen->paneTint(i);
            // An invalid QColor still gives "#000000" as its name, so validity has to be asked
            // first or an untinted pane would read as black.
            seen << (tint.isValid() ? tint.name() : QString());
        }
        QCOMPARE(seen, tints);
        // The class name is compared as text because it must match exactly; qobject_cast would
        // also accept a subclass.
        const char *player = output == QLatin1String("moving_number")    ? "MisollarMovingPlayerScreen"
                             : output == QLatin1String("single_example") ? "MisollarWorksheetPlayerScreen"
                                                                         : "MisollarPlayerScreen";
        QCOMPARE(screen->paneContent(0)->metaObject()->className(), player);
    }

    // Closing the screen while an overlay shows or during the pause changes nothing more.
    void closingStopsEverything_data()
    {
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("during the overlay") << false;
        QTest::newRow("during the pause") << true;
    }
    void closingStopsEverything()
    {
        QFETCH(bool, atEnd);
        SteppedTime time;
        Stack stack;
        // A chain of two leaves a next exercise to move on to, so a step after closing would show
        // in the counter.
        auto *screen = stack.push(new MisollarPracticeScreen(timesSettings(1, 2, atEnd)));
        // Keeps the popped screen from being deleted, so its state can still be read after
        // closing.
        KeepAlive keep;
        screen->installEventFilter(&keep);
        QWidget *player = screen->paneContent(0);
        answer(screen, 0);
        const qsizetype recorded = screen->results(0).size();
        // With answers at the end the result is recorded at once and the pause begins. With
        // immediate feedback nothing is recorded yet while the overlay shows, so the two rows
        // expect 1 and 0.
        QCOMPARE(recorded, atEnd ? 1 : 0);
        time.advance(100);
        stack.navigator->popScreen(screen);
        // Long enough for a timer still running after the pop to fire and change the counter, the
        // results or the pane.
        time.advance(3000);
        QCOMPARE(screen->results(0).size(), recorded);
        QCOMPARE(screen->exerciseCounter(), 0);
        QCOMPARE(screen->paneContent(0), player);
        // The filter held back the deletion, so the test now has to delete the screen itself, and
        // takes the filter off first.
        screen->removeEventFilter(&keep);
        delete screen;
    }

    // A pane that cannot make its exercise shows the message; the others wait and the back arrow
    // leaves.
    void failingPaneHoldsThePractice()
    {
        SteppedTime time;
        Stack stack;
        PracticeSettings settings = timesSettings(2, 3);
        // The return type is written out because a lambda cannot deduce one from the braced list
        // returned below.
        settings.source = [](int pane, int) -> QList<int> {
            if (pane == 1)
                throw ArifStateError(arif::kNoDivision);
            return {2, 3};
        };
        QPointer<MisollarPracticeScreen> screen = stack.push(new MisollarPracticeScreen(settings));
        auto *failing = qobject_cast<PracticePlayer *>(screen->paneContent(1));
        // The exception thrown by the source does not leave the screen's constructor or push; it
        // ends up as the player's message.
        QCOMPARE(failing->errorMessage(), std::optional<QString>(arif::kNoDivision));
        QVERIFY(failing->findChild<FormulaGenerationErrorView *>()->isVisible());
        // Pane 0 is answered, but pane 1 has no exercise to answer, so the condition for the next
        // step is never met.
        answer(screen, 0);
        time.advance(3000);
        QCOMPARE(screen->exerciseCounter(), 0);
        screen->goBack();
        QTRY_VERIFY(!screen);
    }

    // The first opening in a run shows the defaults.
    void setupShowsTheDefaults()
    {
        SteppedTime time;
        Stack stack(QSize(1000, 900));
        auto *screen = stack.push(new MisollarIshlashScreen);
        QCOMPARE(stepper(screen, "tezlikStepper")->label()->text(), QStringLiteral("1.0 soniya"));
        QCOMPARE(stepper(screen, "qatorStepper")->label()->text(), QStringLiteral("5 qatorli"));
        QCOMPARE(stepper(screen, "sizeStepper")->label()->text(), QStringLiteral("72 px"));
        QVERIFY(chipSelected(screen, QStringLiteral("output_single_number")));
        QVERIFY(!chipSelected(screen, QStringLiteral("output_moving_number")));
        QVERIFY(chipSelected(screen, QStringLiteral("windows_1")));
        auto *count = qobject_cast<CountInputRow *>(screen->part(QStringLiteral("chainCountRow")));
        QCOMPARE(count->field()->text(), QStringLiteral("1"));
        QVERIFY(qobject_cast<SwipeToggle *>(screen->part(QStringLiteral("answersToggle")))->value());
        QCOMPARE(qobject_cast<QLabel *>(screen->part(QStringLiteral("answersTitle")))->text(),
                 QStringLiteral("Oxirida ko'rsatish"));
    }

    void setupSpeedStaysOnTenths()
    {
        SteppedTime time;
        Stack stack(QSize(1000, 900));
        auto *screen = stack.push(new MisollarIshlashScreen);
        // Nine steps of 0.1 lead from 1.0 to the lower bound 0.1, 34 steps up reach the upper
        // bound 3.5, and 25 down return to 1.0.
        press(screen, "tezlikStepper", false, 9);
        QCOMPARE(ishlashSettings().tezlik, 0.1);
        QCOMPARE(stepper(screen, "tezlikStepper")->label()->text(), QStringLiteral("0.1 soniya"));
        // QCOMPARE tolerates tiny differences between doubles. The button state adds a stricter
        // check: a sum that drifted to just above the bound could leave the button enabled.
        QVERIFY(!stepper(screen, "tezlikStepper")->minusButton()->isEnabled());
        press(screen, "tezlikStepper", true, 34);
        QCOMPARE(ishlashSettings().tezlik, 3.5);
        QCOMPARE(stepper(screen, "tezlikStepper")->label()->text(), QStringLiteral("3.5 soniya"));
        QVERIFY(!stepper(screen, "tezlikStepper")->plusButton()->isEnabled());
        press(screen, "tezlikStepper", false, 25);
        QCOMPARE(stepper(screen, "tezlikStepper")->label()->text(), QStringLiteral("1.0 soniya"));
    }

    // Space on a focused stepper button presses it again after the page was rebuilt.
    void keyboardFocusSurvivesTheRebuild()
    {
        SteppedTime time;
        Stack stack(QSize(1000, 900));
        auto *screen = stack.push(new MisollarIshlashScreen);
        // QApplication::focusWidget() reports a widget only in the active window, so without this
        // the loop would find none.
        stack.window->activateWindow();
        stepper(screen, "tezlikStepper")->plusButton()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 3; ++i) {
            // Asked anew in each round, because the rebuild replaces the button; the key must
            // reach whichever widget has the focus now. Three presses lead from 1.0 to 1.3.
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, Qt::Key_Space);
            settle();
        }
        QCOMPARE(stepper(screen, "tezlikStepper")->label()->text(), QStringLiteral("1.3 soniya"));
        QCOMPARE(QApplication::focusWidget(), stepper(screen, "tezlikStepper")->plusButton());
    }

    void setupSizeIsClampedToItsRange()
    {
        SteppedTime time;
        Stack stack(QSize(1000, 900));
        auto *screen = stack.push(new MisollarIshlashScreen);
        press(screen, "sizeStepper", false);
        QCOMPARE(stepper(screen, "sizeStepper")->label()->text(), QStringLiteral("42 px"));
        // The step is 30: 72 goes to 42, and the next step would give 12, which is raised to the
        // minimum of 30.
        press(screen, "sizeStepper", false);
        QCOMPARE(ishlashSettings().numberFontSize, 30.0);
        QVERIFY(!stepper(screen, "sizeStepper")->minusButton()->isEnabled());
        // Changed behind the screen's back. The next press gives 102, so the screen counts from
        // the stored setting and not from the text on its label.
        ishlashSettings().numberFontSize = 72;
        press(screen, "sizeStepper", true);
        QCOMPARE(stepper(screen, "sizeStepper")->label()->text(), QStringLiteral("102 px"));
        // 102 + 26 × 30 = 882. One more step would give 912 and is cut to the maximum of 900.
        press(screen, "sizeStepper", true, 26);
        QCOMPARE(stepper(screen, "sizeStepper")->label()->text(), QStringLiteral("882 px"));
        press(screen, "sizeStepper", true);
        QCOMPARE(ishlashSettings().numberFontSize, 900.0);
        QVERIFY(!stepper(screen, "sizeStepper")->plusButton()->isEnabled());
    }

    // Presses within 1.4 s keep one preview, rebuilt each time; it goes 1.4 s after the last.
    void sizePreviewIsReplacedAndExpires()
    {
        SteppedTime time;
        Stack stack(QSize(1000, 900));
        ishlashSettings().windowCount = 3;
        auto *screen = stack.push(new MisollarIshlashScreen);
        press(screen, "sizeStepper", true);
        QPointer<QWidget> first = screen->preview();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->geometry(), stack.window->rect());
        // One sample pane for each window chosen, three here.
        QCOMPARE(first->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^previewPane_"))).size(),
                 3);
        // The preview covers the whole window, so it has to let the mouse through or the stepper
        // beneath could not be clicked again.
        QVERIFY(first->testAttribute(Qt::WA_TransparentForMouseEvents));
        time.advance(1000);
        press(screen, "sizeStepper", true);
        QPointer<QWidget> second = screen->preview();
        QVERIFY(second && second != first);
        settle();
        QCOMPARE(shownPreviews(stack.window.get()), 1);
        // Now 2000 ms after the first press and 1000 after the second. The first preview's time
        // would have run out at 1400, so a countdown not restarted by the second press would have
        // removed the new layer.
        time.advance(1000);
        QCOMPARE(screen->preview(), second.data());
        QVERIFY(second->isVisible());
        // The second preview is due at 2400, 400 ms from here. The check is repeated below because
        // the wait may also end at its limit.
        time.advanceUntil([&] { return !screen->preview(); }, 600);
        QVERIFY(!screen->preview());
        settle();
        QCOMPARE(shownPreviews(stack.window.get()), 0);
    }

    void closingRemovesThePreview()
    {
        SteppedTime time;
        Stack stack(QSize(1000, 900));
        QPointer<MisollarIshlashScreen> screen = stack.push(new MisollarIshlashScreen);
        press(screen, "sizeStepper", false);
        QVERIFY(screen->preview());
        stack.navigator->popScreen(screen);
        settle();
        // The layer is searched for in the window, not in the screen, since it covers the window
        // and could otherwise stay behind when the screen goes.
        QCOMPARE(shownPreviews(stack.window.get()), 0);
        // Passes the 1.4 s at which the preview would have expired, to show that nothing goes
        // wrong once the screen is closed.
        time.advance(2000);
        QTRY_VERIFY(!screen);
    }

    void previewShowsTheGeneratorsMessage()
    {
        SteppedTime time;
        Stack stack(QSize(1000, 900));
        // With this list empty the generator has nothing to choose from, and its error text has to
        // appear in the preview.
        ishlashSettings().formula.xona = {};
        auto *screen = stack.push(new MisollarIshlashScreen);
        press(screen, "sizeStepper", true);
        QVERIFY(screen->preview());
        auto *message = screen->preview()->findChild<QLabel *>(QStringLiteral("previewError"));
        QVERIFY(message);
        QCOMPARE(message->text(), arif::kNoXona);
    }

    // × and ÷ always run in the flash player, with two single-digit rows.
    void startHandsOverMultiplyAndDivide_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("multiplication") << "Ko'paytiruv"
                                        << "multiplication"
                                        << "1x2";
        QTest::newRow("division") << "Bo'luv"
                                  << "division"
                                  << "2/1";
    }
    void startHandsOverMultiplyAndDivide()
    {
        QFETCH(QString, chip);
        QFETCH(QString, operation);
        QFETCH(QString, pattern);
        SteppedTime time;
        Stack stack(QSize(1000, 900));
        // Both values are set only to be dropped: the practice must receive {1} and no formula
        // units, whatever was chosen for the other operations.
        ishlashSettings().formula.xona = {1, 2};
        ishlashSettings().formula.formulaUnits[QStringLiteral("katta_minus")] = {2, 5};
        auto *screen = stack.push(new MisollarIshlashScreen);
        tapPart(screen, QStringLiteral("output_moving_number"));
        settle();
        HoverScale *operationChip = nullptr;
        for (HoverScale *candidate : screen->card()->findChildren<HoverScale *>()) {
            // Chips marked as leaving may still be children of the card beside those that stay, so
            // the name alone is not enough to pick the one to click.
            if (candidate->accessibleName() == chip && !candidate->property("leaving").toBool())
                operationChip = candidate;
        }
        QVERIFY(operationChip);
        QTest::mouseClick(operationChip, Qt::LeftButton);
        settle();
        // The number of rows is fixed at 2 for these operations, so the page offers no stepper for
        // it.
        QVERIFY(!screen->part(QStringLiteral("qatorStepper")));
        QVERIFY(chipSelected(screen, QStringLiteral("output_moving_number")));
        tapPart(screen, QStringLiteral("startButton"));
        auto *practiceScreen = qobject_cast<MisollarPracticeScreen *>(stack.navigator->top());
        QVERIFY(practiceScreen);
        const PracticeSettings &handed = practiceScreen->settings();
        // The output type is changed only in the copy handed over; the chip checked above still
        // shows the user's own choice.
        QCOMPARE(handed.outputType, QStringLiteral("single_number"));
        QCOMPARE(handed.operationType, operation);
        QCOMPARE(handed.numberPattern, std::optional<QString>(pattern));
        QCOMPARE(handed.qator, 2);
        QCOMPARE(handed.xona, QList<int>{1});
        QVERIFY(handed.formulaUnits.isEmpty());
        QVERIFY(qobject_cast<MisollarPlayerScreen *>(practiceScreen->paneContent(0)));
    }

    // Every value is found again after the practice and at the next opening; the practice keeps
    // the copy it was given.
    void valuesAreKeptBetweenOpenings()
    {
        SteppedTime time;
        Stack stack(QSize(1000, 900));
        QPointer<MisollarIshlashScreen> screen = stack.push(new MisollarIshlashScreen);
        press(screen, "tezlikStepper", true, 2);
        press(screen, "qatorStepper", true, 3);
        press(screen, "sizeStepper", true);
        tapPart(screen, QStringLiteral("output_single_example"));
        tapPart(screen, QStringLiteral("windows_3"));
        tapPart(screen, QStringLiteral("answersToggle"));
        auto *count = qobject_cast<CountInputRow *>(screen->part(QStringLiteral("chainCountRow")));
        count->field()->setText(QStringLiteral("12"));
        // setText() does not count as typing for a QLineEdit; Return then enters the number the
        // way a user would.
        QTest::keyClick(count->field(), Qt::Key_Return);

        tapPart(screen, QStringLiteral("startButton"));
        auto *practiceScreen = qobject_cast<MisollarPracticeScreen *>(stack.navigator->top());
        QVERIFY(practiceScreen);
        // Taken as a copy, with the values from the steps above: 1.0 + 2 × 0.1 = 1.2, 5 + 3 = 8
        // and 72 + 30 = 102.
        const PracticeSettings handed = practiceScreen->settings();
        QCOMPARE(handed.tezlik, 1.2);
        QCOMPARE(handed.qator, 8);
        QCOMPARE(handed.numberFontSize, 102.0);
        QCOMPARE(handed.outputType, QStringLiteral("single_example"));
        QCOMPARE(handed.windowCount, 3);
        QCOMPARE(handed.showAnswerAtEnd, false);
        QCOMPARE(handed.chainCount, 12);
        QCOMPARE(handed.operationType, QStringLiteral("mixed"));
        // A later change of the settings does not reach the running practice.
        ishlashSettings().formula.xona.append(3);
        // The shared list is now {1, 3}, while the running practice must still see {1}.
        QCOMPARE(practiceScreen->settings().xona, QList<int>{1});
        ishlashSettings().formula.xona = {1};
        stack.navigator->popScreen(practiceScreen);
        QTRY_VERIFY(screen->isVisible());
        stack.navigator->popScreen(screen);
        // The old setup screen must be gone before the new one opens, so that the values found
        // below can only come from the shared settings.
        QTRY_VERIFY(!screen);

        auto *again = stack.push(new MisollarIshlashScreen);
        QCOMPARE(stepper(again, "tezlikStepper")->label()->text(), QStringLiteral("1.2 soniya"));
        QCOMPARE(stepper(again, "qatorStepper")->label()->text(), QStringLiteral("8 qatorli"));
        QCOMPARE(stepper(again, "sizeStepper")->label()->text(), QStringLiteral("102 px"));
        QVERIFY(chipSelected(again, QStringLiteral("output_single_example")));
        QVERIFY(chipSelected(again, QStringLiteral("windows_3")));
        QVERIFY(!qobject_cast<SwipeToggle *>(again->part(QStringLiteral("answersToggle")))->value());
        QCOMPARE(qobject_cast<QLabel *>(again->part(QStringLiteral("answersText")))->text(),
                 QStringLiteral("Har bir misoldan so'ng darhol \"To'g'ri\"/\"Noto'g'ri\" ko'rsatiladi va "
                                "keyingisiga o'tiladi"));
        QCOMPARE(qobject_cast<CountInputRow *>(again->part(QStringLiteral("chainCountRow")))->field()->text(),
                 QStringLiteral("12"));
    }
};

// Adds the class to the test program. The moc file is included below because a class with Q_OBJECT
// declared in a .cpp file needs its generated code in the same translation unit.
TOVREL_REGISTER_TEST(PracticeScreenTest);
#include "practice_screen_test.moc"
