// Small helpers the Windows plug-ins share for answering calls on their channels.
#pragma once

#include "tovrel_engine.h"

#include <windows.h>

#include <string>

namespace tovrel_plugin {

inline void ReplyNotImplemented(const char *channel, const char *method, TovrelMethodReplyRef reply)
{
    const std::string error =
        std::string(method ? method : "") + " is not available on " + channel + " under Windows";
    TovrelMethodReplyError(reply, error.c_str());
}

// Reads the text value of "key" from a flat JSON object; enough for the few arguments the
// plug-ins take. Returns false when the key is missing or not a text.
inline bool ReadJsonText(const char *json, const char *key, std::wstring &value)
{
    if (!json || !key)
        return false;
    const std::string text(json);
    const std::string needle = std::string("\"") + key + "\"";
    size_t at = text.find(needle);
    if (at == std::string::npos)
        return false;
    at = text.find(':', at + needle.size());
    if (at == std::string::npos)
        return false;
    at = text.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string::npos || text[at] != '"')
        return false;
    std::string utf8;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
        char c = text[at];
        if (c == '\\' && at + 1 < text.size()) {
            c = text[++at];
            if (c == 'n')
                c = '\n';
            else if (c == 't')
                c = '\t';
            else if (c == 'u')
                return false; // escaped code units are not needed by any caller
        }
        utf8.push_back(c);
    }
    if (at >= text.size())
        return false;
    value.clear();
    if (utf8.empty())
        return true;
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                          static_cast<int>(utf8.size()), nullptr, 0);
    if (units <= 0)
        return false;
    value.resize(static_cast<size_t>(units));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                               value.data(), units) == units;
}

} // namespace tovrel_plugin
