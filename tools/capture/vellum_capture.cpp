// vellum_capture: renders the demo offline on a clock of its own, to PNG pictures, to an MP4 video with
// the music, or to a contact sheet. Run it from a demo directory, as the demo itself.
#include "tools/capture/CaptureSession.h"
#include "tools/capture/ContactSheet.h"
#include "tools/capture/EncoderFeed.h"
#include "tools/png/PngWriter.h"

#include "parts/Registration.h"
#include "platform/ChildProcess.h"
#include "platform/DemoError.h"
#include "platform/Log.h"
#include "runtime/FastForward.h"
#include "runtime/Timing.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

// Frames between the renderer and ffmpeg: enough to ride out an encoder that is briefly slower (about 8 MB).
constexpr int kFeedSlots = 6;

// x264's cheapest preset: the encoder shares the two cores with llvmpipe, and per frame "ultrafast" costs
// about half the CPU of "veryfast" (4.6 against 10 ms at 800 x 600) for a file about four times the size at
// the same quality setting. Threads are left to x264 (they made no measurable difference in CPU).
const char* const kPreset = "ultrafast";

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct TOptions {
    std::vector<double> Times;
    bool HaveRange = false;
    double From = 0, To = 0, Fps = 60, Every = 4;
    std::string Out, Sheet;
};

const char* const kUsage =
    "usage: vellum_capture --time T [--time T ...] --out DIR\n"
    "       vellum_capture --from T0 --to T1|end --fps N --out FILE.mp4|DIR\n"
    "       vellum_capture --contact-sheet FILE.png [--every SECONDS]\n"
    "Times are demo times in centiseconds (hundredths of a second); \"end\" is the end of the show.\n"
    "--time plays the demo through to each time at 60 frames a second, so a picture shows what the video\n"
    "at 60 fps from 0 shows at that time. A video into a directory is one numbered PNG per frame.\n"
    "Run it from a demo directory, as the demo itself.\n";

// A usage problem: the message goes out with the usage, and the program ends with status 2.
struct TUsageError {
    std::string Problem;
};

double Number(int& i, int argc, char** argv, bool endAllowed = false) {
    const std::string option = argv[i];
    if (i + 1 >= argc) throw TUsageError{option + " needs a number"};
    const char* text = argv[++i];
    if (endAllowed && std::strcmp(text, "end") == 0) return kEndMarkTime;
    char* rest = nullptr;
    const double value = std::strtod(text, &rest);
    if (rest == text || *rest || !std::isfinite(value)) {
        throw TUsageError{option + " needs a number, not \"" + text + "\""};
    }
    return value;
}

std::string Text(int& i, int argc, char** argv) {
    const std::string option = argv[i];
    if (i + 1 >= argc) throw TUsageError{option + " needs a file name"};
    return argv[++i];
}

// Returns false for --help.
bool Parse(int argc, char** argv, TOptions& o) {
    bool haveFrom = false, haveTo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            return false;
        } else if (a == "--time") {
            o.Times.push_back(Number(i, argc, argv));
        } else if (a == "--from") {
            o.From = Number(i, argc, argv), haveFrom = true;
        } else if (a == "--to") {
            o.To = Number(i, argc, argv, true), haveTo = true;
        } else if (a == "--fps") {
            o.Fps = Number(i, argc, argv);
        } else if (a == "--every") {
            o.Every = Number(i, argc, argv);
        } else if (a == "--out") {
            o.Out = Text(i, argc, argv);
        } else if (a == "--contact-sheet") {
            o.Sheet = Text(i, argc, argv);
        } else {
            throw TUsageError{"unknown argument " + a};
        }
    }
    o.HaveRange = haveFrom || haveTo;
    const int modes = (!o.Times.empty()) + o.HaveRange + !o.Sheet.empty();
    if (modes != 1) throw TUsageError{"choose one of --time, --from/--to or --contact-sheet"};
    if (o.HaveRange) {
        if (!haveFrom || !haveTo || o.Fps <= 0 || o.Out.empty())
            throw TUsageError{"--from T0 --to T1 --fps N --out FILE.mp4|DIR, with N > 0"};
        if (o.To > kEndMarkTime) {
            Log("capture", "--to %.6g is past the end of the show; capturing to %.6g", o.To, kEndMarkTime);
            o.To = kEndMarkTime;
        }
        if (o.To <= o.From) throw TUsageError{"--from must be before --to"};
    }
    if (!o.Times.empty() && o.Out.empty()) throw TUsageError{"--out DIR is missing"};
    if (!o.Sheet.empty() && o.Every <= 0) throw TUsageError{"--every must be positive"};
    return true;
}

