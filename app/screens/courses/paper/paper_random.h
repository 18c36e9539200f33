#pragma once

#include <QList>

#include <memory>
#include <utility>

// The random choices of a paper-test run (sheet numbers, question and option orders, the
// question selection) all come from one source, made fresh and seeded unpredictably for each
// run; tests hand in a seeded or scripted one.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in 0..bound-1; bound is at least 1.
    virtual int below(int bound) = 0;
    // Uniform in [0, 1).
    virtual double unit() = 0;

    static std::unique_ptr<RandomSource> unpredictable();
    static std::unique_ptr<RandomSource> seeded(quint32 seed);
};

// Every order equally likely (Fisher–Yates, from the back).
template <typename T> void shuffleUniformly(QList<T> &list, RandomSource &random)
{
    for (qsizetype length = list.size(); length > 1; --length) {
        const int pick = random.below(int(length));
        std::swap(list[length - 1], list[pick]);
    }
}
