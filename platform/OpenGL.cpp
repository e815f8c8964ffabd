// The OpenGL binding: the table filled from the system's libraries (or from a GL source), and the entries
// beyond GL 1.1 and the context's flags resolved once for each context made current.
#include "platform/OpenGLTable.h"

#include "platform/Backend.h"
#include "platform/DynamicLibrary.h"
#include "platform/GLContext.h"
#include "platform/Log.h"
#include "platform/Window.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

//----------------------------------------------------------------------------------------------------------
// [SECTION] Filling the table

// Sets the entry when `address` is one; false (the entry left as it was) when it is null.
template <typename F> bool Set(F& entry, void* address) {
    if (!address) return false;
    entry = reinterpret_cast<F>(address);
    return true;
}

void AddName(std::string& list, const char* name) {
    list += list.empty() ? name : std::string(", ") + name;
}

using TLookup = void* (*)(void* library, const char* name);

void* FromLibrary(void* library, const char* name) {
    return GetLibrarySymbol(library, name);
}

void* FromSource(void* source, const char* name) {
    return reinterpret_cast<const TGLSource*>(source)->GetProcAddress(name);
}

// The GL 1.1 entries; the names of the program's that are missing.
std::string FillLibraryEntries(TLookup lookup, void* from) {
    std::string missing;
#define VELLUM_GL_NEEDED(result, name, params)                                                               \
    if (!Set(GLTable.name, lookup(from, #name))) AddName(missing, #name);
#define VELLUM_GL_WANTED(result, name, params) Set(GLTable.name, lookup(from, #name));
    VELLUM_GL_PROGRAM_CALLS(VELLUM_GL_NEEDED)
    VELLUM_GL_TEST_CALLS(VELLUM_GL_WANTED)
    return missing;
}

std::string FillGluEntries(TLookup lookup, void* from) {
    std::string missing;
    VELLUM_GLU_PROGRAM_CALLS(VELLUM_GL_NEEDED)
    VELLUM_GLU_TEST_CALLS(VELLUM_GL_WANTED)
    return missing;
#undef VELLUM_GL_NEEDED
#undef VELLUM_GL_WANTED
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] The binding's state

struct TGLBindingState {
    bool Tried = false;
    std::string GluLibrary; // the GLU file of the last load ("" before one)
    bool Loaded = false;
    std::string Error;            // why the last load failed; empty after a complete one
    uint64_t ResolvedContext = 0; // the context the per-context entries and GLCaps belong to
    bool HaveSource = false;
    TGLSource Source;
    uint64_t StartedContext = 0; // the newest context the source was started on (names only grow)
};
TGLBindingState Binding;

std::string Load(const std::string& gluLibrary) {
    if (Binding.HaveSource) {
        TGLSource* source = &Binding.Source;
        std::string missing = FillLibraryEntries(FromSource, source);
        const std::string missingGlu = FillGluEntries(FromSource, source);
        if (!missingGlu.empty()) AddName(missing, missingGlu.c_str());
        if (missing.empty()) return {};
        return std::string(source->Name) + " lacks " + missing + "; the demo cannot draw without them";
    }
    std::string error;
    // Loaded once for the process: the library stays for as long as anything may draw.
    static void* const gl = LoadSystemLibrary(Backend::kOpenGLLibraryName);
    if (!gl) {
        error = std::string("Cannot load ") + Backend::kOpenGLLibraryName + " (" + DynamicLibraryLastError() +
                "); the demo cannot draw without OpenGL";
    } else {
        const std::string missing = FillLibraryEntries(FromLibrary, gl);
        if (!missing.empty())
            error = std::string(Backend::kOpenGLLibraryName) + " lacks " + missing +
                    "; the demo cannot draw without them";
    }
    if (!error.empty()) return error;
    void* glu = LoadSystemLibrary(gluLibrary);
    if (!glu)
        return "Cannot load " + gluLibrary + " (" + DynamicLibraryLastError() +
               "); the demo cannot draw without GLU";
    const std::string missing = FillGluEntries(FromLibrary, glu);
    if (!missing.empty()) return gluLibrary + " lacks " + missing + "; the demo cannot draw without GLU";
    return {};
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] The current context

bool Contains(const std::string& names, const char* name) {
    return names.find(name) != std::string::npos;
}

// "4.5 (Compatibility Profile) Mesa 22.3.6" gives 45, "OpenGL ES 3.0 Mesa ..." 30, "1.1 FixedGL (...)" 11.
int ParseVersion(const char* text) {
    if (!text) return 0;
    while (*text && (*text < '0' || *text > '9'))
        ++text;
    char* end = nullptr;
    const long major = std::strtol(text, &end, 10);
    if (end == text || *end != '.') return 0;
    const long minor = std::strtol(end + 1, nullptr, 10);
    return static_cast<int>(major * 10 + (minor > 9 ? 9 : minor));
}

// A core-profile context has no single extension string: the indexed names are joined instead.
std::string ExtensionString(int version) {
    if (const GLubyte* text = GLTable.glGetString(GL_EXTENSIONS)) return reinterpret_cast<const char*>(text);
    std::string names;
    if (version >= 30) {
        GLint count = 0;
        GLTable.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            if (const GLubyte* name = GLTable.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i))) {
                names += reinterpret_cast<const char*>(name);
                names += ' ';
            }
        }
    }
    return names;
}

