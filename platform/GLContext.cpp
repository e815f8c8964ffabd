// Contexts made current, named for CurrentGLContextId, and the binding told of each; the window system's
// own calls are the backend's.
#include "platform/GLContext.h"

#include "platform/Backend.h"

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
