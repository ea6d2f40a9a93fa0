#include "platform/extended_float.h"

#include <bit>
#include <cstdint>

namespace platform {

double extended_product_hardware(float a, float b, float c) {
    // Only correct where long double has a 64-bit significand; callers check
    // HARDWARE_EXTENDED_FLOAT before choosing this form.
    long double product = static_cast<long double>(a) * static_cast<long double>(b);
    product = product * static_cast<long double>(c);
    return static_cast<double>(product);
}

namespace {

// An unsigned 128-bit number, enough for the 72-bit product of three float
// significands.
struct Wide {
    std::uint64_t hi;
    std::uint64_t lo;
};

Wide multiply(std::uint64_t a, std::uint32_t b) {
    const std::uint64_t low = (a & 0xFFFFFFFFu) * b;
    const std::uint64_t high = (a >> 32) * b;
    Wide result{high >> 32, low + (high << 32)};
    if (result.lo < low) ++result.hi;
    return result;
}

int bit_length(Wide w) {
    return static_cast<int>(w.hi != 0 ? 64 + std::bit_width(w.hi) : std::bit_width(w.lo));
}

bool bit_at(Wide w, int i) {
    return i >= 64 ? ((w.hi >> (i - 64)) & 1u) != 0 : ((w.lo >> i) & 1u) != 0;
}

// Whether any of the bits below position i is set.
bool any_below(Wide w, int i) {
    if (i <= 0) return false;
    if (i < 64) return (w.lo & ((std::uint64_t{1} << i) - 1)) != 0;
    if (w.lo != 0) return true;
    return i > 64 && (w.hi & ((std::uint64_t{1} << (i - 64)) - 1)) != 0;
}

std::uint64_t bits_from(Wide w, int s) {
    if (s == 0) return w.lo;
    if (s >= 64) return w.hi >> (s - 64);
    return (w.lo >> s) | (w.hi << (64 - s));
}

// Rounds w to `digits` (at most 64) significant bits, to nearest, ties to
// even; the bits dropped are added to exponent.
std::uint64_t round_to(Wide w, int digits, int& exponent) {
    const int length = bit_length(w);
    if (length <= digits) return w.lo;
    const int shift = length - digits;
    std::uint64_t m = bits_from(w, shift);
    if (bit_at(w, shift - 1) && (any_below(w, shift - 1) || (m & 1u) != 0)) ++m;
    exponent += shift;
    const bool carried = digits == 64 ? m == 0 : (m >> digits) != 0;
    if (carried) {
        m = std::uint64_t{1} << (digits - 1);
        ++exponent;
    }
    return m;
}

// |x| = significand × 2^exponent with a whole significand below 2^24; the
// exponent is added to exponent. Taken from the bits, so that the program
// needs no maths library.
std::uint32_t split(float x, int& exponent) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const auto biased = static_cast<int>(bits >> 23 & 0xFFu);
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    if (biased == 0) {
        exponent += -149;  // subnormal
        return fraction;
    }
    exponent += biased - 150;
    return fraction | 0x800000u;
}

// significand × 2^exponent as a double; the significand has at most 53 bits
// and the value lies in the normal range, as every product of three finite
// floats does.
double compose(std::uint64_t significand, int exponent) {
    const int shift = 53 - static_cast<int>(std::bit_width(significand));
    significand <<= shift;
    exponent -= shift;
    const auto biased = static_cast<std::uint64_t>(exponent + 52 + 1023);
    return std::bit_cast<double>(biased << 52 | (significand & 0xFFFFFFFFFFFFFu));
}

}  // namespace

double extended_product_software(float a, float b, float c) {
    const bool negative = ((std::bit_cast<std::uint32_t>(a) ^ std::bit_cast<std::uint32_t>(b) ^
                            std::bit_cast<std::uint32_t>(c)) >> 31) != 0;
    if (a == 0.0f || b == 0.0f || c == 0.0f) return negative ? -0.0 : 0.0;
    int exponent = 0;
    const std::uint64_t ab = std::uint64_t{split(a, exponent)} * split(b, exponent);
    const std::uint64_t extended = round_to(multiply(ab, split(c, exponent)), 64, exponent);
    const std::uint64_t significand = round_to(Wide{0, extended}, 53, exponent);
    const double magnitude = compose(significand, exponent);
    return negative ? -magnitude : magnitude;
}

}  // namespace platform
