#pragma once

#include "utils/answer_key.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QPainter;
class QPdfWriter;

// The answer-key document: for every variant the test's name and tables of 20 questions, the
// first one led by the sheet number, flowing over A4 pages in the bundled report face.
namespace answerkeyblock {
constexpr double kMargin = 28;
constexpr double kLine = 0.6;
constexpr double kCellFontSize = 11;
constexpr double kCellPadding = 6; // above and below the cell's text
constexpr double kNameFontSize = 12;
constexpr double kNameGap = 4;
constexpr double kTableGap = 6;
constexpr double kBlockGap = 14;
constexpr int kQuestionsPerTable = 20;
constexpr double kSheetNumberWeight = 1.3;
} // namespace answerkeyblock

struct AnswerKeyCell {
    QString text;
    bool bold = false;
    double weight = 1; // share of the table's width

    bool operator==(const AnswerKeyCell &) const = default;
};

// Two rows: the question numbers ("Titul" first in the first table), and the letters ("-" where
// a question has none; the sheet number first in the first table).
struct AnswerKeyTable {
    QList<AnswerKeyCell> numbers;
    QList<AnswerKeyCell> answers;
};

// The tables of one variant; a variant without questions still shows its sheet number.
QList<AnswerKeyTable> answerKeyTables(const AnswerKeyVariant &key);

// Paints the block of every key, in order, onto the writer's pages from the current one on,
// starting new pages as needed. The painter is active on the writer.
void paintAnswerKeys(QPdfWriter &writer, QPainter &painter, const QString &name,
                     const QList<AnswerKeyVariant> &keys);

// The whole answer-key document: A4 pages, margins of 28 points.
QByteArray encodeAnswerKeyPdf(const QString &name, const QList<AnswerKeyVariant> &keys);
