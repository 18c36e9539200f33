/*
 * Generates arithmetic exercises: chains of a start number and signed steps, and operand pairs for
 * × and ÷. For a chain, chainContext finds or builds tables for the settings: the permitted steps
 * from each running value, and what can still be completed from there. buildChain, or
 * buildChainWithPlan when formulas are selected, then walks those tables at random and takes only
 * steps from which the chain can be finished. StepWalk finds the steps by moving column by column
 * with the rod rules in classifyAdd and classifySub. The random source and the context cache
 * belong to the generator, so its calls change shared state.
 */
#include "models/misollar_generator.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The callers pass exponents of 0 to 4, well inside int. An exponent of 0 or less gives 1.
int power10(int exponent)
{
    int result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

bool unitEnabled(const FormulaUnitMap &units, const char *family, int unit)
{
    const QList<int> *set = units.find(QLatin1String(family));
    return set && set->contains(unit);
}

// The selected digit counts within 1..4, distinct and ascending.
QList<int> usableDigits(const QList<int> &xona)
{
    QList<int> digits;
    for (int count : xona) {
        if (count >= 1 && count <= 4 && !digits.contains(count))
            digits.append(count);
    }
    // The context reads the first entry as the narrowest length and the last as the widest, so the
    // order matters beyond looks.
    std::sort(digits.begin(), digits.end());
    return digits;
}

// Joins everything the tables depend on. With kichik_plus 1, 2, "mixed", xona 2, 1, five rows and
// "medium" the key is "1,2,||||||mixed|1,2,|5|medium"; the bar after each family keeps equal units
// of different families apart. Digit counts are sorted, so their order does not matter, but units
// go in stored order, so the same units added in another order get their own entry.
QString contextKey(const QString &difficulty, const FormulaUnitMap &units, const QString &operation,
                   int count, const QList<int> &xona)
{
    QString key;
    for (const QString &family : arif::familyKeys()) {
        for (int unit : units.units(family))
            key += QString::number(unit) + QLatin1Char(',');
        key += QLatin1Char('|');
    }
    QList<int> digits = xona;
    std::sort(digits.begin(), digits.end());
    key += operation + QLatin1Char('|');
    for (int digit : digits)
        key += QString::number(digit) + QLatin1Char(',');
    key += QLatin1Char('|') + QString::number(count) + QLatin1Char('|') + difficulty;
    return key;
}

// The depth-first walk over the columns of one value's steps of one length and one direction.
class StepWalk {
public:
    // Results are appended to out, and the limit applies to its whole size, earlier contents
    // included.
    StepWalk(const ArifChainContext &context, int value, int length, bool add, int offset,
             std::vector<ArifStep> &out, std::size_t limit)
        : m_context(context), m_value(value), m_length(length), m_add(add), m_offset(offset), m_out(out),
          m_limit(limit)
    {
        // Adding may carry out of the top column, as 95 + 15 does, so it gets one column more.
        // Subtracting gets none: a borrow out of the top would mean a result below zero.
        m_columnsEnd = std::max(length, arif::digitCount(value)) + (add ? 1 : 0);
        m_leading = power10(length - 1);
    }

    void run() { walk(0, 0, 0, 1, false); }

private:
    // Column 0 is the units rod, and each level fixes one more digit of the step. For value 7 and
    // length 1 with katta_plus 4 selected, digit 4 gives carry 1; column 1 then adds 1 to an empty
    // rod directly, and +4 is stored as a formula step, provided that 11 is within the range.
    void walk(int column, int carry, long long partial, long long place, bool formula)
    {
        if (m_out.size() >= m_limit)
            return;
        // Tested before the column limit, since a finished step may end exactly there. While a
        // carry is open the step is not complete and the walk goes on past its own digits.
        if (column >= m_length && carry == 0) {
            const long long target = m_add ? m_value + partial : m_value - partial;
            if (partial > 0 && target >= m_context.min && target <= m_context.max)
                m_out.push_back({int(m_add ? partial : -partial), formula});
            return;
        }
        if (column >= m_columnsEnd)
            return;
        const int rod = int((m_value / place) % 10);
        // The top digit starts at 1, so the step has exactly the wanted length. Columns above it
        // take only digit 0 and serve to pass a carry on.
        const int lowest = column == m_length - 1 ? 1 : 0;
        const int highest = column < m_length ? 9 : 0;
        for (int i = 0; i < 10; ++i) {
            // Starting from a random digit matters when the limit cuts the walk short: the steps
            // kept then do not lean towards low digits.
            const int digit = (m_offset + i) % 10;
            if (digit < lowest || digit > highest)
                continue;
            const int amount = digit + carry;
            // A 9 with an incoming carry makes ten, which is not a move of one rod, so that digit
            // is left out.
            if (amount > 9)
                continue;
            const long long next = partial + digit * place;
            // The step only grows from here: a branch that already leaves the range is dropped
            // early, which changes nothing that is collected.
            const long long least = column + 1 <= m_length - 1 ? next + m_leading : next;
            // For value 85, length 2 and units digit 7 the smallest possible step is 17, which
            // gives 102, so with a maximum of 99 the whole branch goes.
            if (m_add ? m_value + least > m_context.max : m_value - least < m_context.min)
                continue;
            // Nothing moves on this rod, so neither rule is asked and no carry is passed on.
            if (amount == 0) {
                walk(column + 1, 0, next, place * 10, formula);
                continue;
            }
            const arif::ColResult move = m_add ? arif::classifyAdd(rod, amount, m_context.units)
                                               : arif::classifySub(rod, amount, m_context.units);
            if (!move.allowed)
                continue;
            walk(column + 1, move.carry, next, place * 10, formula || move.usesFormula);
            if (m_out.size() >= m_limit)
                return;
        }
    }

    const ArifChainContext &m_context;
    int m_value;
    int m_length;
    bool m_add;
    int m_offset;
    std::vector<ArifStep> &m_out;
    std::size_t m_limit;
    int m_columnsEnd = 0;
    long long m_leading = 1;
};

// Groups items by key in first-seen order and gives the index of one item: a group chosen
// uniformly, then an item of it uniformly.
template <typename Key> std::size_t pickIndexByGroup(ArifRandom &random, std::size_t size, Key key)
{
    // The keys are digit counts of values and steps of at most four digits, so eight places are
    // enough. There must be at least one item, because the returned index is used directly; the
    // callers make sure of that.
    int keys[8] = {};
    int groups = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const int k = key(i);
        if (std::find(keys, keys + groups, k) == keys + groups && groups < 8)
            keys[groups++] = k;
    }
    // Choosing the group first keeps a rare length from being drowned out. With 3 one-digit and 30
    // two-digit steps, each length comes up half the time, though a plain draw would give one
    // digit once in eleven.
    const int chosen = keys[random.below(std::uint64_t(groups))];
    std::size_t members = 0;
    for (std::size_t i = 0; i < size; ++i)
        members += key(i) == chosen ? 1 : 0;
    std::size_t wanted = random.below(members);
    for (std::size_t i = 0; i < size; ++i) {
        if (key(i) != chosen)
            continue;
        if (wanted == 0)
            return i;
        --wanted;
    }
    return 0;
}

} // namespace

