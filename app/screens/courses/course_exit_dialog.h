#pragma once

#include "async/task.h"
#include "screens/wizard/wizard_dialogs.h"

#include <QPointer>

// The question the course information step asks when it is left with unsaved input: keep the
// course as a draft or in the archive, or throw it away. `onSave` gets "draft" or "archive".
Task<> handleCourseBackPress(QPointer<QWidget> screen, ExitSave onSave);
