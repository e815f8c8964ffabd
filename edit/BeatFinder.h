// Finds the music's beat grid (tempo and phase) in its decoded samples, with aubio's beat tracker. Built
// where aubio is (the Linux and Windows builds); elsewhere the grid comes from the grid file alone.
#pragma once

#include "edit/BeatGrid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct TBeatTrack {
    TBeatGrid Grid;            // Bpm 0 when no beat was found
    std::vector<double> Beats; // the tracker's beats, centiseconds
    double TrackerBpm = 0.0;   // the tracker's own last tempo estimate
};

// `samples`: interleaved 16-bit stereo, `frames` frames at `sampleRate`. The tempo is the straight line
// through all beats the tracker found (each numbered by its distance from the first), the phase that line's
// value at beat 0.
TBeatTrack FindBeats(const int16_t* samples, size_t frames, unsigned sampleRate);