// ---- ArifRandom

std::uint64_t ArifRandom::systemSeed()
{
    std::random_device device;
    // Each device draw fills one half of the seed. The clock is mixed in by xor, after an unsigned
    // multiplication that may wrap and carries its low bits into the high ones.
    const std::uint64_t high = std::uint64_t(device()) << 32;
    const std::uint64_t low = device();
    const auto now = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    return (high | low) ^ (now * 0x9E3779B97F4A7C15ull);
}

std::uint64_t ArifRandom::below(std::uint64_t bound)
{
    // Covers an empty range as well, avoids the remainder by zero below, and uses up no draw.
    if (bound <= 1)
        return 0;
    // Rejection keeps every residue equally likely.
    const std::uint64_t limit = ~std::uint64_t(0) - (~std::uint64_t(0) % bound);
    std::uint64_t draw = next();
    while (draw >= limit)
        draw = next();
    return draw % bound;
}

// Both ends are included and low must not exceed high. The width is computed in 64 bits because
// high - low + 1 can exceed int.
int ArifRandom::between(int low, int high)
{
    return low + int(below(std::uint64_t(std::int64_t(high) - low + 1)));
}

// Takes the top 53 bits and divides by 2 to the 53rd, which a double holds exactly. The result is
// at least 0 and below 1, so comparing it with a share of 0 fails and with a share of 1 succeeds,
// without exception.
double ArifRandom::unit()
{
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

// ---- rods

namespace arif {

int digitCount(long long value)
{
    long long rest = value < 0 ? -value : value;
    // Zero counts as one digit, and the sign is ignored, so -12 has two.
    int digits = 1;
    while (rest >= 10) {
        rest /= 10;
        ++digits;
    }
    return digits;
}

// Adds amount, 1 to 9, to one rod holding 0 to 9, seen as up to four ones (earth) and a five. Rod
// 3 plus 5 just sets the five and is direct. Rod 3 plus 4 stays within 9 but lacks free ones, so
// it needs 4 in kichik_plus. The result names the carry and whether a formula was used, and it is
// allowed only if that unit is selected.
ColResult classifyAdd(int rod, int amount, const FormulaUnitMap &units)
{
    const int earth = rod % 5;
    const bool five = rod >= 5;
    if (rod + amount <= 9) {
        const bool direct = amount < 5 ? earth + amount <= 4 : (!five && earth + amount - 5 <= 4);
        if (direct)
            return {true, 0, false};
        return {unitEnabled(units, "kichik_plus", amount), 0, true};
    }
    // Past 9 the move is a carry of ten minus the complement. Rod 7 plus 4 takes away 6, which the
    // five and two ones allow at once: katta_plus. Rod 6 plus 6 takes away 4 but has only one
    // loose one, so the five is involved too: mix_plus.
    const int complement = 10 - amount;
    const bool direct = complement < 5 ? earth >= complement : (five && earth >= complement - 5);
    return {unitEnabled(units, direct ? "katta_plus" : "mix_plus", amount), 1, true};
}

// The mirror of classifyAdd, where carry means a borrow from the next column. Rod 7 minus 6 is
// direct, and rod 6 minus 4 needs kichik_minus. Rod 2 minus 4 borrows and adds 6, which fits
// directly: katta_minus. Rod 3 minus 6 borrows and adds 4, which does not fit into the ones:
// mix_minus.
ColResult classifySub(int rod, int amount, const FormulaUnitMap &units)
{
    const int earth = rod % 5;
    const bool five = rod >= 5;
    if (rod >= amount) {
        const bool direct = amount < 5 ? earth >= amount : (five && earth >= amount - 5);
        if (direct)
            return {true, 0, false};
        return {unitEnabled(units, "kichik_minus", amount), 0, true};
    }
    const int complement = 10 - amount;
    const bool direct = complement < 5 ? earth + complement <= 4 : (!five && earth + complement - 5 <= 4);
    return {unitEnabled(units, direct ? "katta_minus" : "mix_minus", amount), 1, true};
}

// Gives the wanted number of formula steps, lowest and highest. Difficulty counts only when a
// single family is active, and any word but "easy" and "hard" is then the middle level; otherwise
// the window is 5 to 9 tenths.
std::pair<int, int> targetWindow(std::optional<QString> activeFamily, const QString &difficulty, int steps)
{
    // Shares in tenths, so the window is what exact arithmetic gives (0.3 · 10 is 3, not a hair
    // above it).
    int low = 5;
    int high = 9;
    if (activeFamily) {
        if (difficulty == QLatin1String("easy")) {
            low = 1;
            high = 3;
        } else if (difficulty == QLatin1String("hard")) {
            low = 5;
            high = 7;
        } else {
            low = 3;
            high = 5;
        }
    }
    // The lower end is rounded up and the upper end down, then both are held so that 1 <= from <=
    // to <= steps. With 9 steps and 5 to 9 tenths this gives 5 to 8; an easy chain of 4 steps
    // gives 1 to 1.
    const int from = std::max(1, (low * steps + 9) / 10);
    const int to = std::min(steps, std::max(from, high * steps / 10));
    return {from, to};
}

// Sets bits lo to hi, both included: 2 to 4 gives 0b11100. A range wholly below 0 gives 0, which
// the planner relies on once more formula steps are used than the window allows.
std::uint32_t rangeMask(int lo, int hi)
{
    lo = std::max(lo, 0);
    hi = std::min(hi, 31);
    if (hi < lo)
        return 0;
    // In 64 bits, so a shift by 32 is defined.
    const std::uint64_t upTo = (std::uint64_t(1) << (hi + 1)) - 1;
    const std::uint64_t below = (std::uint64_t(1) << lo) - 1;
    return std::uint32_t(upTo & ~below);
}

} // namespace arif

// ---- context

bool ArifChainContext::startAllowed(int value) const
{
    // In this mode two-digit starts such as 14 are accepted although only length 1 is selected.
    // Otherwise the start needs a selected length: with lengths 1 and 3, a running value may be
    // 50, but a chain cannot start there.
    if (upTo20)
        return value <= 20;
    return digits.contains(arif::digitCount(value));
}

// Cycles through the usable lengths so that a series of chains alternates its starts: lengths 1,
// 2, 3 and index 4 give 2. The added size keeps a negative index in range, so -1 gives the last
// one. With fewer than two lengths there is nothing to alternate.
std::optional<int> forcedXonaLenFor(const QList<int> &xona, int index)
{
    const QList<int> digits = usableDigits(xona);
    if (digits.size() < 2)
        return std::nullopt;
    const int size = int(digits.size());
    return digits[((index % size) + size) % size];
}

// ---- MisollarGenerator

MisollarGenerator::MisollarGenerator(std::uint64_t seed) : m_random(seed)
{
}

MisollarGenerator &MisollarGenerator::shared()
{
    static MisollarGenerator generator(ArifRandom::systemSeed());
    return generator;
}

QList<int> MisollarGenerator::generatePreviewNumbers(const FormulaUnitMap &units, const QString &operation,
                                                     int count, const QList<int> &xona,
                                                     const QString &difficulty,
                                                     const std::optional<QString> &numberPattern)
{
    // For × and ÷ only the pattern counts; units, row count, digit counts and difficulty are
    // ignored, and the result is two operands instead of a chain.
    if (operation == QLatin1String("multiplication"))
        return generateMultiplicationOperands(numberPattern.value_or(QStringLiteral("1x2")));
    if (operation == QLatin1String("division"))
        return generateDivisionOperands(numberPattern.value_or(QStringLiteral("2/1")));
    return generateNumbers(difficulty, units, operation, count, xona);
}

QList<int> MisollarGenerator::generateNumbers(const QString &difficulty, const FormulaUnitMap &units,
                                              const QString &operation, int count, const QList<int> &xona,
                                              std::optional<int> forcedXonaLen)
{
    return generateChain(difficulty, units, operation, count, xona, forcedXonaLen).numbers;
}

ArifChain MisollarGenerator::generateChain(const QString &difficulty, const FormulaUnitMap &units,
                                           const QString &operation, int count, const QList<int> &xona,
                                           std::optional<int> forcedXonaLen)
{
    // Outside the retry loop: settings with no possible chain throw at once, after chainContext's
    // own second try. The shared pointer keeps the tables alive while a chain is built, even if
    // the cache drops them.
    const std::shared_ptr<const ArifChainContext> context =
        chainContext(difficulty, units, operation, count, xona);
    QString lastError = arif::kUnexpected;
    for (int attempt = 0; attempt < kChainAttempts; ++attempt) {
        try {
            return context->hasFormulas ? buildChainWithPlan(*context, forcedXonaLen)
                                        : buildChain(*context, forcedXonaLen);
        } catch (const ArifStateError &error) {
            // Only ArifStateError is retried; anything else leaves at once. When all attempts
            // fail, the caller gets the message of the last one.
            lastError = error.message();
        }
    }
    throw ArifStateError(lastError);
}

std::shared_ptr<const ArifChainContext> MisollarGenerator::chainContext(const QString &difficulty,
                                                                        const FormulaUnitMap &units,
                                                                        const QString &operation, int count,
                                                                        const QList<int> &xona)
{
    const QString key = contextKey(difficulty, units, operation, count, xona);
    for (const auto &[cachedKey, context] : m_cache) {
        if (cachedKey == key)
            return context;
    }
    std::shared_ptr<ArifChainContext> context;
    try {
        context = buildChainContext(difficulty, units, operation, count, xona);
    } catch (const ArifStateError &) {
        // The enumeration draws at random, so a second build may succeed.
        context = buildChainContext(difficulty, units, operation, count, xona);
    }
    // Entries are in order of insertion, and a hit does not move them, so the one built first goes
    // first. A failed build has thrown before this point and is not remembered.
    if (int(m_cache.size()) >= kCacheSize)
        m_cache.erase(m_cache.begin());
    m_cache.emplace_back(key, context);
    return context;
}

std::shared_ptr<ArifChainContext> MisollarGenerator::buildChainContext(const QString &difficulty,
                                                                       const FormulaUnitMap &units,
                                                                       const QString &operation, int count,
                                                                       const QList<int> &xona)
{
    ++m_builds;
    auto context = std::make_shared<ArifChainContext>();
    ArifChainContext &c = *context;
    c.digits = usableDigits(xona);
    if (c.digits.isEmpty())
        throw ArifStateError(arif::kNoXona);
    if (count < 2)
        throw ArifStateError(arif::kTooFewRows);
    // Only a stored topic can ask for more; its tables would hold the UI thread for seconds.
    if (count > arif::kMaxRows)
        throw ArifStateError(arif::kNoExercise);
    // Copies all six families, missing ones as empty, so the context depends neither on the
    // caller's map nor on its key order.
    for (const QString &family : arif::familyKeys()) {
        const QList<int> set = units.units(family);
        c.units[family] = set;
        c.hasFormulas = c.hasFormulas || !set.isEmpty();
    }
    const bool bigFamilies = !units.units(QStringLiteral("katta_plus")).isEmpty() ||
                             !units.units(QStringLiteral("katta_minus")).isEmpty() ||
                             !units.units(QStringLiteral("mix_plus")).isEmpty() ||
                             !units.units(QStringLiteral("mix_minus")).isEmpty();
    // Carrying and borrowing cannot happen while values stay within 1 to 9, so one-digit exercises
    // with katta or mix units get the range 1 to 20.
    c.upTo20 = c.digits == QList<int>{1} && bigFamilies;
    c.operation = operation;
    c.count = count;
    c.difficulty = difficulty;
    // Running values stay within these limits at every position: length 2 alone gives 10 to 99,
    // lengths 1 and 3 give 1 to 999. Zero is thus not a running value.
    c.min = power10(c.digits.first() - 1);
    c.max = c.upTo20 ? 20 : power10(c.digits.last()) - 1;

    const int width = c.max + 1;
    // The steps of all values lie in one array, and those of value v run from offsets[v] to
    // offsets[v + 1]. Values below min get an empty range, and the extra last entry closes the
    // range of max.
    c.offsets.assign(std::size_t(width) + 1, 0);
    std::vector<ArifStep> found;
    for (int value = 0; value <= c.max; ++value) {
        c.offsets[value] = int(c.steps.size());
        if (value < c.min)
            continue;
        found.clear();
        enumerateSteps(c, value, found);
        c.steps.insert(c.steps.end(), found.begin(), found.end());
    }
    c.offsets[width] = int(c.steps.size());

    if (!c.hasFormulas) {
        // reach at row k tells whether k more steps can be made from a value. Row 0 holds for
        // every value in range, and row k needs just one step into a value that row k - 1 accepts,
        // so the rows must be filled upwards.
        c.reach.assign(std::size_t(count) * width, 0);
        for (int value = c.min; value <= c.max; ++value)
            c.reach[value] = 1;
        for (int k = 1; k < count; ++k) {
            for (int value = c.min; value <= c.max; ++value) {
                const auto [begin, end] = c.stepsOf(value);
                for (const ArifStep *step = begin; step != end; ++step) {
                    if (c.reachable(k - 1, value + step->value)) {
                        c.reach[std::size_t(k) * width + value] = 1;
                        break;
                    }
                }
            }
        }
        for (int value = c.min; value <= c.max; ++value) {
            if (c.reachable(count - 1, value) && c.startAllowed(value))
                c.starts.push_back(value);
        }
        if (c.starts.empty())
            throw ArifStateError(arif::kNoExercise);
        return context;
    }

    const int steps = count - 1;
    // Here row k means that k steps are already made, and bit n is set when the remaining ones can
    // include exactly n formula steps. The last row has only bit 0, for no steps left; the others
    // are filled backwards because row k reads row k + 1.
    c.counts.assign(std::size_t(count) * width, 0);
    for (int value = c.min; value <= c.max; ++value)
        c.counts[std::size_t(steps) * width + value] = 1;
    for (int k = steps - 1; k >= 0; --k) {
        for (int value = c.min; value <= c.max; ++value) {
            std::uint64_t bits = 0;
            const auto [begin, end] = c.stepsOf(value);
            for (const ArifStep *step = begin; step != end; ++step) {
                const std::uint64_t next = c.formulaCounts(k + 1, value + step->value);
                // A formula step adds one to every count behind it: 0b101, meaning 0 or 2, becomes
                // 0b1010, meaning 1 or 3. A plain step passes the bits on unchanged.
                bits |= step->formula ? next << 1 : next;
            }
            // Counts above 31 are never targeted; they fall off the 32 bits kept.
            c.counts[std::size_t(k) * width + value] = std::uint32_t(bits & 0xFFFFFFFFull);
        }
    }
    for (int value = c.min; value <= c.max; ++value) {
        // Bit 1 asks for a chain with exactly one formula step from a permitted start. The
        // planner's widest window begins at 1, so a context that passes this test has at least one
        // start for it.
        if (c.startAllowed(value) && (c.formulaCounts(0, value) & 0b10u))
            return context;
    }
    throw ArifStateError(arif::kNoExercise);
}

void MisollarGenerator::enumerateSteps(ArifChainContext &context, int value, std::vector<ArifStep> &out)
{
    // The quota per value is shared between the lengths, so the longer ones, with far more
    // possible steps, cannot crowd out the short ones.
    const int perLength = std::max(1, kStepsPerValue / int(context.digits.size()));
    const bool mixed = context.operation == QLatin1String("mixed");
    std::vector<ArifStep> found;
    for (int length : context.digits) {
        found.clear();
        StepWalk(context, value, length, true, int(m_random.below(10)), found, kStepsPerEnumeration).run();
        if (mixed)
            StepWalk(context, value, length, false, int(m_random.below(10)), found, kStepsPerEnumeration)
                .run();
        if (int(found.size()) > perLength) {
            // Shuffled before cutting, so the kept steps are a random sample and not the first
            // ones found. The sample stays fixed for as long as the context is cached.
            m_random.shuffle(found);
            found.resize(std::size_t(perLength));
        }
        out.insert(out.end(), found.begin(), found.end());
    }
}

const ArifStep &MisollarGenerator::pickByDigitLength(const std::vector<const ArifStep *> &steps)
{
    const std::size_t index = pickIndexByGroup(
        m_random, steps.size(), [&](std::size_t i) { return arif::digitCount(steps[i]->value); });
    return *steps[index];
}

// A forced length with no matching candidate is dropped silently, and the start is drawn as if
// none had been given. The candidates must not be empty.
int MisollarGenerator::pickStart(const std::vector<int> &candidates, std::optional<int> forcedLength)
{
    if (forcedLength) {
        std::vector<int> matching;
        for (int value : candidates) {
            if (arif::digitCount(value) == *forcedLength)
                matching.push_back(value);
        }
        if (!matching.empty())
            return matching[m_random.below(matching.size())];
    }
    return candidates[pickIndexByGroup(m_random, candidates.size(),
                                       [&](std::size_t i) { return arif::digitCount(candidates[i]); })];
}

ArifChain MisollarGenerator::buildChain(const ArifChainContext &context, std::optional<int> forcedXonaLen)
{
    ArifChain chain;
    int value = pickStart(context.starts, forcedXonaLen);
    chain.numbers.append(value);
    std::vector<const ArifStep *> candidates;
    for (int i = 1; i < context.count; ++i) {
        candidates.clear();
        const auto [begin, end] = context.stepsOf(value);
        for (const ArifStep *step = begin; step != end; ++step) {
            // After step i another count - 1 - i steps are due, so only values that can still make
            // that many are kept. With four rows the first step must land where two more are
            // possible. As the start came from the same table, each position has a candidate.
            if (context.reachable(context.count - 1 - i, value + step->value))
                candidates.push_back(step);
        }
        if (candidates.empty())
            throw ArifStateError(arif::kUnexpected);
        const ArifStep &step = pickByDigitLength(candidates);
        // The first number is the start and the rest are signed steps, so numbers has one entry
        // more than formulaSteps.
        chain.numbers.append(step.value);
        chain.formulaSteps.append(step.formula);
        value += step.value;
    }
    return chain;
}

ArifChain MisollarGenerator::buildChainWithPlan(const ArifChainContext &context,
                                                std::optional<int> forcedXonaLen)
{
    const int steps = context.count - 1;
    const auto [targetLow, targetHigh] =
        arif::targetWindow(arif::activeSingleFamily(context.units), context.difficulty, steps);
    // Grows upwards to the step count first and only then downwards, so extra formula steps are
    // preferred to fewer. With 6 steps, 3 to 5 becomes 3 to 6, then 2 to 6, then 1 to 6.
    const auto widen = [steps](int &low, int &high) {
        if (high < steps)
            ++high;
        else
            --low;
    };
    const auto isWidest = [steps](int low, int high) { return low <= 1 && high >= steps; };

    int low = targetLow;
    int high = targetHigh;
    std::vector<int> starts;
    for (;;) {
        starts.clear();
        const std::uint32_t mask = arif::rangeMask(low, high);
        for (int value = context.min; value <= context.max; ++value) {
            if (context.startAllowed(value) && (context.formulaCounts(0, value) & mask))
                starts.push_back(value);
        }
        // Fewer than three starts would make the chains look alike, so the window grows until
        // there are three or it cannot grow further.
        if (starts.size() >= 3 || isWidest(low, high))
            break;
        widen(low, high);
    }
    if (starts.empty())
        throw ArifStateError(arif::kUnexpected);

    ArifChain chain;
    int value = pickStart(starts, forcedXonaLen);
    chain.numbers.append(value);
    int used = 0;
    std::vector<const ArifStep *> withFormula;
    std::vector<const ArifStep *> plain;
    for (int i = 0; i < steps; ++i) {
        // Each position begins again from the target window, so widening forced at one step does
        // not loosen the rest of the chain.
        low = targetLow;
        high = targetHigh;
        for (;;) {
            withFormula.clear();
            plain.clear();
            // The masks are shifted by what is already used, and a formula step counts itself as
            // well. With window 3 to 5 and 2 used, the steps after a formula step must include 0
            // to 2 more, and those after a plain step 1 to 3.
            const std::uint32_t formulaMask = arif::rangeMask(low - used - 1, high - used - 1);
            const std::uint32_t plainMask = arif::rangeMask(low - used, high - used);
            const auto [begin, end] = context.stepsOf(value);
            for (const ArifStep *step = begin; step != end; ++step) {
                const std::uint32_t after = context.formulaCounts(i + 1, value + step->value);
                if (step->formula && (after & formulaMask))
                    withFormula.push_back(step);
                else if (!step->formula && (after & plainMask))
                    plain.push_back(step);
            }
            if (withFormula.size() + plain.size() >= 3 || isWidest(low, high))
                break;
            widen(low, high);
        }
        if (withFormula.empty() && plain.empty())
            throw ArifStateError(arif::kUnexpected);
        bool takeFormula = plain.empty();
        if (!withFormula.empty() && !plain.empty()) {
            // Aims at the middle of the window, spread over the steps left. Window 3 to 5 with 1
            // used and 4 steps left gives (4 - 1) / 4, a chance of 0.75. Clamping covers a chain
            // that is already past the middle.
            const double share = std::clamp(((low + high) / 2.0 - used) / double(steps - i), 0.0, 1.0);
            takeFormula = m_random.unit() < share;
        }
        const ArifStep &step = pickByDigitLength(takeFormula ? withFormula : plain);
        used += step.formula ? 1 : 0;
        chain.numbers.append(step.value);
        chain.formulaSteps.append(step.formula);
        value += step.value;
    }
    return chain;
}

QList<int> MisollarGenerator::multiplicationOperands(const QString &pattern, ArifRandom &random)
{
    // The starting ranges are those of "1x2", which any pattern not named below also gets. The
    // order of the operands follows the pattern, so the shorter one comes first.
    int a0 = 1, a1 = 9, b0 = 10, b1 = 99;
    if (pattern == QLatin1String("1x1")) {
        b0 = 1;
        b1 = 9;
    } else if (pattern == QLatin1String("1x3")) {
        b0 = 100;
        b1 = 999;
    } else if (pattern == QLatin1String("2x2")) {
        a0 = 10;
        a1 = 99;
    }
    const int first = random.between(a0, a1);
    const int second = random.between(b0, b1);
    return {first, second};
}

QList<int> MisollarGenerator::divisionOperands(const QString &pattern, ArifRandom &random)
{
    // The starting ranges are those of "2/1" and also serve unknown patterns. One-digit divisors
    // begin at 2, so division by 1 does not come up.
    int low = 10, high = 99, d0 = 2, d1 = 9;
    if (pattern == QLatin1String("3/1")) {
        low = 100;
        high = 999;
    } else if (pattern == QLatin1String("3/2")) {
        low = 100;
        high = 999;
        d0 = 10;
        d1 = 99;
    }
    for (int attempt = 0; attempt < kDivisionAttempts; ++attempt) {
        const int divisor = random.between(d0, d1);
        // Draws the quotient and multiplies, so the division leaves no remainder. The lower bound
        // is rounded up and the upper one down: for divisor 7 and dividends 10 to 99 the quotient
        // is 2 to 14, giving dividends from 14 to 98.
        const int qLow = (low + divisor - 1) / divisor;
        const int qHigh = high / divisor;
        if (qHigh < qLow || qLow <= 0)
            continue;
        const int quotient = random.between(qLow, qHigh);
        const int dividend = quotient * divisor;
        if (dividend >= low && dividend <= high)
            return {dividend, divisor};
    }
    throw ArifStateError(arif::kNoDivision);
}
