#include "models/imported_question.h"

#include <algorithm>

ImportedQuestion ImportedQuestion::fromQuestion(const Question &question,
                                                const std::function<QString(const QString &)> &plainText)
{
    ImportedQuestion imported;
    imported.questionText = plainText(question.text);
    imported.imageBase64 = question.imageBase64;
    imported.difficulty = question.difficulty;
    if (question.type == QuestionType::writtenAnswer) {
        imported.hasVariants = false;
        imported.writtenAnswer =
            question.answers.isEmpty() ? QString() : plainText(question.answers.first().text);
        return imported;
    }
    const qint64 count = question.answers.size();
    for (const Answer &answer : question.answers) {
        imported.variants.append(plainText(answer.text));
        imported.variantImages.append(answer.imageBase64);
    }
    imported.correctIndex = count == 0 ? 0 : std::clamp<qint64>(question.correctIndex, 0, count - 1);
    imported.multiChoice = question.multiChoice;
    if (question.multiChoice)
        for (qint64 index : question.correctIndexes)
            if (index >= 0 && index < count)
                imported.correctIndexes.append(index);
    return imported;
}

std::optional<ImportedQuestion> ImportedQuestion::fromDocumentItem(const json::Json &item)
{
    if (!item.is_object())
        return std::nullopt;
    ImportedQuestion imported;
    imported.questionText = json::textFormOf(item, "questionText").trimmed();
    if (imported.questionText.isEmpty())
        return std::nullopt;
    if (const json::Json *variants = json::find(item, "variants"); variants && variants->is_array())
        for (const json::Json &variant : *variants)
            imported.variants.append(json::textForm(variant));
    return imported;
}
