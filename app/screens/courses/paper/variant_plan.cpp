/*
 * Turns a slot-ordered question list into randomised print variants, and can first narrow a larger
 * pool to a wanted count and difficulty. planVariants joins the parts: it draws the sheet numbers,
 * then gives each variant an order from one shared QuestionOrders and a shuffled copy of each
 * question, whose letters become that variant's key. Random choices come from the RandomSource
 * passed in, so moving a draw changes what a repeatable source produces.
 */
#include "screens/courses/paper/variant_plan.h"

#include "screens/courses/paper/paper_random.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace variantplan;

std::optional<QList<int>> drawSheetNumbers(int count, RandomSource &random)
{
    if (count > kMaxVariants)
        return std::nullopt;
    QList<int> numbers;
    QSet<int> drawn;
    // A repeated number costs another draw, so the number of draws varies. The loop can end only
    // because count is at most kMaxVariants; a count of 0 gives an empty list.
    while (numbers.size() < count) {
        const int number = kFirstSheetNumber + random.below(kMaxVariants);
        if (drawn.contains(number))
            continue;
        drawn.insert(number);
        numbers.append(number);
    }
    return numbers;
}

QList<int> QuestionOrders::next(int questionCount, RandomSource &random)
{
    QList<int> order;
    for (int attempt = 0; attempt < kOrderAttempts; ++attempt) {
        order.clear();
        for (int i = 0; i < questionCount; ++i)
            order.append(i);
        shuffleUniformly(order, random);
        // The joined indexes are the key in m_used. The comma matters: without it, the neighbours
        // 1,12 and 11,2 would both read 112.
        QStringList parts;
        for (int index : order)
            parts.append(QString::number(index));
        const QString text = parts.join(QLatin1Char(','));
        if (!m_used.contains(text)) {
            m_used.insert(text);
            return order;
        }
    }
    // Three questions have only 6 orders, so a seventh variant must end up here with a repeated
    // one.
    return order;
}

QString answerLettersOf(const QuestionData &question)
{
    if (question.variants.isEmpty())
        return {};
    if (question.multiChoice)
        return answerIndexesToLetters(
            QList<int>(question.correctIndexes.begin(), question.correctIndexes.end()));
    return answerIndexesToLetters({question.correctIndex});
}

namespace {

int largestOptionCount(const QList<QuestionData> &questions)
{
    int largest = 0;
    for (const QuestionData &question : questions)
        if (question.isChoice)
            largest = std::max(largest, int(question.variants.size()));
    return largest;
}

} // namespace

int answerSheetOptionCount(const QList<QuestionData> &questions)
{
    return std::clamp(std::max(largestOptionCount(questions), kLeastOptionCount), 2,
                      answersheet::kMaxOptions);
}

AnswerSheetFit answerSheetFitOf(const QList<QuestionData> &questions)
{
    // Passes the unclamped count, so a 12-option question is judged as 12 and not as the 10
    // bubbles the sheet has.
    return answerSheetFit(int(questions.size()), largestOptionCount(questions));
}

QList<AnswerKeyVariant> VariantPlan::keys() const
{
    QList<AnswerKeyVariant> keys;
    for (const PlannedVariant &variant : variants)
        keys.append(variant.key);
    return keys;
}

std::optional<VariantPlan> planVariants(const QList<QuestionData> &questions, int variantCount,
                                        RandomSource &random)
{
    // A negative count becomes 0, which gives a plan without variants rather than no plan.
    const std::optional<QList<int>> numbers = drawSheetNumbers(std::max(variantCount, 0), random);
    if (!numbers)
        return std::nullopt;
    VariantPlan plan;
    plan.optionCount = answerSheetOptionCount(questions);
    plan.sheetFit = answerSheetFitOf(questions);
    QuestionOrders orders;
    const int slotCount = int(questions.size());
    for (int number : *numbers) {
        PlannedVariant variant;
        variant.sheetNumber = number;
        variant.order = orders.next(slotCount, random);
        QStringList letters;
        for (int p = 0; p < slotCount; ++p) {
            // With order {2, 0, 1}, position 0 prints questions[2] as number 1. The letters below
            // must come from this copy, since its options stand in printed order.
            variant.questions.append(questions[variant.order[p]].shuffledCopy(p + 1, random));
            letters.append(answerLettersOf(variant.questions.last()));
        }
        variant.key = AnswerKeyVariant(number, letters);
        plan.variants.append(std::move(variant));
    }
    return plan;
}

QList<QuestionData> smartSelectQuestions(const QList<QuestionData> &questions, int count, int preferredLevel,
                                         RandomSource &random)
{
    if (count < 1 || questions.isEmpty())
        return {};
    const int preferred = std::clamp(preferredLevel, 1, 5);
    std::array<QList<QuestionData>, 5> levels;
    QList<QuestionData> unrated;
    for (const QuestionData &question : questions) {
        // The array index relies on hasRatedDifficulty() holding only for 1 to 5.
        if (question.hasRatedDifficulty())
            levels[question.difficulty - 1].append(question);
        else
            unrated.append(question);
    }
    // Shuffling first makes the head of each list, taken below, a random sample of its level.
    for (QList<QuestionData> &level : levels)
        shuffleUniformly(level, random);
    shuffleUniformly(unrated, random);

    // Targets: 60 to 80 % for the preferred level, the rest spread over the others, lowest first.
    std::array<int, 5> targets{};
    // For a count of 10 and a unit() of 0.5 this is round(7.0) = 7.
    const int preferredTarget = std::clamp(int(std::round(count * (0.6 + 0.2 * random.unit()))), 0, count);
    targets[preferred - 1] = preferredTarget;
    int rest = count - preferredTarget;
    int toServe = 4;
    for (int level = 1; level <= 5; ++level) {
        if (level == preferred)
            continue;
        // Division rounds down and the last level takes what is left. With preferred 3 and a rest
        // of 3, levels 1, 2, 4 and 5 get 0, 1, 1 and 1.
        const int share = toServe == 1 ? rest : rest / toServe;
        targets[level - 1] = share;
        rest -= share;
        --toServe;
    }

    QList<int> takeOrder{preferred};
    for (int level = 1; level <= 5; ++level)
        if (level != preferred)
            takeOrder.append(level);
    QList<QuestionData> taken, leftover;
    for (int level : takeOrder) {
        const QList<QuestionData> &list = levels[level - 1];
        const qsizetype take = std::min<qsizetype>(targets[level - 1], list.size());
        taken.append(list.mid(0, take));
        leftover.append(list.mid(take));
    }

    // Stability keeps the shuffled order inside a level and puts the lower of two equally near
    // levels first: for preferred 3, level 2 comes before level 4.
    std::stable_sort(leftover.begin(), leftover.end(),
                     [preferred](const QuestionData &a, const QuestionData &b) {
                         return std::abs(a.difficulty - preferred) < std::abs(b.difficulty - preferred);
                     });
    for (qsizetype i = 0; i < leftover.size() && taken.size() < count; ++i)
        taken.append(leftover[i]);
    for (qsizetype i = 0; i < unrated.size() && taken.size() < count; ++i)
        taken.append(unrated[i]);

    // Until here the questions are grouped by level, preferred first; this hides the grouping.
    shuffleUniformly(taken, random);
    return taken.mid(0, count);
}
