// vellum_capture: renders the demo offline on a clock of its own, to PNG pictures, to an MP4 video with
// the music, or to a contact sheet. Run it from a demo directory, as the demo itself.
#include "tools/capture/CaptureOptions.h"
#include "tools/capture/CaptureSession.h"
#include "tools/capture/ContactSheet.h"
#include "tools/capture/Progress.h"
#include "tools/capture/SegmentJoin.h"
#include "tools/capture/VideoEncoder.h"
#include "tools/capture/VideoFastForward.h"
#include "tools/png/PngWriter.h"

#include "contract/DemoFacts.h"
#include "parts/Registration.h"
#include "platform/Allocator.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/DynamicLibrary.h"
#include "platform/Log.h"
#include "platform/OpenGLTable.h"
#include "platform/Stream.h"
#include "platform/Window.h"
#include "fixedgl/FixedGL.h"
#include "runtime/FastForward.h"
#include "runtime/Timing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

// Exit status of a command line that cannot be carried out as asked.
constexpr int ExitBadArguments = 2;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

//------------------------------------------------------------------------------------------------------------
// [SECTION] Helpers
//------------------------------------------------------------------------------------------------------------

// Makes the folder and the folders above it, as mkdir -p does.
bool MakeFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) Log("capture", "cannot create %s: %s", folder.string().c_str(), error.message().c_str());
    return !error;
}

// Where a video goes: a directory of numbered pictures, or a video file that ffmpeg makes.
bool IsPictureFolder(const std::string& out) {
    if (out.empty()) return false;
    const std::filesystem::path path(out);
    return std::filesystem::is_directory(path) || out.back() == '/' || !path.has_extension();
}

// The folder the capture writes into.
std::filesystem::path TargetFolder(const TCaptureOptions& o) {
    if (!o.Sheet.empty()) return std::filesystem::path(o.Sheet).parent_path();
    if (o.Segments) return o.Out;
    if (o.HaveRange && !IsPictureFolder(o.Out)) return std::filesystem::path(o.Out).parent_path();
    return o.Out;
}

std::string NumberedPngName(const std::string& folder, size_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06zu.png", n);
    return folder + name;
}

bool WriteNumberedPng(const std::string& folder, size_t n, const TCaptureSize& size,
                      const std::vector<uint8_t>& frame) {
    const std::string name = NumberedPngName(folder, n);
    std::string error;
    if (WritePng(name, size.Width, size.Height, frame, error)) return true;
    Log("capture", "cannot write %s: %s", name.c_str(), error.c_str());
    return false;
}

// Every file the capture will write.
std::vector<std::string> OutputFiles(const TCaptureOptions& o) {
    if (!o.Sheet.empty()) return {o.Sheet};
    if (o.Segments) return {SegmentFileName(o.Out, o.Segment, o.Segments)};
    if (o.HaveRange && !IsPictureFolder(o.Out)) return {o.Out};
    const size_t count = o.HaveRange ? static_cast<size_t>(o.GetFrameCount()) : o.Times.size();
    std::vector<std::string> names;
    for (size_t n = 0; n < count; ++n)
        names.push_back(NumberedPngName(o.Out, n));
    return names;
}

// A device, a FIFO or a folder under an output's name would be replaced by the rename (or wait for a
// reader): refused before any work.
bool OutputsAreFiles(const std::vector<std::string>& outputs) {
    for (const std::string& output : outputs) {
        const std::string why = TAtomicFile::WhyNotReplaceable(output);
        if (why.empty()) continue;
        Log("capture", "cannot write %s: %s", output.c_str(), why.c_str());
        return false;
    }
    return true;
}

// Once the demo has started up, every file it read is known: no output takes the place of one.
bool OutputsAreNotInputs(const std::vector<std::string>& outputs) {
    for (const std::string& output : outputs) {
        const std::string input = InputFileAt(output);
        if (input.empty()) continue;
        Log("capture", "%s is the demo's input %s; not writing over it", output.c_str(), input.c_str());
        return false;
    }
    return true;
}

// SIGINT or SIGTERM asked the capture to stop; 0 while none has.
int StopSignal() {
    return Application::TerminationSignal();
}

