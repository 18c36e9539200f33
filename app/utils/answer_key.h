#pragma once

#include "services/json.h"

#include <QList>
#include <QString>
#include <QStringList>

// The letters of correct options as the answer key and the sheet name them: 0 is "A". Indexes
// outside 0..25 have no letter and are dropped; the rest come sorted, joined without a separator.
QString answerIndexesToLetters(QList<int> indexes);

// The key of one printed variant: its sheet number (100 to 999) and, in the variant's printed
// question order, the letters of each question's correct options after its option shuffle ("" for
// a question without options).
struct AnswerKeyVariant {
    AnswerKeyVariant(int title, QStringList answers) : title(title), answers(std::move(answers)) {}

    int title;
    QStringList answers;

    // {"title": the sheet number, "answers": the letter texts}
    json::Json toJson() const;

    bool operator==(const AnswerKeyVariant &) const = default;
};
