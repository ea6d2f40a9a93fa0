// The 24-bit random source, its seed and the clock reading that gives it.
#include "runtime/random_source.h"

#include "platform/backend.h"
#include "runtime/ends.h"
#include "runtime/extended_product.h"
#include "runtime/float_bits.h"
#include "runtime/run_time_errors.h"

namespace runtime {

RandomSource random_source;

namespace {
bool coprocessor = false;
}

void reseed_random(RandomSource& source, double seed) {
    const auto high = static_cast<uint32_t>(bit_pattern<uint64_t>(seed) >> 32);
    const uint32_t word = (high & 0xFFFFu) ^ (high >> 16);
    source.state = (word << 8) | (source.state & 0xFFu);
}

float seconds_since_midnight() {
    const platform::TimeOfDay now = platform::backend().time_of_day();
    // A run seeded from a made-up time would pass for one of that time: a
    // clock that gives no reading ends the run as a device that is not there.
    if (now.unreadable) raise_run_time_error(ERR_DEVICE_UNAVAILABLE);
    return seconds_of_day(((now.hour * 60u + now.minute) * 60u + now.second) * 100u + now.hundredths);
}

float state_value(uint32_t k) {
    // k × 2^-24: the float of k with 24 less in its exponent.
    return k == 0 ? 0.0f : bit_pattern<float>(bit_pattern<uint32_t>(whole_float(k)) - (24u << 23));
}

float seconds_of_day(uint32_t hundredths) {
    // n / 100 rounded to a 24-bit significand, to nearest, ties to even,
    // from integers alone.
    if (hundredths == 0) return 0.0f;
    // The quotient of n × 2^shift has 24 bits: n / 100 is below 2^23 for
    // every reading of a day, so the shift is never negative, and n × 2^shift
    // stays below 2 × 100 × 2^23, inside 32 bits. The quotient reaches 2^23
    // exactly when n × 2^shift reaches 100 × 2^23: no division to find it.
    int shift = 0;
    while ((hundredths << shift) < (100u << 23)) ++shift;
    const uint32_t scaled = hundredths << shift;
    uint32_t significand = scaled / 100;
    const uint32_t twice_remainder = scaled % 100 * 2;
    if (twice_remainder > 100 || (twice_remainder == 100 && (significand & 1u) != 0)) ++significand;
    if (significand == (1u << 24)) {
        significand >>= 1;
        --shift;
    }
    // n / 100 = (significand / 2^23) × 2^(23 - shift)
    return bit_pattern<float>(static_cast<uint32_t>(23 - shift + 127) << 23 | (significand & 0x7FFFFFu));
}

double seed_product(float t, float r1, float r2) {
    return coprocessor ? platform::backend().extended_product(t, r1, r2) : software_extended_product(t, r1, r2);
}

void use_hardware_extended_product(bool wanted) { coprocessor = wanted; }

}  // namespace runtime
