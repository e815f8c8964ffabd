// Rounding to whole numbers, halves to even.
#include "engine/Rounding.h"

#include <cmath>
#include <limits>

namespace Rounding {

double HalfEven(double value) {
    // floor and the subtraction are exact for every double, so no rounding mode enters.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5) return lower;
    if (fraction > 0.5) return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0; // also infinities and NaN: unchanged
}

int32_t HalfEvenToInt32(double value, int32_t outOfRange) {
    const double rounded = HalfEven(value);
    // Written so that NaN fails both comparisons.
    const bool fits =
        rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max();
    return fits ? static_cast<int32_t>(rounded) : outOfRange;
}

} // namespace Rounding
