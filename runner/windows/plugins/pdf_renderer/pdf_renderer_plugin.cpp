#include "pdf_renderer_plugin.h"

#include "plugin_channel.h"

namespace {

// The module falls back to its own handling when the host cannot serve a call.
void HandleCall(const char *method, const char *, TovrelMethodReplyRef reply, void *)
{
    tovrel_plugin::ReplyNotImplemented(PDF_RENDERER_PLUGIN_CHANNEL, method, reply);
}

} // namespace

void PdfRendererPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, PDF_RENDERER_PLUGIN_CHANNEL, HandleCall, nullptr);
}
