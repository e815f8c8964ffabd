// OpenGL ES 3.0 contexts on SDL windows, for drawing through our own fixed-function layer, and entry points
// looked up by name.
#include "platform/GLContext.h"

#include "platform/Log.h"
#include "platform/WindowImpl.h"

TGLContextHandle CreateESContext(TPlatformWindow& window) {
    TPlatformWindow::Impl& impl = window.GetImpl();
    if (!impl.Window) return nullptr;
    int profile = 0, major = 0, minor = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The surface's configuration is chosen with the window: it must be one ES can render to.
    SDL_GLContext context = impl.Create() ? SDL_GL_CreateContext(impl.Window) : nullptr;
    if (!context) Log("gl", "cannot create an OpenGL ES 3.0 context: %s", SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    return context;
}

void* GetGLProcAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}
