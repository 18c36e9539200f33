/*
 * Drives the flash, moving and worksheet players through whole exercises and checks what they
 * show, when they change and what they report. A test builds a fixed exercise, hands the player to
 * a host window or a page stack, then moves a stepped clock by hand, so delays are asserted to
 * within a few frames without real waiting. Reports arrive through the player's onAnswered
 * callback and are collected in lists, which also reveals a second or an unwanted report. Exercise
 * fields have to be set before the player is constructed from them. Layout and focus are not on
 * the stepped clock, so those checks poll the event loop instead.
 */
#include "support/test_main.h"

#include "practice_support.h"

#include "models/misollar_generator.h"
#include "screens/courses/misollar_players.h"
#include "widgets/form_controls.h"
#include "widgets/page.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace practice_test;

namespace {

// Builds an exercise whose numbers are known in advance, so the expected answer can be worked out
// by hand. The row count is taken from the list: {5, 7} gives a qator of 2. Fields not set here
// keep their defaults, and tests override what they need before building a player.
PracticeExercise fixed(const QList<int> &numbers, const QString &operation = QStringLiteral("addition"),
                       std::optional<QString> pattern = std::nullopt)
{
    PracticeExercise exercise;
    exercise.operationType = operation;
    exercise.numberPattern = pattern;
    exercise.qator = int(numbers.size());
    // The list is captured by value, so the source stays valid after this function returns and
    // yields the same numbers on every call.
    exercise.source = [numbers] { return numbers; };
    return exercise;
}

// Collects what a player reports, one entry in each list per report, so the list size is also the
// number of reports. The callback keeps this object's address: do not move or copy it after
// attach(), and do not let the player report once it is gone.
struct Answers {
    void attach(PracticePlayer *player)
    {
        player->onAnswered = [this](bool correct, int seconds) {
            verdicts << correct;
            // The parameter hides the member of the same name, hence the explicit this.
            this->seconds << seconds;
        };
    }
    QList<bool> verdicts;
    QList<int> seconds;
};

// A bare page that can be popped, holding one player.
class PlayerPage : public Page {
public:
    explicit PlayerPage(PracticePlayer *player) : Page(Options{Body::Fill, QWIDGETSIZE_MAX, QMargins()})
    {
        // The layout makes the page the player's parent, so deleting the page deletes the player
        // too. The stretch of 1 lets the player take the spare height.
        column()->addWidget(player, 1);
    }
};

} // namespace

