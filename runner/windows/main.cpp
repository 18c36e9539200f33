// Entry point of the Windows host: starts the engine with the application module in "data".
#include "engine_project.h"
#include "host_window.h"
#include "utils.h"

#include <windows.h>

#include <objbase.h>

#include <cstdlib>

int APIENTRY wWinMain(_In_ HINSTANCE, _In_opt_ HINSTANCE, _In_ wchar_t *, _In_ int)
{
    SetUpConsole(SystemConsole());

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project(L"data");
    project.SetEntrypointArguments(CommandLineArgumentsUtf8());

    HostWindow window(project);
    // Hidden until the engine's first frame.
    if (!window.Create(L"tovrel_teacher_app", Win32Window::Point(10, 10), Win32Window::Size(1920, 1080)))
        return EXIT_FAILURE;
    window.SetExitOnClose(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    return EXIT_SUCCESS;
}
