// The high-resolution counter over the monotonic clock, in nanoseconds.
#include "platform/Timer.h"

#include <chrono>

int64_t ReadPerformanceCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t ReadPerformanceFrequency() {
    return 1000000000;
}
