/*
 * Builds the message that asks for payment of an advertisement and leads the teacher through the
 * contact dialog. startAdPayment awaits loadAdPrices, looks up the duration in the table, turns
 * the result into text with adPaymentDescription and, after each wait, confirms that the screen is
 * still shown before using it. An empty price table only leaves the price out of the text; the
 * dialog still opens.
 */
#include "screens/shared/ad_payment.h"

#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "widgets/navigator.h"
#include "widgets/payment_contact.h"

#include <QPointer>
#include <QWidget>

#include <cmath>
#include <limits>

namespace {

// A number of the reply truncated to an integer; anything else fails the whole table.
int adPaymentWholeNumber(const ApiService::Json &row, const char *key)
{
    const auto found = row.find(key);
    if (found == row.end() || !found->is_number())
        throw TypeError(QStringLiteral("price row without a number in ") + QLatin1String(key));
    const double value = found->get<double>();
    // Checked before the cast, because converting a double outside the range of int is undefined.
    // The test sees the untruncated value, so 2147483647.5 is refused.
    if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<int>::max())
        throw TypeError(QStringLiteral("price row out of range in ") + QLatin1String(key));
    // Truncation goes toward zero: 30.9 gives 30 and -2.7 gives -2.
    return static_cast<int>(std::trunc(value));
}

} // namespace

std::optional<int> AdPriceTable::priceFor(int days) const
{
    for (const auto &[rowDays, price] : rows) {
        if (rowDays == days)
            return price;
    }
    return std::nullopt;
}

void AdPriceTable::set(int days, int price)
{
    for (auto &row : rows) {
        if (row.first == days) {
            row.second = price;
            return;
        }
    }
    rows.append({days, price});
}

QString fmtAdPrice(int price)
{
    // Widened before abs, since the absolute value of the smallest int does not fit an int.
    const QString digits = QString::number(std::abs(static_cast<long long>(price)));
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits left are a multiple of three: 1500000 has seven digits,
        // so i = 1 (six left) and i = 4 (three left) give "1 500 000". The i > 0 test keeps 150000
        // from starting with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(' ');
        grouped += digits.at(i);
    }
    return (price < 0 ? QStringLiteral("-") : QString()) + grouped + QStringLiteral(" so'm");
}

Task<AdPriceTable> loadAdPrices(ApiService &api, QString adType)
{
    AdPriceTable table;
    try {
        const ApiService::Json rows = co_await api.getAdPricing();
        const std::string type = adType.toStdString();
        for (const ApiService::Json &row : rows) {
            // Rows of other types are skipped before their numbers are read, so a malformed one
            // among them does not fail this table.
            const auto kind = row.find("adType");
            if (kind == row.end() || !kind->is_string() || kind->get<std::string>() != type)
                continue;
            table.set(adPaymentWholeNumber(row, "durationDays"), adPaymentWholeNumber(row, "price"));
        }
    } catch (const std::exception &) {
        co_return AdPriceTable{};
    }
    co_return table;
}

QString adPaymentDescription(const QString &adType, const QString &adId, int days, std::optional<int> price)
{
    QString text = QStringLiteral("Reklama (") + adType + QStringLiteral("), ") + QString::number(days) +
                   QStringLiteral(" kun");
    if (price)
        text += QStringLiteral(" — ") + fmtAdPrice(*price);
    return text + QStringLiteral("\nReklama ID: ") + adId;
}

Task<> startAdPayment(QWidget *context, ApiService &api, QString adType, QString adId, int days)
{
    // Taken before the first wait: the widget may be deleted while the coroutine is suspended, and
    // the guard then reads as null.
    QPointer<QWidget> screen(context);
    const AdPriceTable prices = co_await loadAdPrices(api, adType);
    const QString description = adPaymentDescription(adType, adId, days, prices.priceFor(days));
    if (!isStillShown(screen))
        co_return;
    co_await showPaymentContactDialog(screen, description);
    if (!isStillShown(screen))
        co_return;
    // Back to the main screen, whatever was opened on the way here.
    if (Navigator *navigator = Navigator::of(screen)) {
        // Stops at depth 1, so the bottom route stays.
        while (navigator->depth() > 1)
            navigator->pop();
    }
}
