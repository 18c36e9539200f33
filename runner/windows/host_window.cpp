#include "host_window.h"

#include "plugin_registrant.h"

HostWindow::HostWindow(const EngineProject &project) : m_project(project)
{
}

HostWindow::~HostWindow()
{
    ReleaseViewController();
}

bool HostWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;

    const RECT frame = ClientArea();
    TovrelEngineRef engine = m_project.CreateEngine();
    TovrelViewControllerRef controller =
        engine ? TovrelViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, engine)
               : nullptr;
    ReleaseViewController();
    m_viewController = controller;

    if (!m_viewController)
        return false;
    engine = TovrelViewControllerGetEngine(m_viewController);
    TovrelViewRef view = TovrelViewControllerGetView(m_viewController);
    if (!engine || !view)
        return false;

    RegisterAllPlugins(engine);
    SetContent(static_cast<HWND>(TovrelViewGetNativeWindow(view)));
    TovrelEngineSetNextFrameCallback(
        engine, [](void *window) { static_cast<HostWindow *>(window)->Show(); }, this);
    // A frame has to follow the callback, or the window would never be shown.
    TovrelViewControllerForceRedraw(m_viewController);
    return true;
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (m_viewController) {
        intptr_t result = 0;
        // The window's destruction always runs the base handling, or the engine would outlive its
        // window and the quit message would never be posted.
        if (TovrelViewControllerHandleTopLevelWindowProc(m_viewController, window, message, wparam, lparam,
                                                         &result) &&
            message != WM_DESTROY)
            return result;
    }

    if (message == WM_FONTCHANGE && m_viewController) {
        if (TovrelEngineRef engine = TovrelViewControllerGetEngine(m_viewController))
            TovrelEngineReloadSystemFonts(engine);
    }

    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void HostWindow::OnWindowDestroyed()
{
    ReleaseViewController();
    Win32Window::OnWindowDestroyed();
}

void HostWindow::ReleaseViewController()
{
    if (!m_viewController)
        return;
    // Cleared first: destroying the view sends messages back to this window.
    TovrelViewControllerRef controller = m_viewController;
    m_viewController = nullptr;
    TovrelViewControllerDestroy(controller);
}
