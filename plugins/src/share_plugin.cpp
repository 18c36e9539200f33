#include "plugin_support.h"
#include "tovrel_plugins.h"

namespace {

// The channel for the share sheet; its methods arrive with the screens that use them.
void handle(const char *method, const char *, TovrelMethodReplyRef reply, void *)
{
    tovrel::plugin::replyUnsupported(reply, method);
}

} // namespace

void SharePluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, "tovrel/share", handle, nullptr);
}
