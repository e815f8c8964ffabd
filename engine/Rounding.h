// Rounding to whole numbers the way the demo's numbers are rounded: to the nearest, halves to even.
#pragma once

#include <cstdint>

namespace Rounding {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), whatever rounding mode
// the FPU is in. Infinities and NaN come back unchanged.
double HalfEven(double value);

// HalfEven as a 32-bit integer; `outOfRange` when the result does not fit or the value is NaN.
int32_t HalfEvenToInt32(double value, int32_t outOfRange);

} // namespace Rounding
