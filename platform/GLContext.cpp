// Contexts made current, named for CurrentGLContextId, and the binding told of each; the pixel format a
// window's surface has; the window system's own calls are the backend's.
#include "platform/GLContext.h"

#include "platform/Backend.h"
#include "platform/OpenGLTable.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The contexts made current and not yet deleted, each with its name for CurrentGLContextId.
struct TGLContextState {
    std::vector<std::pair<TGLContextHandle, uint64_t>> Contexts;
    uint64_t NextId = 1;
};
TGLContextState GLContexts;

uint64_t IdOf(TGLContextHandle context) {
    for (const std::pair<TGLContextHandle, uint64_t>& made : GLContexts.Contexts) {
        if (made.first == context) return made.second;
    }
    return 0;
}

} // namespace

bool SetWindowPixelFormat(TPlatformWindow& window, const TPlatformPixelFormat& format) {
    if (!Backend::SetSurfaceFormat(window, format)) return false;
    window.GetImpl().PixelFormat = format.Index;
    return true;
}

int GetWindowPixelFormat(TPlatformWindow& window) {
    return window.GetImpl().PixelFormat;
}

TGLContextHandle CreateGLContext(TPlatformWindow& window) {
    // A GL source over OpenGL ES draws into ES contexts only.
    if (GLContextsAreES()) return CreateESContext(window);
    return Backend::CreateGLContext(window);
}

bool MakeGLCurrent(TPlatformWindow* window, TGLContextHandle context) {
    if (!Backend::MakeGLCurrent(window, context)) return false;
    if (!context) return true;
    // Named when first made current: whatever made it (an OpenGL or an OpenGL ES context).
    uint64_t id = IdOf(context);
    if (id == 0) {
        id = GLContexts.NextId++;
        GLContexts.Contexts.emplace_back(context, id);
    }
    BindCurrentGLContext(window, id);
    return true;
}

void DeleteGLContext(TGLContextHandle context) {
    if (!context) return;
    std::vector<std::pair<TGLContextHandle, uint64_t>>& made = GLContexts.Contexts;
    made.erase(std::remove_if(made.begin(), made.end(), [&](const auto& m) { return m.first == context; }),
               made.end());
    Backend::DeleteGLContext(context);
}

uint64_t CurrentGLContextId() {
    const TGLContextHandle current = Backend::CurrentGLContext();
    return current ? IdOf(current) : 0;
}
