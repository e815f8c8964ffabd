// The capture tool's offline run of the demo.
#include "tools/capture/CaptureSession.h"

#include "engine/Device.h"
#include "engine/GLBinding.h"
#include "engine/GLError.h"
#include "engine/ViewPort.h"
#include "platform/Audio.h"
#include "platform/DemoError.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "runtime/FramePass.h"
#include "runtime/Timing.h"
#include "sync/SyncLoader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

TCaptureSession::TCaptureSession(const TPartRegistrar& registerParts) {
    SetMessageReporter(StderrMessageReporter());
    Application::UseOffscreenVideo();
    Window = std::make_unique<TPlatformWindow>("vellum_capture", kCaptureWidth, kCaptureHeight);
    Music = std::make_unique<TDecodedMusic>(kMusicFileName);
    if (!Music->IsValid()) {
        std::fprintf(stderr, "capture: %s: %s; the sound track is silent\n", kMusicFileName,
                     Music->GetError().c_str());
    }
    Sync = std::make_unique<TMp3SyncTokenizer>(kSyncFileName);
    if (Sync->GetDemo().Parts.empty()) {
        std::fprintf(stderr, "sync: %s defines no parts; nothing will be drawn\n", kSyncFileName);
    }
    Device = CreateDemoDevice(*Window);
    if (!Device->HasContext()) throw EDemoError("capture: no OpenGL context");
    SceneCanvas = CreateSceneCanvas(*Window);
    SceneCanvas->Action();
    Context.FormCanvas = Window.get();
    Context.Device = Device.get();
    Context.SceneCanvas = SceneCanvas.get();
    CreateAndInitParts(Registry, registerParts, Context);
    FramePass = std::make_unique<TFramePass>(Sync->GetDemo(), Registry);
    Frame.assign(size_t(kCaptureWidth) * kCaptureHeight * 3, 0);
}

TCaptureSession::~TCaptureSession() {
    if (Device) Device->Deactivate();
}

const std::vector<uint8_t>& TCaptureSession::RenderFrame(double time, float frameDelta) {
    // The demo stops drawing once the music is past its end mark; the last frame stays on screen.
    if (time * kBytesPerCentisecond > static_cast<double>(kEndMark)) return Frame;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    FramePass->Run(time, frameDelta);
    glFinish(); // so that drawing and read-back are timed apart
    const auto drawn = Clock::now();
    ReadFrameUpright(ReadBack, Frame);
    const auto read = Clock::now();
    Device->Present();
    RenderSeconds += std::chrono::duration<double>(drawn - start).count();
    ReadBackSeconds += std::chrono::duration<double>(read - drawn).count();
    PresentSeconds += std::chrono::duration<double>(Clock::now() - read).count();
    return Frame;
}

void TCaptureSession::MusicStretch(double fromCs, double toCs, std::vector<int16_t>& samples) const {
    const int64_t first = static_cast<int64_t>(std::llround(fromCs * (kMusicRate / 100.0)));
    const int64_t last = static_cast<int64_t>(std::llround(toCs * (kMusicRate / 100.0)));
    samples.assign(static_cast<size_t>(std::max<int64_t>(last - first, 0)) * 2, 0);
    if (!Music->IsValid()) return;
    Music->WaitUntilDecoded();
    const int64_t available = static_cast<int64_t>(Music->GetDecodedFrames());
    const int16_t* source = Music->GetSamples();
    for (int64_t f = std::max<int64_t>(first, 0); f < last && f < available; ++f) {
        if (f * kBytesPerFrame > static_cast<int64_t>(kSilenceMark)) break; // all volumes at 0 from here
        samples[size_t(f - first) * 2] = source[f * 2];
        samples[size_t(f - first) * 2 + 1] = source[f * 2 + 1];
    }
}

void ReadFrameUpright(std::vector<uint8_t>& readBack, std::vector<uint8_t>& frame) {
    // Straight to 3 bytes a pixel, in the neutral pixel-transfer state the device's own read-back uses;
    // only the row order is left to fix.
    const size_t row = size_t(kCaptureWidth) * 3;
    readBack.resize(row * kCaptureHeight);
    frame.resize(row * kCaptureHeight);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kCaptureWidth, kCaptureHeight, GL_RGB, GL_UNSIGNED_BYTE, readBack.data());
    glPopClientAttrib();
    for (int y = 0; y < kCaptureHeight; ++y) {
        std::memcpy(frame.data() + size_t(y) * row, readBack.data() + size_t(kCaptureHeight - 1 - y) * row,
                    row);
    }
}
