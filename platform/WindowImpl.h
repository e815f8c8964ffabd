// Platform-internal view of a window: the SDL window behind it and what recreating it needs.
#pragma once

#include "platform/Window.h"

#include <SDL2/SDL.h>

struct TPlatformWindow::Impl {
    SDL_Window* Window = nullptr;
    std::string Caption;
    int Left = SDL_WINDOWPOS_CENTERED, Top = SDL_WINDOWPOS_CENTERED;
    int Width = 0, Height = 0;
    bool Visible = false;
    bool Bordered = false;
    int PixelFormat = 0; // the format last set on the surface, 0 for the default one
    std::string Error;   // why the window, its surface or its context could not be made; empty when all are

    // Creates (or re-creates, taking the current GL attributes) the SDL window with the stored geometry.
    bool Create();
    void Destroy();
};

// The platform window an SDL window id belongs to, for routing events; nullptr when none.
TPlatformWindow* FindPlatformWindow(Uint32 windowId);

// True when windows draw into offscreen surfaces (pbuffers) rather than onto a display.
bool VideoIsOffscreen();
