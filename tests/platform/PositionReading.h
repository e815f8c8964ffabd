// A music position read between two wall-clock readings, for the tests that hold the position against
// wall time.
#pragma once

#include "platform/Audio.h"

#include <chrono>
#include <cstdint>

namespace position_reading {

using Clock = std::chrono::steady_clock;

// The instant the position stands for lies between Before and After, however long the thread was held up
// around the call.
struct TReading {
    Clock::time_point Before, After;
    uint32_t Position = 0; // bytes
};

inline TReading Read(const TMusicStream& stream) {
    TReading reading;
    reading.Before = Clock::now();
    reading.Position = stream.GetPosition();
    reading.After = Clock::now();
    return reading;
}

inline double Seconds(Clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

} // namespace position_reading
