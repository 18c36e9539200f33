// The application module's entry: the engine runs it once its view exists.
#include "root/app_main.h"

#include "tovrel_engine.h"

#include <QWidget>

extern "C" TOVREL_MODULE_EXPORT int tovrel_module_main(TovrelEngineRef engine, int argc, const char **argv)
{
    (void)argc;
    (void)argv; // the module takes no arguments of its own
    // The view itself, not its native window (an HWND on Windows).
    auto *view = reinterpret_cast<QWidget *>(TovrelEngineGetView(engine));
    return view ? runApplication(engine, view) : 1;
}
