// The seed's product with a 64-bit significand: worked out in software, as
// the hardware's extended format gives it.
#include "runtime/extended_product.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/shared/hardware_extended_product.h"

namespace {

// Beyond the clock's range: both signs, tiny and huge magnitudes, products
// whose rounding at 64 bits and again at 53 matters.
TEST(ExtendedProduct, SoftwareMatchesHardwareOverManyFloats) {
    if (!platform::HARDWARE_EXTENDED_PRODUCT) GTEST_SKIP() << "no hardware extended format";
    std::uint64_t x = 0x9E3779B97F4A7C15u;
    auto next_float = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Any finite float: a random sign, significand and exponent.
        const auto bits = static_cast<std::uint32_t>(x);
        const std::uint32_t exponent = 1 + (bits >> 23 & 0xFF) % 254;
        return std::bit_cast<float>((bits & 0x807FFFFFu) | exponent << 23);
    };
    int disagreements = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        const float a = next_float();
        const float b = next_float();
        // Significands with few bits make ties at one of the two roundings.
        const float c = i % 2 == 0 ? next_float() : std::ldexp(static_cast<float>(i % 4093 | 1), i % 40 - 20);
        const double hardware = platform::hardware_extended_product(a, b, c);
        const double software = runtime::software_extended_product(a, b, c);
        if (std::bit_cast<std::uint64_t>(hardware) != std::bit_cast<std::uint64_t>(software)) ++disagreements;
    }
    EXPECT_EQ(disagreements, 0);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(runtime::software_extended_product(-0.0f, 2.0f, 3.0f)),
              std::bit_cast<std::uint64_t>(-0.0));
}

__extension__ typedef unsigned __int128 Exact;  // wide enough for any product of three floats' significands

// Exact products one or two bits too long for the 64-bit significand, whose
// 64 bits, rounded, then end in a half for the 53 of the double: how the
// first rounding went decides the second. Three significands of 24 bits give
// at least 70 bits; a subnormal factor of 17 or 18 bits gives 65 or 66. As
// the hardware rounds them.
TEST(ExtendedProduct, RoundingsOneAndTwoBitsPastSixtyFourAsTheHardwareRoundsThem) {
    if (!platform::HARDWARE_EXTENDED_PRODUCT) GTEST_SKIP() << "no hardware extended format";
    const std::uint64_t b = 0xFFFFFF;
    const std::uint64_t c = 0xFFFFFD;
    int cases[3] = {};  // by the bits past 64
    int disagreements = 0;
    for (std::uint64_t a = (1u << 16) + 1; a < (1u << 18); ++a) {
        const Exact exact = static_cast<Exact>(a * b) * c;
        const int past = exact >> 65 != 0 ? 2 : exact >> 64 != 0 ? 1 : 0;
        // The 64 bits kept end in 0x400 or 0x3FF: a half for the second
        // rounding, or just below it, where the first rounding's carry
        // matters.
        const std::uint64_t kept_end = static_cast<std::uint64_t>(exact >> past) & 0x7FF;
        if (past == 0 || (kept_end != 0x400 && kept_end != 0x3FF)) continue;
        ++cases[past];
        const float subnormal = std::ldexp(static_cast<float>(a), -149);
        const auto fb = static_cast<float>(b);
        const auto fc = static_cast<float>(c);
        const double hardware = platform::hardware_extended_product(subnormal, fb, fc);
        const double software = runtime::software_extended_product(subnormal, fb, fc);
        if (std::bit_cast<std::uint64_t>(hardware) != std::bit_cast<std::uint64_t>(software)) ++disagreements;
    }
    EXPECT_GE(cases[1], 50);
    EXPECT_GE(cases[2], 50);
    EXPECT_EQ(disagreements, 0);
}

// Products of exactly 64 bits, a subnormal a times 16777215 times 16777213:
// the first rounding keeps them whole, so the result is the exact product
// rounded once to a double. The bits the double drops are just below a
// half (0x3FF of an odd last bit kept), a tie and just above it. Expected
// values from Python's fractions: float(Fraction(a * b * c, 2**149)).
TEST(ExtendedProduct, ProductsOfExactlySixtyFourBitsAreRoundedOnce) {
    struct Case {
        std::uint32_t a;  // the subnormal's bits: a × 2^-149
        double product;
    };
    const Case cases[] = {
        {35157, 0x1.12a9fbb558033p-86},  // 0x8954FDDAAC019BFF
        {33792, 0x1.07fffbe000032p-86},  // 0x83FFFDF000018C00
        {34475, 0x1.0d55fbcaa8033p-86},  // 0x86AAFDE554019401
    };
    for (const Case& c : cases) {
        const float subnormal = std::bit_cast<float>(c.a);
        EXPECT_EQ(runtime::software_extended_product(subnormal, 16777215.0f, 16777213.0f), c.product) << c.a;
        if (platform::HARDWARE_EXTENDED_PRODUCT) {
            EXPECT_EQ(platform::hardware_extended_product(subnormal, 16777215.0f, 16777213.0f), c.product) << c.a;
        }
    }
}

// The smallest subnormal, 2^-149, cubed is 2^-447: a product whose
// significand is the single bit 1. 2^-149 × 2^-148 × 2^-147 is 2^-444.
TEST(ExtendedProduct, ProductsOfTheSmallestSubnormals) {
    const float smallest = std::bit_cast<float>(std::uint32_t{1});
    EXPECT_EQ(runtime::software_extended_product(smallest, smallest, smallest), std::ldexp(1.0, -447));
    EXPECT_EQ(runtime::software_extended_product(-smallest, smallest, smallest), -std::ldexp(1.0, -447));
    EXPECT_EQ(runtime::software_extended_product(smallest, 2 * smallest, 4 * smallest), std::ldexp(1.0, -444));
}

// 13788017 × 14245331 × 375669 is 2^66 - 1: its 64 bits kept are all ones
// and round up, carrying into a 65th bit. With the third a subnormal
// (375669 × 2^-149) the product is 2^-83 exactly, worked out by hand.
TEST(ExtendedProduct, ARoundingThatCarriesPastSixtyFourBits) {
    const float subnormal = std::bit_cast<float>(std::uint32_t{375669});
    const double product = runtime::software_extended_product(13788017.0f, 14245331.0f, subnormal);
    EXPECT_EQ(product, std::ldexp(1.0, -83));
    if (platform::HARDWARE_EXTENDED_PRODUCT) {
        EXPECT_EQ(platform::hardware_extended_product(13788017.0f, 14245331.0f, subnormal), product);
    }
}

}  // namespace
