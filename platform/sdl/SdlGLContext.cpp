// OpenGL and OpenGL ES contexts on SDL windows, and entry points looked up by name. A window's surface gets
// its pixel format when the window is created, so setting a format re-creates the (still hidden) window with
// matching attributes.
#include "platform/GLContext.h"

#include "platform/Log.h"
#include "platform/OpenGL.h"
#include "platform/sdl/SdlPlatform.h"

#include <string>

bool Backend::SetSurfaceFormat(TPlatformWindow& window, const TPlatformPixelFormat& format) {
    TSdlWindow& impl = SdlWindowOf(window);
    if (!impl.Window) return false;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, format.RedBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, format.GreenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, format.BlueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format.AlphaBits);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, format.ColorBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.DepthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.StencilBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, format.AccumRedBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, format.AccumGreenBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, format.AccumBlueBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, format.AccumAlphaBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.DoubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_STEREO, format.Stereo ? 1 : 0);
    return Backend::CreateNativeWindow(impl);
}

TGLContextHandle Backend::CreateGLContext(TPlatformWindow& window) {
    TSdlWindow& impl = SdlWindowOf(window);
    if (!impl.Window) return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(impl.Window);
    if (!context) impl.Error = std::string("cannot create a rendering context: ") + SDL_GetError();
    return context;
}

bool Backend::MakeGLCurrent(TPlatformWindow* window, void* context) {
    SDL_Window* sdl = window ? SdlWindowOf(*window).Window : nullptr;
    return SDL_GL_MakeCurrent(sdl, context) == 0;
}

void* Backend::CurrentGLContext() {
    return SDL_GL_GetCurrentContext();
}

void Backend::DeleteGLContext(void* context) {
    SDL_GL_DeleteContext(context);
}

void SwapWindowBuffers(TPlatformWindow& window) {
    SDL_Window* sdl = SdlWindowOf(window).Window;
    if (!sdl) return;
    SDL_GL_SwapWindow(sdl);
    // An offscreen window is a pbuffer, whose swap does nothing, not even flush: without a flush the
    // renderer queues every frame's commands until the context is deleted (memory grows by the frame and
    // the deletion then runs them all).
    if (Sdl.Offscreen) glFlush();
}

bool SetSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0;
}

int GetSwapInterval() {
    return SDL_GL_GetSwapInterval();
}

TGLContextHandle CreateESContext(TPlatformWindow& window) {
    TSdlWindow& impl = SdlWindowOf(window);
    if (!impl.Window) return nullptr;
    int profile = 0, major = 0, minor = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The surface's configuration is chosen with the window: it must be one ES can render to.
    SDL_GLContext context = Backend::CreateNativeWindow(impl) ? SDL_GL_CreateContext(impl.Window) : nullptr;
    if (!context) Log("gl", "cannot create an OpenGL ES 3.0 context: %s", SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    return context;
}

void* GetGLProcAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}
