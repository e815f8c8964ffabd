// An offline run of the demo: the demo's start-up on an offscreen context, and frames rendered by the
// demo's own frame pass on a clock the caller steps.
#pragma once

#include "contract/DemoClass.h"
#include "contract/DemoFacts.h"
#include "contract/PartRegistry.h"
#include "runtime/Show.h"
#include "tools/capture/CaptureSize.h"
#include "tools/capture/FrameFilterWorker.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TPlatformWindow;
class TDecodedMusic;

// The show's own size, a capture's default.
constexpr int kCaptureWidth = kScreenWidth;
constexpr int kCaptureHeight = kScreenHeight;
constexpr size_t kCaptureFrameBytes = size_t(kCaptureWidth) * kCaptureHeight * 3; // upright RGB

class TCaptureSession {
public:
    // Starts up as the demo does (sync script, device with the demo's pixel-format keys, scene canvas,
    // parts), but offscreen, without a display-mode switch and without an audio device, drawing the picture
    // into a framebuffer of `size`'s render size. Program-ending errors (a missing script or model, a size
    // the GL cannot draw) raise EDemoError.
    explicit TCaptureSession(const TPartRegistrar& registerParts, const TCaptureSize& size = {});
    ~TCaptureSession();

    // Renders the frame at `time` (centiseconds), with the frame delta since the previous frame, through the
    // demo's frame pass (so each dot arrives once as the times move forward), and returns it upright: rows
    // top to bottom, RGB, 3 bytes per pixel, at the output size (the samples filtered down, the bars black).
    // Past the end-of-music mark nothing is drawn and the last frame stays.
    const std::vector<uint8_t>& RenderFrame(double time, float frameDelta);

    // Video capture: the frame is read back into one of two pixel buffers, and the frame before it is
    // filtered out of the other, on a thread of its own, while this one draws. QueueFrame draws the frame at
    // `time`, filters the frame queued before it (if any) upright as RGB into `previous`
    // (GetSize().GetFrameBytes(); may be null), then reads the new frame back and presents it. TakeFrame
    // copies out the last queued frame, once the last is queued. Past the end-of-music mark nothing is drawn
    // and the last frame drawn is handed out again (black before any).
    void QueueFrame(double time, float frameDelta, uint8_t* previous);
    void TakeFrame(uint8_t* rgb);

    // Draws and presents the frame without reading it back; false past the end-of-music mark, where nothing
    // is drawn. The caller decides whether to wait for the drawing (glFinish).
    bool DrawFrame(double time, float frameDelta);

    // The music decoded (nullptr-safe: without playable music the track is silent).
    const TDecodedMusic* GetMusic() const { return Music.get(); }
    // Interleaved stereo samples of [fromCs, toCs), silenced past the silence mark as the demo does.
    void MusicStretch(double fromCs, double toCs, std::vector<int16_t>& samples) const;

    // Seconds spent so far drawing frames and reading them back.
    double GetRenderSeconds() const { return RenderSeconds; }
    double GetReadBackSeconds() const { return ReadBackSeconds; }
    double GetPresentSeconds() const { return PresentSeconds; }

    const TCaptureSize& GetSize() const { return Size; }

    TsgOpengl& GetDevice() { return *Show.Device; }
    // The pass RenderFrame runs: a fast-forward brings the parts to a time through it.
    TFramePass& GetFramePass() { return *Show.Pass; }
    const TPartRegistry& GetRegistry() const { return Show.Registry; }
    TMp3SyncTokenizer& GetSync() { return *Show.Sync; }

private:
    // The pixel buffer of the last frame queued, mapped (nullptr before any), and unmapped again.
    const uint8_t* MapNewest();
    void UnmapNewest();

    TCaptureSize Size;
    std::unique_ptr<TPlatformWindow> Window;
    std::unique_ptr<TDecodedMusic> Music;
    TShow Show;
    std::vector<uint8_t> Frame;
    std::vector<uint8_t> ReadBack;
    unsigned ReadFormat = 0, ReadType = 0; // how the frames are read back (GL enums), and their layout
    TReadBackLayout ReadLayout;
    unsigned PixelBuffers[2] = {0, 0}; // GL buffer names, made on the first QueueFrame
    int Newest = -1;                   // pixel buffer of the last frame queued; -1 before any
    TFrameFilterWorker Filter;
    double RenderSeconds = 0.0;
    double ReadBackSeconds = 0.0;
    double PresentSeconds = 0.0;
};

// Reads the current back buffer of a frame of `size` into `readBack` and filters it into `frame` upright as
// RGB (3 bytes per pixel).
void ReadFrameUpright(const TCaptureSize& size, std::vector<uint8_t>& readBack, std::vector<uint8_t>& frame);
// The same for an 800 x 600 frame.
void ReadFrameUpright(std::vector<uint8_t>& readBack, std::vector<uint8_t>& frame);
// An 800 x 600 frame read back as RGBA bytes, rows from the bottom up, to rows from the top down as RGB.
void UprightRgbFromReadBack(const uint8_t* readBack, uint8_t* rgb);
// Interleaved stereo samples of the music over [fromCs, toCs), silenced past the silence mark as the demo
// does (all zero without playable music).
void MusicStretch(const TDecodedMusic* music, double fromCs, double toCs, std::vector<int16_t>& samples);
