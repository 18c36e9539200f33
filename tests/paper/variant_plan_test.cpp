/*
 * Checks how a test's questions become paper variants: sheet numbers are drawn, questions and
 * options are shuffled, a key is written for each variant, and a smaller selection can be picked
 * by difficulty. The helpers build questions whose ids and option texts give away where they came
 * from, so a result can be compared with its source after a shuffle. Seeded sources test rules
 * that must hold whatever is drawn, while ScriptedRandom serves the cases that expect an exact
 * order, share or number of draws.
 */
#include "support/test_main.h"

#include "screens/courses/paper/paper_random.h"
#include "screens/courses/paper/variant_plan.h"

#include <QSet>

#include <algorithm>

namespace {

// Hands out the values it was given (then zeros) and counts the draws.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(QList<int> script = {}, double unitValue = 0)
        : m_script(std::move(script)), m_unit(unitValue)
    {
    }

    // The remainder brings a scripted value into 0..bound-1, so 5 with a bound of 3 gives 2. The
    // bound must not be zero. An empty script still counts the draw.
    int below(int bound) override
    {
        ++draws;
        const int value = m_script.isEmpty() ? 0 : m_script.takeFirst();
        return value % bound;
    }
    // Returns the same fraction on each call and leaves draws alone, so draws counts calls of
    // below() and nothing else.
    double unit() override { return m_unit; }

    int draws = 0;

private:
    QList<int> m_script;
    double m_unit;
};

// The id doubles as the text. A correct index of -1 means that no single option is marked, and a
// difficulty of 0 counts as unrated in these tests.
QuestionData variantPlanChoice(const QString &id, QStringList options, int correct, int difficulty = 0)
{
    QuestionData q;
    q.id = id;
    q.text = id;
    q.isChoice = true;
    q.variants = std::move(options);
    q.correctIndex = correct;
    q.difficulty = difficulty;
    // The three image lists run parallel to the options, so each gets one entry per option: no
    // image, aspect 1.0, no width. shufflesACopy shortens them on purpose.
    for (qsizetype i = 0; i < q.variants.size(); ++i) {
        q.variantImages.append(std::nullopt);
        q.variantImageAspects.append(1.0);
        q.variantImageWidthsMm.append(std::nullopt);
    }
    return q;
}

QuestionData variantPlanWritten(const QString &id)
{
    QuestionData q;
    q.id = id;
    q.isChoice = false;
    q.writtenAnswer = QStringLiteral("42");
    return q;
}

// Questions whose options name themselves, so that a key letter can be checked against the text.
QList<QuestionData> sampleTest()
{
    QList<QuestionData> questions;
    for (int i = 0; i < 6; ++i) {
        QStringList options;
        // For i = 0 to 5 this gives 2, 3, 4, 5, 2 and 3 options, and i % count makes 0, 1, 2, 3, 0
        // and 2 the correct indexes. Each index is therefore valid for its own question.
        const int count = 2 + i % 4;
        for (int o = 0; o < count; ++o)
            options << QStringLiteral("q%1-%2").arg(i).arg(o);
        questions.append(variantPlanChoice(QStringLiteral("q_%1").arg(i), options, i % count));
    }
    QuestionData multi = variantPlanChoice(QStringLiteral("q_multi"), {"m0", "m1", "m2", "m3", "m4"}, -1);
    multi.multiChoice = true;
    // With multiChoice set the answers are read from this set, which is why correctIndex was left
    // at -1.
    multi.correctIndexes = {1, 3};
    questions.append(multi);
    // Has options but no marked answer, so its place in the key must stay empty, as must that of
    // the written question below.
    questions.append(variantPlanChoice(QStringLiteral("q_unset"), {"u0", "u1", "u2", "u3"}, -1));
    questions.append(variantPlanWritten(QStringLiteral("q_written")));
    return questions;
}

QStringList ids(const QList<QuestionData> &questions)
{
    QStringList list;
    for (const QuestionData &q : questions)
        list << q.id;
    return list;
}

