/*
 * Wraps Qt's QRandomGenerator as a RandomSource: unpredictable() seeds it from the system, while
 * seeded() gives the same sequence for the same seed.
 */
#include "screens/courses/paper/paper_random.h"

#include <QRandomGenerator>

namespace {

class GeneratorSource final : public RandomSource {
public:
    explicit GeneratorSource(QRandomGenerator generator) : m_generator(generator) {}

    // A bound of 1 or less gives 0 without drawing, so the sequence does not advance.
    int below(int bound) override { return bound <= 1 ? 0 : int(m_generator.bounded(quint32(bound))); }
    double unit() override { return m_generator.generateDouble(); }

private:
    QRandomGenerator m_generator;
};

} // namespace

std::unique_ptr<RandomSource> RandomSource::unpredictable()
{
    return std::make_unique<GeneratorSource>(QRandomGenerator::securelySeeded());
}

std::unique_ptr<RandomSource> RandomSource::seeded(quint32 seed)
{
    return std::make_unique<GeneratorSource>(QRandomGenerator(seed));
}
