// Native plug-in that opens links in the user's browser.
#pragma once

#include "tovrel_engine.h"

#if defined(URL_LAUNCHER_PLUGIN_STATIC)
#define URL_LAUNCHER_PLUGIN_EXPORT
#elif defined(URL_LAUNCHER_PLUGIN_BUILD)
#define URL_LAUNCHER_PLUGIN_EXPORT __declspec(dllexport)
#else
#define URL_LAUNCHER_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The channel the module calls this plug-in on.
#define URL_LAUNCHER_PLUGIN_CHANNEL "tovrel/url_launcher"

URL_LAUNCHER_PLUGIN_EXPORT void UrlLauncherPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
