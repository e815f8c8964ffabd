// The demo clock.
#include "runtime/Timing.h"

#include "platform/Audio.h"
#include "platform/Timer.h"

TTiming::TTiming() : Frequency(ReadPerformanceFrequency()) {}

int64_t TTiming::ReadCounter() {
    return ReadPerformanceCounter();
}

void TTiming::Update() {
    if (UseCounter) {
        const int64_t now = ReadCounter();
        const int64_t ticks = now - LastSample;
        const double ticksPerCentisecond = Frequency / 100.0;
        FrameDelta = static_cast<float>(ticks / ticksPerCentisecond + PendingJump);
        PendingJump = 0.0;
        LastSample = now;
        Time = Time + FrameDelta;
        return;
    }
    // Positions are unsigned 32-bit byte counts; the difference is taken in 64 bits so that a backward
    // seek gives a negative delta.
    const uint32_t first = Stream ? Stream->GetPosition() : kInvalidPosition;
    FrameDelta = static_cast<float>((static_cast<int64_t>(first) - LastSample) / kBytesPerCentisecond);
    const uint32_t second = Stream ? Stream->GetPosition() : kInvalidPosition;
    Time = second / kBytesPerCentisecond;
    LastSample = first;
}
