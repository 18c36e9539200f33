// A DPI-aware top-level window that follows the system's title-bar theme and keeps one child
// window filling its client area.
#pragma once

#include <windows.h>

#include <string>

class Win32Window {
public:
    struct Point {
        unsigned int x;
        unsigned int y;
        Point(unsigned int x, unsigned int y) : x(x), y(y) {}
    };

    struct Size {
        unsigned int width;
        unsigned int height;
        Size(unsigned int width, unsigned int height) : width(width), height(height) {}
    };

    Win32Window();
    virtual ~Win32Window();

    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window hidden; origin and size are in logical (96 DPI) pixels, scaled by the
    // DPI of the monitor nearest to the origin. False when the window or its content cannot be
    // made.
    bool Create(const std::wstring &title, const Point &origin, const Size &size);

    // True when the window was visible before.
    bool Show();

    void Destroy();

    void SetContent(HWND content);

    RECT ClientArea();

    // When set, destroying the window ends the message loop.
    void SetExitOnClose(bool exitOnClose);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    // Runs once the window exists; false makes Create fail.
    virtual bool OnWindowCreated();

    virtual void OnWindowDestroyed();

    void ApplySystemTheme(HWND window);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    bool m_exitOnClose = false;
    HWND m_window = nullptr;
    HWND m_content = nullptr;
};
