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

// How a video is encoded: quick (the cheapest x264 preset, for looking at), release (x264 High at a
// constant quality that survives a platform's re-encoding) or lossless (FFV1, for masters and segments).
enum class TCaptureQuality { Quick, Release, Lossless };

// Output sizes: at least a thumbnail's, at most what a GL framebuffer of this machine takes.
constexpr int kMinCaptureSide = 64, kMaxCaptureSide = 8192;
constexpr int kMaxSupersample = 8;
constexpr int kMaxJobs = 256, kMaxSegments = 100000;

struct TCaptureOptions {
    std::vector<double> Times; // centiseconds, each at least 0
    bool HaveRange = false;    // a video: From, To (at most the end mark), Fps
    double From = 0, To = 0, Fps = 60;
    double Every = 4; // seconds between thumbnails
    std::string Out, Sheet;
    TCaptureGL GL = TCaptureGL::System;
    int Width = 800, Height = 600; // the output's pixels; the 4:3 picture fits centred in them
    int Supersample = 1;           // N x N samples an output pixel
    TCaptureQuality Quality = TCaptureQuality::Quick;
    int Segment = 0, Segments = 0; // --segment K/N: the K-th (1-based) of N stretches; 0/0 for all
    int Jobs = 0;                  // --jobs J: J processes of its own render the segments; 0: one process
    std::string ProgressFile;      // --report-progress FILE: progress as "done total" there (for --jobs)

    // The video's frames: how many, and the time of the n-th.
    long GetFrameCount() const;
    double GetFrameTime(long n) const { return From + static_cast<double>(n) * 100.0 / Fps; }
    long GetThumbnailCount() const;
    // The frames [first, end) of the segment asked for (all frames without --segment).
    void GetSegmentFrames(long& first, long& end) const { SegmentFrames(Segment, Segments, first, end); }
    void SegmentFrames(int k, int n, long& first, long& end) const;
};

// A usage problem, naming the option; the program ends with status 2.
struct TCaptureUsageError {
    std::string Problem;
};

// Reads the arguments (argv[1] on); false for --help. Raises TCaptureUsageError.
bool ParseCaptureOptions(int argc, const char* const* argv, TCaptureOptions& options);

extern const char* const kCaptureUsage;
