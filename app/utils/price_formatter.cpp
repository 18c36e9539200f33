/*
 * Reduces price text to its digits, groups them in threes and reads such text back as a number.
 * The validator uses the same grouping to rewrite a field while it is edited.
 */
#include "utils/price_formatter.h"

namespace {

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

} // namespace

QString formatPrice(const QString &text)
{
    const QString digits = digitsOf(text);
    QString result;
    result.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A blank goes in where the digits left are a multiple of three: in "12500" at index 2,
        // with three left. The check for index 0 keeps "500" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += QLatin1Char(' ');
        result += digits.at(i);
    }
    return result;
}

double parsePrice(const QString &text)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    bool ok = false;
    // Only blanks were removed, so text with a currency word fails here and gives 0, although
    // formatPrice() accepts it.
    const double value = compact.toDouble(&ok);
    return ok ? value : 0.0;
}

PriceFormatter::EditValue PriceFormatter::formatEditUpdate(const EditValue &previous, const EditValue &next)
{
    (void)previous;
    const QString digits = digitsOf(next.text);
    if (digits.isEmpty())
        return {QString(), 0};
    const QString formatted = formatPrice(digits);
    return {formatted, static_cast<int>(formatted.size())};
}

QValidator::State PriceFormatter::validate(QString &input, int &pos) const
{
    // Text and caret are rewritten through the references: "12 5000" becomes "125 000" with the
    // caret at 7. Other characters are dropped rather than refused, so the state is always
    // Acceptable, even for an empty field.
    const EditValue value = formatEditUpdate({}, {input, pos});
    input = value.text;
    pos = value.caret;
    return Acceptable;
}
