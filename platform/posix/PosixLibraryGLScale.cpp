// The loaded libraries' glLineWidth and glPointSize, scaled (platform/LibraryGLScale.h says why here).
#include "platform/LibraryGLScale.h"

#include "platform/GLContext.h"

namespace {

using TFloatCall = void (*)(float);

float Scale = 1.0f;
TFloatCall RealLineWidth = nullptr, RealPointSize = nullptr;

// The GL library's own entry, found through the context (never this program's definition of the name).
TFloatCall Real(const char* name, void* self) {
    void* call = GetGLProcAddress(name);
    return call == self ? nullptr : reinterpret_cast<TFloatCall>(call);
}

} // namespace

// C linkage, so the names are GL's and the libraries' calls bind to them.
extern "C" {
void glLineWidth(float width);
void glPointSize(float size);

// The libraries call these from their first paint on, with the context current, at any scale.
void glLineWidth(float width) {
    if (!RealLineWidth) RealLineWidth = Real("glLineWidth", reinterpret_cast<void*>(&glLineWidth));
    if (RealLineWidth) RealLineWidth(width * Scale);
}

void glPointSize(float size) {
    if (!RealPointSize) RealPointSize = Real("glPointSize", reinterpret_cast<void*>(&glPointSize));
    if (RealPointSize) RealPointSize(size * Scale);
}
}

bool SetLibraryGLPixelScale(float scale) {
    Scale = scale;
    // The widths a paint draws with before it sets any: GL's initial 1, scaled.
    glLineWidth(1.0f);
    glPointSize(1.0f);
    return true;
}
