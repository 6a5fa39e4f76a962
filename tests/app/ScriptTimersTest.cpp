#include "app/ScriptTimers.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace qm {
namespace {

// SetTimer's interval is n x 10 formed in single precision: beyond 2^24 the product loses the low
// digits of n, and products beyond the 32-bit range stop at its ends instead of wrapping.
TEST(ScriptTimers, TheIntervalIsTheSinglePrecisionProduct) {
    const struct {
        int32_t hundredths;
        int32_t interval;
    } cases[] = {
        {50, 500},
        {0, 0},
        {-1, -10},
        {16777216, 167772160},
        {16777217, 167772160}, // 16777217 has no single-precision value of its own
        {200000000, 2000000000},
        {214748364, INT32_MAX}, // 2147483640 rounds up to 2^31 in single precision
        {INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptTimers::IntervalOf(c.hundredths), c.interval) << c.hundredths;
}

} // namespace
} // namespace qm
