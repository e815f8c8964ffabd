// WGL: pixel formats described on a hidden probe window, contexts, entry points and swap control.
// opengl32.dll serves GL 1.1 by name, wglGetProcAddress the rest (platform/OpenGL.cpp loads both).
// windows.h first: the GL header then takes its APIENTRY and WINGDIAPI.
#include "platform/win32/Win32Platform.h"

#include "platform/Backend.h"
#include "platform/GLContext.h"
#include "platform/Log.h"
#include "platform/OpenGL.h"

#include <cstring>

namespace {

// Describes the system's pixel formats, gives a window one of them, and creates, switches and
// deletes the WGL contexts that draw into it. Formats are listed on a short-lived hidden window,
// so the caller's own window is not touched. A window needs its format before its context, and
// CreateGLContext picks a default if none is recorded. Extension lookups, and with them swap
// control, depend on the context that is current on the calling thread, so a context must be made
// current first.
const char* const kProbeClassName = "Tarn";
const char* const kProbeWindowName = "Tarn2";

// Nonzero from WM_CREATE lets the creation go on; only -1 would abort it.
LRESULT CALLBACK ProbeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
    case WM_DESTROY:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // The begin and end pair marks the window as painted; without it Windows would keep
        // sending WM_PAINT.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 1;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The hidden window the formats are described on, with a context current while it lives; the caller's
// context comes back afterwards.
class TProbe {
public:
    // The caller's context is noted in the initializer list, before the body makes the probe's own
    // current. Any step may fail: the handles not reached stay null and Ready stays false.
    TProbe() : PreviousDc(wglGetCurrentDC()), PreviousContext(wglGetCurrentContext()) {
        WNDCLASSA probeClass{};
        probeClass.lpfnWndProc = ProbeWindowProc;
        probeClass.hInstance = GetModuleHandleA(nullptr);
        probeClass.hIcon = LoadIcon(nullptr, IDI_WINLOGO);
        probeClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        probeClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        probeClass.lpszMenuName = "TarnMenu";
        probeClass.lpszClassName = kProbeClassName;
        RegisterClassA(&probeClass); // a second registration fails harmlessly
        Window = CreateWindowExA(0, kProbeClassName, kProbeWindowName, WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                                 0, 200, 200, nullptr, nullptr, probeClass.hInstance, nullptr);
        if (!Window) return;
        Dc = GetDC(Window);
        PIXELFORMATDESCRIPTOR request{};
        request.nSize = sizeof request;
        request.nVersion = 1;
        request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        request.iPixelType = PFD_TYPE_RGBA;
        request.cColorBits = 24;
        // A failed choice gives index 0, which SetPixelFormat refuses. That needs no test here,
        // because context creation then fails too and Ready reports it.
        SetPixelFormat(Dc, ChoosePixelFormat(Dc, &request), &request);
        Context = wglCreateContext(Dc);
        Ready = Context && wglMakeCurrent(Dc, Context);
    }
    ~TProbe() {
        // Switching back comes first, so that the probe's context is no longer current when it is
        // deleted. If the caller had none, both values are null and the thread is left without a
        // context.
        wglMakeCurrent(PreviousDc, PreviousContext);
        if (Dc) ReleaseDC(Window, Dc);
        if (Context) wglDeleteContext(Context);
        if (Window) DestroyWindow(Window);
    }
    // The destructor frees the window and the context, so a copy would free them twice.
    TProbe(const TProbe&) = delete;
    TProbe& operator=(const TProbe&) = delete;

