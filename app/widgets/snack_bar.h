#pragma once

#include <QColor>
#include <QString>

class QWidget;

// Notice: a neutral message (a page refreshed, nothing to show) in the brand colour.
enum class SnackKind { Success, Error, Info, Notice };

// A floating bar at the bottom of the window of `anchor`: green with a check mark for success,
// red for errors. Two seconds unless the caller says otherwise.
void showSnackBar(QWidget *anchor, const QString &text, SnackKind kind, int milliseconds = 2000);
// The same bar on a colour of the caller's, without a check mark.
void showSnackBar(QWidget *anchor, const QString &text, const QColor &background, int milliseconds = 2000);
// The same bar on a colour of the caller's, after a check mark.
void showCheckedSnackBar(QWidget *anchor, const QString &text, const QColor &background,
                         int milliseconds = 2000);
