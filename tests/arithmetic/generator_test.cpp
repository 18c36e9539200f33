/*
 * Judges MisollarGenerator by an abacus model written separately for the tests. judgeStep() plays
 * a step over the rods and says whether the chosen families allow it. checkChain() applies that to
 * generated chains, and bruteSteps() uses it to list every legal step for comparison with the
 * generator's tables. The remaining tests pin down step caps, refusal messages, the context cache,
 * repeatability by seed and the operand ranges of multiplication and division. Helpers that fail a
 * test return only from themselves, so their callers have to look at the test's state.
 */
#include "support/test_main.h"

#include "arith_test_util.h"

#include "models/misollar_generator.h"

#include <QSet>

#include <map>
#include <random>
#include <set>

using arith_test::onlyFamily;

namespace {

// ---- an abacus of its own, rod by rod and bead by bead, to judge the generator's steps

struct Rod {
    int heaven = 0; // the five bead, set or not
    int earth = 0;  // earth beads set, 0 to 4
    // Splits a digit from 0 to 9 into beads: 7 becomes the five bead and 2 earth beads.
    static Rod of(int digit) { return {digit / 5, digit % 5}; }
    int digit() const { return heaven * 5 + earth; }
};

bool canSetDirectly(const Rod &rod, int n)
{
    // Splits n into a five and ones and asks whether both parts are still free. On a rod showing
    // 3, adding 6 works, as the five bead and one earth bead are free. On a rod showing 4, adding
    // 1 does not, because no earth bead is left.
    return n / 5 <= 1 - rod.heaven && n % 5 <= 4 - rod.earth;
}

bool canClearDirectly(const Rod &rod, int n)
{
    // The reverse check: both parts of n must already be set. From 6, taking 5 works, but from 5,
    // taking 1 fails, since no earth bead is set.
    return n / 5 <= rod.heaven && n % 5 <= rod.earth;
}

// The family a rod's move needs ("" for a plain move), and whether it passes one to the next rod.
struct RodMove {
    QString family;
    bool passesOn = false;
    // When this is false the family is empty as well, so callers have to test it before they read
    // an empty family as a plain move.
    bool legal = true;
};

RodMove addOnRod(const Rod &rod, int n)
{
    // A sum below 10 stays on this rod, so the move is either plain or needs the five bead. For 4
    // + 3 only the second works: set the five and clear 5 − 3 = 2 earth beads, giving 7.
    if (rod.digit() + n < 10) {
        if (canSetDirectly(rod, n))
            return {};
        // +n = +5 − (5 − n): the five bead must be free and enough earth beads set.
        if (n < 5 && rod.heaven == 0 && rod.earth >= 5 - n)
            return {QStringLiteral("kichik_plus")};
        return {QString(), false, false};
    }
    // Here +n is played as +10 − (10 − n). For 7 + 8, taking 2 is a plain move, hence katta_plus.
    // For 6 + 7, taking 3 from five and one is not plain, hence mix_plus. With n up to 5 the
    // amount taken includes the five bead and comes off directly, so mix arises for 6 to 9 only.
    return {canClearDirectly(rod, 10 - n) ? QStringLiteral("katta_plus") : QStringLiteral("mix_plus"), true};
}

RodMove takeFromRod(const Rod &rod, int n)
{
    // Enough is on the rod, so nothing is borrowed. For 6 − 3 the single earth bead is too few:
    // clear the five and set 5 − 3 = 2, which gives 3 by kichik_minus.
    if (rod.digit() >= n) {
        if (canClearDirectly(rod, n))
            return {};
        // −n = −5 + (5 − n): the five bead must be set and room for the earth beads.
        if (n < 5 && rod.heaven == 1 && rod.earth + 5 - n <= 4)
            return {QStringLiteral("kichik_minus")};
        return {QString(), false, false};
    }
    // Here −n is played as −10 + (10 − n). For 2 − 8, setting 2 more earth beads is plain, hence
    // katta_minus. For 3 − 7, adding 3 does not fit the free earth beads, hence mix_minus.
    return {canSetDirectly(rod, 10 - n) ? QStringLiteral("katta_minus") : QStringLiteral("mix_minus"), true};
}

struct Judged {
    // The result is meaningful only while legal is true, because the early returns for forbidden
    // moves leave it at 0.
    bool legal = true;
    bool formula = false;
    bool carried = false;
    long long result = 0;
};

// Moves `step` (signed) onto `value` rod by rod as a person would, each amount being the step's
// digit and what the rod below passed on.
Judged judgeStep(long long value, long long step, const FormulaUnitMap &units)
{
    Judged judged;
    const bool add = step > 0;
    // Works on the size of the step, with the sign kept in add. The rods are filled units first,
    // so index 0 is the lowest digit and unused higher rods hold 0.
    long long rest = add ? step : -step;
    int rods[8];
    long long copy = value;
    for (int &rod : rods) {
        rod = int(copy % 10);
        copy /= 10;
    }
    int carry = 0;
    for (int column = 0; column < 8; ++column) {
        // What the lower rod passed on joins this rod's own digit as one move. For 27 + 15, the
        // units rod plays 7 + 5 as katta_plus with unit 5 and shows 2, and the tens rod then plays
        // 1 + 1 = 2 at once, which makes 42.
        const int amount = int(rest % 10) + carry;
        rest /= 10;
        carry = 0;
        if (amount == 0)
            continue;
        // A digit 9 with a carry makes 10, which cannot be played on one rod. This has to be
        // checked before the rod functions, whose rules assume amounts from 1 to 9.
        if (amount > 9) {
            judged.legal = false;
            return judged;
        }
        const Rod rod = Rod::of(rods[column]);
        const RodMove move = add ? addOnRod(rod, amount) : takeFromRod(rod, amount);
        // The family must contain the amount actually played, carry included, and not just the
        // digit of the step. In the example above, 27 + 15 is legal only if katta_plus contains 5.
        if (!move.legal || (!move.family.isEmpty() && !units.units(move.family).contains(amount))) {
            judged.legal = false;
            return judged;
        }
        judged.formula = judged.formula || !move.family.isEmpty();
        judged.carried = judged.carried || move.passesOn;
        const int next = add ? rods[column] + amount : rods[column] - amount;
        // Adding 10 first keeps the remainder from being negative: 7 + 5 gives 12 and shows 2,
        // while 2 − 8 gives −6 and shows 4.
        rods[column] = (next + 10) % 10;
        carry = move.passesOn ? 1 : 0;
    }
    // A carry left after the highest rod means that the number no longer fits or, for a
    // subtraction, that the value would fall below zero.
    if (carry) {
        judged.legal = false;
        return judged;
    }
    long long result = 0;
    for (int column = 7; column >= 0; --column)
        result = result * 10 + rods[column];
    judged.result = result;
    // The digits read back from the rods must equal ordinary arithmetic, so a slip in the rod
    // rules makes the step illegal and is not passed on as a wrong result.
    judged.legal = result == value + step;
    return judged;
}

int digitsOf(long long value)
{
    // The sign does not count as a digit, and 0 counts as one digit long.
    return int(QString::number(value < 0 ? -value : value).size());
}

struct Settings {
    FormulaUnitMap units;
    QString operation = QStringLiteral("mixed");
    int count = 5;
    QList<int> xona{1};
    QString difficulty = QStringLiteral("medium");

