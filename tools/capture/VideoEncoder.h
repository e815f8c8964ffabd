// The capture's video file: ffmpeg fed the frames and the sound track through pipes of its own, writing a
// temporary file that takes the video's name only once ffmpeg has finished it.
#pragma once

#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TEncoderFeed;

class TVideoEncoder {
public:
    // Frames of kCaptureWidth x kCaptureHeight upright RGB, `fps` of them a second, into `fileName`.
    TVideoEncoder(const std::string& fileName, double fps);
    // Unless finished, ffmpeg is stopped and nothing is left under the video's name: the threads end, the
    // child is reaped and the temporary file removed, also when an error is on its way out.
    ~TVideoEncoder();
    TVideoEncoder(const TVideoEncoder&) = delete;
    TVideoEncoder& operator=(const TVideoEncoder&) = delete;

    // Starts ffmpeg; false with `error` ("ffmpeg not found", "cannot write demo.mp4: ...").
    bool Start(std::string& error);
    // Feeds the sound track (interleaved stereo 16-bit samples at 44100 Hz) alongside the frames.
    void StartSound(std::vector<int16_t> samples);

    // The next frame to fill (kCaptureFrameBytes), and its hand-over; false once ffmpeg stopped taking them.
    uint8_t* AcquireFrame();
    bool SubmitFrame();

    // Ends both streams and waits for ffmpeg; true once the video is under its name. `cutShort`: the capture
    // stopped early, and the sound track ends about where the frames do instead of running on.
    // False with `error` saying why, the video's name left as it was.
    bool Finish(bool cutShort, std::string& error);

    // Time spent waiting for a free frame buffer (ffmpeg behind).
    double GetWaitSeconds() const;

private:
    void WriteSound();

    std::string FileName;
    double Fps;
    TAtomicFile File;
    TChildProcess Process;
    std::unique_ptr<TEncoderFeed> Feed;
    std::vector<int16_t> Samples;
    std::thread Sound;
    std::atomic<bool> StopSound{false};
    std::atomic<bool> SoundOk{true};
};
