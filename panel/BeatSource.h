// The music's beat grid when the grid file has none: found in the samples where the build has a beat
// finder, none elsewhere.
#pragma once

#include "edit/BeatGrid.h"

#include <cstdint>

TBeatGrid GridFromMusic(const int16_t* samples, uint64_t frames);
