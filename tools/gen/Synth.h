// Sound-making building blocks of the music generator: noise, oscillators, filters, echo and room.
// Everything is plain single-threaded arithmetic so the same binary renders the same samples every run.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// A stereo track the length of the piece.
struct TTrack {
    std::vector<float> L, R;
    explicit TTrack(size_t frames) : L(frames, 0.0f), R(frames, 0.0f) {}
    size_t Frames() const { return L.size(); }
    void Add(size_t i, float left, float right) {
        if (i < L.size()) {
            L[i] += left;
            R[i] += right;
        }
    }
};

// Seeded noise: the generator never depends on the clock or the machine.
class TRandom {
public:
    explicit TRandom(uint32_t seed) : State(seed ? seed : 1u) {}
    uint32_t Next() {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return State;
    }
    // Uniform in [-1, 1).
    float Bipolar() { return static_cast<float>(Next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }

private:
    uint32_t State;
};

double NoteHz(double midiNote);

// Band-limited sawtooth and square (polyBLEP), phase in [0, 1), dt = frequency / sample rate.
float SawBlep(double phase, double dt);
float SquareBlep(double phase, double dt);

// Zero-delay state-variable filter: low, band and high outputs from one update.
class TSvf {
public:
    void SetCutoff(double hz, double q, double sampleRate);
    void Process(float in);
    float Low() const { return LowOut; }
    float Band() const { return BandOut; }
    float High() const { return HighOut; }

private:
    double G = 0.0, K = 1.0, A1 = 0.0, A2 = 0.0, A3 = 0.0;
    double Ic1 = 0.0, Ic2 = 0.0;
    float LowOut = 0.0f, BandOut = 0.0f, HighOut = 0.0f;
};

// A plain biquad (direct form I), used for the loudness weighting and the master's low cut.
struct TBiquad {
    double B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
    double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    static TBiquad HighPass(double hz, double q, double sampleRate);
    static TBiquad HighShelf(double hz, double q, double gainDb, double sampleRate);
    double Process(double x) {
        const double y = B0 * x + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
        X2 = X1;
        X1 = x;
        Y2 = Y1;
        Y1 = y;
        return y;
    }
};

// Echo bouncing between the channels; delay in samples, feedback below 1, darkened each repeat.
void PingPongDelay(const TTrack& in, TTrack& out, size_t delaySamples, float feedback, float wet);

// A room in the manner of the classic comb-and-allpass reverberators, stereo by slightly different tunings.
void Reverberate(const TTrack& in, TTrack& out, float roomSize, float damping, float wet);
