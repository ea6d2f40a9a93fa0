// The 25 letter dice and the drawing of one grid: every die once, in random
// order, each showing a random face.
#pragma once

#include <stdint.h>

#include "runtime/random_source.h"

namespace generator {

inline constexpr int DIE_COUNT = 25;
inline constexpr int FACE_COUNT = 6;
inline constexpr int LETTERS_PER_GRID = DIE_COUNT;
inline constexpr int GRIDS_PER_DAY = 7;

// LETTER_DICE[d - 1][f - 1] is the letter on face f of die d.
extern const char LETTER_DICE[DIE_COUNT][FACE_COUNT];

// One flag per die for each grid of a day: set once that die is placed.
struct UsedDiceFlags {
    bool used[GRIDS_PER_DAY][DIE_COUNT] = {};
};

// A whole number from 1 to n out of one random value r = k × 2^-24:
// floor(r × n) + 1. The product is exact as (n × k) div 2^24; rounding it to
// a float would turn some values just below a whole number into it.
inline int draw_number(int n, runtime::RandomSource& source) {
    const uint32_t k = runtime::advance_random(source);
    return static_cast<int>((static_cast<uint64_t>(k) * static_cast<uint32_t>(n)) >> 24) + 1;
}

// Grid g (1 to GRIDS_PER_DAY) of the day into text[0 .. LETTERS_PER_GRID);
// set g of flags must be clear and is full afterwards. Per letter: die
// attempts until a free die comes up, then one face.
void draw_grid(int g, UsedDiceFlags& flags, runtime::RandomSource& source, char* text);

void clear_used_dice(UsedDiceFlags& flags);

}  // namespace generator
