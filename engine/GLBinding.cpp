// The OpenGL binding: GLU resolved by name once, extension flags read from the current context.
#include "engine/GLBinding.h"

#include "platform/DynamicLibrary.h"
#include "platform/GLContext.h"

#include <cstring>
#include <string>
#include <type_traits>

TGLUFunctions Glu;
TGLExtensions GLExtensions;

namespace {

// The last load attempt: callers ask once per frame, so the answer is kept.
struct TGluLoad {
    bool Tried = false;
    std::string Library;
    std::string Error; // empty after a complete load
} LastGluLoad;

template <typename F> bool Resolve(void* library, const char* name, F& entry) {
    entry = reinterpret_cast<F>(GetLibrarySymbol(library, name));
    return entry != nullptr;
}

// Empty when every entry point resolved; otherwise what is missing. What did resolve is kept in Glu either
// way, and nothing of Glu changes when the library is not there at all.
std::string LoadGlu(const std::string& fileName) {
    void* library = LoadSystemLibrary(fileName);
    if (!library) return "Cannot load " + fileName + " (" + DynamicLibraryLastError() + ")";
    std::string missing;
    auto resolve = [&](const char* name, auto& target) {
        std::remove_reference_t<decltype(target)> entry = nullptr;
        if (Resolve(library, name, entry))
            target = entry;
        else
            missing += missing.empty() ? name : std::string(", ") + name;
    };
    resolve("gluScaleImage", Glu.ScaleImage);
    resolve("gluBuild2DMipmaps", Glu.Build2DMipmaps);
    resolve("gluPerspective", Glu.Perspective);
    return missing.empty() ? std::string() : fileName + " lacks " + missing;
}

bool Contains(const std::string& names, const char* name) {
    return names.find(name) != std::string::npos;
}

// A core-profile context has no single extension string; join the indexed names instead.
std::string GLExtensionString() {
    if (const GLubyte* text = glGetString(GL_EXTENSIONS)) return reinterpret_cast<const char*>(text);
    std::string names;
    if (epoxy_gl_version() >= 30) {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            if (const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i))) {
                names += reinterpret_cast<const char*>(name);
                names += ' ';
            }
        }
    }
    glGetError(); // a failed query must not surface in the next node's check
    return names;
}

} // namespace

bool LoadGLBinding(const std::string& gluLibrary) {
    if (!LastGluLoad.Tried || LastGluLoad.Library != gluLibrary) {
        LastGluLoad.Error = LoadGlu(gluLibrary);
        LastGluLoad.Library = gluLibrary;
        LastGluLoad.Tried = true;
    }
    return LastGluLoad.Error.empty();
}

std::string GLBindingError() {
    if (LastGluLoad.Error.empty()) return {};
    return LastGluLoad.Error + "; the demo cannot draw without GLU";
}

void ReadGLExtensions() {
    const std::string gl = GLExtensionString();
    GLExtensions.ARB_multitexture = Contains(gl, "GL_ARB_multitexture");
    GLExtensions.EXT_texture_env_combine = Contains(gl, "GL_EXT_texture_env_combine");
    GLExtensions.NV_texture_env_combine4 = Contains(gl, "GL_NV_texture_env_combine4");
    GLExtensions.SwapControl = HasSwapControl();
}

bool HasActiveTexture() {
    // Under a compatibility context glActiveTextureARB also dispatches to the core 1.3 entry point.
    return epoxy_gl_version() >= 13 || epoxy_has_gl_extension("GL_ARB_multitexture");
}
