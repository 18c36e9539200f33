#include "plugin_support.h"
#include "tovrel_plugins.h"

namespace {

// The channel for push messaging; its methods arrive with the screens that use them.
void handle(const char *method, const char *, TovrelMethodReplyRef reply, void *)
{
    tovrel::plugin::replyUnsupported(reply, method);
}

} // namespace

void AppServicesCorePluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, "tovrel/app_services_core", handle, nullptr);
}