    HWND Window = nullptr;
    HDC Dc = nullptr;
    HGLRC Context = nullptr;
    bool Ready = false;

private:
    HDC PreviousDc;
    HGLRC PreviousContext;
};

// Index keeps the system's own number for the format, the one DescribePixelFormat and
// SetPixelFormat take, so a format picked from the list can be applied later.
TPlatformPixelFormat FormatOf(int index, const PIXELFORMATDESCRIPTOR& d) {
    TPlatformPixelFormat f;
    f.Index = index;
    f.PixelType = d.iPixelType;
    f.ColorBits = d.cColorBits;
    f.RedBits = d.cRedBits;
    f.GreenBits = d.cGreenBits;
    f.BlueBits = d.cBlueBits;
    f.AlphaBits = d.cAlphaBits;
    f.DepthBits = d.cDepthBits;
    f.StencilBits = d.cStencilBits;
    f.AccumBits = d.cAccumBits;
    f.AccumRedBits = d.cAccumRedBits;
    f.AccumGreenBits = d.cAccumGreenBits;
    f.AccumBlueBits = d.cAccumBlueBits;
    f.AccumAlphaBits = d.cAccumAlphaBits;
    f.DoubleBuffer = (d.dwFlags & PFD_DOUBLEBUFFER) != 0;
    f.Stereo = (d.dwFlags & PFD_STEREO) != 0;
    f.DrawToWindow = (d.dwFlags & PFD_DRAW_TO_WINDOW) != 0;
    f.DrawToBitmap = (d.dwFlags & PFD_DRAW_TO_BITMAP) != 0;
    f.SupportOpenGL = (d.dwFlags & PFD_SUPPORT_OPENGL) != 0;
    f.GenericFormat = (d.dwFlags & PFD_GENERIC_FORMAT) != 0;
    f.GenericAccelerated = (d.dwFlags & PFD_GENERIC_ACCELERATED) != 0;
    return f;
}

// The format a window gets when nobody chose one (tools, tests): double-buffered true colour with alpha,
// depth and stencil.
bool SetDefaultPixelFormat(TWin32Window& impl) {
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 24;
    request.cAlphaBits = 8;
    request.cDepthBits = 24;
    request.cStencilBits = 8;
    // The system returns its nearest match, which may differ from the request. The chosen format
    // is therefore described afresh, and that description is what gets set.
    const int index = ChoosePixelFormat(impl.Dc, &request);
    PIXELFORMATDESCRIPTOR chosen{};
    if (index == 0 || !DescribePixelFormat(impl.Dc, index, sizeof chosen, &chosen) ||
        !SetPixelFormat(impl.Dc, index, &chosen)) {
        impl.Error = "cannot set a pixel format: " + Win32ErrorText(GetLastError());
        return false;
    }
    // Zero stands for no format yet. Recording the index keeps CreateGLContext from setting a
    // format again on the same window.
    impl.PixelFormat = index;
    return true;
}

// A WGL extension function by name, typed; nullptr when the current context has none.
template <typename TFunction> TFunction WglFunction(const char* name) {
    // The lookup answers for the current context; with none current it gives null, and callers see
    // the extension as absent.
    PROC address = wglGetProcAddress(name);
    return address ? reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(address)) : nullptr;
}

using TGetExtensionsStringEXT = const char*(APIENTRY*)();
using TGetExtensionsStringARB = const char*(APIENTRY*)(HDC);
using TSwapIntervalEXT = BOOL(APIENTRY*)(int);
using TGetSwapIntervalEXT = int(APIENTRY*)();

} // namespace

std::vector<TPlatformPixelFormat> EnumeratePixelFormats() {
    std::vector<TPlatformPixelFormat> formats;
    if (!Application::InitializeVideo()) return formats;
    TProbe probe;
    if (!probe.Ready) return formats;
    // Without a descriptor to fill, the call just returns the highest format index. Indices start
    // at 1, so a count of 3 means 1, 2 and 3; a failure returns 0 and the loop does not run.
    const int count = DescribePixelFormat(probe.Dc, 1, 0, nullptr);
    for (int i = 1; i <= count; ++i) {
        PIXELFORMATDESCRIPTOR descriptor;
        std::memset(&descriptor, 0, sizeof descriptor);
        // A format that cannot be described is left out, so a position in the list is not a format
        // index: if 2 fails, the second entry has Index 3.
        if (DescribePixelFormat(probe.Dc, i, sizeof descriptor, &descriptor) == 0) continue;
        formats.push_back(FormatOf(i, descriptor));
    }
    return formats;
}

bool Backend::SetSurfaceFormat(TPlatformWindow& window, const TPlatformPixelFormat& format) {
    TWin32Window& impl = Win32WindowOf(window);
    if (!impl.Window) return false;
    if (impl.PixelFormat == format.Index) return true;
    // Windows sets a window's pixel format once: another one needs a new window.
    if (impl.PixelFormat != 0 && !Backend::CreateNativeWindow(impl)) return false;
    PIXELFORMATDESCRIPTOR descriptor{};
    if (!DescribePixelFormat(impl.Dc, format.Index, sizeof descriptor, &descriptor) ||
        !SetPixelFormat(impl.Dc, format.Index, &descriptor)) {
        impl.Error =
            "cannot set pixel format " + std::to_string(format.Index) + ": " + Win32ErrorText(GetLastError());
        return false;
    }
    return true;
}

