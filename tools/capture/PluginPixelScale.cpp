// The plug-ins' pixel-sized GL calls, scaled (see the header for why here).
#include "tools/capture/PluginPixelScale.h"

#include "fixedgl/FixedGL.h"
#include "platform/GLContext.h"
#include "platform/OpenGLTable.h"

namespace {

using TFloatCall = void (*)(float);

float Scale = 1.0f;
TFloatCall RealLineWidth = nullptr, RealPointSize = nullptr;

// The GL library's own entry, found through the context (never this program's export of the name).
TFloatCall Real(const char* name, void* self) {
    void* call = GetGLProcAddress(name);
    return call == self ? nullptr : reinterpret_cast<TFloatCall>(call);
}

} // namespace

// A Windows DLL binds its GL calls to opengl32.dll itself: there is nothing to take them over by name, and
// the plug-ins' widths stay as they are there.
#if !defined(_WIN32)
// Exported under the GL names (FixedGLExports.list); C linkage, so the names are GL's.
extern "C" {
void glLineWidth(float width);
void glPointSize(float size);

// The plug-ins call these from their first paint on, with the context current, at any scale.
void glLineWidth(float width) {
    if (!RealLineWidth) RealLineWidth = Real("glLineWidth", reinterpret_cast<void*>(&glLineWidth));
    if (RealLineWidth) RealLineWidth(width * Scale);
}

void glPointSize(float size) {
    if (!RealPointSize) RealPointSize = Real("glPointSize", reinterpret_cast<void*>(&glPointSize));
    if (RealPointSize) RealPointSize(size * Scale);
}
}
#endif

void SetPluginPixelScale(float scale) {
    Scale = scale;
    if (GLContextsAreES()) {
        FixedGLSetPixelScale(scale);
        return;
    }
#if !defined(_WIN32)
    // The widths a paint draws with before it sets any: GL's initial 1, scaled.
    glLineWidth(1.0f);
    glPointSize(1.0f);
#endif
}
