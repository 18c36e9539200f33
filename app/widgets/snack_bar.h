#pragma once

#include <QColor>
#include <QString>

class QWidget;

enum class SnackKind { Success, Error, Info };

// A floating bar at the bottom of the window of `anchor`: green with a check mark for success,
// red for errors. Two seconds unless the caller says otherwise.
void showSnackBar(QWidget *anchor, const QString &text, SnackKind kind, int milliseconds = 2000);
// The same bar on a colour of the caller's, without a check mark.
void showSnackBar(QWidget *anchor, const QString &text, const QColor &background, int milliseconds = 2000);
// The same bar on a colour of the caller's, after a check mark.
void showCheckedSnackBar(QWidget *anchor, const QString &text, const QColor &background,
                         int milliseconds = 2000);
