// Windows of one window class, the message pump and its keys; the backend's state record.
#include "platform/win32/Win32Platform.h"

#include "platform/Backend.h"
#include "platform/Log.h"

#include <algorithm>
#include <cctype>

TWin32State Win32;

const char* const kWindowClassName = "VellumWindow";

std::string Win32ErrorText(DWORD error) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = n && text ? std::string(text, n) : "error " + std::to_string(error);
    if (text) LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == '.'))
        result.pop_back();
    if (!result.empty()) result[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(result[0])));
    return result;
}

namespace {

TPlatformWindow* WindowOf(HWND hwnd) {
    for (TPlatformWindow* window : Win32.AllWindows) {
        if (window->GetImpl().Window == hwnd) return window;
    }
    return nullptr;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // F10 and Alt combinations arrive as system keys; the demo's handlers see the key alone.
        TPlatformWindow* window = WindowOf(hwnd);
        if (!window && !Win32.AllWindows.empty()) window = Win32.AllWindows.front();
        const int key = static_cast<int>(wParam);
        // Alt+F4 is the system's: its default makes the close request that ends the show like Escape.
        if (message == WM_SYSKEYDOWN && key == VK_F4) break;
        if (window && key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU)
            DeliverKeyDown(*window, key, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return 0;
    }
    case WM_CLOSE:
        RequestTermination(0);
        return 0;
    case WM_SETCURSOR:
        if (Win32.CursorHidden && LOWORD(lParam) == HTCLIENT) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_ERASEBKGND:
        return 1; // OpenGL paints the whole client area
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

DWORD StyleOf(bool bordered) {
    return (bordered ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX : WS_POPUP) |
           WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

// The outer size of a window whose client area is width x height.
void OuterSize(bool bordered, int& width, int& height) {
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, StyleOf(bordered), FALSE, 0);
    width = r.right - r.left;
    height = r.bottom - r.top;
}

} // namespace

//----------------------------------------------------------------------------------------------------------
// TPlatformWindow

bool TPlatformWindow::Impl::Create() {
    int width = Width, height = Height;
    OuterSize(Bordered, width, height);
    HWND created = CreateWindowExA(0, kWindowClassName, Caption.c_str(), StyleOf(Bordered), Left, Top, width,
                                   height, nullptr, nullptr, Win32.Instance, nullptr);
    if (!created) {
        Error = "cannot create window: " + Win32ErrorText(GetLastError());
        return false;
    }
    Destroy();
    Window = created;
    Dc = GetDC(created);
    PixelFormat = 0;
    if (Visible && !Win32.Offscreen) {
        ShowWindow(Window, SW_SHOW);
        SetForegroundWindow(Window);
    }
    Error.clear();
    return true;
}

void TPlatformWindow::Impl::Destroy() {
    if (Window) {
        if (Dc) ReleaseDC(Window, Dc);
        DestroyWindow(Window);
    }
    Window = nullptr;
    Dc = nullptr;
}

TPlatformWindow::TPlatformWindow(const std::string& caption, int width, int height) : Self(new Impl) {
    Self->Caption = caption;
    Self->Width = width;
    Self->Height = height;
    if (Application::InitializeVideo()) {
        Self->Create();
    } else {
        Self->Error = "cannot create window: " + Win32.VideoError;
        if (!Win32.NoDisplayReported) {
            Win32.NoDisplayReported = true;
            Log("window", "%s", Win32.VideoError.c_str());
        }
    }
    Win32.AllWindows.push_back(this);
}

TPlatformWindow::~TPlatformWindow() {
    Win32.AllWindows.erase(std::remove(Win32.AllWindows.begin(), Win32.AllWindows.end(), this),
                           Win32.AllWindows.end());
    Self->Destroy();
}

const std::string& TPlatformWindow::GetError() const {
    return Self->Error;
}

void TPlatformWindow::Show() {
    Self->Visible = true;
    if (Self->Window && !Win32.Offscreen) {
        ShowWindow(Self->Window, SW_SHOW);
        SetForegroundWindow(Self->Window);
        SetFocus(Self->Window);
    }
}

void TPlatformWindow::SetBounds(int left, int top, int width, int height) {
    Self->Left = left;
    Self->Top = top;
    Self->Width = width;
    Self->Height = height;
    if (Self->Window) {
        OuterSize(Self->Bordered, width, height);
        SetWindowPos(Self->Window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TPlatformWindow::SetBordered(bool bordered) {
    Self->Bordered = bordered;
    if (!Self->Window) return;
    SetWindowLongPtrA(Self->Window, GWL_STYLE,
                      StyleOf(bordered) | (IsWindowVisible(Self->Window) ? WS_VISIBLE : 0));
    int width = Self->Width, height = Self->Height;
    OuterSize(bordered, width, height);
    SetWindowPos(Self->Window, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TPlatformWindow::GetClientSize(int& width, int& height) const {
    RECT r{};
    if (Self->Window && GetClientRect(Self->Window, &r)) {
        width = r.right - r.left;
        height = r.bottom - r.top;
    } else {
        width = height = 0;
    }
}

//----------------------------------------------------------------------------------------------------------
// Application

bool Application::InitializeVideo() {
    if (Win32.Video != TWin32Video::NotTried) return Win32.Video == TWin32Video::Ready;
    Win32.Video = TWin32Video::NoDisplay;
    Win32.Instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = Win32.Instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        Win32.VideoError = "no display: cannot register the window class: " + Win32ErrorText(GetLastError());
        return false;
    }
    // Without a desktop to show them on (a service, Wine without an X display) windows cannot be made.
    HWND probe = CreateWindowExA(0, kWindowClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 Win32.Instance, nullptr);
    if (!probe) {
        Win32.VideoError = "no display: cannot create a window: " + Win32ErrorText(GetLastError());
        return false;
    }
    DestroyWindow(probe);
    Win32.Video = TWin32Video::Ready;
    return true;
}

const std::string& Application::VideoError() {
    return Win32.VideoError;
}

void Application::UseOffscreenVideo() {
    Win32.Offscreen = true;
}

void Application::ProcessMessages() {
    if (Win32.Video != TWin32Video::Ready) return;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            RequestTermination(0);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void Application::ShowCursor(bool visible) {
    Win32.CursorHidden = !visible;
    if (Win32.Video != TWin32Video::Ready) return;
    if (!visible) SetCursor(nullptr);
}
