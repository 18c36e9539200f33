/*
 * Wraps one top-level window handle in an object and routes the window's messages to that object's
 * virtual handler. Create passes the object's address through CreateWindowExW; WindowProc stores
 * it with the handle on WM_NCCREATE and looks it up for later messages. The handle is cleared on
 * WM_DESTROY, whether the user closes the window or Destroy is called, so both routes end in the
 * same clean-up. Objects share one window class, registered on the first Create and given up when
 * the object count falls to zero.
 */
#include "win32_window.h"

#include "resource.h"
#include "tovrel_engine.h"

#include <dwmapi.h>

namespace {

constexpr const wchar_t kWindowClassName[] = L"TOVREL_TEACHER_WINDOW";

// Not named by older SDK headers.
constexpr DWORD kUseImmersiveDarkMode = 20;

constexpr const wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// Counts Win32Window objects, whether or not they hold a window.
int g_liveWindowCount = 0;

// Drops the fraction: 10 at a scale of 1.25 gives 12, not 13.
int Scale(unsigned int logical, double scale)
{
    return static_cast<int>(logical * scale);
}

// Title bars and menus follow the DPI of the monitor on systems that offer it.
void EnableFullDpiSupportIfAvailable(HWND window)
{
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI *)(HWND);
    // Looked up at run time because an import of a function that User32 lacks would keep the
    // program from starting.
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

// Registers the window class on first use and unregisters it once no window object is left.
class WindowClassRegistrar {
public:
    static WindowClassRegistrar &Instance()
    {
        static WindowClassRegistrar registrar;
        return registrar;
    }

    const wchar_t *GetWindowClass(WNDPROC windowProc)
    {
        if (!m_registered) {
            WNDCLASSW windowClass = {};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = windowProc;
            windowClass.cbClsExtra = 0;
            windowClass.cbWndExtra = 0;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.hbrBackground = nullptr;
            windowClass.lpszMenuName = nullptr;
            windowClass.lpszClassName = kWindowClassName;
            RegisterClassW(&windowClass);
            m_registered = true;
        }
        return kWindowClassName;
    }

    void UnregisterWindowClass()
    {
        UnregisterClassW(kWindowClassName, nullptr);
        m_registered = false;
    }

private:
    bool m_registered = false;
};

} // namespace

Win32Window::Win32Window()
{
    ++g_liveWindowCount;
}

Win32Window::~Win32Window()
{
    // Lowered before Destroy, which unregisters the class only at a count of 0. Derived parts are
    // already gone here, so Destroy reaches this class's own OnWindowDestroyed and not an
    // override.
    --g_liveWindowCount;
    Destroy();
}

bool Win32Window::Create(const std::wstring &title, const Point &origin, const Size &size)
{
    Destroy();

    const wchar_t *windowClass = WindowClassRegistrar::Instance().GetWindowClass(WindowProc);

    const POINT target = {static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // At 144 DPI the scale is 1.5, so an origin of 10 becomes 15 and a width of 1280 becomes 1920.
    const double scale = TovrelGetDpiForMonitor(monitor) / 96.0;

    HWND window = CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
                                  Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale),
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;

    ApplySystemTheme(window);
    return OnWindowCreated();
}

bool Win32Window::Show()
{
    return ShowWindow(m_window, SW_SHOWNORMAL);
}

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // This branch goes on to the default handling, which has to accept WM_NCCREATE for creation to
    // continue. Messages that arrive before it find no stored object and also get the default.
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        EnableFullDpiSupportIfAvailable(window);
        // Set here rather than after CreateWindowExW returns, since messages sent during creation
        // already use m_window.
        static_cast<Win32Window *>(create->lpCreateParams)->m_window = window;
    } else if (auto *that = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return that->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first so that the nested Destroy doesn't call DestroyWindow on a window already
        // being destroyed.
        m_window = nullptr;
        Destroy();
        if (m_exitOnClose)
            PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        // The suggested rectangle is already in physical pixels for the new DPI, so Scale isn't
        // applied. A changed size brings a WM_SIZE, which refits the content.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE: {
        const RECT frame = ClientArea();
        if (m_content)
            MoveWindow(m_content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                       TRUE);
        return 0;
    }

    case WM_ACTIVATE:
        if (m_content)
            SetFocus(m_content);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    }
    // The message's own window: the handle is already cleared for the last messages of a window
    // that is being destroyed, and those still need the default processing.
    return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::OnWindowCreated()
{
    return true;
}

void Win32Window::OnWindowDestroyed()
{
}

// OnWindowDestroyed can run more than once for one window: DestroyWindow sends WM_DESTROY before
// it returns, and that handler calls Destroy again. It also runs when there is no window, so an
// override has to tolerate both.
void Win32Window::Destroy()
{
    OnWindowDestroyed();
    m_content = nullptr; // it belongs to the window that goes
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (g_liveWindowCount == 0)
        WindowClassRegistrar::Instance().UnregisterWindowClass();
}

void Win32Window::SetContent(HWND content)
{
    m_content = content;
    SetParent(content, m_window);
    const RECT frame = ClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(m_content);
}

RECT Win32Window::ClientArea()
{
    RECT frame = {};
    GetClientRect(m_window, &frame);
    return frame;
}

void Win32Window::SetExitOnClose(bool exitOnClose)
{
    m_exitOnClose = exitOnClose;
}

void Win32Window::ApplySystemTheme(HWND window)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue,
                                        RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    if (status != ERROR_SUCCESS)
        return;
    // A stored 0 means apps use the dark theme. When the value can't be read, the title bar stays
    // as it was.
    const BOOL dark = lightTheme == 0;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}
