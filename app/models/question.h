/*
 * Declares the question record, its answers and the type names used in JSON and diagnostics. Both
 * records compare field by field through their defaulted operator==.
 */
#pragma once

#include "services/json.h"

#include <QList>
#include <QString>

// The order is tied to the name table in question.cpp; add or move an enumerator in both places.
enum class QuestionType { textVariants, imageQuestion, imageVariants, fullImage, writtenAnswer };

QString questionTypeName(QuestionType type);
// Any value that names no kind gives textVariants.
QuestionType questionTypeFromJson(const json::Json &value);
// "QuestionType." and the name, for diagnostics.
QString questionTypeText(QuestionType type);

struct Answer {
    QString id;
    QString text;
    QString imageEmoji;
    QString imageBase64;

    static Answer fromJson(const json::Json &object);
    json::Json toJson() const;
    bool operator==(const Answer &) const = default;
};

struct Question {
    QString id;
    QString text;
    QString imageEmoji;
    QString imageBase64;
    QuestionType type = QuestionType::textVariants;
    QList<Answer> answers;
    qint64 correctIndex = 0;
    // The same default is repeated as the fallback in fromJson, so change both together.
    double ball = 1.0;
    bool multiChoice = false;
    QList<qint64> correctIndexes;
    qint64 difficulty = 0;

    static Question fromJson(const json::Json &object);
    json::Json toJson() const;
    bool operator==(const Question &) const = default;
};
