#include "plugin_support.h"
#include "tovrel_plugins.h"

namespace {

// The channel for sound playback; its methods arrive with the screens that use them.
void handle(const char *method, const char *, TovrelMethodReplyRef reply, void *)
{
    tovrel::plugin::replyUnsupported(reply, method);
}

} // namespace

void AudioPlayerPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, "tovrel/audio_player", handle, nullptr);
}
