// Oscillators, filters, echo and reverberation for the music generator.
#include "tools/gen/Synth.h"

#include <algorithm>

// Equal temperament: 12 notes double the frequency, so 69 gives 440, 81 gives 880 and 57 gives
// 220. Fractional notes are valid; the music voices use them for detuning and vibrato.
double NoteHz(double midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

namespace {

// Residual that rounds off a step at the phase wrap. It runs from -1 up to 0 just after the wrap
// and from 0 up to 1 just before it. With dt 0.01, phase 0.005 gives -0.25, phase 0.995 gives
// 0.25, and phase 0.5 gives 0.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

float SawBlep(double phase, double dt) {
    // The plain ramp drops from 1 to -1 at the wrap; subtracting the residual brings both sides to
    // 0 there.
    return static_cast<float>(2.0 * phase - 1.0 - PolyBlep(phase, dt));
}

float SquareBlep(double phase, double dt) {
    double v = phase < 0.5 ? 1.0 : -1.0;
    // The square rises at phase 0 and falls at 0.5. The second edge uses the phase moved by half a
    // turn, with the opposite sign.
    v += PolyBlep(phase, dt);
    double shifted = phase + 0.5;
    if (shifted >= 1.0) shifted -= 1.0;
    v -= PolyBlep(shifted, dt);
    return static_cast<float>(v);
}

// [SECTION] Filters

void TSvf::SetCutoff(double hz, double q, double sampleRate) {
    // The upper bound keeps the tangent below finite, as it grows without limit towards half the
    // sample rate. The filter state is left alone, so the cutoff can be swept in mid-note.
    hz = std::clamp(hz, 20.0, sampleRate * 0.45);
    G = std::tan(M_PI * hz / sampleRate);
    K = 1.0 / q;
    A1 = 1.0 / (1.0 + G * (G + K));
    A2 = G * A1;
    A3 = G * A2;
}

void TSvf::Process(float in) {
    const double v3 = in - Ic2;
    const double v1 = A1 * Ic1 + A2 * v3;
    const double v2 = Ic2 + A2 * Ic1 + A3 * v3;
    // Both integrator states must be updated from this sample's v1 and v2, after the old states
    // have been used.
    Ic1 = 2.0 * v1 - Ic1;
    Ic2 = 2.0 * v2 - Ic2;
    LowOut = static_cast<float>(v2);
    BandOut = static_cast<float>(v1);
    HighOut = static_cast<float>(in - K * v1 - v2);
}

TBiquad TBiquad::HighPass(double hz, double q, double sampleRate) {
    const double w0 = 2.0 * M_PI * hz / sampleRate, alpha = std::sin(w0) / (2.0 * q), c = std::cos(w0);
    const double a0 = 1.0 + alpha;
    TBiquad f;
    // The three feed-forward terms sum to zero, so a constant offset is removed completely.
    f.B0 = (1.0 + c) / 2.0 / a0;
    f.B1 = -(1.0 + c) / a0;
    f.B2 = (1.0 + c) / 2.0 / a0;
    f.A1 = -2.0 * c / a0;
    f.A2 = (1.0 - alpha) / a0;
    return f;
}

TBiquad TBiquad::HighShelf(double hz, double q, double gainDb, double sampleRate) {
    // Dividing by 40 makes a the square root of the shelf's linear gain: 6 dB gives 1.41, and the
    // top of the band gets a * a, about 2.
    const double a = std::pow(10.0, gainDb / 40.0), w0 = 2.0 * M_PI * hz / sampleRate;
    const double alpha = std::sin(w0) / (2.0 * q), c = std::cos(w0), sa = 2.0 * std::sqrt(a) * alpha;
    const double a0 = (a + 1) - (a - 1) * c + sa;
    TBiquad f;
    f.B0 = a * ((a + 1) + (a - 1) * c + sa) / a0;
    f.B1 = -2 * a * ((a - 1) + (a + 1) * c) / a0;
    f.B2 = a * ((a + 1) + (a - 1) * c - sa) / a0;
    f.A1 = 2 * ((a - 1) - (a + 1) * c) / a0;
    f.A2 = ((a + 1) - (a - 1) * c - sa) / a0;
    return f;
}

// [SECTION] Echo

void PingPongDelay(const TTrack& in, TTrack& out, size_t delaySamples, float feedback, float wet) {
    // The delay must be at least 1, because element 0 is read at once.
    std::vector<float> bufL(delaySamples, 0.0f), bufR(delaySamples, 0.0f);
    float toneL = 0.0f, toneR = 0.0f;
    size_t pos = 0;
    for (size_t i = 0; i < in.Frames(); ++i) {
        const float dl = bufL[pos], dr = bufR[pos];
        // Each repeat is a little darker, as a tape echo would be.
        toneL += 0.45f * (dl - toneL);
        toneR += 0.45f * (dr - toneR);
        const float mono = 0.5f * (in.L[i] + in.R[i]);
        // Input enters the left line only and each line feeds the other, so a click returns left
        // after one delay, right after two and left after three.
        bufL[pos] = mono + toneR * feedback;
        bufR[pos] = toneL * feedback;
        out.L[i] += dl * wet;
        out.R[i] += dr * wet;
        if (++pos == delaySamples) pos = 0;
    }
}

// [SECTION] Room

namespace {

class TComb {
public:
    explicit TComb(size_t size) : Buffer(size, 0.0f) {}
    float Process(float in, float feedback, float damp) {
        const float out = Buffer[Pos];
        // The one-pole low-pass sits inside the loop, so highs die sooner than lows; damp 0 leaves
        // the repeats undulled.
        Store = out * (1.0f - damp) + Store * damp;
        Buffer[Pos] = in + Store * feedback;
        if (++Pos == Buffer.size()) Pos = 0;
        return out;
    }

private:
    std::vector<float> Buffer;
    size_t Pos = 0;
    float Store = 0.0f;
};

class TAllpass {
public:
    explicit TAllpass(size_t size) : Buffer(size, 0.0f) {}
    float Process(float in) {
        const float buffered = Buffer[Pos];
        Buffer[Pos] = in + buffered * 0.5f;
        if (++Pos == Buffer.size()) Pos = 0;
        // A single 1 comes out as -1 at once, then 1, 0.5, 0.25 at intervals of the buffer length,
        // which thickens the comb echoes.
        return buffered - in;
    }

private:
    std::vector<float> Buffer;
    size_t Pos = 0;
};

} // namespace

void Reverberate(const TTrack& in, TTrack& out, float roomSize, float damping, float wet) {
    static const size_t kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const size_t kAllpasses[4] = {556, 441, 341, 225};
    // Both sides get the same mono input, so the stereo width comes from these longer right-hand
    // buffers, such as 1139 against 1116.
    const size_t spread = 23;
    std::vector<TComb> combL, combR;
    std::vector<TAllpass> apL, apR;
    for (size_t c : kCombs) {
        combL.emplace_back(c);
        combR.emplace_back(c + spread);
    }
    for (size_t a : kAllpasses) {
        apL.emplace_back(a);
        apR.emplace_back(a + spread);
    }
    // Room size 0 gives 0.7 and 1 gives 0.98; staying below 1 lets the tail die out.
    const float feedback = 0.7f + 0.28f * roomSize;
    for (size_t i = 0; i < in.Frames(); ++i) {
        const float input = (in.L[i] + in.R[i]) * 0.015f;
        float l = 0.0f, r = 0.0f;
        // The combs run side by side and are summed; the allpasses then run one after another on
        // that sum.
        for (size_t c = 0; c < combL.size(); ++c) {
            l += combL[c].Process(input, feedback, damping);
            r += combR[c].Process(input, feedback, damping);
        }
        for (size_t a = 0; a < apL.size(); ++a) {
            l = apL[a].Process(l);
            r = apR[a].Process(r);
        }
        out.L[i] += l * wet;
        out.R[i] += r * wet;
    }
}