// Qt Test runs a slot ending in _data before its partner and then calls the partner once per row,
// so a row never sees the player of another row. Tests that show a player declare the stepped
// clock before the host or stack; locals are destroyed in reverse order, so the clock outlives the
// widgets.
class PracticePlayerTest : public QObject {
    Q_OBJECT

private slots:
    // What the flash pane shows frame by frame: the circle for one interval, each number for one
    // interval with no empty frame between, then the answer entry.
    void flashShowsEachNumberForOneInterval_data()
    {
        QTest::addColumn<double>("tezlik");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("interval");
        // The numbers in a row must not repeat back to back: the test notes a frame only when the
        // shown text changes, so 3, 3 would be recorded as a single 3.
        QTest::newRow("0.1 s") << 0.1 << QList<int>{3, 4, -2} << 100;
        QTest::newRow("1.0 s, five numbers") << 1.0 << QList<int>{5, -3, 7, 1, -2} << 1000;
    }
    void flashShowsEachNumberForOneInterval()
    {
        QFETCH(double, tezlik);
        QFETCH(QList<int>, numbers);
        QFETCH(int, interval);
        SteppedTime time;
        Host host;
        PracticeExercise exercise = fixed(numbers);
        exercise.tezlik = tezlik;
        auto *player = host.hold(new MisollarPlayerScreen(exercise));
        QCOMPARE(player->intervalMs(), interval);

        QStringList seen;
        QList<int> changedAt;
        int elapsed = 0;
        // Reduces the pane to one word per frame. Finished is tested first, so the entry wins over
        // any number text still held by the player. An empty result can only mean that neither the
        // circle, nor a number, nor the entry is up.
        const auto state = [player] {
            if (player->isFinished())
                return QStringLiteral("entry");
            if (player->showsProgress())
                return QStringLiteral("progress");
            return player->shownText();
        };
        seen << state();
        changedAt << 0;
        // The entry is due after n + 1 intervals, one for the circle and one per number, so n + 3
        // leaves two spare. With three numbers at 100 ms it is due at 400 ms and the loop gives up
        // at 600 ms, which keeps a stuck player from hanging the test.
        while (!player->isFinished() && elapsed < interval * (int(numbers.size()) + 3)) {
            time.advance(TestAnimationClock::kFrameMs);
            elapsed += TestAnimationClock::kFrameMs;
            const QString now = state();
            QVERIFY2(!now.isEmpty(), qPrintable(QStringLiteral("empty number area at %1 ms").arg(elapsed)));
            if (now != seen.last()) {
                seen << now;
                changedAt << elapsed;
            }
        }
        QStringList expected{QStringLiteral("progress")};
        for (int number : numbers)
            expected << QString::number(number);
        expected << QStringLiteral("entry");
        QCOMPARE(seen, expected);
        // Change i is due at i × interval. For 3, 4, -2 at 100 ms that is 3 at 100, 4 at 200, -2
        // at 300 and the entry at 400. The tolerance of three frames does not grow with i, so a
        // small drift per number would show up in the later changes.
        for (int i = 1; i < changedAt.size(); ++i) {
            QVERIFY2(std::abs(changedAt[i] - i * interval) <= 3 * TestAnimationClock::kFrameMs,
                     qPrintable(QStringLiteral("%1 at %2 ms").arg(seen[i]).arg(changedAt[i])));
        }
        QVERIFY(player->entry()->isVisible());
        QVERIFY(player->entry()->nextButton()->isVisible());
    }

    // One table for the flash and moving players' reading of a typed answer.
    void typedAnswersAreJudged_data()
    {
        QTest::addColumn<bool>("moving");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        const QString add = QStringLiteral("addition");
        const QString times = QStringLiteral("multiplication");
        QTest::newRow("7 × 12 with blanks") << false << QList<int>{7, 12} << times << " 84 " << true;
        QTest::newRow("9 × 999") << false << QList<int>{9, 999} << times << "8991" << true;
        QTest::newRow("84 ÷ 7") << false << QList<int>{84, 7} << QStringLiteral("division") << "12" << true;
        QTest::newRow("empty") << false << QList<int>{2, 3} << add << "" << false;
        QTest::newRow("leading zero") << false << QList<int>{2, 3} << add << "05" << true;
        QTest::newRow("leading zeros") << false << QList<int>{40, 5} << add << "0045" << true;
        // The outer blanks in the first row are accepted, but a blank between digits is not
        // dropped: "4 5" must not be read as 45.
        QTest::newRow("blank inside") << false << QList<int>{40, 5} << add << "4 5" << false;
        QTest::newRow("letters") << false << QList<int>{40, 5} << add << "45a" << false;
        QTest::newRow("25 digits") << false << QList<int>{40, 5} << add << "1234567890123456789012345"
                                   << false;
        // This is 2^64 + 45, and the answer is 45. A parser that wraps around at 64 bits would end
        // up at 45 and accept it, so overflow has to count as a wrong answer.
        QTest::newRow("beyond 64 bits, ends like the answer")
            << false << QList<int>{40, 5} << add << "18446744073709551661" << false;
        QTest::newRow("negative sum") << false << QList<int>{3, -8} << add << "-5" << true;
        QTest::newRow("moving, leading zeros") << true << QList<int>{40, 5} << add << "0045" << true;
        QTest::newRow("moving, 25 digits")
            << true << QList<int>{40, 5} << add << "9999999999999999999999999" << false;
        QTest::newRow("moving, wrong") << true << QList<int>{4, 1} << add << "6" << false;
    }
    void typedAnswersAreJudged()
    {
        QFETCH(bool, moving);
        QFETCH(QList<int>, numbers);
        QFETCH(QString, operation);
        QFETCH(QString, typed);
        QFETCH(bool, right);
        SteppedTime time;
        Host host;
        const bool multDiv = operation != QLatin1String("addition");
        // Multiplication and division rows carry a number pattern, addition rows carry none.
        PracticeExercise exercise =
            fixed(numbers, operation, multDiv ? std::optional<QString>(QStringLiteral("1x3")) : std::nullopt);
        exercise.tezlik = 0.1;
        exercise.numberFontSize = 40;
        // The two branches create unrelated pointer types, so one is cast to the shared base to
        // give the conditional a common type.
        TypedAnswerPlayer *player =
            moving ? static_cast<TypedAnswerPlayer *>(new MisollarMovingPlayerScreen(exercise))
                   : new MisollarPlayerScreen(exercise);
        host.hold(player);
        Answers answers;
        answers.attach(player);
        time.advanceUntil([player] { return player->isFinished(); }, 10000);
        QVERIFY(player->isFinished());
        typeAnswer(player, typed);
        // Compared straight after typing, with no clock step between, so the verdict has to be
        // reported at once in this mode.
        QCOMPARE(answers.verdicts, QList<bool>{right});
        // One answer per exercise: a second Enter and "Keyingi" report nothing.
        typeAnswer(player, typed);
        QTest::mouseClick(player->entry()->nextButton(), Qt::LeftButton);
        // Longer than the 700 ms overlay delay tested below, so a late second report would also be
        // caught.
        time.advance(1000);
        QCOMPARE(answers.verdicts.size(), 1);
    }

