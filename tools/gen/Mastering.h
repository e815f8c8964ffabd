// The master bus of the music generator: loudness measurement (gated, K-weighted) and a look-ahead limiter.
#pragma once

#include "tools/gen/Synth.h"

// Integrated loudness in LUFS of a stereo track, with the usual 400 ms blocks and two-stage gating.
double IntegratedLoudness(const TTrack& track, double sampleRate);

// Holds the peaks of both channels (estimated between samples by 4x interpolation) at or below the
// ceiling, in dBFS, with a look-ahead of a few milliseconds and a smooth release.
void LimitPeaks(TTrack& track, double ceilingDb, double sampleRate);

// Largest peak in dBFS, including an estimate of the peaks between samples.
double TruePeakDb(const TTrack& track);
