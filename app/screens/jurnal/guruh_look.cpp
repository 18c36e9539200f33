/*
 * Turns the stored texts and dates of a group into what the journal shows: a colour, an initial
 * and a short date line. A colour text is reduced to 32 bits of ARGB, and a form that cannot be
 * read ends at kGuruhDefaultColor, so callers need no error path. The date functions take their
 * month list from the caller, which lets one function serve screens with different spellings. The
 * month lists are the state kept here, each built on first use and shared as a constant reference.
 */
#include "screens/jurnal/guruh_look.h"
#include "l10n/app_localizations.h"
#include "utils/day_text.h"

#include <QTextBoundaryFinder>

namespace {

// Runs before the number parser, which would let a leading sign through. An empty text is refused
// too, so a bare "#" or "0x" gives the default colour.
bool isHexDigits(QStringView digits)
{
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return !digits.isEmpty();
}

QColor fromArgb(quint64 value)
{
    // fromRgba takes the top byte as alpha; the QColor constructor for a QRgb would ignore it.
    const auto argb = static_cast<quint32>(value & 0xFFFFFFFFu);
    return QColor::fromRgba(argb);
}

} // namespace

QColor parseGuruhColor(const std::optional<QString> &text)
{
    if (!text)
        return kGuruhDefaultColor;
    const QString trimmed = text->trimmed();
    if (trimmed.startsWith(QLatin1Char('#'))) {
        const QStringView digits = QStringView(trimmed).mid(1);
        if (!isHexDigits(digits) || (digits.size() != 6 && digits.size() != 8))
            return kGuruhDefaultColor;
        // The size check leaves at most 8 digits, so this cannot overflow. "#6C63FF" reads as
        // 0x006C63FF, and the OR below makes it 0xFF6C63FF, fully opaque.
        quint64 value = digits.toULongLong(nullptr, 16);
        if (digits.size() == 6)
            value |= 0xFF000000u;
        return fromArgb(value);
    }
    if (trimmed.contains(QLatin1Char('#')))
        return kGuruhDefaultColor;
    bool ok = false;
    if (trimmed.startsWith(QLatin1String("0x")) || trimmed.startsWith(QLatin1String("0X"))) {
        const QStringView digits = QStringView(trimmed).mid(2);
        // Sixteen hex digits fill 64 bits exactly; a longer text would overflow.
        if (!isHexDigits(digits) || digits.size() > 16)
            return kGuruhDefaultColor;
        const quint64 value = digits.toULongLong(&ok, 16);
        return ok ? fromArgb(value) : kGuruhDefaultColor;
    }
    // A decimal, possibly signed; its two's complement gives the low bits.
    const qint64 value = trimmed.toLongLong(&ok, 10);
    // "-1" becomes 64 one-bits, whose low half 0xFFFFFFFF is opaque white. Letters, an empty text
    // or a number beyond 64 bits clear `ok`.
    return ok ? fromArgb(static_cast<quint64>(value)) : kGuruhDefaultColor;
}

QString firstGrapheme(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // The finder returns -1 when it has no boundary to give; one code unit is the fallback.
    return end > 0 ? text.left(end) : text.left(1);
}

QString nameInitial(const QString &name, const QString &fallback)
{
    return name.isEmpty() ? fallback : firstGrapheme(name).toUpper();
}

namespace MonthNames {

const QStringList &journal()
{
    static const QStringList names{"yan", "fev", "mar", "apr", "may", "iyn",
                                   "iyl", "avg", "sen", "okt", "noy", "dek"};
    return names;
}

const QStringList &deadline()
{
    static const QStringList names{"Yan", "Fev", "Mar", "Apr", "May", "Iyn",
                                   "Iyl", "Avg", "Sen", "Okt", "Noy", "Dek"};
    return names;
}

const QStringList &picker()
{
    static const QStringList names{"yan",  "fev", "mar", "apr", "may", "iyun",
                                   "iyul", "avg", "sen", "okt", "noy", "dek"};
    return names;
}

} // namespace MonthNames

QString formatDayMonthYear(const DateTime &value, const QStringList &months, bool withTime)
{
    // Months count from 1 and the list from 0. value() gives an empty text for an index outside
    // the list, where operator[] would not be allowed.
    QString text =
        QStringLiteral("%1 %2 %3").arg(value.day()).arg(months.value(value.month() - 1)).arg(value.year());
    if (withTime)
        text += QStringLiteral(", ") + twoDigits(value.hour()) + QLatin1Char(':') + twoDigits(value.minute());
    return text;
}

QString formatDayMonthTime(const DateTime &value, const QStringList &months)
{
    return QStringLiteral("%1 %2, ").arg(value.day()).arg(months.value(value.month() - 1)) +
           twoDigits(value.hour()) + QLatin1Char(':') + twoDigits(value.minute());
}

QString cancelText(const QWidget *place)
{
    return tr2(place, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel"));
}
