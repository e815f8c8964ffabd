// Where a playing stream is audible now, worked out from what the audio thread last handed the device.
// Shared by every backend; kept apart so that the arithmetic can be checked without a device.
#pragma once

#include <cstdint>

// What the audio thread publishes after each buffer it fills (all counts in audio frames).
struct TAudioAnchor {
    int64_t Written = 0;     // the stream's frame just past the buffer
    int64_t TimeNs = 0;      // when the buffer was handed over (monotonic clock); 0: nothing handed yet
    int64_t Base = 0;        // the stream's frame where the seek in force started it
    int64_t Handed = 0;      // frames handed to the device since it opened, silence included, this buffer too
    uint32_t Generation = 0; // the seek in force
};

// A device that says nothing of its progress: the buffer handed over at TimeNs becomes audible after the
// device's latency and plays in real time from then on; never past what was handed over less that latency,
// never before the seek's start.
int64_t EstimatedAudibleFrame(const TAudioAnchor& anchor, int64_t nowNs, int bufferFrames, int latencyFrames);

// A device that counts what it has played: it plays what it was handed in order, so the audible frame lies
// as far behind the anchor's end as the device's count lies behind what it was handed; never before the
// seek's start nor past the anchor's end.
int64_t CountedAudibleFrame(const TAudioAnchor& anchor, int64_t playedFrames);
