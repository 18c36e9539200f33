#include "pdf_renderer_plugin.h"

#include "plugin_channel.h"

namespace {

// No PDF rasteriser can be built for Windows here: every call answers "unsupported", which the
// module takes for "rendering is unavailable" and shows its own notice instead of the pages.
void HandleCall(const char *, const char *, TovrelMethodReplyRef reply, void *)
{
    TovrelMethodReplyError(reply, "unsupported: PDF rendering is not available on Windows");
}

} // namespace

void PdfRendererPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, PDF_RENDERER_PLUGIN_CHANNEL, HandleCall, nullptr);
}
