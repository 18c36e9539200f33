// Runs the cases of a test file one after another inside one wine session: for each case it sets
// the stand-in's environment and the theme value, starts the program with the exact UTF-16
// command line asked for, waits (bounded) and writes the exit code.
//
// test_launcher.exe <work folder>   reads cases.txt there, writes results.txt, NAME.log, NAME.out;
// a case's exe is relative to the launcher's folder, its cwd to the work folder. A case may set
// environment variables ("env NAME=VALUE", repeatable) and close the program's window once its
// log holds a line ("close_on LINE").
#include "theme_registry.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Case {
    std::string name;
    std::string exe = "tovrel_teacher_app.exe";
    std::wstring commandLine;
    std::string mode;
    std::string script;
    std::string theme = "missing";
    std::string cwd; // relative to the work folder; empty: the program's folder
    std::vector<std::string> environment;
    std::string closeOn;
    DWORD timeoutMs = 15000;
};

std::wstring Wide(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, result.data(), size);
    result.resize(result.size() - 1);
    return result;
}

// UTF-16 code units written as hex, four digits each, so that any unit (also an unpaired
// surrogate) can be asked for.
std::wstring FromHexUnits(const std::string &hex)
{
    std::wstring units;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4)
        units.push_back(static_cast<wchar_t>(std::strtoul(hex.substr(i, 4).c_str(), nullptr, 16)));
    return units;
}

bool LogHasLine(const std::wstring &log, const std::string &wanted)
{
    std::ifstream file{std::filesystem::path(log)};
    std::string line;
    while (std::getline(file, line)) {
        if (line == wanted)
            return true;
    }
    return false;
}

struct CloseRequest {
    DWORD processId;
    bool posted;
};

BOOL CALLBACK CloseTopLevel(HWND window, LPARAM data)
{
    auto *request = reinterpret_cast<CloseRequest *>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == request->processId && IsWindowVisible(window) && !GetParent(window)) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        request->posted = true;
    }
    return TRUE;
}

struct WindowList {
    DWORD processId;
    std::ofstream *out;
};

BOOL CALLBACK ListTopLevel(HWND window, LPARAM data)
{
    auto *list = reinterpret_cast<WindowList *>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != list->processId)
        return TRUE;
    wchar_t className[128] = {};
    GetClassNameW(window, className, 128);
    RECT rect = {};
    GetWindowRect(window, &rect);
    char name[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, className, -1, name, sizeof(name), nullptr, nullptr);
    *list->out << name << " visible " << (IsWindowVisible(window) ? 1 : 0) << " parent "
               << (GetParent(window) ? 1 : 0) << " style " << std::hex << GetWindowLongPtrW(window, GWL_STYLE)
               << std::dec << " rect " << rect.left << ',' << rect.top << ',' << rect.right << ','
               << rect.bottom << '\n';
    return TRUE;
}

// What the program had open when no window could be closed, for the person reading the log.
void ListWindows(const std::wstring &path, DWORD processId)
{
    std::ofstream out{std::filesystem::path(path)};
    WindowList list = {processId, &out};
    EnumWindows(ListTopLevel, reinterpret_cast<LPARAM>(&list));
}

// Waits for the line in the log, then closes the program's visible top-level windows as a user
// would. False when the program ended or the time ran out first.
bool CloseWhenLogged(const Case &job, const std::wstring &log, HANDLE process, DWORD processId)
{
    const ULONGLONG deadline = GetTickCount64() + job.timeoutMs;
    while (GetTickCount64() < deadline) {
        if (WaitForSingleObject(process, 200) == WAIT_OBJECT_0)
            return false;
        if (LogHasLine(log, job.closeOn)) {
            CloseRequest request = {processId, false};
            EnumWindows(CloseTopLevel, reinterpret_cast<LPARAM>(&request));
            if (request.posted)
                return true;
        }
    }
    return false;
}

std::string Run(const Case &job, const std::wstring &folder)
{
    const std::wstring log = folder + L"\\" + Wide(job.name) + L".log";
    DeleteFileW(log.c_str());
    SetEnvironmentVariableW(L"TOVREL_STANDIN_LOG", log.c_str());
    SetEnvironmentVariableW(L"TOVREL_UI_LOG", log.c_str());
    std::vector<std::wstring> names;
    for (const std::string &entry : job.environment) {
        const size_t equals = entry.find('=');
        names.push_back(Wide(entry.substr(0, equals)));
        SetEnvironmentVariableW(names.back().c_str(),
                                equals == std::string::npos ? L"" : Wide(entry.substr(equals + 1)).c_str());
    }
    SetEnvironmentVariableW(L"TOVREL_STANDIN_MODE", Wide(job.mode).c_str());
    SetEnvironmentVariableW(L"TOVREL_STANDIN_SCRIPT", Wide(job.script).c_str());
    if (!theme_registry::Set(job.theme))
        return "theme-failed";

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring appFolder(self);
    appFolder.resize(appFolder.find_last_of(L'\\'));
    const std::wstring program = appFolder + L"\\" + Wide(job.exe);
    const std::wstring currentFolder = job.cwd.empty() ? appFolder : folder + L"\\" + Wide(job.cwd);

    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    const std::wstring outPath = folder + L"\\" + Wide(job.name) + L".out";
    HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = job.commandLine;
    // Under a loaded wineserver a start now and then fails with an internal error; the program
    // never ran then, so starting it again is safe.
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0)
            Sleep(500);
        commandLine = job.commandLine;
        started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 currentFolder.c_str(), &startup, &process);
        if (!started && GetLastError() != ERROR_INTERNAL_ERROR)
            break;
    }
    const DWORD startError = started ? 0 : GetLastError();
    CloseHandle(out);
    for (const std::wstring &name : names)
        SetEnvironmentVariableW(name.c_str(), nullptr);
    if (!started)
        return "start-failed " + std::to_string(startError);
    std::string result;
    std::string closing;
    if (!job.closeOn.empty() && !CloseWhenLogged(job, log, process.hProcess, process.dwProcessId)) {
        closing = " not-closed";
        ListWindows(folder + L"\\" + Wide(job.name) + L".windows", process.dwProcessId);
    }
    if (WaitForSingleObject(process.hProcess, job.timeoutMs) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
        result = "timeout";
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        result = "exit " + std::to_string(code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result + closing;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: test_launcher <work folder>\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    std::ifstream cases(std::filesystem::path(folder + L"\\cases.txt"));
    std::ofstream results(std::filesystem::path(folder + L"\\results.txt"));
    if (!cases || !results) {
        std::fprintf(stderr, "test_launcher: cannot open the case files\n");
        return 2;
    }
    Case job;
    std::string line;
    while (std::getline(cases, line)) {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "case") {
            job = Case();
            job.name = value;
        } else if (key == "exe") {
            job.exe = value;
        } else if (key == "cmdline16") {
            job.commandLine = FromHexUnits(value);
        } else if (key == "mode") {
            job.mode = value;
        } else if (key == "script") {
            job.script = value;
        } else if (key == "theme") {
            job.theme = value;
        } else if (key == "env") {
            job.environment.push_back(value);
        } else if (key == "close_on") {
            job.closeOn = value;
        } else if (key == "cwd") {
            job.cwd = value;
        } else if (key == "timeout") {
            job.timeoutMs = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (key == "end") {
            results << job.name << ' ' << Run(job, folder) << std::endl;
        }
    }
    return 0;
}
