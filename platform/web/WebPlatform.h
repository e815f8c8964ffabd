// The browser backend: the page's canvas for the window and its WebGL 2 context (FixedGL draws the
// program's GL over it), the page's key events, the music through Web Audio, the plug-in libraries linked
// into the page and found by name in a table, message boxes as page text, emscripten's in-memory file
// system for files; the timer, environment, files and signals from ../posix (CMakeLists.txt lists them).
//
// What a port must provide (platform/README.md has the full list), and the web's answers:
//   windows        one window: the canvas "#canvas", 800 x 600 pixels, scaled by the page (its record keeps
//                  the WebGL context); keys from the window's keydown events, queued and handed over by
//                  ProcessMessages
//   GL             one pixel format (RGBA 8888, depth 24, stencil 8, double-buffered), WebGL 2 contexts;
//                  a swap waits for the browser's next animation frame (the page is shown meanwhile)
//   DisplayMode.h  the canvas in full screen (the page's own size otherwise)
//   Backend.h      the audio device (Web Audio), message boxes (page text), libraries (the linked table);
//                  no threads (kHasThreads), and Sleep hands the browser its turn
// The browser cannot block: the demo's loop runs under ASYNCIFY, so a swap or a sleep gives the browser
// its turn and the loop goes on where it was. The backend's state is the one record below, the window's its
// window record.
#pragma once

#include "platform/Backend.h"

#include <vector>

// A window's record: the shared one and the WebGL context made on the canvas. The canvas is there from the
// start, in the page's own place and with the page's border: only its size follows the record.
struct TWebWindow final : TPlatformWindow::Impl {
    int Context = 0; // the WebGL context made on the canvas, 0 before
    ~TWebWindow() override;
};

inline TWebWindow& WebWindowOf(TPlatformWindow& window) {
    return static_cast<TWebWindow&>(window.GetImpl());
}

struct TWebKey {
    int VirtualKey = 0;
    bool Shift = false;
};

struct TWebState {
    std::vector<TWebKey> Keys; // pressed since the last ProcessMessages
    int CurrentContext = 0;
};
extern TWebState Web;

// The canvas every window draws on.
constexpr const char* kCanvasSelector = "#canvas";

// Hands the audio context the mixer's next buffers, enough to stay a little ahead of what is heard; called
// whenever the main thread comes by (message pump, swap).
void PumpWebAudio();
