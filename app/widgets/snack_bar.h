#pragma once

#include <QString>

class QWidget;

// Notice: a neutral message (a page refreshed, nothing to show) in the brand colour.
enum class SnackKind { Success, Error, Info, Notice };

// A floating bar at the bottom of the window of `anchor`: green with a check mark for success,
// red for errors. Two seconds unless the caller says otherwise.
void showSnackBar(QWidget *anchor, const QString &text, SnackKind kind, int milliseconds = 2000);