int distinctCount(const QStringList &list)
{
    return int(QSet<QString>(list.begin(), list.end()).size());
}

// Makes perLevel[0] questions of level 1, perLevel[1] of level 2 and so on. value() returns 0 past
// the end of the list, so a short or empty list means no questions for the remaining levels.
QList<QuestionData> byLevel(const QList<int> &perLevel, int unrated = 0)
{
    QList<QuestionData> questions;
    for (int level = 1; level <= 5; ++level)
        for (int i = 0; i < perLevel.value(level - 1); ++i)
            questions.append(variantPlanChoice(QStringLiteral("L%1_%2").arg(level).arg(i),
                                               {"a", "b", "c", "d"}, 0, level));
    // Unrated questions alternate between difficulty 7 and 0, starting with 7. Both lie outside 1
    // to 5, so values above and below the range are covered.
    for (int i = 0; i < unrated; ++i)
        questions.append(
            variantPlanChoice(QStringLiteral("U%1").arg(i), {"a", "b", "c", "d"}, 0, i % 2 ? 0 : 7));
    return questions;
}

QList<int> levelCounts(const QList<QuestionData> &questions)
{
    QList<int> counts(6, 0); // levels 1..5, then unrated
    // Level 1 goes to place 0 and level 5 to place 4. The rating is tested first because a
    // difficulty of 0 or 7 would otherwise index outside the six counters.
    for (const QuestionData &q : questions)
        ++counts[q.hasRatedDifficulty() ? q.difficulty - 1 : 5];
    return counts;
}

} // namespace

// A slot whose name ends in _data supplies the rows for the slot of the same name, which Qt Test
// runs once per row. QFETCH finds values by column name and type, so a renamed column must be
// changed in both places.
class VariantPlanTest : public QObject {
    Q_OBJECT

private slots:
    void drawsDistinctSheetNumbers()
    {
        for (quint32 seed = 1; seed <= 200; ++seed) {
            const auto random = RandomSource::seeded(seed);
            // Spreads the counts over 1 to 120: seed 1 gives 38 and seed 120 gives 1. Since 37 and
            // 120 share no factor, the first 120 seeds already reach each count once.
            const int count = int(seed * 37 % 120) + 1;
            const std::optional<QList<int>> numbers = drawSheetNumbers(count, *random);
            QVERIFY(numbers);
            QCOMPARE(numbers->size(), count);
            QCOMPARE(QSet<int>(numbers->begin(), numbers->end()).size(), count);
            for (int n : *numbers)
                QVERIFY2(n >= 100 && n <= 999, qPrintable(QString::number(n)));
        }
    }

    // Only 900 numbers exist: 900 variants take them all, 901 are refused rather than drawn for ever.
    void refusesMoreVariantsThanNumbers()
    {
        const auto random = RandomSource::seeded(7);
        const std::optional<QList<int>> all = drawSheetNumbers(900, *random);
        QVERIFY(all);
        // 900 distinct whole numbers with 100 as the lowest and 999 as the highest must be the
        // complete range, so these three checks together prove that none is left out.
        QList<int> sorted = *all;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted.first(), 100);
        QCOMPARE(sorted.last(), 999);
        QCOMPARE(QSet<int>(sorted.begin(), sorted.end()).size(), 900);
        QVERIFY(!drawSheetNumbers(901, *random));
        // Zero numbers is a valid request: the result holds an empty list, unlike the refusal
        // above, which holds nothing.
        QVERIFY(drawSheetNumbers(0, *random)->isEmpty());

