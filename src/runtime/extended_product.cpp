// The seed's product in 64-bit-significand arithmetic, done with integers.
#include "runtime/extended_product.h"

#include <stdint.h>

#include "runtime/float_bits.h"

namespace runtime {

namespace {

// An unsigned 128-bit number, enough for the 72-bit product of three float
// significands.
struct Wide {
    uint64_t hi;
    uint64_t lo;
};

Wide multiply(uint64_t a, uint32_t b) {
    const uint64_t low = (a & 0xFFFFFFFFu) * b;
    const uint64_t high = (a >> 32) * b;
    Wide result{high >> 32, low + (high << 32)};
    if (result.lo < low) ++result.hi;
    return result;
}

int bit_length(Wide w) { return w.hi != 0 ? 64 + bit_width(w.hi) : bit_width(w.lo); }

bool bit_at(Wide w, int i) { return i >= 64 ? ((w.hi >> (i - 64)) & 1u) != 0 : ((w.lo >> i) & 1u) != 0; }

// Whether any of the bits below position i is set.
bool any_below(Wide w, int i) {
    if (i <= 0) return false;
    if (i < 64) return (w.lo & ((uint64_t{1} << i) - 1)) != 0;
    if (w.lo != 0) return true;
    return i > 64 && (w.hi & ((uint64_t{1} << (i - 64)) - 1)) != 0;
}

uint64_t bits_from(Wide w, int s) {
    if (s == 0) return w.lo;
    if (s >= 64) return w.hi >> (s - 64);
    return (w.lo >> s) | (w.hi << (64 - s));
}

// Rounds w to `digits` (at most 64) significant bits, to nearest, ties to
// even; the bits dropped are added to exponent.
uint64_t round_to(Wide w, int digits, int& exponent) {
    const int length = bit_length(w);
    if (length <= digits) return w.lo;
    const int shift = length - digits;
    uint64_t m = bits_from(w, shift);
    if (bit_at(w, shift - 1) && (any_below(w, shift - 1) || (m & 1u) != 0)) ++m;
    exponent += shift;
    const bool carried = digits == 64 ? m == 0 : (m >> digits) != 0;
    if (carried) {
        m = uint64_t{1} << (digits - 1);
        ++exponent;
    }
    return m;
}

// |x| = significand × 2^exponent with a whole significand below 2^24; the
// exponent is added to exponent. Taken from the bits, so that the program
// needs no maths library.
uint32_t split(float x, int& exponent) {
    const uint32_t bits = bit_pattern<uint32_t>(x);
    const auto biased = static_cast<int>(bits >> 23 & 0xFFu);
    const uint32_t fraction = bits & 0x7FFFFFu;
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
double compose(uint64_t significand, int exponent) {
    const int shift = 53 - bit_width(significand);
    significand <<= shift;
    exponent -= shift;
    // A double's biased exponent, 1 to 2046, the same either side of the
    // cast. NOLINTNEXTLINE(bugprone-misplaced-widening-cast)
    const auto biased = static_cast<uint64_t>(exponent + 52 + 1023);
    return bit_pattern<double>(biased << 52 | (significand & 0xFFFFFFFFFFFFFu));
}

}  // namespace

double software_extended_product(float a, float b, float c) {
    const bool negative = ((bit_pattern<uint32_t>(a) ^ bit_pattern<uint32_t>(b) ^ bit_pattern<uint32_t>(c)) >> 31) != 0;
    auto is_zero = [](float x) { return (bit_pattern<uint32_t>(x) & 0x7FFFFFFFu) == 0; };
    if (is_zero(a) || is_zero(b) || is_zero(c)) return negative ? -0.0 : 0.0;
    int exponent = 0;
    const uint64_t ab = uint64_t{split(a, exponent)} * split(b, exponent);
    const uint64_t extended = round_to(multiply(ab, split(c, exponent)), 64, exponent);
    const uint64_t significand = round_to(Wide{0, extended}, 53, exponent);
    const double magnitude = compose(significand, exponent);
    return negative ? -magnitude : magnitude;
}

}  // namespace runtime
