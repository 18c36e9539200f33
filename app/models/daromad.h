#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QString>

// Income of one period by source.
struct FinanceStats {
    double kurslar = 0;
    double darslar = 0;
    double testlarIshlanishi = 0;
    double jonliTestlar = 0;
    double masalalar = 0;
    double kitoblar = 0;
    double total = 0;

    // The statistics reply; throws TypeError when "data" or a value has another kind.
    static FinanceStats fromJson(const json::Json &reply);

    bool operator==(const FinanceStats &) const = default;
};

enum class WithdrawalStatus { pending, completed, cancelled, error };

// "WithdrawalStatus." and the name.
QString toString(WithdrawalStatus status);

// One withdrawal of income to a card.
struct Withdrawal {
    QString id;
    double amount = 0;
    QString cardNumberMasked;
    QString expiryDate;
    QString phoneNumber;
    DateTime createdAt;
    WithdrawalStatus status = WithdrawalStatus::pending;

    static Withdrawal fromJson(const json::Json &object);

    bool operator==(const Withdrawal &) const = default;
};
