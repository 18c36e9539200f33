#pragma once

#include "async/task.h"
#include "screens/wizard/wizard_dialogs.h"

#include <QPointer>

// The question both steps of a new problem collection ask when they are left with input: keep it
// as a draft or in the archive, or drop it. `onSave` gets "draft" or "archive"; every closing
// leaves for the first route, so from the topics step both steps close.
Task<> handleMasalalarBackPress(QPointer<QWidget> screen, ExitSave onSave);
