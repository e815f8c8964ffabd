// Music playback: the played stream's position and fades, and the output it plays on. The device under it
// is the backend's (Backend.h); its thread asks MixAudio for every buffer.
#include "platform/Audio.h"

#include "platform/AudioPosition.h"
#include "platform/Backend.h"
#include "platform/Log.h"
#include "platform/Timer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

//----------------------------------------------------------------------------------------------------------
// [SECTION] Output device

namespace {

class TPlayedStream;

using Backend::TAudioClock;

// The output: the backend's device (when there is one) and the stream playing on it.
struct TOutput {
    bool Open = false; // the backend's device is open
    // Where a playing stream's position comes from. Without a device, the monotonic clock: dummy drivers
    // pace their callbacks with plain sleeps and lose every late wake-up for good, so on a busy machine what
    // they are handed falls behind real time.
    TAudioClock Clock = TAudioClock::Clock;
    bool Started = false;
    int64_t StartedAt = 0; // monotonic time of the last Start
    int BufferFrames = 0;
    int LatencyFrames = 0; // frames the device holds after a buffer has been handed over
    std::atomic<int> Volume{100};
    std::atomic<TPlayedStream*> Playing{nullptr};
    int64_t Handed = 0; // the device's thread: frames handed over since the device opened
};
TOutput Output;

int64_t NowNs() {
    return ReadMonotonicNs();
}

// Frames over which the output fades out on a pause and in on the resume (about 6 ms).
constexpr int kFadeFrames = 256;

// One stream on the output. The audio callback owns ReadFrame; the main thread asks for seeks through
// SeekTarget/SeekGeneration and reads the callback's last anchor through a sequence lock.
class TPlayedStream : public TMusicStream {
public:
    explicit TPlayedStream(std::unique_ptr<TDecodedMusic> music) : Music(std::move(music)) {}
    ~TPlayedStream() override {
        if (Output.Open) Backend::LockAudioDevice();
        TPlayedStream* self = this;
        Output.Playing.compare_exchange_strong(self, nullptr);
        if (Output.Open) Backend::UnlockAudioDevice();
    }

    uint32_t GetLength() const override {
        return static_cast<uint32_t>(Music->GetFrameCount() * kBytesPerFrame);
    }

    uint32_t GetPosition() const override {
        const int64_t frames = AudibleFrame();
        return static_cast<uint32_t>(frames * kBytesPerFrame);
    }

    void SetPosition(uint32_t bytePosition) override {
        const int64_t frame = bytePosition / kBytesPerFrame;
        SeekTarget.store(frame, std::memory_order_relaxed);
        SeekGeneration.fetch_add(1, std::memory_order_release);
        LastReported = frame;
        Exact = static_cast<double>(frame);
        LastReadNs = NowNs();
    }

    void Play() override {
        SetPosition(0); // playing restarts the stream from the beginning
        Output.Playing.store(this, std::memory_order_release);
    }

    void Pause() override {
        if (Paused) return;
        LastReported = AudibleFrame(); // what is heard now is where the music stands
        Paused = true;
        PauseRequested.store(true, std::memory_order_release);
    }

    void Resume() override {
        if (!Paused) return;
        Paused = false;
        // Back to where the music stood: the device played a little past it while fading out.
        FadeInRequested.store(true, std::memory_order_relaxed);
        SetPosition(static_cast<uint32_t>(LastReported * kBytesPerFrame));
        PauseRequested.store(false, std::memory_order_release);
    }

    // Audio thread: fill `frames` stereo frames; `handed` counts the device's frames up to their end.
    void Fill(int16_t* out, int frames, int volume, int64_t handed) {
        if (PauseRequested.load(std::memory_order_acquire)) {
            FillPaused(out, frames, volume);
            return;
        }
        FadedOut = false;
        const uint32_t generation = SeekGeneration.load(std::memory_order_acquire);
        if (generation != ConsumedGeneration) {
            ReadFrame = SeekTarget.load(std::memory_order_relaxed);
            ConsumedGeneration = generation;
            GenerationBase = ReadFrame;
            if (FadeInRequested.exchange(false, std::memory_order_relaxed)) FadeInLeft = kFadeFrames;
        }
        const int64_t decoded = static_cast<int64_t>(Music->GetDecodedFrames());
        const bool finished = Music->IsFinished();
        if (!finished && ReadFrame + frames > decoded) {
            // The decoder has not reached this stretch yet (only just after start or a far seek): wait in
            // silence rather than play ahead of the music.
            std::memset(out, 0, static_cast<size_t>(frames) * kBytesPerFrame);
            return;
        }
        const int16_t* samples = Music->GetSamples();
        for (int i = 0; i < frames; ++i) {
            const int64_t f = ReadFrame + i;
            if (f < decoded) {
                out[2 * i] = static_cast<int16_t>(samples[2 * f] * volume / 100);
                out[2 * i + 1] = static_cast<int16_t>(samples[2 * f + 1] * volume / 100);
            } else {
                out[2 * i] = out[2 * i + 1] = 0;
            }
        }
        for (int i = 0; FadeInLeft > 0 && i < frames; ++i, --FadeInLeft) {
            const int gain = kFadeFrames - FadeInLeft; // rises from 0
            out[2 * i] = static_cast<int16_t>(out[2 * i] * gain / kFadeFrames);
            out[2 * i + 1] = static_cast<int16_t>(out[2 * i + 1] * gain / kFadeFrames);
        }
        ReadFrame += frames;
        Publish({ReadFrame, NowNs(), GenerationBase, handed, ConsumedGeneration});
    }

