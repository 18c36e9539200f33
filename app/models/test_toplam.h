/*
 * Declares a collection with topics and subtopics, plus the set of changes for editing the
 * collection. The levels are held by value, so copying a TestToplam gives an independent record
 * and equality compares the whole tree. A topic is edited by replacing it in the list and passing
 * the new list through TestToplamChanges.
 */
#pragma once

#include "models/date_time.h"
#include "models/video_lesson.h"
#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

// Written like a lesson's subtopic.
struct ToplamMavzucha {
    QString id;
    QString name;
    std::optional<VideoLesson> video;

    static ToplamMavzucha fromJson(const json::Json &object);
    json::Json toJson() const;

    static QString newId(); // "mavzucha_"

    bool operator==(const ToplamMavzucha &) const = default;
};

struct ToplamMavzu {
    QString id;
    QString name;
    // Stored beside the list and not kept in step with it by this type; code that changes
    // mavzuchalar has to set the flag itself.
    bool hasMavzucha = false;
    std::optional<VideoLesson> video;
    QList<ToplamMavzucha> mavzuchalar;

    static ToplamMavzu fromJson(const json::Json &object);
    json::Json toJson() const;
    ToplamMavzu copyWith(const QString &newName) const;

    static QString newId(); // "mavzu_"

    bool operator==(const ToplamMavzu &) const = default;
};

// Declared ahead because copyWith needs only a reference to it.
struct TestToplamChanges;

struct TestToplam {
    QString id;
    QString name;
    QString emoji;
    QString description;
    QString coverImage; // Base64 image bytes
    QString status;
    // A stored number, separate from topics.size().
    qint64 topicCount = 0;
    DateTime createdAt;
    std::optional<DateTime> scheduledAt;
    QString subject;
    QList<ToplamMavzu> topics;
    double price = 0;
    bool isFree = false;
    bool oneTimeReferralEnabled = false;
    qint64 likes = 0;
    double rating = 0;
    qint64 views = 0;

    static TestToplam fromJson(const json::Json &object);
    json::Json toJson() const;
    // Keeps createdAt.
    TestToplam copyWith(const TestToplamChanges &changes) const;

    static QString newId(); // "masala_"

    bool operator==(const TestToplam &) const = default;
};

// Unset members keep the current value. There is no createdAt here, so an edit cannot move the
// creation date.
struct TestToplamChanges {
    std::optional<QString> id{};
    std::optional<QString> name{};
    std::optional<QString> emoji{};
    std::optional<QString> description{};
    std::optional<QString> coverImage{};
    std::optional<QString> status{};
    std::optional<qint64> topicCount{};
    std::optional<DateTime> scheduledAt{};
    bool clearScheduledAt = false;
    std::optional<QString> subject{};
    std::optional<QList<ToplamMavzu>> topics{};
    std::optional<double> price{};
    std::optional<bool> isFree{};
    // Applied to oneTimeReferralEnabled, which has a different name in the record.
    std::optional<bool> oneTimePromoEnabled{};
    std::optional<qint64> likes{};
    std::optional<double> rating{};
    std::optional<qint64> views{};
};
