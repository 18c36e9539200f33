#pragma once

#include "models/date_time.h"
#include "models/question.h"
#include "models/video_lesson.h"
#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

// A subtopic's test travels in its own keys, written only while it has questions, so that
// readers that do not know them see the subtopic as before.
struct LessonSubtopic {
    QString id;
    QString name;
    std::optional<VideoLesson> video;
    QList<Question> questions;
    bool shuffleQuestions = false;
    bool shuffleVariants = false;

    static LessonSubtopic fromJson(const json::Json &object);
    json::Json toJson() const;
    bool operator==(const LessonSubtopic &) const = default;
};

struct LessonTopic {
    QString id;
    QString name;
    bool hasSubtopics = false;
    std::optional<VideoLesson> video;
    QList<LessonSubtopic> subtopics;
    QList<Question> questions;
    bool shuffleQuestions = false;
    bool shuffleVariants = false;

    static LessonTopic fromJson(const json::Json &object);
    json::Json toJson() const;
    bool operator==(const LessonTopic &) const = default;
};

struct LessonChanges;

// Reads leniently: every key has a default, only a value of the wrong kind fails.
struct Lesson {
    QString id;
    QString name = QStringLiteral("Nomsiz dars");
    QString description;
    QString emoji = QStringLiteral("📗");
    double price = 0;
    bool isFree = false;
    QString status = QStringLiteral("draft");
    DateTime createdAt;
    bool oneTimeReferralEnabled = false;
    QString oneTimeReferralCode;
    std::optional<DateTime> scheduledAt;
    QString subject;
    QList<LessonTopic> topics;
    bool isSpecialModeEnabled = false;
    qint64 videoRequiredPercent = 80;
    qint64 likes = 0;
    double rating = 0;
    qint64 views = 0;

    static Lesson fromJson(const json::Json &object);
    json::Json toJson() const;
    // Keeps createdAt and oneTimeReferralCode.
    Lesson copyWith(const LessonChanges &changes) const;

    // Every question of the lesson: topic by topic, its own and then its subtopics'.
    QList<Question> allQuestions() const;
    qsizetype totalQuestions() const;

    static QString newId(); // "lesson_"

    bool operator==(const Lesson &) const = default;
};

struct LessonChanges {
    std::optional<QString> id{};
    std::optional<QString> name{};
    std::optional<QString> description{};
    std::optional<QString> emoji{};
    std::optional<double> price{};
    std::optional<bool> isFree{};
    std::optional<QString> status{};
    std::optional<bool> oneTimePromoEnabled{};
    std::optional<DateTime> scheduledAt{};
    bool clearScheduledAt = false;
    std::optional<QString> subject{};
    std::optional<QList<LessonTopic>> topics{};
    std::optional<bool> isSpecialModeEnabled{};
    std::optional<qint64> videoRequiredPercent{};
    std::optional<qint64> likes{};
    std::optional<double> rating{};
    std::optional<qint64> views{};
};
