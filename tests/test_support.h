// Helpers shared by the in-process tests.
#pragma once

#include <cstdint>

#include "runtime/random_source.h"

namespace testing_support {

// A source whose next value is k × 2^-24: steps the recurrence back once.
inline runtime::RandomSource source_returning(std::uint32_t k) {
    // Inverse of the multiplier modulo 2^24, by Newton's iteration.
    std::uint32_t inverse = runtime::RANDOM_MULTIPLIER;
    for (int i = 0; i < 5; ++i) inverse *= 2 - runtime::RANDOM_MULTIPLIER * inverse;
    const std::uint32_t previous =
        ((k - runtime::RANDOM_INCREMENT) * inverse) & (runtime::RANDOM_MODULUS - 1);
    return runtime::RandomSource{previous};
}

// The state after n steps from state.
inline std::uint32_t advanced(std::uint32_t state, int n) {
    runtime::RandomSource source{state};
    for (int i = 0; i < n; ++i) runtime::next_random(source);
    return source.state;
}

}  // namespace testing_support
