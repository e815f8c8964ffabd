// The capture's video file through ffmpeg.
#include "tools/capture/VideoEncoder.h"

#include "tools/capture/CaptureSession.h"
#include "tools/capture/EncoderFeed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Frames between the renderer and ffmpeg: enough to ride out an encoder that is briefly slower (about 8 MB).
constexpr int kFeedSlots = 6;

// Quick: x264's cheapest preset: the encoder shares the two cores with llvmpipe, and per frame "ultrafast"
// costs about half the CPU of "veryfast" (4.6 against 10 ms at 800 x 600) for a file about four times the
// size at the same quality setting. Threads are left to x264 (they made no measurable difference in CPU).
// Release: High profile at constant quality 14 with the slow preset, so that the platform's own re-encoding
// starts from next to no loss; 4:2:0 in BT.709 (what players and platforms expect of HD), a keyframe every
// two seconds. Lossless: FFV1 in Matroska, every frame a keyframe (segments join at any frame), RGB kept as
// it is.
std::vector<std::string> VideoArguments(const TVideoFormat& f) {
    char gop[32];
    std::snprintf(gop, sizeof gop, "%ld", std::lround(2 * f.Fps));
    switch (f.Quality) {
    case TCaptureQuality::Release:
        return {"-c:v", "libx264", "-preset", "slow", "-profile:v", "high", "-crf", "14", "-g", gop,
                "-vf", "scale=out_color_matrix=bt709:out_range=tv", "-colorspace", "bt709", "-color_primaries",
                "bt709", "-color_trc", "bt709", "-pix_fmt", "yuv420p"};
    case TCaptureQuality::Lossless:
        return {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "4", "-slicecrc", "1", "-pix_fmt", "bgr0"};
    case TCaptureQuality::Quick:
        break;
    }
    return {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "18", "-pix_fmt", "yuv420p"};
}

std::vector<std::string> SoundArguments(const TVideoFormat& f) {
    if (f.Quality == TCaptureQuality::Lossless) return {"-c:a", "flac"};
    return {"-c:a", "aac", "-b:a", f.Quality == TCaptureQuality::Release ? "320k" : "192k"};
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The sound goes out a tenth of a second at a time, so that a capture stopped early can end it there.
constexpr size_t kSoundChunkSamples = 4410 * 2;

constexpr int kVideoInput = 0, kSoundInput = 1;

} // namespace

TVideoEncoder::TVideoEncoder(const std::string& fileName, const TVideoFormat& format)
    : FileName(fileName), Format(format), File(fileName) {}

TVideoEncoder::~TVideoEncoder() {
    StopSound = true;
    Process.Kill(); // a no-op once finished; otherwise every write from here on fails at once
    Feed.reset();
    if (Sound.joinable()) Sound.join();
    Process.Finish();
}

