// The position arithmetic of a played stream.
#include "platform/AudioPosition.h"

#include "platform/AudioFormat.h"

#include <algorithm>

// Turns the audio thread's last anchor into the frame heard now, by elapsed time or by device
// count.
int64_t EstimatedAudibleFrame(const TAudioAnchor& anchor, int64_t nowNs, int bufferFrames,
                              int latencyFrames) {
    const int64_t firstOfBuffer = anchor.Written - bufferFrames - latencyFrames;
    const int64_t elapsed = (nowNs - anchor.TimeNs) * kMusicRate / 1000000000;
    // With Written 10000, buffer 1024 and latency 512, 10 ms gives 8464 + 441 = 8905, capped at
    // 9488.
    const int64_t frame = std::min(firstOfBuffer + elapsed, anchor.Written - latencyFrames);
    return std::max(frame, anchor.Base);
}

int64_t CountedAudibleFrame(const TAudioAnchor& anchor, int64_t playedFrames) {
    const int64_t frame = anchor.Written - (anchor.Handed - playedFrames);
    return std::clamp(frame, anchor.Base, std::max(anchor.Base, anchor.Written));
}
