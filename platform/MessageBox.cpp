// Modal message boxes through SDL, or through a reporter installed by headless tools and tests.
#include "MessageBox.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace {
TMessageReporter Reporter;
}

void ShowMessageBox(const std::string& caption, const std::string& text) {
    if (Reporter) {
        Reporter(caption, text);
        return;
    }
    // Without a display the box cannot be shown; the text still reaches the user.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
}

TMessageReporter SetMessageReporter(TMessageReporter reporter) {
    TMessageReporter previous = std::move(Reporter);
    Reporter = std::move(reporter);
    return previous;
}

TMessageReporter StderrMessageReporter() {
    return [](const std::string& caption, const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    };
}
