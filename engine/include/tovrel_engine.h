/* The UI engine's embedding interface. Plain C so that a host never sees the toolkit behind it. */
#ifndef TOVREL_ENGINE_H
#define TOVREL_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(TOVREL_ENGINE_BUILD)
#define TOVREL_EXPORT __declspec(dllexport)
#else
#define TOVREL_EXPORT __declspec(dllimport)
#endif
#else
#define TOVREL_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Paths are UTF-16 on Windows and UTF-8 elsewhere. */
#if defined(_WIN32)
typedef wchar_t TovrelPathChar;
#else
typedef char TovrelPathChar;
#endif

typedef struct TovrelEngineOpaque *TovrelEngineRef;
typedef struct TovrelViewControllerOpaque *TovrelViewControllerRef;
typedef struct TovrelViewOpaque *TovrelViewRef;
typedef struct TovrelPluginRegistrarOpaque *TovrelPluginRegistrarRef;
typedef struct TovrelMethodReplyOpaque *TovrelMethodReplyRef;

/* What the engine needs to start: relative paths are resolved against the program's own folder. */
typedef struct {
    const TovrelPathChar *assets_path;      /* "data\\assets" */
    const TovrelPathChar *icu_data_path;    /* "data\\icudtl.dat" */
    const TovrelPathChar *aot_library_path; /* "data\\app.so": the application module */
    const char *dart_entrypoint;            /* NULL or empty: the module's default entry */
    int dart_entrypoint_argc;
    const char **dart_entrypoint_argv; /* UTF-8, without the program name */
} TovrelEngineProperties;

typedef void (*TovrelVoidCallback)(void *user_data);

/* Engine. */
TOVREL_EXPORT TovrelEngineRef TovrelEngineCreate(const TovrelEngineProperties *properties);
TOVREL_EXPORT bool TovrelEngineDestroy(TovrelEngineRef engine);
TOVREL_EXPORT TovrelPluginRegistrarRef TovrelEngineGetPluginRegistrar(TovrelEngineRef engine,
                                                                      const char *plugin_name);
TOVREL_EXPORT void TovrelEngineSetNextFrameCallback(TovrelEngineRef engine, TovrelVoidCallback callback,
                                                    void *user_data);
TOVREL_EXPORT void TovrelEngineReloadSystemFonts(TovrelEngineRef engine);
/* After the process's console changed. */
TOVREL_EXPORT void TovrelEngineReattachOutputs(void);
/* Runs the engine's event loop until its last window closes (hosts without a loop of their own). */
TOVREL_EXPORT int TovrelEngineRunLoop(TovrelEngineRef engine);

/* View controller: takes the engine over; destroying it destroys the engine. Sizes in physical
 * pixels. Returns NULL when the view or the module could not be made. */
TOVREL_EXPORT TovrelViewControllerRef TovrelViewControllerCreate(int width, int height,
                                                                 TovrelEngineRef engine);
TOVREL_EXPORT void TovrelViewControllerDestroy(TovrelViewControllerRef controller);
TOVREL_EXPORT TovrelEngineRef TovrelViewControllerGetEngine(TovrelViewControllerRef controller);
TOVREL_EXPORT TovrelViewRef TovrelViewControllerGetView(TovrelViewControllerRef controller);
TOVREL_EXPORT void TovrelViewControllerForceRedraw(TovrelViewControllerRef controller);
/* Offers a top-level window message; true when the engine handled it, with *result set. */
TOVREL_EXPORT bool TovrelViewControllerHandleTopLevelWindowProc(TovrelViewControllerRef controller,
                                                                void *hwnd, unsigned int message,
                                                                uintptr_t wparam, intptr_t lparam,
                                                                intptr_t *result);
/* The view's native window: on Windows a child window (HWND) that the host parents and moves,
 * elsewhere the toolkit's top-level widget. */
TOVREL_EXPORT void *TovrelViewGetNativeWindow(TovrelViewRef view);
TOVREL_EXPORT unsigned int TovrelGetDpiForMonitor(void *monitor);
/* Shows the view as a top-level window (hosts without a window of their own). */
TOVREL_EXPORT void TovrelViewShow(TovrelViewRef view);

/* Named message channels. A call carries a method name and its arguments as JSON text; the
 * handler answers exactly once through the reply handle, with a JSON result or an error text. */
typedef void (*TovrelMethodHandler)(const char *method, const char *arguments_json,
                                    TovrelMethodReplyRef reply, void *user_data);
typedef void (*TovrelMethodResultCallback)(bool ok, const char *result_json_or_error, void *user_data);

TOVREL_EXPORT TovrelEngineRef TovrelPluginRegistrarGetEngine(TovrelPluginRegistrarRef registrar);
TOVREL_EXPORT void TovrelPluginRegistrarSetMethodHandler(TovrelPluginRegistrarRef registrar,
                                                         const char *channel, TovrelMethodHandler handler,
                                                         void *user_data);
TOVREL_EXPORT void TovrelMethodReplySuccess(TovrelMethodReplyRef reply, const char *result_json);
TOVREL_EXPORT void TovrelMethodReplyError(TovrelMethodReplyRef reply, const char *error);
TOVREL_EXPORT void TovrelEngineInvokeMethod(TovrelEngineRef engine, const char *channel, const char *method,
                                            const char *arguments_json, TovrelMethodResultCallback callback,
                                            void *user_data);

/* For the module: the engine's view (the root QWidget), into which it puts its root. */
TOVREL_EXPORT TovrelViewRef TovrelEngineGetView(TovrelEngineRef engine);

/* The module's entry point, looked up by name in the module. */
typedef int (*TovrelModuleEntry)(TovrelEngineRef engine, int argc, const char **argv);
#define TOVREL_MODULE_DEFAULT_ENTRY "tovrel_module_main"
/* How a module exports its entry point. */
#if defined(_WIN32)
#define TOVREL_MODULE_EXPORT __declspec(dllexport)
#else
#define TOVREL_MODULE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
}
#endif

#endif
