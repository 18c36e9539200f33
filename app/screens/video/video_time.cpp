/*
 * Turns second counts into time texts and back, and judges the total length of the four preview
 * windows. The format, parse and input-rule functions keep no state; applyInputRule ties one rule
 * to a line edit, so typed text is already shaped when a parser reads it. buildPreview sends the
 * eight texts through parseMmSs, sums them with previewTotal and returns either the segments or a
 * message for the person.
 */
#include "screens/video/video_time.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace videotime {

namespace {

// Bound for one part of a "m:s" text: a billion minutes times 60 is 60,000,000,000, which fits a
// qint64 with ease.
constexpr qint64 kPartLimit = 1'000'000'000;

QString digitsOf(const QString &text)
{
    QString digits;
    // The bounds are the ASCII digits; QChar::isDigit would let in digits of other scripts too.
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A quarter or a half of the duration, rounded half away from zero.
qint64 roundedShare(qint64 duration, double share)
{
    return static_cast<qint64>(std::round(duration * share));
}

} // namespace

QString formatMmSs(qint64 seconds)
{
    // Minutes do not roll over into hours: 3725 seconds give "62:05".
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

qint64 parseMmSs(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return 0;
    const auto number = [](const QString &part) {
        bool ok = false;
        // An empty part does not convert and counts as 0, so "5:" is 300 seconds.
        const qint64 value = part.toLongLong(&ok);
        // Far beyond any video, and far from an overflow.
        return ok ? std::clamp<qint64>(value, -kPartLimit, kPartLimit) : 0;
    };
    return number(parts[0]) * 60 + number(parts[1]);
}

QString timestampInput(const QString &text)
{
    const QString digits = digitsOf(text);
    if (digits.size() <= 2)
        return digits;
    // "130" becomes "01:30"; with more digits the oldest minutes drop out, so "12345" becomes
    // "23:45".
    const QString minutes = digits.first(digits.size() - 2).rightJustified(2, QLatin1Char('0')).right(2);
    return minutes + QLatin1Char(':') + digits.right(2);
}

QString formatHhMmSs(qint64 seconds)
{
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits((seconds % 3600) / 60) +
           QLatin1Char(':') + twoDigits(seconds % 60);
}

std::optional<qint64> parseHhMmSs(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    qint64 values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toLongLong(&ok);
        // Six digits at most come from the input rule; anything longer is not a time of a video.
        if (!ok || values[i] < 0 || parts[i].size() > 6)
            return std::nullopt;
    }
    return values[0] * 3600 + values[1] * 60 + values[2];
}

QString hhMmSsInput(const QString &text)
{
    QString digits = digitsOf(text);
    if (digits.isEmpty())
        return {};
    // Typing 5 after "00:01:30" gives the digits 0001305; the last six make "00:13:05".
    digits = digits.right(6).rightJustified(6, QLatin1Char('0'));
    return digits.first(2) + QLatin1Char(':') + digits.sliced(2, 2) + QLatin1Char(':') + digits.sliced(4, 2);
}

void applyInputRule(QLineEdit *edit, QString (*rule)(const QString &))
{
    // textEdited comes from typing and not from setText, so the rewrite below does not call this
    // handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, rule](const QString &text) {
        const QString ruled = rule(text);
        if (ruled != text)
            edit->setText(ruled);
        edit->setCursorPosition(ruled.size());
    });
}

bool previewFieldsEmpty(const PreviewTexts &texts)
{
    return std::all_of(texts.begin(), texts.end(), [](const QString &text) { return text.isEmpty(); });
}

PreviewTexts defaultPreview(qint64 duration)
{
    const auto at = [duration](qint64 seconds) {
        // std::clamp needs its bounds in order, so the duration must not be negative. A video of 8
        // seconds gets its last window from 0 to 8.
        return formatMmSs(std::clamp<qint64>(seconds, 0, duration));
    };
    const qint64 quarter = roundedShare(duration, 0.25);
    const qint64 half = static_cast<qint64>(std::round((duration / 4.0) * 2));
    return {at(0),
            at(kDefaultWindow),
            at(quarter),
            at(quarter + kDefaultWindow),
            at(half),
            at(half + kDefaultWindow),
            at(duration - kDefaultWindow),
            at(duration)};
}

qint64 previewTotal(const PreviewSegments &s)
{
    const auto length = [](qint64 start, qint64 end) { return std::max<qint64>(0, end - start); };
    return length(s.start1, s.end1) + length(s.start2, s.end2) + length(s.start3, s.end3) +
           length(s.start4, s.end4);
}

std::variant<PreviewSegments, QString> buildPreview(const PreviewTexts &texts)
{
    PreviewSegments s;
    // The pointers follow the order of PreviewTexts, start before end, window by window; a change
    // to one order must be made in both.
    qint64 *fields[8] = {&s.start1, &s.end1, &s.start2, &s.end2, &s.start3, &s.end3, &s.start4, &s.end4};
    for (int i = 0; i < 8; ++i)
        *fields[i] = parseMmSs(texts[i]);
    const qint64 total = previewTotal(s);
    // Both limits are inclusive: totals of exactly 20 and exactly 50 seconds pass.
    if (total > kMaxPreviewTotal)
        return QStringLiteral("Kechirasiz! \"Preview\" hammasi bo'lib 50 soniyadan oshmaslik kerak");
    if (total < kMinPreviewTotal)
        return QStringLiteral("Kechirasiz! \"Preview\" hammasi bo'lib 20 soniyadan kam bo'lmasligi kerak");
    return s;
}

} // namespace videotime
