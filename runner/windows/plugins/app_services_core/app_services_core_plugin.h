// Native plug-in that the core of the push-messaging services.
#pragma once

#include "tovrel_engine.h"

#if defined(APP_SERVICES_CORE_PLUGIN_STATIC)
#define APP_SERVICES_CORE_PLUGIN_EXPORT
#elif defined(APP_SERVICES_CORE_PLUGIN_BUILD)
#define APP_SERVICES_CORE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define APP_SERVICES_CORE_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The channel the module calls this plug-in on.
#define APP_SERVICES_CORE_PLUGIN_CHANNEL "tovrel/app_services_core"

APP_SERVICES_CORE_PLUGIN_EXPORT void
AppServicesCorePluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
