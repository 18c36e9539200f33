/*
 * Connects the plug-ins to an engine: a registrar is fetched under each plug-in's name and handed
 * to that plug-in's register function.
 */
#include "plugin_registrant.h"

#include "app_services_core_plugin.h"
#include "audio_player_plugin.h"
#include "file_selector_plugin.h"
#include "pdf_renderer_plugin.h"
#include "share_plugin.h"
#include "url_launcher_plugin.h"

// HostWindow calls this once its engine exists and before it forces the first frame, so the
// handlers are set by then.
void RegisterAllPlugins(TovrelEngineRef engine)
{
    AudioPlayerPluginRegisterWithRegistrar(TovrelEngineGetPluginRegistrar(engine, "AudioPlayerPlugin"));
    FileSelectorPluginRegisterWithRegistrar(TovrelEngineGetPluginRegistrar(engine, "FileSelectorPlugin"));
    AppServicesCorePluginRegisterWithRegistrar(
        TovrelEngineGetPluginRegistrar(engine, "AppServicesCorePlugin"));
    PdfRendererPluginRegisterWithRegistrar(TovrelEngineGetPluginRegistrar(engine, "PdfRendererPlugin"));
    SharePluginRegisterWithRegistrar(TovrelEngineGetPluginRegistrar(engine, "SharePlugin"));
    UrlLauncherPluginRegisterWithRegistrar(TovrelEngineGetPluginRegistrar(engine, "UrlLauncherPlugin"));
}
