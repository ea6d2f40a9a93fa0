// The 25 letter dice and the drawing of one grid: every die once, in random
// order, each showing a random face.
#pragma once

#include <array>

#include "runtime/random_source.h"

namespace generator {

inline constexpr int DIE_COUNT = 25;
inline constexpr int FACE_COUNT = 6;
inline constexpr int LETTERS_PER_GRID = DIE_COUNT;
inline constexpr int GRIDS_PER_DAY = 7;

// LETTER_DICE[d - 1][f - 1] is the letter on face f of die d.
extern const std::array<std::array<char, FACE_COUNT>, DIE_COUNT> LETTER_DICE;

// One flag per die for each grid of a day: set once that die is placed.
struct UsedDiceFlags {
    std::array<std::array<bool, DIE_COUNT>, GRIDS_PER_DAY> used{};
};

using GridText = std::array<char, LETTERS_PER_GRID>;

// A whole number from 1 to n out of one random value.
inline int draw_number(int n, runtime::RandomSource& source) {
    // The product must be exact: a 24-bit value times n needs at most 29 bits,
    // which a double holds. A float product would round some values just
    // below a whole number up to it.
    const double product = static_cast<double>(runtime::next_random(source)) * n;
    return static_cast<int>(product) + 1;
}

// Grid g (1 to GRIDS_PER_DAY) of the day; set g of flags must be clear and is
// full afterwards. Per letter: die attempts until a free die comes up, then
// one face.
GridText draw_grid(int g, UsedDiceFlags& flags, runtime::RandomSource& source);

void clear_used_dice(UsedDiceFlags& flags);

}  // namespace generator