// A capture stopped by a signal reports it the platform's way.
int StoppedStatus() {
    return Application::TerminationExitStatus();
}

std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The folder beside the program that holds the plug-ins built to draw through FixedGL.
constexpr const char* kFixedGLLibraryFolder = "fixedgl";

// Every GL and GLU call from here on, the plug-ins' too, goes through FixedGL over an OpenGL ES 3.0
// context. False, said, when the plug-ins built for it are missing: the system-GL ones would draw into a
// context they were not made for.
bool DrawThroughFixedGL() {
    const std::filesystem::path folder = std::filesystem::u8path(ProgramDirectory()) / kFixedGLLibraryFolder;
    for (const char* name : {kFxPlugLibraryName, kQuillLibraryName}) {
        // The loader matches file names ignoring case.
        const std::string wanted = Lowered(LibraryFileName(name));
        std::error_code error;
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            found = found || Lowered(entry.path().filename().string()) == wanted;
        if (!found) {
            Log("capture", "--gl fixedgl: %s is not in %s; build the plug-ins for FixedGL",
                LibraryFileName(name).c_str(), folder.u8string().c_str());
            return false;
        }
    }
    TGLSource source;
    source.Name = "FixedGL";
    source.GetProcAddress = FixedGLGetProcAddress;
    source.Start = FixedGLInit;
    source.ContextsAreES = true;
    source.LibraryFolder = kFixedGLLibraryFolder;
    UseGLSource(source);
    // A comparison with an effect missing compares nothing: a plug-in that does not load ends the capture
    // here, where the demo would only warn and draw on without it.
    for (const char* name : {kFxPlugLibraryName, kQuillLibraryName}) {
        if (!LoadDynamicLibrary(name)) {
            Log("capture", "--gl fixedgl: cannot load %s: %s", name, DynamicLibraryLastError().c_str());
            return false;
        }
    }
    return true;
}

//------------------------------------------------------------------------------------------------------------
// [SECTION] Modes
//------------------------------------------------------------------------------------------------------------

int CapturePictures(TCaptureSession& session, const TCaptureOptions& o) {
    // Past the end mark the picture is the frame the demo leaves on screen there.
    const double last = FastForwardLastStepTime(kEndMarkTime);
    std::vector<double> times(o.Times);
    size_t late = 0;
    for (double& t : times) {
        if (IsPastTheEnd(t)) t = last, ++late;
    }
    if (late == 1) {
        Log("capture",
            "one time is past the end of the show (%.2f): its picture is the last frame the demo draws, at "
            "%.2f, which it keeps on screen",
            kEndMarkTime, last);
    } else if (late > 1) {
        Log("capture",
            "%zu times are past the end of the show (%.2f): their pictures are the last frame the demo "
            "draws, at %.2f, which it keeps on screen",
            late, kEndMarkTime, last);
    }
    // Earliest first, so each time is reached by playing on from the one before; the pictures keep the
    // numbers of the order asked for.
    std::vector<size_t> order(times.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times[a] < times[b]; });
    TFastForward forward(session.GetFramePass());
    const std::vector<uint8_t>* frame = nullptr;
    Clock::duration playingThrough{};
    TProgress progress("picture", static_cast<long>(order.size()));
    size_t written = 0;
    for (size_t k = 0; k < order.size() && !StopSignal(); ++k) {
        const double time = times[order[k]];
        // The same time again is the same picture: painting it twice would move per-frame state on.
        if (k == 0 || time != times[order[k - 1]]) {
            const auto start = Clock::now();
            forward.RunTo(time, kEndMarkTime);
            playingThrough += Clock::now() - start;
            frame = &session.RenderFrame(time, forward.DeltaTo(time));
            forward.Ran(time);
        }
        if (!WriteNumberedPng(o.Out, order[k], session.GetSize(), *frame)) return 1;
        progress.Show(static_cast<long>(++written));
    }
    progress.End();
    if (StopSignal()) {
        Log("capture", "stopped by %s: %zu of %zu pictures written (the earliest times)",
            SignalName(StopSignal()).c_str(), written, order.size());
        return StoppedStatus();
    }
    Log("capture", "%lld steps played through in %.2f s to reach the times",
        static_cast<long long>(forward.GetStepCount()), Seconds(playingThrough));
    return 0;
}

