// The capture tool's command line.
#include "tools/capture/CaptureOptions.h"

#include "contract/DemoFacts.h"
#include "platform/Log.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns the argument list into a TCaptureOptions in one pass from left to right, then checks the
// options against each other. Each value reader gets the loop index by reference and leaves it on
// the value it took, so the loop's own step goes on to the next option. Bad input is thrown as
// TCaptureUsageError, in the pass or after it. The frame and thumbnail counts are worked out from
// the stored fields on each call, so they hold only once those fields are final.
const char* const kCaptureUsage =
    "usage: vellum_capture --time T [--time T ...] --out DIR\n"
    "       vellum_capture --from T0 --to T1|end --fps N --out FILE.mp4|DIR\n"
    "       vellum_capture --contact-sheet FILE.png [--every SECONDS]\n"
    "       vellum_capture --from T0 --to T1|end --segment K/N --out DIR\n"
    "       vellum_capture join DIR --out FILE.mp4|FILE.mkv\n"
    "Each takes --size WxH (the 4:3 picture fitted and centred, default 800x600), --supersample N (N x N\n"
    "samples a pixel, averaged in linear light) and --gl system|fixedgl: draw with the system's OpenGL (the default) or through FixedGL, the\n"
    "fixed-function subset over OpenGL ES 3.0 the browser build draws with (the plug-ins then come from\n"
    "the fixedgl folder beside the program).\n"
    "Times are demo times in centiseconds (hundredths of a second) from 0; \"end\" is the end of the show.\n"
    "--time plays the demo through to each time at 60 frames a second, so a picture shows what the video\n"
    "at 60 fps from 0 shows at that time; past the end of the show it is the last frame the demo drew.\n"
    "--quality quick|release|lossless: x264 ultrafast (the default), x264 High for upload, or FFV1.\n"
    "--segment K/N renders the K-th of N equal stretches of a video into DIR/segment-K-of-N.mkv (lossless);\n"
    "join checks that every frame of DIR's segments is there once and writes the video with the music.\n"
    "--jobs J renders a video as segments in J processes and joins them.\n"
    "A video into a directory is one numbered PNG per frame. N is from 1 to 240; a contact sheet holds at\n"
    "most 10000 thumbnails.\n"
    "Run it from a demo directory, as the demo itself.\n";

namespace {

// Six significant digits without trailing zeros: 0.5 gives "0.5", where std::to_string would give
// "0.500000".
std::string Shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// On entry i is at the option, on return at its value, so callers can quote argv[i] in their own
// messages. Negative numbers pass; a caller that cannot take them checks for itself.
double Number(int& i, int argc, const char* const* argv, bool endAllowed = false) {
    const std::string option = argv[i];
    if (i + 1 >= argc) throw TCaptureUsageError{option + " needs a number"};
    const char* text = argv[++i];
    if (endAllowed && std::strcmp(text, "end") == 0) return kEndMarkTime;
    char* rest = nullptr;
    const double value = std::strtod(text, &rest);
    // Refuses text with no number ("abc" or an empty string), anything after the number ("12x"),
    // and "inf", "nan" or an overflow such as "1e999".
    if (rest == text || *rest || !std::isfinite(value)) {
        throw TCaptureUsageError{option + " needs a number, not \"" + text + "\""};
    }
    return value;
}

// A demo time: the show starts at 0.
double Time(int& i, int argc, const char* const* argv, bool endAllowed = false) {
    // Copied first, because Number moves i on to the value.
    const std::string option = argv[i];
    const double time = Number(i, argc, argv, endAllowed);
    if (time < 0) throw TCaptureUsageError{option + " " + argv[i] + " is before the show starts (at 0)"};
    return time;
}

// An empty string is accepted here. For --out it then counts as not given in the checks at the end
// of ParseCaptureOptions.
std::string Text(int& i, int argc, const char* const* argv) {
    const std::string option = argv[i];
    if (i + 1 >= argc) throw TCaptureUsageError{option + " needs a file name"};
    return argv[++i];
}

// Goes by the value, not the spelling: "2.0" and "1e1" pass as 2 and 10. The range is tested while
// the value is still a double, since casting one too large for an int is undefined.
int WholeNumber(int& i, int argc, const char* const* argv, int least, int most) {
    const std::string option = argv[i];
    const double value = Number(i, argc, argv);
    if (value != std::floor(value) || value < least || value > most) {
        throw TCaptureUsageError{option + " needs a whole number from " + std::to_string(least) + " to " +
                                 std::to_string(most) + ", not " + argv[i]};
    }
    return static_cast<int>(value);
}

// "AxB" (or "A/B") into two whole numbers; false when it is not that.
bool Pair(const char* text, char separator, long& a, long& b) {
    // Base 10 matters: the "x" in "0x10" then ends the first number instead of starting a
    // hexadecimal one. A number too large for a long comes back as its limit, which the callers'
    // range checks refuse. On false, a and b may already have been changed.
    char* rest = nullptr;
    a = std::strtol(text, &rest, 10);
    if (rest == text || *rest != separator) return false;
    const char* second = rest + 1;
    b = std::strtol(second, &rest, 10);
    // The second number must be there and end the text, so "3/" and "3/8x" fail. strtol would take
    // a sign, so a minus on either number and a plus on the second are ruled out by hand.
    return rest != second && !*rest && text[0] != '-' && second[0] != '-' && second[0] != '+';
}

} // namespace

