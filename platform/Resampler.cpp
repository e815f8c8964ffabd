// The streaming resampler: output frame n lies at source position n * sourceRate / 44100, interpolated from
// the four source frames around it.
#include "platform/Resampler.h"

#include "platform/AudioFormat.h"

#include <algorithm>
#include <cmath>

TResampler::TResampler(long sourceRate, int channels) : SourceRate(sourceRate), Channels(channels) {}

void TResampler::Put(const int16_t* samples, size_t frames, std::vector<int16_t>& stereo) {
    for (size_t i = 0; i < frames; ++i) {
        const float left = samples[i * static_cast<size_t>(Channels)];
        const float right = Channels > 1 ? samples[i * static_cast<size_t>(Channels) + 1] : left;
        Pending.push_back(left);
        Pending.push_back(right);
    }
    SourceFrames += static_cast<int64_t>(frames);
    Emit(stereo, false);
}

void TResampler::Finish(std::vector<int16_t>& stereo) {
    Emit(stereo, true);
}

// Source frame `frame` of the pending ones; before the start the first frame, past the end the last one.
float TResampler::At(int64_t frame, int channel) const {
    const int64_t last = PendingStart + static_cast<int64_t>(Pending.size() / 2) - 1;
    frame = std::clamp(frame, std::max<int64_t>(PendingStart, 0), last);
    return Pending[static_cast<size_t>(frame - PendingStart) * 2 + static_cast<size_t>(channel)];
}

void TResampler::Emit(std::vector<int16_t>& stereo, bool final) {
    if (Pending.empty()) return;
    for (;;) {
        // Exact in integers: the position's whole frame and its fraction.
        const uint64_t scaled = Output * static_cast<uint64_t>(SourceRate);
        const int64_t whole = static_cast<int64_t>(scaled / kMusicRate);
        const float t = static_cast<float>(scaled % kMusicRate) / kMusicRate;
        if (whole >= SourceFrames) break;               // past the source's end
        if (!final && whole + 2 >= SourceFrames) break; // its neighbours are still to come
        for (int channel = 0; channel < 2; ++channel) {
            const float p0 = At(whole - 1, channel), p1 = At(whole, channel), p2 = At(whole + 1, channel),
                        p3 = At(whole + 2, channel);
            const float value =
                p1 + 0.5f * t *
                         (p2 - p0 +
                          t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
            stereo.push_back(static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L)));
        }
        ++Output;
    }
    // Keep the frame before the next position onwards.
    const int64_t next = static_cast<int64_t>(Output * static_cast<uint64_t>(SourceRate) / kMusicRate);
    const int64_t keepFrom = std::max(PendingStart, next - 1);
    if (keepFrom > PendingStart) {
        Pending.erase(Pending.begin(), Pending.begin() + (keepFrom - PendingStart) * 2);
        PendingStart = keepFrom;
    }
}
