// The capture tool's offline run of the demo.
#include "tools/capture/CaptureSession.h"

#include "engine/Device.h"
#include "engine/GLError.h"
#include "fixedgl/FixedGL.h"
#include "platform/Audio.h"
#include "platform/DemoError.h"
#include "platform/LibraryGLScale.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/OpenGL.h"
#include "platform/OpenGLTable.h"
#include "platform/Window.h"
#include "runtime/FramePass.h"
#include "runtime/Timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The framebuffer scales everything GL measures from it (viewports, scissors, projections, read-back); the
// plug-ins' glLineWidth and glPointSize count pixels of the show. With --gl fixedgl every call goes through
// FixedGL, which scales them; with the system's GL the platform takes the two calls over where it can.
void ScalePluginPixels(float scale) {
    if (GLContextsAreES()) {
        FixedGLSetPixelScale(scale);
    } else if (!SetLibraryGLPixelScale(scale)) {
        Log("capture", "the plug-ins' line widths and point sizes stay at the show's pixels here");
    }
}

// A frame read back: through the GL's conversion to bytes, in the order that on llvmpipe reads fastest
// (RGBA, measured against RGB and BGRA with vellum_section_bench --read-back); or, from a 10-bit
// framebuffer of the system's GL (llvmpipe's offscreen surfaces are B10G10R10A2), the words as they are
// stored, a plain copy: the GL's conversion of each pixel to bytes cost 2 ms of the main thread a frame,
// and FilterFrame's table, which gives the same levels, costs next to nothing on top of its own pass.
struct TReadBackFormat {
    GLenum Format = GL_RGBA, Type = GL_UNSIGNED_BYTE;
    TReadBackLayout Layout;
};

TReadBackFormat CurrentReadBackFormat() {
    TReadBackFormat read;
    if (GLContextsAreES()) return read; // FixedGL reads bytes alone
    GLint bits[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    if (bits[0] == 10 && bits[1] == 10 && bits[2] == 10 && bits[3] == 2) {
        read.Format = GL_BGRA;
        read.Type = GL_UNSIGNED_INT_2_10_10_10_REV;
        read.Layout.Packed = true;
    }
    return read;
}

} // namespace

TCaptureSession::TCaptureSession(const TPartRegistrar& registerParts, const TCaptureSize& size) : Size(size) {
    SetMessageReporter(StderrMessageReporter());
    Application::UseOffscreenVideo();
    Window = std::make_unique<TPlatformWindow>("vellum_capture", Size.RenderWidth, Size.RenderHeight);
    Music = std::make_unique<TDecodedMusic>(kMusicFileName);
    if (!Music->IsValid()) {
        Log("capture", "%s: %s; the sound track is silent", kMusicFileName, Music->GetError().c_str());
    }
    StartShow(Show, *Window, registerParts);
    // The window system may give a smaller surface than asked for: a picture cut off compares nothing.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] != Size.RenderWidth || viewport[3] != Size.RenderHeight) {
        // Asked only here: FixedGL does not cover the limit, and says so for every name it is asked.
        GLint limits[2] = {0, 0};
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limits);
        throw EDemoError("cannot draw " + std::to_string(Size.RenderWidth) + " x " +
                         std::to_string(Size.RenderHeight) + " pixels (the GL drew " +
                         std::to_string(viewport[2]) + " x " + std::to_string(viewport[3]) + ", at most " +
                         std::to_string(limits[0]) + " x " + std::to_string(limits[1]) +
                         "); take a smaller --size or --supersample");
    }
    if (!Size.IsShowSize()) ScalePluginPixels(Size.GetPixelScale());
    const TReadBackFormat read = CurrentReadBackFormat();
    ReadFormat = read.Format, ReadType = read.Type, ReadLayout = read.Layout;
    Frame.assign(Size.GetFrameBytes(), 0);
}

TCaptureSession::~TCaptureSession() {
    Filter.Wait(); // a drawing that threw may have left it filtering out of a mapped buffer
    if (PixelBuffers[0]) glDeleteBuffers(2, PixelBuffers);
    if (Show.Device) Show.Device->Deactivate();
}

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

const std::vector<uint8_t>& TCaptureSession::RenderFrame(double time, float frameDelta) {
    if (IsPastTheEnd(time)) return Frame;
    const auto start = Clock::now();
    Show.Pass->Run(time, frameDelta);
    glFinish(); // so that drawing and read-back are timed apart
    const auto drawn = Clock::now();
    ReadFrameUpright(Size, ReadBack, Frame);
    const auto read = Clock::now();
    Show.Device->Present();
    RenderSeconds += Seconds(start, drawn);
    ReadBackSeconds += Seconds(drawn, read);
    PresentSeconds += Seconds(read, Clock::now());
    return Frame;
}

