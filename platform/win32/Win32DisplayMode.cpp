// The temporary display-mode switch through ChangeDisplaySettingsA: the requested members of a DEVMODEA,
// CDS_FULLSCREEN so nothing is written to the user's settings, and the user's mode back on every way out
// (a console's close and a crash restore it from the handlers of Win32Signals.cpp); one run at a time holds it.
#include "platform/win32/Win32Platform.h"

#include "platform/DisplayMode.h"
#include "platform/DisplayModeFields.h"

static_assert(sizeof(DEVMODEA) == 156, "the display mode record of the system's ANSI calls");
// A requested mode's Fields go to the system as they are.
static_assert(kDmBitsPerPel == DM_BITSPERPEL && kDmPelsWidth == DM_PELSWIDTH &&
                  kDmPelsHeight == DM_PELSHEIGHT,
              "DisplayModeFields.h has DEVMODE's flags");

bool ApplyDisplayMode(TPlatformWindow& window, const TPlatformDisplayMode& mode) {
    DEVMODEA request{};
    request.dmSize = sizeof request;
    request.dmFields = mode.Fields & (DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT);
    request.dmBitsPerPel = static_cast<DWORD>(mode.BitsPerPixel);
    request.dmPelsWidth = static_cast<DWORD>(mode.Width);
    request.dmPelsHeight = static_cast<DWORD>(mode.Height);
    if (ChangeDisplaySettingsA(&request, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
    Win32.ModeChanged = true;
    if (HWND hwnd = Win32WindowOf(window).Window)
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

bool Application::ClaimSoleRun(const char* name) {
    // Local\: the session's, where the display is. Never closed: the system lets go of it when the process
    // ends, however it ends.
    const std::wstring mutexName = L"Local\\" + WidePath(name) + L".run";
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    // A mutex that cannot be made at all keeps no one from playing.
    return mutex == nullptr || GetLastError() != ERROR_ALREADY_EXISTS;
}

void RestoreDisplayMode(TPlatformWindow&) {
    if (!Win32.ModeChanged) return;
    Win32.ModeChanged = false;
    ChangeDisplaySettingsA(nullptr, 0);
}
