/*
 * Tests a game in which a walker takes unseen steps over a grid and the player taps the cell where
 * it ended, together with the settings screen and the list that lead to it. The rules (start cell,
 * allowed moves, route, frame length) are checked as plain functions, and the screens by clicking
 * their parts and reading their state back. A game runs from start through countdown, arrows and
 * guess to the result, and the tests move it along with stepped time instead of waiting. Sounds go
 * to a recording engine that has to be set before the screen asks for one, and a scripted random
 * source has to be set before the screen is built.
 */
#include "support/test_main.h"

#include "practice_support.h"

#include "screens/courses/misollar_shared.h"
#include "screens/games/games_list_screen.h"
#include "screens/games/korinmas_qadamlar_screen.h"
#include "tovrel_engine.h"
#include "utils/platform_channel.h"
#include "utils/sound_channel.h"
#include "widgets/app_bar.h"
#include "widgets/arith_controls.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <random>

using namespace practice_test;
using korinmas::Cell;
using korinmas::Direction;
using korinmas::Phase;

namespace {

// The audio channel of a real engine, answered by a handler that writes down every call; with
// `failing` every call answers an error, as the plug-in does for a name it does not know.
struct SoundEars {
    // The handler gets `this` as its data pointer, so the object has to stay at the same address
    // for as long as the engine lives.
    explicit SoundEars(bool failing = false) : failing(failing)
    {
        TovrelEngineProperties properties{};
        properties.aot_library_path = "data/no_such_module.so";
        engine = TovrelEngineCreate(&properties);
        platform::setEngine(engine);
        TovrelPluginRegistrarSetMethodHandler(TovrelEngineGetPluginRegistrar(engine, "AudioPlayerPlugin"),
                                              "tovrel/audio_player", &SoundEars::handle, this);
    }
    // The platform pointer is cleared first, so nothing can reach the engine through it once it is
    // destroyed.
    ~SoundEars()
    {
        platform::setEngine(nullptr);
        TovrelEngineDestroy(engine);
    }
    // Notes the call as method and asset with one blank between, such as "play
    // sounds/barakalla.mp3". A call without an asset would end in that blank; trimming leaves just
    // "click", the form clicks() counts. Noting comes before the `failing` check, so calls
    // answered with an error are listed too.
    static void handle(const char *method, const char *arguments, TovrelMethodReplyRef reply, void *data)
    {
        auto *ears = static_cast<SoundEars *>(data);
        const QJsonObject args = QJsonDocument::fromJson(arguments).object();
        ears->calls << (QString::fromUtf8(method) + QLatin1Char(' ') +
                        args.value(QStringLiteral("asset")).toString())
                           .trimmed();
        if (ears->failing)
            return TovrelMethodReplyError(reply, "unknown sound");
        TovrelMethodReplySuccess(reply, "{\"playing\":false}");
    }
    // The blank in the pattern keeps out other methods whose names merely begin with "play".
    QStringList plays() const { return calls.filter(QRegularExpression(QStringLiteral("^play "))); }
    int clicks() const { return int(calls.count(QStringLiteral("click"))); }

