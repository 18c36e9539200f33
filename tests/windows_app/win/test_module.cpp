// A small application module for the engine's Windows tests: it puts a label into the view and
// tells the test which file it was loaded from. With TOVREL_TEST_MODULE_COVER set, an opaque page
// fills the whole view instead, as the real module's root does.
#include "tovrel_engine.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <windows.h>

extern "C" TOVREL_MODULE_EXPORT int tovrel_module_main(TovrelEngineRef engine, int, const char **)
{
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&tovrel_module_main), &self);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(self, path, MAX_PATH);
    SetEnvironmentVariableW(L"TOVREL_TEST_MODULE_PATH", path);

    auto *view = reinterpret_cast<QWidget *>(TovrelEngineGetView(engine));
    if (!view)
        return 1;
    auto *layout = new QVBoxLayout(view);
    if (qEnvironmentVariableIsSet("TOVREL_TEST_MODULE_COVER")) {
        layout->setContentsMargins(0, 0, 0, 0);
        auto *page = new QWidget(view);
        page->setAutoFillBackground(true);
        layout->addWidget(page);
    } else {
        layout->addWidget(new QLabel(QStringLiteral("module"), view));
    }
    return 0;
}
