// Windows over SDL and the message pump; the backend's state record.
#include "platform/sdl/SdlPlatform.h"

#include "platform/Backend.h"
#include "platform/Log.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Windows virtual-key codes for the SDL keys the demo's handlers can see.
int VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    switch (key) {
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_RETURN:
        return VK_RETURN;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    default:
        return 0;
    }
}
} // namespace

TSdlState Sdl;

TPlatformWindow* FindPlatformWindow(Uint32 windowId) {
    for (TPlatformWindow* window : Sdl.AllWindows) {
        SDL_Window* sdl = window->GetImpl().Window;
        if (sdl && SDL_GetWindowID(sdl) == windowId) return window;
    }
    return nullptr;
}

//----------------------------------------------------------------------------------------------------------
// TPlatformWindow

bool TPlatformWindow::Impl::Create() {
    Uint32 flags = SDL_WINDOW_OPENGL | (Bordered ? 0 : SDL_WINDOW_BORDERLESS) |
                   (Visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Window* created = SDL_CreateWindow(Caption.c_str(), Left, Top, Width, Height, flags);
    if (!created) {
        Error = std::string("cannot create window: ") + SDL_GetError();
        return false;
    }
    Destroy();
    Window = created;
    Error.clear();
    return true;
}

void TPlatformWindow::Impl::Destroy() {
    if (Window) SDL_DestroyWindow(Window);
    Window = nullptr;
}

TPlatformWindow::TPlatformWindow(const std::string& caption, int width, int height) : Self(new Impl) {
    Self->Caption = caption;
    Self->Width = width;
    Self->Height = height;
    if (Application::InitializeVideo()) {
        Self->Create();
    } else {
        Self->Error = "cannot create window: " + Sdl.VideoError;
        if (!Sdl.NoDisplayReported) {
            Sdl.NoDisplayReported = true;
            Log("window", "%s", Sdl.VideoError.c_str());
        }
    }
    Sdl.AllWindows.push_back(this);
}

TPlatformWindow::~TPlatformWindow() {
    Sdl.AllWindows.erase(std::remove(Sdl.AllWindows.begin(), Sdl.AllWindows.end(), this),
                         Sdl.AllWindows.end());
    Self->Destroy();
}

const std::string& TPlatformWindow::GetError() const {
    return Self->Error;
}

void TPlatformWindow::Show() {
    Self->Visible = true;
    if (Self->Window) {
        SDL_ShowWindow(Self->Window);
        SDL_RaiseWindow(Self->Window);
    }
}

void TPlatformWindow::SetBounds(int left, int top, int width, int height) {
    Self->Left = left;
    Self->Top = top;
    Self->Width = width;
    Self->Height = height;
    if (Self->Window) {
        SDL_SetWindowPosition(Self->Window, left, top);
        SDL_SetWindowSize(Self->Window, width, height);
    }
}

void TPlatformWindow::SetBordered(bool bordered) {
    Self->Bordered = bordered;
    if (Self->Window) SDL_SetWindowBordered(Self->Window, bordered ? SDL_TRUE : SDL_FALSE);
}

void TPlatformWindow::GetClientSize(int& width, int& height) const {
    if (Self->Window) {
        SDL_GetWindowSize(Self->Window, &width, &height);
    } else {
        width = height = 0;
    }
}

//----------------------------------------------------------------------------------------------------------
// Application

bool Application::InitializeVideo() {
    if (Sdl.Video != TSdlVideo::NotTried) return Sdl.Video == TSdlVideo::Ready;
    Sdl.Video = TSdlVideo::NoDisplay;
    // Left to itself SDL falls back to drawing offscreen when it finds no display: the demo would run unseen,
    // with nothing to press Escape. Offscreen video only when it was asked for by name.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driverAsked = asked && *asked;
    if (!driverAsked && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        Sdl.VideoError = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return false;
    }
    // The application handles SIGINT, SIGTERM and SIGHUP itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Sdl.VideoError = std::string("no display: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (headless && !driverAsked) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::string where;
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (!IsSet(variable)) continue;
            where += (where.empty() ? "" : ", ") + std::string(variable) + "=" + std::getenv(variable);
        }
        Sdl.VideoError = "no display (none could be opened at " + where + ")";
        return false;
    }
    Sdl.Offscreen = headless;
    // Defaults for windows whose pixel format is never chosen (tests, tools): true colour, depth, stencil.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Sdl.Video = TSdlVideo::Ready;
    return true;
}

const std::string& Application::VideoError() {
    return Sdl.VideoError;
}

void Application::UseOffscreenVideo() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

void Application::ProcessMessages() {
    if (Sdl.Video != TSdlVideo::Ready) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            RequestTermination(0);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestTermination(0);
            break;
        case SDL_KEYDOWN: {
            TPlatformWindow* window = FindPlatformWindow(event.key.windowID);
            if (!window && !Sdl.AllWindows.empty()) window = Sdl.AllWindows.front();
            const int key = VirtualKeyOf(event.key.keysym.sym);
            if (window && key) DeliverKeyDown(*window, key, (event.key.keysym.mod & KMOD_SHIFT) != 0);
            break;
        }
        default:
            break;
        }
    }
}

bool Application::ClaimSoleRun(const char*) {
    return true;
}

void Application::ShowCursor(bool visible) {
    if (Sdl.Video == TSdlVideo::Ready) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}
