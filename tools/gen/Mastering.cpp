// Loudness measurement and peak limiting for the music generator.
#include "tools/gen/Mastering.h"

#include <algorithm>
#include <deque>

namespace {

// Peak of one frame including three points between it and the next (cubic interpolation), so the limiter
// sees the overshoots that a decoder's reconstruction would show.
float FramePeak(const TTrack& t, size_t i) {
    float peak = std::max(std::fabs(t.L[i]), std::fabs(t.R[i]));
    // The cubic needs one sample before the frame and two after, so the first frame and the last
    // two count by their sample values alone.
    if (i == 0 || i + 2 >= t.Frames()) return peak;
    for (const std::vector<float>* ch : {&t.L, &t.R}) {
        const std::vector<float>& s = *ch;
        const float y0 = s[i - 1], y1 = s[i], y2 = s[i + 1], y3 = s[i + 2];
        for (int k = 1; k < 4; ++k) {
            const float x = k * 0.25f;
            // A curve through y1 at x = 0 and y2 at x = 1. Samples 0, 1, 1, 0 give 1.125 at x =
            // 0.5, above either neighbour.
            const float v =
                y1 + 0.5f * x *
                         (y2 - y0 +
                          x * (2.0f * y0 - 5.0f * y1 + 4.0f * y2 - y3 + x * (3.0f * (y1 - y2) + y3 - y0)));
            peak = std::max(peak, std::fabs(v));
        }
    }
    return peak;
}

} // namespace

double IntegratedLoudness(const TTrack& track, double sampleRate) {
    // Each channel runs through its own filter objects, since a biquad carries state from sample
    // to sample.
    TBiquad shelfL = TBiquad::HighShelf(1500.0, 1.0 / std::sqrt(2.0), 4.0, sampleRate), shelfR = shelfL;
    TBiquad hpL = TBiquad::HighPass(38.0, 0.5, sampleRate), hpR = hpL;
    const size_t step = static_cast<size_t>(sampleRate * 0.1); // blocks of 400 ms overlapping by 75 %
    std::vector<double> power;
    double acc = 0.0;
    size_t count = 0;
    std::vector<double> quarter;
    for (size_t i = 0; i < track.Frames(); ++i) {
        const double l = hpL.Process(shelfL.Process(track.L[i]));
        const double r = hpR.Process(shelfR.Process(track.R[i]));
        acc += l * l + r * r;
        // A last stretch shorter than a full step is dropped.
        if (++count == step) {
            quarter.push_back(acc / step);
            acc = 0.0;
            count = 0;
        }
    }
    // Each block is the mean of four steps in a row, so a track with fewer than four full steps
    // has no block and measures -100.
    for (size_t q = 3; q < quarter.size(); ++q)
        power.push_back((quarter[q] + quarter[q - 1] + quarter[q - 2] + quarter[q - 3]) / 4.0);
    // Mean power of the blocks louder than the threshold, or 0 when none is; silent blocks are
    // skipped before the logarithm.
    auto gatedMean = [&](double threshold) {
        double sum = 0.0;
        size_t n = 0;
        for (double p : power) {
            if (p > 0.0 && -0.691 + 10.0 * std::log10(p) > threshold) {
                sum += p;
                ++n;
            }
        }
        return n ? sum / n : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0.0) return -100.0;
    // The second gate sits 10 below the loudness of what passed the first: a mean power of 0.1 is
    // -10.691, so the gate is -20.691.
    const double relative = -0.691 + 10.0 * std::log10(absolute) - 10.0;
    const double gated = gatedMean(relative);
    return gated > 0.0 ? -0.691 + 10.0 * std::log10(gated) : -100.0;
}

void LimitPeaks(TTrack& track, double ceilingDb, double sampleRate) {
    const size_t n = track.Frames();
    const size_t lookahead = static_cast<size_t>(sampleRate * 0.004);
    const double ceiling = std::pow(10.0, ceilingDb / 20.0);
    std::vector<float> need(n);
    for (size_t i = 0; i < n; ++i) {
        const float p = FramePeak(track, i);
        need[i] = p > ceiling ? static_cast<float>(ceiling / p) : 1.0f;
    }
    // Minimum over the look-ahead window (a monotonic queue), then a release, then a box average of the
    // window's length: the average at a peak only sums values already held at or below what it needs.
    std::vector<float> held(n);
    std::deque<size_t> window;
    // Runs lookahead - 1 steps past the last frame, so the final frames get their minimum too.
    for (size_t j = 0; j + 1 < n + lookahead; ++j) {
        if (j < n) {
            // Needs rise from front to back of the queue, so the front is the window's minimum. A
            // frame that needs no less than the newer one can never be the minimum again.
            while (!window.empty() && need[window.back()] >= need[j])
                window.pop_back();
            window.push_back(j);
        }
        if (j + 1 >= lookahead) {
            const size_t i = j + 1 - lookahead;
            while (window.front() < i)
                window.pop_front();
            held[i] = need[window.front()];
        }
    }
    const double release = 1.0 - std::exp(-1.0 / (sampleRate * 0.12));
    double g = 1.0;
    for (size_t i = 0; i < n; ++i) {
        // The gain falls at once to what is held, but climbs back towards 1 gradually.
        g = std::min<double>(held[i], g + (1.0 - g) * release);
        held[i] = static_cast<float>(g);
    }
    double sum = 0.0;
    std::vector<float> smooth(n);
    for (size_t i = 0; i < n; ++i) {
        sum += held[i];
        if (i >= lookahead) sum -= held[i - lookahead];
        // Until the window has filled, the sum is divided by the values it holds; a fixed divisor
        // would fade the start in.
        smooth[i] = static_cast<float>(sum / static_cast<double>(std::min(i + 1, lookahead)));
    }
    for (size_t i = 0; i < n; ++i) {
        track.L[i] *= smooth[i];
        track.R[i] *= smooth[i];
    }
}

double TruePeakDb(const TTrack& track) {
    // The floor keeps the logarithm finite: a silent track reads -180 dB.
    float peak = 1e-9f;
    for (size_t i = 0; i < track.Frames(); ++i)
        peak = std::max(peak, FramePeak(track, i));
    return 20.0 * std::log10(peak);
}