    TovrelEngineRef engine = nullptr;
    bool failing;
    QStringList calls;
};

// A source that answers a list of draws in turn, then zeros.
korinmas::RandomSource scripted(QList<int> draws)
{
    // The list sits behind a shared pointer so that copies of the returned function draw from one
    // sequence; with a list per copy, each would begin again at the first draw. The bound is
    // ignored, so a script has to hold values that fit the draws it answers.
    auto left = std::make_shared<QList<int>>(std::move(draws));
    return [left](int) { return left->isEmpty() ? 0 : left->takeFirst(); };
}

// Sets the source for as long as the object lives and then sets an empty one. The setter is
// static, so the source belongs to the class and not to one screen: a guard that outlived its test
// would steer the games of the next.
struct ScriptedRandom {
    explicit ScriptedRandom(korinmas::RandomSource source)
    {
        KorinmasQadamlarGameScreen::setRandomSource(std::move(source));
    }
    ~ScriptedRandom() { KorinmasQadamlarGameScreen::setRandomSource({}); }
};

// Gives null when the part is absent or is no button. Most callers use the result at once, so the
// part has to exist in the phase they are in.
QAbstractButton *button(KorinmasQadamlarGameScreen *screen, const char *name)
{
    return qobject_cast<QAbstractButton *>(screen->part(QLatin1String(name)));
}

// A missing label reads as an empty string, so a comparison with the expected words fails instead
// of crashing.
QString labelText(KorinmasQadamlarGameScreen *screen, const char *name)
{
    auto *label = qobject_cast<QLabel *>(screen->part(QLatin1String(name)));
    return label ? label->text() : QString();
}

// Cells are found by row first, then column: row 1, column 4 is "cell_1_4". Null means there is no
// such button, which is how a test shows that the grid cannot be tapped yet.
QAbstractButton *cell(KorinmasQadamlarGameScreen *screen, Cell at)
{
    return qobject_cast<QAbstractButton *>(
        screen->part(QStringLiteral("cell_%1_%2").arg(at.row).arg(at.col)));
}

// The periodic runs the screen has going.
int runningTimers(QObject *screen)
{
    // A loop count of -1 means an animation that repeats until it is stopped, as a periodic run
    // does. Animations with an end are left out, so a transition still playing does not disturb
    // the count.
    int running = 0;
    for (QAbstractAnimation *animation : screen->findChildren<QAbstractAnimation *>())
        running += animation->state() == QAbstractAnimation::Running && animation->loopCount() == -1;
    return running;
}

// From "Qadam tashla" to the guess: 2.8 s of countdown, then two frames per step.
void playToGuess(SteppedTime &time, KorinmasQadamlarGameScreen *screen)
{
    button(screen, "stepButton")->click();
    // The limit is far above what the tests need: 6 steps at 0.5 s take 2800 + 12 * 250 = 5800 ms.
    // If the guess is not reached, the QCOMPARE below returns from this helper only, and the
    // calling test goes on with its next line.
    time.advanceUntil([screen] { return screen->phase() == Phase::Guess; }, 60000);
    QCOMPARE(screen->phase(), Phase::Guess);
    settle();
}

} // namespace

