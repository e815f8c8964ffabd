// The capture's video file through ffmpeg.
#include "tools/capture/VideoEncoder.h"

#include "tools/capture/CaptureSession.h"
#include "tools/capture/EncoderFeed.h"

#include <algorithm>
#include <cstdio>

namespace {

// Frames between the renderer and ffmpeg: enough to ride out an encoder that is briefly slower (about 8 MB).
constexpr int kFeedSlots = 6;

// x264's cheapest preset: the encoder shares the two cores with llvmpipe, and per frame "ultrafast" costs
// about half the CPU of "veryfast" (4.6 against 10 ms at 800 x 600) for a file about four times the size at
// the same quality setting. Threads are left to x264 (they made no measurable difference in CPU).
const char* const kPreset = "ultrafast";

// The sound goes out a tenth of a second at a time, so that a capture stopped early can end it there.
constexpr size_t kSoundChunkSamples = 4410 * 2;

constexpr int kVideoInput = 0, kSoundInput = 1;

} // namespace

TVideoEncoder::TVideoEncoder(const std::string& fileName, double fps)
    : FileName(fileName), Fps(fps), File(fileName) {}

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
    std::snprintf(size, sizeof size, "%dx%d", kCaptureWidth, kCaptureHeight);
    std::snprintf(rate, sizeof rate, "%.6g", Fps);
    // -nostdin: standard input carries the frames, not keyboard commands.
    std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    command.insert(command.end(), {"-probesize", "32", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size,
                                   "-framerate", rate, "-i", "pipe:0"});
    command.insert(command.end(), {"-probesize", "32", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i",
                                   TChildProcess::GetInputPath(kSoundInput)});
    command.insert(command.end(), {"-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", kPreset,
                                   "-crf", "18", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k"});
    command.insert(command.end(), {"-movflags", "+faststart", File.GetTemporaryName()});
    if (!Process.Start(command, 1)) {
        error = "ffmpeg " + Process.GetStartError();
        File.Discard();
        return false;
    }
    // A frame goes into the pipe in one or two steps instead of twenty-odd.
    Process.SetInputCapacity(kVideoInput, kCaptureFrameBytes);
    // Frames reach ffmpeg from the feed's thread, the sound from a thread of its own, so the two writers
    // never wait on each other, whichever input ffmpeg happens to read first.
    Feed = std::make_unique<TEncoderFeed>(Process, kVideoInput, kCaptureFrameBytes, kFeedSlots);
    return true;
}

void TVideoEncoder::StartSound(std::vector<int16_t> samples) {
    if (!Feed || Sound.joinable()) return;
    Samples = std::move(samples);
    Sound = std::thread([this] { WriteSound(); });
}

void TVideoEncoder::WriteSound() {
    for (size_t at = 0; at < Samples.size() && !StopSound; at += kSoundChunkSamples) {
        const size_t count = std::min(kSoundChunkSamples, Samples.size() - at);
        if (!Process.Write(kSoundInput, Samples.data() + at, count * sizeof(int16_t))) {
            SoundOk = false;
            break;
        }
    }
    // Closed as soon as it is written: an ffmpeg that gives up half-way waits for the end of every input
    // before it exits, and the frames' writer may be stuck until it does.
    Process.CloseInput(kSoundInput);
}

uint8_t* TVideoEncoder::AcquireFrame() {
    return Feed->Acquire();
}

bool TVideoEncoder::SubmitFrame() {
    return Feed->Submit();
}

bool TVideoEncoder::Finish(bool cutShort, std::string& error) {
    if (!Feed) {
        error = "ffmpeg was not started";
        return false;
    }
    if (cutShort) StopSound = true;
    const bool framesOk = Feed->Finish();
    // The end of the video, which ffmpeg may wait for before taking more sound.
    Process.CloseInput(kVideoInput);
    if (Sound.joinable()) Sound.join();
    Process.CloseInput(kSoundInput);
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
