#pragma once

#include "models/misollar_formula_state.h"
#include "services/errors.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

// A generator that failed: the message is shown to the teacher as it is.
class ArifStateError : public AppError {
public:
    using AppError::AppError;
    QString text() const override { return QStringLiteral("Bad state: ") + message(); }
};

namespace arif {
inline const QString kNoXona = QStringLiteral("Xona tanlanmagan — kamida bitta xona tanlang");
inline const QString kTooFewRows = QStringLiteral("Qator soni kamida 2 bo'lishi kerak");
inline const QString kNoExercise =
    QStringLiteral("Tanlangan sozlamalar bilan misol yasab bo'lmadi — amal turini, xona yoki formula "
                   "qiymatlarini kengaytiring (yoki qator sonini o'zgartiring)");
inline const QString kUnexpected = QStringLiteral("Kutilmagan holat — qaytadan urinilmoqda");
inline const QString kNoDivision = QStringLiteral("Bo'linma misol yasab bo'lmadi");
// Rows the screens never exceed; a stored topic may hold more, which the generator refuses.
inline constexpr int kMaxRows = 200;
} // namespace arif

// The generator's randomness: a Mersenne Twister, whose raw output the language fixes, under
// bounded-integer, real and shuffle routines of our own, so one seed gives one sequence with
// every compiler and library.
class ArifRandom {
public:
    explicit ArifRandom(std::uint64_t seed) : m_engine(seed) {}
    static std::uint64_t systemSeed();

    std::uint64_t next() { return m_engine(); }
    // Uniform in [0, bound); bound above 0.
    std::uint64_t below(std::uint64_t bound);
    // Uniform in [low, high]; low ≤ high.
    int between(int low, int high);
    // Uniform in [0, 1).
    double unit();
    template <typename T> void shuffle(std::vector<T> &items)
    {
        for (std::size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[below(i)]);
    }

private:
    std::mt19937_64 m_engine;
};

// One signed step of a chain and whether some rod's move used a formula.
struct ArifStep {
    int value = 0;
    bool formula = false;
    bool operator==(const ArifStep &) const = default;
};

// A chain: the start number and its steps, and which steps used a formula.
struct ArifChain {
    QList<int> numbers;
    QList<bool> formulaSteps; // one per step, numbers.size() - 1
};

// What a chain is built from, made once per settings and shared by every chain of them.
struct ArifChainContext {
    FormulaUnitMap units;
    bool hasFormulas = false;
    QList<int> digits; // within 1..4, ascending
    bool upTo20 = false;
    QString operation;
    int min = 1;
    int max = 9;
    int count = 0;
    QString difficulty;
    // Steps per value, flattened: the steps of v are steps[offsets[v] .. offsets[v + 1]).
    std::vector<int> offsets;
    std::vector<ArifStep> steps;
    // Without formulas: reach[k * (max + 1) + v], k steps still possible from v.
    std::vector<std::uint8_t> reach;
    std::vector<int> starts;
    // With formulas: bit j of counts[k * (max + 1) + v]: exactly j formula steps can follow step k.
    std::vector<std::uint32_t> counts;

    bool startAllowed(int value) const;
    bool inRange(int value) const { return value >= min && value <= max; }
    std::pair<const ArifStep *, const ArifStep *> stepsOf(int value) const
    {
        return {steps.data() + offsets[value], steps.data() + offsets[value + 1]};
    }
    bool reachable(int k, int value) const { return reach[std::size_t(k) * (max + 1) + value] != 0; }
    std::uint32_t formulaCounts(int k, int value) const { return counts[std::size_t(k) * (max + 1) + value]; }
};

// Makes abacus exercises: chains whose every step the chosen formula families allow, and × and ÷
// operand pairs. It holds its random source and the last four chain contexts.
class MisollarGenerator {
public:
    static constexpr int kCacheSize = 4;
    static constexpr int kChainAttempts = 10;
    static constexpr int kDivisionAttempts = 200;
    static constexpr int kStepsPerEnumeration = 4000;
    static constexpr int kStepsPerValue = 600;

    explicit MisollarGenerator(std::uint64_t seed);
    // The screens' generator, seeded from the system once.
    static MisollarGenerator &shared();

    ArifRandom &random() { return m_random; }

    // "multiplication" and "division" give an operand pair, anything else a chain.
    QList<int> generatePreviewNumbers(const FormulaUnitMap &units, const QString &operation, int count,
                                      const QList<int> &xona,
                                      const QString &difficulty = QStringLiteral("medium"),
                                      const std::optional<QString> &numberPattern = std::nullopt);
    QList<int> generateNumbers(const QString &difficulty, const FormulaUnitMap &units,
                               const QString &operation, int count, const QList<int> &xona,
                               std::optional<int> forcedXonaLen = std::nullopt);
    // The same chain with the formula flag of each step.
    ArifChain generateChain(const QString &difficulty, const FormulaUnitMap &units, const QString &operation,
                            int count, const QList<int> &xona,
                            std::optional<int> forcedXonaLen = std::nullopt);
    QList<int> generateMultiplicationOperands(const QString &pattern)
    {
        return multiplicationOperands(pattern, m_random);
    }
    QList<int> generateDivisionOperands(const QString &pattern)
    {
        return divisionOperands(pattern, m_random);
    }
    static QList<int> multiplicationOperands(const QString &pattern, ArifRandom &random);
    static QList<int> divisionOperands(const QString &pattern, ArifRandom &random);

    // The context of these settings, from the cache or built; throws ArifStateError.
    std::shared_ptr<const ArifChainContext> chainContext(const QString &difficulty,
                                                         const FormulaUnitMap &units,
                                                         const QString &operation, int count,
                                                         const QList<int> &xona);
    int contextBuilds() const { return m_builds; }
    int cachedContexts() const { return int(m_cache.size()); }

private:
    std::shared_ptr<ArifChainContext> buildChainContext(const QString &difficulty,
                                                        const FormulaUnitMap &units, const QString &operation,
                                                        int count, const QList<int> &xona);
    void enumerateSteps(ArifChainContext &context, int value, std::vector<ArifStep> &out);
    ArifChain buildChain(const ArifChainContext &context, std::optional<int> forcedXonaLen);
    ArifChain buildChainWithPlan(const ArifChainContext &context, std::optional<int> forcedXonaLen);
    int pickStart(const std::vector<int> &candidates, std::optional<int> forcedLength);
    const ArifStep &pickByDigitLength(const std::vector<const ArifStep *> &steps);

    ArifRandom m_random;
    std::vector<std::pair<QString, std::shared_ptr<ArifChainContext>>> m_cache;
    int m_builds = 0;
};

// The digit count the start number of exercise `index` must have so that successive exercises
// cycle through the chosen counts; none for fewer than two counts.
std::optional<int> forcedXonaLenFor(const QList<int> &xona, int index);

namespace arif {
// Digits of the absolute value; 1 for 0.
int digitCount(long long value);
// A rod's move: allowed, the carry or borrow it passes on, and whether it took a formula.
struct ColResult {
    bool allowed = false;
    int carry = 0;
    bool usesFormula = false;
};
ColResult classifyAdd(int rod, int amount, const FormulaUnitMap &units);
ColResult classifySub(int rod, int amount, const FormulaUnitMap &units);
// The formula-step window of a chain of n steps.
std::pair<int, int> targetWindow(std::optional<QString> activeFamily, const QString &difficulty, int steps);
// Bits lo..hi, lo clamped at 0 and hi at 31; empty when hi < lo.
std::uint32_t rangeMask(int lo, int hi);
} // namespace arif