// k counts from 1 and end is one past the last frame. One segment's end is the next one's first,
// so nothing is lost or doubled: 100 frames in 3 segments give 0-33, 33-66 and 66-100. With n at 0
// or below, the range is the whole video.
void TCaptureOptions::SegmentFrames(int k, int n, long& first, long& end) const {
    const long frames = GetFrameCount();
    if (n <= 0) {
        first = 0, end = frames;
        return;
    }
    // Multiplied as long long, because long has 32 bits on Windows and frames times k could
    // overflow it.
    first = static_cast<long>(static_cast<long long>(frames) * (k - 1) / n);
    end = static_cast<long>(static_cast<long long>(frames) * k / n);
}

long TCaptureOptions::GetFrameCount() const {
    // From and To are centiseconds, hence the division by 100: 7680 to 8000 at 60 fps is 320 * 60
    // / 100 = 192 frames. A very short range can round to 0.
    return std::lround((To - From) * Fps / 100.0);
}

// Every is in seconds, unlike the demo times. The added one counts the start: a 120 s show at
// every 50 s gives floor(2.4) + 1 = 3. ParseCaptureOptions repeats this formula for its limit, so
// the two must change together.
long TCaptureOptions::GetThumbnailCount() const {
    return static_cast<long>(std::floor(kEndMarkTime / (Every * 100.0))) + 1;
}

