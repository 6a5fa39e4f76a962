#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>

namespace qm {

// The rounding rules of scene geometry. Sizes and offsets are single-precision values; "round" is
// floor(v + 0.5), so halves go up (-1.5 rounds to -1). Results outside the 32-bit range are pinned to
// its ends and a NaN (a damaged saved scale, say) counts as 0, so no conversion is ever undefined.
inline int32_t ToInt32(double value) {
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

inline int32_t RoundHalfUp(double value) {
    return ToInt32(std::floor(value + 0.5));
}

// The same for the single-precision values of sprite geometry, widened exactly as the double forms
// would widen them (spelled out, so that no conversion is implicit). Only a float picks these: an
// integer still goes to the double forms.
template <std::same_as<float> Single>
inline int32_t ToInt32(Single value) {
    return ToInt32(double(value));
}

template <std::same_as<float> Single>
inline int32_t RoundHalfUp(Single value) {
    return RoundHalfUp(double(value));
}

inline float FloorF(float value) {
    return std::floor(value);
}

inline float CeilF(float value) {
    return std::ceil(value);
}

// Integer half, truncating toward zero (-7 / 2 is -3), as every coordinate conversion takes it.
inline int32_t Half(int32_t value) {
    return value / 2;
}

} // namespace qm
