#include "plugin_support.h"
#include "tovrel_plugins.h"

namespace {

// The channel for PDF page rendering; its methods arrive with the screens that use them.
void handle(const char *method, const char *, TovrelMethodReplyRef reply, void *)
{
    tovrel::plugin::replyUnsupported(reply, method);
}

} // namespace

void PdfRendererPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, "tovrel/pdf_renderer", handle, nullptr);
}