// The video's frames, one PNG each, numbered from 000000.
int CaptureVideoPictures(TCaptureSession& session, const TCaptureOptions& o) {
    const long frames = o.GetFrameCount();
    // The first frame follows a straight run to it, as a --time picture there does.
    TFastForward forward(session.GetFramePass());
    forward.RunTo(o.From, kEndMarkTime);
    TProgress progress("frame", frames);
    long n = 0;
    for (; n < frames && !StopSignal(); ++n) {
        const double time = o.GetFrameTime(n);
        const auto& frame = session.RenderFrame(time, forward.DeltaTo(time));
        forward.Ran(time);
        if (!WriteNumberedPng(o.Out, static_cast<size_t>(n), session.GetSize(), frame)) return 1;
        progress.Show(n + 1);
    }
    progress.End();
    if (StopSignal()) {
        Log("capture", "stopped by %s: %s holds the first %ld of %ld frames",
            SignalName(StopSignal()).c_str(), o.Out.c_str(), n, frames);
        return StoppedStatus();
    }
    return 0;
}

int CaptureVideo(TCaptureSession& session, TVideoEncoder& encoder, const TCaptureOptions& o) {
    // A segment holds frames [first, first + frames) of the video, without sound: the join adds it.
    long first = 0, end = 0;
    o.GetSegmentFrames(first, end);
    const long frames = end - first;
    if (!o.Segments) {
        std::vector<int16_t> pcm;
        session.MusicStretch(o.From, o.GetFrameTime(frames), pcm);
        encoder.StartSound(std::move(pcm));
    }
    TVideoFastForward forward(session.GetFramePass());
    forward.RunToFrame(o, first, kEndMarkTime);
    // The loop reads frame n - 1 back while frame n is drawn.
    const auto started = Clock::now();
    TProgress progress("frame", frames);
    long queued = 0;
    bool ok = true;
    for (long n = 0; n < frames && ok && !StopSignal(); ++n) {
        const double time = o.GetFrameTime(first + n);
        uint8_t* previousFrame = n > 0 ? encoder.AcquireFrame() : nullptr;
        session.QueueFrame(time, forward.DeltaTo(time), previousFrame);
        forward.Ran(time);
        queued = n + 1;
        if (previousFrame) ok = encoder.SubmitFrame();
        progress.Show(n + 1);
    }
    if (ok && queued > 0) {
        session.TakeFrame(encoder.AcquireFrame());
        ok = encoder.SubmitFrame();
    }
    progress.End();
    const int signal = StopSignal();
    if (signal && queued == 0) {
        Log("capture", "stopped by %s before the first frame; %s not written", SignalName(signal).c_str(),
            o.Out.c_str());
        return StoppedStatus();
    }
    const auto t2 = Clock::now();
    std::string error;
    if (!encoder.Finish(signal != 0, error)) {
        Log("capture", "%s", error.c_str());
        return 1;
    }
    if (signal) {
        Log("capture", "stopped by %s: %s holds the first %ld of %ld frames (%.2f s)",
            SignalName(signal).c_str(), o.Out.c_str(), queued, frames, static_cast<double>(queued) / o.Fps);
        return StoppedStatus();
    }
    // Encoding runs in ffmpeg alongside; what shows here is the time the renderer spent waiting for it (a
    // full ring) and, after the last frame, for ffmpeg to finish the file.
    Log("capture",
        "%ld frames in %.1f s; rendering %.1f s, read-back %.1f s, presenting %.1f s, waiting for the "
        "encoder %.1f s + %.1f s at the end",
        frames, Seconds(Clock::now() - started), session.GetRenderSeconds(), session.GetReadBackSeconds(),
        session.GetPresentSeconds(), encoder.GetWaitSeconds(), Seconds(Clock::now() - t2));
    return 0;
}

