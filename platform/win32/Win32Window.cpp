// Windows of one window class, the message pump and its keys; the backend's state record.
#include "platform/win32/Win32Platform.h"

#include "platform/VirtualKeys.h"

#include <cctype>

// Key presses go to the handlers with the system's own codes.
static_assert(kVkBack == VK_BACK && kVkTab == VK_TAB && kVkReturn == VK_RETURN && kVkEscape == VK_ESCAPE &&
                  kVkSpace == VK_SPACE && kVkPrior == VK_PRIOR && kVkNext == VK_NEXT && kVkHome == VK_HOME,
              "VirtualKeys.h has the system's key codes");
static_assert(kVkEnd == VK_END && kVkDelete == VK_DELETE, "VirtualKeys.h has the system's key codes");
static_assert(kVkLeft == VK_LEFT && kVkUp == VK_UP && kVkRight == VK_RIGHT && kVkDown == VK_DOWN &&
                  kVkF1 == VK_F1 && kVkF5 == VK_F5 && kVkF12 == VK_F12,
              "VirtualKeys.h has the system's key codes");

// The one definition behind the header's extern. Code outside this file reads it too: the console
// and crash handlers look at ModeChanged before they give the display mode back.
TWin32State Win32;

const char* const kWindowClassName = "VellumWindow";

// FormatMessageA allocates the text itself and passes its address back through `text`, hence the
// cast of a pointer to a pointer and the LocalFree. Code 5, for example, comes as "Access is
// denied." with a line break and leaves as "access is denied"; a code the system has no text for
// becomes "error " and its number.
std::string Win32ErrorText(DWORD error) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = n && text ? std::string(text, n) : "error " + std::to_string(error);
    if (text) LocalFree(text);
    // Strips from the end only, so full stops between sentences of a longer message stay.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == '.'))
        result.pop_back();
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold in a non-English text.
    if (!result.empty()) result[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(result[0])));
    return result;
}

