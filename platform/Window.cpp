// Windows over SDL, the message pump and the termination request.
#include "WindowImpl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
std::vector<TPlatformWindow*> AllWindows;
std::atomic<bool> TerminateRequested{false};
bool VideoReady = false;

void OnSignal(int) {
    TerminateRequested = true;
}

// Windows virtual-key codes for the SDL keys the demo's handlers can see.
int VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    switch (key) {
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

TPlatformWindow* FindPlatformWindow(Uint32 windowId) {
    for (TPlatformWindow* window : AllWindows) {
        SDL_Window* sdl = window->GetImpl().Window;
        if (sdl && SDL_GetWindowID(sdl) == windowId) return window;
    }
    return nullptr;
}

//----------------------------------------------------------------------------------------------------------
// TPlatformWindow

bool TPlatformWindow::Impl::Create() {
    Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | (Visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Window* created = SDL_CreateWindow(Caption.c_str(), Left, Top, Width, Height, flags);
    if (!created) {
        std::fprintf(stderr, "window: cannot create window: %s\n", SDL_GetError());
        return false;
    }
    Destroy();
    Window = created;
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
    if (Application::InitializeVideo()) Self->Create();
    AllWindows.push_back(this);
}

TPlatformWindow::~TPlatformWindow() {
    AllWindows.erase(std::remove(AllWindows.begin(), AllWindows.end(), this), AllWindows.end());
    Self->Destroy();
}

void TPlatformWindow::Show() {
    Self->Visible = true;
    if (Self->Window) {
        SDL_ShowWindow(Self->Window);
        SDL_RaiseWindow(Self->Window);
    }
}

void TPlatformWindow::Hide() {
    Self->Visible = false;
    if (Self->Window) SDL_HideWindow(Self->Window);
}

bool TPlatformWindow::IsVisible() const {
    return Self->Visible;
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
    if (VideoReady) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window: no display: %s\n", SDL_GetError());
        return false;
    }
    // Defaults for windows whose pixel format is never chosen (tests, tools): true colour, depth, stencil.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    VideoReady = true;
    return true;
}

void Application::UseOffscreenVideo() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

void Application::ProcessMessages() {
    if (!VideoReady) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            TerminateRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) TerminateRequested = true;
            break;
        case SDL_KEYDOWN: {
            TPlatformWindow* window = FindPlatformWindow(event.key.windowID);
            if (!window && !AllWindows.empty()) window = AllWindows.front();
            int key = VirtualKeyOf(event.key.keysym.sym);
            if (window && key && window->OnKeyDown) window->OnKeyDown(key);
            break;
        }
        default:
            break;
        }
    }
}

void Application::Terminate() {
    TerminateRequested = true;
}

bool Application::Terminated() {
    return TerminateRequested;
}

void Application::InstallSignalHandlers() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

void Application::ShowCursor(bool visible) {
    if (VideoReady) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void PlatformSleep(unsigned milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}
