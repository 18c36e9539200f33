#include "share_plugin.h"

#include "plugin_channel.h"

namespace {

// The module falls back to its own handling when the host cannot serve a call.
void HandleCall(const char *method, const char *, TovrelMethodReplyRef reply, void *)
{
    tovrel_plugin::ReplyNotImplemented(SHARE_PLUGIN_CHANNEL, method, reply);
}

} // namespace

void SharePluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, SHARE_PLUGIN_CHANNEL, HandleCall, nullptr);
}
