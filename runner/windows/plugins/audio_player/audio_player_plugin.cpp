#include "audio_player_plugin.h"

#include "plugin_channel.h"

#include <mmsystem.h>

#include <cstring>
#include <string>

namespace {

void HandleCall(const char *method, const char *arguments, TovrelMethodReplyRef reply, void *)
{
    if (std::strcmp(method, "play") == 0) {
        std::wstring path;
        if (!tovrel_plugin::ReadJsonText(arguments, "path", path)) {
            TovrelMethodReplyError(reply, "play needs a \"path\"");
            return;
        }
        const bool ok = PlaySoundW(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
        TovrelMethodReplySuccess(reply, ok ? "true" : "false");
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
