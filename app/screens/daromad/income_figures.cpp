/*
 * Turns the raw sales list into the figures and texts to show: sums per day and kind, revenue per
 * content, the newest sales, and money and date strings. One table of sale kinds sits at the
 * centre, and an index into it links a sale's type to its label, emoji, colour and slot in
 * DayStat. The functions keep no state between calls and leave the lists they are given unchanged.
 */
#include "screens/daromad/income_figures.h"

#include "theme/app_colors.h"
#include "utils/day_text.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace income {

namespace {

// The position in this table is the index used everywhere else, so reordering it moves the
// amounts, colours and labels together. The number of rows must match kSaleTypeCount.
const std::array<SaleType, kSaleTypeCount> &saleTypes()
{
    static const std::array<SaleType, kSaleTypeCount> types{{
        {"course", QStringLiteral("Kurslar"), QString::fromUtf8("📚"), AppAccent::violet},
        {"lesson", QStringLiteral("Alohida darslar"), QString::fromUtf8("🎬"), AppAccent::purple},
        {"masala", QStringLiteral("Testlar ishlanishi"), QString::fromUtf8("📐"), AppAccent::cyan},
        {"test", QStringLiteral("Testlar"), QString::fromUtf8("📝"), AppAccent::amber},
        {"live_test", QStringLiteral("Jonli testlar"), QString::fromUtf8("⚡"), AppAccent::green},
        {"book", QStringLiteral("Kitoblar"), QString::fromUtf8("📕"), AppAccent::pink},
    }};
    return types;
}

} // namespace

// The index must be from 0 to kSaleTypeCount - 1; at() throws on anything else.
const SaleType &saleType(int index)
{
    return saleTypes().at(std::size_t(index));
}

std::optional<int> saleTypeIndex(const QString &contentType)
{
    for (int i = 0; i < kSaleTypeCount; ++i)
        if (contentType == QLatin1String(saleTypes()[std::size_t(i)].key))
            return i;
    return std::nullopt;
}

QString typeLabel(std::optional<int> index)
{
    return index ? saleType(*index).label : QStringLiteral("Kontent");
}

QString typeEmoji(std::optional<int> index)
{
    return index ? saleType(*index).emoji : QString::fromUtf8("📦");
}

// Cuts the fraction off instead of rounding: 1234567.89 reads "1 234 567" and -950.7 reads "-950".
// Anything between -1 and 1 reads "0", without a minus sign.
QString fmt(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("0");
    // Amounts beyond what a whole number holds are not money this tab sees; they read as the
    // largest one rather than overflowing.
    const double whole = std::trunc(std::clamp(amount, -9.0e18, 9.0e18));
    const qint64 value = qint64(whole);
    if (value == 0)
        return QStringLiteral("0");
    // The clamp above stays inside the range of qint64, so changing the sign can't overflow.
    const QString digits = QString::number(value < 0 ? -value : value);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A blank goes in where the digits left are a multiple of three: in "1234567" before the
        // 2, with six left, and before the 5, with three left.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits.at(i);
    }
    return value < 0 ? QLatin1Char('-') + out : out;
}

QString fmtDateTime(const DateTime &value)
{
    const DateTime local = value.toLocal();
    return twoDigits(local.day()) + QLatin1Char('.') + twoDigits(local.month()) + QLatin1Char('.') +
           QString::number(local.year()) + QStringLiteral(" | ") + twoDigits(local.hour()) +
           QLatin1Char(':') + twoDigits(local.minute());
}

QDate localDay(const DateTime &value)
{
    const DateTime local = value.toLocal();
    return QDate(local.year(), local.month(), local.day());
}

double DayStat::total() const
{
    double sum = 0;
    for (double amount : amounts)
        sum += amount;
    return sum;
}

// The last entry is today and the first is 29 days earlier; days without sales stay in the list
// with zeros. A sale made yesterday is 1 day ago and lands at 30 - 1 - 1 = 28. Sales dated after
// today are skipped, as are those too old, of unknown kind or without a time.
QList<DayStat> computeDailyStats(const QList<Sale> &sales, const DateTime &now)
{
    const QDate today = localDay(now);
    QList<DayStat> days(kChartDays);
    for (int i = 0; i < kChartDays; ++i)
        days[i].date = today.addDays(-(kChartDays - 1 - i));
    for (const Sale &sale : sales) {
        const std::optional<int> type = saleTypeIndex(sale.contentType);
        if (!type || !sale.createdAt)
            continue;
        // Calendar days, so a day of 23 or 25 hours across a clock change is still one day.
        const qint64 ago = localDay(*sale.createdAt).daysTo(today);
        if (ago < 0 || ago >= kChartDays)
            continue;
        days[kChartDays - 1 - int(ago)].amounts[std::size_t(*type)] += sale.amount;
    }
    return days;
}

QList<TopContent> topContent(const QList<Sale> &sales)
{
    QList<TopContent> records;
    // Holds positions rather than pointers, because appending to the list may move its records.
    // The positions are valid only until the sort at the end.
    QHash<QString, qsizetype> byKey;
    for (const Sale &sale : sales) {
        const QString key = sale.contentId.isEmpty() ? sale.id : sale.contentId;
        auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            found = byKey.insert(key, records.size());
            // The title and type come from the first sale seen of that content; later ones add
            // only to the count and revenue.
            records.append(TopContent{sale.contentTitle, sale.contentType, 0, 0});
        }
        TopContent &record = records[*found];
        record.count += 1;
        record.revenue += sale.amount;
    }
    // Contents with equal revenue keep the order in which they first appeared.
    std::stable_sort(records.begin(), records.end(),
                     [](const TopContent &a, const TopContent &b) { return a.revenue > b.revenue; });
    return records;
}

QList<Sale> salesList(const QList<Sale> &sales)
{
    QList<Sale> sorted = sales;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Sale &a, const Sale &b) {
        // A sale with a time goes before one without; two without a time count as equal and keep
        // their order, which the sort needs for a consistent comparison.
        if (!a.createdAt || !b.createdAt)
            return a.createdAt.has_value() && !b.createdAt.has_value();
        return *a.createdAt > *b.createdAt;
    });
    if (sorted.size() > kRecentSales)
        sorted.resize(kRecentSales);
    return sorted;
}

} // namespace income
