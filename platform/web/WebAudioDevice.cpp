// The audio device over Web Audio. A page has no audio thread of ours: the main thread asks the shared mixer
// for buffers half a second ahead of what is heard (PumpWebAudio) and schedules each as a buffer source right
// after the one before; more, up to a second and a half, once a pump came late (on a loaded machine one frame
// drawn in software can hold the main thread half a second). A seek is heard that much later. The pump runs whenever a buffer ends (the audio's own clock, so the sound stays
// continuous however seldom the page draws) and on every message pump and swap.
// The device counts what it has played on its own timeline: while the context runs, the context's audible
// time (its output timestamp moved on by the time since it was taken: smooth, unlike the context's time,
// which moves in render quanta; its time less the output latency where the browser gives no timestamp);
// while it does not (the browser's autoplay policy, no sound device), the page's clock, silently, as the
// native build plays without a sound card. The timeline goes on without a jump when the context starts or
// stops running, and the page says whether it is heard (data-sound on <html>: "on", "off").
#include "platform/AudioFormat.h"
#include "platform/Backend.h"
#include "platform/web/WebPlatform.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <vector>

namespace {

// Frames per buffer handed over, and how far ahead of the audible position buffers are scheduled: at first,
// and at most.
constexpr int kBufferFrames = 2048;
constexpr double kLeadSeconds = 0.5;
constexpr double kMostLeadSeconds = 1.5;

struct TWebAudio {
    bool Open = false;
    bool Started = false;
    double Lead = kLeadSeconds;
    bool Primed = false; // scheduled ahead since it started: a shortfall now means a pump came late
    std::vector<int16_t> Buffer = std::vector<int16_t>(size_t(kBufferFrames) * kMusicChannels);
};
TWebAudio Audio;

// clang-format off
// The page may have made the context in the click that started the show (browsers let audio start only
// after one); otherwise it is made here. 0 when the browser has no Web Audio.
EM_JS(int, OpenWebAudio, (int rate), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    let ctx;
    try {
        ctx = Module.audioContext || new Context({ sampleRate: rate, latencyHint: 'playback' });
    } catch (error) {
        console.warn('no Web Audio: ' + error);
        return 0;
    }
    Module.audioContext = ctx;
    // Sources play through `out`, where a test can listen too.
    const out = ctx.createGain();
    out.connect(ctx.destination);
    const a = { ctx, rate, out, chunks: [], end: 0, handed: 0, running: false, heard: false, shift: 0 };
    Module.webAudio = a;
    // Seconds on the device's timeline: what is audible now, and from when a new buffer can still play.
    a.audibleNow = () => {
        if (!a.heard) return performance.now() / 1000 + a.shift;
        if (ctx.getOutputTimestamp) {
            // The last timestamp that said something (one now and then is empty on a busy page).
            const stamp = ctx.getOutputTimestamp();
            if (stamp.contextTime > 0 && stamp.performanceTime > 0) a.stamp = stamp;
            if (a.stamp)
                return a.shift + Math.min(ctx.currentTime,
                    a.stamp.contextTime + (performance.now() - a.stamp.performanceTime) / 1000);
        }
        return a.shift + Math.max(0, ctx.currentTime - (ctx.outputLatency || 0));
    };
    a.scheduleNow = () => (a.heard ? ctx.currentTime : performance.now() / 1000) + a.shift;
    // A chunk plays on the context at its place on the timeline; a part of it already past is skipped.
    a.play = (chunk) => {
        const at = chunk.at - a.shift, skip = Math.max(0, ctx.currentTime - at);
        if (skip >= chunk.frames / a.rate) return;
        chunk.source = ctx.createBufferSource();
        chunk.source.buffer = chunk.buffer;
        chunk.source.connect(out);
        chunk.source.onended = () => { if (a.running) _PumpWebAudioFromPage(); };
        chunk.source.start(at + skip, skip);
    };
    a.stopAll = () => {
        for (const chunk of a.chunks) {
            if (!chunk.source) continue;
            chunk.source.onended = null;
            chunk.source.stop();
            chunk.source = null;
        }
    };
    // Moves the timeline onto the context's clock when it runs and back onto the page's when it stops.
    // The context counts as heard from when it runs and has said when it is audible (its first output
    // timestamps are empty), so that the timeline moves onto the one reading it keeps to.
    a.follow = () => {
        const stamp = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : { contextTime: 1, performanceTime: 1 };
        const heard = ctx.state === 'running' && (a.heard || (stamp.contextTime > 0 && stamp.performanceTime > 0));
        if (heard !== a.heard) {
            const now = a.audibleNow();
            a.stopAll();
            a.heard = heard;
            a.stamp = null;
            a.shift = 0;
            a.shift = now - a.audibleNow();
            if (heard)
                for (const chunk of a.chunks)
                    if (chunk.at + chunk.frames / a.rate > now) a.play(chunk);
        }
        const sound = a.running && !heard ? 'off' : 'on';
        if (document.documentElement.dataset.sound !== sound) document.documentElement.dataset.sound = sound;
    };
    ctx.addEventListener('statechange', () => { if (a.running) _PumpWebAudioFromPage(); });
    return 1;
});