// The new context is returned without being made current; that is MakeGLCurrent's part. A missing
// window returns null without setting Error, while a failed format or context leaves its reason
// there.
TGLContextHandle Backend::CreateGLContext(TPlatformWindow& window) {
    TWin32Window& impl = Win32WindowOf(window);
    if (!impl.Window) return nullptr;
    if (impl.PixelFormat == 0 && !SetDefaultPixelFormat(impl)) return nullptr;
    HGLRC context = wglCreateContext(impl.Dc);
    if (!context) impl.Error = "cannot create a rendering context: " + Win32ErrorText(GetLastError());
    return context;
}

TGLContextHandle CreateESContext(TPlatformWindow&) {
    // WGL makes desktop OpenGL contexts; a GL source over OpenGL ES has none to draw into here.
    Log("gl", "cannot create an OpenGL ES 3.0 context: not offered on this system");
    return nullptr;
}

bool Backend::MakeGLCurrent(TPlatformWindow* window, void* context) {
    // Passing neither window nor context releases the thread's current context.
    HDC dc = window ? Win32WindowOf(*window).Dc : nullptr;
    return wglMakeCurrent(dc, static_cast<HGLRC>(context)) != FALSE;
}

void* Backend::CurrentGLContext() {
    return wglGetCurrentContext();
}

void Backend::DeleteGLContext(void* context) {
    // Only the context being deleted is released; if another one is current, it stays so.
    if (wglGetCurrentContext() == context) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(static_cast<HGLRC>(context));
}

void* GetGLProcAddress(const char* name) {
    // wglGetProcAddress knows the extensions and versions beyond 1.1 only; some drivers answer 1, 2, 3 or
    // -1 for a missing one. GL 1.1 itself comes from opengl32.dll.
    PROC address = wglGetProcAddress(name);
    const auto value = reinterpret_cast<intptr_t>(address);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        // Loaded on the first call that needs it and never freed, so the addresses handed out stay
        // valid. If the load fails it is not tried again, and later names that fall through to
        // here give null.
        static HMODULE const gl = LoadLibraryA(Backend::kOpenGLLibraryName);
        address = gl ? GetProcAddress(gl, name) : nullptr;
    }
    return reinterpret_cast<void*>(address);
}

void SwapWindowBuffers(TPlatformWindow& window) {
    TWin32Window& impl = Win32WindowOf(window);
    if (!impl.Dc) return;
    SwapBuffers(impl.Dc);
    // A hidden window's swap need not flush: without one the renderer could queue every frame's commands.
    if (Win32.Offscreen) glFlush();
}

bool HasSwapControl() {
    std::string names;
    // The EXT function takes no device context and is tried first; the ARB one is asked only when
    // the EXT function is absent. A null text leaves the names empty, which reads as no swap
    // control.
    if (auto ext = WglFunction<TGetExtensionsStringEXT>("wglGetExtensionsStringEXT")) {
        if (const char* text = ext()) names = text;
    } else if (auto arb = WglFunction<TGetExtensionsStringARB>("wglGetExtensionsStringARB")) {
        if (const char* text = arb(wglGetCurrentDC())) names = text;
    }
    return names.find("WGL_EXT_swap_control") != std::string::npos;
}

bool SetSwapInterval(int interval) {
    auto swapInterval = WglFunction<TSwapIntervalEXT>("wglSwapIntervalEXT");
    // False both when the function is missing and when the driver refuses the interval. An
    // interval of 1 waits for one vertical blank per swap, 0 for none.
    return swapInterval && swapInterval(interval);
}

int GetSwapInterval() {
    auto getSwapInterval = WglFunction<TGetSwapIntervalEXT>("wglGetSwapIntervalEXT");
    // Without the extension the answer is 0, the same as for swaps that do not wait, so
    // HasSwapControl is needed to tell the two apart.
    return getSwapInterval ? getSwapInterval() : 0;
}

// GetGLProcAddress also loads this library, for the names wglGetProcAddress does not serve.
const char* const Backend::kOpenGLLibraryName = "opengl32.dll";
const char* const Backend::kGluLibraryName = "glu32.dll";
