/*
 * Answers two calls on the URL launcher channel: canLaunch tests a link's scheme, and launch runs
 * the same test before giving the link to the shell. The reply's JSON true or false carries the
 * result, while an unknown method or a missing url gets a reply of its own kind.
 */
#include "url_launcher_plugin.h"

#include "plugin_channel.h"

#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Only links a browser or mail program handles; anything else could start a local program.
bool IsLaunchable(const std::wstring &url)
{
    for (const wchar_t *scheme : {L"https://", L"http://", L"mailto:"}) {
        const size_t length = std::wcslen(scheme);
        if (url.size() > length && _wcsnicmp(url.c_str(), scheme, length) == 0)
            return true;
    }
    return false;
}

void HandleCall(const char *method, const char *arguments, TovrelMethodReplyRef reply, void *)
{
    const bool launch = std::strcmp(method, "launch") == 0;
    if (!launch && std::strcmp(method, "canLaunch") != 0) {
        tovrel_plugin::ReplyNotImplemented(URL_LAUNCHER_PLUGIN_CHANNEL, method, reply);
        return;
    }
    std::wstring url;
    if (!tovrel_plugin::ReadJsonText(arguments, "url", url)) {
        TovrelMethodReplyError(reply, "a \"url\" text is needed");
        return;
    }
    bool ok = IsLaunchable(url);
    if (ok && launch) {
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        // ShellExecuteW reports success as a value above 32.
        ok = result > 32;
    }
    TovrelMethodReplySuccess(reply, ok ? "true" : "false");
}

} // namespace

void UrlLauncherPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, URL_LAUNCHER_PLUGIN_CHANNEL, HandleCall, nullptr);
}