namespace {

// Finds the record by its handle. The result is null for a window no record holds: the probe in
// InitializeVideo, and a new window while CreateWindowExA is still running, since
// CreateNativeWindow stores the handle only afterwards.
TPlatformWindow* WindowOf(HWND hwnd) {
    for (TPlatformWindow* window : PlatformWindows()) {
        if (Win32WindowOf(*window).Window == hwnd) return window;
    }
    return nullptr;
}

// GetKeyState gives the keys as they stood when the current message was queued, not as they are
// now, so a modifier matches the event it is delivered with. The high bit means down; the low bit
// is only the toggle state.
int HeldModifiers() {
    auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    return (held(VK_SHIFT) ? kModShift : 0) | (held(VK_CONTROL) ? kModCtrl : 0) |
           (held(VK_MENU) ? kModAlt : 0);
}

// The pointer's client coordinates in a mouse message (signed: a captured pointer may be left of or above
// the window).
int PointerX(LPARAM lParam) {
    // The cast to short restores the sign: a low word of 0xFFF6 is -10, ten pixels left of the
    // client area, where LOWORD alone would give 65526.
    return static_cast<short>(LOWORD(lParam));
}
int PointerY(LPARAM lParam) {
    return static_cast<short>(HIWORD(lParam));
}

// `clicks` is 1 for a press, 2 for the second press of a double click and 0 for a release. Capture
// ends only when none of the three buttons is down, so letting go of the right button during a
// left drag does not cut the drag short.
void PointerButton(HWND hwnd, int button, int clicks, LPARAM lParam) {
    // Held buttons keep the pointer's messages coming to the window outside it too, as a drag needs.
    if (clicks > 0) {
        SetCapture(hwnd);
    } else if (!(GetKeyState(VK_LBUTTON) & 0x8000) && !(GetKeyState(VK_RBUTTON) & 0x8000) &&
               !(GetKeyState(VK_MBUTTON) & 0x8000)) {
        ReleaseCapture();
    }
    DeliverPointerButton(WindowOf(hwnd), button, clicks, PointerX(lParam), PointerY(lParam), HeldModifiers());
}

// A character in UTF-16 (WM_CHAR) as UTF-8; a surrogate pair's first half waits for the second.
void TypedCharacter(HWND hwnd, WPARAM wParam) {
    // Static because the two halves of a pair arrive in separate WM_CHAR messages, so the first
    // must outlive the call.
    static unsigned highSurrogate = 0;
    unsigned code = static_cast<unsigned>(wParam);
    if (code >= 0xD800 && code < 0xDC00) {
        highSurrogate = code;
        return;
    }
    if (code >= 0xDC00 && code < 0xE000) {
        // A second half with no first half before it is dropped, as it stands for no character.
        if (!highSurrogate) return;
        // Each half carries ten bits above the base 0x10000. For 0xD83D then 0xDE00: 0x3D shifted
        // left by 10 is 0xF400, plus 0x200 and 0x10000 gives 0x1F600.
        code = 0x10000 + ((highSurrogate - 0xD800) << 10) + (code - 0xDC00);
    }
    // Any complete character clears the waiting half, so a stray first half cannot join a later,
    // unrelated second one.
    highSurrogate = 0;
    if (code < 0x20 || code == 0x7F) return; // Backspace, Enter, Ctrl combinations: keys, not text
    // Four bytes at most and a terminating zero, which the initialiser supplies whatever the
    // length.
    char text[5] = {};
    if (code < 0x80) {
        text[0] = static_cast<char>(code);
    } else if (code < 0x800) {
        // Two bytes hold 11 bits, five in the lead byte and six in the next: 0xE9 becomes 0xC3
        // 0xA9.
        text[0] = static_cast<char>(0xC0 | (code >> 6));
        text[1] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text[0] = static_cast<char>(0xE0 | (code >> 12));
        text[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text[2] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // The pair worked out above, 0x1F600, ends as 0xF0 0x9F 0x98 0x80.
        text[0] = static_cast<char>(0xF0 | (code >> 18));
        text[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text[3] = static_cast<char>(0x80 | (code & 0x3F));
    }
    DeliverText(WindowOf(hwnd), text, HeldModifiers());
}

// A case that returns has finished with the message; one that breaks hands it on to DefWindowProcA
// at the end.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // F10 and Alt combinations arrive as system keys; the demo's handlers see the key alone.
        const int key = static_cast<int>(wParam);
        // Alt+F4 is the system's: its default makes the close request that ends the show like Escape.
        if (message == WM_SYSKEYDOWN && key == VK_F4) break;
        // Modifier keys are not delivered as keys of their own; handlers see them only as flags
        // beside another key. The repeat count in lParam is not looked at, so a key held down is
        // delivered again at each automatic repeat.
        if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU)
            DeliverKeyDown(WindowOf(hwnd), key, HeldModifiers());
        return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const int key = static_cast<int>(wParam);
        if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU)
            DeliverKeyUp(WindowOf(hwnd), key, HeldModifiers());
        if (message == WM_SYSKEYUP) break; // the system's own Alt handling goes on
        return 0;
    }
    case WM_CHAR:
        TypedCharacter(hwnd, wParam);
        return 0;
    case WM_MOUSEMOVE:
        DeliverPointerMove(WindowOf(hwnd), PointerX(lParam), PointerY(lParam), HeldModifiers());
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A double click arrives as down, up, double click, up, so the handlers get clicks of 1,
        // 0, 2, 0: the first press has already been delivered as a single click.
        PointerButton(hwnd, kButtonLeft, message == WM_LBUTTONDBLCLK ? 2 : 1, lParam);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        PointerButton(hwnd, kButtonRight, message == WM_RBUTTONDBLCLK ? 2 : 1, lParam);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        PointerButton(hwnd, kButtonMiddle, message == WM_MBUTTONDBLCLK ? 2 : 1, lParam);
        return 0;
    case WM_LBUTTONUP:
        PointerButton(hwnd, kButtonLeft, 0, lParam);
        return 0;
    case WM_RBUTTONUP:
        PointerButton(hwnd, kButtonRight, 0, lParam);
        return 0;
    case WM_MBUTTONUP:
        PointerButton(hwnd, kButtonMiddle, 0, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        // One notch is WHEEL_DELTA (120), so a notch forward gives 1.0, one backward -1.0, and a
        // fine wheel's 60 gives 0.5.
        DeliverWheel(WindowOf(hwnd),
                     static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / static_cast<float>(WHEEL_DELTA),
                     HeldModifiers());
        return 0;
    case WM_CLOSE:
        // Returning without the default handling keeps the window alive, since DefWindowProcA
        // would destroy it here. The window and its device context last until the record lets go
        // of them.
        RequestTermination(0);
        return 0;
    case WM_SETCURSOR:
        // Only the client area hides the pointer; over the caption and borders the default
        // handling still shows it. TRUE tells the system the cursor is settled, otherwise the
        // class's arrow would come back.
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

// The bordered style has no sizing frame and no maximise box, so the user cannot drag the window
// to another size. OuterSize must use this same style, or the client area would come out wrong.
DWORD StyleOf(bool bordered) {
    return (bordered ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX : WS_POPUP) |
           WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

// The outer size of a window whose client area is width x height.
void OuterSize(bool bordered, int& width, int& height) {
    // The rectangle starts at 0,0 and grows outwards, so left and top turn negative for a bordered
    // window and the differences give the full size. A popup has no frame and keeps its size.
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, StyleOf(bordered), FALSE, 0);
    width = r.right - r.left;
    height = r.bottom - r.top;
}

void DestroyNativeWindow(HWND window, HDC dc) {
    if (!window) return;
    // The device context goes first, while its window still exists. DestroyWindow works only on
    // the thread that created the window, so a record must be destroyed there too.
    if (dc) ReleaseDC(window, dc);
    DestroyWindow(window);
}

} // namespace

//----------------------------------------------------------------------------------------------------------
// The window's native calls