// Makes the folder and the folders above it, as mkdir -p does.
bool MakeFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        Log("capture", "cannot create %s: %s", folder.c_str(), error.message().c_str());
    return !error;
}

// Where a video goes: a directory of numbered pictures, or a video file that ffmpeg makes.
bool IsPictureFolder(const std::string& out) {
    const std::filesystem::path path(out);
    return std::filesystem::is_directory(path) || out.back() == '/' || !path.has_extension();
}

bool WriteNumberedPng(const std::string& folder, size_t n, const std::vector<uint8_t>& frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06zu.png", n);
    if (WritePng(folder + name, kCaptureWidth, kCaptureHeight, frame)) return true;
    Log("capture", "cannot write %s%s", folder.c_str(), name);
    return false;
}

int CapturePictures(TCaptureSession& session, const TOptions& o) {
    if (!MakeFolder(o.Out)) return 1;
    // Earliest first, so each time is reached by playing on from the one before; the pictures keep the
    // numbers of the order asked for.
    std::vector<size_t> order(o.Times.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return o.Times[a] < o.Times[b]; });
    TFastForward forward(session.GetFramePass());
    const std::vector<uint8_t>* frame = nullptr;
    Clock::duration playingThrough{};
    for (size_t k = 0; k < order.size(); ++k) {
        const double time = o.Times[order[k]];
        // The same time again is the same picture: painting it twice would move per-frame state on.
        if (k == 0 || time != o.Times[order[k - 1]]) {
            const auto start = Clock::now();
            forward.RunTo(time, kEndMarkTime);
            playingThrough += Clock::now() - start;
            frame = &session.RenderFrame(time, forward.DeltaTo(time));
            forward.Ran(time);
        }
        if (!WriteNumberedPng(o.Out, order[k], *frame)) return 1;
    }
    Log("capture", "%lld steps played through in %.2f s to reach the times",
        static_cast<long long>(forward.GetStepCount()), Seconds(playingThrough));
    return 0;
}

// The video's frames, one PNG each, numbered from 000000.
int CaptureVideoPictures(TCaptureSession& session, const TOptions& o) {
    if (!MakeFolder(o.Out)) return 1;
    const long frames = std::lround((o.To - o.From) * o.Fps / 100.0);
    double previous = 0.0;
    for (long n = 0; n < frames; ++n) {
        const double time = o.From + n * 100.0 / o.Fps;
        const auto& frame = session.RenderFrame(time, static_cast<float>(time - previous));
        previous = time;
        if (!WriteNumberedPng(o.Out, static_cast<size_t>(n), frame)) return 1;
    }
    return 0;
}

