// A silent stream whose position is the demo clock's time.
#include "runtime/ClockMusicStream.h"

#include "runtime/DemoDriver.h"
#include "runtime/Timing.h"

#include <algorithm>
#include <cmath>

uint32_t TClockMusicStream::GetLength() const {
    return kEndMark;
}

uint32_t TClockMusicStream::GetPosition() const {
    const double bytes = std::floor(Clock.GetTime() * kBytesPerCentisecond);
    // Below 0xFFFFFFFF, which would read as "no position".
    return static_cast<uint32_t>(std::clamp(bytes, 0.0, static_cast<double>(kInvalidPosition - 1)));
}

void TClockMusicStream::SetPosition(uint32_t bytePosition) {
    Clock.Seek(bytePosition / kBytesPerCentisecond);
}
