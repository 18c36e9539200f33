/*
 * Turns option indexes into the letters of an answer key and writes one variant's key as JSON.
 */
#include "utils/answer_key.h"

#include <algorithm>

QString answerIndexesToLetters(QList<int> indexes)
{
    // Dropping these first keeps u'A' + index within A to Z: {2, 0, 30} ends as "AC". Duplicates
    // are kept.
    indexes.removeIf([](int index) { return index < 0 || index > 25; });
    std::sort(indexes.begin(), indexes.end());
    QString letters;
    for (int index : indexes)
        letters += QChar(u'A' + index);
    return letters;
}

json::Json AnswerKeyVariant::toJson() const
{
    json::Json letters = json::Json::array();
    for (const QString &answer : answers)
        letters.push_back(json::utf8(answer));
    json::Json object = json::Json::object();
    object["title"] = title;
    object["answers"] = std::move(letters);
    return object;
}
