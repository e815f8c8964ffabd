// The audio device over the wave-out device (winmm). A feeding thread keeps a ring of buffers queued:
// the device signals an event each time it is done with one, and the thread refills it through MixAudio
// and queues it again. The device counts the samples it has played (waveOutGetPosition, TIME_SAMPLES), so
// the played stream reads the audible position from the device itself.
//
// The feeding thread shares only atomics with the main thread: the lock and the pause hold MixAudio off
// by a flag handshake (each side raises its flag, then looks at the other's), and it allocates nothing.
#include "platform/AudioFormat.h"
#include "platform/Backend.h"

#include <windows.h>

#include <mmsystem.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A buffer is about 23 ms; eight of them keep the device fed through a busy machine's stalls (with smaller
// ones, Wine's device ran dry on a loaded machine). The clock does not depend on them: the device's own
// count says what is audible.
constexpr int kBufferFrames = 1024;
constexpr int kBufferCount = 8;

// The wave-out device and its feeding thread.
struct TWin32Audio {
    HWAVEOUT Device = nullptr;
    // Signalled by the device when it is done with a buffer, and by the main thread to wake the feeder.
    HANDLE Done = nullptr;
    WAVEHDR Headers[kBufferCount] = {};
    std::vector<int16_t> Samples; // kBufferCount buffers, one after the other
    std::thread Feeder;

    // Main thread -> feeder.
    std::atomic<bool> Running{false}; // buffers flow
    std::atomic<bool> Quit{false};
    std::atomic<int> Locks{0}; // LockAudioDevice depth
    // Feeder -> main thread: MixAudio may be running now.
    std::atomic<bool> Mixing{false};

    // Main thread: the device's 32-bit count (samples, or bytes) unwrapped.
    DWORD LastCount = 0;
    int64_t PlayedUnits = 0;
    int64_t PlayedFrames = 0;

    // A program that ends without closing the device must not end on a running std::thread.
    ~TWin32Audio();
};
TWin32Audio Audio;

// Feeder: claims the right to call MixAudio, or says it is held off (locked or paused).
bool BeginMix() {
    Audio.Mixing.store(true);
    if (Audio.Locks.load() > 0 || !Audio.Running.load()) {
        Audio.Mixing.store(false);
        return false;
    }
    return true;
}

// Main thread: waits for a MixAudio call under way to end; the caller has already raised its own flag.
void WaitForMixToEnd() {
    while (Audio.Mixing.load())
        std::this_thread::yield();
}

void Feed() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    int next = 0; // the buffer the device gives back first: buffers are played in the order queued
    while (!Audio.Quit.load()) {
        // The time-out only guards against a lost signal.
        WaitForSingleObject(Audio.Done, 50);
        for (int i = 0; i < kBufferCount; ++i) {
            WAVEHDR& header = Audio.Headers[next];
            // The device clears WHDR_INQUEUE from its own thread once it is done with the buffer.
            if (reinterpret_cast<volatile DWORD&>(header.dwFlags) & WHDR_INQUEUE) break;
            if (!BeginMix()) break;
            MixAudio(reinterpret_cast<int16_t*>(header.lpData), kBufferFrames);
            Audio.Mixing.store(false);
            if (waveOutWrite(Audio.Device, &header, sizeof header) != MMSYSERR_NOERROR) break;
            next = (next + 1) % kBufferCount;
        }
    }
}

std::string WaveOutError(const char* call, MMRESULT result) {
    char text[MAXERRORLENGTH] = {};
    if (waveOutGetErrorTextA(result, text, sizeof text) != MMSYSERR_NOERROR) text[0] = '\0';
    return std::string(call) + ": " + (text[0] ? text : "error") + " (" + std::to_string(result) + ")";
}

void ReleaseDevice() {
    if (Audio.Device) {
        waveOutReset(Audio.Device); // gives every queued buffer back at once
        for (WAVEHDR& header : Audio.Headers) {
            if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(Audio.Device, &header, sizeof header);
        }
        waveOutClose(Audio.Device);
        Audio.Device = nullptr;
    }
    if (Audio.Done) CloseHandle(Audio.Done);
    Audio.Done = nullptr;
}

