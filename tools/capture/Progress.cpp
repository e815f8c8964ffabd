// The capture's progress line.
#include "tools/capture/Progress.h"

#include <cstdio>

namespace {

constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kInterval = std::chrono::milliseconds(250);

} // namespace

TProgress::TProgress(const char* what, long total) : What(what), Total(total), Started(TClock::now()) {}

TProgress::~TProgress() {
    End();
}

void TProgress::Show(long done) {
    const auto now = TClock::now();
    const bool last = done >= Total;
    if (!Shown && (now - Started < kQuietStart || last)) return;
    if (Shown && !last && now - LastShown < kInterval) return;
    std::fprintf(stderr, "\rcapture: %s %ld/%ld (%.0f%%)", What, done, Total,
                 Total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(Total) : 100.0);
    Shown = true;
    LastShown = now;
}

void TProgress::End() {
    if (Shown) std::fputc('\n', stderr);
    Shown = false;
}
