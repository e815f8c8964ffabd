// Music playback: libmpg123 decodes the whole file on a worker thread into memory (resampled to 44100 Hz
// stereo by SDL's audio stream where needed); SDL's audio callback copies from that memory. The playing
// position is what is audible now, interpolated between callbacks from the monotonic clock.
#include "platform/Audio.h"

#include "platform/Log.h"
#include "platform/Stream.h"
#include "platform/Timer.h"

#include <SDL2/SDL.h>
#include <mpg123.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

//----------------------------------------------------------------------------------------------------------
// [SECTION] Decoding

struct TDecodedMusic::Impl {
    std::string FileName;
    std::string Error;
    mpg123_handle* Handle = nullptr;
    int File = -1; // the music file's descriptor; the decoder reads it but leaves closing it to us
    long SourceRate = 0;
    int SourceChannels = 0;
    uint64_t EstimatedFrames = 0;
    // Sized once before decoding starts and never reallocated. Left uninitialised: the worker writes each
    // frame before publishing it, and zero-filling 20 MB up front would delay the start by tens of ms.
    std::unique_ptr<int16_t[]> Samples;
    uint64_t CapacityFrames = 0;
    std::atomic<uint64_t> Decoded{0};
    std::atomic<bool> Finished{false};
    std::atomic<bool> Cancel{false};
    mutable std::mutex DoneMutex;
    mutable std::condition_variable DoneSignal;
    std::thread Worker;

    bool Open();
    void Decode();
    void Append(const int16_t* stereo, size_t frames);
    void Finish();
};

bool TDecodedMusic::Impl::Open() {
    // The decoder reads the file we opened: only a regular file, and nothing waits on a FIFO.
    File = OpenRegularFile(FileName, Error);
    if (File < 0) {
        if (Error.empty()) Error = "no such file";
        return false;
    }
    struct stat status {};
    if (fstat(File, &status) == 0 && status.st_size == 0) {
        Error = "the file is empty";
        return false;
    }
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int error = MPG123_OK;
    Handle = mpg123_new(nullptr, &error);
    if (!Handle) {
        Error = mpg123_plain_strerror(error);
        return false;
    }
    mpg123_param(Handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Signed 16-bit at whatever rate and channel count the file has; conversion happens afterwards.
    mpg123_format_none(Handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(Handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open_fd(Handle, File) != MPG123_OK) {
        Error = mpg123_strerror(Handle);
        return false;
    }
    int encoding = 0;
    if (mpg123_getformat(Handle, &SourceRate, &SourceChannels, &encoding) != MPG123_OK || SourceRate <= 0) {
        Error = "not an MPEG audio stream";
        return false;
    }
    mpg123_format_none(Handle); // the format must not change mid-stream
    mpg123_format(Handle, SourceRate, SourceChannels, MPG123_ENC_SIGNED_16);
    if (mpg123_scan(Handle) != MPG123_OK) {
        Error = mpg123_strerror(Handle);
        return false;
    }
    off_t length = mpg123_length(Handle); // samples per channel, encoder delay and padding trimmed
    if (length <= 0) {
        Error = "no audio frames";
        return false;
    }
    EstimatedFrames = static_cast<uint64_t>(length) * kMusicRate / static_cast<uint64_t>(SourceRate);
    // Positions are 32-bit byte counts: keep the music within them.
    const uint64_t maxFrames = 0xFFFFFFF0ull / kBytesPerFrame;
    EstimatedFrames = std::min(EstimatedFrames, maxFrames);
    // A little room for the resampler's rounding; the exact count is known when decoding ends.
    CapacityFrames = EstimatedFrames + kMusicRate / 10;
    Samples.reset(new int16_t[CapacityFrames * 2]);
    return true;
}

void TDecodedMusic::Impl::Append(const int16_t* stereo, size_t frames) {
    const uint64_t at = Decoded.load(std::memory_order_relaxed);
    const uint64_t room = CapacityFrames - at;
    const uint64_t n = std::min<uint64_t>(frames, room);
    std::memcpy(Samples.get() + at * 2, stereo, n * 2 * sizeof(int16_t));
    Decoded.store(at + n, std::memory_order_release);
}

void TDecodedMusic::Impl::Decode() {
    const bool convert = SourceRate != kMusicRate || SourceChannels != 2;
    SDL_AudioStream* resampler = nullptr;
    if (convert) {
        resampler = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(SourceChannels),
                                       static_cast<int>(SourceRate), AUDIO_S16SYS, 2, kMusicRate);
        if (!resampler) {
            Log("audio", "%s: cannot resample: %s", FileName.c_str(), SDL_GetError());
            Finish();
            return;
        }
    }
    std::vector<unsigned char> input(1 << 16);
    std::vector<int16_t> output(1 << 16);
    for (;;) {
        if (Cancel) break;
        size_t done = 0;
        int result = mpg123_read(Handle, input.data(), input.size(), &done);
        if (done > 0) {
            if (resampler) {
                SDL_AudioStreamPut(resampler, input.data(), static_cast<int>(done));
                int got;
                while ((got = SDL_AudioStreamGet(resampler, output.data(),
                                                 static_cast<int>(output.size() * sizeof(int16_t)))) > 0) {
                    Append(output.data(), static_cast<size_t>(got) / kBytesPerFrame);
                }
            } else {
                Append(reinterpret_cast<const int16_t*>(input.data()), done / kBytesPerFrame);
            }
        }
        if (result == MPG123_DONE) break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            Log("audio", "%s: decoding stopped: %s", FileName.c_str(), mpg123_strerror(Handle));
            break;
        }
    }
    if (resampler) {
        SDL_AudioStreamFlush(resampler);
        int got;
        while ((got = SDL_AudioStreamGet(resampler, output.data(),
                                         static_cast<int>(output.size() * sizeof(int16_t)))) > 0) {
            Append(output.data(), static_cast<size_t>(got) / kBytesPerFrame);
        }
        SDL_FreeAudioStream(resampler);
    }
    Finish();
}