std::unique_ptr<TPlatformWindow::Impl> Backend::NewWindowRecord() {
    return std::make_unique<TWin32Window>();
}

TWin32Window::~TWin32Window() {
    DestroyNativeWindow(Window, Dc);
}

bool Backend::CreateNativeWindow(TPlatformWindow::Impl& record) {
    TWin32Window& window = Win32WindowOf(record);
    int width = window.Width, height = window.Height;
    OuterSize(window.Bordered, width, height);
    // The default position works for overlapped windows only; a borderless popup that was never
    // placed lands at 0,0.
    const int left = window.Placed ? window.Left : CW_USEDEFAULT;
    const int top = window.Placed ? window.Top : CW_USEDEFAULT;
    HWND created = CreateWindowExA(0, kWindowClassName, window.Caption.c_str(), StyleOf(window.Bordered),
                                   left, top, width, height, nullptr, nullptr, Win32.Instance, nullptr);
    // The previous window is still untouched here, so a failure leaves the record with a working
    // window and context, and the reason in Error.
    if (!created) {
        window.Error = "cannot create window: " + Win32ErrorText(GetLastError());
        return false;
    }
    DestroyNativeWindow(window.Window, window.Dc);
    window.Window = created;
    window.Dc = GetDC(created);
    // The new window has had no pixel format set, whatever the old one had.
    window.PixelFormat = 0;
    if (window.Visible && !Win32.Offscreen) {
        ShowWindow(created, SW_SHOW);
        SetForegroundWindow(created);
    }
    window.Error.clear();
    return true;
}

void Backend::ShowNativeWindow(TPlatformWindow::Impl& record) {
    HWND window = Win32WindowOf(record).Window;
    if (window && !Win32.Offscreen) {
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        SetFocus(window);
    }
}

void Backend::PlaceNativeWindow(TPlatformWindow::Impl& record) {
    if (HWND window = Win32WindowOf(record).Window) {
        int width = record.Width, height = record.Height;
        OuterSize(record.Bordered, width, height);
        SetWindowPos(window, nullptr, record.Left, record.Top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Backend::SetNativeWindowBorder(TPlatformWindow::Impl& record) {
    HWND window = Win32WindowOf(record).Window;
    if (!window) return;
    // This call replaces the whole style, so WS_VISIBLE has to be carried over by hand for a
    // window that is showing.
    SetWindowLongPtrA(window, GWL_STYLE,
                      StyleOf(record.Bordered) | (IsWindowVisible(window) ? WS_VISIBLE : 0));
    int width = record.Width, height = record.Height;
    OuterSize(record.Bordered, width, height);
    // The system caches the frame, and SWP_FRAMECHANGED makes it apply the new style. The outer
    // size is worked out again so that the client area keeps its size; SWP_NOMOVE makes it ignore
    // the two zeros.
    SetWindowPos(window, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Backend::GetNativeClientSize(TPlatformWindow::Impl& record, int& width, int& height) {
    HWND window = Win32WindowOf(record).Window;
    RECT r{};
    if (window && GetClientRect(window, &r)) {
        width = r.right - r.left;
        height = r.bottom - r.top;
    } else {
        width = height = 0;
    }
}

//----------------------------------------------------------------------------------------------------------
// Application

bool Backend::InitializeVideo(std::string& error) {
    Win32.Instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC | CS_DBLCLKS; // double clicks for the edit mode's panel
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = Win32.Instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    // A class that is already registered counts as success, so a repeated call goes on to the
    // probe.
    if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        error = "no display: cannot register the window class: " + Win32ErrorText(GetLastError());
        return false;
    }
    // Without a desktop to show them on (a service, Wine without an X display) windows cannot be made.
    HWND probe = CreateWindowExA(0, kWindowClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 Win32.Instance, nullptr);
    if (!probe) {
        error = "no display: cannot create a window: " + Win32ErrorText(GetLastError());
        return false;
    }
    DestroyWindow(probe);
    return true;
}

void Application::UseOffscreenVideo() {
    // Read only when a window is about to be shown, so it must be set before then; a window
    // already on screen is not hidden.
    Win32.Offscreen = true;
}

void Application::ProcessMessages() {
    if (!VideoReady()) return;
    MSG message;
    // Empties the queue and returns without waiting. The null window takes messages for every
    // window of the calling thread, so this must run on the thread that made them.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            RequestTermination(0);
            continue;
        }
        // Turns key presses into the WM_CHAR messages TypedCharacter reads; without it keys would
        // still arrive but no text.
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void Application::ShowCursor(bool visible) {
    Win32.CursorHidden = !visible;
    if (!VideoReady()) return;
    // Hides the pointer at once instead of at the next mouse movement. Showing it needs no call:
    // with the flag cleared, the next WM_SETCURSOR brings the class's arrow back.
    if (!visible) SetCursor(nullptr);
}

const bool Backend::kHasThreads = true;

void Backend::Sleep(unsigned milliseconds) {
    SleepThread(milliseconds);
}
