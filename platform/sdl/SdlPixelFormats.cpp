// Pixel-format enumeration on the real windowing system: GLX framebuffer configurations under X11, EGL
// configurations otherwise, read through a hidden probe window, plus the window system's extension names.
#include "platform/GLContext.h"

#include "platform/Backend.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <epoxy/egl.h>
#include <epoxy/glx.h>

#include <cstring>
#include <dlfcn.h>

namespace {

bool IsVideoDriver(const char* name) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, name) == 0;
}

bool IsX11() {
    return IsVideoDriver("x11");
}

// The X display of an SDL window under the x11 driver, nullptr otherwise.
Display* X11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

// libGL brings libX11 in, but nothing links it for us; the handle is only borrowed for XFree.
void FreeX(void* data) {
    static auto xFree = [] {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!library) library = dlopen("libX11.so.6", RTLD_NOW);
        return library ? reinterpret_cast<int (*)(void*)>(dlsym(library, "XFree")) : nullptr;
    }();
    if (xFree && data) xFree(data);
}

std::vector<TPlatformPixelFormat> GlxFormats(Display* display) {
    std::vector<TPlatformPixelFormat> formats;
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, DefaultScreen(display), &count);
    if (!configs) return formats;
    for (int i = 0; i < count; ++i) {
        auto attrib = [&](int name) {
            int value = 0;
            glXGetFBConfigAttrib(display, configs[i], name, &value);
            return value;
        };
        // The formats of a window: a configuration without an X visual cannot back one.
        const int drawable = attrib(GLX_DRAWABLE_TYPE);
        if (!(drawable & GLX_WINDOW_BIT) || attrib(GLX_VISUAL_ID) == 0) continue;
        TPlatformPixelFormat f;
        f.Index = static_cast<int>(formats.size()) + 1;
        f.PixelType = (attrib(GLX_RENDER_TYPE) & GLX_RGBA_BIT) ? 0 : 1;
        f.ColorBits = attrib(GLX_BUFFER_SIZE);
        f.RedBits = attrib(GLX_RED_SIZE);
        f.GreenBits = attrib(GLX_GREEN_SIZE);
        f.BlueBits = attrib(GLX_BLUE_SIZE);
        f.AlphaBits = attrib(GLX_ALPHA_SIZE);
        f.DepthBits = attrib(GLX_DEPTH_SIZE);
        f.StencilBits = attrib(GLX_STENCIL_SIZE);
        f.AccumRedBits = attrib(GLX_ACCUM_RED_SIZE);
        f.AccumGreenBits = attrib(GLX_ACCUM_GREEN_SIZE);
        f.AccumBlueBits = attrib(GLX_ACCUM_BLUE_SIZE);
        f.AccumAlphaBits = attrib(GLX_ACCUM_ALPHA_SIZE);
        f.AccumBits = f.AccumRedBits + f.AccumGreenBits + f.AccumBlueBits + f.AccumAlphaBits;
        f.DoubleBuffer = attrib(GLX_DOUBLEBUFFER) != 0;
        f.Stereo = attrib(GLX_STEREO) != 0;
        f.DrawToWindow = true;
        f.DrawToBitmap = (drawable & GLX_PIXMAP_BIT) != 0;
        f.SupportOpenGL = true;
        f.GenericFormat = attrib(GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
        formats.push_back(f);
    }
    FreeX(configs);
    return formats;
}

