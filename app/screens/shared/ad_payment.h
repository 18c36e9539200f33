#pragma once

#include "async/task.h"
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class ApiService;
class QWidget;

// The prices of one advertisement type: days to so'm, in the order the backend listed them.
struct AdPriceTable {
    QList<std::pair<int, int>> rows;

    std::optional<int> priceFor(int days) const;
    // A later row of the same duration replaces the earlier one in its place.
    void set(int days, int price);
    bool isEmpty() const { return rows.isEmpty(); }
    bool operator==(const AdPriceTable &) const = default;
};

// "1 500 000 so'm".
QString fmtAdPrice(int price);

// The price table of `adType` ("book", "center", "boost"); empty when the request or any row of
// the type fails.
Task<AdPriceTable> loadAdPrices(ApiService &api, QString adType);

// The line the administrator receives: type, days, the price when the table has one, and the id.
QString adPaymentDescription(const QString &adType, const QString &adId, int days, std::optional<int> price);

// Sends the teacher to the payment administrator with a description of the placement, then back
// to the first screen once the dialog closed.
Task<> startAdPayment(QWidget *context, ApiService &api, QString adType, QString adId, int days);
