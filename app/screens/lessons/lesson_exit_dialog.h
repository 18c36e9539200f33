#pragma once

#include "async/task.h"
#include "screens/wizard/wizard_dialogs.h"

#include <QPointer>

// The question the lesson information step asks when it is left with unsaved input: keep the
// lesson as a draft or in the archive, or throw it away. `onSave` gets "draft" or "archived"; the
// dialog waits for it and keeps the step when it fails.
Task<> handleLessonBackPress(QPointer<QWidget> screen, ExitSave onSave);
