#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QString>
#include <QStringList>

#include <optional>

struct ReklamaChanges;

// An advertisement of a book, a learning centre or a school, or of one of the teacher's contents.
struct Reklama {
    QString id;
    QString name = QStringLiteral("Nomsiz reklama");
    QString subtitle;
    QString status = QStringLiteral("draft");
    QString emoji = QStringLiteral("📣");
    DateTime createdAt;
    std::optional<DateTime> scheduledAt;
    std::optional<QString> contentId;
    std::optional<QString> contentType;
    std::optional<QString> audience;    // "all" or "subscribers"
    std::optional<QString> reklamaType; // "kitob", "markaz" or "maktab"; none: a content ad
    std::optional<QString> bookImagePath;
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> telegram;
    std::optional<QString> promoCode; // "referalCode" in JSON
    std::optional<qint64> discountPercent;
    std::optional<qint64> muddatKun; // placement days
    QString subject;
    std::optional<QString> bookPdfKey;
    std::optional<qint64> bookPdfPageCount;
    std::optional<QString> bookVideoUrl;
    bool bookVideoIsUploadedFile = false;
    QStringList centerImageKeys;
    std::optional<QString> centerVideoUrl;
    bool centerVideoIsUploadedFile = false;

    static Reklama fromJson(const json::Json &object);
    // Every key, null for an absent value.
    json::Json toJson() const;
    // An optional text cannot be emptied through it; the media fields are always kept.
    Reklama copyWith(const ReklamaChanges &changes) const;

    bool operator==(const Reklama &) const = default;
};

struct ReklamaChanges {
    std::optional<QString> id{};
    std::optional<QString> name{};
    std::optional<QString> subtitle{};
    std::optional<QString> status{};
    std::optional<DateTime> scheduledAt{};
    bool clearScheduledAt = false;
    std::optional<QString> audience{};
    std::optional<QString> address{};
    std::optional<QString> phone{};
    std::optional<QString> telegram{};
    std::optional<QString> promoCode{};
    std::optional<qint64> discountPercent{};
    std::optional<qint64> muddatKun{};
    std::optional<QString> subject{};
};
