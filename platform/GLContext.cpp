// OpenGL contexts on SDL windows. A window's surface gets its pixel format when the window is created,
// so setting a format re-creates the (still hidden) window with matching attributes.
#include "platform/GLContext.h"

#include "platform/WindowImpl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The contexts made current and not yet deleted, each with its name for CurrentGLContextId.
struct TGLContextState {
    std::vector<std::pair<SDL_GLContext, uint64_t>> Contexts;
    uint64_t NextId = 1;
};
TGLContextState GLContexts;

} // namespace

bool SetWindowPixelFormat(TPlatformWindow& window, const TPlatformPixelFormat& format) {
    TPlatformWindow::Impl& impl = window.GetImpl();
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
    if (!impl.Create()) return false;
    impl.PixelFormat = format.Index;
    return true;
}

TGLContextHandle CreateGLContext(TPlatformWindow& window) {
    TPlatformWindow::Impl& impl = window.GetImpl();
    if (!impl.Window) return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(impl.Window);
    if (!context) impl.Error = std::string("cannot create a rendering context: ") + SDL_GetError();
    return context;
}

bool MakeGLCurrent(TPlatformWindow* window, TGLContextHandle context) {
    SDL_Window* sdl = window ? window->GetImpl().Window : nullptr;
    if (SDL_GL_MakeCurrent(sdl, context) != 0) return false;
    // Named when first made current: whatever made it (an OpenGL or an OpenGL ES context).
    std::vector<std::pair<SDL_GLContext, uint64_t>>& made = GLContexts.Contexts;
    if (context && std::none_of(made.begin(), made.end(), [&](const auto& m) { return m.first == context; }))
        made.emplace_back(context, GLContexts.NextId++);
    return true;
}

void DeleteGLContext(TGLContextHandle context) {
    if (!context) return;
    std::vector<std::pair<SDL_GLContext, uint64_t>>& made = GLContexts.Contexts;
    for (size_t i = 0; i < made.size(); ++i) {
        if (made[i].first == context) {
            made.erase(made.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    SDL_GL_DeleteContext(context);
}

uint64_t CurrentGLContextId() {
    const SDL_GLContext current = SDL_GL_GetCurrentContext();
    if (!current) return 0;
    for (const std::pair<SDL_GLContext, uint64_t>& made : GLContexts.Contexts) {
        if (made.first == current) return made.second;
    }
    return 0;
}

void SwapWindowBuffers(TPlatformWindow& window) {
    SDL_Window* sdl = window.GetImpl().Window;
    if (!sdl) return;
    SDL_GL_SwapWindow(sdl);
    // An offscreen window is a pbuffer, whose swap does nothing, not even flush: without a flush the
    // renderer queues every frame's commands until the context is deleted (memory grows by the frame and
    // the deletion then runs them all).
    if (VideoIsOffscreen()) glFlush();
}

bool SetSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0;
}

int GetSwapInterval() {
    return SDL_GL_GetSwapInterval();
}

int GetWindowPixelFormat(TPlatformWindow& window) {
    return window.GetImpl().PixelFormat;
}
