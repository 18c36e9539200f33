/*
 * Declares a course as nested value types, from the course down to the tests of a subtopic,
 * together with the set of changes that copyWith applies. Each level owns the level below by
 * value, so a copied course can be altered without touching the first. Equality is defaulted at
 * each level and therefore compares the whole tree.
 */
#pragma once

#include "models/date_time.h"
#include "models/question.h"
#include "models/video_lesson.h"
#include "services/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The order is tied to the name table in course.cpp, which is indexed by these values; reordering
// one without the other would swap statuses.
enum class CourseStatus { draft, published, archived, scheduled };

QString courseStatusName(CourseStatus status);
// Any value that names no status gives draft.
CourseStatus courseStatusFromJson(const json::Json &value);
CourseStatus courseStatusFromName(const QString &name);
QString courseStatusText(CourseStatus status); // "CourseStatus." and the name

struct CourseTest {
    QString id;
    QString title;
    QList<Question> questions;
    // Also the fallback in CourseTest::fromJson, where the number is written again.
    double passingScore = 85.0;
    bool shuffleQuestions = false;
    bool shuffleVariants = false;

    qsizetype questionCount() const { return questions.size(); }

    static CourseTest fromJson(const json::Json &object);
    json::Json toJson() const;
    bool operator==(const CourseTest &) const = default;
};

struct Subtopic {
    QString id;
    QString name;
    std::optional<VideoLesson> video;
    std::optional<CourseTest> test; // stage 1
    // This test and test3 are stored and compared like the first one, but totalTests and
    // totalQuestions pass over them.
    std::optional<CourseTest> test2;
    std::optional<CourseTest> test3;

    static Subtopic fromJson(const json::Json &object);
    json::Json toJson() const;
    bool operator==(const Subtopic &) const = default;
};

struct Topic {
    QString id;
    QString name;
    QList<Subtopic> subtopics;

    static Topic fromJson(const json::Json &object);
    json::Json toJson() const;
    bool operator==(const Topic &) const = default;
};

struct CourseSection {
    QString id;
    QString name;
    QList<Topic> topics;

    static CourseSection fromJson(const json::Json &object);
    json::Json toJson() const;
    bool operator==(const CourseSection &) const = default;
};

// Declared ahead because copyWith mentions it only by reference; the full definition comes after
// Course.
struct CourseChanges;

struct Course {
    QString id;
    QString name;
    QString imageEmoji = QStringLiteral("📚");
    QString description;
    QStringList hashtags;
    double price = 0;
    // Independent of price: reading, writing and copying treat the two separately, so neither is
    // adjusted when the other changes.
    bool isFree = false;
    QString duration; // months and " oy"
    CourseStatus status = CourseStatus::draft;
    bool isSpecial = false;
    QList<CourseSection> sections;
    DateTime createdAt;
    bool oneTimeReferralEnabled = false;
    QString oneTimeReferralCode;
    std::optional<DateTime> scheduledAt;
    QString subject;
    double videoPassPercent = 80;
    double testPassPercent = 85;
    bool stage2Enabled = false;
    double stage2PassPercent = 85;
    bool stage3Enabled = false;
    double stage3PassPercent = 85;
    // The three counters are filled by fromJson and changed by copyWith, but are not part of
    // toJson.
    qint64 likes = 0;
    double rating = 0;
    qint64 views = 0;

    static Course fromJson(const json::Json &object);
    json::Json toJson() const;
    // Keeps hashtags, isSpecial, createdAt and oneTimeReferralCode.
    Course copyWith(const CourseChanges &changes) const;

    // Stage-1 tests only.
    qsizetype totalTests() const;
    // At most one for each subtopic.
    qsizetype totalVideos() const;
    qsizetype totalQuestions() const;

    static QString newId(); // "c_"

    // Takes in the counters too, so two copies that differ only in views are unequal.
    bool operator==(const Course &) const = default;
};

// An empty optional stands for "no change". A value, even an empty text or 0, is a change, which
// is why plain members would not do.
struct CourseChanges {
    std::optional<QString> id{};
    std::optional<QString> name{};
    std::optional<QString> imageEmoji{};
    std::optional<QString> description{};
    std::optional<double> price{};
    std::optional<bool> isFree{};
    std::optional<QString> duration{};
    std::optional<CourseStatus> status{};
    std::optional<QList<CourseSection>> sections{};
    // Applied to Course::oneTimeReferralEnabled, despite the different name.
    std::optional<bool> oneTimePromoEnabled{};
    std::optional<DateTime> scheduledAt{};
    // Needed to remove a schedule, since an empty scheduledAt only says that none was supplied.
    bool clearScheduledAt = false;
    std::optional<QString> subject{};
    std::optional<double> videoPassPercent{};
    std::optional<double> testPassPercent{};
    std::optional<bool> stage2Enabled{};
    std::optional<double> stage2PassPercent{};
    std::optional<bool> stage3Enabled{};
    std::optional<double> stage3PassPercent{};
    std::optional<qint64> likes{};
    std::optional<double> rating{};
    std::optional<qint64> views{};
};
