#include "plugin_support.h"
#include "tovrel_plugins.h"

namespace {

// The channel for file and image selection; its methods arrive with the screens that use them.
void handle(const char *method, const char *, TovrelMethodReplyRef reply, void *)
{
    tovrel::plugin::replyUnsupported(reply, method);
}

} // namespace

void FileSelectorPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, "tovrel/file_selector", handle, nullptr);
}