bool TVideoEncoder::Start(std::string& error) {
    if (!File.IsOpen()) {
        error = "cannot write " + FileName + ": " + File.GetError();
        return false;
    }
    char size[32], rate[32];
    std::snprintf(size, sizeof size, "%dx%d", Format.Width, Format.Height);
    std::snprintf(rate, sizeof rate, "%.6g", Format.Fps);
    // -nostdin: standard input carries the frames, not keyboard commands.
    std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    const bool fed = Format.ConcatList.empty();
    if (fed) {
        command.insert(command.end(), {"-probesize", "32", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size,
                                       "-framerate", rate, "-i", "pipe:0"});
    } else {
        command.insert(command.end(), {"-f", "concat", "-safe", "0", "-i", Format.ConcatList});
    }
    const int soundInput = fed ? kSoundInput : 0;
    if (Format.Sound) {
        command.insert(command.end(), {"-probesize", "32", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i",
                                       fed ? TChildProcess::GetInputPath(kSoundInput) : "pipe:0"});
        command.insert(command.end(), {"-map", "0:v", "-map", "1:a"});
    }
    std::vector<std::string> video = VideoArguments(Format);
    // Joined lossless segments are the master as they are.
    if (!fed && Format.Quality == TCaptureQuality::Lossless) video = {"-c:v", "copy"};
    command.insert(command.end(), video.begin(), video.end());
    if (Format.Sound) {
        const std::vector<std::string> sound = SoundArguments(Format);
        command.insert(command.end(), sound.begin(), sound.end());
    }
    if (!Format.Tag.empty()) command.insert(command.end(), {"-metadata", "vellum=" + Format.Tag});
    if (EndsWith(FileName, ".mp4") || EndsWith(FileName, ".mov")) {
        command.insert(command.end(), {"-movflags", "+faststart"});
    }
    // The temporary name hides the kind of file: the muxer is named.
    command.insert(command.end(), {"-f", EndsWith(FileName, ".mkv") ? "matroska" : EndsWith(FileName, ".mov") ? "mov" : "mp4",
                                   File.GetTemporaryName()});
    SoundInput = soundInput;
    if (!Process.Start(command, fed && Format.Sound ? 1 : 0)) {
        error = "ffmpeg " + Process.GetStartError();
        File.Discard();
        return false;
    }
    Started = true;
    if (!fed) return true;
    const size_t frameBytes = size_t(Format.Width) * size_t(Format.Height) * 3;
    // A frame goes into the pipe in one or two steps instead of twenty-odd.
    Process.SetInputCapacity(kVideoInput, frameBytes);
    // Frames reach ffmpeg from the feed's thread, the sound from a thread of its own, so the two writers
    // never wait on each other, whichever input ffmpeg happens to read first. Large frames take fewer
    // slots: the ring holds about the same bytes.
    const int slots = std::max(2, static_cast<int>(kFeedSlots * kCaptureFrameBytes / frameBytes));
    Feed = std::make_unique<TEncoderFeed>(Process, kVideoInput, frameBytes, slots);
    return true;
}

void TVideoEncoder::StartSound(std::vector<int16_t> samples) {
    if (!Format.Sound || Sound.joinable()) return;
    Samples = std::move(samples);
    Sound = std::thread([this] { WriteSound(); });
}

void TVideoEncoder::WriteSound() {
    for (size_t at = 0; at < Samples.size() && !StopSound; at += kSoundChunkSamples) {
        const size_t count = std::min(kSoundChunkSamples, Samples.size() - at);
        if (!Process.Write(SoundInput, Samples.data() + at, count * sizeof(int16_t))) {
            SoundOk = false;
            break;
        }
    }
    // Closed as soon as it is written: an ffmpeg that gives up half-way waits for the end of every input
    // before it exits, and the frames' writer may be stuck until it does.
    Process.CloseInput(SoundInput);
}

uint8_t* TVideoEncoder::AcquireFrame() {
    return Feed->Acquire();
}

bool TVideoEncoder::SubmitFrame() {
    return Feed->Submit();
}

bool TVideoEncoder::Finish(bool cutShort, std::string& error) {
    if (!Started) {
        error = "ffmpeg was not started";
        return false;
    }
    if (cutShort) StopSound = true;
    const bool framesOk = !Feed || Feed->Finish();
    // The end of the video, which ffmpeg may wait for before taking more sound.
    if (Feed) Process.CloseInput(kVideoInput);
    if (Sound.joinable()) Sound.join();
    Process.CloseInput(SoundInput);
    const TChildExit exit = Process.Finish();
    if (!exit.Success) {
        error = "ffmpeg failed (" + exit.Description + "); " + FileName + " not written";
    } else if (!framesOk || !SoundOk) {
        error = "ffmpeg stopped reading before the end; " + FileName + " not written";
    } else if (!File.Commit()) {
        error = "cannot write " + FileName + ": " + File.GetError();
    } else {
        return true;
    }
    File.Discard();
    return false;
}

double TVideoEncoder::GetWaitSeconds() const {
    return Feed ? Feed->GetWaitSeconds() : 0.0;
}
