// A small application module for the engine's tests: one label in the engine's view.
#include "tovrel_engine.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

extern "C" TOVREL_EXPORT int tovrel_module_main(TovrelEngineRef engine, int, const char **)
{
    auto *view = reinterpret_cast<QWidget *>(TovrelViewGetNativeWindow(TovrelEngineGetView(engine)));
    if (!view)
        return 1;
    auto *layout = new QVBoxLayout(view);
    auto *label = new QLabel(QStringLiteral("Salom"), view);
    label->setObjectName(QStringLiteral("frameTestLabel"));
    layout->addWidget(label);
    return 0;
}