// In the tests that show a screen, the Stack is declared after SoundEars, SteppedTime and
// ScriptedRandom. Locals are destroyed in reverse, so the screens go while the engine and the
// stepped time are still there. Keep that order in new tests.
class HiddenStepsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slot of the same name without "_data" once for each row. An even size takes
    // the lower of its two middle indexes: 4 gives 1, while 9 gives 4. Sizes are given width first
    // but cells row first, and the rows with unequal sides would show a mix-up.
    void startsOnTheMiddleCell_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("3 x 3") << 3 << 3 << 1 << 1;
        QTest::newRow("4 x 4") << 4 << 4 << 1 << 1;
        QTest::newRow("9 across, 4 down") << 9 << 4 << 1 << 4;
        QTest::newRow("3 across, 9 down") << 3 << 9 << 4 << 1;
    }
    void startsOnTheMiddleCell()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, row);
        QFETCH(int, col);
        // The parentheses around the cell keep the macro from taking the comma inside the braces
        // as the end of an argument.
        QCOMPARE(korinmas::startCell(cols, rows), (Cell{row, col}));
        SoundEars ears;
        Stack stack;
        // The arguments are steps, columns, rows, seconds per step and rounds.
        auto *screen = stack.push(new KorinmasQadamlarGameScreen(5, cols, rows, 0.5, 1));
        QCOMPARE(screen->phase(), Phase::Start);
        QCOMPARE(screen->start(), (Cell{row, col}));
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Ko'rinmas qadamlar · Tur 1/1"));
        // Nothing reacts to a tap before the guess.
        QVERIFY(!cell(screen, Cell{row, col}));
        // With no cell button to click, the tap is handed straight to the screen.
        screen->cellTap(row, col);
        QCOMPARE(screen->phase(), Phase::Start);
    }

    // Corners allow two moves, edges three, the inside four; no route of any seed leaves the grid.
    void routesStayOnTheGrid()
    {
        // The order within the list counts as well as its content: QCOMPARE compares element by
        // element, and a scripted draw picks its direction by position.
        QCOMPARE(korinmas::allowedDirections(Cell{0, 0}, 3, 3),
                 (QList<Direction>{Direction::Down, Direction::Right}));
        QCOMPARE(korinmas::allowedDirections(Cell{2, 1}, 3, 3),
                 (QList<Direction>{Direction::Up, Direction::Left, Direction::Right}));
        QCOMPARE(korinmas::allowedDirections(Cell{1, 1}, 3, 3).size(), 4);
        // Row 3 and column 8 are the last ones of a grid 9 across and 4 down, so Down and Right
        // are both missing.
        QCOMPARE(korinmas::allowedDirections(Cell{3, 8}, 9, 4),
                 (QList<Direction>{Direction::Up, Direction::Left}));

        QSet<int> seen;
        for (unsigned seed = 0; seed < 400; ++seed) {
            std::mt19937 engine(seed);
            // Columns and rows each run from 3 to 9 and steps from 3 to 20. Dividing by 7 for the
            // rows makes any 49 seeds in a row cover all 49 grid sizes. Seed 100 gives 5 columns,
            // 3 rows and 13 steps.
            const int cols = 3 + int(seed % 7);
            const int rows = 3 + int((seed / 7) % 7);
            const int steps = 3 + int(seed % 18);
            // The engine is captured by reference, so the draws of one route continue one
            // sequence. The distribution includes both its ends, hence bound - 1 for results from
            // 0 up to but not including the bound.
            const korinmas::RandomSource random = [&engine](int bound) {
                return std::uniform_int_distribution<int>(0, bound - 1)(engine);
            };
            const Cell start = korinmas::startCell(cols, rows);
            const QList<Direction> route = korinmas::route(start, cols, rows, steps, random);
            QCOMPARE(route.size(), steps);
            Cell at = start;
            for (const Direction direction : route) {
                // The direction is checked against the cell before the move and the position after
                // it, so a failure points at the first bad step. The seed in the message is enough
                // to build the same grid and route again.
                QVERIFY2(korinmas::allowedDirections(at, cols, rows).contains(direction),
                         qPrintable(QString::number(seed)));
                at = korinmas::moved(at, direction);
                QVERIFY(at.row >= 0 && at.row < rows && at.col >= 0 && at.col < cols);
                seen.insert(int(direction));
            }
            // The replay above ends where walk() does; the screen tests rely on such an end cell
            // for the right answer.
            QCOMPARE(korinmas::walk(start, route), at);
        }
        // All four directions have to turn up over the seeds; a route that stayed on the grid by
        // never using one of them would fail here.
        QCOMPARE(seen.size(), 4);
        // A source answering beyond its bound still keeps the walker on the grid.
        const QList<Direction> wild = korinmas::route(Cell{0, 0}, 3, 3, 6, [](int) { return 99; });
        QCOMPARE(korinmas::walk(Cell{0, 0}, wild).row <= 2, true);
    }

    // A step has two frames, so a frame lasts half the speed: 0.7 s gives 350 ms. 0.501 s gives
    // 250.5, which rounds to 251, and 0 is raised to 1 so that the interval is never zero.
    void frameIntervals_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("0.5") << 0.5 << 250;
        QTest::newRow("0.6") << 0.6 << 300;
        QTest::newRow("0.7") << 0.7 << 350;
        QTest::newRow("1.0") << 1.0 << 500;
        QTest::newRow("half rounds away from zero") << 0.501 << 251;
        QTest::newRow("never below 1") << 0.0 << 1;
    }
    void frameIntervals()
    {
        QFETCH(double, speed);
        QFETCH(int, milliseconds);
        QCOMPARE(korinmas::frameIntervalMs(speed), milliseconds);
    }

    // 5 steps at 0.5 s: "3", "2", "1", "Olg'a" for 700 ms each with a click each, then 10 frames
    // of 250 ms, walker and arrow in turn, then the guess.
    void countdownThenTenFrames()
    {
        SoundEars ears;
        SteppedTime time;
        Stack stack;
        auto *screen = stack.push(new KorinmasQadamlarGameScreen(5, 3, 3, 0.5, 1));
        button(screen, "stepButton")->click();
        QCOMPARE(screen->phase(), Phase::Countdown);
        QCOMPARE(labelText(screen, "countdown"), QStringLiteral("3"));
        // advanceUntil() returns the milliseconds that passed. Four words of 700 ms make 2800, and
        // 30 ms either way are allowed.
        const int countdown = time.advanceUntil([screen] { return screen->phase() == Phase::Arrows; }, 10000);
        QVERIFY2(std::abs(countdown - 4 * korinmas::kCountdownMs) <= 30,
                 qPrintable(QString::number(countdown)));
        QCOMPARE(ears.clicks(), 4);

        QCOMPARE(screen->frames().size(), 10);
        QCOMPARE(screen->frames(), korinmas::framesOf(screen->path()));
        // Even indexes show the walker and odd ones the arrow, so step n, counted from 0, owns
        // frames 2n and 2n + 1.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(screen->frames()[i].kind,
                     i % 2 ? korinmas::FrameKind::Arrow : korinmas::FrameKind::Person);
        QList<int> lengths;
        int last = screen->frameIndex();
        QCOMPARE(last, 0);
        // Each pass measures how long one frame stays. The tenth has no successor to change the
        // index, so the wait also ends when the phase does; without that its length would not be
        // measured. `last` is captured by value, which works because the lambda is made anew in
        // each pass.
        while (screen->phase() == Phase::Arrows) {
            const int took = time.advanceUntil(
                [screen, last] { return screen->frameIndex() != last || screen->phase() != Phase::Arrows; },
                2000);
            lengths << took;
            last = screen->frameIndex();
        }
        QCOMPARE(lengths.size(), 10);
        for (const int length : lengths)
            QVERIFY2(std::abs(length - 250) <= 20, qPrintable(QString::number(length)));
        QCOMPARE(screen->phase(), Phase::Guess);
        QCOMPARE(runningTimers(screen), 0);
        // Still the four clicks of the countdown: the frames themselves make no sound.
        QCOMPARE(ears.clicks(), 4);
    }

    // A second start takes the first countdown's place: one periodic run, timed from the second.
    void oneTimerAtATime()
    {
        SoundEars ears;
        SteppedTime time;
        Stack stack;
        auto *screen = stack.push(new KorinmasQadamlarGameScreen(3, 3, 3, 1.0, 1));
        screen->qadamTashla();
        time.advance(500);
        // The pointer turns null if the screen deletes the old animation, so the check below
        // accepts both a stopped run and a deleted one.
        QPointer<QAbstractAnimation> first = screen->runningTimer();
        screen->qadamTashla();
        QVERIFY(!first || first->state() != QAbstractAnimation::Running);
        QCOMPARE(runningTimers(screen), 1);
        // 650 ms after the second start is 1150 ms after the first. A countdown still timed from
        // the first would have left "3" at 700 ms, so reading "3" here shows that the time began
        // again.
        time.advance(650);
        QCOMPARE(screen->countdownText(), QStringLiteral("3"));
        time.advanceUntil([screen] { return screen->phase() == Phase::Arrows; }, 5000);
        QCOMPARE(runningTimers(screen), 1);
    }

    // A route back to the start makes the start cell the right answer; rounds 1 offers "Tugatish",
    // which closes the game; the numbers are 1 to 9 in a new arrangement.
    void rightAnswerInTheLastRound()
    {
        SoundEars ears;
        SteppedTime time;
        // Up, down, up, down; then the shuffle's draws.
        ScriptedRandom random(scripted({0, 0, 0, 0}));
        Stack stack;
        // The QPointer becomes null when the screen is deleted, which is how the end of the test
        // sees that the game has closed.
        QPointer<KorinmasQadamlarGameScreen> screen =
            stack.push(new KorinmasQadamlarGameScreen(4, 3, 3, 0.5, 1));
        // A draw of 0 takes the first allowed direction: Up from the middle (1, 1), then Down from
        // (0, 1), where Up would leave the grid. Two such pairs bring the walker back to (1, 1).
        QCOMPARE(screen->path(),
                 (QList<Direction>{Direction::Up, Direction::Down, Direction::Up, Direction::Down}));
        QCOMPARE(screen->finalCell(), screen->start());
        playToGuess(time, screen);
        QList<int> numbers = screen->cellNumbers().value();
        // Sorting a copy shows that each number from 1 to 9 occurs exactly once, whatever the
        // arrangement.
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(labelText(screen, "prompt"), korinmas::kPrompt);
        QAbstractButton *target = cell(screen, Cell{1, 1});
        // Index 4 belongs to the cell in row 1, column 1 of a 3 x 3 grid: 1 * 3 + 1.
        QCOMPARE(target->text(), QString::number(screen->cellNumbers()->at(4)));
        target->click();
        QCOMPARE(screen->correct(), std::optional<bool>(true));
        QCOMPARE(labelText(screen, "resultText"), QStringLiteral("Barakalla!"));
        QCOMPARE(ears.plays(), QStringList{QStringLiteral("play sounds/barakalla.mp3")});
        settle();
        QAbstractButton *finish = button(screen, "resultButton");
        QCOMPARE(finish->text(), QStringLiteral("Tugatish"));
        QCOMPARE(finish->width(), korinmas::kResultButtonWidth);
        finish->click();
        QTRY_VERIFY(!screen);
    }

    // One guess only: a wrong cell ends the game with "Sozlamalarga qaytish"; a second tap does
    // nothing and plays nothing.
    void wrongAnswerEndsTheGame()
    {
        SoundEars ears;
        SteppedTime time;
        Stack stack;
        // Five rounds are set, so the game below ends because of the wrong answer and not because
        // the rounds ran out.
        QPointer<KorinmasQadamlarGameScreen> screen =
            stack.push(new KorinmasQadamlarGameScreen(3, 4, 3, 0.5, 5));
        playToGuess(time, screen);
        const Cell right = screen->finalCell();
        // The next column, wrapping from 3 to 0 on a grid 4 across, is always on the grid and
        // never the right one.
        const Cell wrong{right.row, (right.col + 1) % 4};
        QAbstractButton *wrongCell = cell(screen, wrong);
        wrongCell->click();
        QCOMPARE(screen->correct(), std::optional<bool>(false));
        QCOMPARE(labelText(screen, "resultText"), QStringLiteral("Ming afsus, qayta urinib ko'ring"));
        // The second tap is on the right cell, so a screen that accepted it would turn the result
        // to true and play the other sound.
        screen->cellTap(right.row, right.col);
        QCOMPARE(screen->correct(), std::optional<bool>(false));
        QCOMPARE(ears.plays(), QStringList{QStringLiteral("play sounds/ming_afsus.mp3")});
        settle();
        QCOMPARE(button(screen, "resultButton")->text(), QStringLiteral("Sozlamalarga qaytish"));
        button(screen, "resultButton")->click();
        QTRY_VERIFY(!screen);
    }

    // A right answer before the last round goes on: "Keyingi tur", round 2 from the middle cell
    // with a new route, numbers dealt anew.
    void roundsGoOn()
    {
        SoundEars ears;
        SteppedTime time;
        Stack stack;
        auto *screen = stack.push(new KorinmasQadamlarGameScreen(6, 9, 9, 0.5, 2));
        playToGuess(time, screen);
        // Copied now, because the next round clears the numbers until its own guess.
        const QList<int> first = *screen->cellNumbers();
        cell(screen, screen->finalCell())->click();
        settle();
        QCOMPARE(button(screen, "resultButton")->text(), QStringLiteral("Keyingi tur"));
        button(screen, "resultButton")->click();
        QCOMPARE(screen->round(), 2);
        QCOMPARE(screen->phase(), Phase::Start);
        QCOMPARE(screen->start(), (Cell{4, 4}));
        QCOMPARE(screen->path().size(), 6);
        // -1 stands for no frame shown yet; the first frame of a round is 0.
        QCOMPARE(screen->frameIndex(), -1);
        // Both are optionals: `!` asks here whether a value is absent, not whether the answer was
        // wrong.
        QVERIFY(!screen->cellNumbers() && !screen->correct());
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Ko'rinmas qadamlar · Tur 2/2"));
        settle();
        playToGuess(time, screen);
        // 81! arrangements: the same one twice means the numbers were not dealt again.
        QVERIFY(*screen->cellNumbers() != first);
        cell(screen, screen->finalCell())->click();
        settle();
        QCOMPARE(button(screen, "resultButton")->text(), QStringLiteral("Tugatish"));
    }

    // 1000 ms falls in the second countdown word, which runs from 700 to 1400. 3300 ms is 500 ms
    // into the arrows, which start at 2800 and last 10 * 250 = 2500 ms.
    void leavingStopsTheRound_data()
    {
        QTest::addColumn<int>("after");
        QTest::newRow("during the countdown") << 1000;
        QTest::newRow("during the arrows") << 3300;
    }
    // The back arrow ends the round: no click, frame or sound follows, and no run is left.
    void leavingStopsTheRound()
    {
        QFETCH(int, after);
        SoundEars ears;
        SteppedTime time;
        Stack stack;
        auto *screen = stack.push(new KorinmasQadamlarGameScreen(5, 3, 3, 0.5, 1));
        KeepAlive keep;
        // The screen is read after goBack() has taken it off the navigator, and is then deleted by
        // the test itself. The filter therefore goes on before leaving and comes off just before
        // the delete.
        screen->installEventFilter(&keep);
        button(screen, "stepButton")->click();
        time.advance(after);
        const Phase phase = screen->phase();
        const QString text = screen->countdownText();
        const int frame = screen->frameIndex();
        const QStringList calls = ears.calls;
        screen->goBack();
        QVERIFY(!Navigator::holds(screen));
        // A whole round takes 2800 + 2500 = 5300 ms, so 10 s would bring out any step that still
        // runs.
        time.advance(10000);
        QCOMPARE(screen->phase(), phase);
        QCOMPARE(screen->countdownText(), text);
        QCOMPARE(screen->frameIndex(), frame);
        QCOMPARE(ears.calls, calls);
        QCOMPARE(runningTimers(screen), 0);
        screen->cellTap(0, 0);
        QCOMPARE(ears.plays(), QStringList());
        screen->removeEventFilter(&keep);
        delete screen;
    }

    // A channel that answers errors (an unknown name, no plug-in) changes nothing in the game.
    void failingSoundsKeepTheGameGoing()
    {
        SoundEars ears(true);
        SteppedTime time;
        Stack stack;
        QPointer<KorinmasQadamlarGameScreen> screen =
            stack.push(new KorinmasQadamlarGameScreen(3, 3, 3, 0.5, 1));
        playToGuess(time, screen);
        cell(screen, screen->finalCell())->click();
        QCOMPARE(screen->phase(), Phase::Result);
        // The attempt is counted although it was answered with an error, so the screen did ask for
        // its sound, and asked once.
        QCOMPARE(ears.plays().size(), 1);
        settle();
        // Without an engine at all the sounds stay silent too.
        platform::setEngine(nullptr);
        sounds::play(sounds::kBarakalla);
        sounds::click();
        // The game is closed while no engine is set, so leaving the result must not need one
        // either.
        button(screen, "resultButton")->click();
        QTRY_VERIFY(!screen);
        platform::setEngine(ears.engine);
    }
};

