#pragma once

#include "models/guruh.h"

#include "async/task.h"
#include <QString>
#include <QStringList>

#include <optional>

class JurnalScreen;
class QWidget;

// The ten colours a group can take, the default first.
const QStringList &guruhPalette();

// The new-group and rename dialog: one name field, Cancel and Save. Completes with the trimmed
// name when saved; Save with a blank name keeps the dialog open.
Task<std::optional<QString>> showGuruhNameDialog(QWidget *anchor, QString title, QString initialName);

// The sheet a long press on a group card opens: rename, colour, delete. Each change goes to the
// tab's groups store at once; a save the store reports as failed shows a red snack on the tab.
void showGuruhActions(JurnalScreen *tab, const Guruh &guruh);
