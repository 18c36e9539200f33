#pragma once

#include "models/date_time.h"
#include "models/sale.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// What the income tab and its chart compute from the sales history: the sale kinds, the money
// and time forms, the best sellers, the latest sales and the days of the chart.
namespace income {

// The sale kinds in the order of the income rows, the chart's series and their colours.
constexpr int kSaleTypeCount = 6;
// The days the chart shows and the sales the history lists.
constexpr int kChartDays = 30;
constexpr int kRecentSales = 30;

struct SaleType {
    const char *key;
    QString label;
    QString emoji;
    QColor color;
};

const SaleType &saleType(int index);
// The kind of a sale's `contentType` (exact match), or none.
std::optional<int> saleTypeIndex(const QString &contentType);
// "Kontent" and "📦" for a sale of no known kind.
QString typeLabel(std::optional<int> index);
QString typeEmoji(std::optional<int> index);

// Money: the whole part, digits grouped by three with blanks; "0" for nothing.
QString fmt(double amount);
// "05.03.2025 | 14:07" in local time.
QString fmtDateTime(const DateTime &value);
// The local calendar day of an instant.
QDate localDay(const DateTime &value);

// One day of the chart: its date and the sums by sale kind.
struct DayStat {
    QDate date;
    std::array<double, kSaleTypeCount> amounts{};
    double total() const;
};

// The 30 days up to the local day of `now`, oldest first, with the sales of a known kind and a
// time added to the local day they were made on.
QList<DayStat> computeDailyStats(const QList<Sale> &sales, const DateTime &now);

// One sold content with its sales summed.
struct TopContent {
    QString title;
    QString contentType;
    int count = 0;
    double revenue = 0;
};

// The sales grouped by content (the content id, else the sale id), highest revenue first.
QList<TopContent> topContent(const QList<Sale> &sales);
// The 30 newest sales; those without a time come last.
QList<Sale> salesList(const QList<Sale> &sales);

} // namespace income
