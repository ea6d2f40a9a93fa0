// Floats put together from bits, and whole parts taken from them.
#include "runtime/float_bits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "runtime/random_source.h"

namespace {

// The values the run puts together from bits are those the hardware's own
// conversions give.
TEST(BitsOfFloats, MatchTheHardwareConversions) {
    int wrong = 0;
    for (std::uint32_t k = 0; k < runtime::RANDOM_MODULUS; ++k) {
        if (std::bit_cast<std::uint32_t>(runtime::state_value(k)) !=
            std::bit_cast<std::uint32_t>(static_cast<float>(k) / 16777216.0f)) {
            ++wrong;
        }
        if (runtime::whole_float(k) != static_cast<float>(k)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    struct Case {
        float value;
        std::uint32_t whole;
        bool negative;
    };
    const Case cases[] = {{0.0f, 0, false},
                          {-0.0f, 0, false},
                          {7.0f, 7, false},
                          {31.0f, 31, false},
                          {-31.5f, 31, true},
                          {0.75f, 0, false},
                          {1e7f, 10'000'000, false},
                          {16777216.0f, 16'777'216, false},
                          {4294967040.0f, 4'294'967'040u, false},
                          // Past 32 bits the whole part stays at the largest there is.
                          {4294967296.0f, 4'294'967'295u, false},
                          {-1e30f, 4'294'967'295u, true}};
    for (const Case& c : cases) {
        bool negative = false;
        EXPECT_EQ(runtime::whole_part(c.value, negative), c.whole) << c.value;
        EXPECT_EQ(negative, c.negative) << c.value;
    }
}

}  // namespace