TWin32Audio::~TWin32Audio() {
    if (Feeder.joinable()) Backend::CloseAudioDevice();
}

} // namespace

bool Backend::OpenAudioDevice(TAudioDeviceInfo& info, std::string& error) {
    if (waveOutGetNumDevs() == 0) {
        error = "no wave-out device";
        return false;
    }
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = kMusicChannels;
    format.nSamplesPerSec = kMusicRate;
    format.nAvgBytesPerSec = kMusicBytesPerSecond;
    format.nBlockAlign = kBytesPerFrame;
    format.wBitsPerSample = 16;
    Audio.Done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!Audio.Done) {
        error = "CreateEvent failed (" + std::to_string(GetLastError()) + ")";
        return false;
    }
    const MMRESULT opened = waveOutOpen(&Audio.Device, WAVE_MAPPER, &format,
                                        reinterpret_cast<DWORD_PTR>(Audio.Done), 0, CALLBACK_EVENT);
    if (opened != MMSYSERR_NOERROR) {
        error = WaveOutError("waveOutOpen", opened);
        Audio.Device = nullptr;
        ReleaseDevice();
        return false;
    }
    waveOutPause(Audio.Device); // opened paused: nothing plays before StartAudioDevice
    Audio.Samples.assign(static_cast<size_t>(kBufferCount) * kBufferFrames * kMusicChannels, 0);
    for (int i = 0; i < kBufferCount; ++i) {
        WAVEHDR& header = Audio.Headers[i];
        header = WAVEHDR{};
        header.lpData =
            reinterpret_cast<LPSTR>(&Audio.Samples[static_cast<size_t>(i) * kBufferFrames * kMusicChannels]);
        header.dwBufferLength = kBufferFrames * kBytesPerFrame;
        const MMRESULT prepared = waveOutPrepareHeader(Audio.Device, &header, sizeof header);
        if (prepared != MMSYSERR_NOERROR) {
            error = WaveOutError("waveOutPrepareHeader", prepared);
            ReleaseDevice();
            return false;
        }
    }
    Audio.LastCount = 0;
    Audio.PlayedUnits = 0;
    Audio.PlayedFrames = 0;
    Audio.Running = false;
    Audio.Quit = false;
    Audio.Feeder = std::thread(Feed);
    info.Clock = TAudioClock::Counter;
    info.BufferFrames = kBufferFrames;
    info.LatencyFrames = 0;
    return true;
}

void Backend::StartAudioDevice() {
    Audio.Running.store(true);
    waveOutRestart(Audio.Device);
    SetEvent(Audio.Done);
}

void Backend::PauseAudioDevice() {
    Audio.Running.store(false);
    WaitForMixToEnd();
    waveOutPause(Audio.Device); // the queued buffers wait, and the count stands still with them
}

void Backend::CloseAudioDevice() {
    Audio.Running.store(false);
    Audio.Quit.store(true);
    SetEvent(Audio.Done);
    if (Audio.Feeder.joinable()) Audio.Feeder.join();
    ReleaseDevice();
    Audio.Samples.clear();
}

void Backend::LockAudioDevice() {
    Audio.Locks.fetch_add(1);
    WaitForMixToEnd();
}

void Backend::UnlockAudioDevice() {
    if (Audio.Locks.fetch_sub(1) == 1)
        SetEvent(Audio.Done); // buffers given back meanwhile wait to be refilled
}

int64_t Backend::AudioDevicePlayedFrames() {
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    if (waveOutGetPosition(Audio.Device, &time, sizeof time) != MMSYSERR_NOERROR) return Audio.PlayedFrames;
    // A device may answer in bytes though asked for samples. The count is 32 bits: unwrapped here.
    const bool bytes = time.wType == TIME_BYTES;
    if (!bytes && time.wType != TIME_SAMPLES) return Audio.PlayedFrames;
    const DWORD count = bytes ? time.u.cb : time.u.sample;
    Audio.PlayedUnits += static_cast<DWORD>(count - Audio.LastCount);
    Audio.LastCount = count;
    Audio.PlayedFrames = bytes ? Audio.PlayedUnits / kBytesPerFrame : Audio.PlayedUnits;
    return Audio.PlayedFrames;
}
