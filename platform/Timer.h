// The high-resolution monotonic counter the clock reads: a count of ticks, and how many ticks make a second.
// A tick's length is the system's (1 ns on POSIX, 100 ns on most Windows): time kept in nanoseconds is read
// through ReadMonotonicNs.
#pragma once

#include <cstdint>

int64_t ReadPerformanceCounter();
int64_t ReadPerformanceFrequency();

// The same counter in nanoseconds on every platform. The remainder's product stays within 64 bits for
// counters up to 9 GHz.
inline int64_t ReadMonotonicNs() {
    const int64_t ticks = ReadPerformanceCounter();
    const int64_t frequency = ReadPerformanceFrequency();
    return ticks / frequency * 1000000000 + ticks % frequency * 1000000000 / frequency;
}
