#pragma once

#include "screens/courses/paper/answer_sheet.h"
#include "screens/courses/paper/question_data.h"
#include "utils/answer_key.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class RandomSource;

// Sheet numbers are three digits, so a run has at most 900 variants.
namespace variantplan {
constexpr int kFirstSheetNumber = 100;
constexpr int kLastSheetNumber = 999;
constexpr int kMaxVariants = kLastSheetNumber - kFirstSheetNumber + 1;
constexpr int kOrderAttempts = 80;
constexpr int kLeastOptionCount = 4;
} // namespace variantplan

// `count` different sheet numbers in drawing order; none for more than 900, which could never be
// drawn.
std::optional<QList<int>> drawSheetNumbers(int count, RandomSource &random);

// The question orders one run has handed out. Each next order is the first of up to 80 shuffles
// not used before; when all 80 were used, the 80th is taken again.
class QuestionOrders {
public:
    QList<int> next(int questionCount, RandomSource &random);

private:
    QSet<QString> m_used;
};

// The key letters of a (shuffled) question: "" without options, the correct indexes of a
// multiple-choice question, else its one correct index ("" when it is -1).
QString answerLettersOf(const QuestionData &question);

// Bubbles per sheet row: the most options of any choice question, at least 4, at most 10.
int answerSheetOptionCount(const QList<QuestionData> &questions);
// What of these questions has no place on the sheet.
AnswerSheetFit answerSheetFitOf(const QList<QuestionData> &questions);

struct PlannedVariant {
    int sheetNumber = 0;
    QList<int> order;              // position p shows the question of slot order[p]
    QList<QuestionData> questions; // the shuffled copies, numbered 1.., in printed order
    AnswerKeyVariant key{0, {}};
};

struct VariantPlan {
    QList<PlannedVariant> variants;
    int optionCount = variantplan::kLeastOptionCount;
    AnswerSheetFit sheetFit;

    QList<AnswerKeyVariant> keys() const;
};

// The variants of one run over the questions in slot order, every choice from `random`: all sheet
// numbers first, then per variant its order and its questions' option shuffles. None for more than
// 900 variants.
std::optional<VariantPlan> planVariants(const QList<QuestionData> &questions, int variantCount,
                                        RandomSource &random);

// `count` questions favouring `preferredLevel` (1..5): 60 to 80 % from that level, the rest spread
// over the other levels, gaps filled from the nearest levels and then from unrated questions, all
// in a shuffled order. Gives min(count, questions) questions, none for a count below 1.
QList<QuestionData> smartSelectQuestions(const QList<QuestionData> &questions, int count, int preferredLevel,
                                         RandomSource &random);