EM_JS(void, StartWebAudio, (), {
    const a = Module.webAudio;
    a.running = true;
    if (a.ctx.state !== 'running') a.ctx.resume();
    a.follow();
});

EM_JS(void, PauseWebAudio, (), {
    Module.webAudio.running = false;
});

EM_JS(void, CloseWebAudio, (), {
    const a = Module.webAudio;
    a.stopAll();
    a.chunks = [];
    a.running = false;
    a.follow();
});

// Seconds of the device's timeline that are audible now.
EM_JS(double, AudibleDeviceTime, (), {
    const a = Module.webAudio;
    a.follow();
    return a.audibleNow();
});

// Seconds scheduled ahead of where a new buffer could start (negative: the schedule ran dry).
EM_JS(double, ScheduledAhead, (), {
    const a = Module.webAudio;
    if (!a.running) return 1e9;
    a.follow();
    return a.end - a.scheduleNow();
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
    // Unheard, the schedule stays unbroken after the page stood still for a while (up to a second): the
    // silent clock keeps real time rather than stand as long.
    const from = a.heard ? a.scheduleNow() + 0.02 : a.scheduleNow() - 1;
    const chunk = { buffer, at: Math.max(a.end, from), first: a.handed, frames, source: null };
    if (a.heard) a.play(chunk);
    a.chunks.push(chunk);
    a.handed += frames;
    a.end = chunk.at + frames / a.rate;
    // Chunks long played are forgotten, but the last one heard is kept for the count.
    const audible = a.audibleNow() - 1;
    while (a.chunks.length > 2 && a.chunks[1].at + a.chunks[1].frames / a.rate < audible) a.chunks.shift();
});

// The device's frames audible at `now` on its timeline, silence between chunks not counted. The last count
// stays in Module.webClock (for the page's tests).
EM_JS(double, PlayedWebAudioFrames, (double now), {
    const a = Module.webAudio;
    let played = 0;
    for (const chunk of a.chunks) {
        if (chunk.at > now) break;
        played = chunk.first + Math.min(chunk.frames, Math.floor((now - chunk.at) * a.rate));
    }
    Module.webClock = { seconds: played / a.rate, at: performance.now(), running: a.running, heard: a.heard };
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
    Audio.Primed = false;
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
    return static_cast<int64_t>(PlayedWebAudioFrames(AudibleDeviceTime()));
}

void PumpWebAudio() {
    if (!Audio.Open || !Audio.Started) return;
    // Under half the lead left: the main thread was held up that long, and may be again.
    if (Audio.Primed && ScheduledAhead() < Audio.Lead / 2) {
        Audio.Lead = std::min(kMostLeadSeconds, Audio.Lead * 1.5);
    }
    while (ScheduledAhead() < Audio.Lead) {
        MixAudio(Audio.Buffer.data(), kBufferFrames);
        ScheduleWebAudio(Audio.Buffer.data(), kBufferFrames);
    }
    Audio.Primed = true;
}

// The pump from the page's side: a buffer ended, or the context started or stopped running.
extern "C" EMSCRIPTEN_KEEPALIVE void PumpWebAudioFromPage() {
    PumpWebAudio();
}
