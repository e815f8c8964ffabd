// The demo's window and the application's message pump: key events, termination requests, the cursor.
#pragma once

#include <functional>
#include <memory>
#include <string>

// Modifier keys held, as a mask (Application::Modifiers).
enum TModifier : int { kModShift = 1, kModCtrl = 2, kModAlt = 4 };
// The pointer's buttons.
enum TPointerButton : int { kButtonLeft = 0, kButtonRight = 1, kButtonMiddle = 2 };

// A borderless window that can carry an OpenGL surface. It is created hidden.
class TPlatformWindow {
public:
    TPlatformWindow(const std::string& caption, int width, int height);
    ~TPlatformWindow();
    TPlatformWindow(const TPlatformWindow&) = delete;
    TPlatformWindow& operator=(const TPlatformWindow&) = delete;

    void Show();
    void SetBounds(int left, int top, int width, int height);
    void GetClientSize(int& width, int& height) const;
    // With a title bar and frame (a window among others) or without (the demo's full screen); borderless
    // when created.
    void SetBordered(bool bordered);

    // Why the window, its surface or its rendering context could not be made ("cannot create window: GLX is
    // not supported"); empty when nothing failed. Nothing is logged: the window's user reports it.
    const std::string& GetError() const;

    // Called from ProcessMessages for every key press, with the virtual-key code (platform/VirtualKeys.h).
    std::function<void(int key)> OnKeyDown;
    // The rest of the input, for the edit mode's panel; each also from ProcessMessages. A key let go.
    std::function<void(int key)> OnKeyUp;
    // The pointer moved to x, y: client pixels from the window's top left.
    std::function<void(int x, int y)> OnPointerMove;
    // A button pressed (clicks 1, or 2 for the second press of a double click) or let go (clicks 0). While a
    // button is held the window keeps getting the pointer's events, outside it too.
    std::function<void(int button, int clicks, int x, int y)> OnPointerButton;
    // The wheel turned: notches, positive away from the user.
    std::function<void(float notches)> OnWheel;
    // Characters typed, UTF-8 (what the keyboard layout made of the keys; none for Ctrl combinations).
    std::function<void(const char* text)> OnText;

    // The window's record: the shared part (platform/Backend.h) and the backend's native handles.
    struct Impl;
    Impl& GetImpl() { return *Self; }

private:
    std::unique_ptr<Impl> Self;
};

// The application object's share: one message pump for every window, and the termination request.
namespace Application {
// Brings up the windowing system once; false when there is no display, VideoError() saying why. A video
// driver asked for by name (UseOffscreenVideo, SDL_VIDEODRIVER) is taken as it is; otherwise falling back
// to drawing offscreen counts as no display.
bool InitializeVideo();
const std::string& VideoError();
// Before InitializeVideo: windows get offscreen surfaces (no display needed), for tools and tests.
void UseOffscreenVideo();
// Processes every pending window-system event; key presses reach the windows' OnKeyDown, closing a window
// or an interrupt signal requests termination.
void ProcessMessages();
void Terminate();
bool Terminated();
// SIGINT, SIGTERM and SIGHUP request termination instead of killing the process; SIGPIPE is ignored, so that
// a stderr whose reader has gone only loses the lines written to it.
void InstallSignalHandlers();
// The first SIGINT, SIGTERM or SIGHUP that requested termination; 0 when none has.
int TerminationSignal();
// The exit status of a run that a termination request ended, the way this system's shells report one
// (128 + the signal number here); meaningful once TerminationSignal() is not 0.
int TerminationExitStatus();
// Whether this is the only run of the program `name` on the desktop (Windows: a named mutex, held until the
// process ends). The display mode is the desktop's, and the run that ends first would restore it under the
// other. Elsewhere always true.
bool ClaimSoleRun(const char* name);
// Hides or shows the mouse cursor over the demo's windows.
void ShowCursor(bool visible);
// Whether Shift was held with the key press being handled (inside an OnKeyDown handler).
bool KeyWithShift();
// The modifier keys (TModifier) held with the input event being handled (inside any of a window's handlers).
int Modifiers();
} // namespace Application

// Gives up the processor for at least the given milliseconds (0: the rest of the time slice).
void PlatformSleep(unsigned milliseconds);
