/*
 * Holds a test as the app keeps it in memory, with its settings, questions and counters, and the
 * set of changes that can be applied to it. TestItem::fromJson builds the record, copyWith
 * combines it with a TestItemChanges into a new one, and toJson writes it. The range types and
 * their JSON functions stand apart from TestItem so that other records can store the same lists.
 */
#pragma once

#include "models/date_time.h"
#include "models/question.h"
#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

// Question numbers as the test settings give them.
struct QuestionRange {
    qint64 from = 0;
    qint64 to = 0;
    bool operator==(const QuestionRange &) const = default;
};

// Gives the points, ball, for a range. All three values are real numbers, so 0.5 is possible where
// a QuestionRange holds whole numbers.
struct BallRange {
    double from = 0;
    double to = 0;
    double ball = 1;
    bool operator==(const BallRange &) const = default;
};

// The JSON forms of the range lists, shared by every record that stores them.
QList<QuestionRange> questionRangesFromJson(const json::Json *value);
QList<BallRange> ballRangesFromJson(const json::Json *value);
json::Json questionRangesJson(const QList<QuestionRange> &ranges);
json::Json ballRangesJson(const QList<BallRange> &ranges);

// copyWith takes the changes by reference, so a forward declaration is enough here; the full type
// follows below.
struct TestItemChanges;

struct TestItem {
    QString id;
    QString title;
    QString status;
    double price = 0;
    bool isFree = false;
    qint64 questionCount = 0;
    // Empty means that no limit was given, which is not the same as 0.
    std::optional<qint64> timeLimitMinutes;
    DateTime createdAt;
    bool oneTimeReferralEnabled = false;
    QString oneTimeReferralCode;
    std::optional<DateTime> scheduledAt;
    QString subject;
    bool showAnswerAtEnd = true;
    bool shuffleQuestions = false;
    qint64 shuffleQMode = 1;
    QList<QuestionRange> shuffleQRanges;
    bool shuffleVariants = false;
    qint64 shuffleVMode = 1;
    QList<QuestionRange> shuffleVRanges;
    qint64 ballMode = 0;
    double singleBall = 1.0;
    QList<BallRange> ballRanges;
    QList<Question> questions;
    qint64 likes = 0;
    double rating = 0;
    qint64 views = 0;

    static TestItem fromJson(const json::Json &object);
    json::Json toJson() const;
    // Keeps timeLimitMinutes, createdAt and oneTimeReferralCode.
    TestItem copyWith(const TestItemChanges &changes) const;

    static QString newId(); // "test_"

    // Compares every field, counters included: two tests that differ only in views are not equal.
    bool operator==(const TestItem &) const = default;
};

// Every member has a default, so a caller can set just what it wants to change. An unset optional
// means "keep", which is why false, 0 and an empty text can be passed as real new values.
struct TestItemChanges {
    std::optional<QString> id{};
    std::optional<QString> title{};
    std::optional<QString> status{};
    std::optional<double> price{};
    std::optional<bool> isFree{};
    std::optional<qint64> questionCount{};
    std::optional<bool> oneTimePromoEnabled{};
    std::optional<DateTime> scheduledAt{};
    // A plain flag, since an empty scheduledAt already stands for "no change".
    bool clearScheduledAt = false;
    std::optional<QString> subject{};
    std::optional<bool> showAnswerAtEnd{};
    std::optional<bool> shuffleQuestions{};
    std::optional<qint64> shuffleQMode{};
    std::optional<QList<QuestionRange>> shuffleQRanges{};
    std::optional<bool> shuffleVariants{};
    std::optional<qint64> shuffleVMode{};
    std::optional<QList<QuestionRange>> shuffleVRanges{};
    std::optional<qint64> ballMode{};
    std::optional<double> singleBall{};
    std::optional<QList<BallRange>> ballRanges{};
    std::optional<QList<Question>> questions{};
    std::optional<qint64> likes{};
    std::optional<double> rating{};
    std::optional<qint64> views{};
};
