// The capture tool's command line.
#include "tools/capture/CaptureOptions.h"

#include "contract/DemoFacts.h"
#include "platform/Log.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const kCaptureUsage =
    "usage: vellum_capture --time T [--time T ...] --out DIR\n"
    "       vellum_capture --from T0 --to T1|end --fps N --out FILE.mp4|DIR\n"
    "       vellum_capture --contact-sheet FILE.png [--every SECONDS]\n"
    "Each takes --gl system|fixedgl: draw with the system's OpenGL (the default) or through FixedGL, the\n"
    "fixed-function subset over OpenGL ES 3.0 the browser build draws with (the plug-ins then come from\n"
    "the fixedgl folder beside the program).\n"
    "Times are demo times in centiseconds (hundredths of a second) from 0; \"end\" is the end of the show.\n"
    "--time plays the demo through to each time at 60 frames a second, so a picture shows what the video\n"
    "at 60 fps from 0 shows at that time; past the end of the show it is the last frame the demo drew.\n"
    "A video into a directory is one numbered PNG per frame. N is from 1 to 240; a contact sheet holds at\n"
    "most 10000 thumbnails.\n"
    "Run it from a demo directory, as the demo itself.\n";

namespace {

std::string Shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

double Number(int& i, int argc, const char* const* argv, bool endAllowed = false) {
    const std::string option = argv[i];
    if (i + 1 >= argc) throw TCaptureUsageError{option + " needs a number"};
    const char* text = argv[++i];
    if (endAllowed && std::strcmp(text, "end") == 0) return kEndMarkTime;
    char* rest = nullptr;
    const double value = std::strtod(text, &rest);
    if (rest == text || *rest || !std::isfinite(value)) {
        throw TCaptureUsageError{option + " needs a number, not \"" + text + "\""};
    }
    return value;
}

// A demo time: the show starts at 0.
double Time(int& i, int argc, const char* const* argv, bool endAllowed = false) {
    const std::string option = argv[i];
    const double time = Number(i, argc, argv, endAllowed);
    if (time < 0) throw TCaptureUsageError{option + " " + argv[i] + " is before the show starts (at 0)"};
    return time;
}

std::string Text(int& i, int argc, const char* const* argv) {
    const std::string option = argv[i];
    if (i + 1 >= argc) throw TCaptureUsageError{option + " needs a file name"};
    return argv[++i];
}

} // namespace

long TCaptureOptions::GetFrameCount() const {
    return std::lround((To - From) * Fps / 100.0);
}

long TCaptureOptions::GetThumbnailCount() const {
    return static_cast<long>(std::floor(kEndMarkTime / (Every * 100.0))) + 1;
}

bool ParseCaptureOptions(int argc, const char* const* argv, TCaptureOptions& o) {
    bool haveFrom = false, haveTo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            return false;
        } else if (a == "--time") {
            o.Times.push_back(Time(i, argc, argv));
        } else if (a == "--from") {
            o.From = Time(i, argc, argv), haveFrom = true;
        } else if (a == "--to") {
            o.To = Number(i, argc, argv, true), haveTo = true;
        } else if (a == "--fps") {
            o.Fps = Number(i, argc, argv);
            if (!(o.Fps >= kMinCaptureFps && o.Fps <= kMaxCaptureFps)) {
                throw TCaptureUsageError{"--fps " + std::string(argv[i]) + " is out of range: from " +
                                         Shown(kMinCaptureFps) + " to " + Shown(kMaxCaptureFps) +
                                         " frames a second"};
            }
        } else if (a == "--every") {
            o.Every = Number(i, argc, argv);
            if (o.Every <= 0) throw TCaptureUsageError{"--every must be positive"};
            // Counted in floating point: a tiny step gives more thumbnails than an integer holds.
            const double thumbnails = std::floor(kEndMarkTime / (o.Every * 100.0)) + 1;
            if (!(thumbnails <= kMaxThumbnails)) {
                throw TCaptureUsageError{"--every " + std::string(argv[i]) + " gives " + Shown(thumbnails) +
                                         " thumbnails, more than " + std::to_string(kMaxThumbnails) +
                                         "; take --every " +
                                         Shown(kEndMarkTime / 100.0 / (kMaxThumbnails - 1)) + " or more"};
            }
        } else if (a == "--out") {
            o.Out = Text(i, argc, argv);
        } else if (a == "--gl") {
            const std::string gl = i + 1 < argc ? argv[++i] : "";
            if (gl == "system") {
                o.GL = TCaptureGL::System;
            } else if (gl == "fixedgl") {
                o.GL = TCaptureGL::FixedGL;
            } else {
                throw TCaptureUsageError{"--gl needs system or fixedgl" +
                                         (gl.empty() ? std::string() : ", not \"" + gl + "\"")};
            }
        } else if (a == "--contact-sheet") {
            o.Sheet = Text(i, argc, argv);
        } else {
            throw TCaptureUsageError{"unknown argument " + a};
        }
    }
    o.HaveRange = haveFrom || haveTo;
    const int modes = (!o.Times.empty()) + o.HaveRange + !o.Sheet.empty();
    if (modes != 1) throw TCaptureUsageError{"choose one of --time, --from/--to or --contact-sheet"};
    if (o.HaveRange) {
        if (!haveFrom || !haveTo || o.Out.empty()) {
            throw TCaptureUsageError{"a video needs --from T0 --to T1 --out FILE.mp4|DIR"};
        }
        if (o.To > kEndMarkTime) {
            Log("capture", "--to %.6g is past the end of the show; capturing to %.6g", o.To, kEndMarkTime);
            o.To = kEndMarkTime;
        }
        if (o.To <= o.From) throw TCaptureUsageError{"--from must be before --to"};
    }
    if (!o.Times.empty() && o.Out.empty()) throw TCaptureUsageError{"--out DIR is missing"};
    return true;
}
