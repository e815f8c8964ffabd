// OpenGL surfaces and contexts on platform windows: pixel-format enumeration, context creation,
// making current, buffer swaps and swap control.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TPlatformWindow;

// One pixel format the windowing system offers, in the terms the engine's format record uses.
struct TPlatformPixelFormat {
    int Index = 0;     // 1-based, in the windowing system's enumeration order
    int PixelType = 0; // 0 = RGBA, 1 = colour index
    int ColorBits = 0, RedBits = 0, GreenBits = 0, BlueBits = 0, AlphaBits = 0;
    int DepthBits = 0, StencilBits = 0;
    int AccumBits = 0, AccumRedBits = 0, AccumGreenBits = 0, AccumBlueBits = 0, AccumAlphaBits = 0;
    bool DoubleBuffer = false, Stereo = false, DrawToWindow = false, DrawToBitmap = false;
    bool SupportOpenGL = false, GenericFormat = false, GenericAccelerated = false;
};

using TGLContextHandle = void*;

// Lists the pixel formats of the display (GLX framebuffer configurations under X11, EGL configurations
// otherwise), using a hidden probe surface that is gone again on return.
std::vector<TPlatformPixelFormat> EnumeratePixelFormats();

// Gives the window the surface of this format. False when the windowing system refuses it (the window's
// GetError says why).
bool SetWindowPixelFormat(TPlatformWindow& window, const TPlatformPixelFormat& format);
// A context for the window's surface (an OpenGL ES 3.0 one while a GL source over ES is in use,
// platform/OpenGLTable.h); nullptr on failure (the window's GetError says why).
TGLContextHandle CreateGLContext(TPlatformWindow& window);
// An OpenGL ES 3.0 context for the window; the window is made anew for it, as for a pixel format. nullptr
// when the platform offers none.
TGLContextHandle CreateESContext(TPlatformWindow& window);
// An entry point of the current context (OpenGL or OpenGL ES) by name; nullptr when there is none.
void* GetGLProcAddress(const char* name);
// Makes the context current on the window; both null releases the current context. The OpenGL binding
// follows: the entries beyond GL 1.1 and GLCaps are those of the context made current.
bool MakeGLCurrent(TPlatformWindow* window, TGLContextHandle context);
void DeleteGLContext(TGLContextHandle context);
// Names the context current on this thread among those MakeGLCurrent made current, 0 when none of them
// is. A context never gets the name of one deleted before it (a handle may be reused), so an object can
// tell whether the context it was made in is the current one.
uint64_t CurrentGLContextId();
void SwapWindowBuffers(TPlatformWindow& window);
// Needs a current context: the window system lets the swap interval be set.
bool HasSwapControl();
bool SetSwapInterval(int interval);
// The current context's swap interval: 1 when swaps wait for the display refresh, 0 when they do not.
int GetSwapInterval();
// Identifies the pixel format of the window's current surface (0 when none was set).
int GetWindowPixelFormat(TPlatformWindow& window);