int CaptureVideo(TCaptureSession& session, const TOptions& o) {
    if (!MakeFolder(std::filesystem::path(o.Out).parent_path())) return 1;
    const long frames = std::lround((o.To - o.From) * o.Fps / 100.0);
    char size[32], rate[32];
    std::snprintf(size, sizeof size, "%dx%d", kCaptureWidth, kCaptureHeight);
    std::snprintf(rate, sizeof rate, "%.6g", o.Fps);
    TChildProcess encoder;
    const std::vector<std::string> command = {
        "ffmpeg",   "-hide_banner", "-loglevel", "error",     "-y",         "-probesize", "32",      "-f",
        "rawvideo", "-pix_fmt",     "rgb24",     "-s",        size,         "-framerate", rate,      "-i",
        "pipe:0",   "-probesize",   "32",        "-f",        "s16le",      "-ar",        "44100",   "-ac",
        "2",        "-i",           "pipe:3",    "-map",      "0:v",        "-map",       "1:a",     "-c:v",
        "libx264",  "-preset",      kPreset,     "-crf",      "18",         "-pix_fmt",   "yuv420p", "-c:a",
        "aac",      "-b:a",         "192k",      "-movflags", "+faststart", o.Out};
    if (!encoder.Start(command, 1)) {
        Log("capture", "cannot start ffmpeg");
        return 1;
    }
    // A frame goes into the pipe in one or two steps instead of twenty-odd.
    encoder.SetInputCapacity(0, kCaptureFrameBytes);
    // The sound track goes through its own pipe from its own thread, so the two writers never wait on each
    // other, whichever input ffmpeg happens to read first.
    std::vector<int16_t> pcm;
    session.MusicStretch(o.From, o.From + frames * 100.0 / o.Fps, pcm);
    bool soundOk = true;
    std::thread sound([&] { soundOk = encoder.Write(1, pcm.data(), pcm.size() * sizeof(int16_t)); });
    // Frames reach ffmpeg from the feed's thread; the loop reads frame n - 1 back while frame n is drawn.
    TEncoderFeed feed(encoder, 0, kCaptureFrameBytes, kFeedSlots);
    const auto started = Clock::now();
    double previous = 0.0;
    bool ok = true;
    for (long n = 0; n < frames && ok; ++n) {
        const double time = o.From + n * 100.0 / o.Fps;
        uint8_t* previousFrame = n > 0 ? feed.Acquire() : nullptr;
        session.QueueFrame(time, static_cast<float>(time - previous), previousFrame);
        previous = time;
        if (previousFrame) ok = feed.Submit();
        if (n % 30 == 0 || n + 1 == frames) {
            std::fprintf(stderr, "\rcapture: frame %ld/%ld (%.0f%%)", n + 1, frames,
                         100.0 * (n + 1) / frames);
        }
    }
    if (ok && frames > 0) {
        session.TakeFrame(feed.Acquire());
        ok = feed.Submit();
    }
    const auto t2 = Clock::now();
    ok = feed.Finish() && ok;
    encoder.CloseInput(0); // the end of the video, which ffmpeg may wait for before taking more sound
    sound.join();
    ok = ok && soundOk;
    std::fprintf(stderr, "\n");
    const int status = encoder.Finish();
    const double draining = Seconds(Clock::now() - t2);
    if (!ok || status != 0) {
        Log("capture", "ffmpeg failed (exit %d)", status);
        return 1;
    }
    // Encoding runs in ffmpeg alongside; what shows here is the time the renderer spent waiting for it (a
    // full ring) and, after the last frame, for ffmpeg to finish the file.
    Log("capture",
        "%ld frames in %.1f s; rendering %.1f s, read-back %.1f s, presenting %.1f s, waiting for the "
        "encoder %.1f s + %.1f s at the end",
        frames, Seconds(Clock::now() - started), session.GetRenderSeconds(), session.GetReadBackSeconds(),
        session.GetPresentSeconds(), feed.GetWaitSeconds(), draining);
    return 0;
}

int CaptureContactSheet(TCaptureSession& session, const TOptions& o) {
    if (!MakeFolder(std::filesystem::path(o.Sheet).parent_path())) return 1;
    // A thumbnail every `Every` seconds, each the frame a straight run at 60 frames a second shows then.
    const int thumbnails = static_cast<int>(std::floor(kEndMarkTime / (o.Every * 100.0))) + 1;
    TContactSheet sheet(thumbnails, 6);
    TFastForward forward(session.GetFramePass());
    for (int k = 0; k < thumbnails; ++k) {
        const double due = k * o.Every * 100.0;
        forward.RunTo(due, kEndMarkTime);
        sheet.Place(k, session.RenderFrame(due, forward.DeltaTo(due)), due / 100.0);
        forward.Ran(due);
    }
    if (!WritePng(o.Sheet, sheet.GetWidth(), sheet.GetHeight(), sheet.GetPixels())) {
        Log("capture", "cannot write %s", o.Sheet.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    TOptions options;
    try {
        if (!Parse(argc, argv, options)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    } catch (const TUsageError& error) {
        std::fprintf(stderr, "capture: %s\n%s", error.Problem.c_str(), kUsage);
        return 2;
    }
    try {
        TCaptureSession session(RegisterDemoParts);
        if (!options.Times.empty()) return CapturePictures(session, options);
        if (options.HaveRange && IsPictureFolder(options.Out)) return CaptureVideoPictures(session, options);
        if (options.HaveRange) return CaptureVideo(session, options);
        return CaptureContactSheet(session, options);
    } catch (const std::exception& error) {
        Log("capture", "%s", error.what());
        return 1;
    }
}
