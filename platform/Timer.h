// The high-resolution monotonic counter the clock reads: a count of ticks, and how many ticks make a second.
#pragma once

#include <cstdint>

int64_t ReadPerformanceCounter();
int64_t ReadPerformanceFrequency();
