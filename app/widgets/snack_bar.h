#pragma once

#include <QColor>
#include <QString>

class QWidget;

// How long a snack bar stays: two seconds as a rule; a screen whose messages take longer to read
// keeps them four, and an error, which the teacher has to act on, stays four everywhere.
inline constexpr int kSnackMs = 2000;
inline constexpr int kLongSnackMs = 4000;
inline constexpr int kErrorSnackMs = 4000;

// Notice: a neutral message (a page refreshed, nothing to show) in the brand colour.
enum class SnackKind { Success, Error, Info, Notice };

// A floating bar at the bottom of the window of `anchor`: green with a check mark for success,
// red for errors. Two seconds unless the caller says otherwise.
void showSnackBar(QWidget *anchor, const QString &text, SnackKind kind, int milliseconds = kSnackMs);
// The same bar on a colour of the caller's, without a check mark.
void showSnackBar(QWidget *anchor, const QString &text, const QColor &background,
                  int milliseconds = kSnackMs);
// The same bar on a colour of the caller's, after a check mark.
void showCheckedSnackBar(QWidget *anchor, const QString &text, const QColor &background,
                         int milliseconds = kSnackMs);
