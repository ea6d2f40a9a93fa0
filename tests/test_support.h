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

#include <bit>
#include <string>

#include "generator/letter_dice.h"
#include "platform/extended_float.h"

namespace testing_support {

// The month file for a clock reading (hundredths since midnight), worked out
// from the definitions with integers only: the recurrence, (n × k) div 2^24
// for a draw, the seed from the software product.
inline std::string reference_month(std::uint32_t hundredths) {
    std::uint32_t state = runtime::RANDOM_INITIAL_STATE;
    auto step = [&state] {
        state = (state * 214013u + 2531011u) & 0xFFFFFFu;
        return state;
    };
    auto draw = [&step](std::uint64_t n) { return static_cast<int>((n * step()) >> 24); };
    const float r1 = static_cast<float>(step()) / 16777216.0f;
    const float r2 = static_cast<float>(step()) / 16777216.0f;
    const float t = static_cast<float>(static_cast<double>(hundredths) / 100.0);
    const double seed = platform::extended_product_software(t, r1, r2);
    const auto high = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(seed) >> 32);
    state = (((high & 0xFFFFu) ^ (high >> 16)) << 8) | (state & 0xFFu);

    std::string month;
    for (int day = 0; day < 31; ++day) {
        for (int grid = 0; grid < 7; ++grid) {
            bool used[25] = {};
            for (int letter = 0; letter < 25; ++letter) {
                int die = draw(25);
                while (used[die]) die = draw(25);
                used[die] = true;
                month.push_back(generator::LETTER_DICE[die][draw(6)]);
            }
        }
        month += "\r\n";
    }
    return month;
}

}  // namespace testing_support

namespace testing_support {

// The progress lines of days 1 to days as redirected standard output gets them.
inline std::string progress_lines(int days = 31) {
    std::string lines;
    for (int day = 1; day <= days; ++day) lines += "Generating letters for Day " + std::to_string(day) + "\r\n";
    return lines;
}

// A run-time error report for message at the call site offset.
inline std::string report(std::string_view message, std::string_view offset) {
    return "\r\n" + std::string(message) + " in module GRIDGEN  at address 0001:" + std::string(offset) + "\r\n";
}

}  // namespace testing_support
