// The window on the page's canvas, its key events and the message pump; the backend's state record.
#include "platform/web/WebPlatform.h"

#include "platform/VirtualKeys.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

TWebState Web;

namespace {

// The keys the show takes; others keep their meaning in the browser. F asks for full screen.
int VirtualKeyOf(const char* key) {
    if (std::strcmp(key, "Escape") == 0) return kVkEscape;
    if (std::strcmp(key, "ArrowLeft") == 0) return kVkLeft;
    if (std::strcmp(key, "ArrowRight") == 0) return kVkRight;
    return 0;
}

void RequestFullScreen() {
    EmscriptenFullscreenStrategy strategy{};
    strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_ASPECT;
    strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_NONE;
    strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
    emscripten_request_fullscreen_strategy(kCanvasSelector, EM_TRUE, &strategy);
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* event, void*) {
    if (std::strcmp(event->key, "f") == 0 || std::strcmp(event->key, "F") == 0) {
        RequestFullScreen(); // browsers allow it only inside the user's own event
        return EM_TRUE;
    }
    const int key = VirtualKeyOf(event->key);
    if (!key) return EM_FALSE;
    Web.Keys.push_back({key, event->shiftKey != 0});
    return EM_TRUE;
}

} // namespace

//----------------------------------------------------------------------------------------------------------
// The window's native calls

std::unique_ptr<TPlatformWindow::Impl> Backend::NewWindowRecord() {
    return std::make_unique<TWebWindow>();
}

TWebWindow::~TWebWindow() {
    if (Context > 0) {
        if (Web.CurrentContext == Context) Web.CurrentContext = 0;
        emscripten_webgl_destroy_context(Context);
    }
}

bool Backend::CreateNativeWindow(TPlatformWindow::Impl& window) {
    window.PixelFormat = 1; // the canvas's one
    return true;
}

void Backend::ShowNativeWindow(TPlatformWindow::Impl&) {}

// The canvas keeps the show's size; the page scales it to the window.
void Backend::PlaceNativeWindow(TPlatformWindow::Impl& window) {
    emscripten_set_canvas_element_size(kCanvasSelector, window.Width, window.Height);
}

void Backend::SetNativeWindowBorder(TPlatformWindow::Impl&) {}

void Backend::GetNativeClientSize(TPlatformWindow::Impl& window, int& width, int& height) {
    width = window.Width;
    height = window.Height;
}

//----------------------------------------------------------------------------------------------------------
// Application

bool Backend::InitializeVideo(std::string&) {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    return true;
}

void Application::UseOffscreenVideo() {}

void Application::ProcessMessages() {
    PumpWebAudio();
    std::vector<TWebKey> keys;
    keys.swap(Web.Keys);
    for (const TWebKey& key : keys)
        DeliverKeyDown(nullptr, key.VirtualKey, key.Shift ? kModShift : 0);
}

bool Application::ClaimSoleRun(const char*) {
    return true; // each page its own
}

void Application::ShowCursor(bool visible) {
    EM_ASM({ document.getElementById('canvas').style.cursor = $0 ? 'auto' : 'none'; }, visible ? 1 : 0);
}

// A page has one thread, which must not block: the browser gets its turn for the time (the loop waits under
// ASYNCIFY).
const bool Backend::kHasThreads = false;

bool Backend::SetCrashStack(void*, size_t) {
    return false;
}

void Backend::Sleep(unsigned milliseconds) {
    emscripten_sleep(milliseconds);
}
