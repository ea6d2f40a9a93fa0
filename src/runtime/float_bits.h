// Bit patterns of numbers, without the hosted library.
#pragma once

#include <stdint.h>

namespace runtime {

template <typename To, typename From>
inline To bit_pattern(From value) {
    static_assert(sizeof(To) == sizeof(From));
    To result;
    __builtin_memcpy(&result, &value, sizeof result);
    return result;
}

// The number of bits needed for value; 0 for 0.
inline int bit_width(uint64_t value) { return value == 0 ? 0 : 64 - __builtin_clzll(value); }

}  // namespace runtime

namespace runtime {

// The float of a whole number below 2^24, exact, put together from the bits:
// the run does its arithmetic on integers and needs no floating-point
// instruction where no coprocessor is in use.
inline float whole_float(uint32_t n) {
    if (n == 0) return 0.0f;
    // In 32 bits: a count of 64 would cost a 32-bit processor a second word.
    const int width = 32 - __builtin_clz(n);
    const uint32_t significand = n << (24 - width);  // 2^23 to 2^24 - 1
    return bit_pattern<float>(static_cast<uint32_t>(width + 126) << 23 | (significand & 0x7FFFFFu));
}

// The whole part of a float's magnitude, below 2^32, and its sign, from the
// bits.
inline uint32_t whole_part(float value, bool& negative) {
    const uint32_t bits = bit_pattern<uint32_t>(value);
    negative = (bits >> 31) != 0 && (bits & 0x7FFFFFFFu) != 0;
    const int exponent = static_cast<int>(bits >> 23 & 0xFFu) - 127;
    if (exponent < 0) return 0;
    if (exponent > 31) return 0xFFFFFFFFu;
    // 24 bits moved left by at most 8 stay inside 32.
    const uint32_t significand = (bits & 0x7FFFFFu) | 0x800000u;
    return exponent >= 23 ? significand << (exponent - 23) : significand >> (23 - exponent);
}

}  // namespace runtime