    QList<int> digits() const
    {
        // Keeps lengths from 1 to 4, once each and in ascending order: {2, 1, 2, 5} becomes {1,
        // 2}. min() and max() take the first and last entry, so at least one valid length is
        // needed.
        QList<int> digits;
        for (int d : xona)
            if (d >= 1 && d <= 4 && !digits.contains(d))
                digits << d;
        std::sort(digits.begin(), digits.end());
        return digits;
    }
    bool hasFormulas() const
    {
        for (const QString &key : arif::familyKeys())
            if (!units.units(key).isEmpty())
                return true;
        return false;
    }
    bool upTo20() const
    {
        // With one-digit numbers alone, a katta or mix step needs a value that crosses ten. Those
        // settings therefore run up to 20 instead of stopping at 9.
        if (digits() != QList<int>{1})
            return false;
        for (const char *key : {"katta_plus", "katta_minus", "mix_plus", "mix_minus"})
            if (!units.units(QLatin1String(key)).isEmpty())
                return true;
        return false;
    }
    int min() const
    {
        // The smallest number of the shortest length: {2, 3} gives 10.
        int result = 1;
        for (int i = 1; i < digits().first(); ++i)
            result *= 10;
        return result;
    }
    int max() const
    {
        if (upTo20())
            return 20;
        // The largest number of the longest length: {1, 2} gives 99. The case of 20 has to be
        // handled first, since its digit count alone would give 9.
        int result = 1;
        for (int i = 0; i < digits().last(); ++i)
            result *= 10;
        return result - 1;
    }
    // Lying in the range is not enough for a start. With {1, 3} the range is 1 to 999, yet 45 is
    // no start because two digits were not chosen. In the range up to 20, every value counts.
    bool startAllowed(int value) const { return upTo20() ? value <= 20 : digits().contains(digitsOf(value)); }
    QString describe() const
    {
        return QStringLiteral("%1 %2 rows %3 xona %4 %5")
            .arg(arith_test::unitsText(units), operation, QString::number(count), arith_test::listText(xona),
                 difficulty);
    }
};

Settings randomSettings(std::mt19937 &rng, bool wide)
{
    // The engine's numbers are fixed by the standard but the distributions are not, so one seed
    // can give other settings with another standard library. Checks that use these settings must
    // not rely on particular ones.
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    Settings settings;
    // {1} stands twice in the narrow list and is picked in two of five cases. The wide list brings
    // in three-digit numbers, whose tables are much larger.
    const QList<QList<int>> xonas =
        wide ? QList<QList<int>>{{3}, {1, 3}, {3, 2}} : QList<QList<int>>{{1}, {1}, {2}, {1, 2}, {2, 1}};
    settings.xona = xonas[pick(int(xonas.size()))];
    for (const QString &key : arif::familyKeys()) {
        if (!chance(0.35))
            continue;
        QList<int> units = arif::familyUnits(key);
        // Half of the chosen families keep all their units. The others get a random part in random
        // order, with at least one unit, because 1 + pick(size) gives 1 to size.
        if (chance(0.5)) {
            std::shuffle(units.begin(), units.end(), rng);
            units = units.mid(0, 1 + pick(int(units.size())));
        }
        settings.units[key] = units;
    }
    settings.operation = chance(0.7) ? QStringLiteral("mixed") : QStringLiteral("addition");
    // Gives 2 to 12 rows, and 20 rows in about one case of ten.
    settings.count = chance(0.1) ? 20 : 2 + pick(11);
    const QStringList levels{QStringLiteral("easy"), QStringLiteral("medium"), QStringLiteral("hard")};
    settings.difficulty = levels[pick(3)];
    return settings;
}

// Every property a chain must have; fails the test with the settings in the message.
void checkChain(const Settings &settings, const ArifChain &chain, std::optional<int> forced,
                const ArifChainContext &context, int &formulaInWindow)
{
    const QString where =
        settings.describe() + QStringLiteral(" chain ") + arith_test::listText(chain.numbers);
    // QFAIL returns from this lambda only, so each use is written as return fail(...) to leave
    // checkChain() as well.
    const auto fail = [&](const char *what) {
        QFAIL(qPrintable(QLatin1String(what) + QStringLiteral(": ") + where));
    };
    // The first number is the start and not a step, so there is one formula flag fewer than there
    // are numbers.
    if (chain.numbers.size() != settings.count || chain.formulaSteps.size() != settings.count - 1)
        return fail("length");
    const int start = chain.numbers.first();
    if (!settings.startAllowed(start) || start < settings.min() || start > settings.max())
        return fail("start not allowed");
    long long value = start;
    int formulas = 0;
    for (int i = 1; i < chain.numbers.size(); ++i) {
        const int step = chain.numbers[i];
        // The length is measured without the sign, so subtractions follow the same digit counts as
        // additions.
        if (step == 0 || !settings.digits().contains(digitsOf(step)))
            return fail("step of a length not chosen");
        if (step < 0 && settings.operation == QLatin1String("addition"))
            return fail("a subtraction in additions only");
        // The step is judged from the value before it, because the beads already set decide which
        // family is needed. Its flag is at i − 1, as the start has none.
        const Judged judged = judgeStep(value, step, settings.units);
        if (!judged.legal)
            return fail("a rod move the families do not allow");
        if (judged.formula != chain.formulaSteps[i - 1])
            return fail("formula flag differs from the rods");
        if (!settings.hasFormulas() && judged.carried)
            return fail("a carry without families");
        value += step;
        // Every running value has to stay in the range, not just the last one. Its digit count is
        // free, however: with {1, 3} a chain may pass through 45.
        if (value < settings.min() || value > settings.max())
            return fail("running value out of range");
        formulas += judged.formula ? 1 : 0;
    }
    const int steps = settings.count - 1;
    if (settings.hasFormulas()) {
        if (formulas < 1 || formulas > steps)
            return fail("formula steps outside 1..n");
        const auto [low, high] =
            arif::targetWindow(arif::activeSingleFamily(settings.units), settings.difficulty, steps);
        // Only counted here and not failed, since the generator may widen its window. The test
        // that calls this checks the share over all chains.
        formulaInWindow += formulas >= low && formulas <= high ? 1 : 0;
        if (forced && digitsOf(start) != *forced) {
            // Only allowed when no start of that length meets the target window.
            const std::uint32_t mask = arif::rangeMask(low, high);
            for (int v = context.min; v <= context.max; ++v)
                if (context.startAllowed(v) && digitsOf(v) == *forced && (context.formulaCounts(0, v) & mask))
                    return fail("start not of the forced length");
        }
    } else if (forced && digitsOf(start) != *forced) {
        // Without families there is no window to meet, so one listed start of the forced length is
        // enough to make the choice wrong.
        for (int v : context.starts)
            if (digitsOf(v) == *forced)
                return fail("start not of the forced length");
    }
}

// Every legal step of every value, from the independent abacus, without any cap.
std::map<int, std::set<std::pair<int, bool>>> bruteSteps(const Settings &settings)
{
    std::map<int, std::set<std::pair<int, bool>>> steps;
    for (int v = settings.min(); v <= settings.max(); ++v) {
        // Creates the entry even if no step turns out to be legal, so that later lookups with at()
        // find an empty set and do not throw.
        auto &of = steps[v];
        for (int length : settings.digits()) {
            // For length 2 the loop runs from 10 to 99. Starting at the lowest number of each
            // length keeps the lengths from overlapping.
            int low = 1;
            for (int i = 1; i < length; ++i)
                low *= 10;
            for (int s = low; s < low * 10; ++s) {
                for (const int sign : {1, -1}) {
                    if (sign < 0 && settings.operation != QLatin1String("mixed"))
                        continue;
                    const long long target = v + sign * s;
                    if (target < settings.min() || target > settings.max())
                        continue;
                    const Judged judged = judgeStep(v, sign * s, settings.units);
                    if (judged.legal)
                        of.insert({sign * s, judged.formula});
                }
            }
        }
    }
    return steps;
}

} // namespace

