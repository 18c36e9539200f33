// Native plug-in that hands texts and files to other programs.
#pragma once

#include "tovrel_engine.h"

#if defined(SHARE_PLUGIN_STATIC)
#define SHARE_PLUGIN_EXPORT
#elif defined(SHARE_PLUGIN_BUILD)
#define SHARE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define SHARE_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The channel the module calls this plug-in on.
#define SHARE_PLUGIN_CHANNEL "tovrel/share"

SHARE_PLUGIN_EXPORT void SharePluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