void* ContextProcAddress(const char* name) {
    return Binding.HaveSource ? Binding.Source.GetProcAddress(name) : GetGLProcAddress(name);
}

// The entries beyond GL 1.1 and the flags, for the context now current.
void ResolveContext() {
    const TGLTable standIns = GLStandIns();
#define VELLUM_GL_CONTEXT_ENTRY(result, name, params)                                                        \
    if (!Set(GLTable.name, ContextProcAddress(#name))) GLTable.name = standIns.name;
    VELLUM_GL_CONTEXT_CALLS(VELLUM_GL_CONTEXT_ENTRY)
#undef VELLUM_GL_CONTEXT_ENTRY
    if (GLTable.glActiveTextureARB == standIns.glActiveTextureARB)
        Set(GLTable.glActiveTextureARB, ContextProcAddress("glActiveTexture"));

    TGLCaps caps;
    caps.Version = ParseVersion(reinterpret_cast<const char*>(GLTable.glGetString(GL_VERSION)));
    const std::string names = ExtensionString(caps.Version);
    caps.ARB_multitexture = Contains(names, "GL_ARB_multitexture");
    caps.EXT_texture_env_combine = Contains(names, "GL_EXT_texture_env_combine");
    caps.NV_texture_env_combine4 = Contains(names, "GL_NV_texture_env_combine4");
    caps.Multitexture = caps.ARB_multitexture && GLTable.glActiveTextureARB != standIns.glActiveTextureARB;
    caps.RasterizerDiscard = caps.Version >= 30 || Contains(names, "GL_EXT_transform_feedback");
    caps.SwapControl = HasSwapControl();
    caps.VertexBuffers =
        (caps.Version >= 15 || Contains(names, "GL_ARB_vertex_buffer_object")) &&
        GLTable.glGenBuffers != standIns.glGenBuffers && GLTable.glBindBuffer != standIns.glBindBuffer &&
        GLTable.glBufferData != standIns.glBufferData && GLTable.glDeleteBuffers != standIns.glDeleteBuffers;
    GLCaps = caps;
    GLTable.glGetError(); // a failed query must not surface in the next node's check
}

} // namespace

bool LoadGLBinding(const std::string& gluLibrary) {
    const std::string glu = gluLibrary.empty() ? Backend::kGluLibraryName : gluLibrary;
    if (!Binding.Tried || Binding.GluLibrary != glu) {
        Binding.Error = Load(glu);
        Binding.GluLibrary = glu;
        Binding.Tried = true;
        Binding.Loaded = Binding.Error.empty();
    }
    return Binding.Loaded;
}

std::string GLBindingError() {
    return Binding.Error;
}

bool GLBindingLoaded() {
    return Binding.Loaded;
}

void UseGLSource(const TGLSource& source) {
    Binding = TGLBindingState();
    Binding.Source = source;
    Binding.HaveSource = source.GetProcAddress != nullptr;
    if (Binding.HaveSource && source.LibraryFolder)
        SetPreferredLibraryFolder(ProgramDirectory() + source.LibraryFolder + "/");
}

bool GLContextsAreES() {
    return Binding.HaveSource && Binding.Source.ContextsAreES;
}

void BindCurrentGLContext(TPlatformWindow* window, uint64_t context) {
    if (context == 0 || context == Binding.ResolvedContext) return;
    if (!Binding.Tried) LoadGLBinding();
    if (Binding.HaveSource && Binding.Source.Start && context > Binding.StartedContext) {
        Binding.StartedContext = context;
        int width = 0, height = 0;
        if (window) window->GetClientSize(width, height);
        if (!Binding.Source.Start(GetGLProcAddress, width, height))
            Log("gl", "%s cannot start on this context; nothing will be drawn", Binding.Source.Name);
    }
    Binding.ResolvedContext = context;
    ResolveContext();
}
