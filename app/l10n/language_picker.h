#pragma once

#include "async/task.h"

class QWidget;

// The language sheet over the screen of `context`; completes when it closes.
Task<> showLanguagePicker(QWidget *context);
