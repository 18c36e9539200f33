#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

// How active a pupil is; "level" is "fire", "green", "yellow" or "red".
struct ActivityStats {
    qint64 totalSessions = 0;
    qint64 totalMinutes = 0;
    qint64 lastActiveWeekDays = 0;
    QString level = QStringLiteral("red");

    static ActivityStats fromJson(const json::Json &object);
    json::Json toJson() const;

    bool operator==(const ActivityStats &) const = default;
};

// One content a pupil bought.
struct PurchasedContent {
    QString contentId;
    QString contentName;
    QString contentType;
    double price = 0;
    DateTime purchasedAt;

    static PurchasedContent fromJson(const json::Json &object);
    json::Json toJson() const;

    bool operator==(const PurchasedContent &) const = default;
};

// A pupil who follows the teacher, or an offline pupil added by hand; also a group's pupil.
struct Subscriber {
    QString id;
    QString userCode;
    QString firstName;
    QString lastName;
    DateTime joinedAt;
    // False when the reply's join date was missing or unreadable: joinedAt then holds the time
    // of reading, which must not pass for a join today.
    bool joinedAtKnown = true;
    QList<PurchasedContent> purchasedContents;
    ActivityStats activityStats;
    bool isOffline = false;
    QString phone;
    QString telegramUsername;
    QString fatherPhone;
    QString fatherTelegramUsername;
    QString motherPhone;
    QString motherTelegramUsername;

    // Throws TypeError (or FormatError for a purchase date) when the object cannot be read.
    static Subscriber fromJson(const json::Json &object);
    // All fourteen keys.
    json::Json toJson() const;
    // The twelve keys a journal group keeps of a pupil: no purchases, no activity.
    json::Json toPupilJson() const;

    QString fullName() const;
    DateTime lastPurchaseDate() const;
    double totalSpent() const;

    bool operator==(const Subscriber &) const = default;
};

// A message of the platform to the teacher, shown on the home screen.
struct PlatformAnnouncement {
    QString title;
    QString body;
    std::optional<QString> link;
    QString emoji = QStringLiteral("📢");
    std::optional<QString> buttonText;

    static PlatformAnnouncement fromJson(const json::Json &object);

    bool operator==(const PlatformAnnouncement &) const = default;
};