class GeneratorTest : public QObject {
    Q_OBJECT
private slots:
    void chainsKeepEveryRuleOverManySettingsAndSeeds()
    {
        std::mt19937 rng(20261216);
        int chains = 0;
        int refused = 0;
        int planned = 0;
        int inWindow = 0;
        for (int round = 0; round < 500; ++round) {
            // One round in a hundred uses the wide settings, which makes five of the 500.
            const Settings settings = randomSettings(rng, round % 100 == 99);
            for (int seed = 0; seed < 4; ++seed) {
                // The factor is larger than the number of seeds in a round, so no two generators
                // of this test share a seed.
                MisollarGenerator generator(std::uint64_t(round) * 7919 + seed);
                std::shared_ptr<const ArifChainContext> context;
                try {
                    context = generator.chainContext(settings.difficulty, settings.units, settings.operation,
                                                     settings.count, settings.xona);
                } catch (const ArifStateError &error) {
                    // The random settings always have a valid digit count and at least two rows,
                    // so the only refusal they can meet is that no exercise exists.
                    QCOMPARE(error.message(), arif::kNoExercise);
                    ++refused;
                    continue;
                }
                for (int index = 0; index < 3; ++index) {
                    const std::optional<int> forced = forcedXonaLenFor(settings.xona, index);
                    const ArifChain chain =
                        generator.generateChain(settings.difficulty, settings.units, settings.operation,
                                                settings.count, settings.xona, forced);
                    checkChain(settings, chain, forced, *context, inWindow);
                    // A failure inside checkChain() does not stop this function. Without this
                    // check the loops would run on and report the same fault many times.
                    if (QTest::currentTestFailed())
                        return;
                    ++chains;
                    planned += settings.hasFormulas() ? 1 : 0;
                }
                // The context asked for above and the three chains have the same key, so a single
                // build has to serve all of them.
                QCOMPARE(generator.contextBuilds(), 1);
            }
        }
        // The properties were not met by refusing: most settings make chains.
        QVERIFY2(chains > 3500, qPrintable(QStringLiteral("%1 chains, %2 refused").arg(chains).arg(refused)));
        // The window is widened only where few candidates remain.
        QVERIFY2(inWindow > planned * 0.6, qPrintable(QStringLiteral("%1 of %2").arg(inWindow).arg(planned)));
    }

