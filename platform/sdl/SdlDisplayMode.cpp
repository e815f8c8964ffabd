// The temporary display-mode switch over SDL: an exact mode of the display, taken by the main window in
// full screen; leaving full screen hands the user's mode back.
#include "platform/DisplayMode.h"

#include "platform/Backend.h"
#include "platform/sdl/SdlPlatform.h"

#include <atomic>

namespace {

// The window in full screen, for a crash to take out of it.
std::atomic<SDL_Window*> FullScreen{nullptr};

void LeaveFullScreenAfterCrash() {
    if (SDL_Window* window = FullScreen.load()) SDL_SetWindowFullscreen(window, 0);
}

// 32 bits per pixel is reported by SDL as 24 bits of colour in 4 bytes.
TDisplayModeOffer OfferOf(const SDL_DisplayMode& mode) {
    return {mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)),
            static_cast<int>(SDL_BYTESPERPIXEL(mode.format))};
}

} // namespace

bool ApplyDisplayMode(TPlatformWindow& fullScreenWindow, const TPlatformDisplayMode& mode) {
    SDL_Window* window = SdlWindowOf(fullScreenWindow).Window;
    if (!window) return false;
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_DisplayMode current;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &current) != 0) return false;
    std::vector<SDL_DisplayMode> modes;
    std::vector<TDisplayModeOffer> offers;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode candidate;
        if (SDL_GetDisplayMode(display, i, &candidate) != 0) continue;
        modes.push_back(candidate);
        offers.push_back(OfferOf(candidate));
    }
    const int chosen = ChooseDisplayMode(offers, OfferOf(current), mode);
    if (chosen < 0) return false;
    if (SDL_SetWindowDisplayMode(window, &modes[static_cast<size_t>(chosen)]) != 0) return false;
    FullScreen = window;
    Backend::SetCrashRestore(LeaveFullScreenAfterCrash);
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

void RestoreDisplayMode(TPlatformWindow& fullScreenWindow) {
    FullScreen = nullptr;
    if (SDL_Window* window = SdlWindowOf(fullScreenWindow).Window) SDL_SetWindowFullscreen(window, 0);
}
