/*
 * Connects the process's standard streams to a console and turns its UTF-16 command line into
 * UTF-8. The set-up decisions go through the ConsoleSystem interface, and one implementation
 * passes them on to Windows, the C runtime and the engine. Streams are reopened first, then the
 * C++ streams are synchronised, and the engine is told last.
 */
#include "utils.h"

#include "tovrel_engine.h"

#include <windows.h>

#include <shellapi.h>

#include <io.h>

#include <cwchar>
#include <iostream>

namespace {

// Longest text converted; the rest of a longer one is cut off.
constexpr size_t kMaxConvertedUnits = 32767;

class Win32ConsoleSystem final : public ConsoleSystem {
public:
    bool AttachParentConsole() override { return ::AttachConsole(ATTACH_PARENT_PROCESS); }
    bool IsDebuggerAttached() override { return ::IsDebuggerPresent(); }
    bool AllocateConsole() override { return ::AllocConsole(); }

    bool ReopenStream(Stream stream, const char *device, const char *mode) override
    {
        FILE *reopened = nullptr;
        return freopen_s(&reopened, device, mode, stream == Stream::Output ? stdout : stderr) == 0;
    }

    void DuplicateOutputOnto(int descriptor) override { _dup2(_fileno(stdout), descriptor); }
    void SynchroniseStreams() override { std::ios::sync_with_stdio(); }
    void ReattachEngineOutputs() override { TovrelEngineReattachOutputs(); }
};

} // namespace

ConsoleSystem &SystemConsole()
{
    static Win32ConsoleSystem system;
    return system;
}

void SetUpConsole(ConsoleSystem &system)
{
    // The debugger is asked about only when attaching fails; without one, no new console is
    // opened.
    if (!system.AttachParentConsole() && system.IsDebuggerAttached())
        AttachDebugConsole(system);
}

void AttachDebugConsole(ConsoleSystem &system)
{
    if (!system.AllocateConsole())
        return;
    if (!system.ReopenStream(ConsoleSystem::Stream::Output, "CONOUT$", "w"))
        system.DuplicateOutputOnto(1);
    // Output comes first because the fallback here copies standard output's descriptor onto 2.
    if (!system.ReopenStream(ConsoleSystem::Stream::Error, "CONOUT$", "w"))
        system.DuplicateOutputOnto(2);
    system.SynchroniseStreams();
    system.ReattachEngineOutputs();
}

void AttachDebugConsole()
{
    AttachDebugConsole(SystemConsole());
}

std::vector<std::string> CommandLineArgumentsUtf8()
{
    int count = 0;
    wchar_t **arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> result;
    // Index 0 is the program name. An argument that fails to convert stays as an empty string, so
    // later ones keep their positions.
    for (int i = 1; i < count; ++i)
        result.push_back(Utf16ToUtf8(arguments[i]));
    ::LocalFree(arguments);
    return result;
}

std::string Utf16ToUtf8(const wchar_t *utf16)
{
    if (!utf16)
        return {};
    const int units = static_cast<int>(wcsnlen(utf16, kMaxConvertedUnits));
    // The explicit length keeps the terminator out of the size: "é" is 1 unit and gives 2 bytes.
    // Empty text gives 0 and ends here.
    const int size =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, units, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, units, utf8.data(), size, nullptr,
                              nullptr) == 0)
        return {};
    return utf8;
}
