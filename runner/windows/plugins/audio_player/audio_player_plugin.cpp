#include "audio_player_plugin.h"

#include "plugin_channel.h"

#include <mmsystem.h>

#include <cstring>
#include <string>

namespace {

// The sounds are WAVE resources of this DLL (audio_player_sounds.rc), named by the stem in
// capitals; the module names them by their bundle path, e.g. "sounds/barakalla.mp3".

HMODULE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// "sounds/<stem>.<suffix>" with a stem of small letters, digits and underscores: the stem, else
// an empty text. Nothing outside the DLL's own resources can be named.
std::wstring StemOf(const std::wstring &asset)
{
    const std::wstring folder = L"sounds/";
    if (asset.compare(0, folder.size(), folder) != 0)
        return {};
    const size_t dot = asset.find(L'.', folder.size());
    if (dot == std::wstring::npos || dot == folder.size() || dot + 1 == asset.size())
        return {};
    std::wstring stem = asset.substr(folder.size(), dot - folder.size());
    for (wchar_t &c : stem) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
        else if (!(c >= L'0' && c <= L'9') && c != L'_')
            return {};
    }
    for (size_t at = dot + 1; at < asset.size(); ++at) {
        const wchar_t c = asset[at];
        if (!(c >= L'a' && c <= L'z') && !(c >= L'0' && c <= L'9'))
            return {};
    }
    return stem;
}

bool HasSound(const std::wstring &name)
{
    return FindResourceW(ThisModule(), name.c_str(), L"WAVE") != nullptr;
}

// Starts the resource; false where the machine has no wave output or the system refuses.
void ReplyPlayed(const std::wstring &name, const std::string &stem, TovrelMethodReplyRef reply)
{
    const bool playing = waveOutGetNumDevs() > 0 &&
                         PlaySoundW(name.c_str(), ThisModule(), SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
    const std::string answer =
        "{\"source\":\"sounds/" + stem + ".wav\",\"playing\":" + (playing ? "true" : "false") + "}";
    TovrelMethodReplySuccess(reply, answer.c_str());
}

std::string Lower(const std::wstring &stem)
{
    std::string out;
    for (const wchar_t c : stem)
        out.push_back(c >= L'A' && c <= L'Z' ? static_cast<char>(c - L'A' + 'a') : static_cast<char>(c));
    return out;
}

// "play" {asset, rate}: the bundled sound of the asset; "click": the short key click; "stop":
// ends the sound. A play answers {source, playing}, the same as on Linux; the rate is that of the
// recording, the only one the module asks for.
void HandleCall(const char *method, const char *arguments, TovrelMethodReplyRef reply, void *)
{
    if (std::strcmp(method, "play") == 0) {
        std::wstring asset;
        if (!tovrel_plugin::ReadJsonText(arguments, "asset", asset)) {
            TovrelMethodReplyError(reply, "play needs an \"asset\"");
            return;
        }
        const std::wstring stem = StemOf(asset);
        if (stem.empty() || stem == L"CLICK" || !HasSound(stem)) {
            TovrelMethodReplyError(reply, "unknown sound");
            return;
        }
        ReplyPlayed(stem, Lower(stem), reply);
    } else if (std::strcmp(method, "click") == 0) {
        ReplyPlayed(L"CLICK", "click", reply);
    } else if (std::strcmp(method, "stop") == 0) {
        PlaySoundW(nullptr, nullptr, 0);
        TovrelMethodReplySuccess(reply, "null");
    } else {
        tovrel_plugin::ReplyNotImplemented(AUDIO_PLAYER_PLUGIN_CHANNEL, method, reply);
    }
}

} // namespace

void AudioPlayerPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, AUDIO_PLAYER_PLUGIN_CHANNEL, HandleCall, nullptr);
}
