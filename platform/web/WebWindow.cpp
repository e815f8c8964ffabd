// The window on the page's canvas, its key events and the message pump; the backend's state record.
#include "platform/web/WebPlatform.h"

#include "platform/Backend.h"
#include "platform/Log.h"
#include "platform/VirtualKeys.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

TWebState Web;

namespace {

// The keys the show takes; others keep their meaning in the browser. F asks for full screen.
int VirtualKeyOf(const char* key) {
    if (std::strcmp(key, "Escape") == 0) return VK_ESCAPE;
    if (std::strcmp(key, "ArrowLeft") == 0) return VK_LEFT;
    if (std::strcmp(key, "ArrowRight") == 0) return VK_RIGHT;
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
// TPlatformWindow

TPlatformWindow::TPlatformWindow(const std::string& caption, int width, int height) : Self(new Impl) {
    Self->Caption = caption;
    Self->Width = width;
    Self->Height = height;
    if (!Application::InitializeVideo()) Self->Error = "cannot create window: " + Application::VideoError();
    Web.Window = this;
}

TPlatformWindow::~TPlatformWindow() {
    if (Self->Context > 0) {
        if (Web.CurrentContext == Self->Context) Web.CurrentContext = 0;
        emscripten_webgl_destroy_context(Self->Context);
    }
    if (Web.Window == this) Web.Window = nullptr;
}

const std::string& TPlatformWindow::GetError() const {
    return Self->Error;
}

void TPlatformWindow::Show() {}

// The canvas keeps the show's size; the page scales it to the window.
void TPlatformWindow::SetBounds(int, int, int width, int height) {
    Self->Width = width;
    Self->Height = height;
    emscripten_set_canvas_element_size(kCanvasSelector, width, height);
}

void TPlatformWindow::GetClientSize(int& width, int& height) const {
    width = Self->Width;
    height = Self->Height;
}

void TPlatformWindow::SetBordered(bool) {}

//----------------------------------------------------------------------------------------------------------
// Application

bool Application::InitializeVideo() {
    if (Web.VideoReady) return true;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    Web.VideoReady = true;
    return true;
}

const std::string& Application::VideoError() {
    static const std::string none;
    return none;
}

void Application::UseOffscreenVideo() {}

void Application::ProcessMessages() {
    PumpWebAudio();
    std::vector<TWebKey> keys;
    keys.swap(Web.Keys);
    for (const TWebKey& key : keys)
        if (Web.Window) DeliverKeyDown(*Web.Window, key.VirtualKey, key.Shift);
}

bool Application::ClaimSoleRun(const char*) {
    return true; // each page its own
}

void Application::ShowCursor(bool visible) {
    EM_ASM({ document.getElementById('canvas').style.cursor = $0 ? 'auto' : 'none'; }, visible ? 1 : 0);
}
