// Native plug-in that lets the user pick files.
#pragma once

#include "tovrel_engine.h"

#if defined(FILE_SELECTOR_PLUGIN_STATIC)
#define FILE_SELECTOR_PLUGIN_EXPORT
#elif defined(FILE_SELECTOR_PLUGIN_BUILD)
#define FILE_SELECTOR_PLUGIN_EXPORT __declspec(dllexport)
#else
#define FILE_SELECTOR_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The channel the module calls this plug-in on.
#define FILE_SELECTOR_PLUGIN_CHANNEL "tovrel/file_selector"

FILE_SELECTOR_PLUGIN_EXPORT void FileSelectorPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