        const QList<QuestionData> questions{variantPlanChoice("a", {"1", "2"}, 0),
                                            variantPlanChoice("b", {"1", "2"}, 1)};
        QVERIFY(!planVariants(questions, 901, *random));
        ScriptedRandom none;
        QVERIFY(!planVariants(questions, 5000, none));
        // The refusal has to come before any shuffling or drawing, so the random source must be
        // untouched.
        QCOMPARE(none.draws, 0);
        const std::optional<VariantPlan> full = planVariants(questions, 900, *random);
        QVERIFY(full);
        QCOMPARE(full->variants.size(), 900);
    }

    // Every variant holds every question once, renumbered, its options shuffled, and the key's
    // letters point at the option that was correct before the shuffle.
    void plansVariantsOverManySeeds()
    {
        const QList<QuestionData> questions = sampleTest();
        QStringList sortedIds = ids(questions);
        sortedIds.sort();
        for (quint32 seed = 1; seed <= 300; ++seed) {
            const auto random = RandomSource::seeded(seed);
            const std::optional<VariantPlan> plan = planVariants(questions, 12, *random);
            QVERIFY(plan);
            QCOMPARE(plan->variants.size(), 12);
            // The longest questions, q_3 and q_multi, have five options, and the sheet is made for
            // the longest.
            QCOMPARE(plan->optionCount, 5);
            QVERIFY(plan->sheetFit.fits());
            QSet<int> numbers;
            for (const PlannedVariant &variant : plan->variants) {
                numbers.insert(variant.sheetNumber);
                QCOMPARE(variant.key.title, variant.sheetNumber);
                QStringList seen = ids(variant.questions);
                // Sorting removes the order but keeps duplicates, so a question that is missing or
                // present twice makes the lists differ.
                seen.sort();
                QCOMPARE(seen, sortedIds);
                QCOMPARE(variant.key.answers.size(), questions.size());
                for (qsizetype p = 0; p < variant.questions.size(); ++p) {
                    const QuestionData &copy = variant.questions[p];
                    // order[p] is the index in the source list of the question that stands at
                    // place p. It is the link by which a shuffled copy is compared with its
                    // original.
                    const QuestionData &original = questions[variant.order[p]];
                    QCOMPARE(copy.id, original.id);
                    QCOMPARE(copy.number, int(p + 1));
                    QStringList before = original.variants, after = copy.variants;
                    before.sort();
                    after.sort();
                    QCOMPARE(after, before);
                    const QString letters = variant.key.answers[p];
                    // The written question has no options and q_unset has no marked one. Leaving
                    // here also keeps the code below from indexing the original's options with -1.
                    if (original.variants.isEmpty() || (!original.multiChoice && original.correctIndex < 0)) {
                        QCOMPARE(letters, QString());
                        continue;
                    }
                    QStringList marked;
                    for (QChar letter : letters)
                        marked << copy.variants.value(letter.unicode() - u'A');
                    marked.sort();
                    QStringList correct;
                    if (original.multiChoice)
                        for (int i : original.correctIndexes)
                            correct << original.variants[i];
                    else
                        correct << original.variants[original.correctIndex];
                    // The letters follow the shuffled places and correctIndexes the original ones,
                    // so the texts are compared as sorted lists.
                    correct.sort();
                    QCOMPARE(marked, correct);
                    // Several letters must stand in alphabetical order in the key, such as BD and
                    // not DB.
                    QVERIFY(std::is_sorted(letters.begin(), letters.end()));
                }
            }
            // The set drops duplicates, so twelve entries mean that no two variants of this plan
            // share a sheet number.
            QCOMPARE(numbers.size(), 12);
        }
    }

    // Three questions have six orders: ten pupils get all six before any repeats.
    void usesEveryOrderBeforeRepeating()
    {
        const QList<QuestionData> questions{variantPlanChoice("a", {"1", "2"}, 0),
                                            variantPlanChoice("b", {"1", "2"}, 0),
                                            variantPlanChoice("c", {"1", "2"}, 0)};
        for (quint32 seed = 1; seed <= 200; ++seed) {
            const auto random = RandomSource::seeded(seed);
            const std::optional<VariantPlan> plan = planVariants(questions, 10, *random);
            QVERIFY(plan);
            // Holds the orders themselves. Six distinct entries from the first six variants are
            // all the orders there are, so the last four variants can only repeat one of them.
            QSet<QList<int>> firstSix;
            for (int i = 0; i < 6; ++i)
                firstSix.insert(plan->variants[i].order);
            QCOMPARE(firstSix.size(), 6);
            for (int i = 6; i < 10; ++i)
                QVERIFY(firstSix.contains(plan->variants[i].order));
        }
    }

    // When 80 shuffles bring only used orders, the 80th is taken: the draw stops there.
    void givesUpAfterEightyAttempts()
    {
        // A source that gives only zeros shuffles the same way each time, so after the first call
        // each new attempt meets an order that is already used.
        ScriptedRandom zeros;
        QuestionOrders orders;
        const QList<int> first = orders.next(3, zeros);
        QCOMPARE(zeros.draws, 2); // one shuffle of three: two draws
        const QList<int> again = orders.next(3, zeros);
        QCOMPARE(again, first);
        // Two draws from the first call and 80 attempts of two draws each make 162. The count
        // shows that the search ends at the limit.
        QCOMPARE(zeros.draws, 2 + 80 * 2);
        // One question: the only order, every time.
        QuestionOrders single;
        QCOMPARE(single.next(1, zeros), QList<int>{0});
        QCOMPARE(single.next(1, zeros), QList<int>{0});
    }

    void shufflesACopy()
    {
        QuestionData q = variantPlanChoice("q_3", {"A0", "A1", "A2", "A3"}, 2, 4);
        q.number = 9;
        q.text = QStringLiteral("Savol");
        q.imageBytes = QByteArray("png");
        q.imageAspect = 1.5;
        q.imageWidthMm = 40;
        q.variantImages = {QByteArray("i0"), std::nullopt, QByteArray("i2")}; // one short
        // Two aspects for four options: the missing ones must come out as 1.0, just as a missing
        // image comes out as no image.
        q.variantImageAspects = {0.5, 1.0};
        q.variantImageWidthsMm = {10.0, std::nullopt, 30.0, 40.0};
        // Fisher–Yates from the back: 0 swaps the last with the first, 1 the third with the second,
        // then 1 keeps: the order 3, 2, 1, 0.
        ScriptedRandom script({0, 1, 1});
        const QuestionData copy = q.shuffledCopy(5, script);
        QCOMPARE(script.draws, 3);
        QCOMPARE(copy.variants, (QStringList{"A3", "A2", "A1", "A0"}));
        // Option 2 was correct and the order 3, 2, 1, 0 puts it at place 1.
        QCOMPARE(copy.correctIndex, 1);
        QCOMPARE(copy.number, 5);
        // Images travel with their options: place 0 takes option 3, whose entry is missing, place
        // 1 takes i2, place 2 takes the empty entry of option 1, and place 3 takes i0.
        QCOMPARE(copy.variantImages, (QList<std::optional<QByteArray>>{std::nullopt, QByteArray("i2"),
                                                                       std::nullopt, QByteArray("i0")}));
        QCOMPARE(copy.variantImageAspects, (QList<double>{1.0, 1.0, 1.0, 0.5}));
        QCOMPARE(copy.variantImageWidthsMm, (QList<std::optional<double>>{40.0, 30.0, std::nullopt, 10.0}));
        QCOMPARE(copy.text, q.text);
        QCOMPARE(copy.imageBytes, q.imageBytes);
        QCOMPARE(copy.imageAspect, 1.5);
        QCOMPARE(copy.imageWidthMm, std::optional<double>(40));
        QCOMPARE(copy.difficulty, 4);
        QCOMPARE(q.variants.first(), QStringLiteral("A0")); // the original stays

        // Correct options landing on the fourth and second places read "BD".
        QuestionData multi = variantPlanChoice("m", {"w", "x", "y", "z"}, -1);
        multi.multiChoice = true;
        // The same script gives the same order, so 0 moves to place 3 and 2 to place 1.
        multi.correctIndexes = {0, 2};
        ScriptedRandom same({0, 1, 1});
        const QuestionData shuffled = multi.shuffledCopy(1, same);
        QCOMPARE(shuffled.correctIndexes, (std::set<int>{1, 3}));
        QCOMPARE(answerLettersOf(shuffled), QStringLiteral("BD"));

        // An unknown correct option stays unknown; fewer than two options use no draws.
        ScriptedRandom counting;
        // Index 7 lies outside the three options, so the copy has no correct option. This shuffle
        // does draw, which is why the counter is reset before the cases that must not.
        QCOMPARE(variantPlanChoice("u", {"a", "b", "c"}, 7).shuffledCopy(1, counting).correctIndex, -1);
        counting.draws = 0;
        QCOMPARE(variantPlanChoice("one", {"only"}, 0).shuffledCopy(1, counting).correctIndex, 0);
        QCOMPARE(variantPlanWritten("w").shuffledCopy(2, counting).variants, QStringList());
        QCOMPARE(counting.draws, 0);
    }

    void lettersOfAQuestion_data()
    {
        QTest::addColumn<QuestionData>("question");
        QTest::addColumn<QString>("letters");
        QTest::newRow("second") << variantPlanChoice("a", {"1", "2", "3"}, 1) << "B";
        QTest::newRow("no correct option") << variantPlanChoice("b", {"1", "2", "3"}, -1) << "";
        QTest::newRow("written") << variantPlanWritten("c") << "";
        QuestionData multi = variantPlanChoice("d", {"1", "2", "3", "4"}, 0);
        multi.multiChoice = true;
        // correctIndexes is an ordered set, so 3 and 1 are read as 1 and 3. The single
        // correctIndex of 0 must not count for a multiple-choice question, or an A would appear.
        multi.correctIndexes = {3, 1};
        QTest::newRow("several") << multi << "BD";
        QuestionData none = multi;
        none.correctIndexes.clear();
        QTest::newRow("several, none marked") << none << "";
    }
    void lettersOfAQuestion()
    {
        QFETCH(QuestionData, question);
        QFETCH(QString, letters);
        QCOMPARE(answerLettersOf(question), letters);
    }

    void countsOptionsForTheSheet_data()
    {
        QTest::addColumn<QList<QuestionData>>("questions");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("optionsOff");
        // The sheet offers at least four options, so questions with two and three still give 4.
        QTest::newRow("two and three") << QList<QuestionData>{variantPlanChoice("a", {"1", "2"}, 0),
                                                              variantPlanChoice("b", {"1", "2", "3"}, 0)}
                                       << 4 << 0;
        QTest::newRow("seven") << QList<QuestionData>{variantPlanChoice("a", {"1", "2"}, 0),
                                                      variantPlanChoice(
                                                          "b", {"1", "2", "3", "4", "5", "6", "7"}, 0)}
                               << 7 << 0;
        // The sheet stops at ten options, so twelve leave two without a bubble.
        QTest::newRow("twelve") << QList<QuestionData>{variantPlanChoice(
                                       "a", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
                                       0)}
                                << 10 << 2;
        // Still carries six options although it is a written question. If these counted, the
        // result would be 6 and not 4.
        QuestionData writtenWithOptions = variantPlanChoice("w", {"1", "2", "3", "4", "5", "6"}, 0);
        writtenWithOptions.isChoice = false;
        QTest::newRow("written do not count")
            << QList<QuestionData>{variantPlanWritten("w1"), writtenWithOptions,
                                   variantPlanChoice("a", {"1", "2", "3"}, 0)}
            << 4 << 0;
        QTest::newRow("only written") << QList<QuestionData>{variantPlanWritten("w1")} << 4 << 0;
    }
    void countsOptionsForTheSheet()
    {
        QFETCH(QList<QuestionData>, questions);
        QFETCH(int, options);
        QFETCH(int, optionsOff);
        QCOMPARE(answerSheetOptionCount(questions), options);
        QCOMPARE(answerSheetFitOf(questions).optionsWithoutBubble, optionsOff);
        const auto random = RandomSource::seeded(3);
        const std::optional<VariantPlan> plan = planVariants(questions, 2, *random);
        // The plan must report the same figures as the two functions called directly above.
        QCOMPARE(plan->optionCount, options);
        QCOMPARE(plan->sheetFit.optionsWithoutBubble, optionsOff);
        QCOMPARE(plan->keys().size(), 2);
    }

    void reportsQuestionsPastTheSheet()
    {
        QList<QuestionData> many;
        for (int i = 0; i < 125; ++i)
            many.append(variantPlanChoice(QString::number(i), {"a", "b"}, 0));
        const auto random = RandomSource::seeded(5);
        const std::optional<VariantPlan> plan = planVariants(many, 1, *random);
        // 125 questions with five left over means that the sheet has 120 rows. The key is not cut
        // to fit and keeps all 125 answers.
        QCOMPARE(plan->sheetFit.questionsWithoutRow, 5);
        QCOMPARE(plan->variants.first().key.answers.size(), 125);
    }

    // 60 to 80 % from the preferred level, the rest spread over the others, lowest level first.
    void selectsByLevelTargets_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("level");
        QTest::newRow("10 at level 3") << 10 << 3;
        QTest::newRow("20 at level 1") << 20 << 1;
        QTest::newRow("20 at level 5") << 20 << 5;
        QTest::newRow("7 at level 2") << 7 << 2;
    }
    void selectsByLevelTargets()
    {
        QFETCH(int, count);
        QFETCH(int, level);
        // Twenty per level is more than the highest target of 16, so no level runs short and the
        // shares can be checked exactly.
        const QList<QuestionData> questions = byLevel({20, 20, 20, 20, 20}, 5);
        QSet<int> targets;
        for (quint32 seed = 1; seed <= 300; ++seed) {
            const auto random = RandomSource::seeded(seed);
            const QList<QuestionData> chosen = smartSelectQuestions(questions, count, level, *random);
            QCOMPARE(chosen.size(), count);
            QCOMPARE(distinctCount(ids(chosen)), count);
            const QList<int> counts = levelCounts(chosen);
            const int target = counts[level - 1];
            // The bounds are rounded: 10 questions allow 6 to 8, 20 allow 12 to 16, and 7 allow 4
            // to 6.
            QVERIFY2(target >= qRound(count * 0.6) && target <= qRound(count * 0.8),
                     qPrintable(QString::number(target)));
            targets.insert(target);
            // The rest R over the other four levels, ascending: floor(R' / levels left), the last all.
            int rest = count - target, left = 4;
            for (int other = 1; other <= 5; ++other) {
                if (other == level)
                    continue;
                // With 10 questions and a target of 7 the rest is 3: 3 / 4 gives 0, then 3 / 3, 2
                // / 2 and the last level give 1 each. The remainder thus drifts towards the higher
                // levels.
                const int share = left == 1 ? rest : rest / left;
                QCOMPARE(counts[other - 1], share);
                rest -= share;
                --left;
            }
            QCOMPARE(counts[5], 0);
        }
        QVERIFY2(targets.size() >= 2, "the preferred share never varied");
    }

    void followsTheExampleSpread()
    {
        // Count 20 whose preferred target comes out 13: the others get 1, 2, 2, 2.
        const QList<QuestionData> questions = byLevel({20, 20, 20, 20, 20});
        // A quarter of the way from 60 to 80 % is 65 %. The rest of 7 is then split as 7 / 4 = 1,
        // 6 / 3 = 2, 4 / 2 = 2 and the last 2.
        ScriptedRandom exact({}, 0.25); // 20 × 0.65 = 13
        const QList<int> counts = levelCounts(smartSelectQuestions(questions, 20, 3, exact));
        QCOMPARE(counts, (QList<int>{1, 2, 13, 2, 2, 0}));
    }

    // Level 3 has only 4 of 30: the gap goes to the levels nearest 3, never to unrated questions.
    void fillsFromTheNearestLevels()
    {
        const QList<QuestionData> questions = byLevel({6, 6, 4, 7, 7}, 6);
        for (quint32 seed = 1; seed <= 300; ++seed) {
            const auto random = RandomSource::seeded(seed);
            const QList<int> counts = levelCounts(smartSelectQuestions(questions, 10, 3, *random));
            QCOMPARE(counts[2], 4);
            // The target is 6, 7 or 8, leaving 4, 3 or 2 for the other levels. The last of them,
            // level 5, gets 1 each time, while level 1 gets 1 only when 4 are left. Levels 2 and 4
            // have enough spare questions to close the gap.
            QCOMPARE(counts[4], 1); // level 5 gets its share only
            QVERIFY(counts[0] <= 1);
            QCOMPARE(counts[5], 0);
            QCOMPARE(counts[0] + counts[1] + counts[3] + counts[4] + counts[2], 10);
        }
    }

    void fillsFromUnratedQuestions()
    {
        for (quint32 seed = 1; seed <= 100; ++seed) {
            const auto random = RandomSource::seeded(seed);
            const QList<QuestionData> onlyUnrated = smartSelectQuestions(byLevel({}, 30), 10, 2, *random);
            QCOMPARE(onlyUnrated.size(), 10);
            QCOMPARE(levelCounts(onlyUnrated)[5], 10);
            QCOMPARE(distinctCount(ids(onlyUnrated)), 10);
            // Three rated questions: all of them, then unrated ones.
            const QList<int> mixed =
                levelCounts(smartSelectQuestions(byLevel({0, 1, 0, 2, 0}, 20), 10, 5, *random));
            // One question of level 2 and two of level 4 are all the rated ones, so seven unrated
            // ones complete the ten. Level 5, the preferred one, has none.
            QCOMPARE(mixed, (QList<int>{0, 1, 0, 2, 0, 7}));
        }
    }

    void selectsAtMostTheQuestionsThereAre_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        QTest::newRow("above") << 12 << 5;
        QTest::newRow("all") << 5 << 5;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("negative") << -3 << 0;
    }
    void selectsAtMostTheQuestionsThereAre()
    {
        QFETCH(int, count);
        QFETCH(int, expected);
        // Four rated questions and one unrated make five in all, so asking for five or more has to
        // take the unrated one as well.
        const QList<QuestionData> questions = byLevel({1, 1, 1, 1, 0}, 1);
        for (quint32 seed = 1; seed <= 50; ++seed) {
            const auto random = RandomSource::seeded(seed);
            const QList<QuestionData> chosen = smartSelectQuestions(questions, count, 4, *random);
            QCOMPARE(chosen.size(), expected);
            QCOMPARE(distinctCount(ids(chosen)), expected);
        }
        ScriptedRandom counting;
        QVERIFY(smartSelectQuestions({}, 3, 1, counting).isEmpty());
        // A test of a single question: asking for one or more gives that question.
        const QList<QuestionData> single = byLevel({0, 0, 1});
        // The only question has level 3 while level 5 is asked for, so the choice must fall back
        // to another level, and asking for three must not repeat it.
        for (int asked : {1, 3})
            QCOMPARE(ids(smartSelectQuestions(single, asked, 5, counting)), ids(single));
    }

    // The selection's order is shuffled too, not level by level.
    void shufflesTheSelection()
    {
        const QList<QuestionData> questions = byLevel({10, 10, 10, 10, 10});
        QSet<int> firstLevels;
        for (quint32 seed = 1; seed <= 100; ++seed) {
            const auto random = RandomSource::seeded(seed);
            // first() needs a selection that is not empty, which ten out of fifty rated questions
            // provide.
            firstLevels.insert(smartSelectQuestions(questions, 10, 3, *random).first().difficulty);
        }
        QVERIFY(firstLevels.size() > 1);
    }
};

TOVREL_REGISTER_TEST(VariantPlanTest);
#include "variant_plan_test.moc"
