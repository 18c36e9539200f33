/* The native plug-ins: each registers its channel handlers through the registrar of its name. */
#ifndef TOVREL_PLUGINS_H
#define TOVREL_PLUGINS_H

#include "tovrel_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The definitions carry no extern "C" of their own: they take C linkage from these declarations,
   so each source file must include this header before defining its function, or the exported name
   would be mangled and not match. */
TOVREL_EXPORT void AudioPlayerPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar);
TOVREL_EXPORT void FileSelectorPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar);
TOVREL_EXPORT void AppServicesCorePluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar);
TOVREL_EXPORT void PdfRendererPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar);
TOVREL_EXPORT void SharePluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar);
TOVREL_EXPORT void UrlLauncherPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
