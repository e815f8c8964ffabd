// Modal message boxes through MessageBoxA. A timer, served by the box's own message loop, takes the box
// away when a termination request (the console's Ctrl-C) arrives meanwhile.
#include "platform/win32/Win32Platform.h"

#include "platform/Backend.h"
#include "platform/MessageBox.h"

namespace {

BOOL CALLBACK CloseBox(HWND window, LPARAM) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) == "#32770") PostMessageA(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

void CALLBACK WatchTermination(HWND, UINT, UINT_PTR, DWORD) {
    if (Application::TerminationSignal() != 0) EnumThreadWindows(GetCurrentThreadId(), CloseBox, 0);
}

} // namespace

bool Backend::ShowMessageBox(const std::string& caption, const std::string& text) {
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, WatchTermination);
    const int result = MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_TASKMODAL);
    if (timer) KillTimer(nullptr, timer);
    return result != 0;
}

void SetMessageBoxProgram(const std::string&) {
    // The system shows the boxes itself; there is no box program to choose.
}
