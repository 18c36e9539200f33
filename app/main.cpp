// The application module's entry: the engine runs it once its view exists.
#include "root/app_main.h"

#include "tovrel_engine.h"

#include <QWidget>

extern "C" TOVREL_EXPORT int tovrel_module_main(TovrelEngineRef engine, int argc, const char **argv)
{
    (void)argc;
    (void)argv; // the module takes no arguments of its own
    auto *view = reinterpret_cast<QWidget *>(TovrelViewGetNativeWindow(TovrelEngineGetView(engine)));
    return view ? runApplication(engine, view) : 1;
}
