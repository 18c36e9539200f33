#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One use of a promo code.
struct PromoUsage {
    QString userName;
    DateTime usedAt;

    static PromoUsage fromJson(const json::Json &object);

    bool operator==(const PromoUsage &) const = default;
};

// A discount code the teacher's pupils can use on paid contents.
struct PromoCode {
    QString id;
    QString code;
    qint64 discountPercent = 0;
    QStringList contentTypes;
    QString targetType = QStringLiteral("all");
    std::optional<QString> targetSubscriberId;
    DateTime createdAt;
    QString status = QStringLiteral("active"); // "active", "used", "expired" or "cancelled"
    QList<PromoUsage> usages;

    static PromoCode fromJson(const json::Json &object);
    PromoCode withStatus(const QString &newStatus) const;

    bool isActive() const { return status == QLatin1String("active"); }
    bool isUsed() const { return status == QLatin1String("used"); }
    bool isExpired() const { return status == QLatin1String("expired"); }
    QString contentTypesLabel() const;

    bool operator==(const PromoCode &) const = default;
};
