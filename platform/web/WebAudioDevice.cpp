// The audio device over Web Audio. A page has no audio thread of ours: the main thread asks the shared mixer
// for buffers a little ahead of what is heard (PumpWebAudio, on every message pump and swap) and schedules
// each as a buffer source right after the one before. The device counts what it has played from the audio
// context's clock: what is audible now is the context's output timestamp, moved on by the time since it was
// taken (smooth, unlike the context's time, which moves in steps of a render quantum block), or its time
// less the output latency where the browser gives no timestamp.
#include "platform/AudioFormat.h"
#include "platform/Backend.h"
#include "platform/web/WebPlatform.h"

#include <emscripten/emscripten.h>

#include <vector>

namespace {

// Frames per buffer handed over, and how far ahead of the audible position buffers are scheduled.
constexpr int kBufferFrames = 2048;
constexpr double kLeadSeconds = 0.5;

struct TWebAudio {
    bool Open = false;
    bool Started = false;
    std::vector<int16_t> Buffer = std::vector<int16_t>(size_t(kBufferFrames) * kMusicChannels);
};
TWebAudio Audio;

// clang-format off
// The page may have made the context in the click that started the show (browsers let audio start only
// after one); otherwise it is made here. 0 when the browser has no Web Audio.
EM_JS(int, OpenWebAudio, (int rate), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    const ctx = Module.audioContext || new Context({ sampleRate: rate, latencyHint: 'playback' });
    Module.audioContext = ctx;
    Module.webAudio = { ctx, rate, chunks: [], end: 0, handed: 0, running: false };
    return 1;
});

EM_JS(void, StartWebAudio, (), {
    const a = Module.webAudio;
    a.running = true;
    if (a.ctx.state !== 'running') a.ctx.resume();
});

EM_JS(void, PauseWebAudio, (), {
    Module.webAudio.running = false;
});

EM_JS(void, CloseWebAudio, (), {
    const a = Module.webAudio;
    for (const chunk of a.chunks) chunk.source.stop();
    a.chunks = [];
    a.running = false;
});

// Seconds of the context's clock that are audible now.
EM_JS(double, AudibleContextTime, (), {
    const ctx = Module.webAudio.ctx;
    if (ctx.getOutputTimestamp) {
        const stamp = ctx.getOutputTimestamp();
        if (stamp.contextTime > 0 && stamp.performanceTime > 0)
            return Math.min(ctx.currentTime, stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000);
    }
    return Math.max(0, ctx.currentTime - (ctx.outputLatency || 0));
});

// Seconds scheduled ahead of what is audible (negative: the schedule ran dry).
EM_JS(double, ScheduledAhead, (), {
    const a = Module.webAudio;
    if (!a.running || a.ctx.state !== 'running') return 1e9;
    return a.end - Math.max(a.ctx.currentTime, 0);
});

// Schedules `frames` interleaved 16-bit frames right after the last buffer (or a moment from now, when the
// schedule ran dry), and remembers which of the device's frames start when.
EM_JS(void, ScheduleWebAudio, (const int16_t* samples, int frames), {
    const a = Module.webAudio;
    const buffer = a.ctx.createBuffer(2, frames, a.rate);
    const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
    const pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2);
    for (let i = 0; i < frames; ++i) {
        left[i] = pcm[2 * i] / 32768;
        right[i] = pcm[2 * i + 1] / 32768;
    }
    const source = a.ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(a.ctx.destination);
    const at = Math.max(a.end, a.ctx.currentTime + 0.02);
    source.start(at);
    a.chunks.push({ source, at, first: a.handed, frames });
    a.handed += frames;
    a.end = at + frames / a.rate;
    // Chunks long played are forgotten, but the last one heard is kept for the count.
    const audible = a.ctx.currentTime - 1;
    while (a.chunks.length > 2 && a.chunks[1].at + a.chunks[1].frames / a.rate < audible) a.chunks.shift();
});

// The device's frames audible at context time `now`, silence between chunks not counted. The last count
// stays in Module.webClock (for the page's tests: the show's time is read from it).
EM_JS(double, PlayedWebAudioFrames, (double now), {
    const a = Module.webAudio;
    let played = 0;
    for (const chunk of a.chunks) {
        if (chunk.at > now) break;
        played = chunk.first + Math.min(chunk.frames, Math.floor((now - chunk.at) * a.rate));
    }
    Module.webClock = { seconds: played / a.rate, at: performance.now(), running: a.running };
    return played;
});
// clang-format on

} // namespace

bool Backend::OpenAudioDevice(TAudioDeviceInfo& info, std::string& error) {
    if (!OpenWebAudio(kMusicRate)) {
        error = "the browser has no Web Audio";
        return false;
    }
    Audio.Open = true;
    info.Clock = TAudioClock::Counter;
    info.BufferFrames = kBufferFrames;
    return true;
}

void Backend::StartAudioDevice() {
    Audio.Started = true;
    StartWebAudio();
    PumpWebAudio();
}

void Backend::PauseAudioDevice() {
    Audio.Started = false;
    PauseWebAudio();
}

void Backend::CloseAudioDevice() {
    CloseWebAudio();
    Audio = TWebAudio();
}

// One thread: nothing to hold off.
void Backend::LockAudioDevice() {}
void Backend::UnlockAudioDevice() {}

int64_t Backend::AudioDevicePlayedFrames() {
    return static_cast<int64_t>(PlayedWebAudioFrames(AudibleContextTime()));
}

void PumpWebAudio() {
    if (!Audio.Open || !Audio.Started) return;
    while (ScheduledAhead() < kLeadSeconds) {
        MixAudio(Audio.Buffer.data(), kBufferFrames);
        ScheduleWebAudio(Audio.Buffer.data(), kBufferFrames);
    }
}
