// The grid from aubio's beat tracker (edit/BeatFinder).
#include "panel/BeatSource.h"

#include "edit/BeatFinder.h"

TBeatGrid GridFromMusic(const int16_t* samples, uint64_t frames) {
    return FindBeats(samples, static_cast<size_t>(frames), 44100).Grid;
}
