// The capture tool's command line: what to capture, checked and bounded before any work starts.
#pragma once

#include <string>
#include <vector>

// Bounds that keep a mistyped number from starting a run of days or a count that overflows.
constexpr double kMinCaptureFps = 1.0, kMaxCaptureFps = 240.0;
constexpr long kMaxThumbnails = 10000;

// What the capture draws with: the system's fixed-function OpenGL, or FixedGL (our own subset over OpenGL ES
// 3.0, the one the browser build draws with) so that the two can be compared.
enum class TCaptureGL { System, FixedGL };

struct TCaptureOptions {
    std::vector<double> Times; // centiseconds, each at least 0
    bool HaveRange = false;    // a video: From, To (at most the end mark), Fps
    double From = 0, To = 0, Fps = 60;
    double Every = 4; // seconds between thumbnails
    std::string Out, Sheet;
    TCaptureGL GL = TCaptureGL::System;

    // The video's frames: how many, and the time of the n-th.
    long GetFrameCount() const;
    double GetFrameTime(long n) const { return From + static_cast<double>(n) * 100.0 / Fps; }
    long GetThumbnailCount() const;
};

// A usage problem, naming the option; the program ends with status 2.
struct TCaptureUsageError {
    std::string Problem;
};

// Reads the arguments (argv[1] on); false for --help. Raises TCaptureUsageError.
bool ParseCaptureOptions(int argc, const char* const* argv, TCaptureOptions& options);

extern const char* const kCaptureUsage;
