// The temporary display-mode switch over SDL: an exact mode of the display, taken by the main window in
// full screen; leaving full screen hands the user's mode back.
#include "DisplayMode.h"

#include "WindowImpl.h"

namespace {

TPlatformWindow* ModeWindow = nullptr;
bool Applied = false;

SDL_Window* ModeSdlWindow() {
    return ModeWindow ? ModeWindow->GetImpl().Window : nullptr;
}

// 32 bits per pixel is reported by SDL as 24 bits of colour in 4 bytes.
bool DepthMatches(Uint32 format, int bitsPerPixel) {
    return static_cast<int>(SDL_BITSPERPIXEL(format)) == bitsPerPixel ||
           static_cast<int>(SDL_BYTESPERPIXEL(format)) * 8 == bitsPerPixel;
}

} // namespace

void SetDisplayModeWindow(TPlatformWindow* window) {
    ModeWindow = window;
}

bool ApplyDisplayMode(const TPlatformDisplayMode& mode) {
    SDL_Window* window = ModeSdlWindow();
    if (!window) return false;
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_DisplayMode current;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &current) != 0) return false;
    // Members that were not requested keep the current value.
    const int width = (mode.Fields & DM_PELSWIDTH) ? mode.Width : current.w;
    const int height = (mode.Fields & DM_PELSHEIGHT) ? mode.Height : current.h;
    const int bits = (mode.Fields & DM_BITSPERPEL) ? mode.BitsPerPixel
                                                   : static_cast<int>(SDL_BYTESPERPIXEL(current.format)) * 8;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode candidate;
        if (SDL_GetDisplayMode(display, i, &candidate) != 0) continue;
        if (candidate.w != width || candidate.h != height || !DepthMatches(candidate.format, bits)) continue;
        if (SDL_SetWindowDisplayMode(window, &candidate) != 0) return false;
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) return false;
        Applied = true;
        return true;
    }
    return false;
}

void RestoreDisplayMode() {
    if (!Applied) return;
    Applied = false;
    if (SDL_Window* window = ModeSdlWindow()) SDL_SetWindowFullscreen(window, 0);
}
