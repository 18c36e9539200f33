// Stands in for dwmapi.dll beside the program under test: records the window attributes that the
// program sets instead of drawing anything.
#include "test_log.h"

#include <windows.h>

namespace {

std::string ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return test_log::Utf8(name);
}

} // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID data, DWORD size)
{
    long value = -1;
    if (data && size == sizeof(BOOL))
        value = *static_cast<const BOOL *>(data);
    test_log::Write("dwm attribute=%lu value=%ld size=%lu class=%s visible=%d",
                    static_cast<unsigned long>(attribute), value, static_cast<unsigned long>(size),
                    ClassOf(window).c_str(), IsWindowVisible(window) ? 1 : 0);
    return S_OK;
}
