// A stand-in application module: its entry point writes which file it was loaded from, so the
// tests can tell the module of the program's folder from one planted elsewhere.
#include "tovrel_engine.h"

#include "test_log.h"

#include <windows.h>

extern "C" __declspec(dllexport) int tovrel_module_main(TovrelEngineRef, int argc, const char **)
{
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&tovrel_module_main), &self);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(self, path, MAX_PATH);
    test_log::Write("module_main path=%s argc=%d", test_log::Utf8(path).c_str(), argc);
    return 0;
}
