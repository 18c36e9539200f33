// A stand-in for the engine DLL on Windows: implements the C API in plain Win32 and writes what
// the host asks of it, and what the host's window does, to the log file the tests read.
//
// TOVREL_STANDIN_LOG     the log file
// TOVREL_STANDIN_MODE    comma-separated: fail_engine, fail_view, delay_frame=MS, dpi=N,
//                        claim=MSG[:RESULT] (hex message, decimal result; may repeat),
//                        claim=all (every top-level message, result 0 unless named),
//                        module_check (load the module as the engine does: relative to the
//                        program's folder; a missing module fails the view)
// TOVREL_STANDIN_SCRIPT  actions run after the first frame, separated by ';' (see RunAction)
#include "tovrel_engine.h"

#include "test_log.h"
#include "theme_registry.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Owned by the engine's map; the engine pointer leads back to the owner and must not be deleted
// through it.
struct TovrelPluginRegistrarOpaque {
    TovrelEngineRef engine = nullptr;
    std::string name;
};

// One call waiting for its answer. TovrelEngineInvokeMethod allocates it, and the handler must
// finish it with exactly one of TovrelMethodReplySuccess or TovrelMethodReplyError, since either
// one deletes it.
struct TovrelMethodReplyOpaque {
    TovrelMethodResultCallback callback = nullptr;
    void *userData = nullptr;
};

struct TovrelViewOpaque {
    HWND window = nullptr;
};

// Handlers are keyed by channel alone, so a second registration for a channel replaces the first
// even when it comes through another registrar. Registrars live until the engine is deleted.
struct TovrelEngineOpaque {
    std::map<std::string, std::unique_ptr<TovrelPluginRegistrarOpaque>> registrars;
    struct Handler {
        TovrelMethodHandler handler;
        void *userData;
    };
    std::map<std::string, Handler> handlers;
    // Holds a single callback for a single frame: setting another replaces it, and RenderFrame
    // clears it before calling it.
    TovrelVoidCallback nextFrame = nullptr;
    void *nextFrameData = nullptr;
    // Points into the view controller, which owns the view. Null until TovrelViewControllerCreate
    // has made the windows.
    TovrelViewOpaque *view = nullptr;
};

// Owns the engine as well as both windows: destroying the controller destroys the engine.
struct TovrelViewControllerOpaque {
    TovrelEngineRef engine = nullptr;
    TovrelViewOpaque view;
    // A popup that serves as the view's first parent, because a child window cannot be created
    // without one.
    HWND holder = nullptr;
};

namespace {

// These two names are also how IsStandInWindow tells the engine's own windows from the host's, so
// a further window class here must be added there.
constexpr wchar_t kViewClass[] = L"TovrelStandInView";
constexpr wchar_t kHolderClass[] = L"TovrelStandInHolder";
constexpr UINT kFrameMessage = WM_APP + 0x301;
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kProbeTimer = 2;
constexpr UINT_PTR kScriptTimer = 3;
// The gap between script steps. Timer messages are delivered when no other message is waiting, so
// what one step posts is normally handled before the next step.
constexpr UINT kScriptStepMs = 60;

struct Mode {
    bool failEngine = false;
    bool failView = false;
    unsigned int delayFrameMs = 0;
    unsigned int dpi = 96;
    // Results by message number. An entry here takes precedence over claimAll.
    std::map<UINT, intptr_t> claims;
    bool claimAll = false;
    bool moduleCheck = false;
};

// One instance for the process, shared by the C entry points, the hooks and the view's window
// procedure. Settings are read once by EnsureStarted; the module path and arguments are saved at
// engine creation because LoadModule needs them later, at view creation.
struct State {
    bool started = false;
    Mode mode;
    std::vector<std::string> script;
    std::wstring modulePath;
    std::vector<std::string> arguments;
    size_t nextAction = 0;
    // The live controller, or null before creation and from the start of its destruction. Code
    // reached from window messages must allow for null.
    TovrelViewControllerRef controller = nullptr;
    int frames = 0;
    RECT lastViewRect = {-1, -1, -1, -1};
    HWND lastViewParent = nullptr;
    HHOOK cbtHook = nullptr;
    HHOOK callHook = nullptr;
};

State g_state;

std::string EnvironmentText(const wchar_t *name)
{
    const wchar_t *value = _wgetenv(name);
    return value ? test_log::Utf8(value) : std::string();
}

// Trims spaces and drops empty parts: "state; ;close" split at ';' gives "state" and "close".
// Empty text gives an empty list.
std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // When no separator is left, end becomes the text's size and start moves one past it, which
    // ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.erase(part.begin());
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        if (!part.empty())
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

bool IsStandInWindow(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return wcscmp(name, kViewClass) == 0 || wcscmp(name, kHolderClass) == 0;
}

// The host's top-level window: every window of the thread that is not one of ours.
bool IsHostTopLevel(HWND window)
{
    // Tests just the child style and the class name, so any other popup or dialog the host opens
    // passes too.
    return window && !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) && !IsStandInWindow(window);
}

