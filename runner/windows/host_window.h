// The program's window: hosts the engine's view and shows it once the engine has drawn.
#pragma once

#include "engine_project.h"
#include "tovrel_engine.h"
#include "win32_window.h"

class HostWindow : public Win32Window {
public:
    explicit HostWindow(const EngineProject &project);
    ~HostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    void ReleaseViewController();

    EngineProject m_project;
    // Owns the engine and its view.
    TovrelViewControllerRef m_viewController = nullptr;
};
