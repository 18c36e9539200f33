#include "app_services_core_plugin.h"

#include "plugin_channel.h"

#include <cstring>

namespace {

// Push messaging is not offered on Windows: the core starts with no configured apps, so the
// module's push set-up finds nothing to connect and carries on without it.
void HandleCall(const char *method, const char *, TovrelMethodReplyRef reply, void *)
{
    if (std::strcmp(method, "initializeCore") == 0)
        TovrelMethodReplySuccess(reply, "[]");
    else
        tovrel_plugin::ReplyNotImplemented(APP_SERVICES_CORE_PLUGIN_CHANNEL, method, reply);
}

} // namespace

void AppServicesCorePluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, APP_SERVICES_CORE_PLUGIN_CHANNEL, HandleCall, nullptr);
}
