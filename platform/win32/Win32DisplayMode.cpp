// The temporary display-mode switch through ChangeDisplaySettingsA: the requested members of a DEVMODEA,
// CDS_FULLSCREEN so nothing is written to the user's settings, and the user's mode back on every way out
// (a console's close restores it from the control handler, Win32Signals.cpp).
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

void RestoreDisplayMode(TPlatformWindow&) {
    if (!Win32.ModeChanged) return;
    Win32.ModeChanged = false;
    ChangeDisplaySettingsA(nullptr, 0);
}
