// The capture's progress line.
#include "tools/capture/Progress.h"

#include "platform/Log.h"

#include <cstdio>

namespace {

// Decides on each Show call whether enough time has passed to report, then writes either the
// report file or stderr. The report file is shared by every TProgress in the process and, once
// named, takes over from stderr entirely.
constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kInterval = std::chrono::milliseconds(250);
// A log file keeps every line: fewer of them.
constexpr auto kLogInterval = std::chrono::seconds(5);

std::string ReportFile;

} // namespace

void TProgress::ReportTo(const std::string& file) {
    ReportFile = file;
}

TProgress::TProgress(const char* what, long total)
    : What(what), Total(total), Started(TClock::now()), InPlace(StandardErrorIsTerminal()) {}

TProgress::~TProgress() {
    End();
}

void TProgress::Show(long done) {
    const auto now = TClock::now();
    const bool last = done >= Total;
    if (!ReportFile.empty()) {
        if (!last && now - LastShown < kInterval) return;
        LastShown = now;
        if (std::FILE* file = std::fopen(ReportFile.c_str(), "w")) {
            std::fprintf(file, "%ld %ld\n", done, Total);
            std::fclose(file);
        }
        return;
    }
    // Work whose first line would already be its last prints nothing, even past the quiet start.
    if (!Shown && (now - Started < kQuietStart || last)) return;
    if (Shown && !last && now - LastShown < (InPlace ? kInterval : kLogInterval)) return;
    std::fprintf(stderr, "%scapture: %s %ld/%ld (%.0f%%)%s", InPlace ? "\r" : "", What, done, Total,
                 Total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(Total) : 100.0,
                 InPlace ? "" : "\n");
    Shown = true;
    LastShown = now;
}

void TProgress::End() {
    // Only the in-place line lacks a newline; clearing Shown then lets the destructor follow an
    // explicit End without a second one.
    if (Shown && InPlace) std::fputc('\n', stderr);
    Shown = false;
}
