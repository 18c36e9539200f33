#pragma once

#include "widgets/app_icons.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

// A shortcut of the home tab into a creation flow: its icon, its label (a label key or a literal
// text), its accent and the key the dispatcher opens it by.
struct QuickAction {
    AppIcon icon;
    QString label;
    QColor color;
    QString key;
};

namespace quick_actions {

// The default eleven, or the arithmetic list for "mental_arifmetika" and "mnemonika".
QList<QuickAction> forSpecialisation(const std::optional<QString> &specialisation);
// The text shown for a label: a label key in the language in force at `context`, any other
// label unchanged.
QString label(const QWidget *context, const QString &label);
// The page a key opens, made without arguments; null for keys that open no page.
QWidget *makeTarget(const QString &key);
// The two arithmetic specialisations.
bool isArithmetic(const std::optional<QString> &specialisation);

} // namespace quick_actions