    // Audio thread, paused: the music just after what was handed over, fading to silence, then silence.
    // Nothing is published, so the position stays where the pause put it.
    void FillPaused(int16_t* out, int frames, int volume) {
        std::memset(out, 0, static_cast<size_t>(frames) * kBytesPerFrame);
        if (FadedOut) return;
        FadedOut = true;
        const int64_t decoded = static_cast<int64_t>(Music->GetDecodedFrames());
        const int16_t* samples = Music->GetSamples();
        for (int i = 0; i < frames && i < kFadeFrames; ++i) {
            const int64_t f = ReadFrame + i;
            if (f >= decoded) break;
            const int gain = kFadeFrames - i; // falls to 0
            out[2 * i] = static_cast<int16_t>(samples[2 * f] * volume / 100 * gain / kFadeFrames);
            out[2 * i + 1] = static_cast<int16_t>(samples[2 * f + 1] * volume / 100 * gain / kFadeFrames);
        }
    }

private:
    int64_t Limit() const { return static_cast<int64_t>(Music->GetFrameCount()); }

    void Publish(const TAudioAnchor& anchor) {
        const uint32_t s = Sequence.load(std::memory_order_relaxed);
        Sequence.store(s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        AnchorWritten.store(anchor.Written, std::memory_order_relaxed);
        AnchorTime.store(anchor.TimeNs, std::memory_order_relaxed);
        AnchorBase.store(anchor.Base, std::memory_order_relaxed);
        AnchorHanded.store(anchor.Handed, std::memory_order_relaxed);
        AnchorGeneration.store(anchor.Generation, std::memory_order_relaxed);
        Sequence.store(s + 2, std::memory_order_release);
    }

    int64_t AudibleFrame() const {
        const bool running =
            Output.Started && !Paused && Output.Playing.load(std::memory_order_acquire) == this;
        int64_t frame;
        if (!running) {
            frame = LastReported;
            LastReadNs = NowNs();
        } else if (Output.Clock == TAudioClock::Clock) {
            // Nothing is heard: the music advances on the monotonic clock, never ahead of the decoder.
            frame = RealTimeFrame(Music->IsFinished() ? Limit()
                                                      : static_cast<int64_t>(Music->GetDecodedFrames()));
        } else if (Output.Clock == TAudioClock::HandedClock) {
            // Such drivers wake up a little early or late; the monotonic clock is the better measure of
            // what has been "heard", as long as it stays behind what was handed over.
            frame = RealTimeFrame(HandedFrame());
        } else {
            frame = DeviceFrame();
        }
        frame = std::max(frame, LastReported); // never backwards while playing
        frame = std::min(frame, Limit());
        LastReported = frame;
        return frame;
    }

    // Advances by the wall time since the previous reading, up to `limit`.
    int64_t RealTimeFrame(int64_t limit) const {
        const int64_t now = NowNs();
        const int64_t from = std::max(LastReadNs, Output.StartedAt);
        if (now > from) Exact += static_cast<double>(now - from) * kMusicRate / 1e9;
        LastReadNs = now;
        Exact = std::min(Exact, static_cast<double>(std::max(limit, LastReported)));
        return static_cast<int64_t>(Exact);
    }

    TAudioAnchor ReadAnchor() const {
        TAudioAnchor a;
        for (;;) {
            const uint32_t s1 = Sequence.load(std::memory_order_acquire);
            a.Written = AnchorWritten.load(std::memory_order_relaxed);
            a.TimeNs = AnchorTime.load(std::memory_order_relaxed);
            a.Base = AnchorBase.load(std::memory_order_relaxed);
            a.Handed = AnchorHanded.load(std::memory_order_relaxed);
            a.Generation = AnchorGeneration.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if ((s1 & 1) == 0 && Sequence.load(std::memory_order_relaxed) == s1) return a;
        }
    }

    // The device has taken the seek in force and been handed data since.
    bool Current(const TAudioAnchor& a) const {
        return a.Generation == SeekGeneration.load(std::memory_order_acquire) && a.TimeNs != 0;
    }

    // The end of what the device has been handed since the last seek.
    int64_t HandedFrame() const {
        const TAudioAnchor a = ReadAnchor();
        return Current(a) ? a.Written : LastReported;
    }

    // What a real device plays now, by its own count or estimated from the handing over.
    int64_t DeviceFrame() const {
        const TAudioAnchor a = ReadAnchor();
        if (!Current(a)) return LastReported;
        if (Output.Clock == TAudioClock::Counter)
            return CountedAudibleFrame(a, Backend::AudioDevicePlayedFrames());
        return EstimatedAudibleFrame(a, NowNs(), Output.BufferFrames, Output.LatencyFrames);
    }

    std::unique_ptr<TDecodedMusic> Music;

    // Main thread.
    mutable int64_t LastReported = 0;
    mutable double Exact = 0.0; // real-time position in frames, with its fraction
    mutable int64_t LastReadNs = 0;
    std::atomic<int64_t> SeekTarget{0};
    std::atomic<uint32_t> SeekGeneration{0};
    bool Paused = false;
    std::atomic<bool> PauseRequested{false};
    std::atomic<bool> FadeInRequested{false};

    // Audio thread.
    int64_t ReadFrame = 0;
    uint32_t ConsumedGeneration = 0;
    int64_t GenerationBase = 0;
    bool FadedOut = false;
    int FadeInLeft = 0;

    // Published by the audio thread after each buffer it fills (a TAudioAnchor under a sequence lock).
    std::atomic<uint32_t> Sequence{0};
    std::atomic<int64_t> AnchorWritten{0};
    std::atomic<int64_t> AnchorTime{0};
    std::atomic<int64_t> AnchorBase{0};
    std::atomic<int64_t> AnchorHanded{0};
    std::atomic<uint32_t> AnchorGeneration{0};
};

// A stream without music: every query answers "no position".
class TNoMusicStream : public TMusicStream {
public:
    uint32_t GetLength() const override { return kInvalidPosition; }
    uint32_t GetPosition() const override { return kInvalidPosition; }
    void SetPosition(uint32_t) override {}
    void Play() override {}
};

} // namespace

void MixAudio(int16_t* out, int frames) {
    Output.Handed += frames;
    TPlayedStream* playing = Output.Playing.load(std::memory_order_acquire);
    if (!playing) {
        std::memset(out, 0, static_cast<size_t>(frames) * kBytesPerFrame);
        return;
    }
    playing->Fill(out, frames, Output.Volume.load(std::memory_order_relaxed), Output.Handed);
}

bool AudioDevice::Initialize() {
    if (Output.Open) return true;
    Backend::TAudioDeviceInfo info;
    std::string error;
    if (!Backend::OpenAudioDevice(info, error)) {
        Log("audio", "no output device (%s), playing silently", error.c_str());
        return false;
    }
    Output.Open = true;
    Output.Clock = info.Clock;
    Output.BufferFrames = info.BufferFrames;
    Output.LatencyFrames = info.LatencyFrames;
    Output.Handed = 0;
    return true;
}

void AudioDevice::Start() {
    Output.Started = true;
    Output.StartedAt = NowNs();
    if (Output.Open) Backend::StartAudioDevice();
}

void AudioDevice::SetGlobalVolume(int volume) {
    Output.Volume = std::clamp(volume, 0, 100);
}

void AudioDevice::Stop() {
    Output.Started = false;
    if (Output.Open) Backend::PauseAudioDevice();
}

void AudioDevice::Free() {
    Stop();
    if (Output.Open) Backend::CloseAudioDevice();
    Output.Open = false;
    Output.Clock = TAudioClock::Clock;
    Output.Playing = nullptr;
}

std::unique_ptr<TMusicStream> AudioDevice::CreateStreamFile(const std::string& fileName) {
    auto music = std::make_unique<TDecodedMusic>(fileName);
    if (!music->IsValid()) {
        Log("audio", "%s: %s; playing silently on the demo's own clock", fileName.c_str(),
            music->GetError().c_str());
        return std::make_unique<TNoMusicStream>();
    }
    return std::make_unique<TPlayedStream>(std::move(music));
}
