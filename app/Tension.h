#pragma once
// The spin box shows the curve's tension in hundredths.

#include <cmath>
#include <cstdint>
#include <limits>

// v / 100, divided in extended precision and stored as the nearest 32-bit float.
inline float TensionFromSpinValue(int32_t Value)
{
    return static_cast<float>(static_cast<long double>(Value) / 100.0L);
}

// t × 100, truncated toward zero; out-of-range or non-numbers become the nearest 32-bit integer, or 0.
inline int32_t SpinValueFromTension(float Tension)
{
    const double Hundredths = std::trunc(static_cast<double>(Tension) * 100.0);
    if (std::isnan(Hundredths))
        return 0;
    if (Hundredths <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (Hundredths >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(Hundredths);
}