// Climbs from the view to its topmost ancestor. Until the host has put the view into its own
// window that ancestor is the holder, so the result is null and HostVisible reports 0, even if the
// host's window is already on screen.
HWND HostWindowHandle()
{
    if (!g_state.controller)
        return nullptr;
    HWND root = GetAncestor(g_state.controller->view.window, GA_ROOT);
    return root && IsHostTopLevel(root) ? root : nullptr;
}

int HostVisible()
{
    HWND root = HostWindowHandle();
    return root && IsWindowVisible(root) ? 1 : 0;
}

void LogClass(const wchar_t *className)
{
    WNDCLASSEXW info = {};
    info.cbSize = sizeof(info);
    if (!GetClassInfoExW(GetModuleHandleW(nullptr), className, &info)) {
        test_log::Write("class missing");
        return;
    }
    // The null module name means the program, not this library, so the icon comes from the
    // program's resources. LoadIconW returns a shared handle for the same resource, which makes
    // comparing handles enough.
    const HICON appIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101));
    test_log::Write("class name=%s style=%u icon101=%d cursor_arrow=%d brush=%d menu=%d extra=%d,%d",
                    test_log::Utf8(className).c_str(), info.style,
                    info.hIcon && info.hIcon == appIcon ? 1 : 0,
                    info.hCursor == LoadCursorW(nullptr, IDC_ARROW) ? 1 : 0, info.hbrBackground ? 1 : 0,
                    info.lpszMenuName ? 1 : 0, info.cbClsExtra, info.cbWndExtra);
}

// Runs while a window is being created, before its own procedure gets a message, so the log holds
// the position, size and styles that were asked for.
LRESULT CALLBACK CbtHook(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_CREATEWND) {
        auto *create = reinterpret_cast<CBT_CREATEWNDW *>(lparam)->lpcs;
        HWND window = reinterpret_cast<HWND>(wparam);
        // Windows with a parent or owner are skipped, and so are the engine's own.
        if (!create->hwndParent && !IsStandInWindow(window)) {
            const bool named = create->lpszName && HIWORD(create->lpszName) != 0;
            // The class may be given as an atom, a small number in place of a pointer. Reading
            // that as text would fault, so such a class is not looked up.
            const bool namedClass = create->lpszClass && HIWORD(create->lpszClass) != 0;
            test_log::Write("create title=%s x=%d y=%d w=%d h=%d style=0x%08lx exstyle=0x%08lx "
                            "menu=%d",
                            named ? test_log::Utf8(create->lpszName).c_str() : "", create->x, create->y,
                            create->cx, create->cy, static_cast<unsigned long>(create->style),
                            static_cast<unsigned long>(create->dwExStyle), create->hMenu ? 1 : 0);
            if (namedClass)
                LogClass(create->lpszClass);
        }
    }
    // The chain's answer has to be returned: a nonzero value from this hook would prevent the
    // window from being created.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Sees a sent message before the window's procedure does. The frame count tells whether the host
// waited: "shown frames=0" means its window appeared before a frame was drawn.
LRESULT CALLBACK CallHook(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HC_ACTION) {
        const auto *call = reinterpret_cast<CWPSTRUCT *>(lparam);
        if (call->message == WM_SHOWWINDOW && call->wParam && IsHostTopLevel(call->hwnd))
            test_log::Write("shown frames=%d", g_state.frames);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Every entry point comes here first; the host's first call (the monitor's DPI) comes before it
