// Console, command-line and text helpers of the host program.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The system operations behind the console set-up, so that it can run against stand-ins.
class ConsoleSystem {
public:
    enum class Stream { Output, Error };

    virtual ~ConsoleSystem() = default;
    virtual bool AttachParentConsole() = 0;
    virtual bool IsDebuggerAttached() = 0;
    virtual bool AllocateConsole() = 0;
    virtual bool ReopenStream(Stream stream, const char *device, const char *mode) = 0;
    // Makes `descriptor` a duplicate of standard output's descriptor.
    virtual void DuplicateOutputOnto(int descriptor) = 0;
    virtual void SynchroniseStreams() = 0;
    virtual void ReattachEngineOutputs() = 0;
};

// The process's own console operations.
ConsoleSystem &SystemConsole();

// Uses the parent's console when there is one; opens a new one only under a debugger.
void SetUpConsole(ConsoleSystem &system);

// Opens a new console and routes standard output and standard error to it.
void AttachDebugConsole(ConsoleSystem &system);
void AttachDebugConsole();

// The process's arguments without the program name.
std::vector<std::string> CommandLineArgumentsUtf8();

// Empty for no text and for text that cannot be converted (e.g. an unpaired surrogate).
std::string Utf16ToUtf8(const wchar_t *utf16);