// A count row has two states: the text in its field and the number the screen gives out. Typing
// changes the number at once, held within its range, while the text stays as typed until Enter or
// a tap elsewhere rewrites it.
class GameSettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Steps run from 3 to 20, width and height from 3 to 9, rounds from 1 to 20. Text that is
    // empty or no number stores 3 for the height, which is both its least and its starting value.
    void typingStoresClampedNumbers_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("afterEnter");
        QTest::newRow("steps below 3") << "stepsRow"
                                       << "2" << 3 << "3";
        QTest::newRow("steps in range") << "stepsRow"
                                        << "17" << 17 << "17";
        QTest::newRow("steps above 20") << "stepsRow"
                                        << "45" << 20 << "20";
        QTest::newRow("width above 9") << "widthRow"
                                       << "12" << 9 << "9";
        QTest::newRow("height emptied") << "heightRow"
                                        << "" << 3 << "3";
        QTest::newRow("height not a number") << "heightRow"
                                             << "abc" << 3 << "3";
        QTest::newRow("rounds zero") << "roundsRow"
                                     << "0" << 1 << "1";
        QTest::newRow("rounds with blanks") << "roundsRow"
                                            << " 8 " << 8 << "8";
    }
    void typingStoresClampedNumbers()
    {
        QFETCH(QString, row);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(QString, afterEnter);
        Stack stack;
        auto *screen = stack.push(new KorinmasQadamlarSettingsScreen);
        // A name that matches none of the three falls through to rounds(), so a data row for a new
        // field needs its own branch here.
        const auto value = [screen, row] {
            return row == QLatin1String("stepsRow")    ? screen->steps()
                   : row == QLatin1String("widthRow")  ? screen->gridWidth()
                   : row == QLatin1String("heightRow") ? screen->gridHeight()
                                                       : screen->rounds();
        };
        QLineEdit *field = screen->findChild<CountInputRow *>(row)->field();
        field->setFocus();
        field->selectAll();
        // The empty data row sends no keys at all, so the old text has to be deleted by a key of
        // its own.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
        QCOMPARE(value(), stored);
        // The text must not be corrected while typing: "17" passes through "1", and rewriting that
        // to "3" would turn the next key into "37".
        QCOMPARE(field->text(), typed);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), afterEnter);
        QCOMPARE(value(), stored);
    }

    // A tap outside the field rewrites it as Enter does.
    void tapOutsideCommits()
    {
        Stack stack;
        auto *screen = stack.push(new KorinmasQadamlarSettingsScreen);
        // A field gets keyboard focus only in an active window, and the commit tested here depends
        // on the field having focus to lose.
        stack.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(stack.window.get()));
        QLineEdit *field = screen->stepsRow()->field();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("2"));
        QCOMPARE(screen->steps(), 3);
        QTest::mouseClick(screen->speedRow()->label(), Qt::LeftButton);
        QTRY_COMPARE(field->text(), QStringLiteral("3"));
    }

    // Minus and plus stop at the ends; speed moves in exact tenths between 0.5 and 1.0.
    void buttonsStopAtTheEnds()
    {
        Stack stack;
        auto *screen = stack.push(new KorinmasQadamlarSettingsScreen);
        QCOMPARE(screen->steps(), 5);
        QCOMPARE(screen->gridWidth(), 3);
        QCOMPARE(screen->gridHeight(), 3);
        QCOMPARE(screen->speed(), 0.5);
        QCOMPARE(screen->rounds(), 1);
        QVERIFY(!screen->widthRow()->minusButton()->isEnabled());
        QVERIFY(!screen->heightRow()->minusButton()->isEnabled());
        QVERIFY(!screen->roundsRow()->minusButton()->isEnabled());
        QVERIFY(!screen->speedRow()->minusButton()->isEnabled());
        // Steps start at 5, so two presses reach the minimum of 3; the other rows already start at
        // theirs.
        screen->stepsRow()->minusButton()->click();
        screen->stepsRow()->minusButton()->click();
        QCOMPARE(screen->steps(), 3);
        QVERIFY(!screen->stepsRow()->minusButton()->isEnabled());
        QCOMPARE(screen->stepsRow()->field()->text(), QStringLiteral("3"));
        // Stops as soon as plus is disabled; `times` only bounds the loop if that never happens.
        // 30 is enough for the longest way, from 1 to 20 rounds.
        const auto toTop = [](CountInputRow *row, int times) {
            for (int i = 0; i < times && row->plusButton()->isEnabled(); ++i)
                row->plusButton()->click();
        };
        toTop(screen->stepsRow(), 30);
        toTop(screen->widthRow(), 30);
        toTop(screen->roundsRow(), 30);
        QCOMPARE(screen->steps(), 20);
        QCOMPARE(screen->gridWidth(), 9);
        // The height was not touched, so raising the width must leave it at 3.
        QCOMPARE(screen->gridHeight(), 3);
        QCOMPARE(screen->rounds(), 20);
        for (CountInputRow *row : {screen->stepsRow(), screen->widthRow(), screen->roundsRow()})
            QVERIFY(!row->plusButton()->isEnabled());
        QStringList labels;
        // Five presses lead from 0.5 to 1.0. The limit of 8 leaves room for extra labels, which
        // would make the comparison below fail if plus stayed enabled too long.
        for (int i = 0; i < 8 && screen->speedRow()->plusButton()->isEnabled(); ++i) {
            screen->speedRow()->plusButton()->click();
            labels << screen->speedRow()->label()->text();
        }
        QCOMPARE(labels, (QStringList{"0.6 soniya", "0.7 soniya", "0.8 soniya", "0.9 soniya", "1.0 soniya"}));
        QCOMPARE(screen->speed(), 1.0);
        screen->speedRow()->minusButton()->click();
        QCOMPARE(screen->speed(), 0.9);
    }

    // The card opens the settings; "Boshlash" starts a game with the values set; when it closes
    // the settings show them again.
    void listOpensTheGameWithTheSettings()
    {
        SoundEars ears;
        Stack stack;
        auto *list = stack.push(new GamesListScreen);
        QCOMPARE(list->appBar()->title()->text(), QStringLiteral("O'yinlar"));
        auto *card = list->findChild<QAbstractButton *>(QStringLiteral("korinmasQadamlarCard"));
        QCOMPARE(card->accessibleName(), QStringLiteral("Ko'rinmas qadamlar"));
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
        KorinmasQadamlarSettingsScreen *settings = nullptr;
        // The cast gives null while another screen is on top, so the macro tries again until the
        // settings are there. The assignment inside keeps the pointer for the lines below.
        QTRY_VERIFY((settings = qobject_cast<KorinmasQadamlarSettingsScreen *>(stack.navigator->top())));
        QTRY_VERIFY(settings->isVisible());
        QCOMPARE(settings->appBar()->title()->text(), QStringLiteral("O'yin sozlamalari"));
        QLineEdit *steps = settings->stepsRow()->field();
        steps->selectAll();
        QTest::keyClicks(steps, QStringLiteral("7"));
        QTest::keyClick(steps, Qt::Key_Return);
        // Six presses take the width from 3 to 9, and two take the speed from 0.5 to 0.7.
        for (int i = 0; i < 6; ++i)
            settings->widthRow()->plusButton()->click();
        settings->speedRow()->plusButton()->click();
        settings->speedRow()->plusButton()->click();
        QLineEdit *rounds = settings->roundsRow()->field();
        rounds->selectAll();
        // No Enter follows here, unlike for the steps: the game has to get 4 rounds from the
        // number stored while typing.
        QTest::keyClicks(rounds, QStringLiteral("4"));
        settings->findChild<QAbstractButton *>(QStringLiteral("startButton"))->click();
        KorinmasQadamlarGameScreen *game = nullptr;
        QTRY_VERIFY((game = qobject_cast<KorinmasQadamlarGameScreen *>(stack.navigator->top())));
        QCOMPARE(game->steps(), 7);
        // Width becomes columns and height becomes rows; 9 and 3 differ, so swapped arguments
        // would show.
        QCOMPARE(game->cols(), 9);
        QCOMPARE(game->rows(), 3);
        QCOMPARE(game->speed(), 0.7);
        QCOMPARE(game->rounds(), 4);
        QTRY_VERIFY(game->isVisible());
        game->goBack();
        // The same settings object has to come back to the top, not a new one with the starting
        // values.
        QTRY_COMPARE(stack.navigator->top(), settings);
        QCOMPARE(settings->stepsRow()->field()->text(), QStringLiteral("7"));
        QCOMPARE(settings->widthRow()->field()->text(), QStringLiteral("9"));
        QCOMPARE(settings->speedRow()->label()->text(), QStringLiteral("0.7 soniya"));
        QCOMPARE(settings->rounds(), 4);
    }
};

// Both classes use Q_OBJECT inside a .cpp, so the .moc include below is needed and has to stay
// after their definitions.
TOVREL_REGISTER_TEST(HiddenStepsTest);
TOVREL_REGISTER_TEST(GameSettingsTest);

#include "hidden_steps_test.moc"
