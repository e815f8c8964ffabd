// Windows over SDL and the message pump; the backend's state record.
#include "platform/sdl/SdlPlatform.h"

#include "platform/VirtualKeys.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// An empty variable counts as unset, so DISPLAY="" is treated by InitializeVideo as having no
// display.
bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Windows virtual-key codes for the SDL keys the demo's handlers can see.
int VirtualKeyOf(SDL_Keycode key) {
    // SDL's letter keycodes are the lower-case ASCII letters in order, so SDLK_c gives 'A' + 2 =
    // 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    // Relies on the F-key codes being consecutive on both sides: SDLK_F5 gives kVkF1 + 4.
    if (key >= SDLK_F1 && key <= SDLK_F12) return kVkF1 + (key - SDLK_F1);
    switch (key) {
    case SDLK_TAB:
        return kVkTab;
    case SDLK_PAGEUP:
        return kVkPrior;
    case SDLK_PAGEDOWN:
        return kVkNext;
    case SDLK_HOME:
        return kVkHome;
    case SDLK_END:
        return kVkEnd;
    case SDLK_DELETE:
        return kVkDelete;
    case SDLK_KP_ENTER:
        return kVkReturn;
    case SDLK_ESCAPE:
        return kVkEscape;
    case SDLK_RETURN:
        return kVkReturn;
    case SDLK_BACKSPACE:
        return kVkBack;
    case SDLK_SPACE:
        return kVkSpace;
    case SDLK_LEFT:
        return kVkLeft;
    case SDLK_RIGHT:
        return kVkRight;
    case SDLK_UP:
        return kVkUp;
    case SDLK_DOWN:
        return kVkDown;
    default:
        // Zero means no code for this key; ProcessMessages then drops both its press and its
        // release.
        return 0;
    }
}

// The KMOD masks cover the left and right keys alike; lock states such as Caps Lock are left out.
int ModifiersOf(Uint16 mod) {
    return ((mod & KMOD_SHIFT) ? kModShift : 0) | ((mod & KMOD_CTRL) ? kModCtrl : 0) |
           ((mod & KMOD_ALT) ? kModAlt : 0);
}

// Mouse, wheel and text events carry no modifiers, so the keyboard state at the time of processing
// stands in. Key events bring their own in keysym.mod.
int HeldModifiers() {
    return ModifiersOf(static_cast<Uint16>(SDL_GetModState()));
}

// Our button numbers for SDL's; -1 for buttons beyond the middle one.
int ButtonOf(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return kButtonLeft;
    case SDL_BUTTON_RIGHT:
        return kButtonRight;
    case SDL_BUTTON_MIDDLE:
        return kButtonMiddle;
    default:
        return -1;
    }
}
} // namespace

// Defined outside the unnamed namespaces because SdlPlatform.h declares it extern for the other
// SDL files.
TSdlState Sdl;

namespace {

// The platform window an SDL window id belongs to, for routing events; nullptr when none.
TPlatformWindow* FindPlatformWindow(Uint32 windowId) {
    for (TPlatformWindow* window : PlatformWindows()) {
        SDL_Window* sdl = SdlWindowOf(*window).Window;
        // A record may have no SDL window yet. Skipping it keeps it from matching id 0, which SDL
        // puts in events that belong to no window.
        if (sdl && SDL_GetWindowID(sdl) == windowId) return window;
    }
    return nullptr;
}

} // namespace

//----------------------------------------------------------------------------------------------------------
// The window's native calls

std::unique_ptr<TPlatformWindow::Impl> Backend::NewWindowRecord() {
    // SdlWindowOf casts without checking, so each record handed to this backend must be a
    // TSdlWindow like this one. Its SDL window stays null until CreateNativeWindow succeeds.
    return std::make_unique<TSdlWindow>();
}

TSdlWindow::~TSdlWindow() {
    if (Window) SDL_DestroyWindow(Window);
}