    void smallFriendChainsHaveOneOrTwoFormulaStepsOfFour()
    {
        const FormulaUnitMap units = onlyFamily(QStringLiteral("kichik_plus"), {1, 2, 3, 4});
        MisollarGenerator generator(7);
        int two = 0;
        QMap<int, int> histogram;
        for (int i = 0; i < 1000; ++i) {
            const ArifChain chain =
                generator.generateChain(QStringLiteral("medium"), units, QStringLiteral("mixed"), 5, {1});
            // Starting from 0 treats the first number like a step, so the checks below cover the
            // start as well.
            long long value = 0;
            for (int number : chain.numbers) {
                QVERIFY(std::abs(number) >= 1 && std::abs(number) <= 9);
                value += number;
                QVERIFY(value >= 1 && value <= 9);
            }
            two += chain.formulaSteps.count(true) == 2 ? 1 : 0;
            const int formulas = int(chain.formulaSteps.count(true));
            QVERIFY(formulas >= 1 && formulas <= 4);
            ++histogram[formulas];
        }
        // One-digit values have few steps, so the window widens often: the widened window still
        // keeps every chain at one formula step or more, and the target of two is reached often.
        QVERIFY2(two > 200, qPrintable(QString::number(two)));
        // Widening adds chains with fewer formula steps than the target of two, but none with
        // three or four.
        QCOMPARE(histogram.value(3) + histogram.value(4), 0);
    }