    void multiplicationShowsTheExpressionAtOnce()
    {
        SteppedTime time;
        Host host;
        PracticeExercise exercise = fixed({7, 12}, QStringLiteral("multiplication"), QStringLiteral("1x2"));
        exercise.autofocus = true;
        // Something else holds the keyboard first.
        auto *elsewhere = new QLineEdit;
        // The other field has to own the focus before the player exists; otherwise the check below
        // could pass without the player ever asking for the keyboard.
        host.layout->addWidget(elsewhere);
        host.window->show();
        host.window->activateWindow();
        elsewhere->setFocus();
        auto *player = host.hold(new MisollarPlayerScreen(exercise));
        // No time is advanced before this check: an expression has no number sequence to play, so
        // the player is finished as soon as it is shown.
        QVERIFY(player->isFinished());
        // A single pane's answer field takes the keyboard by itself.
        QTRY_VERIFY(player->entry()->field()->hasFocus());
        QCOMPARE(player->shownText(), QStringLiteral("7 × 12"));
        QVERIFY(!player->showsProgress());
        QVERIFY(player->entry()->isVisible());
        // For a multiplication sum() holds the product, 7 × 12 = 84.
        QCOMPARE(player->sum(), 84);
    }

    // Without the report at the end, a wrong answer shows the right one and is reported 700 ms
    // after the press; a right one shows the green screen without text.
    void overlayThenReportAfter700_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << false << "To'g'ri javob: 5";
        QTest::newRow("right") << "5" << true << "";
    }
    void overlayThenReportAfter700()
    {
        QFETCH(QString, typed);
        QFETCH(bool, right);
        QFETCH(QString, message);
        SteppedTime time;
        Host host;
        PracticeExercise exercise = fixed({2, 3});
        exercise.tezlik = 0.1;
        // This switches the overlay on: the verdict is shown first and the report follows later,
        // instead of being reported at once.
        exercise.showAnswerAtEnd = false;
        auto *player = host.hold(new MisollarPlayerScreen(exercise));
        Answers answers;
        answers.attach(player);
        time.advanceUntil([player] { return player->isFinished(); }, 2000);
        typeAnswer(player, typed);
        QVERIFY(player->overlay());
        QCOMPARE(player->overlay()->isCorrect(), right);
        QCOMPARE(player->overlay()->message(), message);
        QVERIFY(!player->entry()->field()->isEnabled());
        QVERIFY(!player->entry()->nextButton()->isVisible());
        // Nothing may arrive by 650 ms and the report must arrive within the next 200 ms, which
        // brackets the 700 ms delay without depending on the exact frame.
        time.advance(650);
        QVERIFY(answers.verdicts.isEmpty());
        time.advanceUntil([&] { return !answers.verdicts.isEmpty(); }, 200);
        QCOMPARE(answers.verdicts, QList<bool>{right});
    }

    // Lanes from the pane height and the number size; the run takes i × (n − 1 + L).
    void movingRunLengthFollowsLanes_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("tezlik");
        QTest::addColumn<int>("lanes");
        QTest::addColumn<int>("duration");
        // Five numbers and four lanes at 1000 ms: the last number starts after 4 intervals and
        // needs 4 more to cross, so 1000 × (5 − 1 + 4) = 8000.
        QTest::newRow("300 high") << 300 << 1.0 << 4 << 8000;
        QTest::newRow("100 high") << 100 << 1.0 << 1 << 5000;
        // 0.05 s would be 50 ms, which is raised to 100, so the run takes 100 × 8 = 800. In the
        // next row 12 s is cut to 10, giving 10000 × (4 + 1) = 50000.
        QTest::newRow("interval clamped up to 100 ms") << 300 << 0.05 << 4 << 800;
        QTest::newRow("interval clamped down to 10 s") << 100 << 12.0 << 1 << 50000;
    }
    void movingRunLengthFollowsLanes()
    {
        QFETCH(int, height);
        QFETCH(double, tezlik);
        QFETCH(int, lanes);
        QFETCH(int, duration);
        SteppedTime time;
        Host host(QSize(400, height));
        PracticeExercise exercise = fixed({5, -3, 7, 1, -2});
        exercise.tezlik = tezlik;
        exercise.numberFontSize = 72;
        auto *player = host.hold(new MisollarMovingPlayerScreen(exercise));
        // Lanes and duration depend on the pane's height, so they are read only once the player
        // reports itself configured.
        QTRY_VERIFY(player->isConfigured());
        QCOMPARE(player->height(), height);
        QCOMPARE(player->lanes(), lanes);
        QCOMPARE(player->durationMs(), duration);
        // The first number enters just below the bottom edge, alone.
        const QList<std::pair<int, double>> first = player->visibleNumbers();
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].first, 0);
        // Positions are measured from the middle of the pane with down as positive, so in a pane
        // 300 high the bottom edge is at 150.
        QVERIFY(first[0].second >= height / 2.0);
        int most = 0;
        // Samples the number of visible numbers on the way to the end, and returns the elapsed
        // time for the comparison below. The extra second lets a slow run finish and fail on its
        // measured time.
        const int took = time.advanceUntil(
            [&] {
                most = std::max(most, int(player->visibleNumbers().size()));
                return player->isFinished();
            },
            duration + 1000);
        QVERIFY(player->isFinished());
        QVERIFY2(std::abs(took - duration) <= 3 * TestAnimationClock::kFrameMs,
                 qPrintable(QString::number(took)));
        // One more than the lanes is allowed, because one number can be entering at the bottom
        // while another is still leaving at the top.
        QVERIFY(most <= lanes + 1);
        QVERIFY(player->entry()->isVisible());
    }

    // The worksheet judges as soon as the typed digits decide: the answer, or as many digits as
    // the widest answer has.
    void worksheetJudgesWhenDigitsDecide_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("verdict");
        const QList<int> twelve{5, 7};
        const QList<int> five{2, 3};
        const QString back = VerticalNumericKeypad::kBackspace;
        QTest::newRow("12: 1 waits") << twelve << QStringList{"1"} << "1"
                                     << "waiting";
        QTest::newRow("12: 1 then 3") << twelve << QStringList{"1", "3"} << "13"
                                      << "wrong";
        QTest::newRow("12: 1 then 2") << twelve << QStringList{"1", "2"} << "12"
                                      << "right";
        // "01" already has the two digits allowed here, so it is judged as 1 and found wrong; the
        // 2 that would have followed comes too late.
        QTest::newRow("12: 0 then 1, a 2 ignored") << twelve << QStringList{"0", "1", "2"} << "01"
                                                   << "wrong";
        QTest::newRow("5: 5") << five << QStringList{"5"} << "5"
                              << "right";
        // No further digit could turn 4 into 5, yet the player waits: only a match or a full set
        // of digits decides. That leaves room for the backspace in the next row.
        QTest::newRow("5: 4 waits") << five << QStringList{"4"} << "4"
                                    << "waiting";
        QTest::newRow("5: 4, back, 5") << five << QStringList{"4", back, "5"} << "5"
                                       << "right";
        // A leading zero uses up a digit but not the value: "05" is full at two digits and reads
        // as 5.
        QTest::newRow("5: 0 then 5") << five << QStringList{"0", "5"} << "05"
                                     << "right";
        QTest::newRow("back on empty") << five << QStringList{back} << ""
                                       << "waiting";
    }
    void worksheetJudgesWhenDigitsDecide()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(QStringList, taps);
        QFETCH(QString, typed);
        QFETCH(QString, verdict);
        SteppedTime time;
        Host host(QSize(500, 400));
        auto *player = host.hold(new MisollarWorksheetPlayerScreen(fixed(numbers)));
        QCOMPARE(player->maxAnswerDigits(), 2);
        for (const QString &label : taps) {
            KeypadKey *key = player->keypad()->key(label);
            QVERIFY(key);
            QTest::mouseClick(key, Qt::LeftButton);
            // Short enough that even a tap after the verdict, as in the row with the ignored 2,
            // leaves the clock at 300 ms, before the earliest report at 500 ms.
            time.advance(150);
        }
        QCOMPARE(player->typed(), typed);
        QCOMPARE(player->answerLabel()->text(), typed.isEmpty() ? QStringLiteral("?") : typed);
        // The result is empty until the digits decide, so it has three states and must be tested
        // for presence before its value is read.
        const QString now = !player->result()
                                ? QStringLiteral("waiting")
                                : (*player->result() ? QStringLiteral("right") : QStringLiteral("wrong"));
        QCOMPARE(now, verdict);
        QCOMPARE(bool(player->overlay()), verdict != QLatin1String("waiting"));
        if (verdict == QLatin1String("wrong"))
            QCOMPARE(player->overlay()->message(),
                     QStringLiteral("To'g'ri javob: ") + QString::number(player->sum()));
        if (player->overlay()) {
            // The keys no longer react.
            QVERIFY(!player->keypad()->key(QStringLiteral("7"))->isEnabled());
            QTest::mouseClick(player->keypad()->key(QStringLiteral("7")), Qt::LeftButton);
            QCOMPARE(player->typed(), typed);
        }
    }

    // The swap button mirrors the row for this exercise: keypad at the left, numbers left-aligned.
    void worksheetSwapMirrorsTheRow()
    {
        SteppedTime time;
        Host host(QSize(500, 400));
        auto *player = host.hold(new MisollarWorksheetPlayerScreen(fixed({20, 30})));
        // QRect::right() is left + width − 1, so a keypad flush with the right edge ends at
        // width() − 1.
        QCOMPARE(player->keypad()->geometry().right(), player->width() - 1);
        auto *swap = player->findChild<QAbstractButton *>(QStringLiteral("worksheetSwap"));
        QVERIFY(swap);
        QTest::mouseClick(swap, Qt::LeftButton);
        // The new geometry comes with a later layout pass, so it is polled rather than read
        // straight after the click.
        QTRY_COMPARE(player->keypad()->geometry().left(), 0);
        QVERIFY(!player->keypadAtRight());
        QCOMPARE(player->findChild<QLabel *>(QStringLiteral("worksheetCounter"))->text(),
                 QStringLiteral("#1"));
    }

    // The column fills its slots when it fits and scrolls when even the smallest text does not.
    void worksheetColumnScrollsOnlyWhenItMust_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("5 numbers in 400") << 5 << 400 << false;
        // Twenty rows in 400 pixels leave at most 20 each, while in 150 they get at most 7.5, too
        // little even for the smallest text.
        QTest::newRow("20 numbers in 400") << 20 << 400 << false;
        QTest::newRow("20 numbers in 150") << 20 << 150 << true;
    }
    void worksheetColumnScrollsOnlyWhenItMust()
    {
        QFETCH(int, count);
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        SteppedTime time;
        Host host(QSize(500, height));
        QList<int> numbers;
        // Alternates 2 and -1, so the running total goes 2, 1, 3, 2, 4 and never drops below 1,
        // however many numbers are asked for.
        for (int i = 0; i < count; ++i)
            numbers << (i % 2 ? -1 : 2);
        auto *player = host.hold(new MisollarWorksheetPlayerScreen(fixed(numbers)));
        auto *column = player->findChild<QScrollArea *>(QStringLiteral("worksheetColumn"));
        QVERIFY(column);
        QTRY_COMPARE(column->verticalScrollBar()->maximum() > 0, scrolls);
    }

    void worksheetReportsAfter500Or1100_data()
    {
        QTest::addColumn<QString>("digit");
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("delay");
        QTest::newRow("right") << "5" << true << 500;
        QTest::newRow("wrong") << "9" << false << 1100;
    }
    void worksheetReportsAfter500Or1100()
    {
        QFETCH(QString, digit);
        QFETCH(bool, right);
        QFETCH(int, delay);
        SteppedTime time;
        Host host(QSize(500, 400));
        PracticeExercise exercise = fixed({2, 3});
        // The source still returns two numbers; only the row count used for the digit limit
        // changes. With a limit of two digits a 9 would keep waiting and no wrong verdict would
        // come.
        exercise.qator = 1; // one digit decides
        auto *player = host.hold(new MisollarWorksheetPlayerScreen(exercise));
        QCOMPARE(player->maxAnswerDigits(), 1);
        Answers answers;
        answers.attach(player);
        // This is the answering time expected in the report as 2 seconds.
        time.advance(2000);
        QTest::mouseClick(player->keypad()->key(digit), Qt::LeftButton);
        time.advance(delay - 50);
        QVERIFY(answers.verdicts.isEmpty());
        time.advanceUntil([&] { return !answers.verdicts.isEmpty(); }, 200);
        QCOMPARE(answers.verdicts, QList<bool>{right});
        // The time stops at the key press, not at the report. The wrong answer is reported about
        // 3100 ms after the start, so counting the overlay would give 3.
        QCOMPARE(answers.seconds, QList<int>{2});
        time.advance(2000);
        QCOMPARE(answers.verdicts.size(), 1);
    }

    void keypadKeyGrowsAndShrinksBack()
    {
        SteppedTime time;
        Host host(QSize(500, 440));
        auto *player = host.hold(new MisollarWorksheetPlayerScreen(fixed({20, 30})));
        KeypadKey *key = player->keypad()->key(QStringLiteral("3"));
        // The answer is 50, so a single 3 neither matches nor fills the digits. No overlay
        // appears, and the key's animation can run to its end.
        QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(player->typed(), QStringLiteral("3"));
        QVERIFY(key->isPressedLook());
        // The checks fall at 90, 240 and 440 ms after the press: grown, no longer looking pressed,
        // and back at full rest.
        time.advance(90);
        QVERIFY(key->labelScale() > 1.1);
        time.advance(150);
        QVERIFY(!key->isPressedLook());
        time.advance(200);
        QCOMPARE(key->labelScale(), 1.0);
    }

    void widestAnswerDigits_data()
    {
        QTest::addColumn<int>("qator");
        QTest::addColumn<QList<int>>("xona");
        QTest::addColumn<int>("digits");
        // The widest answer is the row count times the largest number of the longest length: 5 × 9
        // = 45 has two digits, and 10 × 99 = 990 has three.
        QTest::newRow("5 rows of one digit") << 5 << QList<int>{1} << 2;
        QTest::newRow("10 rows up to two digits") << 10 << QList<int>{1, 2} << 3;
        // The longest length comes first in this list, so taking the last entry would be wrong: 20
        // × 9999 = 199980 has six digits.
        QTest::newRow("20 rows up to four digits") << 20 << QList<int>{4, 2} << 6;
    }
    void widestAnswerDigits()
    {
        QFETCH(int, qator);
        QFETCH(QList<int>, xona);
        QFETCH(int, digits);
        QCOMPARE(practice::maxAnswerDigits(qator, xona), digits);
    }

    // A player that cannot make an exercise shows the generator's message and never reports.
    void generatorFailureShowsItsMessage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("flash") << 0;
        QTest::newRow("moving") << 1;
        QTest::newRow("worksheet") << 2;
    }
    void generatorFailureShowsItsMessage()
    {
        QFETCH(int, kind);
        SteppedTime time;
        Host host;
        PracticeExercise exercise;
        // With no source set the player has to generate its own numbers, and an empty list of
        // lengths makes that fail.
        exercise.xona = {};
        PracticePlayer *player = kind == 0 ? static_cast<PracticePlayer *>(new MisollarPlayerScreen(exercise))
                                 : kind == 1
                                     ? static_cast<PracticePlayer *>(new MisollarMovingPlayerScreen(exercise))
                                     : new MisollarWorksheetPlayerScreen(exercise);
        host.hold(player);
        Answers answers;
        answers.attach(player);
        QCOMPARE(player->errorMessage(), std::optional<QString>(arif::kNoXona));
        auto *view = player->findChild<FormulaGenerationErrorView *>();
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->message(), arif::kNoXona);
        // Longer than each report delay tested above, 500, 700 and 1100 ms, so a delayed report
        // would have shown up.
        time.advance(3000);
        QVERIFY(answers.verdicts.isEmpty());
    }

    // A player whose page was left while its overlay showed reports nothing.
    void leavingDuringTheOverlayReportsNothing_data()
    {
        QTest::addColumn<bool>("worksheet");
        QTest::newRow("flash") << false;
        QTest::newRow("worksheet") << true;
    }
    void leavingDuringTheOverlayReportsNothing()
    {
        QFETCH(bool, worksheet);
        SteppedTime time;
        Stack stack;
        // A multiplication is ready for an answer at once, so the flash player can be answered
        // without advancing the clock. The row count of 1 below lets one tap decide on the
        // worksheet.
        PracticeExercise exercise = fixed({2, 3}, QStringLiteral("multiplication"), QStringLiteral("1x1"));
        exercise.showAnswerAtEnd = false;
        exercise.qator = 1;
        PracticePlayer *player =
            worksheet ? static_cast<PracticePlayer *>(new MisollarWorksheetPlayerScreen(exercise))
                      : new MisollarPlayerScreen(exercise);
        auto *page = stack.push(new PlayerPage(player));
        KeepAlive keep;
        // The page must outlive its own pop: the player has to exist while the clock runs on, or
        // the silence would prove nothing. The test therefore deletes the page itself at the end,
        // after taking the filter off.
        page->installEventFilter(&keep);
        Answers answers;
        answers.attach(player);
        if (worksheet)
            QTest::mouseClick(static_cast<MisollarWorksheetPlayerScreen *>(player)->keypad()->key("1"),
                              Qt::LeftButton);
        else
            typeAnswer(static_cast<TypedAnswerPlayer *>(player), QStringLiteral("6"));
        QVERIFY(player->overlay());
        // Popped while the overlay is up and its report is still pending; the 2000 ms that follow
        // cover both the 700 ms and the 1100 ms delay.
        stack.navigator->popScreen(page);
        time.advance(2000);
        QVERIFY(answers.verdicts.isEmpty());
        page->removeEventFilter(&keep);
        delete page;
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in this source file;
// without it the class's meta-object code would be missing at link time.
TOVREL_REGISTER_TEST(PracticePlayerTest);
#include "practice_player_test.moc"