int CaptureContactSheet(TCaptureSession& session, const TCaptureOptions& o) {
    // A thumbnail every `Every` seconds, each the frame a straight run at 60 frames a second shows then.
    const long thumbnails = o.GetThumbnailCount();
    TContactSheet sheet(static_cast<int>(thumbnails), 6);
    TFastForward forward(session.GetFramePass());
    TProgress progress("thumbnail", thumbnails);
    for (long k = 0; k < thumbnails; ++k) {
        if (StopSignal()) {
            progress.End();
            Log("capture", "stopped by %s; %s not written", SignalName(StopSignal()).c_str(),
                o.Sheet.c_str());
            return StoppedStatus();
        }
        const double due = static_cast<double>(k) * o.Every * 100.0;
        forward.RunTo(due, kEndMarkTime);
        sheet.Place(static_cast<int>(k), session.RenderFrame(due, forward.DeltaTo(due)), session.GetSize(),
                    due / 100.0);
        forward.Ran(due);
        progress.Show(k + 1);
    }
    progress.End();
    std::string error;
    if (!WritePng(o.Sheet, sheet.GetWidth(), sheet.GetHeight(), sheet.GetPixels(), error)) {
        Log("capture", "cannot write %s: %s", o.Sheet.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// `vellum_capture join DIR --out FILE [--quality Q]`.
int Join(int argc, const char* const* argv) {
    std::string folder, out;
    TCaptureQuality quality = TCaptureQuality::Quick;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--quality" && i + 1 < argc) {
            const char* const fake[] = {"vellum_capture", "--quality", argv[++i], "--time", "0", "--out", "x"};
            TCaptureOptions o;
            ParseCaptureOptions(7, fake, o);
            quality = o.Quality;
        } else if (folder.empty() && a.rfind("--", 0) != 0) {
            folder = a;
        } else {
            throw TCaptureUsageError{"join: unknown argument " + a};
        }
    }
    if (folder.empty() || out.empty()) throw TCaptureUsageError{"join needs DIR --out FILE.mp4|FILE.mkv"};
    if (!OutputsAreFiles({out})) return 1;
    Application::InstallSignalHandlers();
    return JoinSegments(folder, out, quality);
}

// --jobs J: the video as J segments, each rendered by a process of this program, then joined; one progress
// line for the whole. The segments go to a hidden folder beside the video, removed once it is joined.
int CaptureInJobs(const TCaptureOptions& o, int argc, const char* const* argv) {
    namespace fs = std::filesystem;
    if (IsPictureFolder(o.Out)) {
        Log("capture", "--jobs makes a video file: --out FILE.mp4|FILE.mkv");
        return ExitBadArguments;
    }
    if (!OutputsAreFiles({o.Out})) return 1;
    const fs::path out(o.Out);
    const std::string folder = (out.parent_path() / ("." + out.filename().string() + ".segments")).string();
    if (!MakeFolder(folder)) return 1;
    std::vector<std::string> common = {(fs::path(ProgramDirectory()) / "vellum_capture").string()};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--jobs" || a == "--out" || a == "--quality") {
            ++i;
            continue;
        }
        common.push_back(a);
    }
    const int jobs = o.Jobs;
    std::vector<std::unique_ptr<TChildProcess>> children;
    std::vector<std::thread> waits;
    std::vector<TChildExit> exits(static_cast<size_t>(jobs));
    std::vector<std::string> reports;
    for (int k = 1; k <= jobs; ++k) {
        std::vector<std::string> command = common;
        const std::string segment = std::to_string(k) + "/" + std::to_string(jobs);
        reports.push_back(folder + "/.progress-" + std::to_string(k));
        std::remove(reports.back().c_str());
        command.insert(command.end(), {"--segment", segment, "--out", folder, "--report-progress", reports.back()});
        children.push_back(std::make_unique<TChildProcess>());
        if (!children.back()->Start(command, 0)) {
            Log("capture", "cannot start %s: %s", command[0].c_str(), children.back()->GetStartError().c_str());
            return 1;
        }
        waits.emplace_back([&exits, &children, k] { exits[size_t(k - 1)] = children[size_t(k - 1)]->Finish(); });
    }
    std::atomic<int> running{jobs};
    std::thread watch([&] {
        for (auto& wait : waits)
            wait.join();
        running = 0;
    });
    TProgress progress("frame", o.GetFrameCount());
    bool stopped = false;
    while (running) {
        long done = 0;
        for (const std::string& report : reports) {
            long d = 0, t = 0;
            if (std::FILE* file = std::fopen(report.c_str(), "r")) {
                if (std::fscanf(file, "%ld %ld", &d, &t) == 2) done += d;
                std::fclose(file);
            }
        }
        progress.Show(std::min(done, o.GetFrameCount() - 1));
        if (StopSignal() && !stopped) {
            stopped = true;
            for (auto& child : children)
                child->Kill();
        }
        PlatformSleep(100);
    }
    watch.join();
    progress.Show(o.GetFrameCount());
    progress.End();
    for (const std::string& report : reports)
        std::remove(report.c_str());
    if (stopped) {
        Log("capture", "stopped by %s; %s not written (the segments done stay in %s)",
            SignalName(StopSignal()).c_str(), o.Out.c_str(), folder.c_str());
        return StoppedStatus();
    }
    for (int k = 1; k <= jobs; ++k) {
        if (exits[size_t(k - 1)].Success) continue;
        Log("capture", "segment %d of %d failed (%s); %s not written", k, jobs,
            exits[size_t(k - 1)].Description.c_str(), o.Out.c_str());
        return 1;
    }
    const int status = JoinSegments(folder, o.Out, o.Quality);
    if (status == 0) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    KeepLargeBlocksInHeap();
    OpenMissingStandardStreams();
    FailWritesPastFileSizeLimit();
    TCaptureOptions options;
    try {
        if (argc >= 2 && std::string(argv[1]) == "join") return Join(argc, argv);
        if (!ParseCaptureOptions(argc, argv, options)) {
            std::fputs(kCaptureUsage, stdout);
            return 0;
        }
    } catch (const TCaptureUsageError& error) {
        std::fprintf(stderr, "capture: %s\n%s", error.Problem.c_str(), kCaptureUsage);
        return ExitBadArguments;
    }
    // A signal stops the capture between frames, so that what it wrote is whole.
    Application::InstallSignalHandlers();
    if (!options.ProgressFile.empty()) TProgress::ReportTo(options.ProgressFile);
    try {
        if (options.Jobs) return CaptureInJobs(options, argc, argv);
        const std::vector<std::string> outputs = OutputFiles(options);
        if (!OutputsAreFiles(outputs)) return 1;
        if (options.GL == TCaptureGL::FixedGL && !DrawThroughFixedGL()) return 1;
        if (!MakeFolder(TargetFolder(options))) return 1;
        // ffmpeg first: a missing encoder shows before the demo has started up.
        std::unique_ptr<TVideoEncoder> encoder;
        if (options.Segments || (options.HaveRange && !IsPictureFolder(options.Out))) {
            TVideoFormat format;
            format.Width = options.Width, format.Height = options.Height, format.Fps = options.Fps;
            format.Quality = options.Quality;
            std::string file = options.Out;
            if (options.Segments) {
                // Lossless, so the joined frames are the frames drawn.
                format.Quality = TCaptureQuality::Lossless;
                format.Sound = false;
                format.Tag = SegmentTag(options, options.Segment, options.Segments);
                file = SegmentFileName(options.Out, options.Segment, options.Segments);
            }
            encoder = std::make_unique<TVideoEncoder>(file, format);
            std::string error;
            if (!encoder->Start(error)) {
                Log("capture", "%s", error.c_str());
                return 1;
            }
        }
        TCaptureSession session(RegisterDemoParts,
                                TCaptureSize::Fit(options.Width, options.Height, options.Supersample));
        if (StopSignal()) {
            Log("capture", "stopped by %s while starting up; nothing written",
                SignalName(StopSignal()).c_str());
            return StoppedStatus();
        }
        if (!OutputsAreNotInputs(outputs)) return ExitBadArguments;
        if (!options.Times.empty()) return CapturePictures(session, options);
        if (encoder) return CaptureVideo(session, *encoder, options);
        if (options.HaveRange) return CaptureVideoPictures(session, options);
        return CaptureContactSheet(session, options);
    } catch (const std::exception& error) {
        Log("capture", "%s", error.what());
        return 1;
    }
}
