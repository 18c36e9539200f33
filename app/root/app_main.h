#pragma once

#include "tovrel_engine.h"

class QWidget;

// Opens the preferences, puts the saved language in place, creates the one REST client and
// starts the root inside `view`. Returns 0 when the root is running.
int runApplication(TovrelEngineRef engine, QWidget *view);
