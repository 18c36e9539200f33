// Native plug-in that rasterises PDF pages.
#pragma once

#include "tovrel_engine.h"

#if defined(PDF_RENDERER_PLUGIN_STATIC)
#define PDF_RENDERER_PLUGIN_EXPORT
#elif defined(PDF_RENDERER_PLUGIN_BUILD)
#define PDF_RENDERER_PLUGIN_EXPORT __declspec(dllexport)
#else
#define PDF_RENDERER_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The channel the module calls this plug-in on.
#define PDF_RENDERER_PLUGIN_CHANNEL "tovrel/pdf_renderer"

PDF_RENDERER_PLUGIN_EXPORT void PdfRendererPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
