#include "runtime/random_source.h"

#include <bit>

#include "platform/extended_float.h"
#include "platform/platform.h"

namespace runtime {

RandomSource random_source;

namespace {
bool hardware_float = platform::HARDWARE_EXTENDED_FLOAT;
}

void reseed_random(RandomSource& source, double seed) {
    const auto high = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(seed) >> 32);
    const std::uint32_t word = (high & 0xFFFFu) ^ (high >> 16);
    source.state = (word << 8) | (source.state & 0xFFu);
}

float seconds_since_midnight() {
    const platform::TimeOfDay now = platform::host().time_of_day();
    return seconds_of_day(((now.hour * 60u + now.minute) * 60u + now.second) * 100u + now.hundredths);
}

float seconds_of_day(std::uint32_t hundredths) {
    // A double quotient rounded to float is the correctly rounded quotient for
    // every reading of a day: no n / 100 in range falls near a float midpoint.
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

double seed_product(float t, float r1, float r2) {
    return hardware_float ? platform::extended_product_hardware(t, r1, r2)
                          : platform::extended_product_software(t, r1, r2);
}

void use_hardware_float(bool wanted) {
    hardware_float = wanted && platform::HARDWARE_EXTENDED_FLOAT;
}

}  // namespace runtime
