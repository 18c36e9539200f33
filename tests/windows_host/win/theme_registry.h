// Sets the user's light-theme value the way a test case asks for it.
#pragma once

#include <windows.h>

#include <string>

namespace theme_registry {

constexpr const wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kValue[] = L"AppsUseLightTheme";

// "0" or "1": a 32-bit number; "string": a text "0" (the wrong type); anything else: no value.
inline bool Set(const std::string &setting)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LSTATUS status = ERROR_SUCCESS;
    if (setting == "0" || setting == "1") {
        const DWORD value = setting == "1" ? 1 : 0;
        status =
            RegSetValueExW(key, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
    } else if (setting == "string") {
        const wchar_t text[] = L"0";
        status = RegSetValueExW(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE *>(text), sizeof(text));
    } else {
        const LSTATUS deleted = RegDeleteValueW(key, kValue);
        status = deleted == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : deleted;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace theme_registry