// Also re-creates a window: SetSurfaceFormat and CreateESContext set GL attributes and then call
// this, since SDL fixes the surface's format at creation. After a success, SDL_Window pointers and
// ids taken earlier from the record are stale.
bool Backend::CreateNativeWindow(TPlatformWindow::Impl& record) {
    TSdlWindow& window = SdlWindowOf(record);
    Uint32 flags = SDL_WINDOW_OPENGL | (window.Bordered ? 0 : SDL_WINDOW_BORDERLESS) |
                   (window.Visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    const int left = window.Placed ? window.Left : SDL_WINDOWPOS_CENTERED;
    const int top = window.Placed ? window.Top : SDL_WINDOWPOS_CENTERED;
    SDL_Window* created =
        SDL_CreateWindow(window.Caption.c_str(), left, top, window.Width, window.Height, flags);
    if (!created) {
        window.Error = std::string("cannot create window: ") + SDL_GetError();
        return false;
    }
    // The old window goes only once the new one exists, so a failed re-creation leaves the record
    // with its working window and an Error text.
    if (window.Window) SDL_DestroyWindow(window.Window);
    window.Window = created;
    window.Error.clear();
    return true;
}

void Backend::ShowNativeWindow(TPlatformWindow::Impl& record) {
    if (SDL_Window* window = SdlWindowOf(record).Window) {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
    }
}

// The place comes from the record, so its fields must be updated before the call.
void Backend::PlaceNativeWindow(TPlatformWindow::Impl& record) {
    if (SDL_Window* window = SdlWindowOf(record).Window) {
        SDL_SetWindowPosition(window, record.Left, record.Top);
        SDL_SetWindowSize(window, record.Width, record.Height);
    }
}

void Backend::SetNativeWindowBorder(TPlatformWindow::Impl& record) {
    if (SDL_Window* window = SdlWindowOf(record).Window)
        SDL_SetWindowBordered(window, record.Bordered ? SDL_TRUE : SDL_FALSE);
}

void Backend::GetNativeClientSize(TPlatformWindow::Impl& record, int& width, int& height) {
    if (SDL_Window* window = SdlWindowOf(record).Window) {
        SDL_GetWindowSize(window, &width, &height);
    } else {
        width = height = 0;
    }
}

//----------------------------------------------------------------------------------------------------------
// Application

bool Backend::InitializeVideo(std::string& error) {
    // Left to itself SDL falls back to drawing offscreen when it finds no display: the demo would run unseen,
    // with nothing to press Escape. Offscreen video only when it was asked for by name.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // SDL_GetHint also sees the SDL_VIDEODRIVER environment variable, so a driver named there
    // counts as asked for, just like one set by UseOffscreenVideo.
    const bool driverAsked = asked && *asked;
    if (!driverAsked && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return false;
    }
    // The application handles SIGINT, SIGTERM and SIGHUP itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL installs its signal handlers while starting up, so the hint has to be set before this
    // call.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    // With DISPLAY=:7 and no server there, SDL can still start on its offscreen driver. That is
    // undone here and reported as "none could be opened at DISPLAY=:7".
    if (headless && !driverAsked) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::string where;
        // At least one of the two is set here, or the check at the top would have returned, so the
        // message names at least one place.
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (!IsSet(variable)) continue;
            where += (where.empty() ? "" : ", ") + std::string(variable) + "=" + std::getenv(variable);
        }
        error = "no display (none could be opened at " + where + ")";
        return false;
    }
    // SwapWindowBuffers reads this to decide whether it must flush.
    Sdl.Offscreen = headless;
    // Defaults for windows whose pixel format is never chosen (tests, tools): true colour, depth, stencil.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    // These must follow SDL_InitSubSystem, because starting video resets the GL attributes.
    // SetSurfaceFormat later clears them too.
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    return true;
}

// Works only before InitializeVideo, which reads the hint to pick the driver and to accept a run
// without a display.
void Application::UseOffscreenVideo() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

void Application::ProcessMessages() {
    if (!VideoReady()) return;
    SDL_Event event;
    // Empties the queue without waiting, so the call returns at once when there are no events.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            RequestTermination(0);
            break;
        case SDL_WINDOWEVENT:
            // SDL sends SDL_QUIT only when the last window closes; this ends the run when any one
            // of several is closed.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestTermination(0);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The keycode follows the keyboard layout, not the key's position.
            const int key = VirtualKeyOf(event.key.keysym.sym);
            if (!key) break;
            TPlatformWindow* window = FindPlatformWindow(event.key.windowID);
            const int modifiers = ModifiersOf(event.key.keysym.mod);
            if (event.type == SDL_KEYDOWN) {
                // Auto-repeat arrives as further SDL_KEYDOWN events and is passed on as further
                // presses. The window may be nullptr.
                DeliverKeyDown(window, key, modifiers);
            } else {
                DeliverKeyUp(window, key, modifiers);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            DeliverPointerMove(FindPlatformWindow(event.motion.windowID), event.motion.x, event.motion.y,
                               HeldModifiers());
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = ButtonOf(event.button.button);
            if (button < 0) break;
            // A double click is the second press; SDL counts on (a triple click) and those are single ones.
            const int clicks = event.type == SDL_MOUSEBUTTONUP ? 0 : event.button.clicks == 2 ? 2 : 1;
            // Releases are passed with 0 clicks; four quick presses arrive as 1, 2, 1, 1.
            DeliverPointerButton(FindPlatformWindow(event.button.windowID), button, clicks, event.button.x,
                                 event.button.y, HeldModifiers());
            break;
        }
        case SDL_MOUSEWHEEL: {
            float notches = static_cast<float>(event.wheel.y);
            // Under reversed scrolling SDL flips the sign; a flipped -1 becomes 1 again.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // Purely horizontal scrolling has y = 0 and is not delivered.
            if (notches != 0.0f)
                DeliverWheel(FindPlatformWindow(event.wheel.windowID), notches, HeldModifiers());
            break;
        }
        // Typed text comes as UTF-8, separately from the key press that produced it.
        case SDL_TEXTINPUT:
            DeliverText(FindPlatformWindow(event.text.windowID), event.text.text, HeldModifiers());
            break;
        default:
            break;
        }
    }
}

bool Application::ClaimSoleRun(const char*) {
    return true;
}

void Application::ShowCursor(bool visible) {
    // A call before video is ready is dropped, not remembered.
    if (VideoReady()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

const bool Backend::kHasThreads = true;

// sigaltstack applies to the calling thread only, and the memory must outlive its use. Only
// handlers installed with SA_ONSTACK run there. A stack below the system's minimum size gives
// false.
bool Backend::SetCrashStack(void* stack, size_t size) {
    stack_t record{};
    record.ss_sp = stack;
    record.ss_size = size;
    return sigaltstack(&record, nullptr) == 0;
}

void Backend::Sleep(unsigned milliseconds) {
    SleepThread(milliseconds);
}