// Only configurations for the kind of surface the video driver gives its windows are formats of a window:
// pbuffers under SDL's offscreen driver, native windows otherwise. EGL configurations carry no
// double-buffer attribute: window surfaces are double-buffered and pbuffers are not.
std::vector<TPlatformPixelFormat> EglFormats(EGLDisplay display, EGLint windowSurface) {
    std::vector<TPlatformPixelFormat> formats;
    EGLint count = 0;
    if (display == EGL_NO_DISPLAY || !eglGetConfigs(display, nullptr, 0, &count) || count <= 0)
        return formats;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglGetConfigs(display, configs.data(), count, &count)) return formats;
    configs.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < configs.size(); ++i) {
        auto attrib = [&](EGLint name) {
            EGLint value = 0;
            eglGetConfigAttrib(display, configs[i], name, &value);
            return static_cast<int>(value);
        };
        const int surface = attrib(EGL_SURFACE_TYPE);
        if (!(surface & windowSurface)) continue;
        TPlatformPixelFormat f;
        f.Index = static_cast<int>(formats.size()) + 1;
        f.PixelType = attrib(EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER ? 0 : 1;
        f.ColorBits = attrib(EGL_BUFFER_SIZE);
        f.RedBits = attrib(EGL_RED_SIZE);
        f.GreenBits = attrib(EGL_GREEN_SIZE);
        f.BlueBits = attrib(EGL_BLUE_SIZE);
        f.AlphaBits = attrib(EGL_ALPHA_SIZE);
        f.DepthBits = attrib(EGL_DEPTH_SIZE);
        f.StencilBits = attrib(EGL_STENCIL_SIZE);
        f.DrawToWindow = true;
        f.DrawToBitmap = (surface & EGL_PIXMAP_BIT) != 0;
        f.DoubleBuffer = windowSurface == EGL_WINDOW_BIT;
        f.SupportOpenGL = (attrib(EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) != 0;
        f.GenericFormat = attrib(EGL_CONFIG_CAVEAT) == EGL_SLOW_CONFIG;
        formats.push_back(f);
    }
    return formats;
}

// A hidden window with a current context for as long as the probe lives; the caller's context comes back.
class TProbe {
public:
    TProbe() : PreviousWindow(SDL_GL_GetCurrentWindow()), PreviousContext(SDL_GL_GetCurrentContext()) {
        Window = SDL_CreateWindow("Tarn2", 0, 0, 200, 200, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (Window) Context = SDL_GL_CreateContext(Window);
        Ready = Context && SDL_GL_MakeCurrent(Window, Context) == 0;
    }
    ~TProbe() {
        SDL_GL_MakeCurrent(PreviousWindow, PreviousContext);
        if (Context) SDL_GL_DeleteContext(Context);
        if (Window) SDL_DestroyWindow(Window);
    }
    TProbe(const TProbe&) = delete;
    TProbe& operator=(const TProbe&) = delete;

    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
    bool Ready = false;

private:
    SDL_Window* PreviousWindow;
    SDL_GLContext PreviousContext;
};

} // namespace

std::vector<TPlatformPixelFormat> EnumeratePixelFormats() {
    if (!Application::InitializeVideo()) return {};
    TProbe probe;
    if (!probe.Ready) return {};
    if (IsX11()) {
        Display* display = X11DisplayOf(probe.Window);
        return display ? GlxFormats(display) : std::vector<TPlatformPixelFormat>();
    }
    return EglFormats(eglGetCurrentDisplay(), IsVideoDriver("offscreen") ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT);
}

// GLVND's libGL.so.1 serves GLX and EGL contexts alike.
const char* const Backend::kOpenGLLibraryName = "libGL.so.1";
const char* const Backend::kGluLibraryName = "libGLU.so.1";

bool HasSwapControl() {
    if (IsX11()) {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        Display* display = X11DisplayOf(window);
        const char* text = display ? glXQueryExtensionsString(display, DefaultScreen(display)) : nullptr;
        const std::string names = text ? text : "";
        return names.find("GLX_EXT_swap_control") != std::string::npos ||
               names.find("GLX_MESA_swap_control") != std::string::npos ||
               names.find("GLX_SGI_swap_control") != std::string::npos;
    }
    // Under EGL the swap interval is core (EGL 1.1): any current display has it.
    EGLDisplay display = eglGetCurrentDisplay();
    const char* names = display != EGL_NO_DISPLAY ? eglQueryString(display, EGL_EXTENSIONS) : nullptr;
    return names && std::strncmp(names, "EGL_", 4) == 0;
}
