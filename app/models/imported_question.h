#pragma once

#include "models/question.h"
#include "services/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One question brought in by an import, before a composer turns it into its own form. The plain
// fields are what previews, the live-test wizard and the paper tests read; a question taken from a
// stored test also keeps what it was stored as, so that a composer can rebuild it whole.
struct ImportedQuestion {
    QString questionText;
    bool hasVariants = true;
    QStringList variants;
    qint64 correctIndex = 0;
    QString writtenAnswer;
    bool multiChoice = false;
    QList<qint64> correctIndexes;
    QString imageBase64;
    QStringList variantImages;
    qint64 difficulty = 0;

    // The stored question behind it, none for a question read from a document: its texts as
    // stored (deltas keep their formulas and formats), its kind and all of its marks.
    std::optional<Question> stored;

    // From one of the teacher's questions; `plainText` turns stored question text into plain text.
    static ImportedQuestion fromQuestion(const Question &question,
                                         const std::function<QString(const QString &)> &plainText);
    // From one item of a parsed document; none when its trimmed text is empty. An item that is no
    // object, or whose variants are no list, throws TypeError.
    static std::optional<ImportedQuestion> fromDocumentItem(const json::Json &item);
    // The questions with a text of a document parse reply, in reply order; a reply of another
    // shape throws TypeError.
    static QList<ImportedQuestion> fromDocumentReply(const json::Json &reply);

    bool operator==(const ImportedQuestion &) const = default;
};