// creates its window, so the hooks see the window from its creation on.
void EnsureStarted()
{
    if (g_state.started)
        return;
    g_state.started = true;
    // Unknown tokens are ignored without a log line.
    for (const std::string &token : Split(EnvironmentText(L"TOVREL_STANDIN_MODE"), ',')) {
        if (token == "fail_engine")
            g_state.mode.failEngine = true;
        else if (token == "fail_view")
            g_state.mode.failView = true;
        else if (token.rfind("delay_frame=", 0) == 0)
            g_state.mode.delayFrameMs = static_cast<unsigned int>(std::atoi(token.c_str() + 12));
        else if (token.rfind("dpi=", 0) == 0)
            g_state.mode.dpi = static_cast<unsigned int>(std::atoi(token.c_str() + 4));
        else if (token == "module_check")
            g_state.mode.moduleCheck = true;
        else if (token == "claim=all")
            g_state.mode.claimAll = true;
        else if (token.rfind("claim=", 0) == 0) {
            // The test for "claim=all" has to come before this branch: read as hex, "all" would
            // yield message 0x0a. For "claim=84:1", parsing stops at the colon and stores result 1
            // for message 0x84; without a colon the result is 0.
            char *end = nullptr;
            const UINT message = static_cast<UINT>(std::strtoul(token.c_str() + 6, &end, 16));
            g_state.mode.claims[message] = *end == ':' ? std::atoll(end + 1) : 0;
        }
    }
    g_state.script = Split(EnvironmentText(L"TOVREL_STANDIN_SCRIPT"), ';');
    // With no script the program still reports its state once and then closes, so a run ends by
    // itself.
    if (g_state.script.empty())
        g_state.script = {"state", "close"};
    // Both hooks cover just the calling thread, so the first call into the engine must come from
    // the thread that creates the host's window.
    g_state.cbtHook = SetWindowsHookExW(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
    g_state.callHook = SetWindowsHookExW(WH_CALLWNDPROC, CallHook, nullptr, GetCurrentThreadId());
    test_log::Write("started hooks=%d", g_state.cbtHook && g_state.callHook ? 1 : 0);
}

// GetFocus knows the focus of the calling thread alone, so "none" is also the answer while another
// program has the keyboard.
const char *FocusName()
{
    HWND focus = GetFocus();
    if (!focus)
        return "none";
    if (g_state.controller && focus == g_state.controller->view.window)
        return "view";
    return "other";
}

// The window is given in screen coordinates and the view relative to its parent's client area.
// Without a host window or a controller, the figures concerned stay 0.
void LogState()
{
    HWND root = HostWindowHandle();
    RECT window = {}, client = {}, view = {};
    if (root) {
        GetWindowRect(root, &window);
        GetClientRect(root, &client);
    }
    if (g_state.controller) {
        HWND viewWindow = g_state.controller->view.window;
        GetWindowRect(viewWindow, &view);
        // A RECT is laid out as two POINTs, hence the count of 2.
        MapWindowPoints(HWND_DESKTOP, GetParent(viewWindow), reinterpret_cast<POINT *>(&view), 2);
    }
    test_log::Write("state visible=%d window=%ld,%ld,%ld,%ld client=%ld,%ld view=%ld,%ld,%ld,%ld "
                    "focus=%s",
                    HostVisible(), window.left, window.top, window.right - window.left,
                    window.bottom - window.top, client.right - client.left, client.bottom - client.top,
                    view.left, view.top, view.right - view.left, view.bottom - view.top, FocusName());
}

// The channel name arrives as user data and is read when the answer comes, which may be after
// RunAction has returned; see how RunAction stores it.
void LogMethodResult(bool ok, const char *text, void *channel)
{
    test_log::Write("result %s ok=%d %s", static_cast<const char *>(channel), ok ? 1 : 0, text ? text : "");
}

// One step of the test's script, against the host's top-level window.
void RunAction(const std::string &action)
{
    // Words are split at spaces, so the JSON given to "invoke" must contain none, and no semicolon
    // either, since that ends the action. An unknown verb is logged as a step and does nothing
    // else.
    std::vector<std::string> words = Split(action, ' ');
    if (words.empty())
        return;
    test_log::Write("step %s", action.c_str());
    HWND root = HostWindowHandle();
    const std::string &verb = words[0];
    // A word that is absent or not a number counts as 0.
    auto number = [&](size_t i) { return i < words.size() ? std::atol(words[i].c_str()) : 0L; };
    if (verb == "state") {
        LogState();
    } else if (verb == "resize") {
        SetWindowPos(root, nullptr, 0, 0, number(1), number(2), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (verb == "unfocus") {
        SetFocus(nullptr);
    } else if (verb == "activate") {
        // Sends the message without really activating the window, which exercises the host's
        // handler whatever window is in front.
        SendMessageW(root, WM_ACTIVATE, WA_ACTIVE, 0);
    } else if (verb == "send") {
        const UINT message = static_cast<UINT>(std::strtoul(words[1].c_str(), nullptr, 16));
        const LRESULT result = SendMessageW(root, message, 0, 0);
        test_log::Write("sent 0x%04x result=%lld", message, static_cast<long long>(result));
    } else if (verb == "dpichanged") {
        // The words are the DPI, then left, top, right and bottom: "dpichanged 144 10 20 910 620"
        // suggests a window of 900 by 600. The rectangle can live on the stack because
        // SendMessageW returns after the host has handled it.
        RECT suggested = {number(2), number(3), number(4), number(5)};
        const WORD dpi = static_cast<WORD>(number(1));
        SendMessageW(root, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    } else if (verb == "theme") {
        theme_registry::Set(words.size() > 1 ? words[1] : "missing");
    } else if (verb == "invoke") {
        // Keeps the channel names for the life of the process, since a handler may reply after
        // words is gone. Holding them by pointer keeps their addresses fixed when the vector
        // grows.
        static std::vector<std::unique_ptr<std::string>> channels;
        channels.push_back(std::make_unique<std::string>(words[1]));
        TovrelEngineInvokeMethod(g_state.controller->engine, words[1].c_str(), words[2].c_str(),
                                 words.size() > 3 ? words[3].c_str() : "{}", LogMethodResult,
                                 const_cast<char *>(channels.back()->c_str()));
    } else if (verb == "close") {
        // Posted, so the host closes after the view's timer handler has returned, not in the
        // middle of it.
        PostMessageW(root, WM_CLOSE, 0, 0);
    } else if (verb == "destroy") {
        // Takes effect at once, without WM_CLOSE, and takes the view down with the host's window
        // while the view's timer handler is still running. Nothing after this may rely on the
        // view.
        DestroyWindow(root);
    }
}

// Visibility is logged before and after the callback, which shows whether the callback is what
// made the host's window appear.
void RenderFrame()
{
    ++g_state.frames;
    test_log::Write("frame %d visible=%d", g_state.frames, HostVisible());
    TovrelEngineRef engine = g_state.controller ? g_state.controller->engine : nullptr;
    if (engine && engine->nextFrame) {
        TovrelVoidCallback callback = engine->nextFrame;
        // Cleared before the call so that the callback can register another for the following
        // frame; clearing afterwards would wipe that out.
        engine->nextFrame = nullptr;
        callback(engine->nextFrameData);
        test_log::Write("frame_callback_done visible=%d", HostVisible());
    }
    // The script starts once, after the first frame. The controller is checked again because the
    // callback may have destroyed it.
    if (g_state.frames == 1 && g_state.controller)
        SetTimer(g_state.controller->view.window, kScriptTimer, kScriptStepMs, nullptr);
}

// Writes a line just when the rectangle or the parent differs from the last one logged, so
// repeated position messages do not fill the log.
void LogViewPlacement(HWND view)
{
    RECT rect = {};
    GetWindowRect(view, &rect);
    HWND parent = GetParent(view);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT *>(&rect), 2);
    if (EqualRect(&rect, &g_state.lastViewRect) && parent == g_state.lastViewParent)
        return;
    g_state.lastViewRect = rect;
    g_state.lastViewParent = parent;
    test_log::Write("view_rect parent=%s x=%ld y=%ld w=%ld h=%ld", IsHostTopLevel(parent) ? "host" : "holder",
                    rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case kFrameMessage:
        // With delay_frame=400 the probe reports at about 200 ms, before the frame, and the frame
        // follows at about 400 ms. Another redraw request in the meantime restarts both timers,
        // because they keep the same ids.
        if (g_state.mode.delayFrameMs > 0) {
            SetTimer(window, kFrameTimer, g_state.mode.delayFrameMs, nullptr);
            SetTimer(window, kProbeTimer, g_state.mode.delayFrameMs / 2, nullptr);
        } else {
            RenderFrame();
        }
        return 0;
    case WM_TIMER:
        if (wparam == kFrameTimer) {
            // Windows timers repeat until killed; without this one request would go on producing
            // frames.
            KillTimer(window, kFrameTimer);
            RenderFrame();
        } else if (wparam == kProbeTimer) {
            KillTimer(window, kProbeTimer);
            test_log::Write("probe visible=%d frames=%d", HostVisible(), g_state.frames);
        } else if (wparam == kScriptTimer) {
            if (g_state.nextAction >= g_state.script.size()) {
                KillTimer(window, kScriptTimer);
            } else {
                // The index moves on before the action runs, so a step that lets further timer
                // messages through is not run twice.
                RunAction(g_state.script[g_state.nextAction++]);
            }
        }
        return 0;
    // BeginPaint marks the area as painted; without it Windows would keep sending WM_PAINT.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETFOCUS:
        test_log::Write("view_focus");
        return 0;
    case WM_WINDOWPOSCHANGED:
        // The message goes on to DefWindowProcW, which derives WM_SIZE and WM_MOVE from it.
        LogViewPlacement(window);
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Runs its body once per process, so a second view controller reuses the classes. They are
// registered under the program's instance, which the CreateWindowExW calls must name as well.
void RegisterClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    WNDCLASSW view = {};
    view.lpfnWndProc = ViewProc;
    view.hInstance = GetModuleHandleW(nullptr);
    view.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    view.lpszClassName = kViewClass;
    RegisterClassW(&view);
    WNDCLASSW holder = {};
    holder.lpfnWndProc = DefWindowProcW;
    holder.hInstance = GetModuleHandleW(nullptr);
    holder.lpszClassName = kHolderClass;
    RegisterClassW(&holder);
}

// Arguments are logged as hex so that spaces, line breaks and non-ASCII bytes cannot disturb the
// log's lines: "ab" becomes "6162". The cast to unsigned keeps bytes from 0x80 up from being
// widened to negative numbers.
std::string Hex(const char *text)
{
    std::string hex;
    char byte[3];
    for (const char *c = text; *c; ++c) {
        std::snprintf(byte, sizeof(byte), "%02x", static_cast<unsigned char>(*c));
        hex += byte;
    }
    return hex;
}

// The real engine's rule: a relative module path belongs to the program's folder, not to the
// current directory.
std::wstring ResolveModulePath(const std::wstring &path)
{
    // Absolute means a drive letter with a colon, or a leading double backslash. With the program
    // in C:\app, data\m.dll becomes C:\app\data\m.dll. An empty path is returned unchanged, and
    // LoadModule then reports it as absent.
    const bool absolute = (path.size() > 2 && path[1] == L':') || path.rfind(L"\\\\", 0) == 0;
    if (path.empty() || absolute)
        return path;
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring folder(program);
    folder.resize(folder.find_last_of(L'\\'));
    return folder + L"\\" + path;
}

// Fails in three ways, and each makes view creation fail: the file is absent, it cannot be loaded
// or lacks the entry point, or the entry returns something other than 0.
bool LoadModule(TovrelEngineRef engine)
{
    const std::wstring path = ResolveModulePath(g_state.modulePath);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        test_log::Write("module_missing path=%s", test_log::Utf8(path.c_str()).c_str());
        return false;
    }
    HMODULE module = LoadLibraryW(path.c_str());
    auto entry = module ? reinterpret_cast<TovrelModuleEntry>(
                              reinterpret_cast<void *>(GetProcAddress(module, TOVREL_MODULE_DEFAULT_ENTRY)))
                        : nullptr;
    if (!entry) {
        test_log::Write("module_unloadable path=%s error=%lu", test_log::Utf8(path.c_str()).c_str(),
                        GetLastError());
        return false;
    }
    test_log::Write("module_loaded path=%s", test_log::Utf8(path.c_str()).c_str());
    // The pointers refer to the strings in g_state.arguments and stay valid until
    // TovrelEngineCreate next refills that list.
    std::vector<const char *> argv;
    for (const std::string &argument : g_state.arguments)
        argv.push_back(argument.c_str());
    return entry(engine, static_cast<int>(argv.size()), argv.data()) == 0;
}

} // namespace

extern "C" {

// Logs the host's settings, then either fails as the mode demands or returns an engine that
// TovrelEngineDestroy must delete. The log keeps a null entry point apart from an empty one.
TovrelEngineRef TovrelEngineCreate(const TovrelEngineProperties *properties)
{
    EnsureStarted();
    test_log::Write(
        "engine_create assets=%s icu=%s module=%s entry=%s argc=%d",
        test_log::Utf8(properties->assets_path).c_str(), test_log::Utf8(properties->icu_data_path).c_str(),
        test_log::Utf8(properties->aot_library_path).c_str(),
        properties->dart_entrypoint ? (*properties->dart_entrypoint ? properties->dart_entrypoint : "<empty>")
                                    : "<null>",
        properties->dart_entrypoint_argc);
    // A null path is stored as empty text, because a std::wstring cannot be built from null.
    g_state.modulePath = properties->aot_library_path ? properties->aot_library_path : L"";
    g_state.arguments.clear();
    for (int i = 0; i < properties->dart_entrypoint_argc; ++i) {
        test_log::Write("arg %d %s", i, Hex(properties->dart_entrypoint_argv[i]).c_str());
        g_state.arguments.emplace_back(properties->dart_entrypoint_argv[i]);
    }
    if (g_state.mode.failEngine) {
        test_log::Write("engine_create failed");
        return nullptr;
    }
    return new TovrelEngineOpaque;
}

bool TovrelEngineDestroy(TovrelEngineRef engine)
{
    EnsureStarted();
    test_log::Write("engine_destroy");
    delete engine;
    return true;
}

// Asking again for the same name returns the same registrar. It belongs to the engine, so the
// caller must not free it or use it after the engine is destroyed.
TovrelPluginRegistrarRef TovrelEngineGetPluginRegistrar(TovrelEngineRef engine, const char *name)
{
    EnsureStarted();
    test_log::Write("registrar %s", name);
    auto &slot = engine->registrars[name];
    if (!slot) {
        slot = std::make_unique<TovrelPluginRegistrarOpaque>();
        slot->engine = engine;
        slot->name = name;
    }
    return slot.get();
}

void TovrelEngineSetNextFrameCallback(TovrelEngineRef engine, TovrelVoidCallback callback, void *userData)
{
    EnsureStarted();
    test_log::Write("next_frame_callback_set");
    engine->nextFrame = callback;
    engine->nextFrameData = userData;
}

void TovrelEngineReloadSystemFonts(TovrelEngineRef)
{
    EnsureStarted();
    test_log::Write("reload_fonts");
}

void TovrelEngineReattachOutputs(void)
{
    EnsureStarted();
    test_log::Write("reattach_outputs");
}

// Returns at once. Frames and script steps run from messages to the view window, so the calling
// thread needs a message loop of its own.
int TovrelEngineRunLoop(TovrelEngineRef)
{
    return 0;
}

// Takes over the engine even on failure: both failing paths destroy it before returning null, so
// the caller must not destroy it again.
TovrelViewControllerRef TovrelViewControllerCreate(int width, int height, TovrelEngineRef engine)
{
    EnsureStarted();
    test_log::Write("view_controller_create w=%d h=%d", width, height);
    if (g_state.mode.failView) {
        test_log::Write("view_controller_create failed");
        TovrelEngineDestroy(engine);
        return nullptr;
    }
    if (g_state.mode.moduleCheck && !LoadModule(engine)) {
        TovrelEngineDestroy(engine);
        return nullptr;
    }
    RegisterClasses();
    auto *controller = new TovrelViewControllerOpaque;
    controller->engine = engine;
    g_state.controller = controller;
    controller->holder = CreateWindowExW(0, kHolderClass, L"", WS_POPUP, 0, 0, width, height, nullptr,
                                         nullptr, GetModuleHandleW(nullptr), nullptr);
    controller->view.window =
        CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height,
                        controller->holder, nullptr, GetModuleHandleW(nullptr), nullptr);
    engine->view = &controller->view;
    return controller;
}

// The global pointer is cleared first because DestroyWindow sends messages, and the code they
// reach looks at that pointer. The controller is deleted last, since its window handles and engine
// are needed until then. If the host's window has already taken the view with it, destroying the
// view again simply fails.
void TovrelViewControllerDestroy(TovrelViewControllerRef controller)
{
    EnsureStarted();
    test_log::Write("view_controller_destroy");
    if (g_state.controller == controller)
        g_state.controller = nullptr;
    DestroyWindow(controller->view.window);
    DestroyWindow(controller->holder);
    TovrelEngineDestroy(controller->engine);
    delete controller;
}

TovrelEngineRef TovrelViewControllerGetEngine(TovrelViewControllerRef controller)
{
    return controller->engine;
}

TovrelViewRef TovrelViewControllerGetView(TovrelViewControllerRef controller)
{
    return &controller->view;
}

// Posts the request, so the frame is drawn after this call has returned and the thread handles its
// messages.
void TovrelViewControllerForceRedraw(TovrelViewControllerRef controller)
{
    EnsureStarted();
    test_log::Write("force_redraw visible=%d", HostVisible());
    // Frames are drawn whether or not the window is visible yet, as a real engine renders.
    PostMessageW(controller->view.window, kFrameMessage, 0, 0);
}

bool TovrelViewControllerHandleTopLevelWindowProc(TovrelViewControllerRef, void *hwnd, unsigned int message,
                                                  uintptr_t, intptr_t, intptr_t *result)
{
    // Messages named in the mode come first, even under claim=all: "claim=all,claim=84:1" answers
    // 0x84 with 1 and the others with 0. When false is returned, the result is left untouched.
    const auto claim = g_state.mode.claims.find(message);
    if (claim != g_state.mode.claims.end()) {
        test_log::Write("claimed 0x%04x", message);
        *result = claim->second;
        return true;
    }
    if (!g_state.mode.claimAll)
        return false;
    // Under claim=all just this message is logged; the rest are taken silently.
    if (message == WM_DESTROY)
        test_log::Write("claimed 0x%04x", message);
    // An engine that takes the paint message paints; an unvalidated window would starve the timers.
    if (message == WM_PAINT)
        ValidateRect(static_cast<HWND>(hwnd), nullptr);
    *result = 0;
    return true;
}

void *TovrelViewGetNativeWindow(TovrelViewRef view)
{
    return view->window;
}

// Gives the DPI from the mode, 96 by default, whichever monitor is asked about. The log notes just
// whether a monitor handle was passed.
unsigned int TovrelGetDpiForMonitor(void *monitor)
{
    EnsureStarted();
    test_log::Write("dpi_query monitor=%d dpi=%u", monitor ? 1 : 0, g_state.mode.dpi);
    return g_state.mode.dpi;
}

void TovrelViewShow(TovrelViewRef view)
{
    ShowWindow(view->window, SW_SHOW);
}

TovrelEngineRef TovrelPluginRegistrarGetEngine(TovrelPluginRegistrarRef registrar)
{
    return registrar->engine;
}

void TovrelPluginRegistrarSetMethodHandler(TovrelPluginRegistrarRef registrar, const char *channel,
                                           TovrelMethodHandler handler, void *userData)
{
    EnsureStarted();
    test_log::Write("handler %s %s", registrar->name.c_str(), channel);
    registrar->engine->handlers[channel] = {handler, userData};
}

void TovrelMethodReplySuccess(TovrelMethodReplyRef reply, const char *resultJson)
{
    reply->callback(true, resultJson, reply->userData);
    delete reply;
}

void TovrelMethodReplyError(TovrelMethodReplyRef reply, const char *error)
{
    reply->callback(false, error, reply->userData);
    delete reply;
}

// Without a handler the callback gets its failure before this returns. Otherwise the new reply
// passes to the handler, which may answer at once or later and must do so exactly once, because
// answering frees it.
void TovrelEngineInvokeMethod(TovrelEngineRef engine, const char *channel, const char *method,
                              const char *argumentsJson, TovrelMethodResultCallback callback, void *userData)
{
    const auto found = engine->handlers.find(channel);
    if (found == engine->handlers.end()) {
        callback(false, "no handler", userData);
        return;
    }
    auto *reply = new TovrelMethodReplyOpaque{callback, userData};
    found->second.handler(method, argumentsJson, reply, found->second.userData);
}

TovrelViewRef TovrelEngineGetView(TovrelEngineRef engine)
{
    return engine->view;
}

} // extern "C"
