// WebGL 2 contexts on the page's canvas. The page offers one pixel format, the one a WebGL context with
// depth and stencil has; a swap hands the frame to the browser and waits for its next animation frame.
#include "platform/GLContext.h"

#include "platform/Backend.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebPlatform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>

namespace {

void* HandleOf(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(context));
}

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ContextOf(void* handle) {
    return static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(handle));
}

// clang-format off
// The browser shows what was drawn once this task ends; the loop goes on at its next animation frame.
// Module.webFrames counts the frames shown.
EM_ASYNC_JS(void, WaitAnimationFrame, (), {
    Module.webFrames = (Module.webFrames || 0) + 1;
    if (Module.webFrames === 1) Module.firstFrameAt = performance.now();
    await new Promise((resolve) => requestAnimationFrame(resolve));
    Module.frameStartedAt = performance.now(); // the loop reads the show's clock next
});
// clang-format on

} // namespace

std::vector<TPlatformPixelFormat> EnumeratePixelFormats() {
    TPlatformPixelFormat f;
    f.Index = 1;
    f.PixelType = 0;
    f.ColorBits = 32;
    f.RedBits = f.GreenBits = f.BlueBits = f.AlphaBits = 8;
    f.DepthBits = 24;
    f.StencilBits = 8;
    f.DoubleBuffer = true;
    f.DrawToWindow = true;
    f.SupportOpenGL = true;
    return {f};
}

bool Backend::SetSurfaceFormat(TPlatformWindow& window, const TPlatformPixelFormat& format) {
    if (format.Index != 1) {
        window.GetImpl().Error = "the page's canvas has one pixel format";
        return false;
    }
    return true;
}

TGLContextHandle Backend::CreateGLContext(TPlatformWindow& window) {
    return CreateESContext(window);
}

TGLContextHandle CreateESContext(TPlatformWindow& window) {
    TWebWindow& impl = WebWindowOf(window);
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        CreateWebGL2Context(kCanvasSelector, impl.Width, impl.Height);
    if (context <= 0) {
        impl.Error = "cannot create a rendering context: the browser offers no WebGL 2";
        return nullptr;
    }
    impl.Context = context;
    return HandleOf(context);
}

void* GetGLProcAddress(const char* name) {
    return GetWebGLProcAddress(name);
}

bool Backend::MakeGLCurrent(TPlatformWindow*, void* context) {
    if (emscripten_webgl_make_context_current(ContextOf(context)) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    Web.CurrentContext = ContextOf(context);
    return true;
}

void* Backend::CurrentGLContext() {
    return HandleOf(emscripten_webgl_get_current_context());
}

void Backend::DeleteGLContext(void* context) {
    if (Web.CurrentContext == ContextOf(context)) Web.CurrentContext = 0;
    for (TPlatformWindow* window : PlatformWindows()) {
        if (WebWindowOf(*window).Context == ContextOf(context)) WebWindowOf(*window).Context = 0;
    }
    emscripten_webgl_destroy_context(ContextOf(context));
}

void SwapWindowBuffers(TPlatformWindow&) {
    WaitAnimationFrame();
    PumpWebAudio();
}

// The browser paces frames to the display itself.
bool HasSwapControl() {
    return false;
}

bool SetSwapInterval(int) {
    return false;
}

int GetSwapInterval() {
    return 1;
}

// The program's GL is FixedGL (UseGLSource); these names are never loaded.
const char* const Backend::kOpenGLLibraryName = "FixedGL";
const char* const Backend::kGluLibraryName = "FixedGL";
