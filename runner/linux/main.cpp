// The desktop launcher: starts the engine with the module from "data" beside the program and
// registers the plug-ins, as the Windows host does.
#include "tovrel_engine.h"
#include "tovrel_plugins.h"

#include <string>
#include <vector>

namespace {

// Needs a created engine. Each plug-in gets a registrar fetched under its own name, so a new
// plug-in needs its own line here.
void registerAllPlugins(TovrelEngineRef engine)
{
    AudioPlayerPluginRegisterWithRegistrar(TovrelEngineGetPluginRegistrar(engine, "AudioPlayerPlugin"));
    FileSelectorPluginRegisterWithRegistrar(TovrelEngineGetPluginRegistrar(engine, "FileSelectorPlugin"));
    AppServicesCorePluginRegisterWithRegistrar(
        TovrelEngineGetPluginRegistrar(engine, "AppServicesCorePlugin"));
    PdfRendererPluginRegisterWithRegistrar(TovrelEngineGetPluginRegistrar(engine, "PdfRendererPlugin"));
    SharePluginRegisterWithRegistrar(TovrelEngineGetPluginRegistrar(engine, "SharePlugin"));
    UrlLauncherPluginRegisterWithRegistrar(TovrelEngineGetPluginRegistrar(engine, "UrlLauncherPlugin"));
}

struct Window {
    TovrelViewControllerRef controller = nullptr;
};

// Runs as the next-frame callback; data is the Window that main passes, whose controller and view
// main has already checked.
void show(void *data)
{
    auto *window = static_cast<Window *>(data);
    TovrelViewShow(TovrelViewControllerGetView(window->controller));
}

} // namespace

int main(int argc, char **argv)
{
    // Skips the program name: {"app", "x"} becomes {"x"}. The argc test keeps the range valid when
    // argv is empty.
    std::vector<const char *> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    TovrelEngineProperties properties{};
    properties.assets_path = "data/assets";
    properties.icu_data_path = "data/icudtl.dat";
    properties.aot_library_path = "data/app.so";
    properties.dart_entrypoint = "";
    properties.dart_entrypoint_argc = static_cast<int>(arguments.size());
    properties.dart_entrypoint_argv = arguments.data();

    TovrelEngineRef engine = TovrelEngineCreate(&properties);
    if (!engine)
        return 1;
    Window window;
    window.controller = TovrelViewControllerCreate(1280, 800, engine);
    if (!window.controller || !TovrelViewControllerGetView(window.controller))
        return 1;
    registerAllPlugins(engine);
    // Set before the forced redraw, so that the frame it causes reaches show. The callback gets a
    // pointer to a local of main, which stays alive because main does not return before the loop
    // ends.
    TovrelEngineSetNextFrameCallback(engine, show, &window);
    TovrelViewControllerForceRedraw(window.controller);
    const int status = TovrelEngineRunLoop(engine);
    // Comes after the loop, since show reaches the view through this controller.
    TovrelViewControllerDestroy(window.controller);
    return status;
}
