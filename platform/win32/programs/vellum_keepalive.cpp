// A window that never shows, waiting for messages until it is ended. Under Wine the desktop process quits
// a few seconds after the last window closes, and the next test program to open a window starts it again,
// holding that test's output open; this program keeps one window alive for the whole test run.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    CreateWindowExA(0, "STATIC", "keepalive", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}