void TDecodedMusic::Impl::Finish() {
    std::lock_guard<std::mutex> lock(DoneMutex);
    Finished = true;
    DoneSignal.notify_all();
}

TDecodedMusic::TDecodedMusic(const std::string& fileName) : Self(new Impl) {
    Self->FileName = fileName;
    if (!Self->Open()) {
        if (Self->Error.empty()) Self->Error = "cannot decode";
        Self->Finished = true;
        return;
    }
    Self->Worker = std::thread([impl = Self.get()] { impl->Decode(); });
}

TDecodedMusic::~TDecodedMusic() {
    Self->Cancel = true;
    if (Self->Worker.joinable()) Self->Worker.join();
    if (Self->Handle) {
        mpg123_close(Self->Handle);
        mpg123_delete(Self->Handle);
    }
    if (Self->File >= 0) close(Self->File);
}

bool TDecodedMusic::IsValid() const {
    return Self->Error.empty();
}
const std::string& TDecodedMusic::GetError() const {
    return Self->Error;
}
bool TDecodedMusic::IsFinished() const {
    return Self->Finished.load(std::memory_order_acquire);
}

uint64_t TDecodedMusic::GetFrameCount() const {
    return IsFinished() ? GetDecodedFrames() : Self->EstimatedFrames;
}

uint64_t TDecodedMusic::GetDecodedFrames() const {
    return Self->Decoded.load(std::memory_order_acquire);
}

void TDecodedMusic::WaitUntilDecoded() const {
    std::unique_lock<std::mutex> lock(Self->DoneMutex);
    Self->DoneSignal.wait(lock, [this] { return Self->Finished.load(); });
}

