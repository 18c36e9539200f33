/*
 * Builds imported questions from two sources: a stored question, or the reply of a document
 * import. A stored question is copied with its texts passed through the caller's plainText, and
 * its correct answers are fitted to the variants that exist. A document item yields only a text
 * and variants here, and the reply reader gathers the items that have a text.
 */
#include "models/imported_question.h"

#include "services/errors.h"

#include <algorithm>

namespace {

// The import names at most 26 variants, "A" to "Z".
constexpr qint64 kLastLetter = 25;

} // namespace

ImportedQuestion ImportedQuestion::fromQuestion(const Question &question,
                                                const std::function<QString(const QString &)> &plainText)
{
    ImportedQuestion imported;
    imported.questionText = plainText(question.text);
    imported.imageBase64 = question.imageBase64;
    imported.difficulty = question.difficulty;
    imported.stored = question;
    // A written answer takes the first answer's text and returns before the variant lists and
    // correct indexes are filled.
    if (question.type == QuestionType::writtenAnswer) {
        imported.hasVariants = false;
        imported.writtenAnswer =
            question.answers.isEmpty() ? QString() : plainText(question.answers.first().text);
        return imported;
    }
    const qint64 count = question.answers.size();
    // Both lists grow together, so one index finds a variant's text and its image.
    for (const Answer &answer : question.answers) {
        imported.variants.append(plainText(answer.text));
        imported.variantImages.append(answer.imageBase64);
    }
    // The inner clamp keeps the upper bound at 0 or more when there are no answers, since
    // std::clamp needs ordered bounds. With 4 answers an index of 7 becomes 3; with 30 the bound
    // is 25.
    imported.correctIndex =
        std::clamp<qint64>(question.correctIndex, 0, std::clamp<qint64>(count - 1, 0, kLastLetter));
    imported.multiChoice = question.multiChoice;
    // Indexes out of range are dropped, not clamped, as clamping would mark a different variant as
    // correct.
    if (question.multiChoice)
        for (qint64 index : question.correctIndexes)
            if (index >= 0 && index < count)
                imported.correctIndexes.append(index);
    return imported;
}

std::optional<ImportedQuestion> ImportedQuestion::fromDocumentItem(const json::Json &item)
{
    json::requireObject(item, "questions[]");
    ImportedQuestion imported;
    imported.questionText = json::textFormOf(item, "questionText").trimmed();
    // An item without a text is skipped by fromDocumentReply and does not fail the whole import.
    if (imported.questionText.isEmpty())
        return std::nullopt;
    if (const json::Json *variants = json::find(item, "variants"); variants && !variants->is_null())
        // A variant the parser could not read comes as null: an empty text that the composer asks for.
        for (const json::Json &variant : json::requireList(*variants, "variants"))
            imported.variants.append(variant.is_null() ? QString() : json::textForm(variant));
    return imported;
}

QList<ImportedQuestion> ImportedQuestion::fromDocumentReply(const json::Json &reply)
{
    QList<ImportedQuestion> out;
    const json::Json *questions = json::find(reply, "questions");
    // A missing or null list means that no questions were found.
    if (!questions || questions->is_null())
        return out;
    for (const json::Json &item : json::requireList(*questions, "questions"))
        if (std::optional<ImportedQuestion> question = fromDocumentItem(item))
            out.append(*question);
    return out;
}
