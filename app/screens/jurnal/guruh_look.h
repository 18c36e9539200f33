#pragma once

#include "models/date_time.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// The brand colour; also the colour of a group that has none.
inline const QColor kGuruhDefaultColor{0x6C, 0x63, 0xFF};

// A group's colour text: "#RRGGBB" is opaque, "#AARRGGBB" keeps its alpha, and a text without "#"
// is an integer (hexadecimal after "0x", else decimal) whose low 32 bits are ARGB. Anything else,
// a short "#FFF" too, is the default colour rather than a transparent card.
QColor parseGuruhColor(const std::optional<QString> &text);

// The first grapheme of `text`, so a name that starts with an emoji keeps it whole.
QString firstGrapheme(const QString &text);
// The first grapheme of the name in upper case, or `fallback` for an empty name.
QString nameInitial(const QString &name, const QString &fallback);

class QWidget;
// The journal's "Cancel" in the language of the place's window.
QString cancelText(const QWidget *place);

// Month abbreviations, January first. The journal's screens each keep their own list.
namespace MonthNames {
const QStringList &journal();  // "yan" … "iyn", "iyl" … "dek"
const QStringList &deadline(); // "Yan" … "Iyn", "Iyl" … "Dek"
const QStringList &picker();   // "yan" … "iyun", "iyul" … "dek"
} // namespace MonthNames

// "5 fev 2026" in the value's own zone; with `withTime` ", 09:07" follows.
QString formatDayMonthYear(const DateTime &value, const QStringList &months, bool withTime);
// "5 Mar, 09:07": no year.
QString formatDayMonthTime(const DateTime &value, const QStringList &months);