const int16_t* TDecodedMusic::GetSamples() const {
    return Self->Samples.get();
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Output device

namespace {

class TPlayedStream;

// Where a playing stream's position comes from.
enum class TPositionSource {
    // Nothing is heard (no device, or SDL's dummy driver): the monotonic clock. The dummy driver paces its
    // callbacks with plain sleeps and loses every late wake-up for good, so on a busy machine what it is
    // handed falls behind real time.
    Clock,
    // A driver that paces itself with sleeps but keeps what it is handed (disk): the monotonic clock, never
    // ahead of what was handed over.
    HandedClock,
    // A real device: what it has played, timed from its callbacks.
    Device,
};

struct TOutput {
    SDL_AudioDeviceID Device = 0;
    TPositionSource Source = TPositionSource::Clock;
    bool Started = false;
    int64_t StartedAt = 0; // monotonic time of the last Start
    int BufferFrames = 0;
    int LatencyFrames = 0; // frames the device holds after a callback has handed them over
    std::atomic<int> Volume{100};
    std::atomic<TPlayedStream*> Playing{nullptr};
};
TOutput Output;

int64_t NowNs() {
    return ReadPerformanceCounter();
}

// Frames over which the output fades out on a pause and in on the resume (about 6 ms).
constexpr int kFadeFrames = 256;

// One stream on the output. The audio callback owns ReadFrame; the main thread asks for seeks through
// SeekTarget/SeekGeneration and reads the callback's last anchor through a sequence lock.
class TPlayedStream : public TMusicStream {
public:
    explicit TPlayedStream(std::unique_ptr<TDecodedMusic> music) : Music(std::move(music)) {}
    ~TPlayedStream() override {
        if (Output.Device) SDL_LockAudioDevice(Output.Device);
        TPlayedStream* self = this;
        Output.Playing.compare_exchange_strong(self, nullptr);
        if (Output.Device) SDL_UnlockAudioDevice(Output.Device);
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

    // Audio thread: fill `frames` stereo frames.
    void Fill(int16_t* out, int frames, int volume) {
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
        Publish(ReadFrame, NowNs(), ConsumedGeneration, GenerationBase);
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

    void Publish(int64_t written, int64_t timeNs, uint32_t generation, int64_t base) {
        const uint32_t s = Sequence.load(std::memory_order_relaxed);
        Sequence.store(s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        AnchorWritten.store(written, std::memory_order_relaxed);
        AnchorTime.store(timeNs, std::memory_order_relaxed);
        AnchorGeneration.store(generation, std::memory_order_relaxed);
        AnchorBase.store(base, std::memory_order_relaxed);
        Sequence.store(s + 2, std::memory_order_release);
    }

    int64_t AudibleFrame() const {
        const bool running =
            Output.Started && !Paused && Output.Playing.load(std::memory_order_acquire) == this;
        int64_t frame;
        if (!running) {
            frame = LastReported;
            LastReadNs = NowNs();
        } else if (Output.Source == TPositionSource::Clock) {
            // Nothing is heard: the music advances on the monotonic clock, never ahead of the decoder.
            frame = RealTimeFrame(Music->IsFinished() ? Limit()
                                                      : static_cast<int64_t>(Music->GetDecodedFrames()));
        } else if (Output.Source == TPositionSource::HandedClock) {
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

    struct TAnchor {
        int64_t Written, TimeNs, Base;
        uint32_t Generation;
    };

    TAnchor ReadAnchor() const {
        TAnchor a;
        for (;;) {
            const uint32_t s1 = Sequence.load(std::memory_order_acquire);
            a.Written = AnchorWritten.load(std::memory_order_relaxed);
            a.TimeNs = AnchorTime.load(std::memory_order_relaxed);
            a.Generation = AnchorGeneration.load(std::memory_order_relaxed);
            a.Base = AnchorBase.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if ((s1 & 1) == 0 && Sequence.load(std::memory_order_relaxed) == s1) return a;
        }
    }

    // The end of what the device has been handed since the last seek.
    int64_t HandedFrame() const {
        const TAnchor a = ReadAnchor();
        if (a.Generation != SeekGeneration.load(std::memory_order_acquire) || a.TimeNs == 0)
            return LastReported;
        return a.Written;
    }

    int64_t DeviceFrame() const {
        const TAnchor a = ReadAnchor();
        const int64_t written = a.Written, timeNs = a.TimeNs, base = a.Base;
        if (a.Generation != SeekGeneration.load(std::memory_order_acquire) || timeNs == 0) {
            return LastReported; // the device has not taken the seek (or any data) yet
        }
        // The buffer handed over at timeNs becomes audible after the device's own latency.
        const int64_t firstOfBuffer = written - Output.BufferFrames - Output.LatencyFrames;
        const int64_t elapsed = (NowNs() - timeNs) * kMusicRate / 1000000000;
        int64_t frame = std::min(firstOfBuffer + elapsed, written - Output.LatencyFrames);
        return std::max(frame, base);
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

    // Published by the audio thread after each callback.
    std::atomic<uint32_t> Sequence{0};
    std::atomic<int64_t> AnchorWritten{0};
    std::atomic<int64_t> AnchorTime{0};
    std::atomic<uint32_t> AnchorGeneration{0};
    std::atomic<int64_t> AnchorBase{0};
};

// A stream without music: every query answers "no position".
class TNoMusicStream : public TMusicStream {
public:
    uint32_t GetLength() const override { return kInvalidPosition; }
    uint32_t GetPosition() const override { return kInvalidPosition; }
    void SetPosition(uint32_t) override {}
    void Play() override {}
};

void AudioCallback(void*, Uint8* stream, int length) {
    TPlayedStream* playing = Output.Playing.load(std::memory_order_acquire);
    const int frames = length / kBytesPerFrame;
    if (!playing) {
        std::memset(stream, 0, static_cast<size_t>(length));
        return;
    }
    playing->Fill(reinterpret_cast<int16_t*>(stream), frames, Output.Volume.load(std::memory_order_relaxed));
}

} // namespace

bool AudioDevice::Initialize() {
    if (Output.Device) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log("audio", "no output device (%s), playing silently", SDL_GetError());
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kMusicRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = AudioCallback;
    SDL_AudioSpec obtained{};
    Output.Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (!Output.Device) {
        Log("audio", "no output device (%s), playing silently", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Output.BufferFrames = obtained.samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    auto driverIs = [driver](const char* name) { return driver && std::strcmp(driver, name) == 0; };
    Output.Source = driverIs("dummy")  ? TPositionSource::Clock
                    : driverIs("disk") ? TPositionSource::HandedClock
                                       : TPositionSource::Device;
    // Drivers paced by sleeps "play" a buffer while waiting for the next callback; real devices hold one
    // more.
    Output.LatencyFrames = Output.Source == TPositionSource::Device ? obtained.samples : 0;
    return true;
}

void AudioDevice::Start() {
    Output.Started = true;
    Output.StartedAt = NowNs();
    if (Output.Device) SDL_PauseAudioDevice(Output.Device, 0);
}

void AudioDevice::SetGlobalVolume(int volume) {
    Output.Volume = std::clamp(volume, 0, 100);
}

void AudioDevice::Stop() {
    Output.Started = false;
    if (Output.Device) SDL_PauseAudioDevice(Output.Device, 1);
}

void AudioDevice::Free() {
    Stop();
    if (Output.Device) {
        SDL_CloseAudioDevice(Output.Device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Output.Device = 0;
    Output.Source = TPositionSource::Clock;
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
