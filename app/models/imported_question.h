#pragma once

#include "models/question.h"
#include "services/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One question brought in by an import, before a composer turns it into its own form.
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

    // From one of the teacher's questions; `plainText` turns stored question text into plain text.
    static ImportedQuestion fromQuestion(const Question &question,
                                         const std::function<QString(const QString &)> &plainText);
    // From one item of a parsed document; none when its trimmed text is empty.
    static std::optional<ImportedQuestion> fromDocumentItem(const json::Json &item);

    bool operator==(const ImportedQuestion &) const = default;
};
