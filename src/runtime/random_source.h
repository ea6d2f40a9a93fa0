// The program's one random source: a 24-bit linear congruential generator,
// seeded once from the time of day.
#pragma once

#include <stdint.h>

namespace runtime {

inline constexpr uint32_t RANDOM_MULTIPLIER = 0x0343FD;
inline constexpr uint32_t RANDOM_INCREMENT = 0x269EC3;
inline constexpr uint32_t RANDOM_MODULUS = 0x1000000;
inline constexpr uint32_t RANDOM_INITIAL_STATE = 0x050000;

struct RandomSource {
    uint32_t state = RANDOM_INITIAL_STATE;  // 24 bits
};

// The process-wide source the run draws from.
extern RandomSource random_source;

// One step of the recurrence. The product wraps at 32 bits, which keeps the
// low 24 bits that the modulus leaves.
inline constexpr uint32_t next_state(uint32_t state) {
    return (state * RANDOM_MULTIPLIER + RANDOM_INCREMENT) % RANDOM_MODULUS;
}

// Advances the source one step; the new state k stands for the value
// k × 2^-24.
inline uint32_t advance_random(RandomSource& source) {
    source.state = next_state(source.state);
    return source.state;
}

// k × 2^-24 for a state k, exact. Put together from the bits, so that the run
// needs no floating-point instruction where no coprocessor is in use.
float state_value(uint32_t k);

// Advances the source and returns state / 2^24, in [0, 1) and exact.
inline float next_random(RandomSource& source) { return state_value(advance_random(source)); }
inline float next_random() { return next_random(random_source); }

// Replaces bits 8 to 23 of the state with a word folded from the upper half of
// the seed's bit pattern; the low byte stays.
void reseed_random(RandomSource& source, double seed);
inline void reseed_random(double seed) { reseed_random(random_source, seed); }

// Local time of day in seconds, hundredths included, rounded to float. A
// clock that gives no reading raises "Device unavailable".
float seconds_since_midnight();
// The same for a reading given as hundredths since midnight (0 to 8,639,999).
float seconds_of_day(uint32_t hundredths);

// (t × r1) × r2 with a 64-bit significand, rounded to double: the seed the run
// forms from the clock and the source's first two values. On the coprocessor
// when one is in use, otherwise in software, with the same result.
double seed_product(float t, float r1, float r2);

// Whether the seed product may use the system's coprocessor.
void use_hardware_extended_product(bool wanted);

}  // namespace runtime
