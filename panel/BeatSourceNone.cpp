// No beat finder in this build: the grid comes from its file, or is typed or tapped in the panel.
#include "panel/BeatSource.h"

TBeatGrid GridFromMusic(const int16_t*, uint64_t) {
    return {};
}
