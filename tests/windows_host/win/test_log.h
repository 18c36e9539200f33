// Appends lines to the log file named by TOVREL_STANDIN_LOG. Every line is opened, written and
// closed on its own, so that several modules of one process can write to the same file in turn.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace test_log {

inline std::string Utf8(const wchar_t *text)
{
    if (!text || !*text)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.resize(result.size() - 1);
    return result;
}

inline void Write(const char *format, ...) __attribute__((format(printf, 1, 2)));

inline void Write(const char *format, ...)
{
    const wchar_t *path = _wgetenv(L"TOVREL_STANDIN_LOG");
    if (!path)
        return;
    FILE *file = _wfopen(path, L"ab");
    if (!file)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fclose(file);
}

} // namespace test_log
