#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>

class RandomSource;

// One question of a paper test as the composer holds it and the page layout draws it. The
// printing flow never changes the composer's questions: each variant gets shuffled copies.
struct QuestionData {
    QString id;     // "q_" and the composer's counter
    int number = 0; // display number, 1-based
    bool isChoice = true;
    QString text;
    QStringList variants; // option texts; none for a written-answer question
    int correctIndex = -1;
    std::set<int> correctIndexes; // counts when multiChoice is set
    bool multiChoice = false;
    std::optional<QString> writtenAnswer;
    int difficulty = 0; // 1..5; anything else is unrated
    std::optional<QByteArray> imageBytes;
    double imageAspect = 1; // width / height; 1 when there is no readable image
    std::optional<double> imageWidthMm;
    // One entry per option.
    QList<std::optional<QByteArray>> variantImages;
    QList<double> variantImageAspects;
    QList<std::optional<double>> variantImageWidthsMm;

    bool hasAnyVariantImage() const;
    bool hasRatedDifficulty() const { return difficulty >= 1 && difficulty <= 5; }

    // A copy numbered `newNumber` whose options, their images and the correct indexes follow one
    // uniformly shuffled order; everything else is kept.
    QuestionData shuffledCopy(int newNumber, RandomSource &random) const;

    bool operator==(const QuestionData &) const = default;
};
