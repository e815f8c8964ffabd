// The capture's video file: ffmpeg fed the frames and the sound track through pipes of its own, writing a
// temporary file that takes the video's name only once ffmpeg has finished it.
#pragma once

#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "tools/capture/CaptureOptions.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TEncoderFeed;

// What goes into the file, and how.
struct TVideoFormat {
    int Width = 800, Height = 600;
    double Fps = 60;
    TCaptureQuality Quality = TCaptureQuality::Quick;
    bool Sound = true;      // a sound track (StartSound) beside the frames
    std::string Tag;        // kept in the file's "vellum" tag (a segment's description)
    std::string ConcatList; // the frames come from the videos ffmpeg's concat list names, not from Acquire
};

class TVideoEncoder {
public:
    // Frames of the format's size as upright RGB, into `fileName`.
    TVideoEncoder(const std::string& fileName, const TVideoFormat& format);
    // Unless finished, ffmpeg is stopped and nothing is left under the video's name: the threads end, the
    // child is reaped and the temporary file removed, also when an error is on its way out.
    ~TVideoEncoder();
    TVideoEncoder(const TVideoEncoder&) = delete;
    TVideoEncoder& operator=(const TVideoEncoder&) = delete;

    // Starts ffmpeg; false with `error` ("ffmpeg not found", "cannot write demo.mp4: ...").
    bool Start(std::string& error);
    // Feeds the sound track (interleaved stereo 16-bit samples at 44100 Hz) alongside the frames.
    void StartSound(std::vector<int16_t> samples);

    // The next frame to fill (width x height x 3 bytes), and its hand-over; false once ffmpeg stopped taking them.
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
    TVideoFormat Format;
    TAtomicFile File;
    TChildProcess Process;
    std::unique_ptr<TEncoderFeed> Feed;
    std::vector<int16_t> Samples;
    std::thread Sound;
    std::atomic<bool> StopSound{false};
    std::atomic<bool> SoundOk{true};
    int SoundInput = 1; // the sound's pipe: standard input when the frames come from files
    bool Started = false;
};
