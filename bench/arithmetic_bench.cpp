// The exercise generator under the heaviest settings the screens allow: four digit counts, every
// formula family with all its units, 20 numbers per exercise, mixed steps. Times the chain
// context (built once per settings) and the chains made from it.
//   arithmetic_bench [--runs N] [--chains N]
#include "models/misollar_generator.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Sorts its own copy, so the caller's order stays. An even count gives the upper middle value: 1,
// 2, 3, 4 yields 3. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The value is the argument right after the name. A missing name, or one at the very end, gives
// the fallback; text that is no number gives 0, which main() raises to 1.
int argument(const QStringList &arguments, const char *name, int fallback)
{
    const int at = int(arguments.indexOf(QLatin1String(name)));
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int runs = std::max(1, argument(arguments, "--runs", 5));
    const int chains = std::max(1, argument(arguments, "--chains", 200));

    FormulaUnitMap units;
    for (const QString &family : arif::familyKeys())
        units[family] = arif::familyUnits(family);
    const QList<int> xona{1, 2, 3, 4};
    const QString operation = QStringLiteral("mixed");
    const QString difficulty = QStringLiteral("medium");
    constexpr int kRows = 20;

    using Clock = std::chrono::steady_clock;
    std::vector<double> contexts;
    std::vector<double> perChain;
    std::size_t steps = 0;
    for (int run = 0; run < runs; ++run) {
        // A new generator each run keeps one run's object state out of the next build time. Seeds
        // start at 1 and repeat on every launch.
        MisollarGenerator generator(std::uint64_t(run) + 1);
        const auto start = Clock::now();
        const auto context = generator.chainContext(difficulty, units, operation, kRows, xona);
        const auto built = Clock::now();
        // The settings match those of the context above; only the forced length varies with i.
        for (int i = 0; i < chains; ++i)
            generator.generateNumbers(difficulty, units, operation, kRows, xona, forcedXonaLenFor(xona, i));
        const auto done = Clock::now();
        steps = context->steps.size();
        contexts.push_back(std::chrono::duration<double, std::milli>(built - start).count());
        // Each entry is already the mean of one run, so the median printed later is taken over
        // runs, not over single chains: 200 chains in 50,000 us count as 250 us.
        perChain.push_back(std::chrono::duration<double, std::micro>(done - built).count() / chains);
    }
    std::printf("settings: xona 1-4, all six families full, %d rows, mixed; %zu steps in the context\n",
                kRows, steps);
    std::printf("context build: median %.1f ms over %d runs (min %.1f, max %.1f)\n", median(contexts), runs,
                *std::min_element(contexts.begin(), contexts.end()),
                *std::max_element(contexts.begin(), contexts.end()));
    std::printf("one chain from the context: median %.1f us over %d chains per run\n", median(perChain),
                chains);
    // The build is in milliseconds and the chain in microseconds, hence the division: 40 ms and
    // 500 us give 40.5 ms.
    std::printf("first exercise of new settings: about %.1f ms\n",
                median(contexts) + median(perChain) / 1000);
    return 0;
}