// Returns false for --help alone, leaving o filled only as far as the pass had come and without
// the final checks. An error in an argument before --help is still thrown.
bool ParseCaptureOptions(int argc, const char* const* argv, TCaptureOptions& o) {
    // Flags are needed because 0 is a valid start, so From's value cannot tell whether --from was
    // given.
    bool haveFrom = false, haveTo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            return false;
        } else if (a == "--time") {
            // May be repeated; the times keep their order and duplicates stay.
            o.Times.push_back(Time(i, argc, argv));
        } else if (a == "--from") {
            o.From = Time(i, argc, argv), haveFrom = true;
        } else if (a == "--to") {
            // Read with Number, not Time: a negative end needs no check here, since From is never
            // below 0 and the order check below refuses it.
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
            // Negated so that an infinite count, from a step near zero, is refused too.
            if (!(thumbnails <= kMaxThumbnails)) {
                // The step suggested is the formula turned round: with a limit of 101, a 1000 s
                // show needs 1000 / 100 = 10 s, which gives 100 + 1 thumbnails.
                throw TCaptureUsageError{"--every " + std::string(argv[i]) + " gives " + Shown(thumbnails) +
                                         " thumbnails, more than " + std::to_string(kMaxThumbnails) +
                                         "; take --every " +
                                         Shown(kEndMarkTime / 100.0 / (kMaxThumbnails - 1)) + " or more"};
            }
        } else if (a == "--out") {
            o.Out = Text(i, argc, argv);
        } else if (a == "--gl") {
            // A missing value becomes an empty string, so one error serves both cases and quotes
            // the word only if there was one.
            const std::string gl = i + 1 < argc ? argv[++i] : "";
            if (gl == "system") {
                o.GL = TCaptureGL::System;
            } else if (gl == "fixedgl") {
                o.GL = TCaptureGL::FixedGL;
            } else {
                throw TCaptureUsageError{"--gl needs system or fixedgl" +
                                         (gl.empty() ? std::string() : ", not \"" + gl + "\"")};
            }
        } else if (a == "--size") {
            const std::string option = a;
            if (i + 1 >= argc) throw TCaptureUsageError{"--size needs WxH, e.g. 1920x1080"};
            long w = 0, h = 0;
            const char* text = argv[++i];
            if (!Pair(text, 'x', w, h)) {
                throw TCaptureUsageError{"--size needs WxH, e.g. 1920x1080, not \"" + std::string(text) + "\""};
            }
            // Even sides: the players' 4:2:0 colour halves both.
            if (w < kMinCaptureSide || h < kMinCaptureSide || w > kMaxCaptureSide || h > kMaxCaptureSide ||
                w % 2 || h % 2) {
                throw TCaptureUsageError{"--size " + std::string(text) + ": each side even, from " +
                                         std::to_string(kMinCaptureSide) + " to " +
                                         std::to_string(kMaxCaptureSide)};
            }
            o.Width = static_cast<int>(w), o.Height = static_cast<int>(h);
        } else if (a == "--supersample") {
            o.Supersample = WholeNumber(i, argc, argv, 1, kMaxSupersample);
        } else if (a == "--jobs") {
            // At least 1 when given, as is Segments, so the checks below can read nonzero as
            // "given".
            o.Jobs = WholeNumber(i, argc, argv, 1, kMaxJobs);
        } else if (a == "--quality") {
            const std::string q = i + 1 < argc ? argv[++i] : "";
            if (q == "quick") {
                o.Quality = TCaptureQuality::Quick;
            } else if (q == "release") {
                o.Quality = TCaptureQuality::Release;
            } else if (q == "lossless") {
                o.Quality = TCaptureQuality::Lossless;
            } else {
                throw TCaptureUsageError{"--quality needs quick, release or lossless" +
                                         (q.empty() ? std::string() : ", not \"" + q + "\"")};
            }
        } else if (a == "--segment") {
            if (i + 1 >= argc) throw TCaptureUsageError{"--segment needs K/N, e.g. 3/8"};
            long k = 0, n = 0;
            const char* text = argv[++i];
            // Pair comes first, so k and n are compared only once both are parsed. "0/8" and "9/8"
            // are refused here, and the limit on n lets both fit an int.
            if (!Pair(text, '/', k, n) || n < 1 || n > kMaxSegments || k < 1 || k > n) {
                throw TCaptureUsageError{"--segment needs K/N with 1 <= K <= N <= " +
                                         std::to_string(kMaxSegments) + ", not \"" + std::string(text) + "\""};
            }
            o.Segment = static_cast<int>(k), o.Segments = static_cast<int>(n);
        } else if (a == "--report-progress") {
            o.ProgressFile = Text(i, argc, argv);
        } else if (a == "--contact-sheet") {
            o.Sheet = Text(i, argc, argv);
        } else {
            // Bare words end here too, so the usage's join form cannot pass through this parser.
            throw TCaptureUsageError{"unknown argument " + a};
        }
    }
    // Either half counts as asking for a video, so --from alone gets the message about what a
    // video needs, not the one about choosing a mode.
    o.HaveRange = haveFrom || haveTo;
    // Adds the conditions as 0 or 1: no mode and two modes at once both fail the test for exactly
    // one.
    const int modes = (!o.Times.empty()) + o.HaveRange + !o.Sheet.empty();
    if (modes != 1) throw TCaptureUsageError{"choose one of --time, --from/--to or --contact-sheet"};
    if (o.HaveRange) {
        if (!haveFrom || !haveTo || o.Out.empty()) {
            throw TCaptureUsageError{"a video needs --from T0 --to T1 --out FILE.mp4|DIR"};
        }
        // Cut before the order check and before frames are counted. If both ends lie past the
        // show, To drops to its end and the check below then refuses the range.
        if (o.To > kEndMarkTime) {
            Log("capture", "--to %.6g is past the end of the show; capturing to %.6g", o.To, kEndMarkTime);
            o.To = kEndMarkTime;
        }
        if (o.To <= o.From) throw TCaptureUsageError{"--from must be before --to"};
    }
    // A contact sheet is exempt, as its own option names the file.
    if (!o.Times.empty() && o.Out.empty()) throw TCaptureUsageError{"--out DIR is missing"};
    if ((o.Segments || o.Jobs) && !o.HaveRange) {
        throw TCaptureUsageError{"--segment and --jobs split a video: they need --from and --to"};
    }
    if (o.Segments && o.Jobs) throw TCaptureUsageError{"choose one of --segment and --jobs"};
    // More segments than frames would leave some empty: 2 frames in 3 segments make the first 0-0.
    // Counting here relies on From, To and Fps being final.
    if (o.Segments && o.Segments > o.GetFrameCount()) {
        throw TCaptureUsageError{"--segment: " + std::to_string(o.Segments) + " segments for " +
                                 std::to_string(o.GetFrameCount()) + " frames"};
    }
    return true;
}
