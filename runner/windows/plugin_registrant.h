// Registers the native plug-ins with the engine.
#pragma once

#include "tovrel_engine.h"

void RegisterAllPlugins(TovrelEngineRef engine);