void TCaptureSession::QueueFrame(double time, float frameDelta, uint8_t* previous) {
    if (IsPastTheEnd(time)) {
        if (previous) TakeFrame(previous);
        return;
    }
    if (!PixelBuffers[0]) {
        glGenBuffers(2, PixelBuffers);
        for (GLuint buffer : PixelBuffers) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(Size.GetReadBackBytes()), nullptr, GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    const auto start = Clock::now();
    // The frame before is filtered on the worker while this one is drawn: the drawing's own thread works
    // alone until the driver's threads take over, and the other core is free then.
    const uint8_t* pixels = previous ? MapNewest() : nullptr;
    if (previous) Filter.Start(Size, pixels, ReadLayout, previous);
    const auto mapped = Clock::now();
    Show.Pass->Run(time, frameDelta);
    glFinish(); // so that drawing and read-back are timed apart: the read below would wait for it anyway
    const auto drawn = Clock::now();
    if (previous) {
        Filter.Wait();
        if (pixels) UnmapNewest();
    }
    Newest = (Newest + 1) % 2;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, PixelBuffers[Newest]);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, Size.RenderWidth, Size.RenderHeight, ReadFormat, ReadType, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPopClientAttrib();
    const auto read = Clock::now();
    Show.Device->Present();
    RenderSeconds += Seconds(mapped, drawn);
    ReadBackSeconds += Seconds(start, mapped) + Seconds(drawn, read); // the filtering beyond the drawing
    PresentSeconds += Seconds(read, Clock::now());
}

const uint8_t* TCaptureSession::MapNewest() {
    if (Newest < 0) return nullptr;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, PixelBuffers[Newest]);
    const auto* pixels = static_cast<const uint8_t*>(glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
    // Unbound while mapped: the frame's drawing and read-backs must not see it.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return pixels;
}

void TCaptureSession::UnmapNewest() {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, PixelBuffers[Newest]);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void TCaptureSession::TakeFrame(uint8_t* rgb) {
    const auto start = Clock::now();
    const uint8_t* pixels = MapNewest();
    Filter.Start(Size, pixels, ReadLayout, rgb);
    Filter.Wait();
    if (pixels) UnmapNewest();
    ReadBackSeconds += Seconds(start, Clock::now());
}

bool TCaptureSession::DrawFrame(double time, float frameDelta) {
    if (IsPastTheEnd(time)) return false;
    Show.Pass->Run(time, frameDelta);
    Show.Device->Present();
    return true;
}

void TCaptureSession::MusicStretch(double fromCs, double toCs, std::vector<int16_t>& samples) const {
    ::MusicStretch(Music.get(), fromCs, toCs, samples);
}

void MusicStretch(const TDecodedMusic* music, double fromCs, double toCs, std::vector<int16_t>& samples) {
    const int64_t first = static_cast<int64_t>(std::llround(fromCs * (kMusicRate / 100.0)));
    const int64_t last = static_cast<int64_t>(std::llround(toCs * (kMusicRate / 100.0)));
    samples.assign(static_cast<size_t>(std::max<int64_t>(last - first, 0)) * 2, 0);
    if (!music || !music->IsValid()) return;
    music->WaitUntilDecoded();
    const int64_t available = static_cast<int64_t>(music->GetDecodedFrames());
    const int16_t* source = music->GetSamples();
    for (int64_t f = std::max<int64_t>(first, 0); f < last && f < available; ++f) {
        if (f * kBytesPerFrame > static_cast<int64_t>(kSilenceMark)) break; // all volumes at 0 from here
        samples[size_t(f - first) * 2] = source[f * 2];
        samples[size_t(f - first) * 2 + 1] = source[f * 2 + 1];
    }
}

void ReadFrameUpright(const TCaptureSize& size, std::vector<uint8_t>& readBack, std::vector<uint8_t>& frame) {
    // In the neutral pixel-transfer state the device's own read-back uses.
    readBack.resize(size.GetReadBackBytes());
    frame.resize(size.GetFrameBytes());
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    const TReadBackFormat read = CurrentReadBackFormat();
    glReadPixels(0, 0, size.RenderWidth, size.RenderHeight, read.Format, read.Type, readBack.data());
    glPopClientAttrib();
    FilterFrame(size, readBack.data(), read.Layout, frame.data());
}

void ReadFrameUpright(std::vector<uint8_t>& readBack, std::vector<uint8_t>& frame) {
    ReadFrameUpright(TCaptureSize{}, readBack, frame);
}

void UprightRgbFromReadBack(const uint8_t* readBack, uint8_t* rgb) {
    FilterFrame(TCaptureSize{}, readBack, 0, 2, rgb);
}