    void bigFriendsWithOneDigitRunUpTo20WithBothStartLengthsAlike()
    {
        const FormulaUnitMap units{{QStringLiteral("katta_plus"), {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                   {QStringLiteral("katta_minus"), {1, 2, 3, 4, 5, 6, 7, 8, 9}}};
        MisollarGenerator generator(11);
        const auto context =
            generator.chainContext(QStringLiteral("medium"), units, QStringLiteral("mixed"), 5, {1});
        QCOMPARE(context->min, 1);
        QCOMPARE(context->max, 20);
        int twoDigitStarts = 0;
        QSet<int> startsSeen;
        for (int i = 0; i < 2000; ++i) {
            const QList<int> chain =
                generator.generateNumbers(QStringLiteral("medium"), units, QStringLiteral("mixed"), 5, {1});
            startsSeen.insert(chain.first());
            twoDigitStarts += chain.first() >= 10 ? 1 : 0;
        }
        QVERIFY(*std::max_element(startsSeen.begin(), startsSeen.end()) > 15);
        // Half of 2000 is 1000, and the standard deviation of a fair split is about 22. The bounds
        // therefore lie more than five deviations away, and a fair choice between the lengths
        // passes easily.
        QVERIFY2(twoDigitStarts > 880 && twoDigitStarts < 1120, qPrintable(QString::number(twoDigitStarts)));
    }

    void withoutFamiliesOnlyPlainBeadMovesOccur()
    {
        MisollarGenerator generator(3);
        QSet<QPair<int, int>> pairs;
        for (int i = 0; i < 2000; ++i) {
            const QList<int> chain =
                generator.generateNumbers(QStringLiteral("medium"), {}, QStringLiteral("addition"), 2, {1});
            pairs.insert({chain[0], chain[1]});
        }
        // 4 + 1 and 3 + 2 make 5, which needs the five bead and a kichik_plus step, so they must
        // be missing without families. 1 + 3 uses earth beads only and 2 + 5 sets the five bead
        // directly, so both must turn up.
        QVERIFY(!pairs.contains({4, 1}));
        QVERIFY(!pairs.contains({3, 2}));
        QVERIFY(pairs.contains({1, 3}));
        QVERIFY(pairs.contains({2, 5}));
    }

    void twoDigitSettingsStayTwoDigit()
    {
        MisollarGenerator generator(5);
        for (int i = 0; i < 300; ++i) {
            long long value = 0;
            const QList<int> chain =
                generator.generateNumbers(QStringLiteral("hard"), {}, QStringLiteral("mixed"), 6, {2});
            // The first number is included, so the start has two digits too. Steps may be negative
            // here, and digitsOf() ignores their sign.
            for (int number : chain) {
                QCOMPARE(digitsOf(number), 2);
                value += number;
                QVERIFY(value >= 10 && value <= 99);
            }
        }
    }

    void tablesAgreeWithABruteForceOverTinySettings()
    {
        std::mt19937 rng(99);
        for (int round = 0; round < 150; ++round) {
            // The narrow settings have numbers of at most two digits, so a value has at most 90 ×
            // 2 = 180 steps per length. That is below the cap of 300, without which the exact
            // comparison of steps further down would not hold.
            Settings settings = randomSettings(rng, false);
            settings.count = 2 + round % 3;
            MisollarGenerator generator(round);
            std::shared_ptr<const ArifChainContext> context;
            bool refused = false;
            try {
                context = generator.chainContext(settings.difficulty, settings.units, settings.operation,
                                                 settings.count, settings.xona);
            } catch (const ArifStateError &) {
                refused = true;
            }
            const auto steps = bruteSteps(settings);
            // Achievable formula counts over k more steps, and whether k more steps exist at all.
            std::map<int, std::set<int>> counts;
            for (int v = settings.min(); v <= settings.max(); ++v)
                counts[v] = {0};
            // Each round extends the chains by one step at the front. The counts reachable from v
            // are those of v + step, plus one if the step is a formula. Values that cannot go on
            // get no entry in next, so a later round skips steps leading to them.
            for (int k = 1; k < settings.count; ++k) {
                std::map<int, std::set<int>> next;
                for (int v = settings.min(); v <= settings.max(); ++v) {
                    for (const auto &[step, formula] : steps.at(v)) {
                        const auto after = counts.find(v + step);
                        if (after == counts.end())
                            continue;
                        for (int c : after->second)
                            next[v].insert(c + (formula ? 1 : 0));
                    }
                }
                counts = next;
            }
            bool anyChain = false;
            bool anyOneFormula = false;
            for (int v = settings.min(); v <= settings.max(); ++v) {
                if (!settings.startAllowed(v))
                    continue;
                anyChain = anyChain || !counts[v].empty();
                // With families, the measure for a refusal is whether some allowed start has a
                // chain with exactly one formula step. Without families, any complete chain is
                // enough.
                anyOneFormula = anyOneFormula || counts[v].count(1);
            }
            const QString where = settings.describe();
            QVERIFY2(refused == !(settings.hasFormulas() ? anyOneFormula : anyChain), qPrintable(where));
            if (refused)
                continue;
            for (int v = settings.min(); v <= settings.max(); ++v) {
                std::set<std::pair<int, bool>> made;
                const auto [begin, end] = context->stepsOf(v);
                for (const ArifStep *step = begin; step != end; ++step)
                    made.insert({step->value, step->formula});
                // The sets must be equal, so this catches missing steps, extra steps and wrong
                // formula flags alike.
                QVERIFY2(made == steps.at(v), qPrintable(where + QStringLiteral(" value %1").arg(v)));
                if (settings.hasFormulas()) {
                    std::uint32_t bits = 0;
                    // There are at most 4 rows and so at most 3 formula steps, which keeps the
                    // shift well inside 32 bits.
                    for (int c : counts[v])
                        bits |= 1u << c;
                    QVERIFY2(context->formulaCounts(0, v) == bits,
                             qPrintable(where + QStringLiteral(" value %1").arg(v)));
                } else {
                    const bool start = settings.startAllowed(v) && !counts[v].empty();
                    // A usable start must be listed exactly once, as a second entry would make it
                    // more likely to be drawn. A start that leads to no complete chain must not be
                    // listed.
                    QCOMPARE(std::count(context->starts.begin(), context->starts.end(), v) == 1, start);
                }
            }
        }
    }

    void stepEnumerationKeepsItsCaps()
    {
        // Three-digit numbers and mixed steps: far more steps exist than the 300 kept per length.
        MisollarGenerator generator(1);
        const auto context =
            generator.chainContext(QStringLiteral("medium"), {}, QStringLiteral("mixed"), 3, {3, 2});
        std::size_t most = 0;
        for (int v = context->min; v <= context->max; ++v) {
            const auto [begin, end] = context->stepsOf(v);
            std::size_t twoDigit = 0;
            // Only lengths 2 and 3 are chosen, so the steps not counted here have three digits,
            // and their number follows by subtraction.
            for (const ArifStep *step = begin; step != end; ++step)
                twoDigit += digitsOf(step->value) == 2 ? 1 : 0;
            QVERIFY(twoDigit <= 300);
            QVERIFY(std::size_t(end - begin) - twoDigit <= 300);
            most = std::max(most, std::size_t(end - begin));
        }
        // More than 300 steps in total shows that the cap applies to each length separately and
        // not to all steps of a value together.
        QVERIFY(most > 300);
    }

    void failuresCarryTheirMessages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("xona");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("no digit count")
            << 5 << QList<int>{} << QString() << QStringLiteral("mixed") << arif::kNoXona;
        // Five is not a usable length, so nothing remains and the message is the same as for an
        // empty list.
        QTest::newRow("only five digits")
            << 5 << QList<int>{5} << QString() << QStringLiteral("mixed") << arif::kNoXona;
        QTest::newRow("one number") << 1 << QList<int>{1} << QString() << QStringLiteral("mixed")
                                    << arif::kTooFewRows;
        // The only family chosen needs subtractions, which this operation excludes, so no chain
        // could contain a formula step.
        QTest::newRow("only small friend minus in additions")
            << 5 << QList<int>{1} << QStringLiteral("kichik_minus") << QStringLiteral("addition")
            << arif::kNoExercise;
        // One row more than the 200 that a later test still gets a chain for.
        QTest::newRow("a stored 201 rows")
            << 201 << QList<int>{1} << QString() << QStringLiteral("mixed") << arif::kNoExercise;
        QTest::newRow("a stored 201 rows with formulas") << 201 << QList<int>{4} << QStringLiteral("mix_plus")
                                                         << QStringLiteral("mixed") << arif::kNoExercise;
        QTest::newRow("a stored huge row count") << std::numeric_limits<int>::max() << QList<int>{1}
                                                 << QString() << QStringLiteral("mixed") << arif::kNoExercise;
    }

    void failuresCarryTheirMessages()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, xona);
        QFETCH(QString, family);
        QFETCH(QString, operation);
        QFETCH(QString, message);
        MisollarGenerator generator(1);
        FormulaUnitMap units;
        // The family gets all its units, so a refusal cannot come from a thin choice of units.
        if (!family.isEmpty())
            units[family] = arif::familyUnits(family);
        try {
            generator.generateNumbers(QStringLiteral("medium"), units, operation, count, xona);
            QFAIL("no failure");
        } catch (const ArifStateError &error) {
            QCOMPARE(error.message(), message);
        }
        // A failed build is tried twice and never cached.
        QCOMPARE(generator.contextBuilds(), 2);
        QCOMPARE(generator.cachedContexts(), 0);
    }

    void aLongStoredChainWithFormulasStillWorksInsideTheLimit()
    {
        // 200 rows: formula counts beyond 31 fall off the tables, and chains are still made.
        const FormulaUnitMap units = onlyFamily(QStringLiteral("kichik_plus"), {1, 2, 3, 4});
        MisollarGenerator generator(8);
        const ArifChain chain =
            generator.generateChain(QStringLiteral("hard"), units, QStringLiteral("mixed"), 200, {1});
        QCOMPARE(chain.numbers.size(), 200);
        QVERIFY(chain.formulaSteps.count(true) >= 1);
        // The mask has bits 0 to 31, and the parts of a range outside them are dropped. So 100 to
        // 140 leaves nothing, −3 to 40 sets all the bits, 31 sets only the top bit, and a reversed
        // range is empty.
        QCOMPARE(arif::rangeMask(100, 140), 0u);
        QCOMPARE(arif::rangeMask(-3, 40), 0xFFFFFFFFu);
        QCOMPARE(arif::rangeMask(31, 31), 0x80000000u);
        QCOMPARE(arif::rangeMask(2, 1), 0u);
    }

    void targetWindows_data()
    {
        QTest::addColumn<int>("numbers");
        QTest::addColumn<QString>("difficulty");
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        const QString easy = QStringLiteral("easy"), medium = QStringLiteral("medium"),
                      hard = QStringLiteral("hard");
        QTest::newRow("5 easy") << 5 << easy << true << 1 << 1;
        QTest::newRow("5 medium") << 5 << medium << true << 2 << 2;
        QTest::newRow("5 hard") << 5 << hard << true << 2 << 2;
        // The three "several" rows fit one share, from half to nine tenths of the steps, although
        // each names another difficulty. For 20 numbers, or 19 steps, 9.5 goes up to 10 and 17.1
        // down to 17. For 5 numbers, or 4 steps, it gives 2 and 3.
        QTest::newRow("5 several") << 5 << medium << false << 2 << 3;
        QTest::newRow("11 easy") << 11 << easy << true << 1 << 3;
        QTest::newRow("11 medium") << 11 << medium << true << 3 << 5;
        QTest::newRow("11 hard") << 11 << hard << true << 5 << 7;
        QTest::newRow("11 several") << 11 << hard << false << 5 << 9;
        QTest::newRow("20 easy") << 20 << easy << true << 2 << 5;
        QTest::newRow("20 medium") << 20 << medium << true << 6 << 9;
        QTest::newRow("20 hard") << 20 << hard << true << 10 << 13;
        QTest::newRow("20 several") << 20 << easy << false << 10 << 17;
        QTest::newRow("2 easy") << 2 << easy << true << 1 << 1;
    }

    void targetWindows()
    {
        QFETCH(int, numbers);
        QFETCH(QString, difficulty);
        QFETCH(bool, single);
        QFETCH(int, low);
        QFETCH(int, high);
        // The table gives the count of numbers while the window is worked out from steps, one
        // fewer: the "11 medium" row asks for 10 steps and expects 3 to 5.
        const auto window =
            arif::targetWindow(single ? std::optional<QString>(QStringLiteral("kichik")) : std::nullopt,
                               difficulty, numbers - 1);
        QCOMPARE(window, std::make_pair(low, high));
    }

    void cacheKeepsFourAndDropsTheFirstStored()
    {
        MisollarGenerator generator(2);
        const auto ask = [&](int count) {
            generator.generateNumbers(QStringLiteral("medium"), {}, QStringLiteral("mixed"), count, {1});
        };
        // Rows 3, 4, 5 and 6 fill the cache with four builds, and the repeats of 3 add none. Row 7
        // is the fifth build and pushes out 3, the first stored, even though 3 was used last. Row
        // 4 is still there, and asking for 3 again makes the sixth build.
        ask(3);
        ask(3);
        QCOMPARE(generator.contextBuilds(), 1);
        ask(4);
        ask(5);
        ask(6);
        ask(3); // use does not refresh the first entry
        QCOMPARE(generator.contextBuilds(), 4);
        ask(7); // drops 3
        QCOMPARE(generator.cachedContexts(), 4);
        ask(4);
        QCOMPARE(generator.contextBuilds(), 5);
        ask(3);
        QCOMPARE(generator.contextBuilds(), 6);
        // The key holds the families' units, the operation, the digit counts, rows and difficulty.
        generator.generateNumbers(QStringLiteral("hard"), {}, QStringLiteral("mixed"), 3, {1});
        generator.generateNumbers(QStringLiteral("medium"), {}, QStringLiteral("addition"), 3, {1});
        // Both requests have 3 rows, for which a medium, mixed context was just built. Each still
        // needs its own build, as difficulty and operation belong to the key, so 6 becomes 8.
        QCOMPARE(generator.contextBuilds(), 8);
        generator.generateNumbers(QStringLiteral("medium"), {}, QStringLiteral("addition"), 3, {1});
        QCOMPARE(generator.contextBuilds(), 8);
    }

    void aFailedBuildLeavesTheCacheAsItWas()
    {
        MisollarGenerator generator(2);
        generator.generateNumbers(QStringLiteral("medium"), {}, QStringLiteral("mixed"), 3, {1});
        QVERIFY_THROWS_EXCEPTION(ArifStateError, generator.generateNumbers(QStringLiteral("medium"), {},
                                                                           QStringLiteral("mixed"), 1, {1}));
        QCOMPARE(generator.cachedContexts(), 1);
        generator.generateNumbers(QStringLiteral("medium"), {}, QStringLiteral("mixed"), 3, {1});
        // One build for the first request and two for the failed one make three. The last request
        // adds none, which shows that its context survived the failure.
        QCOMPARE(generator.contextBuilds(), 3);
    }

    void sameSeedSameSequence()
    {
        const auto run = [](std::uint64_t seed) {
            MisollarGenerator generator(seed);
            QList<int> all;
            const FormulaUnitMap units{{QStringLiteral("katta_minus"), {3, 4, 9}},
                                       {QStringLiteral("mix_plus"), {6, 8}}};
            // Mixes chains with a forced length, plain chains, divisions and multiplications on
            // one generator. A draw that did not depend on the seed alone would shift or change
            // the numbers after it.
            for (int i = 0; i < 10; ++i) {
                all += generator.generateNumbers(QStringLiteral("easy"), units, QStringLiteral("mixed"), 8,
                                                 {1, 2}, forcedXonaLenFor({1, 2}, i));
                all += generator.generateNumbers(QStringLiteral("medium"), {}, QStringLiteral("addition"), 4,
                                                 {2});
                all += generator.generatePreviewNumbers({}, QStringLiteral("division"), 2, {1},
                                                        QStringLiteral("medium"), QStringLiteral("3/2"));
                all += generator.generatePreviewNumbers({}, QStringLiteral("multiplication"), 2, {1});
            }
            return all;
        };
        QCOMPARE(run(42), run(42));
        QVERIFY(run(42) != run(43));
        QVERIFY(run(1) != run(2));
    }

    void randomRoutinesAreFixedBySeed()
    {
        // The sequence the routines give for seed 5 on every compiler: the engine's output is fixed
        // by the language, the routines are ours.
        ArifRandom random(5);
        QList<int> draws;
        for (int i = 0; i < 6; ++i)
            draws << random.between(1, 6);
        ArifRandom again(5);
        QList<int> repeat;
        for (int i = 0; i < 6; ++i)
            repeat << again.between(1, 6);
        QCOMPARE(draws, repeat);
        // An engine of the standard library with the same seed must agree with next(), so the raw
        // numbers come through unchanged and none is dropped at the start.
        std::mt19937_64 engine(5);
        const std::uint64_t first = engine();
        ArifRandom raw(5);
        QCOMPARE(raw.next(), first);
        for (int i = 0; i < 1000; ++i) {
            // unit() may give 0 but not 1, whereas between() includes both of its ends, also when
            // the lower one is negative.
            const double u = raw.unit();
            QVERIFY(u >= 0 && u < 1);
            const int b = raw.between(-3, 3);
            QVERIFY(b >= -3 && b <= 3);
        }
        std::vector<int> items{1, 2, 3, 4, 5, 6, 7, 8};
        raw.shuffle(items);
        std::vector<int> sorted = items;
        std::sort(sorted.begin(), sorted.end());
        // Sorting must bring back the original items, so shuffling neither loses nor repeats one.
        // The shuffled order itself is not checked.
        QCOMPARE(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    }

    void operandsStayInTheirRanges_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("firstLow");
        QTest::addColumn<int>("firstHigh");
        QTest::addColumn<int>("secondLow");
        QTest::addColumn<int>("secondHigh");
        const QString times = QStringLiteral("multiplication"), divide = QStringLiteral("division");
        // An unknown multiplication pattern gets the ranges of "1x2", and an unknown division
        // pattern those of "2/1". One-digit divisors start at 2, so dividing by 1 does not occur.
        QTest::newRow("1x1") << times << QStringLiteral("1x1") << 1 << 9 << 1 << 9;
        QTest::newRow("1x2") << times << QStringLiteral("1x2") << 1 << 9 << 10 << 99;
        QTest::newRow("1x3") << times << QStringLiteral("1x3") << 1 << 9 << 100 << 999;
        QTest::newRow("2x2") << times << QStringLiteral("2x2") << 10 << 99 << 10 << 99;
        QTest::newRow("× unknown") << times << QStringLiteral("7x7") << 1 << 9 << 10 << 99;
        QTest::newRow("2/1") << divide << QStringLiteral("2/1") << 10 << 99 << 2 << 9;
        QTest::newRow("3/1") << divide << QStringLiteral("3/1") << 100 << 999 << 2 << 9;
        QTest::newRow("3/2") << divide << QStringLiteral("3/2") << 100 << 999 << 10 << 99;
        QTest::newRow("÷ unknown") << divide << QStringLiteral("x") << 10 << 99 << 2 << 9;
    }

    void operandsStayInTheirRanges()
    {
        QFETCH(QString, operation);
        QFETCH(QString, pattern);
        QFETCH(int, firstLow);
        QFETCH(int, firstHigh);
        QFETCH(int, secondLow);
        QFETCH(int, secondHigh);
        MisollarGenerator generator(17);
        QSet<int> firsts;
        QSet<int> seconds;
        for (int i = 0; i < 3000; ++i) {
            const QList<int> pair =
                generator.generatePreviewNumbers({}, operation, 2, {1}, QStringLiteral("medium"), pattern);
            QCOMPARE(pair.size(), 2);
            QVERIFY(pair[0] >= firstLow && pair[0] <= firstHigh);
            QVERIFY(pair[1] >= secondLow && pair[1] <= secondHigh);
            if (operation == QLatin1String("division"))
                QCOMPARE(pair[0] % pair[1], 0);
            // The values are collected so that the ends of the ranges can be checked after the
            // loop. A range that is too narrow would pass the bounds above but miss an end here.
            firsts.insert(pair[0]);
            seconds.insert(pair[1]);
        }
        // Both ends of the divisor's and the factors' ranges occur.
        QVERIFY(seconds.contains(secondLow) && seconds.contains(secondHigh));
        // Asked of multiplication only, because a dividend is tied to the multiples of its divisor
        // and is not drawn freely from its range.
        if (operation == QLatin1String("multiplication"))
            QVERIFY(firsts.contains(firstLow) && firsts.contains(firstHigh));
    }

    void forcedLengths_data()
    {
        QTest::addColumn<QList<int>>("xona");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected"); // 0: none
        // The valid lengths are sorted and taken in turn by index. {2, 1} becomes {1, 2}, and
        // index 3 gives 3 mod 2 = 1, which is length 2. {4, 1, 2} at index 4 gives 4 mod 3 = 1,
        // also length 2. With a single valid length nothing is forced, and {1, 5} counts as such.
        QTest::newRow("{2, 1} at 3") << QList<int>{2, 1} << 3 << 2;
        QTest::newRow("{2, 1} at 0") << QList<int>{2, 1} << 0 << 1;
        QTest::newRow("{3}") << QList<int>{3} << 5 << 0;
        QTest::newRow("{1, 5} counts only 1") << QList<int>{1, 5} << 1 << 0;
        QTest::newRow("{4, 1, 2} at 4") << QList<int>{4, 1, 2} << 4 << 2;
    }

    void forcedLengths()
    {
        QFETCH(QList<int>, xona);
        QFETCH(int, index);
        QFETCH(int, expected);
        // 0 stands for no forced length in the table, which is unambiguous because valid lengths
        // start at 1.
        QCOMPARE(forcedXonaLenFor(xona, index).value_or(0), expected);
    }

    void theScreensGeneratorIsOneObject()
    {
        QCOMPARE(&MisollarGenerator::shared(), &MisollarGenerator::shared());
        // This object is shared by the whole program and its draws depend on earlier use, so only
        // the count of numbers can be checked and not the numbers themselves.
        const QList<int> numbers = MisollarGenerator::shared().generatePreviewNumbers(
            onlyFamily(QStringLiteral("kichik_plus"), {1, 2, 3, 4}), QStringLiteral("mixed"), 5, {1});
        QCOMPARE(numbers.size(), 5);
    }
};

// The .moc include below needs the complete class above it and therefore stays last.
TOVREL_REGISTER_TEST(GeneratorTest);
#include "generator_test.moc"
