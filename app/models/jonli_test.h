#pragma once

#include "models/date_time.h"
#include "models/question.h"
#include "models/test_item.h"
#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

struct JonliTestChanges;

// A live test. Its dates are held in local time and written in UTC.
struct JonliTest {
    QString id;
    QString title;
    QString emoji = QStringLiteral("🎯");
    DateTime startAt;
    DateTime endAt;
    QString status;
    DateTime createdAt;
    std::optional<DateTime> scheduledAt;
    bool isFree = true;
    double price = 0;
    bool oneTimeReferralEnabled = false;
    QString comment;
    bool forSubscribersOnly = false;
    qint64 questionCount = 0;
    qint64 ballMode = 0;
    QString subject;
    QList<Question> questions;
    QString startMode = QStringLiteral("open"); // or "triggered"
    bool shuffleQuestions = false;
    bool shuffleVariants = false;
    bool retakeEnabled = false;
    qint64 maxAttempts = 1; // 0: no limit
    bool allowQuestionNavigation = false;
    // How the shuffling and the points were set, in the test record's forms; a record saved
    // without them holds none and writes none.
    std::optional<qint64> shuffleQMode;
    std::optional<QList<QuestionRange>> shuffleQRanges;
    std::optional<qint64> shuffleVMode;
    std::optional<QList<QuestionRange>> shuffleVRanges;
    std::optional<double> singleBall;
    std::optional<QList<BallRange>> ballRanges;

    static JonliTest fromJson(const json::Json &object);
    json::Json toJson() const;
    // Keeps id, emoji, createdAt and subject.
    JonliTest copyWith(const JonliTestChanges &changes) const;

    // The window's length: "45 daqiqa", "2 soat", "1 soat 30 daqiqa".
    QString duration() const;

    static QString newId(); // "jt_"

    bool operator==(const JonliTest &) const = default;
};

struct JonliTestChanges {
    std::optional<QString> title{};
    std::optional<DateTime> startAt{};
    std::optional<DateTime> endAt{};
    std::optional<QString> status{};
    std::optional<DateTime> scheduledAt{};
    bool clearScheduledAt = false;
    std::optional<bool> isFree{};
    std::optional<double> price{};
    std::optional<bool> oneTimePromoEnabled{};
    std::optional<QString> comment{};
    std::optional<bool> forSubscribersOnly{};
    std::optional<qint64> questionCount{};
    std::optional<qint64> ballMode{};
    std::optional<QList<Question>> questions{};
    std::optional<QString> startMode{};
    std::optional<bool> shuffleQuestions{};
    std::optional<bool> shuffleVariants{};
    std::optional<bool> retakeEnabled{};
    std::optional<qint64> maxAttempts{};
    std::optional<bool> allowQuestionNavigation{};
};
